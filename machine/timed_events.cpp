// Timed events: interrupts known in advance to come due at a machine-clock
// cycle (display-list interrupt, POKEY's three serial and three timer
// interrupts) and the full machine's player/missile DMA slots, one slot each
// in AtariState, plus llEventCycle, the earliest
// of them, so that the per-cycle step needs a single compare. An empty slot
// holds kNoEvent (all ones), which never wins the minimum.
#include "chips/players.h"
#include "chips/pokey.h"
#include "chips/registers.h"
#include "devices/cassette.h"
#include "machine/atari_step.h"

void AtariTimedEventUpdate(_6502_Context *pContext) {
    AtariState *pAtari = pContext->pAtari;
    uint64_t llMin = pAtari->llDliCycle;
    if (pAtari->antic.llPlayerDmaCycle < llMin) llMin = pAtari->antic.llPlayerDmaCycle;
    if (pAtari->llSerialOutputNeededCycle < llMin) llMin = pAtari->llSerialOutputNeededCycle;
    if (pAtari->llSerialOutputDoneCycle < llMin) llMin = pAtari->llSerialOutputDoneCycle;
    if (pAtari->llSerialInputReadyCycle < llMin) llMin = pAtari->llSerialInputReadyCycle;
    if (pAtari->llTimer1Cycle < llMin) llMin = pAtari->llTimer1Cycle;
    if (pAtari->llTimer2Cycle < llMin) llMin = pAtari->llTimer2Cycle;
    if (pAtari->llTimer4Cycle < llMin) llMin = pAtari->llTimer4Cycle;
    pAtari->llEventCycle = llMin;
}

// Fires every slot at or before llClock, in the fixed order: display-list
// interrupt, player/missile DMA, then POKEY's serial and timer interrupts
// (Pokey_TimedEvent, which also brings llEventCycle up to date). A fired
// slot is emptied whether or not its interrupt is enabled; a disabled one is
// lost. A tape in the deck then puts its byte in SERIN and its next byte
// in the serial-input slot.
void Atari_TimedEvent(_6502_Context *pContext) {
    AtariState *pAtari = pContext->pAtari;
    if (pAtari->llDliCycle <= pAtari->llClock) {
        pAtari->llDliCycle = kNoEvent;
        if (pContext->pWriteShadow[kNMIEN] & kNmiDisplayList) {
            pContext->pMemory[kNMIST] |= kNmiDisplayList;
            _6502_NmiAt(pContext, pAtari->llClock);
        }
    }
    if (pAtari->antic.llPlayerDmaCycle <= pAtari->llClock) Gtia_PlayerDmaEvent(pContext);
    Pokey_TimedEvent(pContext);
    if (pAtari->pCassette) Cassette_SerialEvent(pContext);  // the tape's byte in SERIN
}
