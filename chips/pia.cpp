// PIA register handlers, $D300-$D303, and PORTB's memory banking.
//
// Banking: switching a ROM in saves the RAM of its range from the read side
// to the write side, installs the ROM access function and copies the ROM
// image in; switching it out copies the saved RAM back and installs RAM
// access again. RAM under a ROM is thus kept byte for byte, and processor
// writes into a range while its ROM is in are dropped. Only a change of bit 0,
// 1 or 7 copies anything. The I/O area $D000-$D7FF is never banked.
#include "chips/pia.h"

#include <cstring>

#include "chips/atari_state.h"
#include "chips/cartridge.h"
#include "chips/extended_memory.h"
#include "chips/registers.h"

namespace {

constexpr uint8_t kControlSelectsPort = 0x04;  // PACTL/PBCTL bit 2
constexpr uint8_t kControlReadMask = 0x0D;     // bits 0, 2, 3 read back
constexpr uint8_t kControlReadOnes = 0x30;     // bits 4, 5 always read 1

constexpr uint8_t kPortBOsRom = 0x01;       // 1 = OS ROM in
constexpr uint8_t kPortBBasic = 0x02;       // 0 = BASIC in
constexpr uint8_t kPortBSelfTest = 0x80;    // 0 = self-test ROM in
constexpr uint8_t kPortBUnusedOnes = 0x7C;  // bits 2-6 read 1

static_assert(kSelfTestLast - kSelfTestFirst + 1 == kSelfTestRomBytes);
static_assert(kOsC000Last - kOsC000First + 1 == kOsRomC000Bytes);
static_assert(kOsD800Last - kOsD800First + 1 == kOsRomD800Bytes);

// Save the RAM under the range, map ROM, copy the image in.
void Pia_RomIn(_6502_Context *pContext, uint16_t usFirst, uint16_t usLast, const uint8_t *pRom) {
    uint32_t lBytes = uint32_t(usLast) - usFirst + 1;
    memcpy(&pContext->pWriteShadow[usFirst], &pContext->pMemory[usFirst], lBytes);
    _6502_SetRom(pContext, usFirst, usLast);
    memcpy(&pContext->pMemory[usFirst], pRom, lBytes);
}

// Bring the saved RAM back and map RAM.
void Pia_RomOut(_6502_Context *pContext, uint16_t usFirst, uint16_t usLast) {
    uint32_t lBytes = uint32_t(usLast) - usFirst + 1;
    memcpy(&pContext->pMemory[usFirst], &pContext->pWriteShadow[usFirst], lBytes);
    _6502_SetRam(pContext, usFirst, usLast);
}

// The memory follows cValue (PORTB as the memory logic sees it), which the
// write side keeps. With extended memory the banks follow first (the
// self-test ROM, over the window, out while they change), then the ROMs,
// as the bank bits leave them (chips/extended_memory.h).
void Pia_SwitchBanks(_6502_Context *pContext, uint8_t cValue) {
    AtariState *pAtari = pContext->pAtari;
    uint8_t cOld = pContext->pWriteShadow[kPORTB];
    if (pAtari->xmem.pBanks) {
        cOld = ExtendedMemory_RomBits(pContext, cOld);
        uint8_t cCpu = 0, cAntic = 0;
        ExtendedMemory_Slots(pContext, cValue, &cCpu, &cAntic);
        if (cCpu != pAtari->xmem.cCpuSlot || cAntic != pAtari->xmem.cShownSlot) {
            if (!(cOld & kPortBSelfTest)) {
                Pia_RomOut(pContext, kSelfTestFirst, kSelfTestLast);
                cOld |= kPortBSelfTest;
            }
            ExtendedMemory_Map(pContext, cValue);
        }
    }
    const uint8_t cNew = pAtari->xmem.pBanks ? ExtendedMemory_RomBits(pContext, cValue) : cValue;
    const uint8_t cChanged = cNew ^ cOld;

    if (cChanged & kPortBOsRom) {
        if (cNew & kPortBOsRom) {
            Pia_RomIn(pContext, kOsC000First, kOsC000Last, pAtari->pOsRomC000);
            Pia_RomIn(pContext, kOsD800First, kOsD800Last, pAtari->pOsRomD800);
        } else {
            Pia_RomOut(pContext, kOsC000First, kOsC000Last);
            Pia_RomOut(pContext, kOsD800First, kOsD800Last);
        }
    }
    if ((cChanged & kPortBBasic) && pAtari->pCartridge) {
        Cartridge_PortBChanged(pContext, cNew);  // the cartridge has the window
    } else if (cChanged & kPortBBasic) {
        if (cNew & kPortBBasic) {
            Pia_RomOut(pContext, pAtari->basic.usFirst, kBasicLast);
        } else {
            Pia_RomIn(pContext, pAtari->basic.usFirst, kBasicLast, AtariBasicImage(pAtari));
        }
    }
    if (cChanged & kPortBSelfTest) {
        if (cNew & kPortBSelfTest) {
            Pia_RomOut(pContext, kSelfTestFirst, kSelfTestLast);
            if (pAtari->xmem.pBanks) ExtendedMemory_MapCpu(pContext, kSelfTestFirst, kSelfTestLast);
        } else {
            Pia_RomIn(pContext, kSelfTestFirst, kSelfTestLast, pAtari->pSelfTestRom);
        }
    }
    pContext->pWriteShadow[kPORTB] = cValue;
    pContext->pMemory[kPORTB] = cValue;
}

uint8_t *Pia_Control(_6502_Context *pContext, uint8_t *pValue, uint16_t usAddress) {
    if (pValue) {
        pContext->pWriteShadow[usAddress] = *pValue;
        pContext->pMemory[usAddress] = uint8_t((*pValue & kControlReadMask) | kControlReadOnes);
    }
    return &pContext->pMemory[usAddress];
}

// --- the whole chip (the full machine) ---

constexpr uint8_t kControlWritten = 0x3F;    // bits 0-5 as written
constexpr uint8_t kControlIrqEnable = 0x01;  // the CA1/CB1 flag requests an interrupt
constexpr uint8_t kControlIrqFlag = 0x80;    // CA1/CB1's edge came
constexpr uint8_t kControlLineMode = 0x30;   // bits 5-4 = 11: the line follows bit 3
constexpr uint8_t kControlLineHigh = 0x08;
constexpr uint16_t kPiaRegisterMask = 0x03;  // A0 and A1 reach the chip

// Port B as its pins stand: the latch on outputs, the pull-ups on inputs.
inline uint8_t Pia_PortBPins(const _6502_Context *pContext) {
    const uint8_t cDirection = pContext->pAtari->cPortBDirection;
    return uint8_t((pContext->pAtari->pia.cPortBOutput & cDirection) | ~cDirection);
}

// Port A's pins: the sticks' and the paddle buttons' lines as the keyboard
// keeps them on the read side (0 = closed to ground), pulled low too by an
// output written 0.
inline uint8_t Pia_PortAPins(const _6502_Context *pContext) {
    const uint8_t cOutputs =
        uint8_t(pContext->pWriteShadow[kPORTA] | uint8_t(~pContext->pAtari->cPortADirection));
    return uint8_t(pContext->pMemory[kPORTA] & cOutputs);
}

// The chip's IRQ output: low while a port's flag is up with its interrupt
// enabled. The exact processor takes it as a line from the machine cycle of
// the change; the design's processor gets one request when it goes low.
void Pia_UpdateIrq(_6502_Context *pContext, bool bRequest) {
    const AtariPiaState &pia = pContext->pAtari->pia;
    bool bAsserted = false;
    for (int nPort = 0; nPort < 2; nPort++) {
        bAsserted |=
            (pContext->pWriteShadow[kPACTL + nPort] & kControlIrqEnable) && pia.aIrqFlags[nPort];
    }
    if (pContext->cExact) {
        _6502_IrqLine(pContext, k6502IrqSourcePia, bAsserted, pContext->pAtari->llClock);
        return;
    }
    if (bRequest && bAsserted) _6502_Irq(pContext);
}

template <int kPort>
uint8_t *Pia_WholePort(_6502_Context *pContext, uint8_t *pValue) {
    AtariState *pAtari = pContext->pAtari;
    const bool bPort = pContext->pWriteShadow[kPACTL + kPort] & kControlSelectsPort;
    uint8_t &cDirection = kPort == 0 ? pAtari->cPortADirection : pAtari->cPortBDirection;
    if (pValue) {
        uint8_t &cLatch = kPort == 0 ? pContext->pWriteShadow[kPORTA] : pAtari->pia.cPortBOutput;
        (bPort ? cLatch : cDirection) = *pValue;
        if (kPort == 1 && Pia_PortBPins(pContext) != pContext->pWriteShadow[kPORTB])
            Pia_SwitchBanks(pContext, Pia_PortBPins(pContext));
    }
    uint8_t &cRead = pAtari->pia.aRead[kPort];
    if (!bPort) {
        cRead = cDirection;
    } else {
        cRead = kPort == 0 ? Pia_PortAPins(pContext) : Pia_PortBPins(pContext);
        if (!pValue && pAtari->pia.aIrqFlags[kPort]) {
            pAtari->pia.aIrqFlags[kPort] = 0;
            Pia_UpdateIrq(pContext, false);
        }
    }
    return &cRead;
}

template <int kPort>
uint8_t *Pia_WholeControl(_6502_Context *pContext, uint8_t *pValue) {
    AtariPiaState &pia = pContext->pAtari->pia;
    uint8_t &cControl = pContext->pWriteShadow[kPACTL + kPort];
    if (pValue) {
        cControl = uint8_t(*pValue & kControlWritten);
        Pia_UpdateIrq(pContext, (cControl & kControlIrqEnable) && pia.aIrqFlags[kPort]);
    }
    pia.aRead[2 + kPort] = uint8_t(cControl | pia.aIrqFlags[kPort]);
    return &pia.aRead[2 + kPort];
}

constexpr _6502_AccessFunction m_aWholeHandlers[4] = {Pia_WholePort<0>, Pia_WholePort<1>,
                                                      Pia_WholeControl<0>, Pia_WholeControl<1>};

bool Pia_ControlLineHigh(const _6502_Context *pContext, uint16_t usControl) {
    const uint8_t cControl = pContext->pWriteShadow[usControl];
    return (cControl & kControlLineMode) != kControlLineMode || (cControl & kControlLineHigh);
}

}  // namespace

