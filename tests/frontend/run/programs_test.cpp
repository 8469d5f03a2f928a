// Programs as people have them, started with korvex-run on the built-in
// system ROM: cc65 programs of our own (programs/show.c, built for the
// atari and atarixl targets and as cartridges) started directly from the
// file, checked through the screen text and the screenshot's pixels; and
// every kind of input korvex-run refuses, with its one line and status 2.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <png.h>
#include <sys/stat.h>
#include <unistd.h>

#include <set>
#include <string>
#include <vector>

#include "machine/palette.h"
#include "support/atr_image.h"
#include "support/machine_fixture.h"
#include "support/run_program.h"

namespace {

using korvex_test::ProgramRun;

#ifndef KORVEX_RUN_PROGRAM
#define KORVEX_RUN_PROGRAM "korvex-run"
#endif
#ifndef KORVEX_RUN_PROGRAMS
#define KORVEX_RUN_PROGRAMS "."
#endif

constexpr int kStatusRefused = 2;

ProgramRun RunKorvex(const std::vector<std::string> &aArgs) {
    return korvex_test::RunProgramHere(KORVEX_RUN_PROGRAM, aArgs, 60);
}

// A built program copied into the working directory under its own name, so
// that the line korvex-run prints names it briefly.
std::vector<uint8_t> BuiltProgram(const std::string &sName) {
    const std::string s =
        korvex_test::ReadWholeFile(std::string(KORVEX_RUN_PROGRAMS) + "/" + sName);
    return std::vector<uint8_t>(s.begin(), s.end());
}

struct Picture {
    uint32_t lWidth = 0, lHeight = 0;
    std::vector<uint8_t> aRgb;
    bool IsColour(uint32_t x, uint32_t y, uint8_t cColour) const {
        const uint8_t *p = &aRgb[(size_t(y) * lWidth + x) * 3];
        const SDL_Color &c = m_aAtariColors[cColour];
        return p[0] == c.r && p[1] == c.g && p[2] == c.b;
    }
    uint32_t Rgb(uint32_t x, uint32_t y) const {
        const uint8_t *p = &aRgb[(size_t(y) * lWidth + x) * 3];
        return uint32_t(p[0]) << 16 | uint32_t(p[1]) << 8 | p[2];
    }
};

bool ReadPng(const char *pPath, Picture *pPicture) {
    png_image image{};
    image.version = PNG_IMAGE_VERSION;
    if (!png_image_begin_read_from_file(&image, pPath)) return false;
    image.format = PNG_FORMAT_RGB;
    pPicture->lWidth = image.width;
    pPicture->lHeight = image.height;
    pPicture->aRgb.resize(PNG_IMAGE_SIZE(image));
    return png_image_finish_read(&image, nullptr, pPicture->aRgb.data(), 0, nullptr) != 0;
}

class ProgramsTest : public testing::Test {
protected:
    void SetUp() override { Atari_BuildPalette(); }
    korvex_test::TempWorkDir m_dir;
};

// --- cc65 programs started from their files ----------------------------------

struct StartCase {
    const char *pFile;
    const char *pText;  // the line the program prints
    const char *pKind;  // the start of what korvex-run says the file is
};

class StartTest : public ProgramsTest, public testing::WithParamInterface<StartCase> {};

TEST_P(StartTest, Cc65ProgramPrintsAndColoursTheBorder) {
    const StartCase &c = GetParam();
    const std::vector<uint8_t> aProgram = BuiltProgram(c.pFile);
    ASSERT_GT(aProgram.size(), 1000u) << c.pFile << " not built (cl65 missing?)";
    korvex_test::WriteFile(c.pFile, aProgram);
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
    std::set<uint32_t> aColours;
    for (uint32_t x = 48; x < 200; x++) {
        for (uint32_t y = 24; y < 32; y++) aColours.insert(shot.Rgb(x, y));
    }
    EXPECT_EQ(aColours.size(), 2u) << "text on the background in the first row";
}

// clang-format off
INSTANTIATE_TEST_SUITE_P(Files, StartTest, testing::Values(
    StartCase{"show_atari.xex", "SHOWN BY CC65 AS ATARI", "executable, "},
    StartCase{"show_atarixl.xex", "SHOWN BY CC65 AS ATARIXL", "executable, "}),
    [](const testing::TestParamInfo<StartCase> &info) {
        std::string s = info.param.pFile;
        return s.substr(0, s.find('.'));
    });
// clang-format on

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

// clang-format off
INSTANTIATE_TEST_SUITE_P(Inputs, RefusedTest, testing::Values(
    RefusedCase{"Empty", {}, "is empty"},
    RefusedCase{"Unknown", std::vector<uint8_t>(1000, 0x41),
                "is not a disk image (ATR, XFD), an executable or a cartridge image (1000 bytes)"},
    RefusedCase{"AtrSectorSize", AtrHeader(300, 16),
                "ATR header gives a sector size of 300 bytes (128, 256 or 512 expected)"},
    RefusedCase{"AtrNoSize", AtrHeader(128, 0), "ATR header gives an image size of 0 bytes"},
    RefusedCase{"ExecutableEndBeforeStart", {0xFF, 0xFF, 0x00, 0x30, 0x00, 0x2F, 0x60},
                "segment 1 ($3000-$2F00) ends before it starts"},
    RefusedCase{"ExecutablePastTheFile", {0xFF, 0xFF, 0x00, 0x30, 0x10, 0x30, 0x60},
                "segment 1 ($3000-$3010) runs past the end of the file: 17 bytes wanted, 1 left"},
    RefusedCase{"ExecutableOverTheLoader", {0xFF, 0xFF, 0x00, 0x08, 0x00, 0x08, 0x60},
                "segment 1 ($0800-$0800) would load over the loader at $0700-$087F"}),
    [](const testing::TestParamInfo<RefusedCase> &info) { return std::string(info.param.pName); });
// clang-format on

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
        {"folder", "folder: is a directory, not a file"},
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
