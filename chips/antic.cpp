// ANTIC register handlers, $D400-$D40F (see chips/antic.h). The display-list
// walk itself is the frame driver's (machine/frame.cpp); these handlers only
// keep the written values, load the display-list counter, clear NMIST and
// stall the processor for WSYNC.
#include "chips/antic.h"

#include "machine/atari.h"

namespace {

constexpr uint16_t kDmactlAddress = 0xD400;
constexpr uint16_t kChactlAddress = 0xD401;
constexpr uint16_t kDlistlAddress = 0xD402;
constexpr uint16_t kDlisthAddress = 0xD403;
constexpr uint16_t kHscrolAddress = 0xD404;
constexpr uint16_t kVscrolAddress = 0xD405;
constexpr uint16_t kPmbaseAddress = 0xD407;
constexpr uint16_t kChbaseAddress = 0xD409;
constexpr uint16_t kWsyncAddress = 0xD40A;
constexpr uint16_t kVcountAddress = 0xD40B;
constexpr uint16_t kPenhAddress = 0xD40C;
constexpr uint16_t kPenvAddress = 0xD40D;
constexpr uint16_t kNmienAddress = 0xD40E;
constexpr uint16_t kNmistAddress = 0xD40F;

constexpr uint8_t kFineScrollMask = 0x0F;  // HSCROL and VSCROL hold 4 bits

// WSYNC releases the processor at cycle 98 of a line. Lines start at clock
// values equal to kLineStartPhase modulo 114 (both clocks start at 8), so the
// release points are the clock values equal to 106 modulo 114.
constexpr uint64_t kLineStartPhase = 8;
constexpr uint64_t kWsyncReleaseCycle = 98;
constexpr uint64_t kWsyncPhase = (kLineStartPhase + kWsyncReleaseCycle) % kCyclesPerLine;  // 106

inline uint8_t *Antic_Store(_6502_Context *pContext, uint8_t *pValue, uint16_t usAddress) {
    if (pValue) pContext->pWriteShadow[usAddress] = *pValue;
    return &pContext->pMemory[usAddress];
}

}  // namespace

uint8_t *Antic_DMACTL(_6502_Context *pContext, uint8_t *pValue) {
    return Antic_Store(pContext, pValue, kDmactlAddress);
}

uint8_t *Antic_CHACTL(_6502_Context *pContext, uint8_t *pValue) {
    return Antic_Store(pContext, pValue, kChactlAddress);
}

uint8_t *Antic_DLISTL(_6502_Context *pContext, uint8_t *pValue) {
    if (pValue) {
        AtariState *pAtari = pContext->pAtari;
        pAtari->usDisplayListAddress = uint16_t((pAtari->usDisplayListAddress & 0xFF00) | *pValue);
    }
    return &pContext->pMemory[kDlistlAddress];
}

uint8_t *Antic_DLISTH(_6502_Context *pContext, uint8_t *pValue) {
    if (pValue) {
        AtariState *pAtari = pContext->pAtari;
        pAtari->usDisplayListAddress =
            uint16_t((pAtari->usDisplayListAddress & 0x00FF) | (uint16_t(*pValue) << 8));
    }
    return &pContext->pMemory[kDlisthAddress];
}

uint8_t *Antic_HSCROL(_6502_Context *pContext, uint8_t *pValue) {
    if (pValue) pContext->pWriteShadow[kHscrolAddress] = *pValue & kFineScrollMask;
    return &pContext->pMemory[kHscrolAddress];
}

uint8_t *Antic_VSCROL(_6502_Context *pContext, uint8_t *pValue) {
    if (pValue) pContext->pWriteShadow[kVscrolAddress] = *pValue & kFineScrollMask;
    return &pContext->pMemory[kVscrolAddress];
}

uint8_t *Antic_PMBASE(_6502_Context *pContext, uint8_t *pValue) {
    return Antic_Store(pContext, pValue, kPmbaseAddress);
}

uint8_t *Antic_CHBASE(_6502_Context *pContext, uint8_t *pValue) {
    return Antic_Store(pContext, pValue, kChbaseAddress);
}

// A write stalls the processor to the next release point strictly after the
// write's own clock value (llCycle as the writing instruction began): 1 to
// 114 cycles. The written value is not kept; a read does not stall.
uint8_t *Antic_WSYNC(_6502_Context *pContext, uint8_t *pValue) {
    if (pValue) {
        uint64_t llWait = kCyclesPerLine -
                          ((pContext->llCycle + (kCyclesPerLine - kWsyncPhase)) % kCyclesPerLine);
        _6502_Stall(pContext, llWait);
    }
    return &pContext->pMemory[kWsyncAddress];
}

uint8_t *Antic_VCOUNT(_6502_Context *pContext, uint8_t *) {
    return &pContext->pMemory[kVcountAddress];
}

uint8_t *Antic_PENH(_6502_Context *pContext, uint8_t *) { return &pContext->pMemory[kPenhAddress]; }

uint8_t *Antic_PENV(_6502_Context *pContext, uint8_t *) { return &pContext->pMemory[kPenvAddress]; }

uint8_t *Antic_NMIEN(_6502_Context *pContext, uint8_t *pValue) {
    return Antic_Store(pContext, pValue, kNmienAddress);
}

// NMIRES: any write clears both status bits; NMIST reads what the frame
// driver and the display-list interrupt set.
uint8_t *Antic_NMIRES_NMIST(_6502_Context *pContext, uint8_t *pValue) {
    if (pValue) pContext->pMemory[kNmistAddress] = 0;
    return &pContext->pMemory[kNmistAddress];
}
