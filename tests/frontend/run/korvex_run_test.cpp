// korvex-run as a person scripts it: each test writes a tiny ROM image into a
// temporary working directory, runs the built program there with a command
// line, and checks its exit status, its standard output and the files it
// wrote. The ROM programs talk to the chips directly (no operating system):
// they set up a display list, and poll VCOUNT, SKSTAT and KBCODE.
#include <dirent.h>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <regex>
#include <string>
#include <vector>

#include "support/fifo_reader.h"
#include "support/machine_fixture.h"
#include "support/picture.h"
#include "support/rom_asm.h"
#include "support/run_program.h"

using namespace korvex_rom;

namespace {

using RunResult = korvex_test::ProgramRun;

// Runs korvex-run with the arguments in the current working directory,
// waiting at most 60 seconds.
RunResult RunProgram(const std::vector<std::string> &aArgs) {
    return korvex_test::RunProgramHere(korvex_test::KorvexRunPath(), aArgs, 60);
}

// The common start of every test program: stack, display list, DMACTL.
void EmitStart(Assembler &a, uint16_t usDisplayList, uint8_t cDmactl) {
    a.ResetEntry();
    a.Op(LDA_IMM, uint8_t(usDisplayList));
    a.OpW(STA_ABS, kDLISTL);
    a.Op(LDA_IMM, uint8_t(usDisplayList >> 8));
    a.OpW(STA_ABS, kDLISTH);
    a.Op(LDA_IMM, cDmactl);
    a.OpW(STA_ABS, kDMACTL);
}

void EmitEnd(Assembler &a) {
    a.Label("irq");
    a.Op(RTI);
    a.Org(0xFFFA);
    a.Word("irq");
    a.Word("reset");
    a.Word("irq");
}

// A display list of three mode 2 lines at $3000, in ROM at $C800.
void EmitTextDisplayList(Assembler &a) {
    a.Org(0xC800);
    a.Label("dl");
    a.Bytes({0x70, 0x70, 0x70, 0x42, 0x00, 0x30, 0x02, 0x02, 0x41});
    a.Word("dl");
}

class KorvexRunTest : public ::testing::Test {
protected:
    void WriteRoms(Assembler &a) {
        korvex_test::WriteFile("ATARIXL.ROM", a.OsRom());
        korvex_test::WriteFile("ATARIBAS.ROM", std::vector<uint8_t>(kBasicBytes, NOP));
    }

