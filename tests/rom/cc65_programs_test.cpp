// cc65-compiled programs and S: graphics on the built-in system ROM: a C program built for
// the atari and the atarixl targets (tests/rom/programs/hello.c) is booted
// from a disk through a three-sector loader of the test's own
// (programs/xex_loader.s) and talks through stdio: printf to the screen,
// fgets from the keyboard. The atarixl build switches the OS ROM out and
// reaches the OS through its RAM stubs, interrupts included.
//
// The programs are built by tests/rom/CMakeLists.txt into
// <build>/tests/rom/programs, where support/test_programs.h reads them.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "media/atr_image.h"
#include "support/machine_fixture.h"
#include "support/test_programs.h"

namespace {

using korvex_test::MachineTest;
using korvex_test::ReadTestProgram;
using korvex_test::WriteFile;

// Loader in sectors 1-3 with the file length patched in, the file from
// sector 4 on, 128-byte sectors.
std::vector<uint8_t> ProgramDisk(const std::vector<uint8_t> &aLoader,
                                 const std::vector<uint8_t> &aXex) {
    std::vector<uint8_t> aData = aLoader;
    aData[9] = uint8_t(aXex.size());  // FileLen, after the JMP at offset 6
    aData[10] = uint8_t(aXex.size() >> 8);
    aData.insert(aData.end(), aXex.begin(), aXex.end());
    return korvex_atr::Image(aData, korvex_atr::SectorsFor(aData.size()) + 1);
}

class Cc65ProgramTest : public MachineTest, public testing::WithParamInterface<const char *> {};

TEST_P(Cc65ProgramTest, StdioWorksThroughCio) {
    const std::vector<uint8_t> aLoader = ReadTestProgram("xex_loader.bin");
    const std::vector<uint8_t> aXex = ReadTestProgram(std::string("hello_") + GetParam() + ".xex");
    ASSERT_EQ(aLoader.size(), 384u) << "xex_loader.bin not built (cl65 missing?)";
    ASSERT_GT(aXex.size(), 100u);
    WriteFile("prog.atr", ProgramDisk(aLoader, aXex));
    OpenMachineQuietly(0, "prog.atr");
    ASSERT_LE(RunUntilScreenHas("\nNAME?\n", 1000), 1000) << ScreenText();
    EXPECT_NE(ScreenText().find("HELLO FROM CC65"), std::string::npos);
    Type("bob\n");
    // cc65 sets SHFLOK to 0: lower case
    EXPECT_LE(RunUntilScreenHas("HI bob", 100), 100) << ScreenText();
    EXPECT_LE(RunUntilScreenHas("DONE", 100), 100) << ScreenText();
}

INSTANTIATE_TEST_SUITE_P(Targets, Cc65ProgramTest, testing::Values("atari", "atarixl"));

// cc65's graphics library (TGI, graphics-8 driver) opens its screen through
// S: and draws into it: two diagonals and a pixel read back.
TEST_F(Cc65ProgramTest, TgiDriverOpensGraphics8AndDraws) {
    const std::vector<uint8_t> aLoader = ReadTestProgram("xex_loader.bin");
    const std::vector<uint8_t> aXex = ReadTestProgram("tgi_lines_atari.xex");
    ASSERT_EQ(aLoader.size(), 384u) << "xex_loader.bin not built (cl65 missing?)";
    ASSERT_GT(aXex.size(), 100u);
    WriteFile("tgi.atr", ProgramDisk(aLoader, aXex));
    OpenMachineQuietly(0, "tgi.atr");
    uint8_t *m = Memory();
    for (int i = 0; i < 1000 && m[0x602] != 0x5A; i++) RunFrames(1);
    ASSERT_EQ(m[0x602], 0x5A);
    EXPECT_EQ(m[0x600], 0);  // no TGI error
    EXPECT_EQ(m[0x601], 1);  // the pixel reads back
    EXPECT_EQ(m[0x57], 8);   // DINDEX
    const uint16_t usScreen = uint16_t(m[0x58] | (m[0x59] << 8));
    EXPECT_EQ(m[usScreen] & 0x80, 0x80);                           // (0, 0) on a diagonal
    EXPECT_EQ(m[uint16_t(usScreen + 191 * 40)] & 0x80, 0x80);      // (0, 191)
    EXPECT_EQ(m[uint16_t(usScreen + 10 * 40 + 20)] & 0x80, 0x80);  // (160, 10)
}

// S: graphics modes (programs/graphics_boot.s): graphics 8 with the text
// window, a pixel put and read back, E: output in the window; graphics 7
// full screen, then E: output, which brings the text screen back.
class ScreenModeTest : public MachineTest {};

TEST_F(ScreenModeTest, GraphicsModesTextWindowAndBackToText) {
    const std::vector<uint8_t> aBoot = ReadTestProgram("graphics_boot.bin");
    ASSERT_EQ(aBoot.size(), 384u) << "graphics_boot.bin not built (cl65 missing?)";
    const std::vector<uint8_t> aImage = korvex_atr::Image(aBoot, 10);
    WriteFile("gr.atr", aImage);
    OpenMachineQuietly(0, "gr.atr");
    uint8_t *m = Memory();
    for (int i = 0; i < 200 && m[0x6FF] != 1; i++) RunFrames(1);
    ASSERT_EQ(m[0x6FF], 1);
    auto Word = [&](uint16_t us) { return uint16_t(m[us] | (m[us + 1] << 8)); };

    // graphics 8 + text window: 160 rows of 40 bytes; the 4 KiB boundary
    // falls on a row start; text window at RAMTOP x 256 - 160.
    EXPECT_EQ(m[0x600], 1);
    EXPECT_EQ(m[0x601], 8);
    const uint16_t usScreen = Word(0x602), usDl = Word(0x604), usText = Word(0x606);
    EXPECT_EQ(usText, 0xC000 - 160);
    EXPECT_LE(usScreen + 160 * 40, usText);
    EXPECT_EQ((0xB000 - usScreen) % 40, 0) << std::hex << usScreen;
    EXPECT_EQ(usDl & 0xFC00, (usDl + 160 + 16) & 0xFC00) << "display list crosses 1 KiB";
    std::vector<uint8_t> aExpect = {
        0x70, 0x70, 0x70, 0x4F, uint8_t(usScreen), uint8_t(usScreen >> 8)};
    for (int r = 1; r < 160; r++) {
        const uint16_t usRow = uint16_t(usScreen + 40 * r);
        if ((usRow & 0x0FFF) == 0) {
            aExpect.insert(aExpect.end(), {0x4F, 0x00, uint8_t(usRow >> 8)});
        } else {
            aExpect.push_back(0x0F);
        }
    }
    aExpect.insert(aExpect.end(), {0x42, uint8_t(usText), uint8_t(usText >> 8), 0x02, 0x02, 0x02,
                                   0x41, uint8_t(usDl), uint8_t(usDl >> 8)});
    for (size_t i = 0; i < aExpect.size(); i++)
        ASSERT_EQ(m[usDl + i], aExpect[i]) << "display list byte " << i;

    // the pixel at row 10, column 100: byte 12 of the row, bit 3
    EXPECT_EQ(m[0x608], 1);
    EXPECT_EQ(m[0x609], 1);  // read back
    EXPECT_EQ(m[0x60A], 1);
    // E: in the window; the graphics cursor and mode kept
    EXPECT_EQ(m[0x60B], 1);
    EXPECT_EQ(m[0x60C], 8);
    EXPECT_EQ(m[0x60D], 10);

    // graphics 7 full screen, colour 3 in the first pixel
    EXPECT_EQ(m[0x610], 1);
    EXPECT_EQ(m[0x611], 24);  // no text window
    EXPECT_EQ(m[0x612], 0xC0);
    // E: output brought the text screen back
    EXPECT_EQ(m[0x613], 1);
    EXPECT_EQ(m[0x614], 0);
    EXPECT_EQ(Word(0x58), 0xBC40);
    const uint16_t usLine = 0xBC40 + 2;
    const char *pText = "TEXT AGAIN";
    for (int i = 0; pText[i]; i++) EXPECT_EQ(m[usLine + i], uint8_t(pText[i] - 0x20)) << i;
    // graphics 8 below APPMHI $B000: refused, the text screen stays
    EXPECT_EQ(m[0x618], 147);
    EXPECT_EQ(m[0x619], 0);
    EXPECT_EQ(Word(0x58), 0xBC40);
}

// cc65's 130XE extended-memory driver (atr130.emd, linked into
// programs/emd_banks.c) finds the 130XE's 256 pages of 256 bytes with
// --memory 128, writes a pattern of its own into each and reads every one
// back; on the 64 KiB full machine it finds no banks.
TEST_F(Cc65ProgramTest, The130XeDriverReadsBackEveryPage) {
    const std::vector<uint8_t> aLoader = ReadTestProgram("xex_loader.bin");
    const std::vector<uint8_t> aXex = ReadTestProgram("emd_banks_atari.xex");
    ASSERT_EQ(aLoader.size(), 384u) << "xex_loader.bin not built (cl65 missing?)";
    ASSERT_GT(aXex.size(), 100u);
    WriteFile("prog.atr", ProgramDisk(aLoader, aXex));
    OpenMachineQuietly(AtariDescribe(AtariMemoryFlag(AtariMemoryLayout::k130Xe)), 0, "prog.atr");
    ASSERT_LE(RunUntilScreenHas("PAGES 256", 1000), 1000) << ScreenText();
    EXPECT_LE(RunUntilScreenHas("ALL 256 PAGES READ BACK", 1500), 1500) << ScreenText();

    OpenMachineQuietly(kAtariFlagFullMachine, "prog.atr");
    EXPECT_LE(RunUntilScreenHas("NO DRIVER", 1000), 1000) << ScreenText();
}

}  // namespace
