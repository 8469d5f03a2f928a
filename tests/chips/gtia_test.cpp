// GTIA register handlers: write side with colour bit 0 cleared, read side
// untouched by writes, HITCLR, and the CONSOL substitution at PC $C49D.
#include "chips/gtia.h"

#include "chips/registers.h"
#include "machine/keyboard.h"
#include "support/machine_fixture.h"

namespace {

class GtiaTest : public korvex_test::MachineTest {};

TEST_F(GtiaTest, EveryRegisterStoresItsWriteAndReturnsTheReadSide) {
    Boot();
    Context()->usPC = 0xC100;
    for (uint16_t a = kHPOSP0; a <= kCONSOL; a++) {
        SCOPED_TRACE(testing::Message() << "register $" << std::hex << a);
        bool bColour = a >= kCOLPM0 && a <= kCOLBK;
        uint8_t cBefore = Memory()[a];
        uint8_t cValue = 0xFF;
        uint8_t *pRead = Access(a, &cValue);
        EXPECT_EQ(pRead, &Memory()[a]);
        EXPECT_EQ(WriteShadow()[a], bColour ? 0xFE : 0xFF);
        if (a != kHITCLR) {
            EXPECT_EQ(Memory()[a], cBefore) << "a write changed the read side";
        }
        EXPECT_EQ(Access(a, nullptr), &Memory()[a]);
    }
}

TEST_F(GtiaTest, ColourAndPriorityExamples) {
    Boot();
    uint8_t c = 0xFF;
    Access(kCOLBK, &c);
    EXPECT_EQ(WriteShadow()[kCOLBK], 0xFE);
    EXPECT_EQ(*Access(kCOLBK, nullptr), 0x0F) << "COLBK reads its start-up value";
    c = 0x35;
    Access(kPRIOR, &c);
    EXPECT_EQ(WriteShadow()[kPRIOR], 0x35);
    c = 0x80;
    Access(kHPOSP0, &c);
    EXPECT_EQ(*Access(kM0PF, nullptr), 0) << "M0PF stays 0";
}

TEST_F(GtiaTest, HitclrClearsTheCollisionRegisters) {
    Boot();
    for (uint16_t a = kM0PF; a <= kP3PL; a++) Memory()[a] = uint8_t(a);
    Memory()[kTRIG0] = 0x01;
    (void)Access(kHITCLR, nullptr);
    EXPECT_EQ(Memory()[kP1PF], 0x05) << "a read of HITCLR changes nothing";
    uint8_t c = 0x42;
    Access(kHITCLR, &c);
    for (uint16_t a = kM0PF; a <= kP3PL; a++) EXPECT_EQ(Memory()[a], 0) << std::hex << a;
    EXPECT_EQ(Memory()[kTRIG0], 0x01) << "TRIG0 is not a collision register";
    EXPECT_EQ(WriteShadow()[kHITCLR], 0x42);
}

TEST_F(GtiaTest, ConsolReadAtTheDecisionPcGetsTheBasicByte) {
    for (int lFlags : {0, 1}) {
        Boot(lFlags);
        uint8_t cHack = lFlags ? 7 : 3;
        Memory()[kCONSOL] = 0x00;  // START, SELECT and OPTION all held
        Context()->usPC = 0xC49D;
        EXPECT_EQ(*Access(kCONSOL, nullptr), cHack);
        Context()->usPC = 0xC49E;
        EXPECT_EQ(*Access(kCONSOL, nullptr), 0x00);
        Context()->usPC = 0xC49C;
        EXPECT_EQ(*Access(kCONSOL, nullptr), 0x00);
        // A write is stored and never changes what CONSOL reads.
        Context()->usPC = 0xC49D;
        uint8_t c = 0x08;
        EXPECT_EQ(Access(kCONSOL, &c), &Memory()[kCONSOL]);
        EXPECT_EQ(WriteShadow()[kCONSOL], 0x08);
        EXPECT_EQ(Memory()[kCONSOL], 0x00);
    }
}

// The instruction whose last byte is at $C49C makes the substituted read.
TEST_F(GtiaTest, ConsolDecisionReadThroughTheProcessor) {
    SetCode(0xC000, {0x4C, 0x9A, 0xC4});  // JMP $C49A
    SetCode(0xC49A, {
                        0xAD, 0x1F, 0xD0,  // $C49A LDA CONSOL  (PC = $C49D during the read)
                        0x8D, 0x00, 0x06,  // $C49D STA $0600
                        0xAD, 0x1F, 0xD0,  // $C4A0 LDA CONSOL
                        0x8D, 0x01, 0x06,  // $C4A3 STA $0601
                        0x4C, 0xA6, 0xC4,  // $C4A6 JMP *
                    });
    Boot(0);
    RunCycles(100);
    ASSERT_EQ(Context()->usPC, 0xC4A6);
    EXPECT_EQ(Memory()[0x0600], 3);
    EXPECT_EQ(Memory()[0x0601], 7);
}

// --- the full machine's inputs ----------------------------------------------------

class GtiaInputsTest : public korvex_test::MachineTest {
protected:
    void BootFull(int lFlags) {
        testing::internal::CaptureStdout();
        Boot(kAtariFlagFullMachine | lFlags);
        testing::internal::GetCapturedStdout();
    }
};

// GRACTL bit 2 holds a press: TRIG0 stays 0 until the bit is written 0.
TEST_F(GtiaInputsTest, TheLatchKeepsAPressUntilGractlBit2IsCleared) {
    enum Step { kPress, kRelease, kLatchOn, kLatchOff };
    struct Case {
        Step step;
        uint8_t cTrig0;
    };
    const Case aSteps[] = {
        {kPress, 0},    {kRelease, 1}, {kLatchOn, 1}, {kPress, 0},    {kRelease, 0}, {kLatchOn, 0},
        {kLatchOff, 1}, {kPress, 0},   {kLatchOn, 0}, {kLatchOff, 0}, {kRelease, 1},
    };
    BootFull(kAtariFlagBasic);
    int lStep = 0;
    for (const Case &c : aSteps) {
        SCOPED_TRACE(lStep++);
        switch (c.step) {
        case kPress: AtariTrigger(Context(), true); break;
        case kRelease: AtariTrigger(Context(), false); break;
        case kLatchOn: Write(kGRACTL, 0x04); break;
        case kLatchOff: Write(kGRACTL, 0x03); break;
        }
        EXPECT_EQ(Read(kTRIG0), c.cTrig0);
        EXPECT_EQ(Read(kTRIG0 + 0x20), c.cTrig0) << "the mirror";
    }
    EXPECT_EQ(WriteShadow()[kGRACTL], 0x03) << "stored for the players' DMA";
}

// CONSOL reads the keys held and the lines the program pulls low by
// writing 1s; at the OS's BASIC decision too (no substitution).
TEST_F(GtiaInputsTest, ConsolReadsTheKeysAndTheLinesWritten) {
    struct Case {
        uint8_t cHeld;  // kAtariConsole... held
        uint8_t cWritten;
        uint8_t cRead;
    };
    const Case aCases[] = {
        {0, 0x00, 0x07},
        {kAtariConsoleStart, 0x08, 0x06},
        {kAtariConsoleOption | kAtariConsoleSelect, 0x00, 0x01},
        {0, 0x01, 0x06},
        {kAtariConsoleOption, 0xF3, 0x00},
    };
    BootFull(kAtariFlagBasic);
    for (const Case &c : aCases) {
        SCOPED_TRACE(testing::Message()
                     << "held " << int(c.cHeld) << ", written " << int(c.cWritten));
        AtariConsoleKeys(Context(), 0x07, false);
        AtariConsoleKeys(Context(), c.cHeld, true);
        Write(kCONSOL, c.cWritten);
        EXPECT_EQ(Read(kCONSOL), c.cRead);
        Context()->usPC = 0xC49D;
        EXPECT_EQ(Read(kCONSOL), c.cRead) << "at the BASIC decision";
    }
}

// Without BASIC asked for, the machine holds OPTION from power-up through
// its first frames, as the user of the real machine does; with BASIC it
// holds nothing.
TEST_F(GtiaInputsTest, OptionIsHeldThroughTheFirstFramesWithoutBasic) {
    BootFull(0);
    EXPECT_EQ(Read(kCONSOL), 0x03);
    RunFrames(kGtiaOptionFrames - 1);
    EXPECT_EQ(Read(kCONSOL), 0x03);
    RunFrames(1);
    EXPECT_EQ(Read(kCONSOL), 0x07);
    BootFull(kAtariFlagBasic);
    EXPECT_EQ(Read(kCONSOL), 0x07);
}

}  // namespace
