// Interrupts and timers through the built-in system ROM's RAM vectors: a
// DLI and a deferred VBI, BRK through VBREAK, and the system timers set
// through SETVBV.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "support/builtin_rom_fixture.h"
#include "support/test_programs.h"

namespace {

using korvex_test::BootDisk;
using korvex_test::BuiltinRomTest;
using korvex_test::WriteFile;

// --- DLI and VBI ---------------------------------------------------------------

TEST_F(BuiltinRomTest, DliAndDeferredVbiInstalledThroughTheVectorsRun) {
    // programs/boot_dli_vbi.s: a deferred VBI counting in $0600, a DLI on
    // the first mode line of the OS display list counting in $0601.
    WriteFile("irq.atr", BootDisk("boot_dli_vbi.bin", 10));
    Start(0, "irq.atr");
    ASSERT_LE(RunUntil([&] { return Peek(0x601) != 0; }, 60), 60);
    const uint8_t cVbi = Peek(0x600), cDli = Peek(0x601);
    RunFrames(10);
    EXPECT_EQ(uint8_t(Peek(0x600) - cVbi), 10);
    EXPECT_EQ(uint8_t(Peek(0x601) - cDli), 10);
}

// --- BRK -------------------------------------------------------------------------

TEST_F(BuiltinRomTest, BrkReachesVbreakWhateverTheBFlagAndAWaitingBrkDoesNot) {
    // The pushed B bit is the register bit as it stood before the BRK, so
    // the first BRK of a program pushes it clear; a BRK run with I set is
    // only a waiting IRQ, entered at the CLI with B set and nothing pending.
    // programs/boot_brk.s: VBREAK counts in $0600 and keeps the pushed
    // return address in $0603; $0601 and $0602 count the code after each BRK.
    WriteFile("brk.atr", BootDisk("boot_brk.bin", 10));
    Start(0, "brk.atr");
    ASSERT_LE(RunUntil([&] { return Peek(0x602) != 0; }, 60), 60);
    EXPECT_EQ(Peek(0x600), 1);     // VBREAK once
    EXPECT_EQ(Peek(0x603), 0x15);  // for the BRK at $3014
    EXPECT_EQ(Peek(0x601), 1);
    EXPECT_EQ(Peek(0x602), 1);
}

// --- system timers -------------------------------------------------------------

TEST_F(BuiltinRomTest, SystemTimersSetThroughSetvbvCountVbis) {
    // programs/boot_timers.s: timer 3 = 10 VBIs with CDTMF3 = $FF, timer 2 =
    // 5 VBIs with CDTMA2 counting its calls in $0601.
    WriteFile("timers.atr", BootDisk("boot_timers.bin", 10));
    Start(0, "timers.atr");
    ASSERT_LE(RunUntil([&] { return Peek(0x21C) != 0; }, 60), 60);  // CDTMV3 running
    EXPECT_EQ(Peek(0x22A), 0xFF);
    EXPECT_EQ(Peek(0x601), 0);
    RunFrames(6);
    EXPECT_EQ(Peek(0x601), 1);  // CDTMA2 called once
    EXPECT_EQ(Peek(0x22A), 0xFF);
    RunFrames(5);
    EXPECT_EQ(Peek(0x22A), 0x00);  // timer 3 ran out: flag written with 0
    EXPECT_EQ(Peek(0x21C) | Peek(0x21D), 0);
    EXPECT_EQ(Peek(0x601), 1);
}

}  // namespace
