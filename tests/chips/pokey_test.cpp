// POKEY registers through the handlers that start-up installs: the timers'
// due cycles from an STIMER write and their IRQs through to the processor's
// IRQ vector, IRQEN/IRQST, RANDOM, and the registers that are only stored.
#include <gtest/gtest.h>

#include <set>
#include <vector>

#include "chips/pokey.h"
#include "chips/registers.h"
#include "machine/atari.h"
#include "machine/keyboard.h"
#include "support/machine_fixture.h"

namespace {

class PokeyTest : public korvex_test::MachineTest {};

TEST_F(PokeyTest, StimerSchedulesTimersFromTheirAudfValues) {
    Boot();
    Write(kAUDF1, 10);
    Write(kAUDF2, 0);
    Write(kAUDF4, 200);
    Atari()->llTimer2Cycle = 5000;  // pending from an earlier start
    AtariTimedEventUpdate(Context());
    Atari()->llClock = 1000;
    Write(kSTIMER, 0x00);
    EXPECT_EQ(Atari()->llTimer1Cycle, 1010u);
    EXPECT_EQ(Atari()->llTimer2Cycle, 5000u) << "AUDF2 = 0 leaves timer 2 as it was";
    EXPECT_EQ(Atari()->llTimer4Cycle, 1200u);
    EXPECT_EQ(Atari()->llEventCycle, 1010u);
    EXPECT_EQ(WriteShadow()[kSTIMER], 0x00);

    // A later start replaces pending events; AUDF3 and AUDCTL play no part.
    Write(kAUDF3, 1);
    Write(kAUDCTL, 0xFF);
    Write(kAUDF1, 255);
    Atari()->llClock = 1005;
    Write(kSTIMER, 0x42);
    EXPECT_EQ(Atari()->llTimer1Cycle, 1260u);
    EXPECT_EQ(Atari()->llTimer4Cycle, 1205u);
    EXPECT_EQ(Atari()->llEventCycle, 1205u);

    // A read of $D209 is KBCODE and starts nothing.
    Atari()->llClock = 2000;
    EXPECT_EQ(Read(kKBCODE), 0xFF);
    EXPECT_EQ(Atari()->llTimer1Cycle, 1260u);
}

// $C000: AUDF1 = 10, AUDF2 = 0, AUDF4 = 200, IRQEN = $05, CLI, STIMER, loop.
// $C01B irq: timer 1 pending (IRQST bit 0 = 0) -> INC $80, else timer 4
// pending -> INC $81; acknowledge by clearing the bit in IRQEN and setting it
// again.
// clang-format off
const std::initializer_list<uint8_t> kTimerProgram = {
    0xA9, 0x0A, 0x8D, 0x00, 0xD2,        // LDA #10 / STA AUDF1
    0xA9, 0x00, 0x8D, 0x02, 0xD2,        // LDA #0 / STA AUDF2
    0xA9, 0xC8, 0x8D, 0x06, 0xD2,        // LDA #200 / STA AUDF4
    0xA9, 0x05, 0x8D, 0x0E, 0xD2,        // LDA #$05 / STA IRQEN
    0x58,                                // CLI
    0x8D, 0x09, 0xD2,                    // STA STIMER
    0x4C, 0x18, 0xC0,                    // loop: JMP loop
    0x48,                                // irq: PHA
    0xAD, 0x0E, 0xD2, 0x29, 0x01, 0xD0, 0x0E,  // IRQST & $01 -> not timer 1: t4
    0xE6, 0x80,                          // INC $80
    0xA9, 0x04, 0x8D, 0x0E, 0xD2,        // LDA #$04 / STA IRQEN
    0xA9, 0x05, 0x8D, 0x0E, 0xD2,        // LDA #$05 / STA IRQEN
    0x68, 0x40,                          // PLA / RTI
    0xAD, 0x0E, 0xD2, 0x29, 0x04, 0xD0, 0x0C,  // t4: IRQST & $04 -> none
    0xE6, 0x81,                          // INC $81
    0xA9, 0x01, 0x8D, 0x0E, 0xD2,        // LDA #$01 / STA IRQEN
    0xA9, 0x05, 0x8D, 0x0E, 0xD2,        // LDA #$05 / STA IRQEN
    0x68, 0x40,                          // none: PLA / RTI
};
// clang-format on
constexpr uint16_t kTimerIrqHandler = 0xC01B;

TEST_F(PokeyTest, TimerInterruptsReachTheIrqVectorAtTheirCycles) {
    SetCode(0xC000, kTimerProgram);
    SetVectors(korvex_test::kDefaultNmiHandler, 0xC000, kTimerIrqHandler);
    Boot();

    uint64_t llStimerClock = 0;
    std::vector<uint64_t> aEntries;
    uint16_t usPreviousPC = Context()->usPC;
    for (int i = 0; i < 2000; i++) {
        uint64_t llStepClock = Atari()->llClock;
        bool bTimerWasIdle = Atari()->llTimer1Cycle == kNoEvent;
        RunCycles(1);
        if (bTimerWasIdle && Atari()->llTimer1Cycle != kNoEvent && llStimerClock == 0) {
            llStimerClock = llStepClock;
            EXPECT_EQ(Atari()->llTimer1Cycle, llStimerClock + 10);
            EXPECT_EQ(Atari()->llTimer2Cycle, kNoEvent);
            EXPECT_EQ(Atari()->llTimer4Cycle, llStimerClock + 200);
        }
        if (Context()->usPC == kTimerIrqHandler && usPreviousPC != kTimerIrqHandler) {
            aEntries.push_back(llStepClock);
            // The event cleared its status bit before the handler ran.
            uint8_t cBit = aEntries.size() == 1 ? 0x01 : 0x04;
            EXPECT_EQ(Memory()[kIRQST] & cBit, 0) << "entry " << aEntries.size();
        }
        usPreviousPC = Context()->usPC;
    }
    ASSERT_NE(llStimerClock, 0u) << "STIMER was never written";
    EXPECT_EQ(aEntries, (std::vector<uint64_t>{llStimerClock + 10, llStimerClock + 200}));
    EXPECT_EQ(Memory()[0x80], 1) << "timer 1 fires once: it is not reloaded";
    EXPECT_EQ(Memory()[0x81], 1);
    EXPECT_EQ(Memory()[kIRQST], 0xFF) << "both acknowledged";
    EXPECT_EQ(Atari()->llTimer1Cycle, kNoEvent);
    EXPECT_EQ(Atari()->llTimer4Cycle, kNoEvent);
}

TEST_F(PokeyTest, TimerWithItsInterruptDisabledIsDiscarded) {
    Boot();
    Write(kIRQEN, 0x00);
    Write(kAUDF1, 20);
    Write(kAUDF2, 0);
    Write(kAUDF4, 0);
    uint8_t cPendingBefore = Context()->cIrqPending;
    Write(kSTIMER, 0);
    uint64_t llDue = Atari()->llTimer1Cycle;
    ASSERT_EQ(llDue, Atari()->llClock + 20);
    RunCycles(40);
    EXPECT_EQ(Atari()->llTimer1Cycle, kNoEvent);
    EXPECT_EQ(Memory()[kIRQST], 0xFF);
    EXPECT_EQ(Context()->cIrqPending, cPendingBefore);
    EXPECT_NE(Context()->usPC, korvex_test::kDefaultIrqHandler);
    // Enabling afterwards does not bring it back.
    Write(kIRQEN, 0x01);
    RunCycles(40);
    EXPECT_EQ(Memory()[kIRQST], 0xFF);
}

TEST_F(PokeyTest, IrqenSetsTheStatusOfDisabledInterruptsOnly) {
    Boot();
    Write(kIRQEN, 0x00);
    EXPECT_EQ(Read(kIRQST), 0xFF);
    EXPECT_EQ(WriteShadow()[kIRQEN], 0x00);

    Memory()[kIRQST] = 0xF7;  // serial output finished pending
    Write(kIRQEN, 0xFF);
    EXPECT_EQ(Read(kIRQST), 0xF7) << "enabled: stays pending";
    Write(kIRQEN, 0xF7);
    EXPECT_EQ(Read(kIRQST), 0xFF) << "disabled: no longer pending";

    Memory()[kIRQST] = 0x3E;  // BREAK, keyboard and timer 1 pending
    Write(kIRQEN, 0x41);
    EXPECT_EQ(Read(kIRQST), 0xBE);
    EXPECT_EQ(Read(kIRQST), 0xBE) << "a read changes nothing";
}

TEST_F(PokeyTest, RandomIsDrawnOnEveryReadAndWrite) {
    Boot();
    std::set<uint8_t> aSeen;
    for (int i = 0; i < 64; i++) aSeen.insert(Read(kRANDOM));
    EXPECT_GT(aSeen.size(), 8u) << "64 reads should not repeat a handful of values";

    // A write (SKREST) is stored and draws too: over many writes the read
    // side moves although nothing reads in between.
    std::set<uint8_t> aAfterWrites;
    for (int i = 0; i < 64; i++) {
        Write(kSKREST, uint8_t(i));
        aAfterWrites.insert(Memory()[kRANDOM]);
    }
    EXPECT_GT(aAfterWrites.size(), 8u);
    EXPECT_EQ(WriteShadow()[kSKREST], 63);
}

// RANDOM's generator is the machine's own: a seed fixes every byte, another
// seed gives other bytes, and over many reads every byte value comes up
// about equally often.
TEST_F(PokeyTest, RandomFollowsItsSeed) {
    const auto Draw = [&](uint64_t llSeed, int lCount) {
        Boot();
        AtariSetRandomSeed(Context(), llSeed);
        std::vector<uint8_t> a;
        for (int i = 0; i < lCount; i++) a.push_back(Read(kRANDOM));
        return a;
    };
    const std::vector<uint8_t> aFirst = Draw(7, 64);
    EXPECT_EQ(Draw(7, 64), aFirst) << "the same seed in a new machine";
    EXPECT_NE(Draw(8, 64), aFirst);
    EXPECT_NE(Draw(0, 64), Draw(1, 64));

    const std::vector<uint8_t> aMany = Draw(12345, 256 * 400);
    std::vector<int> aCount(256, 0);
    for (uint8_t c : aMany) aCount[c]++;
    for (int c = 0; c < 256; c++) {
        EXPECT_GT(aCount[size_t(c)], 300) << "value " << c;
        EXPECT_LT(aCount[size_t(c)], 500) << "value " << c;
    }
}

// Registers that are stored only: the byte lands on the write side and the
// read side (POTs, ALLPOT, KBCODE, SKSTAT) keeps its value.
TEST_F(PokeyTest, StoredRegistersChangeOnlyTheWriteSide) {
    Boot();
    const uint16_t aAddresses[] = {kAUDF1, kAUDC1, kAUDF2,  kAUDC2, kAUDF3, kAUDC3,
                                   kAUDF4, kAUDC4, kAUDCTL, kPOTGO, kSKCTL};
    for (uint16_t usAddress : aAddresses) {
        SCOPED_TRACE(usAddress);
        uint8_t c = uint8_t(usAddress * 5 + 1);
        Write(usAddress, c);
        EXPECT_EQ(WriteShadow()[usAddress], c);
        EXPECT_EQ(Read(usAddress), 0xFF);
    }
    EXPECT_EQ(Atari()->llTimer1Cycle, kNoEvent) << "only STIMER starts timers";
    EXPECT_EQ(Atari()->llTimer4Cycle, kNoEvent);
    for (uint16_t usPot = kPOT0; usPot <= kALLPOT; usPot++) EXPECT_EQ(Read(usPot), 0xFF);
}

// The default machine's pots read $FF whatever is written, POTGO included
// (with nothing plugged in).
TEST_F(PokeyTest, TheDefaultMachinesPotsReadFF) {
    Boot();
    for (uint16_t usPot = kPOT0; usPot <= kPOT7; usPot++) {
        Write(usPot, 0x33);
        Write(kPOTGO, 0);
        EXPECT_EQ(Read(usPot), 0xFF) << "POT" << usPot - kPOT0;
    }
    EXPECT_EQ(Read(kALLPOT), 0xFF);
}

// The full machine's scan: after POTGO the counters count once per scan
// line (at each line's start), or once a cycle with SKCTL bit 2, each POTn
// stopping at its paddle's position and its ALLPOT bit going to 0 there;
// an unplugged pot counts to 228 and keeps its ALLPOT bit.
TEST_F(PokeyTest, PotsCountTheScanLinesAfterPotgo) {
    struct Case {
        bool bFast;
        uint64_t llAfter;  // machine cycles after POTGO
        uint8_t aPot[4];   // paddles at 0, 1, 100, 228
        uint8_t cUnplugged;
        uint8_t cAllpot;
    };
    // POTGO 50 cycles into a line: the next line starts 64 cycles later.
    const Case aCases[] = {
        {false, 0, {0, 0, 0, 0}, 0, 0xFE},
        {false, 63, {0, 0, 0, 0}, 0, 0xFE},
        {false, 64, {0, 1, 1, 1}, 1, 0xFC},
        {false, 64 + 98 * 114, {0, 1, 99, 99}, 99, 0xFC},
        {false, 64 + 99 * 114, {0, 1, 100, 100}, 100, 0xF8},
        {false, 64 + 227 * 114, {0, 1, 100, 228}, 228, 0xF0},
        {false, 64 + 400 * 114, {0, 1, 100, 228}, 228, 0xF0},
        {true, 1, {0, 1, 1, 1}, 1, 0xFC},
        {true, 100, {0, 1, 100, 100}, 100, 0xF8},
        {true, 228, {0, 1, 100, 228}, 228, 0xF0},
    };
    testing::internal::CaptureStdout();
    Boot(kAtariFlagFullMachine);
    testing::internal::GetCapturedStdout();
    const uint8_t aPositions[4] = {0, 1, 100, 228};
    for (int n = 0; n < 4; n++) AtariPaddle(Context(), n, aPositions[n]);
    uint64_t llLine = 10;  // the clock only goes forward
    for (const Case &c : aCases) {
        SCOPED_TRACE(testing::Message() << (c.bFast ? "fast, " : "") << c.llAfter << " cycles");
        const uint64_t llPotgo = 8 + llLine * 114 + 50;
        llLine += 500;
        Atari()->llClock = llPotgo;
        Write(kSKCTL, c.bFast ? 0x07 : 0x03);
        Write(kPOTGO, 0);
        Atari()->llClock = llPotgo + c.llAfter;
        for (int n = 0; n < 4; n++) EXPECT_EQ(Read(uint16_t(kPOT0 + n)), c.aPot[n]) << "POT" << n;
        for (uint16_t usPot = kPOT4; usPot <= kPOT7; usPot++) EXPECT_EQ(Read(usPot), c.cUnplugged);
        EXPECT_EQ(Read(kALLPOT), c.cAllpot);
    }
    // A paddle past the scan's end counts as 228.
    AtariPaddle(Context(), 1, 250);
    EXPECT_EQ(Read(kPOT1), 228);
    EXPECT_EQ(Read(kALLPOT), 0xF0);
}

// The machine's own vertical blank copies the pots to PADDL0-7 and starts
// the next scan: a frame later every unplugged pot reads 228.
TEST_F(PokeyTest, AFrameAfterPotgoAnUnpluggedPotReadsTheScansEnd) {
    testing::internal::CaptureStdout();
    Boot(kAtariFlagFullMachine);
    testing::internal::GetCapturedStdout();
    Write(kPOTGO, 0);
    EXPECT_EQ(Read(kPOT0), 0);
    RunFrames(1);
    for (uint16_t usPot = kPOT0; usPot <= kPOT7; usPot++) EXPECT_EQ(Read(usPot), 228);
    EXPECT_EQ(Read(kALLPOT), 0xFF);
}

TEST_F(PokeyTest, SeroutIsNotStoredOnTheWriteSide) {
    Boot();
    Write(kSEROUT, 0x31);
    EXPECT_EQ(WriteShadow()[kSEROUT], 0x00);
    EXPECT_EQ(Atari()->llSerialOutputNeededCycle, Atari()->llClock + 900);
}

}  // namespace
