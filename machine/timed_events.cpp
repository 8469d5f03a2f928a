// Timed events: interrupts known in advance to come due at a machine-clock
// cycle (display-list interrupt, POKEY's three serial and three timer
// interrupts) and the full machine's player/missile DMA slots, one slot each
// in AtariState, plus llEventCycle, the earliest
// of them, so that the per-cycle step needs a single compare. An empty slot
// holds kNoEvent (all ones), which never wins the minimum.
#include "chips/players.h"
#include "chips/pokey.h"
#include "chips/registers.h"
#include "machine/atari_step.h"

namespace {

struct AtariIrqEvent {
    uint64_t AtariState::*pSlot;
    uint8_t cBit;  // IRQEN enable bit and IRQST status bit
    bool bTimer;   // timers 1, 2, 4: free-running with the full machine
};

// POKEY's interrupts in firing order. Output done fires before output needed,
// unlike their order in the record.
// clang-format off
constexpr AtariIrqEvent m_aIrqEvents[] = {
    {&AtariState::llSerialOutputDoneCycle, kIrqSerialOutputDone, false},
    {&AtariState::llSerialOutputNeededCycle, kIrqSerialOutputNeeded, false},
    {&AtariState::llSerialInputReadyCycle, kIrqSerialInputReady, false},
    {&AtariState::llTimer1Cycle, kIrqTimer1, true},
    {&AtariState::llTimer2Cycle, kIrqTimer2, true},
    {&AtariState::llTimer4Cycle, kIrqTimer4, true},
};
// clang-format on

}  // namespace

void AtariTimedEventUpdate(_6502_Context *pContext) {
    AtariState *pAtari = pContext->pAtari;
    uint64_t llMin = pAtari->llDliCycle;
    if (pAtari->llPlayerDmaCycle < llMin) llMin = pAtari->llPlayerDmaCycle;
    if (pAtari->llSerialOutputNeededCycle < llMin) llMin = pAtari->llSerialOutputNeededCycle;
    if (pAtari->llSerialOutputDoneCycle < llMin) llMin = pAtari->llSerialOutputDoneCycle;
    if (pAtari->llSerialInputReadyCycle < llMin) llMin = pAtari->llSerialInputReadyCycle;
    if (pAtari->llTimer1Cycle < llMin) llMin = pAtari->llTimer1Cycle;
    if (pAtari->llTimer2Cycle < llMin) llMin = pAtari->llTimer2Cycle;
    if (pAtari->llTimer4Cycle < llMin) llMin = pAtari->llTimer4Cycle;
    pAtari->llEventCycle = llMin;
}

// Fires every slot at or before llClock, in the fixed order: display-list
// interrupt, player/missile DMA, then the POKEY interrupts of m_aIrqEvents. A fired slot is
// emptied whether or not its interrupt is enabled; a disabled one is lost.
// With POKEY's sound (the description's bPokeySound: free-running timers) a
// fired timer slot moves on to its channel's next pulse, and a timer whose
// status bit is still pending (not acknowledged by IRQEN) requests no second
// interrupt: the chip's interrupt line is a level, held until the program
// clears it, not a queue of requests.
void Atari_TimedEvent(_6502_Context *pContext) {
    AtariState *pAtari = pContext->pAtari;
    const bool bFreeTimers = pAtari->description.bPokeySound;
    if (pAtari->llDliCycle <= pAtari->llClock) {
        pAtari->llDliCycle = kNoEvent;
        if (pContext->pWriteShadow[kNMIEN] & kNmiDisplayList) {
            pContext->pMemory[kNMIST] |= kNmiDisplayList;
            _6502_Nmi(pContext);
        }
    }
    if (pAtari->llPlayerDmaCycle <= pAtari->llClock) Gtia_PlayerDmaEvent(pContext);
    bool bTimerFired = false;
    for (const AtariIrqEvent &event : m_aIrqEvents) {
        uint64_t &llSlot = pAtari->*event.pSlot;
        if (llSlot <= pAtari->llClock) {
            llSlot = kNoEvent;
            if (pContext->pWriteShadow[kIRQEN] & event.cBit) {
                const bool bPending = !(pContext->pMemory[kIRQST] & event.cBit);
                pContext->pMemory[kIRQST] &= uint8_t(~event.cBit);
                if (!(event.bTimer && bFreeTimers && bPending)) _6502_Irq(pContext);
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
