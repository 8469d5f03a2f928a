// GTIA register handlers, $D000-$D01F: the write side keeps what the program
// wrote, the read side what the registers read (see chips/gtia.h). No handler
// takes processor cycles.
#include "chips/gtia.h"

#include "chips/atari_state.h"
#include "chips/chip_store.h"
#include "chips/registers.h"

namespace {

constexpr uint8_t kStoreAll = 0xFF;
// GTIA's colour registers have no luminance bit 0: it always reads back 0.
constexpr uint8_t kColourMask = 0xFE;

// The operating system's start-up reads CONSOL with the instruction whose last
// byte is at $C49C to decide on BASIC; that one read gets
// gtia.cConsolHack of the machine's record.
constexpr uint16_t kConsolDecisionPc = 0xC49D;

}  // namespace

#define KORVEX_GTIA_HANDLER(name, address, mask)              \
    uint8_t *name(_6502_Context *pContext, uint8_t *pValue) { \
        return Chip_Store<address, mask>(pContext, pValue);   \
    }

KORVEX_GTIA_HANDLER(Gtia_HPOSP0_M0PF, kHPOSP0, kStoreAll)
KORVEX_GTIA_HANDLER(Gtia_HPOSP1_M1PF, kHPOSP1, kStoreAll)
KORVEX_GTIA_HANDLER(Gtia_HPOSP2_M2PF, kHPOSP2, kStoreAll)
KORVEX_GTIA_HANDLER(Gtia_HPOSP3_M3PF, kHPOSP3, kStoreAll)
KORVEX_GTIA_HANDLER(Gtia_HPOSM0_P0PF, kHPOSM0, kStoreAll)
KORVEX_GTIA_HANDLER(Gtia_HPOSM1_P1PF, kHPOSM1, kStoreAll)
KORVEX_GTIA_HANDLER(Gtia_HPOSM2_P2PF, kHPOSM2, kStoreAll)
KORVEX_GTIA_HANDLER(Gtia_HPOSM3_P3PF, kHPOSM3, kStoreAll)
KORVEX_GTIA_HANDLER(Gtia_SIZEP0_M0PL, kSIZEP0, kStoreAll)
KORVEX_GTIA_HANDLER(Gtia_SIZEP1_M1PL, kSIZEP1, kStoreAll)
KORVEX_GTIA_HANDLER(Gtia_SIZEP2_M2PL, kSIZEP2, kStoreAll)
KORVEX_GTIA_HANDLER(Gtia_SIZEP3_M3PL, kSIZEP3, kStoreAll)
KORVEX_GTIA_HANDLER(Gtia_SIZEM_P0PL, kSIZEM, kStoreAll)
KORVEX_GTIA_HANDLER(Gtia_GRAFP0_P1PL, kGRAFP0, kStoreAll)
KORVEX_GTIA_HANDLER(Gtia_GRAFP1_P2PL, kGRAFP1, kStoreAll)
KORVEX_GTIA_HANDLER(Gtia_GRAFP2_P3PL, kGRAFP2, kStoreAll)
KORVEX_GTIA_HANDLER(Gtia_GRAFP3_TRIG0, kGRAFP3, kStoreAll)
KORVEX_GTIA_HANDLER(Gtia_GRAFM_TRIG1, kGRAFM, kStoreAll)
KORVEX_GTIA_HANDLER(Gtia_COLPM0_TRIG2, kCOLPM0, kColourMask)
KORVEX_GTIA_HANDLER(Gtia_COLPM1_TRIG3, kCOLPM1, kColourMask)
KORVEX_GTIA_HANDLER(Gtia_COLPM2_PAL, kCOLPM2, kColourMask)
KORVEX_GTIA_HANDLER(Gtia_COLPM3, kCOLPM3, kColourMask)
KORVEX_GTIA_HANDLER(Gtia_COLPF0, kCOLPF0, kColourMask)
KORVEX_GTIA_HANDLER(Gtia_COLPF1, kCOLPF1, kColourMask)
KORVEX_GTIA_HANDLER(Gtia_COLPF2, kCOLPF2, kColourMask)
KORVEX_GTIA_HANDLER(Gtia_COLPF3, kCOLPF3, kColourMask)
KORVEX_GTIA_HANDLER(Gtia_COLBK, kCOLBK, kColourMask)
KORVEX_GTIA_HANDLER(Gtia_PRIOR, kPRIOR, kStoreAll)
KORVEX_GTIA_HANDLER(Gtia_VDELAY, kVDELAY, kStoreAll)
KORVEX_GTIA_HANDLER(Gtia_GRACTL, kGRACTL, kStoreAll)

#undef KORVEX_GTIA_HANDLER

// HITCLR: any write clears all collision read registers.
uint8_t *Gtia_HITCLR(_6502_Context *pContext, uint8_t *pValue) {
    if (pValue) {
        for (uint16_t i = 0; i < kCollisionRegisters; i++) pContext->pMemory[kM0PF + i] = 0;
        pContext->pWriteShadow[kHITCLR] = *pValue;
    }
    return &pContext->pMemory[kHITCLR];
}

