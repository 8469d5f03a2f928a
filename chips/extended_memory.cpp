// PORTB's extended memory (see chips/extended_memory.h).
#include "chips/extended_memory.h"

#include <cstdlib>
#include <cstring>

#include "chips/atari_state.h"

namespace {

// Turns PORTB values into bank slots and keeps the window at $4000-$7FFF in step with them. A
// wiring table per layout drives the decoding, and ExtendedMemory_Map applies the result. One
// buffer, allocated by ExtendedMemory_Install and freed by ExtendedMemory_Close, has room for
// every slot, main memory's own 16 KiB included. The slot being shown lives in pMemory, so its
// copy in the buffer is stale until the next swap writes it back.
constexpr uint8_t kPortBCpuBank = 0x10;    // 0: the processor sees the bank
constexpr uint8_t kPortBAnticBank = 0x20;  // 0: ANTIC sees the bank (layouts that part them)
constexpr uint8_t kPortBRomBits = 0x82;    // BASIC and self-test, bank bits on some layouts

struct ExtendedWiring {
    uint8_t cBanks;
    bool bApart;          // ANTIC has its own bit 5
    uint8_t cBits;        // bank bits, lowest first
    // Entry i supplies bit i of the bank number, so reordering a row renumbers its banks; only the
    // first cBits entries count.
    uint8_t aBankBit[6];  // PORTB bit numbers
};

// Rows are indexed by the enum's value and must stay in its order; a value outside the table gets
// the kXl row, which has no banks.
const ExtendedWiring &ExtendedMemory_Wiring(AtariMemoryLayout layout) {
    static const ExtendedWiring aWiring[] = {
        {0, false, 0, {}},                   // kXl
        {4, true, 2, {2, 3}},                // k130Xe
        {16, false, 4, {2, 3, 5, 6}},        // kRambo320
        {16, true, 4, {2, 3, 6, 7}},         // kCompyShop320
        {32, true, 5, {2, 3, 6, 7, 1}},      // kCompyShop576
        {64, false, 6, {2, 3, 5, 6, 7, 1}},  // k1088
    };
    return aWiring[size_t(layout) < sizeof aWiring / sizeof aWiring[0] ? size_t(layout) : 0];
}

const ExtendedWiring &ExtendedMemory_WiringOf(const _6502_Context *pContext) {
    return ExtendedMemory_Wiring(pContext->pAtari->description.memoryLayout);
}

// A bank is switched in for the processor or (where apart) ANTIC.
bool ExtendedMemory_BankIn(const ExtendedWiring &wiring, uint8_t cPortB) {
    return !(cPortB & kPortBCpuBank) || (wiring.bApart && !(cPortB & kPortBAnticBank));
}

// Runs only while the processor's slot is not the shown one, so the buffer holds that slot's
// current bytes. The mask turns an address into an offset in the slot: $4123 gives $0123.
uint8_t *ExtendedMemory_CpuWindow(_6502_Context *pContext, uint8_t *pValue) {
    const AtariExtendedMemory &xmem = pContext->pAtari->xmem;
    uint8_t *p = &xmem.pBanks[size_t(xmem.cCpuSlot) * kExtendedBankBytes +
                              (pContext->usAddress & (kExtendedBankBytes - 1))];
    if (pValue) *p = *pValue;
    return p;
}

}  // namespace

struct ExtendedChoice {
    const char *pName;
    AtariMemoryLayout layout;
};
const ExtendedChoice m_aChoices[] = {
    {"64", AtariMemoryLayout::kXl},
    {"128", AtariMemoryLayout::k130Xe},
    {"320", AtariMemoryLayout::kRambo320},
    {"320c", AtariMemoryLayout::kCompyShop320},
    {"576", AtariMemoryLayout::kCompyShop576},
    {"1088", AtariMemoryLayout::k1088},
};

const char *ExtendedMemory_Word(AtariMemoryLayout layout) {
    for (const ExtendedChoice &choice : m_aChoices) {
        if (choice.layout == layout) return choice.pName;
    }
    return "64";
}

// Matches the whole word, case included; *pLayout stays untouched when nothing matches.
bool ExtendedMemory_Parse(const char *pText, AtariMemoryLayout *pLayout) {
    for (const ExtendedChoice &choice : m_aChoices) {
        if (strcmp(pText, choice.pName) == 0) {
            *pLayout = choice.layout;
            return true;
        }
    }
    return false;
}

const char *ExtendedMemory_Name(AtariMemoryLayout layout) {
    switch (layout) {
    case AtariMemoryLayout::kXl: break;
    case AtariMemoryLayout::k130Xe:
        return "128 KiB: the 130XE's 4 banks, processor and ANTIC apart";
    case AtariMemoryLayout::kRambo320: return "320 KiB: 16 banks, Rambo style";
    case AtariMemoryLayout::kCompyShop320:
        return "320 KiB: 16 banks, Compy-Shop style, processor and ANTIC apart";
    case AtariMemoryLayout::kCompyShop576:
        return "576 KiB: 32 banks, Compy-Shop style, processor and ANTIC apart";
    case AtariMemoryLayout::k1088: return "1088 KiB: 64 banks";
    }
    return "";
}

