// The built-in system ROM, run on the whole machine with no ROM files in the
// working directory: start screen, monitor, disk boot through the standard
// protocol, SIOV results, keyboard to CH and K:, warm start, the cartridge
// decision made by the BASIC switch, DLI and VBI through the RAM vectors,
// and the character set.
//
// Test programs are tiny boot disks: sector 1 holds the boot header and
// 6502 code that runs at $3000 (hand-assembled, listed next to the bytes)
// and leaves its results in page 6.
#include <gmock/gmock.h>

#include <algorithm>
#include <cstring>
#include <iterator>
#include <string>
#include <vector>

#include "rom/builtin_rom.h"
#include "support/atr_image.h"
#include "support/machine_fixture.h"

namespace {

using korvex_test::MachineTest;
using korvex_test::WriteFile;

constexpr uint32_t kFontOffset = 6144 + (0xE000 - 0xD800);  // $E000 in the image

class BuiltinRomTest : public MachineTest {
protected:
    // No ATARIXL.ROM / ATARIBAS.ROM: the built-in ROM and an empty slot.
    void Start(int lFlags = 0, const char *pDisk = nullptr) { OpenMachineQuietly(lFlags, pDisk); }

    // Line n of the screen.
    std::string Row(int n) const {
        const std::vector<std::string> aLines = ScreenLines();
        return size_t(n) < aLines.size() ? aLines[size_t(n)]
                                         : "(no line " + std::to_string(n) + ")";
    }

