// E:, the screen editor of the built-in system ROM: line input through CIO
// with editing keys, logical lines, BREAK, inserting and deleting lines, and
// scrolling at the bottom.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "support/builtin_rom_fixture.h"
#include "support/test_programs.h"

namespace {

using korvex_test::BootDisk;
using korvex_test::BuiltinRomTest;
using korvex_test::WriteFile;

// Boot code (programs/boot_line_input.s): forever GET RECORD on IOCB 0
// (120 bytes to $0680), then the length to $0678, the status to $0679, and
// $067A + 1.

class EditorTest : public BuiltinRomTest {
protected:
    void SetUp() override {
        BuiltinRomTest::SetUp();
        WriteFile("line.atr", BootDisk("boot_line_input.bin", 10));
        Start(0, "line.atr");
        RunFrames(40);
    }
    // The line handed out by the last GET RECORD, without its EOL.
    std::string Line() const {
        std::string s;
        const int n = Peek(0x678);
        for (int i = 0; i < n; i++) s += char(Peek(uint16_t(0x680 + i)));
        if (!s.empty() && uint8_t(s.back()) == 0x9B) s.pop_back();
        return s;
    }
};

TEST_F(EditorTest, ReturnHandsOutTheTypedLineWithEditingApplied) {
    Type("abx");
    Press(SDLK_BACKSPACE);  // DELETE: back space
    Type("c\n");
    RunFrames(5);
    EXPECT_EQ(Peek(0x67A), 1);
    EXPECT_EQ(Peek(0x679), 1);
    EXPECT_EQ(Line(), "ABC");   // caps lock is on after power-up
    EXPECT_EQ(Peek(0x678), 4);  // with the EOL
    // Cursor left twice (CONTROL with the + key), type over, insert a space
    // (CONTROL with the > key, host '='); RETURN takes the whole line.
    Type("hello");
    Press(SDLK_QUOTE, KMOD_LCTRL);
    Press(SDLK_QUOTE, KMOD_LCTRL);
    Type("x");
    Press(SDLK_EQUALS, KMOD_LCTRL);
    Type("\n");
    RunFrames(5);
    EXPECT_EQ(Peek(0x67A), 2);
    EXPECT_EQ(Line(), "HELX O");
    // CONTROL with DELETE: delete the character at the cursor.
    Type("abc");
    Press(SDLK_QUOTE, KMOD_LCTRL);
    Press(SDLK_QUOTE, KMOD_LCTRL);
    Press(SDLK_BACKSPACE, KMOD_LCTRL);
    Type("\n");
    RunFrames(5);
    EXPECT_EQ(Line(), "AC");
}

TEST_F(EditorTest, LongLinesWrapIntoOneLogicalLine) {
    const std::string s = "abcdefghijklmnopqrstuvwxyz0123456789abcdefghij";  // 46 characters
    Type(s + "\n");
    RunFrames(5);
    std::string sUpper;
    for (char c : s) sUpper += char(c >= 'a' && c <= 'z' ? c - 32 : c);
    EXPECT_EQ(Line(), sUpper);
    EXPECT_TRUE(ScreenHas("  ABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789AB\n  CDEFGHIJ\n"))
        << ScreenText();
    EXPECT_EQ(Peek(0x54), 2);  // ROWCRS: after the two-row logical line
    EXPECT_EQ(Peek(0x55), 2);  // COLCRS = LMARGN
}

TEST_F(EditorTest, BreakEndsTheInputWithStatus128) {
    Type("ab");
    Press(SDLK_F8);
    RunFrames(2);
    EXPECT_EQ(Peek(0x67A), 1);
    EXPECT_EQ(Peek(0x679), 128);
    EXPECT_EQ(Peek(0x11), 0xFF);  // BRKKEY set again
    Type("c\n");                  // the next line starts after the break
    RunFrames(5);
    EXPECT_EQ(Peek(0x67A), 2);
    EXPECT_EQ(Line(), "C");
}

TEST_F(EditorTest, InsertAndDeleteLineMoveTheRowsBelow) {
    Type("one\ntwo\n");
    RunFrames(5);
    EXPECT_EQ(Row(0), "  ONE");
    EXPECT_EQ(Row(1), "  TWO");
    // cursor up twice to ONE, insert a line (SHIFT with >), type on it
    Press(SDLK_LEFTBRACKET, KMOD_LCTRL);  // CTRL with - : cursor up
    Press(SDLK_LEFTBRACKET, KMOD_LCTRL);
    Press(SDLK_EQUALS, KMOD_LSHIFT);
    Type("new\n");
    RunFrames(5);
    EXPECT_EQ(Line(), "NEW");
    EXPECT_EQ(Row(0), "  NEW");
    EXPECT_EQ(Row(1), "  ONE");
    EXPECT_EQ(Row(2), "  TWO");
    // RETURN left the cursor on ONE: delete that line (SHIFT with DELETE)
    EXPECT_EQ(Peek(0x54), 1);
    Press(SDLK_BACKSPACE, KMOD_LSHIFT);
    RunFrames(2);
    EXPECT_EQ(Row(0), "  NEW");
    EXPECT_EQ(Row(1), "  TWO");
    EXPECT_EQ(Row(2), "");
}

TEST_F(EditorTest, OutputScrollsAtTheBottom) {
    for (int i = 0; i < 26; i++) {
        Type(std::string(1, char('a' + i)) + "\n");
    }
    RunFrames(5);
    EXPECT_FALSE(ScreenHasLine("  A")) << ScreenText();  // scrolled away
    EXPECT_TRUE(ScreenHasLine("  Z")) << ScreenText();
    EXPECT_EQ(Peek(0x54), 23);
    EXPECT_EQ(Line(), "Z");
}

}  // namespace