// Port mode: a write lands on the write side only, reads return the joystick
// bits. Direction mode: the data-direction byte, stored and read back.
uint8_t *Pia_PORTA(_6502_Context *pContext, uint8_t *pValue) {
    if (pContext->pWriteShadow[kPACTL] & kControlSelectsPort) {
        if (pValue) pContext->pWriteShadow[kPORTA] = *pValue;
        return &pContext->pMemory[kPORTA];
    }
    if (pValue) pContext->pAtari->cPortADirection = *pValue;
    return &pContext->pAtari->cPortADirection;
}

uint8_t *Pia_PORTB(_6502_Context *pContext, uint8_t *pValue) {
    if (pContext->pWriteShadow[kPBCTL] & kControlSelectsPort) {
        if (pValue) Pia_SwitchBanks(pContext, uint8_t(*pValue | kPortBUnusedOnes));
        return &pContext->pMemory[kPORTB];
    }
    if (pValue) pContext->pAtari->cPortBDirection = *pValue;
    return &pContext->pAtari->cPortBDirection;
}

uint8_t *Pia_PACTL(_6502_Context *pContext, uint8_t *pValue) {
    return Pia_Control(pContext, pValue, kPACTL);
}

uint8_t *Pia_PBCTL(_6502_Context *pContext, uint8_t *pValue) {
    return Pia_Control(pContext, pValue, kPBCTL);
}