    korvex_test::TempWorkDir m_dir;
};

// Waits 20 frames (VCOUNT reads 124 once a frame, at lines 248-249), then
// writes a message into the second text line and idles.
void EmitDelayedMessage(Assembler &a) {
    EmitStart(a, 0xC800, 0x22);
    a.Op(LDA_IMM, 20);
    a.Op(STA_ZP, 0x80);
    a.Label("frame");
    a.OpW(LDA_ABS, kVCOUNT);
    a.Op(CMP_IMM, 124);
    a.Branch(BNE, "frame");
    a.Label("leave");
    a.OpW(LDA_ABS, kVCOUNT);
    a.Op(CMP_IMM, 124);
    a.Branch(BEQ, "leave");
    a.Op(DEC_ZP, 0x80);
    a.Branch(BNE, "frame");
    const std::vector<uint8_t> aMessage = ScreenCodes("HELLO FROM THE TEST");
    a.Op(LDX_IMM, 0);
    a.Label("copy");
    a.OpL(LDA_ABSX, "message");
    a.OpW(STA_ABSX, 0x3000 + 40);
    a.Op(INX);
    a.Op(CPX_IMM, uint8_t(aMessage.size()));
    a.Branch(BNE, "copy");
    a.Label("idle");
    a.OpL(JMP_ABS, "idle");
    a.Label("message");
    a.Bytes(aMessage);
    EmitTextDisplayList(a);
    EmitEnd(a);
}

TEST_F(KorvexRunTest, UntilTextStopsAtTheFrameThatShowsTheText) {
    Assembler a;
    EmitDelayedMessage(a);
    WriteRoms(a);

    RunResult found = RunProgram({"--until-text", "FROM THE", "--frames", "100", "--bench"});
    EXPECT_EQ(found.lStatus, 0) << found.sErr;
    std::smatch match;
    ASSERT_TRUE(std::regex_match(found.sOut, match,
                                 std::regex(R"((\d+) frames, [0-9.]+ s, [0-9.]+ x real time\n)")))
        << "bench line: " << found.sOut;
    const int lFrames = std::stoi(match[1]);
    EXPECT_GE(lFrames, 20) << "the message is written in the 20th frame";
    EXPECT_LE(lFrames, 21);

    // Too few frames: the text never shows, status 1, and no output unasked.
    RunResult tooSoon = RunProgram({"--until-text", "FROM THE", "--frames", "10"});
    EXPECT_EQ(tooSoon.lStatus, 1);
    EXPECT_EQ(tooSoon.sOut, "");
    EXPECT_EQ(tooSoon.sErr, "");

    RunResult absent = RunProgram({"--until-text", "NOT THERE", "--frames=30", "--screen-text"});
    EXPECT_EQ(absent.lStatus, 1);
    EXPECT_EQ(absent.sOut, "\nHELLO FROM THE TEST\n\n");

    RunResult plain = RunProgram({"--frames", "5"});
    EXPECT_EQ(plain.lStatus, 0);
    EXPECT_EQ(plain.sOut, "");
    EXPECT_EQ(plain.sErr, "");

    // The full machine says so, once, and runs the same program.
    for (const char *pSwitch : {"-x", "-X"}) {
        RunResult full = RunProgram({pSwitch, "--until-text", "FROM THE", "--frames", "30"});
        EXPECT_EQ(full.lStatus, 0) << pSwitch;
        EXPECT_EQ(full.sOut,
                  "Full machine (-x): players and missiles, collisions, CHACTL; POKEY sound and "
                  "free-running timers; the exact NMOS processor\n")
            << pSwitch;
        EXPECT_EQ(full.sErr, "") << pSwitch;
    }

    // The tracing frame from the first frame on: the reset entry's SEI is
    // the first instruction listed.
    RunResult traced = RunProgram({"--frames", "1", "--trace"});
    EXPECT_EQ(traced.lStatus, 0);
    const std::string sFirst = traced.sOut.substr(0, traced.sOut.find('\n'));
    EXPECT_NE(sFirst.find("C000"), std::string::npos) << sFirst;
    EXPECT_NE(sFirst.find("SEI"), std::string::npos) << sFirst;
}

// Escape and F12 act as in korvex's own event loop: Escape ends the run
// before the frame it is given for, F12 turns on tracing from that frame.
// --seed fixes RANDOM: the program shows 40 RANDOM digits in its first
// frame; the same seed shows the same digits, another seed others.
TEST_F(KorvexRunTest, SeedMakesRandomTheSameInEveryRun) {
    Assembler a;
    EmitStart(a, 0xC800, 0x22);
    a.Op(LDX_IMM, 0);
    a.Label("draw");
    a.OpW(LDA_ABS, kRANDOM);
    a.Op(AND_IMM, 0x0F);
    a.Op(ORA_IMM, 0x10);  // screen codes of '0'-'9' and ':'-'?'
    a.OpW(STA_ABSX, 0x3000);
    a.Op(INX);
    a.Op(CPX_IMM, 40);
    a.Branch(BNE, "draw");
    a.Label("idle");
    a.OpL(JMP_ABS, "idle");
    EmitTextDisplayList(a);
    EmitEnd(a);
    WriteRoms(a);

    const RunResult first = RunProgram({"--seed", "5", "--frames", "3", "--screen-text"});
    ASSERT_EQ(first.lStatus, 0) << first.sErr;
    ASSERT_EQ(first.sOut.find('\n'), 40u) << first.sOut;
    EXPECT_EQ(RunProgram({"--seed", "5", "--frames", "3", "--screen-text"}).sOut, first.sOut);
    EXPECT_NE(RunProgram({"--seed", "6", "--frames", "3", "--screen-text"}).sOut, first.sOut);
}

TEST_F(KorvexRunTest, EscapeEndsTheRunAndF12StartsTracing) {
    Assembler a;
    EmitDelayedMessage(a);
    WriteRoms(a);

    RunResult escaped = RunProgram({"--key", "7:escape", "--frames", "100", "--bench"});
    EXPECT_EQ(escaped.lStatus, 0) << escaped.sErr;
    EXPECT_EQ(escaped.sOut.compare(0, 10, "7 frames, "), 0) << escaped.sOut;

    RunResult untilEscaped = RunProgram({"--key", "7:Escape", "--until-text", "FROM THE"});
    EXPECT_EQ(untilEscaped.lStatus, 1) << "stopped before the text came";

    RunResult traced = RunProgram({"--key", "1:f12", "--frames", "2"});
    EXPECT_EQ(traced.lStatus, 0);
    EXPECT_NE(traced.sOut.find("LDA $D40B"), std::string::npos) << "the VCOUNT loop is traced";
    EXPECT_EQ(traced.sOut.find("SEI"), std::string::npos)
        << "the reset code ran untraced in frame 0";
}

// A static display list in ROM that mixes character and map modes, with the
// memory-scan counter running on from line to line without LMS, a
// horizontally scrolled line (48 characters at normal width) and a jump.
TEST_F(KorvexRunTest, ScreenTextWalksAMixedDisplayList) {
    Assembler a;
    EmitStart(a, 0xC800, 0x22);
    a.Label("idle");
    a.OpL(JMP_ABS, "idle");

    a.Org(0xC800);
    a.Label("dl");
    a.Bytes({0x70, 0x70, 0x70});
    a.Bytes({0x42, 0x00, 0xCA});  // mode 2 at $CA00: 40 characters
    a.Byte(0x0F);                 // mode F: 40 bytes
    a.Byte(0x06);                 // mode 6: 20 characters
    a.Byte(0x08);                 // mode 8: 10 bytes
    a.Byte(0x07);                 // mode 7: 20 characters
    a.Bytes({0x53, 0x00, 0xCB});  // mode 3, HSCROL, at $CB00: 48 characters
    a.Byte(0x0A);                 // mode A: 20 bytes
    a.Byte(0x04);                 // mode 4: 40 characters
    a.Byte(0x01);
    a.Word("dl2");  // jump, one blank line
    a.Org(0xC900);
    a.Label("dl2");
    a.Byte(0x05);  // mode 5: 40 characters
    a.Byte(0x0D);  // mode D: 40 bytes
    a.Byte(0x02);  // mode 2: 40 characters
    a.Byte(0x41);
    a.Word("dl");

    auto text = [](const std::string &s, size_t lWidth) {
        std::vector<uint8_t> aCodes = ScreenCodes(s);
        aCodes.resize(lWidth, 0x00);
        return aCodes;
    };
    const std::vector<uint8_t> aMap(40, 0xFF);  // graphics bytes, never text
    a.Org(0xCA00);
    // Mode 2: inverse letters read as normal; graphics ($40-$5F, $60, $7B,
    // $7D-$7F) as '.', the pipe $7C and lower case as themselves.
    std::vector<uint8_t> aMode2 = text("MODE 2 ", 40);
    const uint8_t aInverse[] = {0xA9, 0xAE, 0xB6, 0xA5, 0xB2, 0xB3, 0xA5};  // "INVERSE" | $80
    const uint8_t aOthers[] = {0x00, 0x40, 0x5F, 0x60, 0x7B, 0x7C, 0x7D, 0x7F, 0x61, 0x7A, 0xFC};
    size_t lAt = 7;
    for (uint8_t c : aInverse) aMode2[lAt++] = c;
    for (uint8_t c : aOthers) aMode2[lAt++] = c;
    a.Bytes(aMode2);
    a.Bytes(std::vector<uint8_t>(aMap.begin(), aMap.begin() + 40));  // mode F
    std::vector<uint8_t> aMode6 = text("SIX COLOURS", 20);
    aMode6[0] |= 0x40;
    aMode6[1] |= 0x80;
    aMode6[2] |= 0xC0;  // colour bits, same letters
    a.Bytes(aMode6);
    a.Bytes(std::vector<uint8_t>(aMap.begin(), aMap.begin() + 10));  // mode 8
    a.Bytes(text("    SEVEN", 20));
    a.Org(0xCB00);
    a.Bytes(text("MODE 3 SCROLLED, FORTY-EIGHT CHARACTERS WIDE: 48", 48));
    a.Bytes(std::vector<uint8_t>(aMap.begin(), aMap.begin() + 20));  // mode A
    a.Bytes(text("mode 4 lower case", 40));
    a.Bytes(text("MODE 5 AFTER THE JUMP", 40));
    a.Bytes(aMap);  // mode D
    a.Bytes(text("LAST LINE", 40));
    EmitEnd(a);
    WriteRoms(a);

    RunResult result = RunProgram({"--frames", "3", "--screen-text"});
    EXPECT_EQ(result.lStatus, 0) << result.sErr;
    EXPECT_EQ(result.sOut,
              "MODE 2 INVERSE ....|..az|\n"
              "SIX COLOURS\n"
              "    SEVEN\n"
              "MODE 3 SCROLLED, FORTY-EIGHT CHARACTERS WIDE: 48\n"
              "mode 4 lower case\n"
              "MODE 5 AFTER THE JUMP\n"
              "LAST LINE\n");
}

// Each key the machine sees: two hex digits of KBCODE, 'S' when SKSTAT
// shows SHIFT held, a space; the program waits for SKSTAT's key-held bit
// to come and go for every key.
TEST_F(KorvexRunTest, TypedKeysReachTheKeyboardRegisters) {
    Assembler a;
    EmitStart(a, 0xC800, 0x22);
    a.Op(LDX_IMM, 0);
    a.Label("down");
    a.OpW(LDA_ABS, kSKSTAT);
    a.Op(AND_IMM, 0x04);
    a.Branch(BNE, "down");
    a.OpW(LDA_ABS, kKBCODE);
    a.Op(PHA);
    a.Op(LSR_A);
    a.Op(LSR_A);
    a.Op(LSR_A);
    a.Op(LSR_A);
    a.Op(TAY);
    a.OpL(LDA_ABSY, "hex");
    a.OpW(STA_ABSX, 0x3000);
    a.Op(INX);
    a.Op(PLA);
    a.Op(AND_IMM, 0x0F);
    a.Op(TAY);
    a.OpL(LDA_ABSY, "hex");
    a.OpW(STA_ABSX, 0x3000);
    a.Op(INX);
    a.OpW(LDA_ABS, kSKSTAT);
    a.Op(AND_IMM, 0x08);
    a.Branch(BNE, "unshifted");
    a.Op(LDA_IMM, ScreenCodes("S")[0]);
    a.OpW(STA_ABSX, 0x3000);
    a.Label("unshifted");
    a.Op(INX);
    a.Op(INX);
    a.Label("up");
    a.OpW(LDA_ABS, kSKSTAT);
    a.Op(AND_IMM, 0x04);
    a.Branch(BEQ, "up");
    a.OpL(JMP_ABS, "down");
    a.Label("hex");
    a.Bytes(ScreenCodes("0123456789ABCDEF"));
    EmitTextDisplayList(a);
    EmitEnd(a);
    WriteRoms(a);

    // a, A, '"' (SHIFT+2 on the machine), RETURN, ':' (SHIFT+;), '+'; then
    // RETURN by name, and b while "left shift" is held by name.
    RunResult result =
        RunProgram({"--type", "2:aA\"\\n:+", "--key", "40:RETURN", "--key", "50:left_shift:12",
                    "--key", "52:b", "--frames", "80", "--screen-text"});
    EXPECT_EQ(result.lStatus, 0) << result.sErr;
    EXPECT_EQ(result.sOut, "3F  7FS 5ES 0C  42S 06  0C  55S\n\n\n");
}

// Mode A lines of the byte $1B (pixel values 0, 1, 2, 3, each 4 pixels
// wide) on lines 32-71 between blank lines; colours set by the program.
void EmitColourBars(Assembler &a) {
    EmitStart(a, 0xC800, 0x22);
    a.Op(LDA_IMM, 0x34);
    a.OpW(STA_ABS, kCOLBK);
    a.Op(LDA_IMM, 0xC8);
    a.OpW(STA_ABS, kCOLPF0);
    a.Op(LDA_IMM, 0x74);
    a.OpW(STA_ABS, kCOLPF1);
    a.Op(LDA_IMM, 0x46);
    a.OpW(STA_ABS, kCOLPF2);
    a.Label("idle");
    a.OpL(JMP_ABS, "idle");
    a.Org(0xC800);
    a.Label("dl");
    a.Bytes({0x70, 0x70, 0x70, 0x4A, 0x00, 0xCA});
    for (int i = 0; i < 9; i++) a.Byte(0x0A);
    a.Byte(0x41);
    a.Word("dl");
    a.Org(0xCA00);
    a.Bytes(std::vector<uint8_t>(200, 0x1B));
    EmitEnd(a);
}

using korvex_test::Picture;
using korvex_test::ReadPng;
using korvex_test::Rgb;

// Palette entries (r, g, b) of the colour values the program sets.
constexpr Rgb kRed34 = {0xC7, 0x19, 0x25};
constexpr Rgb kGreenC8 = {0x33, 0xCE, 0x36};
constexpr Rgb kBlue74 = {0x2F, 0x47, 0xCB};
constexpr Rgb kPurple46 = {0xC4, 0x31, 0xCE};

TEST_F(KorvexRunTest, ScreenshotShowsTheColoursTheProgramDraws) {
    Assembler a;
    EmitColourBars(a);
    WriteRoms(a);

    RunResult visible = RunProgram({"--frames", "3", "--screenshot", "shot.png"});
    ASSERT_EQ(visible.lStatus, 0) << visible.sErr;
    EXPECT_EQ(visible.sOut, "");
    Picture shot;
    ASSERT_TRUE(ReadPng("shot.png", &shot));
    ASSERT_EQ(shot.lWidth, 336u);
    ASSERT_EQ(shot.lHeight, 240u);
    // Picture (x, y) is surface (x + 88, y + 8). Blank lines and borders
    // show COLBK; the playfield starts at surface x = 96.
    EXPECT_EQ(shot.At(0, 0), kRed34) << "blank line 8";
    EXPECT_EQ(shot.At(335, 23), kRed34) << "blank line 31";
    EXPECT_EQ(shot.At(7, 30), kRed34) << "left border of line 38";
    EXPECT_EQ(shot.At(8, 30), kRed34) << "pixel value 0: COLBK";
    EXPECT_EQ(shot.At(12, 30), kGreenC8) << "pixel value 1: COLPF0";
    EXPECT_EQ(shot.At(16, 30), kBlue74) << "pixel value 2: COLPF1";
    EXPECT_EQ(shot.At(20, 30), kPurple46) << "pixel value 3: COLPF2";
    EXPECT_EQ(shot.At(327, 63), kPurple46) << "last playfield pixel of line 71";
    EXPECT_EQ(shot.At(328, 63), kRed34) << "right border of line 71";
    EXPECT_EQ(shot.At(12, 64), kRed34) << "blank line 72 after the display list's end";
    EXPECT_EQ(shot.At(335, 239), kRed34) << "blank line 247";

    RunResult full = RunProgram({"--frames", "3", "--screenshot=full.png", "--full"});
    ASSERT_EQ(full.lStatus, 0) << full.sErr;
    Picture whole;
    ASSERT_TRUE(ReadPng("full.png", &whole));
    ASSERT_EQ(whole.lWidth, 456u);
    ASSERT_EQ(whole.lHeight, 312u);
    EXPECT_EQ(whole.At(100, 40), kGreenC8);
    EXPECT_EQ(whole.At(108, 71), kPurple46);
    EXPECT_EQ(whole.At(100, 72), kRed34);

    // A missing folder is refused before the run; a FIFO that nobody reads
    // by the end fails the write.
    RunResult refused = RunProgram({"--frames", "1", "--screenshot", "no-such-dir/shot.png"});
    EXPECT_EQ(refused.lStatus, 2);
    EXPECT_EQ(refused.sErr,
              "korvex-run: cannot write no-such-dir/shot.png: No such file or directory "
              "(--screenshot)\n");
    ASSERT_EQ(mkfifo("unread.png", 0600), 0);
    RunResult unwritable = RunProgram({"--frames", "1", "--screenshot", "unread.png"});
    EXPECT_EQ(unwritable.lStatus, 3);
    EXPECT_EQ(unwritable.sErr,
              "korvex-run: cannot write unread.png: a FIFO that no program reads\n");
}

TEST_F(KorvexRunTest, BadCommandLinesPrintOneLineAndTheUsage) {
    const std::vector<std::vector<std::string>> aCases = {
        {"--bogus"},
        {"-q"},
        {"--frames"},
        {"--frames", "ten"},
        {"--frames", "-1"},
        {"--frames", "99999999999"},
        {"--until-text", ""},
        {"--type", ""},
        {"--type", "x:{"},
        {"--type", "5:{"},
        {"--type", "5:a\\q"},
        {"--key", "5:nosuchkey"},
        {"--key", "5:a:0"},
        {"--key", "a"},
        {"--full"},
        {"--bench=yes"},
        {"one.atr", "two.atr"},
        {"--wav", "a.wav"},
        {"-x", "--wav", ""},
        {"-x", "--wav", "a.wav", "--wav-rate", "7999"},
        {"-x", "--wav", "a.wav", "--wav-rate", "192001"},
        {"-x", "--wav-rate", "48000"},
    };
    for (const std::vector<std::string> &aArgs : aCases) {
        RunResult result = RunProgram(aArgs);
        std::string sLine = aArgs[0] + (aArgs.size() > 1 ? " " + aArgs[1] : "");
        EXPECT_EQ(result.lStatus, 2) << sLine;
        EXPECT_EQ(result.sOut, "") << sLine;
        const size_t lEnd = result.sErr.find('\n');
        ASSERT_NE(lEnd, std::string::npos) << sLine;
        EXPECT_EQ(result.sErr.compare(0, 12, "korvex-run: "), 0) << sLine << ": " << result.sErr;
        EXPECT_EQ(result.sErr.compare(lEnd + 1, 24, "usage: korvex-run [optio"), 0)
            << sLine << ": " << result.sErr;
    }

    RunResult help = RunProgram({"--help"});
    EXPECT_EQ(help.lStatus, 0);
    EXPECT_EQ(help.sOut.compare(0, 17, "usage: korvex-run"), 0) << help.sOut;
    EXPECT_NE(help.sOut.find("--until-text"), std::string::npos);
    EXPECT_EQ(help.sErr, "");
}

// An opcode without a row halts the machine: the dump goes to standard
// output as it always has (PC and SP, 20 stack bytes, the listing around
// PC), one line on standard error says where and on what it halted, and the
// status stays -1 (255 as the shell sees it).
TEST_F(KorvexRunTest, HaltSaysWhereOnStandardErrorAndKeepsItsDump) {
    Assembler a;
    a.Org(0xC000);
    a.Label("reset");
    a.Op(LDX_IMM, 0xFF);
    a.Op(TXS);
    a.Op(LDA_IMM, 0x42);
    a.Op(PHA);
    a.Byte(0x02);  // at $C006
    EmitEnd(a);
    WriteRoms(a);
    RunResult result = RunProgram({"--frames", "5", "--bench"});
    EXPECT_EQ(result.lStatus, 255);
    EXPECT_EQ(result.sErr, "processor halted at $C006: opcode $02\n");
    const std::regex dump(
        "\nPC = \\$C006, SP = \\$01FE\n"
        "(\\$01[0-9A-F]{2}: \\$[0-9A-F]{2}\n){20}"
        "([0-9A-F]{4}: [0-9A-F]{2}( [0-9A-F]{2}){0,2} +[^\n]+\n)+"
        "\n\n");
    EXPECT_TRUE(std::regex_match(result.sOut, dump)) << result.sOut;
    EXPECT_NE(result.sOut.find("\n$01FF: $42\n"), std::string::npos) << "the pushed byte";
    EXPECT_NE(result.sOut.find("\nC006: 02 "), std::string::npos) << "the halting opcode";
    EXPECT_EQ(result.sOut.find("frames,"), std::string::npos) << "no bench line after a halt";
}

// --- sound -------------------------------------------------------------------

// The fields of a 16-bit PCM WAV file, read by hand so that the header
// libsndfile writes is checked too.
struct WavFile {
    bool bValid = false;
    uint32_t lRate = 0;
    std::vector<int16_t> aSamples;
};

uint32_t Le32(const std::string &s, size_t i) {
    return uint8_t(s[i]) | uint8_t(s[i + 1]) << 8 | uint8_t(s[i + 2]) << 16 |
           uint32_t(uint8_t(s[i + 3])) << 24;
}
uint16_t Le16(const std::string &s, size_t i) {
    return uint16_t(uint8_t(s[i]) | uint8_t(s[i + 1]) << 8);
}

WavFile ReadWav(const std::string &sBytes) {
    WavFile wav;
    if (sBytes.size() < 12 || sBytes.compare(0, 4, "RIFF") != 0 ||
        sBytes.compare(8, 4, "WAVE") != 0)
        return wav;
    if (Le32(sBytes, 4) != sBytes.size() - 8) return wav;
    bool bFormat = false;
    for (size_t i = 12; i + 8 <= sBytes.size();) {
        const std::string sId = sBytes.substr(i, 4);
        const uint32_t lSize = Le32(sBytes, i + 4);
        if (i + 8 + lSize > sBytes.size()) return wav;
        if (sId == "fmt ") {
            // PCM, mono, 2 bytes a frame, 16 bits; byte rate = 2 * rate.
            if (Le16(sBytes, i + 8) != 1 || Le16(sBytes, i + 10) != 1) return wav;
            wav.lRate = Le32(sBytes, i + 12);
            if (Le32(sBytes, i + 16) != 2 * wav.lRate || Le16(sBytes, i + 20) != 2 ||
                Le16(sBytes, i + 22) != 16)
                return wav;
            bFormat = true;
        } else if (sId == "data" && bFormat) {
            for (size_t j = 0; j + 1 < lSize; j += 2)
                wav.aSamples.push_back(int16_t(Le16(sBytes, i + 8 + j)));
            wav.bValid = true;
        }
        i += 8 + lSize + (lSize & 1);
    }
    return wav;
}

// Frequency from the first and last rising crossings of the mean.
double WavFrequency(const WavFile &wav, size_t lFrom) {
    double dMean = 0;
    for (size_t i = lFrom; i < wav.aSamples.size(); i++) dMean += wav.aSamples[i];
    dMean /= double(wav.aSamples.size() - lFrom);
    double dFirst = -1, dLast = -1;
    int lCrossings = 0;
    for (size_t i = lFrom + 1; i < wav.aSamples.size(); i++) {
        const double y0 = wav.aSamples[i - 1] - dMean, y1 = wav.aSamples[i] - dMean;
        if (y0 < 0 && y1 >= 0) {
            const double t = double(i - 1) + y0 / (y0 - y1);
            if (dFirst < 0) dFirst = t;
            dLast = t;
            lCrossings++;
        }
    }
    return lCrossings < 3 ? 0 : (lCrossings - 1) * double(wav.lRate) / (dLast - dFirst);
}

// Channel 1 at 64 kHz / (2 * 101): 314.4 Hz.
void EmitTone(Assembler &a) {
    EmitStart(a, 0xC800, 0x00);
    a.Op(LDA_IMM, 3);
    a.OpW(STA_ABS, kSKCTL);
    a.Op(LDA_IMM, 100);
    a.OpW(STA_ABS, kAUDF1);
    a.Op(LDA_IMM, 0xAF);
    a.OpW(STA_ABS, kAUDC1);
    a.OpW(STA_ABS, kSTIMER);
    a.Label("idle");
    a.OpL(JMP_ABS, "idle");
    EmitTextDisplayList(a);
    EmitEnd(a);
}

// The console speaker as the key click drives it: CONSOL bit 3 flipped
// every 8 scan lines (WSYNC), a 975 Hz square wave.
void EmitSpeaker(Assembler &a) {
    EmitStart(a, 0xC800, 0x00);
    a.Label("half");
    a.Op(LDX_IMM, 8);
    a.Label("line");
    a.OpW(STA_ABS, kWSYNC);
    a.Op(DEX);
    a.Branch(BNE, "line");
    a.Op(LDA_ZP, 0x80);
    a.Op(EOR_IMM, 0x08);
    a.Op(STA_ZP, 0x80);
    a.OpW(STA_ABS, kCONSOL);
    a.OpL(JMP_ABS, "half");
    EmitTextDisplayList(a);
    EmitEnd(a);
}

TEST_F(KorvexRunTest, WavFileHoldsTheRunsSoundAtItsRate) {
    struct Case {
        const char *pName;
        void (*pEmit)(Assembler &);
        uint32_t lRate;
        double dFrequency;
    };
    const Case aCases[] = {
        {"tone", EmitTone, 44100, 1778400.0 / 28 / (2 * 101)},
        {"tone", EmitTone, 48000, 1778400.0 / 28 / (2 * 101)},
        {"speaker", EmitSpeaker, 44100, 1778400.0 / (2 * 8 * 114)},
    };
    for (const Case &c : aCases) {
        SCOPED_TRACE(std::string(c.pName) + " at " + std::to_string(c.lRate));
        Assembler a;
        c.pEmit(a);
        WriteRoms(a);
        const std::string sRate = std::to_string(c.lRate);
        RunResult run =
            RunProgram({"-x", "--frames", "100", "--wav", "out.wav", "--wav-rate", sRate});
        EXPECT_EQ(run.lStatus, 0) << run.sErr;
        const std::string sBytes = korvex_test::ReadWholeFile("out.wav");
        const WavFile wav = ReadWav(sBytes);
        ASSERT_TRUE(wav.bValid) << sBytes.size() << " bytes";
        EXPECT_EQ(wav.lRate, c.lRate);
        EXPECT_EQ(wav.aSamples.size(), 100u * c.lRate / 50) << "two seconds of samples";
        EXPECT_NEAR(WavFrequency(wav, 500), c.dFrequency, c.dFrequency * 0.005);

        // The same run again writes the same file, byte for byte.
        RunResult again =
            RunProgram({"-x", "--frames", "100", "--wav", "again.wav", "--wav-rate", sRate});
        EXPECT_EQ(again.lStatus, 0);
        EXPECT_EQ(korvex_test::ReadWholeFile("again.wav"), sBytes);
    }
}

// The WAV file is written while the run goes, into a temporary file beside
// it: a run killed midway leaves the old file as it was, and the next write
// of the name removes the killed run's temporary file.
TEST_F(KorvexRunTest, WavRunKilledMidwayLeavesTheOldFile) {
    Assembler a;
    EmitTone(a);
    WriteRoms(a);
    korvex_test::WriteFile("out.wav", {'o', 'l', 'd'});
    const auto Temporaries = [] {
        std::vector<std::string> a;
        if (DIR *p = opendir(".")) {
            while (const dirent *e = readdir(p))
                if (std::string(e->d_name).rfind(".out.wav.", 0) == 0) a.emplace_back(e->d_name);
            closedir(p);
        }
        return a;
    };
    const std::string sProgram = korvex_test::KorvexRunPath();
    fflush(nullptr);
    const pid_t pid = fork();
    if (pid == 0) {
        if (!freopen("run.stdout", "w", stdout) || !freopen("run.stderr", "w", stderr)) _exit(127);
        execl(sProgram.c_str(), sProgram.c_str(), "-x", "--frames", "1000000000", "--wav",
              "out.wav", static_cast<char *>(nullptr));
        _exit(127);
    }
    ASSERT_GT(pid, 0);
    // Kill it once its recording has grown past a few frames of sound.
    bool bRecording = false;
    for (int i = 0; i < 6000 && !bRecording; i++) {
        for (const std::string &sName : Temporaries()) {
            struct stat st;
            if (stat(sName.c_str(), &st) == 0 && st.st_size > 65536) bRecording = true;
        }
        if (!bRecording) usleep(10000);
    }
    kill(pid, SIGKILL);
    int lStatus = 0;
    waitpid(pid, &lStatus, 0);
    ASSERT_TRUE(bRecording) << "no recording grew beside out.wav";
    EXPECT_EQ(korvex_test::ReadWholeFile("out.wav"), "old");
    EXPECT_EQ(Temporaries().size(), 1u);

    RunResult run = RunProgram({"-x", "--frames", "10", "--wav", "out.wav"});
    EXPECT_EQ(run.lStatus, 0) << run.sErr;
    EXPECT_TRUE(ReadWav(korvex_test::ReadWholeFile("out.wav")).bValid);
    EXPECT_TRUE(Temporaries().empty()) << "the killed run's temporary file stayed";
}

TEST_F(KorvexRunTest, WavFileThatCannotBeWrittenIsReported) {
    Assembler a;
    EmitTone(a);
    WriteRoms(a);
    RunResult refused = RunProgram({"-x", "--frames", "5", "--wav", "no-such-dir/out.wav"});
    EXPECT_EQ(refused.lStatus, 2);
    EXPECT_EQ(refused.sErr,
              "korvex-run: cannot write no-such-dir/out.wav: No such file or directory "
              "(--wav)\n");
    ASSERT_EQ(mkfifo("unread.wav", 0600), 0);
    RunResult run = RunProgram({"-x", "--frames", "5", "--wav", "unread.wav"});
    EXPECT_EQ(run.lStatus, 4);
    EXPECT_EQ(run.sErr, "korvex-run: cannot write unread.wav: a FIFO that no program reads\n");
}

// --- outputs -------------------------------------------------------------------

bool IsLink(const char *pPath) {
    struct stat st;
    return lstat(pPath, &st) == 0 && S_ISLNK(st.st_mode);
}

mode_t TypeOf(const char *pPath) {
    struct stat st;
    return lstat(pPath, &st) == 0 ? (st.st_mode & S_IFMT) : 0;
}

// Every output option treats a link alike: the file it leads to is
// replaced whole and the link stays.
TEST_F(KorvexRunTest, OutputsThroughLinksReplaceTheirTargetsAndStayLinks) {
    Assembler a;
    EmitTone(a);
    WriteRoms(a);
    ASSERT_EQ(mkdir("real", 0755), 0);
    for (const char *pName : {"shot.png", "state.kst", "out.wav"}) {
        korvex_test::WriteFile(std::string("real/") + pName, {'o', 'l', 'd'});
        ASSERT_EQ(symlink((std::string("real/") + pName).c_str(), pName), 0);
    }
    RunResult run = RunProgram({"-x", "--frames", "10", "--seed", "1", "--screenshot", "shot.png",
                                "--save-state", "state.kst", "--wav", "out.wav"});
    ASSERT_EQ(run.lStatus, 0) << run.sErr;
    for (const char *pName : {"shot.png", "state.kst", "out.wav"}) {
        EXPECT_TRUE(IsLink(pName)) << pName;
        EXPECT_EQ(TypeOf((std::string("real/") + pName).c_str()), S_IFREG) << pName;
    }
    Picture shot;
    EXPECT_TRUE(ReadPng("real/shot.png", &shot));
    EXPECT_TRUE(ReadWav(korvex_test::ReadWholeFile("real/out.wav")).bValid);
    RunResult again = RunProgram({"-x", "--load-state", "state.kst", "--frames", "0"});
    EXPECT_EQ(again.lStatus, 0) << "the state loads: " << again.sErr;
}

// A folder (or a block device, or a missing folder) as an output is refused
// before the machine runs: one line, status 2, and no other output written.
TEST_F(KorvexRunTest, OutputThatIsAFolderIsRefusedBeforeTheRun) {
    Assembler a;
    EmitTone(a);
    WriteRoms(a);
    ASSERT_EQ(mkdir("out", 0755), 0);
    for (const char *pOption : {"--screenshot", "--wav", "--save-state"}) {
        SCOPED_TRACE(pOption);
        const char *pOther = strcmp(pOption, "--save-state") == 0 ? "--screenshot" : "--save-state";
        RunResult run = RunProgram({"-x", "--frames", "5", pOption, "out", pOther, "ran"});
        EXPECT_EQ(run.lStatus, 2);
        EXPECT_EQ(run.sErr, std::string("korvex-run: cannot write out: a folder, not a file (") +
                                pOption + ")\n");
        EXPECT_EQ(TypeOf("ran"), 0) << "nothing ran";
        EXPECT_EQ(TypeOf("out"), S_IFDIR);
    }
}

// A FIFO takes the same bytes a regular file would get, the WAV file with
// its finished header, and stays a FIFO.
TEST_F(KorvexRunTest, FifoOutputsReachTheirReaderAndStayFifos) {
    Assembler a;
    EmitTone(a);
    WriteRoms(a);
    const std::vector<std::string> aRun = {"-x", "--frames", "50", "--seed", "1"};
    std::vector<std::string> aFiles = aRun, aFifos = aRun;
    for (const char *pOption : {"--save-state", "--wav", "--screenshot"}) {
        aFiles.insert(aFiles.end(), {pOption, std::string("file") + pOption});
        aFifos.insert(aFifos.end(), {pOption, std::string("fifo") + pOption});
    }
    RunResult files = RunProgram(aFiles);
    ASSERT_EQ(files.lStatus, 0) << files.sErr;
    korvex_test::FifoReader state("fifo--save-state"), wav("fifo--wav"), shot("fifo--screenshot");
    RunResult fifos = RunProgram(aFifos);
    ASSERT_EQ(fifos.lStatus, 0) << fifos.sErr;
    EXPECT_EQ(state.Finish(), korvex_test::ReadWholeFile("file--save-state"));
    EXPECT_EQ(shot.Finish(), korvex_test::ReadWholeFile("file--screenshot"));
    const std::string sWav = wav.Finish();
    EXPECT_EQ(sWav, korvex_test::ReadWholeFile("file--wav"));
    EXPECT_TRUE(ReadWav(sWav).bValid) << "the header tells the size that came through";
    for (const char *pName : {"fifo--save-state", "fifo--wav", "fifo--screenshot"}) {
        EXPECT_EQ(TypeOf(pName), S_IFIFO) << pName;
    }
}

// Device nodes of the test's own (as the null and the full device), root
// or not: written in place, never replaced, a full one's error reported
// with the option's status.
TEST_F(KorvexRunTest, DeviceOutputsAreWrittenInPlaceAndTheirErrorsReported) {
    if (geteuid() != 0 || mknod("null", S_IFCHR | 0666, makedev(1, 3)) != 0 ||
        mknod("full", S_IFCHR | 0666, makedev(1, 7)) != 0 || access("full", W_OK) != 0)
        GTEST_SKIP() << "device nodes of the test's own need root and a folder that allows them";
    int lFd = open("full", O_WRONLY | O_CLOEXEC);
    if (lFd < 0) GTEST_SKIP() << "this folder's file system does not open device nodes";
    close(lFd);
    Assembler a;
    EmitTone(a);
    WriteRoms(a);
    struct Case {
        const char *pOption;
        const char *pName;
        int lStatus;
        const char *pError;
    };
    const Case aCases[] = {
        {"--save-state", "null", 0, ""},
        {"--wav", "null", 0, ""},
        {"--screenshot", "null", 0, ""},
        {"--save-state", "full", 5,
         "korvex-run: full: the state was not written (No space left on device)\n"},
        {"--wav", "full", 4, "korvex-run: cannot write full: No space left on device\n"},
        {"--screenshot", "full", 3, "korvex-run: cannot write full: No space left on device\n"},
    };
    for (const Case &c : aCases) {
        SCOPED_TRACE(std::string(c.pOption) + " " + c.pName);
        RunResult run = RunProgram({"-x", "--frames", "5", c.pOption, c.pName});
        EXPECT_EQ(run.lStatus, c.lStatus);
        EXPECT_EQ(run.sErr, c.pError);
        EXPECT_EQ(TypeOf(c.pName), S_IFCHR) << "never replaced";
    }
}

// The sound goes to the file as the run goes: two minutes of machine time
// at 192 000 samples per second (46 MB of samples) take about the memory of
// one second. RUSAGE_CHILDREN gives the largest peak of the children waited
// for so far, so the short run goes first.
TEST_F(KorvexRunTest, WavRecordingMemoryDoesNotGrowWithTheRun) {
    Assembler a;
    EmitTone(a);
    WriteRoms(a);
    rusage usage;
    RunResult shortRun =
        RunProgram({"-x", "--frames", "50", "--wav", "short.wav", "--wav-rate", "192000"});
    ASSERT_EQ(shortRun.lStatus, 0) << shortRun.sErr;
    ASSERT_EQ(getrusage(RUSAGE_CHILDREN, &usage), 0);
    const long lShortKb = usage.ru_maxrss;
    RunResult longRun =
        RunProgram({"-x", "--frames", "6000", "--wav", "long.wav", "--wav-rate", "192000"});
    ASSERT_EQ(longRun.lStatus, 0) << longRun.sErr;
    ASSERT_EQ(getrusage(RUSAGE_CHILDREN, &usage), 0);
    const long lKeptKb = 6000L * 3840 * 2 / 1024;
    EXPECT_LT(usage.ru_maxrss - lShortKb, lKeptKb / 8)
        << "peak " << usage.ru_maxrss << " KiB against " << lShortKb << " KiB";
    const WavFile wav = ReadWav(korvex_test::ReadWholeFile("long.wav"));
    ASSERT_TRUE(wav.bValid);
    EXPECT_EQ(wav.aSamples.size(), 6000u * 3840);
}

}  // namespace