// CONSOL: writes are stored and change nothing that is read; a read at the
// operating system's BASIC decision point yields gtia.cConsolHack.
uint8_t *Gtia_CONSOL(_6502_Context *pContext, uint8_t *pValue) {
    if (pValue) {
        pContext->pWriteShadow[kCONSOL] = *pValue;
        return &pContext->pMemory[kCONSOL];
    }
    if (pContext->usPC == kConsolDecisionPc) return &pContext->pAtari->gtia.cConsolHack;
    return &pContext->pMemory[kCONSOL];
}

namespace {

// CONSOL on a machine with POKEY's sound: bit 3 of a write is the speaker,
// heard through the sound generator from the write's machine cycle.
uint8_t *Gtia_SpeakerCONSOL(_6502_Context *pContext, uint8_t *pValue) {
    if (pValue) {
        AtariState *pAtari = pContext->pAtari;
        PokeySound_Speaker(&pAtari->pokey.sound, pAtari->llClock, *pValue);
    }
    return Gtia_CONSOL(pContext, pValue);
}

}  // namespace

void Gtia_Install(_6502_Context *pContext, bool bSpeaker, AtariVideoStandard eStandard) {
    if (bSpeaker) _6502_SetIo(pContext, kCONSOL, Gtia_SpeakerCONSOL);
    if (eStandard == AtariVideoStandard::kNtsc) pContext->pMemory[kPAL] = kPalReadNtsc;
}

namespace {

constexpr uint8_t kGractlLatch = 0x04;  // GRACTL bit 2: the triggers latch
constexpr uint8_t kConsolKeys = 0x07;   // START, SELECT, OPTION
constexpr uint8_t kConsolOption = 0x04;
constexpr uint8_t kTriggerPorts = 2;

// GRACTL: stored as before (the players' DMA reads it); clearing bit 2 lets
// the triggers show their buttons again.
uint8_t *Gtia_LatchGRACTL(_6502_Context *pContext, uint8_t *pValue) {
    if (pValue && !(*pValue & kGractlLatch)) {
        const AtariGtiaInputState &inputs = pContext->pAtari->gtia.inputs;
        for (int n = 0; n < kTriggerPorts; n++)
            pContext->pMemory[kTRIG0 + n] = inputs.aTriggerPins[n];
    }
    return Chip_Store<kGRACTL>(pContext, pValue);
}

// CONSOL: the keys held (the read side) and the lines the program pulls low.
template <bool kSpeaker>
uint8_t *Gtia_WholeCONSOL(_6502_Context *pContext, uint8_t *pValue) {
    AtariState *pAtari = pContext->pAtari;
    if (pValue) {
        if (kSpeaker) PokeySound_Speaker(&pAtari->pokey.sound, pAtari->llClock, *pValue);
        pContext->pWriteShadow[kCONSOL] = *pValue;
    }
    pAtari->gtia.inputs.cConsolRead =
        uint8_t(pContext->pMemory[kCONSOL] & ~pContext->pWriteShadow[kCONSOL] & kConsolKeys);
    return &pAtari->gtia.inputs.cConsolRead;
}

}  // namespace

void Gtia_InstallInputs(_6502_Context *pContext, bool bSpeaker, bool bHoldOption) {
    AtariState *pAtari = pContext->pAtari;
    _6502_SetIo(pContext, kGRACTL, Gtia_LatchGRACTL);
    _6502_SetIo(pContext, kCONSOL, bSpeaker ? Gtia_WholeCONSOL<true> : Gtia_WholeCONSOL<false>);
    for (int n = 0; n < kTriggerPorts; n++) {
        pAtari->gtia.inputs.aTriggerPins[n] = 1;
        pContext->pMemory[kTRIG0 + n] = 1;
    }
    if (bHoldOption) {
        pContext->pMemory[kCONSOL] &= uint8_t(~kConsolOption);
        pAtari->gtia.inputs.cOptionFrames = kGtiaOptionFrames;
    }
}

void Gtia_Trigger(_6502_Context *pContext, int n, bool bPressed) {
    AtariState *pAtari = pContext->pAtari;
    const uint8_t cPin = bPressed ? 0 : 1;
    uint8_t &cRead = pContext->pMemory[kTRIG0 + (n & 1)];
    if (!pAtari->description.bWholeChips) {
        cRead = cPin;
        return;
    }
    pAtari->gtia.inputs.aTriggerPins[n & 1] = cPin;
    cRead = (pContext->pWriteShadow[kGRACTL] & kGractlLatch) ? uint8_t(cRead & cPin) : cPin;
}

void Gtia_OptionFrameDone(_6502_Context *pContext) {
    if (--pContext->pAtari->gtia.inputs.cOptionFrames == 0)
        pContext->pMemory[kCONSOL] |= kConsolOption;
}
