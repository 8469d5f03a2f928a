// Timed events: due cycle, firing order, enable bits, one-shot slots and the
// llEventCycle invariant, run through the per-cycle step.
#include <algorithm>

#include "chips/registers.h"
#include "machine/atari_step.h"
#include "support/machine_fixture.h"

namespace {

using korvex_test::kDefaultIrqHandler;
using korvex_test::kDefaultNmiHandler;

// The tests write absolute cycles straight into the event slots, call AtariTimedEventUpdate to
// bring llEventCycle in line, and step with RunCycles. Enable bits are set through WriteShadow()
// and the status registers are read back through Memory(), since the two share addresses on the
// hardware. IRQST is active low, so a fired IRQ shows as a cleared bit, while NMIST shows a set
// one.
class TimedEventTest : public korvex_test::MachineTest {
protected:
    // Boots with "CLI / JMP *" (cli) or "JMP *" at $C000 and lets the
    // processor settle so that it stands in its loop.
    void BootLoop(bool bClearI) {
        // The jump goes to $C001, not $C000, so CLI runs once and the loop is a single three-cycle
        // JMP. With bClearI false no code is written and whatever the image already holds at $C000
        // is booted.
        if (bClearI) SetCode(0xC000, {0x58, 0x4C, 0x01, 0xC0});  // CLI; JMP $C001
        Boot();
        RunCycles(40);
        ASSERT_EQ(Context()->cI != 0, !bClearI);
    }
    // Returns a pointer into the live state, so a test can both read and arm a slot. The index
    // order is a contract with aOffsets in the invariant test: 0 is the display list interrupt, 4
    // is timer 1, 6 is timer 4.
    uint64_t *Slots(int i) {
        AtariState *p = Atari();
        uint64_t *a[7] = {&p->llDliCycle,
                          &p->llSerialOutputNeededCycle,
                          &p->llSerialOutputDoneCycle,
                          &p->llSerialInputReadyCycle,
                          &p->llTimer1Cycle,
                          &p->llTimer2Cycle,
                          &p->llTimer4Cycle};
        return a[i];
    }
    // Recomputes independently what llEventCycle should hold. Starting from kNoEvent gives the
    // right answer for all slots empty, and relies on kNoEvent being no smaller than any real due
    // cycle.
    uint64_t MinimumOfSlots() {
        uint64_t ll = kNoEvent;
        for (int i = 0; i < 7; i++) ll = std::min(ll, *Slots(i));
        ll = std::min(ll, Atari()->antic.llPlayerDmaCycle);  // the full machine's slot
        return ll;
    }
    // Interrupt entry pushes PC high, PC low and then the status, so above S lie status at +1, low
    // byte at +2 and high byte at +3. The casts keep the address in page 1 when S wraps: S = $FE
    // reads $0100 and $0101. It holds only until the handler pushes or pulls something.
    uint16_t ReturnAddressOnStack() {
        uint8_t s = Context()->cS;
        return uint16_t(Memory()[0x100 + uint8_t(s + 2)] | (Memory()[0x100 + uint8_t(s + 3)] << 8));
    }
};

TEST_F(TimedEventTest, EventDueAtTFiresInTheStepAtTBeforeTheProcessor) {
    BootLoop(false);
    WriteShadow()[kNMIEN] = 0x80;
    uint64_t llDue = Atari()->llClock + 10;
    Atari()->llDliCycle = llDue;
    AtariTimedEventUpdate(Context());
    EXPECT_EQ(Atari()->llEventCycle, llDue);
    // Ten steps handle the clocks llDue - 10 to llDue - 1; the clock then reads llDue, but the
    // step for that cycle has not run.
    RunCycles(10);
    EXPECT_EQ(Memory()[kNMIST], 0x00);
    EXPECT_NE(Context()->usPC, kDefaultNmiHandler);
    // Taken just before the due step so that the difference isolates the interrupt entry. One more
    // JMP of the loop would add 3 to the 7 cycles of the entry.
    uint64_t llCycleBefore = Context()->llCycle;
    RunCycles(1);  // llClock == llDue
    EXPECT_EQ(Memory()[kNMIST], 0x80);
    EXPECT_EQ(Context()->usPC, kDefaultNmiHandler);
    EXPECT_EQ(Context()->llCycle, llCycleBefore + 7) << "entry charged, no instruction yet";
    EXPECT_EQ(Atari()->llDliCycle, kNoEvent);
    EXPECT_EQ(Atari()->llEventCycle, kNoEvent);
}

TEST_F(TimedEventTest, SlotAlreadyPassedFiresInTheNextStep) {
    BootLoop(true);
    WriteShadow()[kIRQEN] = 0x01;
    // Five cycles behind the clock, this slot would never fire if the step tested for equality; it
    // must accept any due cycle at or before the clock.
    Atari()->llTimer1Cycle = Atari()->llClock - 5;
    AtariTimedEventUpdate(Context());
    RunCycles(1);
    EXPECT_EQ(Memory()[kIRQST], 0xFE);
    EXPECT_EQ(Context()->usPC, kDefaultIrqHandler);
    EXPECT_EQ(Atari()->llTimer1Cycle, kNoEvent);
}

TEST_F(TimedEventTest, DisplayListInterruptFiresBeforeTheIrqsOfTheSameCycle) {
    BootLoop(true);
    // The loop jumps to itself, so this is the address an interrupt pushes whenever it arrives.
    uint16_t usLoopPc = Context()->usPC;
    WriteShadow()[kNMIEN] = 0x80;
    WriteShadow()[kIRQEN] = 0x01;
    uint64_t llDue = Atari()->llClock + 3;
    Atari()->llTimer1Cycle = llDue;
    Atari()->llDliCycle = llDue;
    AtariTimedEventUpdate(Context());
    RunCycles(4);
    // The NMI came first and pushed the loop's address; the IRQ then found cI
    // set and waits.
    EXPECT_EQ(Context()->usPC, kDefaultNmiHandler);
    EXPECT_EQ(Context()->cIrqPending, 1);
    // Had the IRQ been entered first, the NMI would have interrupted it and pushed an address in
    // the IRQ handler instead of the loop's.
    EXPECT_EQ(ReturnAddressOnStack(), usLoopPc);
    EXPECT_EQ(Memory()[kIRQST], 0xFE);
    EXPECT_EQ(Memory()[kNMIST], 0x80);
}

TEST_F(TimedEventTest, SimultaneousIrqsAllFireInOneStep) {
    for (bool bClearI : {false, true}) {  // the CLI code stays in the image once set
        SCOPED_TRACE(bClearI ? "cI clear" : "cI set");
        BootLoop(bClearI);
        WriteShadow()[kIRQEN] = 0x20 | 0x01 | 0x08 | 0x10;
        uint64_t llDue = Atari()->llClock + 2;
        Atari()->llSerialInputReadyCycle = llDue;
        Atari()->llTimer1Cycle = llDue;
        Atari()->llSerialOutputDoneCycle = llDue;
        Atari()->llSerialOutputNeededCycle = llDue;
        AtariTimedEventUpdate(Context());
        RunCycles(3);
        // The four bits make 0x39, so IRQST must read 0xC6: each source clears its own bit even
        // when its interrupt cannot be entered yet.
        EXPECT_EQ(Memory()[kIRQST], 0xFF & ~(0x20 | 0x01 | 0x08 | 0x10));
        if (bClearI) {
            EXPECT_EQ(Context()->usPC, kDefaultIrqHandler);
            // Entering the first IRQ takes one off the count and sets cI, which holds back the
            // other three. With cI set from the start none is entered and all four stay pending.
            EXPECT_EQ(Context()->cIrqPending, 3);
        } else {
            EXPECT_EQ(Context()->cIrqPending, 4);
        }
        EXPECT_EQ(Atari()->llEventCycle, kNoEvent);
    }
}

TEST_F(TimedEventTest, DisabledEventIsDroppedAndTheNextSlotTakesOver) {
    BootLoop(true);
    WriteShadow()[kIRQEN] = 0x02;  // timer 2 only
    uint64_t llNow = Atari()->llClock;
    Atari()->llTimer1Cycle = llNow + 2;
    Atari()->llTimer2Cycle = llNow + 50;
    AtariTimedEventUpdate(Context());
    // Three steps reach llNow + 2, timer 1's cycle. Its slot is emptied although its enable bit is
    // clear, so the event is lost rather than postponed.
    RunCycles(3);
    EXPECT_EQ(Memory()[kIRQST], 0xFF);
    EXPECT_EQ(Context()->cIrqPending, 0);
    EXPECT_NE(Context()->usPC, kDefaultIrqHandler);
    EXPECT_EQ(Atari()->llTimer1Cycle, kNoEvent);
    EXPECT_EQ(Atari()->llEventCycle, llNow + 50);
    WriteShadow()[kIRQEN] = 0x03;  // enabling it afterwards does not bring it back
    // This runs up to llNow + 22, short of timer 2; the 30 steps after it pass llNow + 50. The
    // final 0xFD has only bit 1 clear, so timer 1 did not come back.
    RunCycles(20);
    EXPECT_EQ(Memory()[kIRQST], 0xFF);
    RunCycles(30);
    EXPECT_EQ(Memory()[kIRQST], 0xFD);
}

TEST_F(TimedEventTest, DisabledDisplayListInterruptLeavesNmistAlone) {
    BootLoop(false);
    WriteShadow()[kNMIEN] = 0x40;
    // Preset so that a wrongly delivered display list interrupt would be seen changing the
    // register to another value.
    Memory()[kNMIST] = 0x40;
    Atari()->llDliCycle = Atari()->llClock + 1;
    AtariTimedEventUpdate(Context());
    RunCycles(5);
    EXPECT_EQ(Memory()[kNMIST], 0x40);
    EXPECT_NE(Context()->usPC, kDefaultNmiHandler);
    EXPECT_EQ(Atari()->llDliCycle, kNoEvent);
}

// After every step: fired slots are empty and llEventCycle is the minimum of
// the rest; each slot fires exactly at its cycle.
TEST_F(TimedEventTest, EventCycleInvariantHoldsEveryStep) {
    BootLoop(false);
    WriteShadow()[kIRQEN] = 0xFF;
    // Display list interrupts are off, yet slot 0 must still empty at its cycle like the others.
    WriteShadow()[kNMIEN] = 0x00;
    uint64_t llStart = Atari()->llClock;
    // The pairs at 7 and 64 cover ties, slot 4 comes first at 1, and 200 lies within the 260 steps
    // so that the loop ends with nothing armed.
    const uint64_t aOffsets[7] = {30, 7, 7, 64, 1, 200, 64};
    for (int i = 0; i < 7; i++) *Slots(i) = llStart + aOffsets[i];
    AtariTimedEventUpdate(Context());
    EXPECT_EQ(Atari()->llEventCycle, llStart + 1);
    for (int lStep = 0; lStep < 260; lStep++) {
        // Read before stepping because RunCycles(1) handles this cycle and then moves the clock
        // on. Slot 4, due at llStart + 1, is still armed after step 0 and empty after step 1.
        uint64_t llClock = Atari()->llClock;
        RunCycles(1);
        for (int i = 0; i < 7; i++) {
            bool bFired = llStart + aOffsets[i] <= llClock;
            EXPECT_EQ(*Slots(i), bFired ? kNoEvent : llStart + aOffsets[i])
                << "slot " << i << " step " << lStep;
        }
        ASSERT_EQ(Atari()->llEventCycle, MinimumOfSlots()) << "step " << lStep;
    }
    EXPECT_EQ(Atari()->llEventCycle, kNoEvent);
}

TEST_F(TimedEventTest, EmptySlotsNeverFire) {
    BootLoop(false);
    // With every enable bit set, a slot that fired by mistake could not be dropped silently; it
    // would show in IRQST or NMIST.
    WriteShadow()[kIRQEN] = 0xFF;
    WriteShadow()[kNMIEN] = 0xFF;
    RunCycles(5000);
    EXPECT_EQ(Atari()->llEventCycle, kNoEvent);
    EXPECT_EQ(Memory()[kIRQST], 0xFF);
    EXPECT_EQ(Memory()[kNMIST], 0x00);
}

// Events keep their cycle while the processor is stalled; the interrupt is
// entered at once and the handler waits for the stall to end.
TEST_F(TimedEventTest, InterruptDuringStallIsEnteredAndWaits) {
    SetCode(0xC100, {0xE6, 0x80, 0x40});  // INC $80; RTI
    // The vectors are given in the order NMI, reset, IRQ, and are set before BootLoop so that the
    // reset finds $C000.
    SetVectors(0xC100, 0xC000, kDefaultIrqHandler);
    BootLoop(false);
    WriteShadow()[kNMIEN] = 0x80;
    // The stall outlasts the event, which comes due 10 cycles on, so the entry falls inside it.
    Context()->llStallCycle = Context()->llCycle + 60;
    uint64_t llStall = Context()->llStallCycle;
    Atari()->llDliCycle = Atari()->llClock + 10;
    AtariTimedEventUpdate(Context());
    RunCycles(11);
    EXPECT_EQ(Context()->usPC, 0xC100);
    EXPECT_EQ(Memory()[kNMIST], 0x80);
    while (Context()->llCycle < llStall) {
        ASSERT_EQ(Memory()[0x80], 0) << "handler ran during the stall";
        RunCycles(1);
    }
    // INC $80 takes five cycles, so ten steps are enough once the stall is over. A value of
    // exactly 1 shows that the handler ran once.
    RunCycles(10);
    EXPECT_EQ(Memory()[0x80], 1);
}

}  // namespace