    // A command line for the monitor, then time for its answer: keys typed
    // while a program is busy printing would overwrite one another in CH.
    void Command(const std::string &s) {
        Type(s + "\n");
        RunFrames(40);
    }
};

// An ATR image of 128-byte sectors; sector n (1-based) at 16 + 128 (n - 1).
std::vector<uint8_t> MakeAtr(const std::vector<std::vector<uint8_t>> &aSectors, int lTotalSectors) {
    return korvex_atr::ImageOfSectors(aSectors, uint32_t(lTotalSectors));
}

// Boot sector: one sector loaded at $3000, DOSINI -> the RTS at $307F,
// code from $3006.
std::vector<uint8_t> BootSector(const std::vector<uint8_t> &aCode, uint8_t cSectors = 1,
                                uint16_t usDosini = 0x307F) {
    std::vector<uint8_t> a(128, 0x00);
    a[1] = cSectors;
    a[3] = 0x30;
    a[4] = uint8_t(usDosini);
    a[5] = uint8_t(usDosini >> 8);
    for (size_t i = 0; i < aCode.size() && 6 + i < 127; i++) a[6 + i] = aCode[i];
    a[127] = 0x60;  // $307F RTS
    return a;
}

// --- start screen and monitor -------------------------------------------------

TEST_F(BuiltinRomTest, StartScreenAppearsWithinOneSecond) {
    Start();
    const int lFrames = RunUntilScreenHas("Monitor: type ? for its commands.", 50);
    EXPECT_LE(lFrames, 50) << ScreenText();
    const std::string s = ScreenText();
    EXPECT_THAT(s, testing::HasSubstr("No disk booted."));
    EXPECT_THAT(s, testing::HasSubstr("D1.ATR"));
    EXPECT_THAT(s, testing::HasSubstr("F2 OPTION  F3 SELECT  F4 START"));
    EXPECT_THAT(s, testing::HasSubstr("F5 reset   F8 BREAK   F11 load D1.ATR"));
    EXPECT_THAT(s, testing::HasSubstr("Escape quits."));
    // The cursor: an inverse space right after the monitor's prompt.
    const uint16_t usCursor =
        uint16_t(Peek(0x58) + (Peek(0x59) << 8) + 40 * Peek(0x54) + Peek(0x55));
    EXPECT_EQ(Peek(usCursor), 0x80);
    EXPECT_EQ(Peek(uint16_t(usCursor - 1)), '>' - 0x20);
    EXPECT_EQ(Peek(0x5E) | (Peek(0x5F) << 8), usCursor);  // OLDADR
    EXPECT_EQ(Peek(0x5D), 0x00);                          // OLDCHR
    // The machine's OS variables as programs find them.
    EXPECT_EQ(Peek(0x6A), 0xC0);                          // RAMTOP, BASIC out
    EXPECT_EQ(Peek(0x58) | (Peek(0x59) << 8), 0xBC40);    // SAVMSC
    EXPECT_EQ(Peek(0x230) | (Peek(0x231) << 8), 0xBC20);  // SDLSTL
    EXPECT_EQ(Peek(0x2E5) | (Peek(0x2E6) << 8), 0xBC1F);  // MEMTOP
    EXPECT_EQ(Peek(0x2E7) | (Peek(0x2E8) << 8), 0x0700);  // MEMLO
    EXPECT_EQ(Peek(0x340), 6);                            // IOCB 0 open to E: (HATABS +6)
    EXPECT_EQ(Peek(0x62), 1);                             // PALNTS
    EXPECT_NE(Peek(0xFCD8), 0xA2);                        // cc65 atarixl: an XL OS
    EXPECT_EQ(Peek(0xFFF1), 0x02);
}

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

// --- disk boot -----------------------------------------------------------------

// A two-sector boot disk: sector 1 ($3000) prints the text at $3090
// (sector 2) on IOCB 0, keeps the status in $0611, makes DOSVEC a loop in
// sector 2 and returns with carry clear; DOSINI ($3080) counts its calls in
// $0610.
std::vector<uint8_t> HelloDisk() {
    // clang-format off
    const std::vector<uint8_t> aCode = {
        0xA2, 0x00,              // LDX #$00
        0xA9, 0x09,              // LDA #PUT RECORD
        0x9D, 0x42, 0x03,        // STA ICCOM,X
        0xA9, 0x90,              // LDA #<$3090
        0x9D, 0x44, 0x03,        // STA ICBAL,X
        0xA9, 0x30,              // LDA #>$3090
        0x9D, 0x45, 0x03,        // STA ICBAH,X
        0xA9, 0x40,              // LDA #64
        0x9D, 0x48, 0x03,        // STA ICBLL,X
        0xA9, 0x00,              // LDA #0
        0x9D, 0x49, 0x03,        // STA ICBLH,X
        0x20, 0x56, 0xE4,        // JSR CIOV
        0x8C, 0x11, 0x06,        // STY $0611
        0xA9, 0x88, 0x85, 0x0A,  // DOSVEC = $3088
        0xA9, 0x30, 0x85, 0x0B,
        0x18,                    // CLC
        0x60,                    // RTS
    };
    // clang-format on
    std::vector<uint8_t> aSector2(128, 0);
    const uint8_t aInit[] = {0xEE, 0x10, 0x06, 0x60};  // $3080: INC $0610, RTS (DOSINI)
    const uint8_t aLoop[] = {0x4C, 0x88, 0x30};        // $3088: JMP $3088 (DOSVEC)
    std::copy(std::begin(aInit), std::end(aInit), aSector2.begin());
    std::copy(std::begin(aLoop), std::end(aLoop), aSector2.begin() + 8);
    const char *pText = "HELLO FROM THE BOOT DISK\x9B";
    memcpy(&aSector2[16], pText, strlen(pText));
    return MakeAtr({BootSector(aCode, 2, 0x3080), aSector2}, 40);
}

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

TEST_F(BuiltinRomTest, ResetKeyGivesAWarmStartThatKeepsMemory) {
    Start();
    ASSERT_LE(RunUntilScreenHas("Monitor", 50), 50);
    EXPECT_EQ(Peek(0x08), 0x00);  // WARMST after the cold start
    Memory()[0x4000] = 0xAB;
    Key(SDLK_F5, true);
    Key(SDLK_F5, false);
    ASSERT_LE(RunUntil([&] { return Peek(0x08) == 0xFF; }, 20), 20);
    EXPECT_LE(RunUntilScreenHas("Korvex system ROM", 50), 50);
    EXPECT_EQ(Peek(0x4000), 0xAB);
    EXPECT_EQ(Peek(0x2FC), 0xFF);  // CH reset
}

TEST_F(BuiltinRomTest, EveryResetAfterTheFirstIsAWarmStart) {
    // The warm start clears $0200-$03EC, where the power-up bytes live: it
    // must write them again, or the next RESET is taken for a power-on.
    Start();
    ASSERT_LE(RunUntilScreenHas("Monitor", 50), 50);
    for (int lReset = 1; lReset <= 2; lReset++) {
        Memory()[0x4000] = uint8_t(0xA0 + lReset);
        Memory()[0x08] = 0x00;
        Key(SDLK_F5, true);
        Key(SDLK_F5, false);
        RunFrames(20);
        EXPECT_EQ(Peek(0x08), 0xFF) << "reset " << lReset;  // WARMST
        EXPECT_EQ(Peek(0x4000), 0xA0 + lReset) << "reset " << lReset;
        EXPECT_EQ(Peek(0x33D), 0x5C);
        EXPECT_EQ(Peek(0x33E), 0x93);
        EXPECT_EQ(Peek(0x33F), 0x25);
    }
}

// --- E: line input ---------------------------------------------------------------

// Boot code: forever GET RECORD on IOCB 0 (120 bytes to $0680), then the
// length to $0678, the status to $0679, and $067A + 1.
std::vector<uint8_t> LineProgram() {
    return {
        0xA2, 0x00,                    // $3006: LDX #0
        0xA9, 0x05, 0x9D, 0x42, 0x03,  // ICCOM = GET RECORD
        0xA9, 0x80, 0x9D, 0x44, 0x03,  // ICBAL = $80
        0xA9, 0x06, 0x9D, 0x45, 0x03,  // ICBAH = $06
        0xA9, 0x78, 0x9D, 0x48, 0x03,  // ICBLL = 120
        0xA9, 0x00, 0x9D, 0x49, 0x03,  // ICBLH = 0
        0x20, 0x56, 0xE4,              // JSR CIOV
        0x8C, 0x79, 0x06,              // STY $0679
        0xBD, 0x48, 0x03,              // LDA ICBLL,X
        0x8D, 0x78, 0x06,              // STA $0678
        0xEE, 0x7A, 0x06,              // INC $067A
        0x4C, 0x06, 0x30,              // JMP $3006
    };
}

class EditorTest : public BuiltinRomTest {
protected:
    void SetUp() override {
        BuiltinRomTest::SetUp();
        WriteFile("line.atr", MakeAtr({BootSector(LineProgram())}, 10));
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
    EXPECT_TRUE(ScreenHas("  ABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789AB\n  CDEFGHIJ\n")) << ScreenText();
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

// --- SIOV ----------------------------------------------------------------------

// Boot code: read sector 5 to $4000, sector 900 (past the image) to $4100,
// status to $4200; the three results to $0600-$0602, then $0603 = 1.
std::vector<uint8_t> SioProgram() {
    return {
        0xA9, 0x31, 0x8D, 0x00, 0x03,  // DDEVIC = $31
        0xA9, 0x01, 0x8D, 0x01, 0x03,  // DUNIT = 1
        0xA9, 0x07, 0x8D, 0x06, 0x03,  // DTIMLO = 7
        0xA9, 0x80, 0x8D, 0x08, 0x03,  // DBYTLO = 128
        0xA9, 0x00, 0x8D, 0x09, 0x03,  // DBYTHI = 0
        0x8D, 0x04, 0x03,              // DBUFLO = 0
        0x8D, 0x0B, 0x03,              // DAUX2 = 0
        0xA9, 0x40, 0x8D, 0x05, 0x03,  // DBUFHI = $40
        0xA9, 0x52, 0x8D, 0x02, 0x03,  // DCOMND = 'R'
        0xA9, 0x40, 0x8D, 0x03, 0x03,  // DSTATS = $40
        0xA9, 0x05, 0x8D, 0x0A, 0x03,  // DAUX1 = 5
        0x20, 0x59, 0xE4,              // JSR SIOV
        0x8C, 0x00, 0x06,              // STY $0600
        0xA9, 0x41, 0x8D, 0x05, 0x03,  // DBUFHI = $41
        0xA9, 0x40, 0x8D, 0x03, 0x03,  // DSTATS = $40
        0xA9, 0x84, 0x8D, 0x0A, 0x03,  // DAUX1 = $84
        0xA9, 0x03, 0x8D, 0x0B, 0x03,  // DAUX2 = $03 (sector 900)
        0x20, 0x59, 0xE4,              // JSR SIOV
        0x8C, 0x01, 0x06,              // STY $0601
        0xA9, 0x42, 0x8D, 0x05, 0x03,  // DBUFHI = $42
        0xA9, 0x53, 0x8D, 0x02, 0x03,  // DCOMND = 'S'
        0xA9, 0x40, 0x8D, 0x03, 0x03,  // DSTATS = $40
        0xA9, 0x04, 0x8D, 0x08, 0x03,  // DBYTLO = 4
        0x20, 0x59, 0xE4,              // JSR SIOV
        0x8C, 0x02, 0x06,              // STY $0602
        0xEE, 0x03, 0x06,              // INC $0603
        0x4C, 0x7C, 0x30,              // JMP $307C
    };
}

std::vector<uint8_t> SioDisk(bool bDiskPresentByte) {
    std::vector<std::vector<uint8_t>> aSectors(5);
    std::vector<uint8_t> aCode = SioProgram();
    aSectors[0] = BootSector(aCode);
    aSectors[0][0x7C] = 0x4C;  // $307C: JMP $307C
    aSectors[0][0x7D] = 0x7C;
    aSectors[0][0x7E] = 0x30;
    aSectors[4].resize(128);
    for (int i = 0; i < 128; i++) aSectors[4][i] = uint8_t(i ^ 0x5A);
    std::vector<uint8_t> aImage = MakeAtr(aSectors, 20);
    if (!bDiskPresentByte) aImage[0] = 0;  // the drive then answers no status request
    return aImage;
}

TEST_F(BuiltinRomTest, SiovReadsASectorNaksAMissingOneAndTimesOutWithoutDisk) {
    ASSERT_LT(SioProgram().size(), 118u);
    WriteFile("sio.atr", SioDisk(true));
    Start(0, "sio.atr");
    ASSERT_LE(RunUntil([&] { return Peek(0x603) == 1; }, 200), 200);
    EXPECT_EQ(Peek(0x600), 1);  // sector 5 read
    for (int i = 0; i < 128; i++) ASSERT_EQ(Peek(uint16_t(0x4000 + i)), uint8_t(i ^ 0x5A)) << i;
    EXPECT_EQ(Peek(0x601), 139);    // refused: NAK
    EXPECT_EQ(Peek(0x602), 1);      // status answered
    EXPECT_EQ(Peek(0x4200), 0x10);  // 128-byte sectors
    EXPECT_EQ(Peek(0x303), 1);      // DSTATS
    EXPECT_EQ(Peek(0x42), 0);       // CRITIC back to 0
}

TEST_F(BuiltinRomTest, SiovStatusWithoutDiskTimesOut) {
    // The image without its disk byte is no file the machine takes: the
    // drive gets it directly.
    const std::vector<uint8_t> aImage = SioDisk(false);
    Start();
    memcpy(Atari()->pDiskImage, aImage.data(), aImage.size());
    Atari()->lDiskImageSize = uint32_t(aImage.size());
    // 2 x 14 command frames, each waiting at most 2 VBIs for the ACK.
    const int lFrames = RunUntil([&] { return Peek(0x603) == 1; }, 200);
    ASSERT_LE(lFrames, 200);
    EXPECT_EQ(Peek(0x600), 1);
    EXPECT_EQ(Peek(0x601), 139);
    EXPECT_EQ(Peek(0x602), 138);  // no answer: time-out
    EXPECT_EQ(Peek(0x303), 138);
}

// --- keyboard ------------------------------------------------------------------

// Boot code: SHFLOK = 0 (lower case), open K: on IOCB 1, read eight keys
// with GET CHARACTERS of length 0 into $0600-$0607, statuses to $0608-,
// loop.
std::vector<uint8_t> KeyProgram() {
    return {
        0xA9, 0x00, 0x8D, 0xBE, 0x02,  // SHFLOK = 0
        0x8D, 0x20, 0x06,              // $0620 = 0 (count)
        0xA2, 0x10,                    // LDX #$10
        0xA9, 0x03, 0x9D, 0x42, 0x03,  // ICCOM = OPEN
        0xA9, 0x7C, 0x9D, 0x44, 0x03,  // ICBAL = <$307C ("K:")
        0xA9, 0x30, 0x9D, 0x45, 0x03,  // ICBAH
        0xA9, 0x04, 0x9D, 0x4A, 0x03,  // ICAX1 = 4 (read)
        0x20, 0x56, 0xE4,              // JSR CIOV
        // $3027: next key
        0xA2, 0x10,                    // LDX #$10
        0xA9, 0x07, 0x9D, 0x42, 0x03,  // ICCOM = GET CHARACTERS
        0xA9, 0x00, 0x9D, 0x48, 0x03,  // ICBLL = 0
        0x9D, 0x49, 0x03,              // ICBLH = 0
        0x20, 0x56, 0xE4,              // JSR CIOV
        0xAE, 0x20, 0x06,              // LDX $0620
        0x9D, 0x00, 0x06,              // STA $0600,X
        0x98, 0x9D, 0x08, 0x06,        // TYA; STA $0608,X
        0xEE, 0x20, 0x06,              // INC $0620
        0xE0, 0x07,                    // CPX #7
        0xD0, 0xDD,                    // BNE $3027
        0x4C, 0x00, 0x00,              // $304A: JMP $304A (set by the test)
    };
}

TEST_F(BuiltinRomTest, KeysReachKWithTheRightAtascii) {
    std::vector<uint8_t> aCode = KeyProgram();
    // the final jump loops on itself
    const uint16_t usJmp = uint16_t(0x3006 + aCode.size() - 3);
    aCode[aCode.size() - 2] = uint8_t(usJmp);
    aCode[aCode.size() - 1] = uint8_t(usJmp >> 8);
    std::vector<uint8_t> aSector = BootSector(aCode);
    aSector[0x7C] = 'K';
    aSector[0x7D] = ':';
    aSector[0x7E] = 0x9B;
    WriteFile("keys.atr", MakeAtr({aSector}, 10));
    Start(0, "keys.atr");
    RunFrames(40);
    Press(SDLK_a);               // plain: lower case
    Press(SDLK_a, KMOD_LSHIFT);  // shifted
    Press(SDLK_a, KMOD_LCTRL);   // control
    Press(SDLK_1, KMOD_LSHIFT);  // shifted digit
    Press(SDLK_3, KMOD_LCTRL);   // CTRL-3: end of file
    Press(SDLK_CAPSLOCK);        // CAPS: lower case -> caps lock (no character)
    Press(SDLK_a);
    Press(SDLK_F7);  // inverse key (no character)
    Press(SDLK_b);
    Press(SDLK_RETURN);  // EOL is not inverted
    ASSERT_EQ(Peek(0x620), 8) << "keys read";
    EXPECT_EQ(Peek(0x600), 0x61);
    EXPECT_EQ(Peek(0x601), 0x41);
    EXPECT_EQ(Peek(0x602), 0x01);
    EXPECT_EQ(Peek(0x603), 0x21);
    EXPECT_EQ(Peek(0x608 + 4), 136);  // status of the CTRL-3 read
    EXPECT_EQ(Peek(0x605), 0x41);     // caps lock
    EXPECT_EQ(Peek(0x606), 0xC2);     // inverse 'B'
    EXPECT_EQ(Peek(0x607), 0x9B);
    EXPECT_EQ(Peek(0x2BE), 0x40);  // SHFLOK
    EXPECT_EQ(Peek(0x2B6), 0x80);  // INVFLG
    for (int i : {0, 1, 2, 3, 5, 6, 7}) EXPECT_EQ(Peek(uint16_t(0x608 + i)), 1) << i;
}

TEST_F(BuiltinRomTest, KeyCodesReachChWithShiftAndControlBits) {
    // A boot program that only loops: nothing takes the code out of CH.
    WriteFile("loop.atr", MakeAtr({BootSector({0x4C, 0x06, 0x30})}, 10));
    Start(0, "loop.atr");
    RunFrames(40);
    struct Case {
        SDLKey eSym;
        int lMod;
        uint8_t cCode;
    };
    for (const Case &c : {Case{SDLK_a, 0, 0x3F}, Case{SDLK_a, KMOD_LSHIFT, 0x7F},
                          Case{SDLK_l, KMOD_LCTRL, 0x80}, Case{SDLK_RETURN, 0, 0x0C}}) {
        Memory()[0x2FC] = 0xFF;
        Press(c.eSym, c.lMod);
        EXPECT_EQ(Peek(0x2FC), c.cCode) << int(c.eSym);
    }
    // A held key repeats: after the first delay (40 VBIs) CH is filled again.
    Memory()[0x2FC] = 0xFF;
    Key(SDLK_b, true);
    RunFrames(2);
    EXPECT_EQ(Peek(0x2FC), 0x15);
    Memory()[0x2FC] = 0xFF;
    RunFrames(30);
    EXPECT_EQ(Peek(0x2FC), 0xFF);  // not yet
    RunFrames(15);
    EXPECT_EQ(Peek(0x2FC), 0x15);  // repeated
    Key(SDLK_b, false);
}

// --- cartridge -----------------------------------------------------------------

TEST_F(BuiltinRomTest, CartridgeStartsWithTheBasicSwitchOnly) {
    std::vector<uint8_t> aCart(8192, 0xFF);
    const uint8_t aRun[] = {0xA9, 0x5A, 0x8D, 0x00, 0x06,  // $A000: LDA #$5A; STA $0600
                            0x4C, 0x05, 0xA0};             // JMP $A005
    const uint8_t aInit[] = {0xEE, 0x01, 0x06, 0x60};      // $A010: INC $0601; RTS
    memcpy(&aCart[0], aRun, sizeof aRun);
    memcpy(&aCart[0x10], aInit, sizeof aInit);
    aCart[0x1FFA] = 0x00;  // run address $A000
    aCart[0x1FFB] = 0xA0;
    aCart[0x1FFC] = 0x00;  // cartridge present
    aCart[0x1FFD] = 0x04;  // start it after its init
    aCart[0x1FFE] = 0x10;  // init address $A010
    aCart[0x1FFF] = 0xA0;
    WriteFile("ATARIBAS.ROM", aCart);

    Start(1);  // -b
    ASSERT_LE(RunUntil([&] { return Peek(0x600) == 0x5A; }, 50), 50);
    EXPECT_EQ(Peek(0x601), 1);
    EXPECT_EQ(Peek(0x6A), 0xA0);  // RAMTOP below the cartridge
    EXPECT_FALSE(ScreenHas("Korvex system ROM"));

    Start(0);
    EXPECT_LE(RunUntilScreenHas("Korvex system ROM", 50), 50);
    EXPECT_NE(Peek(0x600), 0x5A);
    EXPECT_EQ(Peek(0x601), 0);
    EXPECT_EQ(Peek(0x6A), 0xC0);
}

// --- DLI and VBI ---------------------------------------------------------------

TEST_F(BuiltinRomTest, DliAndDeferredVbiInstalledThroughTheVectorsRun) {
    // clang-format off
    const std::vector<uint8_t> aCode = {
        0xA9, 0x07,                    // LDA #7 (VVBLKD)
        0xA0, 0x40, 0xA2, 0x30,        // LDY #<$3040; LDX #>$3040
        0x20, 0x5C, 0xE4,              // JSR SETVBV
        0xA9, 0x48, 0x8D, 0x00, 0x02,  // VDSLST = $3048
        0xA9, 0x30, 0x8D, 0x01, 0x02,
        0xAD, 0x30, 0x02, 0x85, 0xE0,  // ($E0) = SDLSTL
        0xAD, 0x31, 0x02, 0x85, 0xE1,
        0xA0, 0x03,                    // LDY #3: the first mode line ($42)
        0xB1, 0xE0, 0x09, 0x80,        // LDA ($E0),Y; ORA #$80
        0x91, 0xE0,                    // STA ($E0),Y
        0xA9, 0xC0, 0x8D, 0x0E, 0xD4,  // NMIEN = $C0
        0x4C, 0x30, 0x30,              // $3030: JMP $3030
    };
    // clang-format on
    std::vector<uint8_t> aSector = BootSector(aCode);
    const uint8_t aVbi[] = {0xEE, 0x00, 0x06, 0x4C, 0x62, 0xE4};  // $3040: INC $0600; JMP XITVBV
    const uint8_t aDli[] = {0xEE, 0x01, 0x06, 0x40};              // $3048: INC $0601; RTI
    ASSERT_EQ(aCode.size(), 0x3033u - 0x3006u);
    memcpy(&aSector[0x40], aVbi, sizeof aVbi);
    memcpy(&aSector[0x48], aDli, sizeof aDli);
    WriteFile("irq.atr", MakeAtr({aSector}, 10));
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
    // clang-format off
    const std::vector<uint8_t> aCode = {
        0xA9, 0x40, 0x8D, 0x06, 0x02,  // VBREAK = $3040
        0xA9, 0x30, 0x8D, 0x07, 0x02,
        0xA9, 0x00, 0x48, 0x28,        // LDA #0; PHA; PLP: B, I and D clear
        0x00,                          // $3014: BRK (returns to $3015)
        0xEA,                          // NOP
        0xEE, 0x01, 0x06,              // INC $0601
        0x78,                          // SEI
        0x00,                          // BRK with I set: a waiting IRQ
        0xEA,                          // NOP
        0x58,                          // CLI: the waiting request comes in here
        0xEE, 0x02, 0x06,              // INC $0602
        0x4C, 0x20, 0x30,              // $3020: JMP $3020
    };
    // clang-format on
    ASSERT_EQ(0x3006 + aCode.size() - 3, 0x3020u);
    std::vector<uint8_t> aSector = BootSector(aCode);
    const uint8_t aBrk[] = {0xBA,              // $3040: TSX
                            0xBD, 0x03, 0x01,  // LDA $0103,X (return address, low)
                            0x8D, 0x03, 0x06,  // STA $0603
                            0xEE, 0x00, 0x06,  // INC $0600
                            0x68, 0x40};       // PLA; RTI
    std::copy(std::begin(aBrk), std::end(aBrk), aSector.begin() + 0x40);
    WriteFile("brk.atr", MakeAtr({aSector}, 10));
    Start(0, "brk.atr");
    ASSERT_LE(RunUntil([&] { return Peek(0x602) != 0; }, 60), 60);
    EXPECT_EQ(Peek(0x600), 1);     // VBREAK once
    EXPECT_EQ(Peek(0x603), 0x15);  // for the BRK at $3014
    EXPECT_EQ(Peek(0x601), 1);
    EXPECT_EQ(Peek(0x602), 1);
}

// --- S: DRAW -----------------------------------------------------------------------

// Graphics 3 (40 x 24, 2 bits a pixel, 10 bytes a row) on IOCB 6, a PLOT
// of (1, 2) in colour 1 through PUT, then three DRAWs (XIO 17) through the
// subroutine at $3080 (A = colour, X = column, Y = row); statuses to
// $0600-$0604, then $0605 = 1.
std::vector<uint8_t> DrawDisk() {
    // clang-format off
    std::vector<uint8_t> aCode = {
        0xA2, 0x60,                    // LDX #$60
        0xA9, 0x03, 0x9D, 0x42, 0x03,  // ICCOM = OPEN
        0xA9, 0xA0, 0x9D, 0x44, 0x03,  // ICBAL = <$30A0 ("S:")
        0xA9, 0x30, 0x9D, 0x45, 0x03,  // ICBAH
        0xA9, 0x0C, 0x9D, 0x4A, 0x03,  // ICAX1 = $0C
        0xA9, 0x03, 0x9D, 0x4B, 0x03,  // ICAX2 = 3 (graphics 3)
        0x20, 0x56, 0xE4,              // JSR CIOV
        0x8C, 0x00, 0x06,              // STY $0600
        0xA9, 0x02, 0x85, 0x54,        // ROWCRS = 2
        0xA9, 0x01, 0x85, 0x55,        // COLCRS = 1
        0xA9, 0x00, 0x85, 0x56,
        0xA2, 0x60,                    // LDX #$60
        0xA9, 0x0B, 0x9D, 0x42, 0x03,  // ICCOM = PUT CHARACTERS
        0xA9, 0x00, 0x9D, 0x48, 0x03,  // length 0: the byte in A
        0x9D, 0x49, 0x03,
        0xA9, 0x01,                    // LDA #1
        0x20, 0x56, 0xE4,              // JSR CIOV
        0x8C, 0x01, 0x06,              // STY $0601
        0xA9, 0x02, 0xA2, 0x07, 0xA0, 0x05,  // to (7, 5) in colour 2: column steps
        0x20, 0x80, 0x30, 0x8C, 0x02, 0x06,
        0xA9, 0x03, 0xA2, 0x08, 0xA0, 0x0B,  // to (8, 11) in colour 3: row steps
        0x20, 0x80, 0x30, 0x8C, 0x03, 0x06,
        0xA9, 0x01, 0xA2, 0x00, 0xA0, 0x0B,  // to (0, 11) in colour 1: leftwards
        0x20, 0x80, 0x30, 0x8C, 0x04, 0x06,
        0xEE, 0x05, 0x06,              // INC $0605
        0x4C, 0x00, 0x00,              // JMP to itself
    };
    // clang-format on
    const uint16_t usJmp = uint16_t(0x3006 + aCode.size() - 3);
    aCode[aCode.size() - 2] = uint8_t(usJmp);
    aCode[aCode.size() - 1] = uint8_t(usJmp >> 8);
    std::vector<uint8_t> aSector2(128, 0);
    const uint8_t aDraw[] = {
        0x84, 0x54, 0x86, 0x55,        // $3080: STY ROWCRS; STX COLCRS
        0x8D, 0xFB, 0x02,              // STA ATACHR
        0xA2, 0x60,                    // LDX #$60
        0xA9, 0x11, 0x9D, 0x42, 0x03,  // ICCOM = DRAW
        0xA9, 0x0C, 0x9D, 0x4A, 0x03,  // ICAX1 = $0C
        0xA9, 0x00, 0x9D, 0x4B, 0x03,  // ICAX2 = 0
        0x4C, 0x56, 0xE4,              // JMP CIOV
    };
    std::copy(std::begin(aDraw), std::end(aDraw), aSector2.begin());
    aSector2[0x20] = 'S';
    aSector2[0x21] = ':';
    aSector2[0x22] = 0x9B;
    return MakeAtr({BootSector(aCode, 2), aSector2}, 10);
}

TEST_F(BuiltinRomTest, DrawSpecialDrawsLinesFromTheLastPlottedPoint) {
    WriteFile("draw.atr", DrawDisk());
    Start(0, "draw.atr");
    ASSERT_LE(RunUntil([&] { return Peek(0x605) == 1; }, 100), 100);
    for (int i = 0; i < 5; i++) EXPECT_EQ(Peek(uint16_t(0x600 + i)), 1) << "status " << i;
    const uint16_t usScreen = uint16_t(Peek(0x58) | (Peek(0x59) << 8));
    std::vector<std::string> aRows(12);
    for (int y = 0; y < 12; y++) {
        for (int x = 0; x < 10; x++) {
            const uint8_t c = Peek(uint16_t(usScreen + 10 * y + x / 4));
            aRows[size_t(y)] += char('0' + ((c >> (6 - 2 * (x % 4))) & 3));
        }
    }
    const std::vector<std::string> aExpected = {
        "0000000000", "0000000000", "0100000000", "0022000000", "0000220000", "0000002200",
        "0000000300", "0000000300", "0000000030", "0000000030", "0000000030", "1111111130",
    };
    EXPECT_EQ(aRows, aExpected);
    EXPECT_EQ(Peek(0x54), 11);  // ROWCRS and OLDROW at the last end point
    EXPECT_EQ(Peek(0x55), 0);
    EXPECT_EQ(Peek(0x5A), 11);
    EXPECT_EQ(Peek(0x5B) | (Peek(0x5C) << 8), 0);
}

// --- S: FILL ------------------------------------------------------------------------

// Opens S: in graphics cMode on IOCB 6, sets FILDAT = cFill and FILFLG = $55,
// then runs the operations listed from $3080 (command, colour, column, row;
// command 0 ends): PUT CHARACTERS with the colour in A, or XIO with it in
// ATACHR. Statuses: OPEN to $0600, each operation to $0601 on; $0610 = 1 at
// the end.
std::vector<uint8_t> FillDisk(uint8_t cMode, uint8_t cFill, const std::vector<uint8_t> &aOps) {
    // clang-format off
    std::vector<uint8_t> aCode = {
        0xA2, 0x60,                    // LDX #$60
        0xA9, 0x03, 0x9D, 0x42, 0x03,  // ICCOM = OPEN
        0xA9, 0xF0, 0x9D, 0x44, 0x03,  // ICBAL = <$30F0 ("S:")
        0xA9, 0x30, 0x9D, 0x45, 0x03,  // ICBAH
        0xA9, 0x0C, 0x9D, 0x4A, 0x03,  // ICAX1 = $0C
        0xA9, cMode, 0x9D, 0x4B, 0x03,  // ICAX2 = mode
        0x20, 0x56, 0xE4,              // JSR CIOV
        0x8C, 0x00, 0x06,              // STY $0600
        0xA9, cFill, 0x8D, 0xFD, 0x02,  // FILDAT
        0xA9, 0x55, 0x8D, 0xB7, 0x02,  // FILFLG = $55
        0xA9, 0x00, 0x85, 0x56,        // COLCRS+1 = 0
        0x85, 0xCB, 0x85, 0xCC,        // $CB = offset in the list, $CC = status index
        // loop:
        0xA4, 0xCB,                    // LDY $CB
        0xB9, 0x80, 0x30,              // LDA $3080,Y (command)
        0xF0, 0x00,                    // BEQ end (patched)
        0xA2, 0x60,                    // LDX #$60
        0x9D, 0x42, 0x03,              // ICCOM
        0xA9, 0x00, 0x9D, 0x48, 0x03,  // ICBLL = 0: the byte in A
        0x9D, 0x49, 0x03,              // ICBLH
        0x9D, 0x4B, 0x03,              // ICAX2 = 0 (ICAX1 stays $0C from OPEN)
        0xB9, 0x83, 0x30, 0x85, 0x54,  // ROWCRS
        0xB9, 0x82, 0x30, 0x85, 0x55,  // COLCRS
        0xB9, 0x81, 0x30, 0x8D, 0xFB, 0x02,  // ATACHR (A = colour)
        0x20, 0x56, 0xE4,              // JSR CIOV
        0x98, 0xA6, 0xCC,              // TYA; LDX $CC
        0x9D, 0x01, 0x06,              // STA $0601,X
        0xE6, 0xCC,                    // INC $CC
        0xA5, 0xCB, 0x18, 0x69, 0x04, 0x85, 0xCB,  // $CB += 4
        0x4C, 0x00, 0x00,              // JMP loop (patched)
        // end:
        0xEE, 0x10, 0x06,              // INC $0610
        0x4C, 0x00, 0x00,              // JMP to itself (patched)
    };
    // clang-format on
    const size_t lLoop = 51, lBeq = lLoop + 5, lEnd = aCode.size() - 6;
    aCode[lBeq + 1] = uint8_t(lEnd - (lBeq + 2));
    aCode[lEnd - 2] = uint8_t(0x3006 + lLoop);
    aCode[lEnd - 1] = uint8_t((0x3006 + lLoop) >> 8);
    const uint16_t usJmp = uint16_t(0x3006 + lEnd + 3);
    aCode[lEnd + 4] = uint8_t(usJmp);
    aCode[lEnd + 5] = uint8_t(usJmp >> 8);
    std::vector<uint8_t> aSector2(128, 0);
    std::copy(aOps.begin(), aOps.end(), aSector2.begin());
    aSector2[0x70] = 'S';
    aSector2[0x71] = ':';
    aSector2[0x72] = 0x9B;
    return MakeAtr({BootSector(aCode, 2), aSector2}, 10);
}

// A right edge (B) in column 6 of rows 2 and 4 and in column 0 of row 3, a
// point beyond it in row 4; a PLOT of (2, 1) and a FILL down to (2, 4): the
// rows the line plots fill rightwards up to the edge, row 3 wraps round to
// column 0, the start row stays. Then a PLOT of (4, 6) and a FILL to (4, 7)
// in colour 0 on an empty row: the fill goes round the row and stops at the
// point. Every pixel size; in the character mode the colours are characters
// and a cell is empty when its screen byte is 0.
TEST_F(BuiltinRomTest, FillSpecialFillsRightOfTheLineUpToTheFirstSetPixel) {
    struct Case {
        uint8_t cMode, cBits, cBytesPerRow, cWidth;
        uint8_t cLine, cEdge, cFill;  // as put
        uint8_t cL, cB, cF, cZ;       // as stored: line, edge, fill, the colour-0 line
    };
    const Case aCases[] = {
        {3, 2, 10, 40, 2, 1, 3, 2, 1, 3, 0},
        {4, 1, 10, 80, 1, 1, 1, 1, 1, 1, 0},
        {9, 4, 40, 80, 5, 9, 12, 5, 9, 12, 0},
        {2, 8, 20, 20, 'L', 'B', 'F', 0x2C, 0x22, 0x26, 0x40},
    };
    for (const Case &c : aCases) {
        SCOPED_TRACE(int(c.cMode));
        // clang-format off
        const std::vector<uint8_t> aOps = {
            0x0B, c.cEdge, 6, 2,  0x0B, c.cEdge, 0, 3,  0x0B, c.cEdge, 6, 4,  0x0B, c.cEdge, 8, 4,
            0x0B, c.cLine, 2, 1,  0x12, c.cLine, 2, 4,
            0x0B, 0, 4, 6,        0x12, 0, 4, 7,        0,
        };
        // clang-format on
        WriteFile("fill.atr", FillDisk(c.cMode, c.cFill, aOps));
        Start(0, "fill.atr");
        ASSERT_LE(RunUntil([&] { return Peek(0x610) == 1; }, 100), 100);
        for (int i = 0; i <= 8; i++) EXPECT_EQ(Peek(uint16_t(0x600 + i)), 1) << "status " << i;
        EXPECT_EQ(Peek(0x2B7), 0);  // FILFLG
        EXPECT_EQ(Peek(0x54), 7);   // cursor and OLDROW/OLDCOL on the end point
        EXPECT_EQ(Peek(0x55), 4);
        EXPECT_EQ(Peek(0x5A), 7);
        EXPECT_EQ(Peek(0x5B), 4);
        // Rows as symbols: . = 0, L line, B edge, F fill, Z the colour-0 line.
        std::vector<std::string> aExpected(8, std::string(c.cWidth, '.'));
        aExpected[1][2] = 'L';
        aExpected[2].replace(2, 5, "LFFFB");
        aExpected[3] = "B.L" + std::string(c.cWidth - 3, 'F');
        aExpected[4].replace(2, 7, "LFFFB.B");
        aExpected[6][4] = 'Z';
        aExpected[7] = std::string(c.cWidth, 'F');
        aExpected[7][4] = 'Z';
        const uint16_t usScreen = uint16_t(Peek(0x58) | (Peek(0x59) << 8));
        std::vector<std::string> aRows(8);
        for (int y = 0; y < 8; y++) {
            for (int x = 0; x < c.cWidth; x++) {
                const int lBit = x * c.cBits;
                const uint8_t cByte = Peek(uint16_t(usScreen + c.cBytesPerRow * y + lBit / 8));
                const uint8_t v =
                    uint8_t((cByte >> (8 - c.cBits - lBit % 8)) & ((1 << c.cBits) - 1));
                // Colours that coincide (one bit a pixel) take the first symbol.
                aRows[size_t(y)] += v == c.cZ && aExpected[size_t(y)][size_t(x)] == 'Z' ? 'Z'
                                    : v == 0                                            ? '.'
                                    : v == c.cL                                         ? 'L'
                                    : v == c.cB                                         ? 'B'
                                    : v == c.cF                                         ? 'F'
                                                                                        : '?';
            }
        }
        if (c.cL == c.cB) {  // one bit a pixel: L, B and F look alike
            for (std::string &s : aExpected) {
                std::replace_if(
                    s.begin(), s.end(), [](char ch) { return ch == 'B' || ch == 'F'; }, 'L');
            }
        }
        EXPECT_EQ(aRows, aExpected);
    }
}

// --- system timers -------------------------------------------------------------

TEST_F(BuiltinRomTest, SystemTimersSetThroughSetvbvCountVbis) {
    // clang-format off
    const std::vector<uint8_t> aCode = {
        0xA9, 0xFF, 0x8D, 0x2A, 0x02,              // CDTMF3 = $FF
        0xA9, 0x40, 0x8D, 0x28, 0x02,              // CDTMA2 = $3040
        0xA9, 0x30, 0x8D, 0x29, 0x02,
        0xA9, 0x03, 0xA0, 0x0A, 0xA2, 0x00,        // timer 3 = 10 VBIs
        0x20, 0x5C, 0xE4,
        0xA9, 0x02, 0xA0, 0x05, 0xA2, 0x00,        // timer 2 = 5 VBIs
        0x20, 0x5C, 0xE4,
        0x4C, 0x27, 0x30,                          // $3027: JMP $3027
    };
    // clang-format on
    ASSERT_EQ(0x3006 + aCode.size() - 3, 0x3027u);
    std::vector<uint8_t> aSector = BootSector(aCode);
    const uint8_t aTimer2[] = {0xEE, 0x01, 0x06, 0x60};  // $3040: INC $0601; RTS
    std::copy(std::begin(aTimer2), std::end(aTimer2), aSector.begin() + 0x40);
    WriteFile("timers.atr", MakeAtr({aSector}, 10));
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

// --- floating-point entries ----------------------------------------------------

TEST_F(BuiltinRomTest, FloatingPointEntriesConvertIntegersAndExpOverflows) {
    // clang-format off
    std::vector<uint8_t> aCode = {
        0xA9, 0x39, 0x85, 0xD4,        // FR0 = 12345
        0xA9, 0x30, 0x85, 0xD5,
        0x20, 0xAA, 0xD9,              // JSR IFP
        0xA2, 0x05,                    // LDX #5
        0xB5, 0xD4, 0x9D, 0x20, 0x06,  // LDA FR0,X; STA $0620,X
        0xCA, 0x10, 0xF8,              // DEX; BPL
        0x20, 0xD2, 0xD9,              // JSR FPI
        0xA5, 0xD4, 0x8D, 0x26, 0x06,  // FR0 -> $0626
        0xA5, 0xD5, 0x8D, 0x27, 0x06,
        0xA9, 0x00, 0x2A, 0x8D, 0x28, 0x06,  // carry -> $0628
        0xA9, 0x60, 0x85, 0xD4,        // FR0 = 30.45E64 (exponent byte $60)
        0x20, 0xC0, 0xDD,              // JSR EXP
        0xA9, 0x00, 0x2A, 0x8D, 0x29, 0x06,  // carry -> $0629
        0xEE, 0x2A, 0x06,              // INC $062A
        0x4C, 0x00, 0x00,              // JMP to itself
    };
    // clang-format on
    const uint16_t usJmp = uint16_t(0x3006 + aCode.size() - 3);
    aCode[aCode.size() - 2] = uint8_t(usJmp);
    aCode[aCode.size() - 1] = uint8_t(usJmp >> 8);
    WriteFile("fp.atr", MakeAtr({BootSector(aCode)}, 10));
    Start(0, "fp.atr");
    ASSERT_LE(RunUntil([&] { return Peek(0x62A) == 1; }, 100), 100);
    const uint8_t aNumber[6] = {0x42, 0x01, 0x23, 0x45, 0x00, 0x00};  // 1 23 45 (base 100)
    for (int i = 0; i < 6; i++) EXPECT_EQ(Peek(uint16_t(0x620 + i)), aNumber[i]) << i;
    EXPECT_EQ(Peek(0x626) | (Peek(0x627) << 8), 12345);
    EXPECT_EQ(Peek(0x628), 0);  // FPI: carry clear
    EXPECT_EQ(Peek(0x629), 1);  // EXP: carry set, e^(3E65) overflows
}

// --- font ------------------------------------------------------------------------

TEST(BuiltinRomFont, GlyphsAreDistinctAndSpaceIsBlank) {
    const uint8_t *pFont = AtariBuiltinOsRom() + kFontOffset;
    for (int i = 0; i < 8; i++) EXPECT_EQ(pFont[i], 0) << "space row " << i;
    for (int a = 0; a < 128; a++) {
        bool bEmpty = true;
        for (int i = 0; i < 8; i++) bEmpty = bEmpty && pFont[a * 8 + i] == 0;
        if (a != 0) {
            EXPECT_FALSE(bEmpty) << "glyph $" << std::hex << a << " is blank";
        }
        for (int b = a + 1; b < 128; b++) {
            EXPECT_NE(memcmp(pFont + a * 8, pFont + b * 8, 8), 0)
                << "glyphs $" << std::hex << a << " and $" << b << " are the same";
        }
    }
}

TEST(BuiltinRomImage, FixedPlacesHoldWhatProgramsExpect) {
    const uint8_t *p = AtariBuiltinOsRom();
    // CONSOL read for the BASIC decision: LDA $D01F at $C49A-$C49C.
    EXPECT_EQ(p[0x49A], 0xAD);
    EXPECT_EQ(p[0x49B], 0x1F);
    EXPECT_EQ(p[0x49C], 0xD0);
    // Jump table at $E450: sixteen JMPs.
    const uint32_t lE450 = 6144 + (0xE450 - 0xD800);
    for (int i = 0; i < 16; i++) EXPECT_EQ(p[lE450 + 3 * i], 0x4C) << i;
    // Handler tables: each INIT entry at +12 is a JMP.
    for (int i = 0; i < 5; i++) EXPECT_EQ(p[6144 + (0xE400 - 0xD800) + 16 * i + 12], 0x4C) << i;
    // Vectors point into the ROM.
    const uint32_t lFFFA = 6144 + (0xFFFA - 0xD800);
    for (int i = 0; i < 3; i++) EXPECT_GE(p[lFFFA + 2 * i + 1], 0xC0) << i;
}

}  // namespace
