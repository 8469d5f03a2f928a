// POKEY register handlers, $D200-$D20F (the serial drive behind $D20D is in
// sio.cpp). Each handler stores a write into the write side at its own
// address and returns the read side there; see pokey.h for the register map
// and what is modelled.
//
// Timers: an STIMER write schedules timers 1, 2 and 4 as one-shot timed
// events AUDFn machine cycles after llClock (1-255 cycles, AUDCTL plays no
// part). A zero AUDF leaves that timer's slot as it was.
//
// A machine with POKEY's sound (the full machine) has other handlers in
// their place, put there once by Pokey_Install: they hand every write of the
// sound registers (AUDF, AUDC, AUDCTL, STIMER, SKCTL) with its machine cycle
// to the sound generator (pokey_sound.h), and the timer slots follow
// channels 1, 2 and 4's pulses:
// each enabled timer's slot holds its channel's next pulse, and firing it
// moves it on to the one after (Pokey_TimerPulse), so the timers run freely.
// RANDOM is then the polynomial counter at the cycle of the read.
#include "chips/pokey.h"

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

// --- the sound's handlers (Pokey_Install with the sound) ---

// A sound register write at the machine clock, then the timer slots after it.
inline void Pokey_SoundWrite(_6502_Context *pContext, uint16_t usAddress, uint8_t cValue) {
    AtariState *pAtari = pContext->pAtari;
    PokeySound_Write(&pAtari->sound, pAtari->llClock, uint8_t(usAddress - kAUDF1), cValue);
    Pokey_UpdateTimers(pContext, pAtari->llClock);
}

// A sound register: heard, then stored.
template <uint16_t kAddress>
uint8_t *Pokey_SoundStore(_6502_Context *pContext, uint8_t *pValue) {
    if (pValue) Pokey_SoundWrite(pContext, kAddress, *pValue);
    return Chip_Store<kAddress>(pContext, pValue);
}

// STIMER restarts the dividers; the timers follow them.
uint8_t *Pokey_SoundSTIMER_KBCODE(_6502_Context *pContext, uint8_t *pValue) {
    if (pValue) {
        pContext->pWriteShadow[kSTIMER] = *pValue;
        Pokey_SoundWrite(pContext, kSTIMER, *pValue);
    }
    return &pContext->pMemory[kKBCODE];
}

// RANDOM is the polynomial counter at the machine clock.
uint8_t *Pokey_SoundSKREST_RANDOM(_6502_Context *pContext, uint8_t *pValue) {
    if (pValue) pContext->pWriteShadow[kSKREST] = *pValue;
    AtariState *pAtari = pContext->pAtari;
    pContext->pMemory[kRANDOM] = PokeySound_Random(&pAtari->sound, pAtari->llClock);
    return &pContext->pMemory[kRANDOM];
}

// IRQEN as the design's, and the timer slots of the timers it enables.
uint8_t *Pokey_SoundIRQEN_IRQST(_6502_Context *pContext, uint8_t *pValue) {
    uint8_t *pRead = Pokey_IRQEN_IRQST(pContext, pValue);
    if (pValue) Pokey_UpdateTimers(pContext, pContext->pAtari->llClock);
    return pRead;
}

struct PokeyHandler {
    uint16_t usAddress;
    _6502_AccessFunction pAccess;
};

// clang-format off
const PokeyHandler m_aSoundHandlerTable[] = {
    {kAUDF1,  Pokey_SoundStore<kAUDF1>},  {kAUDC1, Pokey_SoundStore<kAUDC1>},
    {kAUDF2,  Pokey_SoundStore<kAUDF2>},  {kAUDC2, Pokey_SoundStore<kAUDC2>},
    {kAUDF3,  Pokey_SoundStore<kAUDF3>},  {kAUDC3, Pokey_SoundStore<kAUDC3>},
    {kAUDF4,  Pokey_SoundStore<kAUDF4>},  {kAUDC4, Pokey_SoundStore<kAUDC4>},
    {kAUDCTL, Pokey_SoundStore<kAUDCTL>}, {kSTIMER, Pokey_SoundSTIMER_KBCODE},
    {kSKREST, Pokey_SoundSKREST_RANDOM},  {kIRQEN, Pokey_SoundIRQEN_IRQST},
    {kSKCTL,  Pokey_SoundStore<kSKCTL>},
};
// clang-format on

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

// Every access, read or write, draws a new RANDOM byte from the machine's
// generator (AtariRandomByte, seeded at start-up); SKREST resets nothing
// else.
uint8_t *Pokey_SKREST_RANDOM(_6502_Context *pContext, uint8_t *pValue) {
    if (pValue) pContext->pWriteShadow[kSKREST] = *pValue;
    pContext->pMemory[kRANDOM] = AtariRandomByte(pContext->pAtari);
    return &pContext->pMemory[kRANDOM];
}

void Pokey_Install(_6502_Context *pContext, bool bSound, uint8_t cPotUnplugged) {
    if (bSound) {
        for (const PokeyHandler &row : m_aSoundHandlerTable)
            _6502_SetIo(pContext, row.usAddress, row.pAccess);
    }
    for (uint16_t usPot = kPOT0; usPot <= kPOT7; usPot++) {
        pContext->pMemory[usPot] = cPotUnplugged;
    }
    pContext->pMemory[kALLPOT] = 0xFF;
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

void Pokey_UpdateTimers(_6502_Context *pContext, uint64_t llCycle) {
    AtariState *pAtari = pContext->pAtari;
    PokeySound_Run(&pAtari->sound, llCycle);
    const uint8_t cIrqen = pContext->pWriteShadow[kIRQEN];
    const PokeyChannel *aChannel = pAtari->sound.aChannel;
    pAtari->llTimer1Cycle = (cIrqen & kIrqTimer1) ? aChannel[0].llNext : kNoEvent;
    pAtari->llTimer2Cycle = (cIrqen & kIrqTimer2) ? aChannel[1].llNext : kNoEvent;
    pAtari->llTimer4Cycle = (cIrqen & kIrqTimer4) ? aChannel[3].llNext : kNoEvent;
    AtariTimedEventUpdate(pContext);
}

void Pokey_TimerPulse(_6502_Context *pContext) {
    Pokey_UpdateTimers(pContext, pContext->pAtari->llClock + 1);
}
