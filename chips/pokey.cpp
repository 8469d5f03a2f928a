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

#include "machine/atari.h"

namespace {

constexpr uint16_t kAudf1Address = 0xD200;
constexpr uint16_t kAudc1Address = 0xD201;
constexpr uint16_t kAudf2Address = 0xD202;
constexpr uint16_t kAudc2Address = 0xD203;
constexpr uint16_t kAudf3Address = 0xD204;
constexpr uint16_t kAudc3Address = 0xD205;
constexpr uint16_t kAudf4Address = 0xD206;
constexpr uint16_t kAudc4Address = 0xD207;
constexpr uint16_t kAudctlAddress = 0xD208;
constexpr uint16_t kStimerAddress = 0xD209;
constexpr uint16_t kRandomAddress = 0xD20A;
constexpr uint16_t kPotgoAddress = 0xD20B;
constexpr uint16_t kIrqenAddress = 0xD20E;
constexpr uint16_t kSkctlAddress = 0xD20F;

// The common handler body: a write lands on the write side, the read side is
// what the register reads.
inline uint8_t *Pokey_Store(_6502_Context *pContext, uint8_t *pValue, uint16_t usAddress) {
    if (pValue) pContext->pWriteShadow[usAddress] = *pValue;
    return &pContext->pMemory[usAddress];
}

// Schedules one timer from its AUDF value; zero starts nothing.
inline void Pokey_StartTimer(_6502_Context *pContext, uint64_t &llSlot, uint16_t usAudfAddress) {
    uint8_t cPeriod = pContext->pWriteShadow[usAudfAddress];
    if (cPeriod == 0) return;
    llSlot = pContext->pAtari->llClock + cPeriod;
    AtariTimedEventUpdate(pContext);
}

}  // namespace

uint8_t *Pokey_AUDF1_POT0(_6502_Context *pContext, uint8_t *pValue) {
    return Pokey_Store(pContext, pValue, kAudf1Address);
}

uint8_t *Pokey_AUDC1_POT1(_6502_Context *pContext, uint8_t *pValue) {
    return Pokey_Store(pContext, pValue, kAudc1Address);
}

uint8_t *Pokey_AUDF2_POT2(_6502_Context *pContext, uint8_t *pValue) {
    return Pokey_Store(pContext, pValue, kAudf2Address);
}

uint8_t *Pokey_AUDC2_POT3(_6502_Context *pContext, uint8_t *pValue) {
    return Pokey_Store(pContext, pValue, kAudc2Address);
}

uint8_t *Pokey_AUDF3_POT4(_6502_Context *pContext, uint8_t *pValue) {
    return Pokey_Store(pContext, pValue, kAudf3Address);
}

uint8_t *Pokey_AUDC3_POT5(_6502_Context *pContext, uint8_t *pValue) {
    return Pokey_Store(pContext, pValue, kAudc3Address);
}

uint8_t *Pokey_AUDF4_POT6(_6502_Context *pContext, uint8_t *pValue) {
    return Pokey_Store(pContext, pValue, kAudf4Address);
}

uint8_t *Pokey_AUDC4_POT7(_6502_Context *pContext, uint8_t *pValue) {
    return Pokey_Store(pContext, pValue, kAudc4Address);
}

uint8_t *Pokey_AUDCTL_ALLPOT(_6502_Context *pContext, uint8_t *pValue) {
    return Pokey_Store(pContext, pValue, kAudctlAddress);
}

// Any write starts timers 1, 2 and 4 from AUDF1, AUDF2 and AUDF4; a read
// returns KBCODE and starts nothing.
uint8_t *Pokey_STIMER_KBCODE(_6502_Context *pContext, uint8_t *pValue) {
    if (pValue) {
        pContext->pWriteShadow[kStimerAddress] = *pValue;
        AtariState *pAtari = pContext->pAtari;
        Pokey_StartTimer(pContext, pAtari->llTimer1Cycle, kAudf1Address);
        Pokey_StartTimer(pContext, pAtari->llTimer2Cycle, kAudf2Address);
        Pokey_StartTimer(pContext, pAtari->llTimer4Cycle, kAudf4Address);
    }
    return &pContext->pMemory[kStimerAddress];
}

// Every access, read or write, draws a new RANDOM byte from the C library's
// generator (seeded once at start-up); SKREST resets nothing else.
uint8_t *Pokey_SKREST_RANDOM(_6502_Context *pContext, uint8_t *pValue) {
    if (pValue) pContext->pWriteShadow[kRandomAddress] = *pValue;
    pContext->pMemory[kRandomAddress] = uint8_t(rand());
    return &pContext->pMemory[kRandomAddress];
}

uint8_t *Pokey_POTGO(_6502_Context *pContext, uint8_t *pValue) {
    return Pokey_Store(pContext, pValue, kPotgoAddress);
}

// IRQST is active low. Writing IRQEN sets the status bit of every interrupt
// it disables (not pending) and leaves enabled bits alone; this is the only
// way a pending bit returns to 1.
uint8_t *Pokey_IRQEN_IRQST(_6502_Context *pContext, uint8_t *pValue) {
    if (pValue) {
        pContext->pWriteShadow[kIrqenAddress] = *pValue;
        pContext->pMemory[kIrqenAddress] |= uint8_t(~*pValue);
    }
    return &pContext->pMemory[kIrqenAddress];
}

uint8_t *Pokey_SKCTL_SKSTAT(_6502_Context *pContext, uint8_t *pValue) {
    return Pokey_Store(pContext, pValue, kSkctlAddress);
}
