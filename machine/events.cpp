// Timed events: interrupts known in advance to come due at a machine-clock
// cycle (display-list interrupt, POKEY's three serial and three timer
// interrupts), one slot each in AtariState, plus llEventCycle, the earliest
// of them, so that the per-cycle step needs a single compare. An empty slot
// holds kNoEvent (all ones), which never wins the minimum.
#include "chips/registers.h"
#include "machine/atari_step.h"

namespace {

struct AtariIrqEvent {
    uint64_t AtariState::*pSlot;
    uint8_t cBit;  // IRQEN enable bit and IRQST status bit
};

// POKEY's interrupts in firing order. Output done fires before output needed,
// unlike their order in the record.
// clang-format off
constexpr AtariIrqEvent m_aIrqEvents[] = {
    {&AtariState::llSerialOutputDoneCycle, kIrqSerialOutputDone},
    {&AtariState::llSerialOutputNeededCycle, kIrqSerialOutputNeeded},
    {&AtariState::llSerialInputReadyCycle, kIrqSerialInputReady},
    {&AtariState::llTimer1Cycle, kIrqTimer1},
    {&AtariState::llTimer2Cycle, kIrqTimer2},
    {&AtariState::llTimer4Cycle, kIrqTimer4},
};
// clang-format on

}  // namespace

void AtariTimedEventUpdate(_6502_Context *pContext) {
    AtariState *pAtari = pContext->pAtari;
    uint64_t llMin = pAtari->llDliCycle;
    if (pAtari->llSerialOutputNeededCycle < llMin) llMin = pAtari->llSerialOutputNeededCycle;
    if (pAtari->llSerialOutputDoneCycle < llMin) llMin = pAtari->llSerialOutputDoneCycle;
    if (pAtari->llSerialInputReadyCycle < llMin) llMin = pAtari->llSerialInputReadyCycle;
    if (pAtari->llTimer1Cycle < llMin) llMin = pAtari->llTimer1Cycle;
    if (pAtari->llTimer2Cycle < llMin) llMin = pAtari->llTimer2Cycle;
    if (pAtari->llTimer4Cycle < llMin) llMin = pAtari->llTimer4Cycle;
    pAtari->llEventCycle = llMin;
}

// Fires every slot at or before llClock, in the fixed order: display-list
// interrupt, then the POKEY interrupts of m_aIrqEvents. A fired slot is
// emptied whether or not its interrupt is enabled; a disabled one is lost.
void Atari_TimedEvent(_6502_Context *pContext) {
    AtariState *pAtari = pContext->pAtari;
    if (pAtari->llDliCycle <= pAtari->llClock) {
        pAtari->llDliCycle = kNoEvent;
        if (pContext->pWriteShadow[kNMIEN] & kNmiDisplayList) {
            pContext->pMemory[kNMIST] |= kNmiDisplayList;
            _6502_Nmi(pContext);
        }
    }
    for (const AtariIrqEvent &event : m_aIrqEvents) {
        uint64_t &llSlot = pAtari->*event.pSlot;
        if (llSlot <= pAtari->llClock) {
            llSlot = kNoEvent;
            if (pContext->pWriteShadow[kIRQEN] & event.cBit) {
                pContext->pMemory[kIRQST] &= uint8_t(~event.cBit);
                _6502_Irq(pContext);
            }
        }
    }
    AtariTimedEventUpdate(pContext);
}
