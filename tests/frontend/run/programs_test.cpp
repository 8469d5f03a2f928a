// Programs as people have them, started with korvex-run on the built-in
// system ROM: cc65 programs of our own (programs/show.c, built for the
// atari and atarixl targets and as cartridges) started directly from the
// file, checked through the screen text and the screenshot's pixels; and
// every kind of input korvex-run refuses, with its one line and status 2.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <regex>
#include <set>
#include <string>
#include <vector>

#include "media/atr_image.h"
#include "support/car_image.h"
#include "support/disk_formats.h"
#include "support/machine_fixture.h"
#include "support/picture.h"
#include "support/run_program.h"
#include "support/test_programs.h"
#include "video/palette.h"

namespace {

using korvex_test::ProgramRun;

#ifndef KORVEX_RUN_PROGRAMS
#define KORVEX_RUN_PROGRAMS "."
#endif

constexpr int kStatusRefused = 2;

ProgramRun RunKorvex(const std::vector<std::string> &aArgs) {
    return korvex_test::RunProgramHere(korvex_test::KorvexRunPath(), aArgs, 60);
}

// A built program copied into the working directory under its own name, so
// that the line korvex-run prints names it briefly.
std::vector<uint8_t> BuiltProgram(const std::string &sName) {
    const std::string s =
        korvex_test::ReadWholeFile(std::string(KORVEX_RUN_PROGRAMS) + "/" + sName);
    return std::vector<uint8_t>(s.begin(), s.end());
}

using korvex_test::Picture;
using korvex_test::ReadPng;

class ProgramsTest : public testing::Test {
protected:
    korvex_test::TempWorkDir m_dir;
};

// --- cc65 programs started from their files ----------------------------------

struct StartCase {
    const char *pBuilt;  // the built program
    const char *pFile;   // the file started: the program, or a CAR image of it
    uint32_t lCarType;   // 0: the program as built; else wrapped in a CAR header of this type
    const char *pText;   // the line the program prints
    const char *pKind;   // the start of what korvex-run says the file is
};

class StartTest : public ProgramsTest, public testing::WithParamInterface<StartCase> {};

TEST_P(StartTest, Cc65ProgramPrintsAndColoursTheBorder) {
    const StartCase &c = GetParam();
    const std::vector<uint8_t> aProgram = BuiltProgram(c.pBuilt);
    ASSERT_GT(aProgram.size(), 1000u) << c.pBuilt << " not built (cl65 missing?)";
    korvex_test::WriteFile(c.pFile,
                           c.lCarType ? korvex_test::CarImage(c.lCarType, aProgram) : aProgram);
    // Long enough to load (about 130 frames for 3 KB at the drive's speed)
    // and for a few vertical blanks after the print to show the colours.
    const ProgramRun run =
        RunKorvex({"--frames", "400", "--screen-text", "--screenshot", "shot.png", c.pFile});
    ASSERT_EQ(run.lStatus, 0) << run.sOut << run.sErr;
    EXPECT_NE(run.sOut.find(std::string(c.pFile) + ": " + c.pKind), std::string::npos) << run.sOut;
    EXPECT_NE(run.sOut.find(std::string("\n  ") + c.pText + "\n"), std::string::npos) << run.sOut;
    Picture shot;
    ASSERT_TRUE(ReadPng("shot.png", &shot));
    ASSERT_EQ(shot.lWidth, 336u);
    EXPECT_TRUE(shot.IsColour(0, 0, 0x34)) << "border colour set by the program";
    EXPECT_TRUE(shot.IsColour(335, 239, 0x34));
    // The text line: text pixels on the playfield's background, two
    // colours in the first character row.
    std::set<korvex_test::Rgb> aColours;
    for (uint32_t x = 48; x < 200; x++) {
        for (uint32_t y = 24; y < 32; y++) aColours.insert(shot.At(x, y));
    }
    EXPECT_EQ(aColours.size(), 2u) << "text on the background in the first row";
}

// clang-format off
INSTANTIATE_TEST_SUITE_P(Files, StartTest, testing::Values(
    StartCase{"show_atari.xex", "show_atari.xex", 0, "SHOWN BY CC65 AS ATARI", "executable, "},
    StartCase{"show_atarixl.xex", "show_atarixl.xex", 0, "SHOWN BY CC65 AS ATARIXL",
              "executable, "},
    StartCase{"show_cart8.rom", "show_cart8.rom", 0, "SHOWN BY CC65 AS CARTRIDGE",
              "cartridge, type 1 (standard 8 KB), a raw dump without a header"},
    StartCase{"show_cart8.rom", "show_cart8.car", 1, "SHOWN BY CC65 AS CARTRIDGE",
              "cartridge, type 1 (standard 8 KB)\n"},
    StartCase{"show_cart16.rom", "show_cart16.rom", 0, "SHOWN BY CC65 AS CARTRIDGE",
              "cartridge, type 2 (standard 16 KB), a raw dump without a header"},
    StartCase{"show_cart16.rom", "show_cart16.car", 2, "SHOWN BY CC65 AS CARTRIDGE",
              "cartridge, type 2 (standard 16 KB)\n"}),
    [](const testing::TestParamInfo<StartCase> &info) {
        std::string s = info.param.pFile;
        s[s.find('.')] = '_';
        return s;
    });
// clang-format on

TEST_F(ProgramsTest, ProgramThatReturnsLeavesTheStartScreenSayingSo) {
    const std::vector<uint8_t> aProgram = BuiltProgram("show_returns.xex");
    ASSERT_GT(aProgram.size(), 1000u) << "show_returns.xex not built (cl65 missing?)";
    korvex_test::WriteFile("show_returns.xex", aProgram);
    const ProgramRun run = RunKorvex(
        {"--frames", "600", "--until-text", "The program has returned.", "show_returns.xex"});
    EXPECT_EQ(run.lStatus, 0) << run.sOut << run.sErr;
}

// --- korvex-run as a test harness: programs/result.c ---------------------------

// The value of "name": N in a --report file, or -1 when it is not there.
long ReportNumber(const std::string &sReport, const std::string &sName) {
    const size_t lAt = sReport.find("\"" + sName + "\": ");
    if (lAt == std::string::npos) return -1;
    return strtol(sReport.c_str() + lAt + sName.size() + 4, nullptr, 10);
}

struct HarnessCase {
    const char *pBuilt;
    std::vector<std::string> aArgs;
    int lStatus;
    const char *pOut;  // standard output, whole
};

class HarnessTest : public ProgramsTest, public testing::WithParamInterface<HarnessCase> {};

// --print makes E:'s text the whole standard output (the machine's own
// lines go to standard error); --exit-on-write's value is the status, and
// the OS clearing $0600 before the program starts does not count.
TEST_P(HarnessTest, StatusAndPrintedText) {
    const HarnessCase &c = GetParam();
    const std::vector<uint8_t> aProgram = BuiltProgram(c.pBuilt);
    ASSERT_GT(aProgram.size(), 1000u) << c.pBuilt << " not built (cl65 missing?)";
    korvex_test::WriteFile(c.pBuilt, aProgram);
    std::vector<std::string> aArgs = {"--frames", "1500", "--print"};
    aArgs.insert(aArgs.end(), c.aArgs.begin(), c.aArgs.end());
    aArgs.push_back(c.pBuilt);
    const ProgramRun run = RunKorvex(aArgs);
    EXPECT_EQ(run.lStatus, c.lStatus) << run.sOut << run.sErr;
    EXPECT_EQ(run.sOut, c.pOut) << run.sErr;
    EXPECT_NE(run.sErr.find(std::string(c.pBuilt) + ": executable"), std::string::npos) << run.sErr;
}

// clang-format off
INSTANTIATE_TEST_SUITE_P(Programs, HarnessTest, testing::Values(
    HarnessCase{"result_atari.xex", {"--exit-on-write", "$600"}, 0, "SUM 55\n"},
    HarnessCase{"result_atarixl.xex", {"--exit-on-write", "1536"}, 0, "SUM 55\n"},
    HarnessCase{"result_fails.xex", {"--exit-on-write", "$0600"}, 7, "SUM 55\n"},
    // Armed at an address never reached: the write does not count.
    HarnessCase{"result_fails.xex", {"--exit-on-write", "$600", "--arm-at", "$0003",
                                     "--frames", "300"}, 1, "SUM 55\n"},
    // Typed when the program waits for the line, not at a guessed frame.
    HarnessCase{"result_asks_atari.xex", {"--exit-on-write", "$600", "--type", "WORLD\\n"}, 0,
                "NAME?\nHELLO WORLD\nSUM 55\n"},
    HarnessCase{"result_asks_atarixl.xex", {"--exit-on-write", "$600", "--type", "WORLD\\n"}, 0,
                "NAME?\nHELLO WORLD\nSUM 55\n"},
    // Nothing typed: the program waits, the frames run out.
    HarnessCase{"result_asks_atari.xex", {"--exit-on-write", "$600", "--frames", "400"}, 1,
                "NAME?\n"},
    // --until-pc at CIOV: the first call, the system check's, prints nothing yet.
    HarnessCase{"result_atari.xex", {"--until-pc", "$E456"}, 0, ""}),
    [](const testing::TestParamInfo<HarnessCase> &info) {
        return std::string(info.param.pBuilt).substr(0, std::string(info.param.pBuilt).find('.')) +
               "_" + std::to_string(info.index);
    });
// clang-format on

// Writes count from the program's start whatever starts it: the OS clears
// COLOR4 ($02C8) at power on, the program then sets its border ($34). Armed
// at the reset entry instead, the OS's clearing is the write taken.
TEST_F(ProgramsTest, WritesCountFromTheProgramsStart) {
    const struct {
        const char *pFile;
        std::vector<std::string> aArm;
        int lStatus;
    } aCases[] = {
        {"show_atari.xex", {}, 0x34},
        {"show_atarixl.xex", {}, 0x34},
        {"show_cart8.rom", {}, 0x34},
        {"show_cart16.rom", {}, 0x34},
        {"show_cart8.rom", {"--arm-at", "RESET"}, 0},
        {"boot.atr", {}, 0x42},
        {"boot.atr", {"--arm-at", "RESET"}, 0},
    };
    // A boot sector that sets the border: LDA #$42, STA COLOR4, CLC, RTS.
    korvex_test::WriteFile(
        "boot.atr",
        korvex_atr::Image(korvex_test::BootSector({0xA9, 0x42, 0x8D, 0xC8, 0x02, 0x18, 0x60}),
                          korvex_atr::kSingleDensitySectors));
    const ProgramRun vector = RunKorvex({"--frames", "0", "--peek", "$FFFC:2"});
    unsigned lLow = 0, lHigh = 0;
    ASSERT_EQ(sscanf(vector.sOut.substr(vector.sOut.rfind("$FFFC:")).c_str(), "$FFFC: %x %x", &lLow,
                     &lHigh),
              2)
        << vector.sOut;
    for (const auto &c : aCases) {
        if (std::string(c.pFile) != "boot.atr") {
            const std::vector<uint8_t> aProgram = BuiltProgram(c.pFile);
            ASSERT_GT(aProgram.size(), 1000u) << c.pFile << " not built (cl65 missing?)";
            korvex_test::WriteFile(c.pFile, aProgram);
        }
        std::vector<std::string> aArgs = {"--frames", "600", "--exit-on-write", "$2C8"};
        for (const std::string &sArg : c.aArm)
            aArgs.push_back(sArg == "RESET" ? std::to_string(lHigh * 256 + lLow) : sArg);
        aArgs.push_back(c.pFile);
        const ProgramRun run = RunKorvex(aArgs);
        EXPECT_EQ(run.lStatus, c.lStatus) << c.pFile << " " << c.aArm.size() << run.sErr;
    }
}

// --report's fields and --peek's lines, after a stop on the result's write.
TEST_F(ProgramsTest, ReportAndPeekTellWhereTheRunStopped) {
    const std::vector<uint8_t> aProgram = BuiltProgram("result_fails.xex");
    ASSERT_GT(aProgram.size(), 1000u) << "result_fails.xex not built (cl65 missing?)";
    korvex_test::WriteFile("result_fails.xex", aProgram);
    const ProgramRun run =
        RunKorvex({"--frames", "1500", "--exit-on-write", "$600", "--report", "run.json", "--peek",
                   "$600", "--peek", "$E450:20", "result_fails.xex"});
    ASSERT_EQ(run.lStatus, 7) << run.sOut << run.sErr;
    // The lines after the machine's own: the result, then 16 bytes a line.
    const std::regex kPeeks(
        "\\$0600: 07\n\\$E450:( [0-9A-F]{2}){16}\n\\$E460:( [0-9A-F]{2}){4}\n$");
    EXPECT_TRUE(std::regex_search(run.sOut, kPeeks)) << run.sOut;
    const std::string sReport = korvex_test::ReadWholeFile("run.json");
    EXPECT_NE(sReport.find("\"stop\": \"exit-on-write\""), std::string::npos) << sReport;
    EXPECT_EQ(ReportNumber(sReport, "written"), 7) << sReport;
    EXPECT_EQ(ReportNumber(sReport, "status"), 7) << sReport;
    const long lFrames = ReportNumber(sReport, "frames");
    EXPECT_GT(lFrames, 10) << sReport;
    EXPECT_LT(lFrames, 1500) << sReport;
    // The machine clock starts at 8 and runs whole frames; the write came
    // in the last one.
    EXPECT_EQ(ReportNumber(sReport, "cycles"), lFrames * 35568 + 8) << sReport;
    const long lStop = ReportNumber(sReport, "stop_cycle");
    EXPECT_GT(lStop, (lFrames - 1) * 35568) << sReport;
    EXPECT_LE(lStop, lFrames * 35568 + 8) << sReport;
    // STA $0600 leaves A = 7; PC is past the instruction, in the program.
    EXPECT_EQ(ReportNumber(sReport, "a"), 7) << sReport;
    const long lPc = ReportNumber(sReport, "pc");
    EXPECT_GE(lPc, 0x2000) << sReport;
    EXPECT_LT(lPc, 0x4000) << sReport;
    for (const char *pName : {"x", "y", "s", "p"}) EXPECT_GE(ReportNumber(sReport, pName), 0);
}

// --joy with a frame, and without one (held from BASIC's first wait for a
// key): what BASIC's STICK(0) and STRIG(0) read while the line runs.
TEST_F(ProgramsTest, JoystickHeldFromAFrameOrFromTheFirstWait) {
    const struct {
        const char *pJoy;
        const char *pShown;  // STICK(0) then STRIG(0)
    } aCases[] = {
        {"left:600", "\n  111\n"},           // 15 - 4, not pressed
        {"100:right+fire:600", "\n  70\n"},  // 15 - 8, pressed
        {"up:5", "\n  151\n"},               // let go long before
    };
    for (const auto &c : aCases) {
        const ProgramRun run = RunKorvex({"-b", "--frames", "500", "--joy", c.pJoy, "--type",
                                          "150:PRINT STICK(0);STRIG(0)\\n", "--screen-text"});
        ASSERT_EQ(run.lStatus, 0) << run.sErr;
        EXPECT_NE(run.sOut.find(std::string("STRIG(0)") + c.pShown), std::string::npos)
            << c.pJoy << "\n"
            << run.sOut;
    }
}

// --- bank-switched cartridges whose banks print their own numbers -------------

// A bank's routine: the digit n (internal code) into row 0, column 2 + 2 x
// (n mod 16), through SAVMSC; then RTS.
std::vector<uint8_t> PrintOwnNumber(uint32_t n) {
    const uint8_t cDigit = uint8_t(n % 16 < 10 ? 0x10 + n % 16 : 0x21 + n % 16 - 10);
    return {0xA0, uint8_t(2 + 2 * (n % 16)),  // LDY #column
            0xA9, cDigit,                     // LDA #digit
            0x91, 0x58,                       // STA (SAVMSC),Y
            0x60};                            // RTS
}

void Put(std::vector<uint8_t> *pRom, size_t lOffset, const std::vector<uint8_t> &aBytes) {
    std::copy(aBytes.begin(), aBytes.end(), pRom->begin() + long(lOffset));
}

// The cartridge header at the end of an 8 KiB bank: run $A000, present,
// flag 4 (start it), init at the RTS at $A010.
void PutHeader(std::vector<uint8_t> *pRom, size_t lBank) {
    Put(pRom, lBank * 8192 + 0x1FFA, {0x00, 0xA0, 0x00, 0x04, 0x10, 0xA0});
    Put(pRom, lBank * 8192 + 0x0010, {0x60});
}

// XEGS 32 KB: banks 0-2 at $8000 each print their number; the fixed bank 3
// at $A000 selects them in turn through $D500 and calls them.
std::vector<uint8_t> XegsCartridge() {
    std::vector<uint8_t> aRom(4 * 8192, 0xFF);
    for (uint32_t n = 0; n < 3; n++) Put(&aRom, n * 8192, PrintOwnNumber(n));
    Put(&aRom, 3 * 8192,
        {0xA2, 0x00,          // $A000 LDX #0
         0x8E, 0x00, 0xD5,    // $A002 STX $D500
         0x20, 0x00, 0x80,    // $A005 JSR $8000
         0xE8,                // $A008 INX
         0xE0, 0x03,          // $A009 CPX #3
         0xD0, 0xF5,          // $A00B BNE $A002
         0x4C, 0x0D, 0xA0});  // $A00D JMP $A00D
    PutHeader(&aRom, 3);
    return korvex_test::CarImage(12, aRom);
}

// Atarimax 128 KB: 16 banks at $A000, each with its routine at $A100. Bank 0
// (the power-on bank, with the header) copies a loop to $0600 that reads
// $D500 + n to select bank n, calls $A100 and, after the last, selects bank 0
// again.
std::vector<uint8_t> AtarimaxCartridge() {
    std::vector<uint8_t> aRom(16 * 8192, 0xFF);
    for (uint32_t n = 0; n < 16; n++) Put(&aRom, n * 8192 + 0x100, PrintOwnNumber(n));
    const std::vector<uint8_t> aLoop = {0xA2, 0x00,         // $0600 LDX #0
                                        0xBD, 0x00, 0xD5,   // $0602 LDA $D500,X
                                        0x20, 0x00, 0xA1,   // $0605 JSR $A100
                                        0xE8,               // $0608 INX
                                        0xE0, 0x10,         // $0609 CPX #16
                                        0xD0, 0xF5,         // $060B BNE $0602
                                        0xAD, 0x00, 0xD5,   // $060D LDA $D500
                                        0x4C, 0x10, 0x06};  // $0610 JMP $0610
    Put(&aRom, 0,
        {0xA2, uint8_t(aLoop.size() - 1),  // $A000 LDX #18
         0xBD, 0x20, 0xA0,                 // $A002 LDA $A020,X
         0x9D, 0x00, 0x06,                 // $A005 STA $0600,X
         0xCA,                             // $A008 DEX
         0x10, 0xF7,                       // $A009 BPL $A002
         0x4C, 0x00, 0x06});               // $A00B JMP $0600
    Put(&aRom, 0x20, aLoop);
    PutHeader(&aRom, 0);
    return korvex_test::CarImage(41, aRom);
}

TEST_F(ProgramsTest, BanksOfSwitchedCartridgesPrintTheirNumbers) {
    const struct {
        const char *pFile;
        std::vector<uint8_t> aImage;
        const char *pKind, *pRow;
    } aCases[] = {
        {"xegs.car", XegsCartridge(), "xegs.car: cartridge, type 12 (XEGS 32 KB)\n", "  0 1 2"},
        {"max.car", AtarimaxCartridge(), "max.car: cartridge, type 41 (Atarimax 128 KB Flash)\n",
         "  0 1 2 3 4 5 6 7 8 9 A B C D E F"},
    };
    for (const auto &c : aCases) {
        korvex_test::WriteFile(c.pFile, c.aImage);
        const ProgramRun run = RunKorvex({"--frames", "60", "--screen-text", c.pFile});
        EXPECT_EQ(run.lStatus, 0) << run.sErr;
        EXPECT_NE(run.sOut.find(c.pKind), std::string::npos) << run.sOut;
        EXPECT_NE(run.sOut.find(std::string("\n") + c.pRow + "\n"), std::string::npos) << run.sOut;
    }
}

// --- refused inputs --------------------------------------------------------------

struct RefusedCase {
    const char *pName;
    std::vector<uint8_t> aFile;  // written as "f" unless the case makes its own
    const char *pLine;           // standard error
};

class RefusedTest : public ProgramsTest, public testing::WithParamInterface<RefusedCase> {};

TEST_P(RefusedTest, OneLineAndStatusTwo) {
    const RefusedCase &c = GetParam();
    korvex_test::WriteFile("f", c.aFile);
    const ProgramRun run = RunKorvex({"--frames", "1", "f"});
    EXPECT_EQ(run.lStatus, kStatusRefused);
    EXPECT_EQ(run.sErr, std::string("f: ") + c.pLine + "\n");
}

std::vector<uint8_t> AtrHeader(uint16_t usSectorSize, uint32_t lParagraphs) {
    return korvex_atr::ImageWithHeader(usSectorSize, lParagraphs, 256);
}

// An ATX image of one empty track numbered lTrack.
std::vector<uint8_t> AtxWithTrack(uint8_t lTrack) {
    std::vector<uint8_t> a = korvex_test::AtxImage(0, {{}});
    a[48 + 8] = lTrack;
    return a;
}

// A PRO header of lEntries entries, and the entries.
std::vector<uint8_t> ProWithEntries(uint32_t lEntries) {
    std::vector<uint8_t> a(16 + 140 * size_t(lEntries), 0);
    a[1] = uint8_t(lEntries);
    a[2] = 'P';
    a[3] = '3';
    return a;
}

// The image with lBy added to its checksum.
std::vector<uint8_t> Checksummed(std::vector<uint8_t> a, uint32_t lBy) {
    const uint32_t l =
        (uint32_t(a[8]) << 24 | uint32_t(a[9]) << 16 | uint32_t(a[10]) << 8 | a[11]) + lBy;
    a[8] = uint8_t(l >> 24);
    a[9] = uint8_t(l >> 16);
    a[10] = uint8_t(l >> 8);
    a[11] = uint8_t(l);
    return a;
}

// clang-format off
INSTANTIATE_TEST_SUITE_P(Inputs, RefusedTest, testing::Values(
    RefusedCase{"Empty", {}, "is empty"},
    RefusedCase{"Unknown", std::vector<uint8_t>(1000, 0x41),
                "is not a disk image (ATR, XFD, ATX, DCM, PRO), an executable or a cartridge image (1000 bytes)"},
    RefusedCase{"AtrSectorSize", AtrHeader(300, 16),
                "ATR header gives a sector size of 300 bytes (128, 256 or 512 expected)"},
    RefusedCase{"AtrNoSize", AtrHeader(128, 0), "ATR header gives an image size of 0 bytes"},
    RefusedCase{"ExecutableEndBeforeStart", {0xFF, 0xFF, 0x00, 0x30, 0x00, 0x2F, 0x60},
                "segment 1 ($3000-$2F00) ends before it starts"},
    RefusedCase{"ExecutablePastTheFile", {0xFF, 0xFF, 0x00, 0x30, 0x10, 0x30, 0x60},
                "segment 1 ($3000-$3010) runs past the end of the file: 17 bytes wanted, 1 left"},
    RefusedCase{"ExecutableOverTheLoader", {0xFF, 0xFF, 0x00, 0x08, 0x00, 0x08, 0x60},
                "segment 1 ($0800-$0800) would load over the loader at $0700-$087F"},
    RefusedCase{"CartridgeChecksum", Checksummed(korvex_test::CarImage(1, std::vector<uint8_t>(8192, 1)), 1),
                "CAR checksum is $00002001, the ROM bytes sum to $00002000"},
    RefusedCase{"CartridgeSize", korvex_test::CarImage(12, std::vector<uint8_t>(16384, 0)),
                "CAR type 12 (XEGS 32 KB) needs 32768 bytes of ROM, the file holds 16384"},
    RefusedCase{"CartridgeNotBuilt", korvex_test::CarImage(17, std::vector<uint8_t>(131072, 0)),
                "CAR type 17 (Atrax 128 KB) is a cartridge type this machine does not run yet"},
    RefusedCase{"AtxCut", {'A', 'T', '8', 'X', 1, 0}, "ATX header cut short: 6 of 48 bytes"},
    RefusedCase{"AtxTrack", AtxWithTrack(41), "ATX track 41 is past the disk's last, 39"},
    RefusedCase{"DcmBlock", {0xFA, 0x81, 0x01, 0x00, 0x30}, "DCM block of unknown type $30 at byte 5"},
    RefusedCase{"DcmCut", {0xFA, 0x81, 0x01, 0x00, 0xC7, 0x01}, "DCM archive cut short in pass 1"},
    RefusedCase{"ProEntries", ProWithEntries(10),
                "PRO image holds 10 entries, fewer than its 720 sectors"}),
    [](const testing::TestParamInfo<RefusedCase> &info) { return std::string(info.param.pName); });
// clang-format on

// An ATX image needs the full machine's drive: without -x it says so in one
// line and runs as -x (the caption names the full machine).
TEST_F(ProgramsTest, AnAtxImageImpliesTheFullMachine) {
    korvex_test::WriteFile("p.atx", korvex_test::AtxImage(0, {{}}));
    const ProgramRun run = RunKorvex({"--frames", "1", "p.atx"});
    EXPECT_EQ(run.lStatus, 0) << run.sErr;
    EXPECT_NE(run.sOut.find("p.atx: an ATX image needs the full machine's drive timing: running as "
                            "-x\n"),
              std::string::npos)
        << run.sOut;
    EXPECT_NE(run.sOut.find("p.atx: ATX disk image, 40 tracks of 18 sectors of 128 bytes, served "
                            "as the drive's head finds them (read-only)\n"),
              std::string::npos)
        << run.sOut;
    const ProgramRun full = RunKorvex({"-x", "--frames", "1", "p.atx"});
    EXPECT_EQ(full.sOut.find("running as -x"), std::string::npos) << "-x given: nothing to say";
}

TEST_F(ProgramsTest, FilesThatAreNoFilesAreRefusedWithoutWaiting) {
    ASSERT_EQ(mkdir("folder", 0755), 0);
    ASSERT_EQ(mkfifo("fifo", 0644), 0);
    // Sparse: one byte over the 16 MiB limit, never read.
    const int fd = open("big.atr", O_CREAT | O_WRONLY | O_TRUNC, 0644);
    ASSERT_GE(fd, 0);
    ASSERT_EQ(ftruncate(fd, 16 * 1024 * 1024 + 1), 0);
    close(fd);
    const struct {
        const char *pFile, *pLine;
    } aCases[] = {
        {"gone.xex", "gone.xex: not found"},
        {"fifo", "fifo: is a FIFO, not a regular file"},
        {"/dev/null", "/dev/null: is a device, not a regular file"},
        {"big.atr", "big.atr: is 16777217 bytes, over the limit of 16777216 bytes"},
        {"d1.atr", "d1.atr: not found"},  // named, so no longer the silent default
    };
    for (const auto &c : aCases) {
        const ProgramRun run = RunKorvex({"--frames", "1", c.pFile});
        EXPECT_EQ(run.lStatus, kStatusRefused) << c.pFile;
        EXPECT_EQ(run.sErr, std::string(c.pLine) + "\n");
    }
    // a folder is taken: D: serves its files
    const ProgramRun run = RunKorvex({"--frames", "1", "folder"});
    EXPECT_EQ(run.lStatus, 0);
    EXPECT_NE(run.sOut.find("folder: a folder, served as D:\n"), std::string::npos) << run.sOut;
    EXPECT_EQ(run.sErr, "");
}

TEST_F(ProgramsTest, MissingDefaultDiskIsASilentEmptyDrive) {
    const ProgramRun run = RunKorvex({"--frames", "1"});
    EXPECT_EQ(run.lStatus, 0);
    EXPECT_EQ(run.sErr, "");
}

TEST_F(ProgramsTest, LongFileNameIsCutInTheLine) {
    const std::string sName = std::string(200, 'x') + ".xex";
    const ProgramRun run = RunKorvex({"--frames", "1", sName});
    EXPECT_EQ(run.lStatus, kStatusRefused);
    EXPECT_EQ(run.sErr, std::string(28, 'x') + "..." + std::string(25, 'x') + ".xex: not found\n");
}

}  // namespace
