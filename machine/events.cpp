// Timed events: interrupts known in advance to come due at a machine-clock
// cycle (display-list interrupt, POKEY's three serial and three timer
// interrupts), one slot each in AtariState, plus llEventCycle, the earliest
// of them, so that the per-cycle step needs a single compare. An empty slot
// holds kNoEvent (all ones), which never wins the minimum.
#include "machine/atari_step.h"

namespace {

constexpr uint16_t kIrqenAddress = 0xD20E;  // write side: IRQEN
constexpr uint16_t kIrqstAddress = 0xD20E;  // read side: IRQST, active low
constexpr uint16_t kNmienAddress = 0xD40E;  // write side: NMIEN
constexpr uint8_t kNmiDisplayListBit = 0x80;

struct AtariIrqEvent {
    uint64_t AtariState::*pSlot;
    uint8_t cBit;  // IRQEN enable bit and IRQST status bit
};

// POKEY's interrupts in firing order. Output done fires before output needed,
// unlike their order in the record.
// clang-format off
constexpr AtariIrqEvent m_aIrqEvents[] = {
    {&AtariState::llSerialOutputDoneCycle, 0x08},
    {&AtariState::llSerialOutputNeededCycle, 0x10},
    {&AtariState::llSerialInputReadyCycle, 0x20},
    {&AtariState::llTimer1Cycle, 0x01},
    {&AtariState::llTimer2Cycle, 0x02},
    {&AtariState::llTimer4Cycle, 0x04},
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
        if (pContext->pWriteShadow[kNmienAddress] & kNmiDisplayListBit) {
            pContext->pMemory[kNmistAddress] |= kNmiDisplayListBit;
            _6502_Nmi(pContext);
        }
    }
    for (const AtariIrqEvent &event : m_aIrqEvents) {
        uint64_t &llSlot = pAtari->*event.pSlot;
        if (llSlot <= pAtari->llClock) {
            llSlot = kNoEvent;
            if (pContext->pWriteShadow[kIrqenAddress] & event.cBit) {
                pContext->pMemory[kIrqstAddress] &= uint8_t(~event.cBit);
                _6502_Irq(pContext);
            }
        }
    }
    AtariTimedEventUpdate(pContext);
}