namespace {

// The kit runs korvex-run with XDG_CONFIG_HOME=config: its settings file is
// config/korvex/korvex.conf in the working directory.
void WriteSettings(const std::string &sText) {
    ASSERT_EQ(system("mkdir -p config/korvex"), 0);
    korvex_test::WriteFile("config/korvex/korvex.conf",
                           std::vector<uint8_t>(sText.begin(), sText.end()));
}

TEST_F(KorvexRunTest, SettingsFileComesFirstAndNoConfigSkipsIt) {
    // --wav needs the full machine, which the file turns on.
    WriteSettings("full_machine = on\nwindow_colour = blue\n");
    RunResult run = RunProgram({"--frames", "2", "--wav", "out.wav"});
    EXPECT_EQ(run.lStatus, 0) << run.sErr;
    EXPECT_EQ(run.sErr,
              "korvex-run: config/korvex/korvex.conf:2: unknown setting 'window_colour', "
              "ignored\n");
    EXPECT_FALSE(korvex_test::ReadFileBytes("out.wav").empty());

    run = RunProgram({"--no-config", "--frames", "2", "--wav", "out.wav"});
    EXPECT_EQ(run.lStatus, 2);
    EXPECT_NE(run.sErr.find("--wav needs -x"), std::string::npos) << run.sErr;

    WriteSettings("basic = on\nfull_machine = sometimes\n");
    run = RunProgram({"--frames", "2"});
    EXPECT_EQ(run.lStatus, 2);
    EXPECT_EQ(run.sErr,
              "korvex-run: config/korvex/korvex.conf:2: 'sometimes': full_machine wants on or "
              "off\n");
    run = RunProgram({"--no-config", "--frames", "2"});
    EXPECT_EQ(run.lStatus, 0) << run.sErr;
}

TEST_F(KorvexRunTest, RomFolderFromTheCommandLineOrTheSettings) {
    Assembler a;
    EmitDelayedMessage(a);
    ASSERT_EQ(system("mkdir -p roms"), 0);
    korvex_test::WriteFile("roms/ATARIXL.ROM", a.OsRom());
    const std::vector<std::string> aRun = {"--frames", "60", "--until-text", "HELLO FROM THE TEST"};
    // Not in the working directory: the built-in system ROM, no message.
    RunResult run = RunProgram(aRun);
    EXPECT_EQ(run.lStatus, 1);
    EXPECT_NE(run.sOut.find("ROM image ATARIXL.ROM: not found"), std::string::npos) << run.sOut;

    std::vector<std::string> aArgs = aRun;
    aArgs.insert(aArgs.begin(), {"--rom-folder", "roms"});
    run = RunProgram(aArgs);
    EXPECT_EQ(run.lStatus, 0) << run.sOut;
    EXPECT_NE(run.sOut.find("ROM image roms/ATARIBAS.ROM: not found"), std::string::npos)
        << run.sOut;

    WriteSettings("rom_folder = roms\n");
    run = RunProgram(aRun);
    EXPECT_EQ(run.lStatus, 0) << run.sOut;
    aArgs = aRun;
    aArgs.insert(aArgs.begin(), "--rom-folder=elsewhere");
    EXPECT_EQ(RunProgram(aArgs).lStatus, 1) << "the command line's folder wins";
}

}  // namespace
