// GTIA register handlers, $D000-$D01F: the write side keeps what the program
// wrote, the read side what the registers read (see chips/gtia.h). No handler
// takes processor cycles.
#include "chips/gtia.h"

#include "machine/atari.h"

namespace {

constexpr uint8_t kStoreAll = 0xFF;
// GTIA's colour registers have no luminance bit 0: it always reads back 0.
constexpr uint8_t kColourMask = 0xFE;

constexpr uint16_t kCollisionFirst = 0xD000;  // M0PF ... P3PL, 16 read registers
constexpr uint16_t kCollisionCount = 16;
constexpr uint16_t kHitclrAddress = 0xD01E;
constexpr uint16_t kConsolAddress = 0xD01F;
// The operating system's start-up reads CONSOL with the instruction whose last
// byte is at $C49C to decide on BASIC; that one read gets m_cConsolHack.
constexpr uint16_t kConsolDecisionPc = 0xC49D;

template <uint16_t kAddress, uint8_t kMask>
inline uint8_t *Gtia_Store(_6502_Context *pContext, uint8_t *pValue) {
    if (pValue) pContext->pWriteShadow[kAddress] = uint8_t(*pValue & kMask);
    return &pContext->pMemory[kAddress];
}

}  // namespace

#define KORVEX_GTIA_HANDLER(name, address, mask)              \
    uint8_t *name(_6502_Context *pContext, uint8_t *pValue) { \
        return Gtia_Store<address, mask>(pContext, pValue);   \
    }

KORVEX_GTIA_HANDLER(Gtia_HPOSP0_M0PF, 0xD000, kStoreAll)
KORVEX_GTIA_HANDLER(Gtia_HPOSP1_M1PF, 0xD001, kStoreAll)
KORVEX_GTIA_HANDLER(Gtia_HPOSP2_M2PF, 0xD002, kStoreAll)
KORVEX_GTIA_HANDLER(Gtia_HPOSP3_M3PF, 0xD003, kStoreAll)
KORVEX_GTIA_HANDLER(Gtia_HPOSM0_P0PF, 0xD004, kStoreAll)
KORVEX_GTIA_HANDLER(Gtia_HPOSM1_P1PF, 0xD005, kStoreAll)
KORVEX_GTIA_HANDLER(Gtia_HPOSM2_P2PF, 0xD006, kStoreAll)
KORVEX_GTIA_HANDLER(Gtia_HPOSM3_P3PF, 0xD007, kStoreAll)
KORVEX_GTIA_HANDLER(Gtia_SIZEP0_M0PL, 0xD008, kStoreAll)
KORVEX_GTIA_HANDLER(Gtia_SIZEP1_M1PL, 0xD009, kStoreAll)
KORVEX_GTIA_HANDLER(Gtia_SIZEP2_M2PL, 0xD00A, kStoreAll)
KORVEX_GTIA_HANDLER(Gtia_SIZEP3_M3PL, 0xD00B, kStoreAll)
KORVEX_GTIA_HANDLER(Gtia_SIZEM_P0PL, 0xD00C, kStoreAll)
KORVEX_GTIA_HANDLER(Gtia_GRAFP0_P1PL, 0xD00D, kStoreAll)
KORVEX_GTIA_HANDLER(Gtia_GRAFP1_P2PL, 0xD00E, kStoreAll)
KORVEX_GTIA_HANDLER(Gtia_GRAFP2_P3PL, 0xD00F, kStoreAll)
KORVEX_GTIA_HANDLER(Gtia_GRAFP3_TRIG0, 0xD010, kStoreAll)
KORVEX_GTIA_HANDLER(Gtia_GRAFM_TRIG1, 0xD011, kStoreAll)
KORVEX_GTIA_HANDLER(Gtia_COLPM0_TRIG2, 0xD012, kColourMask)
KORVEX_GTIA_HANDLER(Gtia_COLPM1_TRIG3, 0xD013, kColourMask)
KORVEX_GTIA_HANDLER(Gtia_COLPM2_PAL, 0xD014, kColourMask)
KORVEX_GTIA_HANDLER(Gtia_COLPM3, 0xD015, kColourMask)
KORVEX_GTIA_HANDLER(Gtia_COLPF0, 0xD016, kColourMask)
KORVEX_GTIA_HANDLER(Gtia_COLPF1, 0xD017, kColourMask)
KORVEX_GTIA_HANDLER(Gtia_COLPF2, 0xD018, kColourMask)
KORVEX_GTIA_HANDLER(Gtia_COLPF3, 0xD019, kColourMask)
KORVEX_GTIA_HANDLER(Gtia_COLBK, 0xD01A, kColourMask)
KORVEX_GTIA_HANDLER(Gtia_PRIOR, 0xD01B, kStoreAll)
KORVEX_GTIA_HANDLER(Gtia_VDELAY, 0xD01C, kStoreAll)
KORVEX_GTIA_HANDLER(Gtia_GRACTL, 0xD01D, kStoreAll)

#undef KORVEX_GTIA_HANDLER

// HITCLR: any write clears all collision read registers.
uint8_t *Gtia_HITCLR(_6502_Context *pContext, uint8_t *pValue) {
    if (pValue) {
        for (uint16_t i = 0; i < kCollisionCount; i++) pContext->pMemory[kCollisionFirst + i] = 0;
        pContext->pWriteShadow[kHitclrAddress] = *pValue;
    }
    return &pContext->pMemory[kHitclrAddress];
}

// CONSOL: writes are stored and change nothing that is read; a read at the
// operating system's BASIC decision point yields m_cConsolHack.
uint8_t *Gtia_CONSOL(_6502_Context *pContext, uint8_t *pValue) {
    if (pValue) {
        pContext->pWriteShadow[kConsolAddress] = *pValue;
        return &pContext->pMemory[kConsolAddress];
    }
    if (pContext->usPC == kConsolDecisionPc) return &m_cConsolHack;
    return &pContext->pMemory[kConsolAddress];
}
