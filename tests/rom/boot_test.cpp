// Disk boot by the built-in system ROM through the standard protocol: boot
// sectors loaded and run, DOSINI and DOSVEC, RESET after a boot, and a disk
// attached after start-up and booted from the monitor.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "machine/atari.h"
#include "support/builtin_rom_fixture.h"
#include "support/test_programs.h"

namespace {

using korvex_test::BootDisk;
using korvex_test::BuiltinRomTest;
using korvex_test::WriteFile;

// A two-sector boot disk (programs/boot_hello.s): sector 1 ($3000) prints
// the text at $3090 (sector 2) on IOCB 0, keeps the status in $0611, makes
// DOSVEC a loop in sector 2 and returns with carry clear; DOSINI ($3080)
// counts its calls in $0610.
std::vector<uint8_t> HelloDisk() { return BootDisk("boot_hello.bin", 40); }

TEST_F(BuiltinRomTest, BootDiskLoadsItsSectorsRunsAndPrintsThroughCio) {
    WriteFile("boot.atr", HelloDisk());
    Start(0, "boot.atr");
    ASSERT_LE(RunUntilScreenHas("HELLO FROM THE BOOT DISK", 100), 100) << ScreenText();
    EXPECT_EQ(Peek(0x611), 1);      // CIO status
    EXPECT_EQ(Peek(0x610), 1);      // DOSINI called once
    EXPECT_EQ(Peek(0x09) & 1, 1);   // BOOT?: disk boot
    EXPECT_EQ(Peek(0x3080), 0xEE);  // sector 2 went to $3080
    EXPECT_FALSE(ScreenHas("Korvex system ROM"));
    RunFrames(10);
    EXPECT_EQ(Peek(0x610), 1);

    // RESET (F5) after the boot: warm start, DOSINI again, DOSVEC kept, the
    // program's memory not cleared.
    Key(SDLK_F5, true);
    Key(SDLK_F5, false);
    RunFrames(20);
    EXPECT_EQ(Peek(0x08), 0xFF);  // WARMST
    EXPECT_EQ(Peek(0x610), 2);
    EXPECT_EQ(Peek(0x3080), 0xEE);
    EXPECT_FALSE(ScreenHas("Korvex system ROM")) << ScreenText();
}

// A double-density disk boots as a single-density one: its boot sectors
// are 128 bytes, on both machines.
TEST_F(BuiltinRomTest, DoubleDensityDiskBoots) {
    for (int lFlags : {0, kAtariFlagFullMachine}) {
        SCOPED_TRACE(lFlags ? "full machine" : "default machine");
        WriteFile("dd.atr", BootDisk("boot_hello.bin", 720, 256));
        Start(lFlags, "dd.atr");
        EXPECT_LE(RunUntilScreenHas("HELLO FROM THE BOOT DISK", 100), 100) << ScreenText();
        EXPECT_EQ(Peek(0x3080), 0xEE);  // sector 2 went to $3080
    }
}

TEST_F(BuiltinRomTest, StartScreenStepsBootADiskAttachedLater) {
    // No disk at start; then D1.ATR appears, F11 loads it and the monitor's
    // B command boots it, as the start screen says.
    Start();
    ASSERT_LE(RunUntilScreenHas("Monitor", 50), 50);
    WriteFile("D1.ATR", HelloDisk());
    Key(SDLK_F11, true);
    Key(SDLK_F11, false);
    Command("b");
    EXPECT_LE(RunUntilScreenHas("HELLO FROM THE BOOT DISK", 100), 100) << ScreenText();
    EXPECT_EQ(Peek(0x08), 0x00);  // a cold start
}

}  // namespace
