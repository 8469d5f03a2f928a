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

#include "chips/atari_state.h"
#include "chips/chip_store.h"
#include "chips/registers.h"

namespace {

constexpr uint8_t kSkstatKeyHeld = 0x04;    // 0 = a key is held
constexpr uint8_t kSkstatShiftHeld = 0x08;  // 0 = shift is held

struct PokeyIrqEvent {
    uint64_t AtariState::*pSlot;
    uint8_t cBit;  // IRQEN enable bit and IRQST status bit
    bool bTimer;   // timers 1, 2, 4: free-running with the full machine
};

// POKEY's interrupts in firing order. Output done fires before output needed,
// unlike their order in the record.
// clang-format off
constexpr PokeyIrqEvent m_aIrqEvents[] = {
    {&AtariState::llSerialOutputDoneCycle, kIrqSerialOutputDone, false},
    {&AtariState::llSerialOutputNeededCycle, kIrqSerialOutputNeeded, false},
    {&AtariState::llSerialInputReadyCycle, kIrqSerialInputReady, false},
    {&AtariState::llTimer1Cycle, kIrqTimer1, true},
    {&AtariState::llTimer2Cycle, kIrqTimer2, true},
    {&AtariState::llTimer4Cycle, kIrqTimer4, true},
};
// clang-format on

// The exact processor's IRQ line follows IRQST: held while any bit is
// pending (0), from the machine cycle of the change.
inline void Pokey_IrqLine(_6502_Context *pContext) {
    _6502_IrqLine(pContext, k6502IrqSourcePokey, pContext->pMemory[kIRQST] != 0xFF,
                  pContext->pAtari->llClock);
}

// One request to the design's processor; the exact one's line instead.
inline void Pokey_RequestIrq(_6502_Context *pContext) {
    if (pContext->cExact)
        Pokey_IrqLine(pContext);
    else
        _6502_Irq(pContext);
}

// Raises the interrupt of cBit when IRQEN enables it: its IRQST bit pending
// (0) and one request to the processor.
inline void Pokey_RaiseIrq(_6502_Context *pContext, uint8_t cBit) {
    if (!(pContext->pWriteShadow[kIRQEN] & cBit)) return;
    pContext->pMemory[kIRQST] &= uint8_t(~cBit);
    Pokey_RequestIrq(pContext);
}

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
    PokeySound_Write(&pAtari->pokey.sound, pAtari->llClock, uint8_t(usAddress - kAUDF1), cValue);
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
    pContext->pMemory[kRANDOM] = PokeySound_Random(&pAtari->pokey.sound, pAtari->llClock);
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

// --- the pots (Pokey_InstallPots) ---

constexpr uint8_t kPotScanCount = 228;    // the scan's lines: an unplugged pot's count
constexpr uint8_t kSkctlFastPots = 0x04;  // SKCTL bit 2: a count every machine cycle
constexpr uint64_t kLineStartPhase = 8;   // lines start at clock values 8 modulo 114

// The counters' count at the machine clock, from the last one taken.
uint8_t Pokey_PotCount(_6502_Context *pContext) {
    AtariState *pAtari = pContext->pAtari;
    AtariPotState &pots = pAtari->pokey.pots;
    uint64_t llSteps = pAtari->llClock - pots.llCountedTo;
    if (!(pContext->pWriteShadow[kSKCTL] & kSkctlFastPots)) {
        // the line starts in (llCountedTo, llClock]
        llSteps = (pAtari->llClock - kLineStartPhase) / kCyclesPerLine -
                  (pots.llCountedTo - kLineStartPhase) / kCyclesPerLine;
    }
    pots.cCount = uint8_t(llSteps >= uint64_t(kPotScanCount - pots.cCount) ? kPotScanCount
                                                                           : pots.cCount + llSteps);
    pots.llCountedTo = pAtari->llClock;
    return pots.cCount;
}

template <uint16_t kAddress, bool kSound>
uint8_t *Pokey_PotStore(_6502_Context *pContext, uint8_t *pValue) {
    if (pValue) {
        if (kSound) Pokey_SoundWrite(pContext, kAddress, *pValue);
        pContext->pWriteShadow[kAddress] = *pValue;
    }
    const uint8_t cCount = Pokey_PotCount(pContext);
    const AtariPotState &pots = pContext->pAtari->pokey.pots;
    uint8_t &cRead = pContext->pMemory[kAddress];
    if constexpr (kAddress == kALLPOT) {
        cRead = 0;
        for (int n = 0; n < 8; n++) {
            if (cCount < pots.aPosition[n]) cRead |= uint8_t(1u << n);
        }
    } else {
        const uint8_t cPosition = pots.aPosition[kAddress - kPOT0];
        cRead = cCount < cPosition ? cCount : cPosition;
    }
    return &cRead;
}

uint8_t *Pokey_PotPOTGO(_6502_Context *pContext, uint8_t *pValue) {
    if (pValue) {
        AtariState *pAtari = pContext->pAtari;
        pAtari->pokey.pots.cCount = 0;
        pAtari->pokey.pots.llCountedTo = pAtari->llClock;
        pContext->pWriteShadow[kPOTGO] = *pValue;
    }
    return &pContext->pMemory[kPOTGO];
}

// SKCTL: the count so far at the old rate, then the new one.
template <bool kSound>
uint8_t *Pokey_PotSKCTL(_6502_Context *pContext, uint8_t *pValue) {
    if (pValue) {
        Pokey_PotCount(pContext);
        if (kSound) Pokey_SoundWrite(pContext, kSKCTL, *pValue);
    }
    return Chip_Store<kSKCTL>(pContext, pValue);
}

template <bool kSound>
constexpr PokeyHandler m_aPotHandlerTable[11] = {
    {kAUDF1, Pokey_PotStore<kAUDF1, kSound>},   {kAUDC1, Pokey_PotStore<kAUDC1, kSound>},
    {kAUDF2, Pokey_PotStore<kAUDF2, kSound>},   {kAUDC2, Pokey_PotStore<kAUDC2, kSound>},
    {kAUDF3, Pokey_PotStore<kAUDF3, kSound>},   {kAUDC3, Pokey_PotStore<kAUDC3, kSound>},
    {kAUDF4, Pokey_PotStore<kAUDF4, kSound>},   {kAUDC4, Pokey_PotStore<kAUDC4, kSound>},
    {kAUDCTL, Pokey_PotStore<kAUDCTL, kSound>}, {kPOTGO, Pokey_PotPOTGO},
    {kSKCTL, Pokey_PotSKCTL<kSound>},
};

}  // namespace

