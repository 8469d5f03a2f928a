// The built-in system ROM's monitor, typed at as a person types: changing,
// showing and disassembling memory, registers, running code and a BRK in it.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "support/builtin_rom_fixture.h"

namespace {

using korvex_test::BuiltinRomTest;

TEST_F(BuiltinRomTest, MonitorChangesShowsDisassemblesAndRunsCode) {
    Start();
    ASSERT_LE(RunUntilScreenHas("Monitor", 50), 50);
    Command("c 600 a9 42 a2 07 60");
    EXPECT_EQ(Peek(0x600), 0xA9);
    EXPECT_EQ(Peek(0x604), 0x60);
    Command("m 600");
    EXPECT_TRUE(ScreenHas("0600 A9 42 A2 07 60 00 00 00 .B......")) << ScreenText();
    // The ASCII column shows the byte $60 as the character it is, the
    // diamond (internal code $60), which the screen text reads as '.'.
    const std::vector<std::string> aLines = ScreenLines();
    const auto itDump = std::find_if(aLines.begin(), aLines.end(), [](const std::string &sLine) {
        return sLine.find("0600 A9 42") != std::string::npos;
    });
    ASSERT_NE(itDump, aLines.end()) << ScreenText();
    const size_t lRow = size_t(itDump - aLines.begin()), lColumn = itDump->find(".B......") + 4;
    EXPECT_EQ(Peek(uint16_t(PeekWord(0x58) + 40 * lRow + lColumn)) & 0x7F, 0x60);
    EXPECT_TRUE(ScreenHas("0638 00 00 00 00 00 00 00 00")) << ScreenText();
    Command("d 600");
    EXPECT_TRUE(ScreenHas("0600 A9 42    LDA #$42")) << ScreenText();
    EXPECT_TRUE(ScreenHas("0602 A2 07    LDX #$07")) << ScreenText();
    EXPECT_TRUE(ScreenHas("0604 60       RTS")) << ScreenText();
    Command("r y 5");
    EXPECT_TRUE(ScreenHas("PC=0600 A=00 X=00 Y=05")) << ScreenText();
    Command("g");
    EXPECT_TRUE(ScreenHas("PC=0600 A=42 X=07 Y=05")) << ScreenText();
    Command("x");
    EXPECT_TRUE(ScreenHas("\n  ?")) << ScreenText();
}

TEST_F(BuiltinRomTest, BreakInCodeRunByTheMonitorShowsItsRegisters) {
    Start();
    ASSERT_LE(RunUntilScreenHas("Monitor", 50), 50);
    Command("c 700 a0 33 0 ea");  // LDY #$33, BRK
    Command("g 700");
    EXPECT_TRUE(ScreenHas("BRK")) << ScreenText();
    EXPECT_TRUE(ScreenHas("PC=0702 A=00 X=00 Y=33")) << ScreenText();
}

}  // namespace