void Pia_Install(_6502_Context *pContext, bool bWholeChips) {
    if (!bWholeChips) return;
    AtariState *pAtari = pContext->pAtari;
    for (uint32_t l = kPORTA; l <= kPORTA + 0xFF; l++)
        _6502_SetIo(pContext, uint16_t(l), m_aWholeHandlers[l & kPiaRegisterMask]);
    // The chip's reset: latches, direction and control registers 0.
    pAtari->cPortADirection = 0;
    pAtari->cPortBDirection = 0;
    pAtari->pia = AtariPiaState{};
    pContext->pWriteShadow[kPORTA] = 0;
    pContext->pWriteShadow[kPACTL] = 0;
    pContext->pWriteShadow[kPBCTL] = 0;
    Pia_SwitchBanks(pContext, Pia_PortBPins(pContext));
}

void Pia_InterruptEdge(_6502_Context *pContext, int nPort) {
    pContext->pAtari->pia.aIrqFlags[nPort & 1] = kControlIrqFlag;
    Pia_UpdateIrq(pContext,
                  (pContext->pWriteShadow[kPACTL + (nPort & 1)] & kControlIrqEnable) != 0);
}

bool Pia_CassetteMotorOn(const _6502_Context *pContext) {
    return !Pia_ControlLineHigh(pContext, kPACTL);
}

bool Pia_CommandAsserted(const _6502_Context *pContext) {
    return !Pia_ControlLineHigh(pContext, kPBCTL);
}