uint32_t ExtendedMemory_Banks(AtariMemoryLayout layout) {
    return ExtendedMemory_Wiring(layout).cBanks;
}

// Resets the record without freeing it, so banks from an earlier install must be closed first.
void ExtendedMemory_Install(_6502_Context *pContext, AtariMemoryLayout layout) {
    AtariExtendedMemory &xmem = pContext->pAtari->xmem;
    xmem = AtariExtendedMemory{};
    const uint32_t lBanks = ExtendedMemory_Banks(layout);
    if (lBanks == 0) return;
    // One slot more than the banks, because slot 0 keeps main memory's bytes while a bank is
    // shown; 64 banks make 65 slots, which still fits the byte.
    xmem.cSlots = uint8_t(lBanks + 1);
    xmem.pBanks = static_cast<uint8_t *>(calloc(xmem.cSlots, kExtendedBankBytes));
}

void ExtendedMemory_Close(_6502_Context *pContext) {
    AtariExtendedMemory &xmem = pContext->pAtari->xmem;
    // Without banks the pointer is null and free does nothing; clearing the record afterwards
    // leaves no dangling pointer.
    free(xmem.pBanks);
    xmem = AtariExtendedMemory{};
}

// For example, kCompyShop576 with $2D has bit 4 clear, so bits 1 and 7 are forced to 1 and the
// result is $AF. On k130Xe neither is a bank bit and the value passes unchanged.
uint8_t ExtendedMemory_RomBits(const _6502_Context *pContext, uint8_t cPortB) {
    const ExtendedWiring &wiring = ExtendedMemory_WiringOf(pContext);
    if (!ExtendedMemory_BankIn(wiring, cPortB)) return cPortB;
    uint8_t cBankRomBits = 0;
    for (uint8_t i = 0; i < wiring.cBits; i++) cBankRomBits |= uint8_t(1u << wiring.aBankBit[i]);
    return uint8_t(cPortB | (cBankRomBits & kPortBRomBits));
}

void ExtendedMemory_Slots(const _6502_Context *pContext, uint8_t cPortB, uint8_t *pCpuSlot,
                          uint8_t *pAnticSlot) {
    const ExtendedWiring &wiring = ExtendedMemory_WiringOf(pContext);
    uint8_t cBank = 0;
    // On k130Xe, $E9 has bit 2 = 0 and bit 3 = 1, so bank 2: the processor gets slot 3 (bit 4 = 0)
    // and ANTIC slot 0 (bit 5 = 1).
    for (uint8_t i = 0; i < wiring.cBits; i++)
        cBank |= uint8_t(((cPortB >> wiring.aBankBit[i]) & 1u) << i);
    *pCpuSlot = (cPortB & kPortBCpuBank) ? 0 : uint8_t(cBank + 1);
    *pAnticSlot = !wiring.bApart ? *pCpuSlot : (cPortB & kPortBAnticBank) ? 0 : uint8_t(cBank + 1);
}

// Needs a layout with banks, since the copies below use their buffer.
bool ExtendedMemory_Map(_6502_Context *pContext, uint8_t cPortB) {
    AtariExtendedMemory &xmem = pContext->pAtari->xmem;
    uint8_t cCpu = 0, cAntic = 0;
    ExtendedMemory_Slots(pContext, cPortB, &cCpu, &cAntic);
    if (cCpu == xmem.cCpuSlot && cAntic == xmem.cShownSlot) return false;
    uint8_t *pWindow = pContext->pMemory + kExtendedWindowFirst;
    // The old slot must be saved before the new one overwrites the window, or everything written
    // there since the last swap is lost. This also brings the buffer up to date if the processor's
    // slot is the one leaving the window.
    if (cAntic != xmem.cShownSlot) {
        memcpy(xmem.pBanks + size_t(xmem.cShownSlot) * kExtendedBankBytes, pWindow,
               kExtendedBankBytes);
        memcpy(pWindow, xmem.pBanks + size_t(cAntic) * kExtendedBankBytes, kExtendedBankBytes);
        xmem.cShownSlot = cAntic;
    }
    xmem.cCpuSlot = cCpu;
    // Must follow both slot updates, because the mapping is chosen by comparing them.
    ExtendedMemory_MapCpu(pContext, kExtendedWindowFirst, kExtendedWindowLast);
    return true;
}

void ExtendedMemory_MapCpu(_6502_Context *pContext, uint16_t usFirst, uint16_t usLast) {
    const AtariExtendedMemory &xmem = pContext->pAtari->xmem;
    if (xmem.cCpuSlot == xmem.cShownSlot) {
        _6502_SetRam(pContext, usFirst, usLast);
        return;
    }
    // The counter is wider than an address, so the loop would end even with usLast at $FFFF.
    for (uint32_t l = usFirst; l <= usLast; l++)
        _6502_SetIo(pContext, uint16_t(l), ExtendedMemory_CpuWindow);
}