void Pokey_InstallPots(_6502_Context *pContext, bool bSound) {
    for (const PokeyHandler &row : bSound ? m_aPotHandlerTable<true> : m_aPotHandlerTable<false>)
        _6502_SetIo(pContext, row.usAddress, row.pAccess);
    AtariPotState &pots = pContext->pAtari->pokey.pots;
    pots.llCountedTo = pContext->pAtari->llClock;
    pots.cCount = 0;
    for (uint8_t &cPosition : pots.aPosition) cPosition = kAtariPotUnplugged;
}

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
        if (pContext->cExact) Pokey_IrqLine(pContext);
    }
    return &pContext->pMemory[kIRQST];
}

uint8_t *Pokey_SKCTL_SKSTAT(_6502_Context *pContext, uint8_t *pValue) {
    return Chip_Store<kSKCTL>(pContext, pValue);
}

void Pokey_UpdateTimers(_6502_Context *pContext, uint64_t llCycle) {
    AtariState *pAtari = pContext->pAtari;
    PokeySound_Run(&pAtari->pokey.sound, llCycle);
    const uint8_t cIrqen = pContext->pWriteShadow[kIRQEN];
    const PokeyChannel *aChannel = pAtari->pokey.sound.aChannel;
    pAtari->llTimer1Cycle = (cIrqen & kIrqTimer1) ? aChannel[0].llNext : kNoEvent;
    pAtari->llTimer2Cycle = (cIrqen & kIrqTimer2) ? aChannel[1].llNext : kNoEvent;
    pAtari->llTimer4Cycle = (cIrqen & kIrqTimer4) ? aChannel[3].llNext : kNoEvent;
    AtariTimedEventUpdate(pContext);
}

void Pokey_TimerPulse(_6502_Context *pContext) {
    Pokey_UpdateTimers(pContext, pContext->pAtari->llClock + 1);
}

// A fired slot is emptied whether or not its interrupt is enabled; a
// disabled one is lost. With POKEY's sound (the description's bPokeySound:
// free-running timers) a fired timer slot moves on to its channel's next
// pulse, and a timer whose status bit is still pending (not acknowledged by
// IRQEN) requests no second interrupt: the chip's interrupt line is a level,
// held until the program clears it, not a queue of requests.
void Pokey_TimedEvent(_6502_Context *pContext) {
    AtariState *pAtari = pContext->pAtari;
    const bool bFreeTimers = pAtari->description.bPokeySound;
    bool bTimerFired = false;
    for (const PokeyIrqEvent &event : m_aIrqEvents) {
        uint64_t &llSlot = pAtari->*event.pSlot;
        if (llSlot <= pAtari->llClock) {
            llSlot = kNoEvent;
            if (pContext->pWriteShadow[kIRQEN] & event.cBit) {
                const bool bPending = !(pContext->pMemory[kIRQST] & event.cBit);
                pContext->pMemory[kIRQST] &= uint8_t(~event.cBit);
                if (!(event.bTimer && bFreeTimers && bPending)) Pokey_RequestIrq(pContext);
            }
            bTimerFired |= event.bTimer;
        }
    }
    if (bTimerFired && bFreeTimers) {
        Pokey_TimerPulse(pContext);  // also brings llEventCycle up to date
        return;
    }
    AtariTimedEventUpdate(pContext);
}

void Pokey_KeyPressed(_6502_Context *pContext, uint8_t cCode) {
    uint8_t *pMemory = pContext->pMemory;
    pMemory[kKBCODE] = cCode;
    Pokey_RaiseIrq(pContext, kIrqKeyboard);
    pContext->pAtari->lKeysDown++;
    pMemory[kSKSTAT] &= uint8_t(~kSkstatKeyHeld);
}

void Pokey_KeyReleased(_6502_Context *pContext) {
    AtariState *pAtari = pContext->pAtari;
    if (pAtari->lKeysDown != 0 && --pAtari->lKeysDown != 0) return;
    pContext->pMemory[kSKSTAT] |= kSkstatKeyHeld;
}

void Pokey_ShiftHeld(_6502_Context *pContext, bool bHeld) {
    uint8_t &cSkstat = pContext->pMemory[kSKSTAT];
    cSkstat = bHeld ? uint8_t(cSkstat & ~kSkstatShiftHeld) : uint8_t(cSkstat | kSkstatShiftHeld);
}

void Pokey_BreakPressed(_6502_Context *pContext) { Pokey_RaiseIrq(pContext, kIrqBreak); }

// SplitMix64: the state steps by a fixed odd constant and each output is the
// state mixed by two multiply-xorshift rounds; any state is a good one,
// every seed included. RANDOM is the top byte.
uint8_t AtariRandomByte(AtariState *pAtari) {
    uint64_t z = (pAtari->pokey.llRandomState += 0x9E3779B97F4A7C15ull);
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
    return uint8_t((z ^ (z >> 31)) >> 56);
}
