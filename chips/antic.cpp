// ANTIC register handlers, $D400-$D40F (see chips/antic.h). The display-list
// walk itself is the frame driver's (machine/frame.cpp); these handlers only
// keep the written values, load the display-list counter, clear NMIST and
// stall the processor for WSYNC.
#include "chips/antic.h"

#include "chips/atari_state.h"
#include "chips/chip_store.h"
#include "chips/registers.h"

namespace {

// WSYNC releases the processor at cycle 98 of a line. Lines start at clock
// values equal to kLineStartPhase modulo 114 (both clocks start at 8), so the
// release points are the clock values equal to 106 modulo 114.
constexpr uint64_t kLineStartPhase = 8;
constexpr uint64_t kWsyncReleaseCycle = 98;
constexpr uint64_t kWsyncPhase = (kLineStartPhase + kWsyncReleaseCycle) % kCyclesPerLine;  // 106

}  // namespace

uint8_t *Antic_DMACTL(_6502_Context *pContext, uint8_t *pValue) {
    return Chip_Store<kDMACTL>(pContext, pValue);
}

uint8_t *Antic_CHACTL(_6502_Context *pContext, uint8_t *pValue) {
    return Chip_Store<kCHACTL>(pContext, pValue);
}

uint8_t *Antic_DLISTL(_6502_Context *pContext, uint8_t *pValue) {
    if (pValue) {
        AtariState *pAtari = pContext->pAtari;
        pAtari->usDisplayListAddress = uint16_t((pAtari->usDisplayListAddress & 0xFF00) | *pValue);
    }
    return &pContext->pMemory[kDLISTL];
}

uint8_t *Antic_DLISTH(_6502_Context *pContext, uint8_t *pValue) {
    if (pValue) {
        AtariState *pAtari = pContext->pAtari;
        pAtari->usDisplayListAddress =
            uint16_t((pAtari->usDisplayListAddress & 0x00FF) | (uint16_t(*pValue) << 8));
    }
    return &pContext->pMemory[kDLISTH];
}

uint8_t *Antic_HSCROL(_6502_Context *pContext, uint8_t *pValue) {
    return Chip_Store<kHSCROL, kFineScrollMask>(pContext, pValue);
}

uint8_t *Antic_VSCROL(_6502_Context *pContext, uint8_t *pValue) {
    return Chip_Store<kVSCROL, kFineScrollMask>(pContext, pValue);
}

uint8_t *Antic_PMBASE(_6502_Context *pContext, uint8_t *pValue) {
    return Chip_Store<kPMBASE>(pContext, pValue);
}

uint8_t *Antic_CHBASE(_6502_Context *pContext, uint8_t *pValue) {
    return Chip_Store<kCHBASE>(pContext, pValue);
}

// A write stalls the processor to the next release point strictly after the
// write's own clock value (llCycle: as the writing instruction began on the
// design's processor, the write's own cycle on the exact one, where a write
// in the release cycle itself waits for the next line, TODO(verify)): 1 to
// 114 cycles. The written value is not kept; a read does not stall.
uint8_t *Antic_WSYNC(_6502_Context *pContext, uint8_t *pValue) {
    if (pValue) {
        uint64_t llWait = kCyclesPerLine -
                          ((pContext->llCycle + (kCyclesPerLine - kWsyncPhase)) % kCyclesPerLine);
        _6502_Stall(pContext, llWait);
    }
    return &pContext->pMemory[kWSYNC];
}

uint8_t *Antic_VCOUNT(_6502_Context *pContext, uint8_t *) { return &pContext->pMemory[kVCOUNT]; }

uint8_t *Antic_PENH(_6502_Context *pContext, uint8_t *) { return &pContext->pMemory[kPENH]; }

uint8_t *Antic_PENV(_6502_Context *pContext, uint8_t *) { return &pContext->pMemory[kPENV]; }

uint8_t *Antic_NMIEN(_6502_Context *pContext, uint8_t *pValue) {
    return Chip_Store<kNMIEN>(pContext, pValue);
}

// NMIRES: any write clears both status bits; NMIST reads what the frame
// driver and the display-list interrupt set.
uint8_t *Antic_NMIRES_NMIST(_6502_Context *pContext, uint8_t *pValue) {
    if (pValue) pContext->pMemory[kNMIST] = 0;
    return &pContext->pMemory[kNMIST];
}
