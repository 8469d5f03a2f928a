// POKEY register handlers, $D200-$D20F (the serial drive behind $D20D is in
// sio.cpp). Each handler stores a write into the write side at its own
// address and returns the read side there; see pokey.h for the register map
// and what is modelled.
//
// Timers: an STIMER write schedules timers 1, 2 and 4 as one-shot timed
// events AUDFn machine cycles after llClock (1-255 cycles, AUDCTL plays no
// part). A zero AUDF leaves that timer's slot as it was.
#include "chips/pokey.h"

#include <cstdlib>

#include "chips/chip_store.h"
#include "chips/registers.h"
#include "machine/atari.h"

namespace {

// Schedules one timer from its AUDF value; zero starts nothing.
inline void Pokey_StartTimer(_6502_Context *pContext, uint64_t &llSlot, uint16_t usAudfAddress) {
    uint8_t cPeriod = pContext->pWriteShadow[usAudfAddress];
    if (cPeriod == 0) return;
    llSlot = pContext->pAtari->llClock + cPeriod;
    AtariTimedEventUpdate(pContext);
}

}  // namespace

uint8_t *Pokey_AUDF1_POT0(_6502_Context *pContext, uint8_t *pValue) {
    return Chip_Store<kAUDF1>(pContext, pValue);
}

uint8_t *Pokey_AUDC1_POT1(_6502_Context *pContext, uint8_t *pValue) {
    return Chip_Store<kAUDC1>(pContext, pValue);
}

uint8_t *Pokey_AUDF2_POT2(_6502_Context *pContext, uint8_t *pValue) {
    return Chip_Store<kAUDF2>(pContext, pValue);
}

uint8_t *Pokey_AUDC2_POT3(_6502_Context *pContext, uint8_t *pValue) {
    return Chip_Store<kAUDC2>(pContext, pValue);
}

uint8_t *Pokey_AUDF3_POT4(_6502_Context *pContext, uint8_t *pValue) {
    return Chip_Store<kAUDF3>(pContext, pValue);
}

uint8_t *Pokey_AUDC3_POT5(_6502_Context *pContext, uint8_t *pValue) {
    return Chip_Store<kAUDC3>(pContext, pValue);
}

uint8_t *Pokey_AUDF4_POT6(_6502_Context *pContext, uint8_t *pValue) {
    return Chip_Store<kAUDF4>(pContext, pValue);
}

uint8_t *Pokey_AUDC4_POT7(_6502_Context *pContext, uint8_t *pValue) {
    return Chip_Store<kAUDC4>(pContext, pValue);
}

uint8_t *Pokey_AUDCTL_ALLPOT(_6502_Context *pContext, uint8_t *pValue) {
    return Chip_Store<kAUDCTL>(pContext, pValue);
}

// Any write starts timers 1, 2 and 4 from AUDF1, AUDF2 and AUDF4; a read
// returns KBCODE and starts nothing.
uint8_t *Pokey_STIMER_KBCODE(_6502_Context *pContext, uint8_t *pValue) {
    if (pValue) {
        pContext->pWriteShadow[kSTIMER] = *pValue;
        AtariState *pAtari = pContext->pAtari;
        Pokey_StartTimer(pContext, pAtari->llTimer1Cycle, kAUDF1);
        Pokey_StartTimer(pContext, pAtari->llTimer2Cycle, kAUDF2);
        Pokey_StartTimer(pContext, pAtari->llTimer4Cycle, kAUDF4);
    }
    return &pContext->pMemory[kKBCODE];
}

// Every access, read or write, draws a new RANDOM byte from the C library's
// generator (seeded once at start-up); SKREST resets nothing else.
uint8_t *Pokey_SKREST_RANDOM(_6502_Context *pContext, uint8_t *pValue) {
    if (pValue) pContext->pWriteShadow[kSKREST] = *pValue;
    pContext->pMemory[kRANDOM] = uint8_t(rand());
    return &pContext->pMemory[kRANDOM];
}

uint8_t *Pokey_POTGO(_6502_Context *pContext, uint8_t *pValue) {
    return Chip_Store<kPOTGO>(pContext, pValue);
}

// IRQST is active low. Writing IRQEN sets the status bit of every interrupt
// it disables (not pending) and leaves enabled bits alone; this is the only
// way a pending bit returns to 1.
uint8_t *Pokey_IRQEN_IRQST(_6502_Context *pContext, uint8_t *pValue) {
    if (pValue) {
        pContext->pWriteShadow[kIRQEN] = *pValue;
        pContext->pMemory[kIRQST] |= uint8_t(~*pValue);
    }
    return &pContext->pMemory[kIRQST];
}

uint8_t *Pokey_SKCTL_SKSTAT(_6502_Context *pContext, uint8_t *pValue) {
    return Chip_Store<kSKCTL>(pContext, pValue);
}
