// The demo disk as a newcomer runs it, headless: korvex-run boots
// demo/demo.atr with the built-in system ROM (an empty working directory),
// switches pages with SELECT (host F3), pauses the animation with START (F4),
// and the tests check the pictures pixel by pixel against what the display
// rules make of the demo's registers and screen data:
//
//   surface x = 32 + 4 * cycle; normal playfield x = 96..415 (narrow
//   128..383, wide 64..447); scan lines of a mode line from the mode's height;
//   hi-res pixels: 1 = COLPF2 hue with COLPF1 luminance, 0 = COLPF2;
//   mode 4 values 0-3 = COLBK, COLPF0-2 (COLPF3 for inverse characters).
//
// Values that move (raster phase, scroll registers) are read from the demo's
// own screen text after it has been paused, and the expected pixels are
// computed from them. Colours are compared as the palette's RGB of the
// expected colour value, so a failure names the value that should be there.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <regex>
#include <string>
#include <vector>

#include "support/machine_fixture.h"
#include "support/picture.h"
#include "support/run_program.h"
#include "video/palette.h"

namespace {

constexpr int kWidth = 456;  // --full screenshots: the whole frame surface
constexpr int kHeight = 312;
constexpr int kFramesToLoad = 300;  // boot plus the second stage, generously
constexpr int kPageGap = 10;        // frames between SELECT presses

struct DemoRun {
    int lStatus = -1000;        // exit status; -1000 when it did not exit normally
    std::string sText;          // standard output: the screen text
    std::vector<uint8_t> aRgb;  // kWidth x kHeight x 3 when a screenshot was asked for
};

// korvex-run on the demo disk in the current (empty) working directory.
DemoRun RunDemo(std::vector<std::string> aArgs, bool bScreenshot) {
    if (bScreenshot) {
        aArgs.insert(aArgs.end(), {"--screenshot", "shot.png", "--full"});
    }
    aArgs.push_back(korvex_test::DemoDiskPath());
    remove("shot.png");
    DemoRun run;
    const korvex_test::ProgramRun program =
        korvex_test::RunProgramHere(korvex_test::KorvexRunPath(), aArgs, 120);
    run.lStatus = program.lStatus;
    run.sText = program.sOut;
    if (bScreenshot) {
        korvex_test::Picture shot;
        if (korvex_test::ReadPng("shot.png", &shot) && shot.lWidth == uint32_t(kWidth) &&
            shot.lHeight == uint32_t(kHeight))
            run.aRgb = std::move(shot.aRgb);
    }
    return run;
}

// Key script: SELECT pressed lPage times from frame kFramesToLoad on, then
// START (pause) once, then lSettle frames more.
std::vector<std::string> PageScript(int lPage, bool bPause, int lSettle = 20) {
    std::vector<std::string> aArgs;
    int lFrame = kFramesToLoad;
    for (int i = 0; i < lPage; i++, lFrame += kPageGap) {
        aArgs.push_back("--key");
        aArgs.push_back(std::to_string(lFrame) + ":f3");
    }
    if (bPause) {
        aArgs.push_back("--key");
        aArgs.push_back(std::to_string(lFrame) + ":f4");
        lFrame += kPageGap;
    }
    aArgs.push_back("--frames");
    aArgs.push_back(std::to_string(lFrame + lSettle));
    aArgs.push_back("--screen-text");
    return aArgs;
}

// First hexadecimal number after sLabel in the screen text, or -1.
int HexAfter(const std::string &sText, const std::string &sLabel) {
    std::smatch m;
    if (!std::regex_search(sText, m, std::regex(sLabel + " *\\$?([0-9A-F]+)"))) return -1;
    return int(std::stoul(m[1].str(), nullptr, 16));
}

// Screen rows of a display list: the first scan line of each entry, from the
// heights of the entries in display-list order, starting at line 8.
std::vector<int> RowStarts(const std::vector<int> &aHeights) {
    std::vector<int> aStarts;
    int y = 8;
    for (int h : aHeights) {
        aStarts.push_back(y);
        y += h;
    }
    return aStarts;
}

class DemoTest : public ::testing::Test {
protected:
    // Checks surface pixel (x, y) against machine colour value c.
    ::testing::AssertionResult IsColour(const DemoRun &run, int x, int y, uint8_t c) const {
        if (run.aRgb.empty()) return ::testing::AssertionFailure() << "no screenshot";
        const uint8_t *p = &run.aRgb[(size_t(y) * kWidth + x) * 3];
        const AtariColor &want = Atari_Palette(AtariVideoStandard::kPal)[c];
        if (p[0] == want.r && p[1] == want.g && p[2] == want.b)
            return ::testing::AssertionSuccess();
        // Name the colour value the pixel has, when it has one.
        int lHave = -1;
        for (int i = 0; i < 256; i++) {
            if (Atari_Palette(AtariVideoStandard::kPal)[i].r == p[0] &&
                Atari_Palette(AtariVideoStandard::kPal)[i].g == p[1] &&
                Atari_Palette(AtariVideoStandard::kPal)[i].b == p[2]) {
                lHave = i;
                break;
            }
        }
        char aMessage[160];
        snprintf(aMessage, sizeof aMessage,
                 "pixel (%d, %d) is colour $%02X (rgb %02X%02X%02X), expected $%02X", x, y,
                 unsigned(lHave), p[0], p[1], p[2], c);
        return ::testing::AssertionFailure() << aMessage;
    }
    // Every pixel of a box [x0, x1) x [y0, y1) is colour c.
    ::testing::AssertionResult IsBox(const DemoRun &run, int x0, int x1, int y0, int y1,
                                     uint8_t c) const {
        for (int y = y0; y < y1; y++) {
            for (int x = x0; x < x1; x++) {
                auto result = IsColour(run, x, y, c);
                if (!result) return result;
            }
        }
        return ::testing::AssertionSuccess();
    }
    // Colour value of pixel (x, y), -1 when the RGB is no palette entry.
    int ColourAt(const DemoRun &run, int x, int y) const {
        const uint8_t *p = &run.aRgb[(size_t(y) * kWidth + x) * 3];
        for (int i = 0; i < 256; i++) {
            if (Atari_Palette(AtariVideoStandard::kPal)[i].r == p[0] &&
                Atari_Palette(AtariVideoStandard::kPal)[i].g == p[1] &&
                Atari_Palette(AtariVideoStandard::kPal)[i].b == p[2]) {
                return i;
            }
        }
        return -1;
    }

    korvex_test::TempWorkDir m_dir;
};

// Colours of the demo's pages (COLPF0-3, COLBK), as its page table sets them.
struct PageColours {
    uint8_t cPf0, cPf1, cPf2, cPf3, cBk;
    uint8_t HiresOne() const { return uint8_t((cPf2 & 0xF0) | (cPf1 & 0x0F)); }
};
constexpr PageColours kTextColours{0x28, 0xCA, 0x94, 0x46, 0x00};
constexpr PageColours kBitmapColours{0x46, 0xCE, 0x84, 0x1A, 0x00};
constexpr uint8_t kBitmapPm[4] = {0x04, 0x28, 0x58, 0xB8};
constexpr PageColours kRasterColours{0x28, 0x0C, 0x94, 0x46, 0x00};
constexpr PageColours kScrollColours{0x2A, 0x0E, 0x74, 0x46, 0x00};

// Normal-width character column c of a 40-column line starts at this x.
constexpr int Col(int c) { return 96 + 8 * c; }

TEST_F(DemoTest, BootsToTheFirstPageWithinTwoSeconds) {
    DemoRun run =
        RunDemo({"--frames", "100", "--until-text", "TEXT MODES", "--screen-text"}, false);
    EXPECT_EQ(run.lStatus, 0) << "page 1 not on screen after 100 frames; screen:\n" << run.sText;
    EXPECT_NE(run.sText.find("KORVEX DEMO  1/8"), std::string::npos) << run.sText;
}

TEST_F(DemoTest, SecondStageLoadsWithinSixSeconds) {
    DemoRun run = RunDemo({"--frames", std::to_string(kFramesToLoad), "--until-text",
                           "F3 SELECT: NEXT PAGE", "--screen-text"},
                          false);
    EXPECT_EQ(run.lStatus, 0) << "pages 2-8 not loaded after " << kFramesToLoad
                              << " frames; screen:\n"
                              << run.sText;
}

// SELECT while pages 2-8 are still loading is kept and acted on once they are in.
TEST_F(DemoTest, SelectWhileLoadingTurnsThePageOnceLoaded) {
    DemoRun run = RunDemo(
        {"--key", "90:f3:10", "--frames", std::to_string(kFramesToLoad), "--screen-text"}, false);
    ASSERT_EQ(run.lStatus, 0);
    EXPECT_NE(run.sText.find("KORVEX DEMO  2/8  BITMAP MODES"), std::string::npos) << run.sText;
}

// Page 1: one line per character mode and per playfield width.
TEST_F(DemoTest, TextPageDrawsEachCharacterModeAndWidth) {
    DemoRun run = RunDemo(PageScript(0, false), true);
    ASSERT_EQ(run.lStatus, 0);
    ASSERT_FALSE(run.aRgb.empty());
    ASSERT_NE(run.sText.find("TEXT MODES"), std::string::npos) << run.sText;
    const PageColours &k = kTextColours;
    // 24 blank, title, 4 blank, mode 2, 2, mode 3, 2, mode 4, 2, mode 5, 2,
    // mode 6, 2, mode 7, 2, narrow, 2, normal, 2, wide.
    const std::vector<int> y =
        RowStarts({24, 8, 4, 8, 2, 10, 2, 8, 2, 16, 2, 8, 2, 16, 2, 8, 2, 8, 2, 8});
    const int yTitle = y[1], yMode2 = y[3], yMode3 = y[5], yMode4 = y[7], yMode5 = y[9];
    const int yMode6 = y[11], yMode7 = y[13], yNarrow = y[15], yNormal = y[17], yWide = y[19];

    // Title bar: inverse spaces at both ends, border outside.
    EXPECT_TRUE(IsBox(run, Col(0), Col(1), yTitle, yTitle + 8, k.HiresOne()));
    EXPECT_TRUE(IsBox(run, Col(39), Col(40), yTitle, yTitle + 8, k.HiresOne()));
    EXPECT_TRUE(IsBox(run, 60, 96, yTitle, yTitle + 8, k.cBk));
    // Mode 2: a space is COLPF2.
    EXPECT_TRUE(IsBox(run, Col(39), Col(40), yMode2, yMode2 + 8, k.cPf2));
    // Mode 3, 10 rows: upper case "M" (column 1) has blank rows 8-9; inverse
    // upper case "I" (column 26) has them solid; lower case "r" (column 12)
    // has blank rows 0-1 and inverse lower case "g" (column 34) solid ones.
    EXPECT_TRUE(IsBox(run, Col(1), Col(2), yMode3 + 8, yMode3 + 10, k.cPf2));
    EXPECT_TRUE(IsBox(run, Col(26), Col(27), yMode3 + 8, yMode3 + 10, k.HiresOne()));
    EXPECT_TRUE(IsBox(run, Col(12), Col(13), yMode3, yMode3 + 2, k.cPf2));
    EXPECT_TRUE(IsBox(run, Col(34), Col(35), yMode3, yMode3 + 2, k.HiresOne()));
    // The stem of "p" (column 20, pixels 1-2) goes on below the baseline:
    // its glyph rows 0-1 show on scan lines 8-9, and nothing beside it.
    EXPECT_TRUE(IsBox(run, Col(20) + 1, Col(20) + 3, yMode3 + 7, yMode3 + 10, k.HiresOne()));
    EXPECT_TRUE(IsBox(run, Col(20) + 3, Col(21), yMode3 + 7, yMode3 + 10, k.cPf2));
    // Modes 4 and 5: the demo's colour blocks (pixel values 1, 2, 3 and 3 of
    // an inverse character) at columns 9-12.
    for (int yRow : {yMode4, yMode5}) {
        const int lLines = yRow == yMode4 ? 8 : 16;
        EXPECT_TRUE(IsBox(run, Col(9), Col(10), yRow, yRow + lLines, k.cPf0));
        EXPECT_TRUE(IsBox(run, Col(10), Col(11), yRow, yRow + lLines, k.cPf1));
        EXPECT_TRUE(IsBox(run, Col(11), Col(12), yRow, yRow + lLines, k.cPf2));
        EXPECT_TRUE(IsBox(run, Col(12), Col(13), yRow, yRow + lLines, k.cPf3));
    }
    // Modes 6 and 7: 16-pixel characters; solid blocks with colour bits
    // 00-11 at columns 8-11 show COLPF0-3; a space shows COLBK.
    for (int yRow : {yMode6, yMode7}) {
        const int lLines = yRow == yMode6 ? 8 : 16;
        const uint8_t aColour[4] = {k.cPf0, k.cPf1, k.cPf2, k.cPf3};
        for (int i = 0; i < 4; i++) {
            EXPECT_TRUE(
                IsBox(run, 96 + 16 * (8 + i), 96 + 16 * (9 + i), yRow, yRow + lLines, aColour[i]))
                << "mode " << (yRow == yMode6 ? 6 : 7) << " block " << i;
        }
        EXPECT_TRUE(IsBox(run, 96, 112, yRow, yRow + lLines, k.cBk));
    }
    // Widths: the playfield (spaces at both ends, COLPF2) and the border.
    struct Width {
        int y, x0, x1;
        const char *pName;
    };
    for (const Width &w : {Width{yNarrow, 128, 384, "narrow"}, Width{yNormal, 96, 416, "normal"},
                           Width{yWide, 64, 448, "wide"}}) {
        EXPECT_TRUE(IsBox(run, w.x0 - 4, w.x0, w.y, w.y + 8, k.cBk)) << w.pName;
        EXPECT_TRUE(IsBox(run, w.x0, w.x0 + 8, w.y, w.y + 8, k.cPf2)) << w.pName;
        EXPECT_TRUE(IsBox(run, w.x1 - 8, w.x1, w.y, w.y + 8, k.cPf2)) << w.pName;
        EXPECT_TRUE(IsBox(run, w.x1, w.x1 + 4, w.y, w.y + 8, k.cBk)) << w.pName;
    }
}

// Page 2: the map-mode bands; byte j of mode line i holds pattern[(i + j) & mask].
TEST_F(DemoTest, BitmapPageDrawsEachMapModeAndTheGtiaModes) {
    DemoRun run = RunDemo(PageScript(1, false), true);
    ASSERT_EQ(run.lStatus, 0);
    ASSERT_FALSE(run.aRgb.empty());
    ASSERT_NE(run.sText.find("BITMAP MODES"), std::string::npos) << run.sText;
    const PageColours &k = kBitmapColours;
    const uint8_t aFour[4] = {k.cBk, k.cPf0, k.cPf1, k.cPf2};  // 2-bit pixel values

    // 16 blank, title, 1, then per map-mode band: label 8, band 8, 1 blank;
    // per GTIA band: label 8, 1 blank (its DLI), band 8, 1 blank.
    const int yFirstLabel = 8 + 16 + 8 + 1;
    auto BandTop = [&](int n) {
        return n < 8 ? yFirstLabel + 17 * n + 8 : yFirstLabel + 17 * 8 + 18 * (n - 8) + 9;
    };
    struct Band {
        int lMode, lBytes, lMlLines;
    };  // bytes per line, scan lines per mode line
    const Band aBands[] = {{8, 10, 8},   {9, 10, 4},   {0xA, 20, 4}, {0xB, 20, 2},
                           {0xC, 20, 1}, {0xD, 40, 2}, {0xE, 40, 1}, {0xF, 40, 1}};
    for (int n = 0; n < 8; n++) {
        const Band &b = aBands[n];
        const int lBytePixels = 320 / b.lBytes;
        for (int lLine = 0; lLine < 8; lLine++) {
            const int yy = BandTop(n) + lLine;
            const int i = lLine / b.lMlLines;
            for (int x = 96; x < 416; x++) {
                const int j = (x - 96) / lBytePixels;
                uint8_t cWant;
                if (b.lMode == 0xF) {
                    const uint8_t cByte = ((i + j) & 1) ? 0xAA : 0x55;
                    const int lBit = 7 - (x - 96) % 8;
                    cWant = (cByte >> lBit) & 1 ? k.HiresOne() : k.cPf2;
                } else if (b.lMode == 9 || b.lMode == 0xB || b.lMode == 0xC) {
                    cWant = ((i + j) & 1) ? k.cPf0 : k.cBk;  // bytes $00 / $FF
                } else {
                    cWant = aFour[(i + j) & 3];  // bytes $00 $55 $AA $FF
                }
                auto result = IsColour(run, x, yy, cWant);
                ASSERT_TRUE(result)
                    << "mode " << std::hex << b.lMode << " line " << std::dec << lLine;
            }
        }
        EXPECT_TRUE(IsBox(run, 60, 96, BandTop(n), BandTop(n) + 8, k.cBk))
            << "border of band " << n;
    }
    // Mode F under PRIOR $40, $80, $C0: nibble k of a line is value k / 5.
    const uint8_t aNine[16] = {
        kBitmapPm[0], kBitmapPm[1], kBitmapPm[2], kBitmapPm[3], k.cPf0, k.cPf1, k.cPf2, k.cPf3,
        k.cBk,        k.cBk,        k.cBk,        k.cBk,        k.cPf0, k.cPf1, k.cPf2, k.cPf3};
    for (int g = 0; g < 3; g++) {
        const uint8_t cBk = g == 0 ? 0x70 : g == 1 ? 0x00 : 0x08;  // COLBK the demo's DLI sets
        for (int lLine = 0; lLine < 8; lLine++) {
            const int yy = BandTop(8 + g) + lLine;
            for (int x = 96; x < 416; x++) {
                const int n = (x - 96) / 4 / 5;
                uint8_t cWant;
                if (g == 0)
                    cWant = uint8_t(n | cBk);
                else if (g == 1)
                    cWant = aNine[n];
                else
                    cWant = n == 0 ? uint8_t(cBk & 0xF0) : uint8_t((n << 4) | cBk);
                auto result = IsColour(run, x, yy, cWant);
                ASSERT_TRUE(result) << "GTIA mode " << g + 1 << " line " << lLine;
            }
        }
        const uint8_t cBorder = g == 0 ? cBk : g == 1 ? kBitmapPm[0] : uint8_t(cBk & 0xF0);
        EXPECT_TRUE(IsBox(run, 60, 96, BandTop(8 + g), BandTop(8 + g) + 8, cBorder))
            << "GTIA border " << g + 1;
        // The label and blank line above and the blank line below are under PRIOR 0.
        EXPECT_TRUE(IsBox(run, Col(39), Col(40), BandTop(8 + g) - 9, BandTop(8 + g) - 1, k.cPf2));
        EXPECT_TRUE(IsBox(run, 60, 420, BandTop(8 + g) - 1, BandTop(8 + g), k.cBk));
        EXPECT_TRUE(IsBox(run, 60, 420, BandTop(8 + g) + 8, BandTop(8 + g) + 9, k.cBk));
    }
}

// Page 3: colours from display-list interrupts, from WSYNC on every line, and
// changed in the middle of a line at a cycle that moves from line to line.
TEST_F(DemoTest, RasterPageChangesColoursByRowLineAndCycle) {
    DemoRun run = RunDemo(PageScript(2, true), true);
    ASSERT_EQ(run.lStatus, 0);
    ASSERT_FALSE(run.aRgb.empty());
    const int p = HexAfter(run.sText, "PHASE");
    ASSERT_GE(p, 0) << run.sText;
    const PageColours &k = kRasterColours;
    // 16 blank, title, then a DLI line (1 blank) before each of rows 1-7,
    // one before the 64 WSYNC lines, row 8, one before the 48 split lines.
    const std::vector<int> y =
        RowStarts({16, 8, 1, 8, 1, 8, 1, 8, 1, 8, 1, 8, 1, 8, 1, 8, 1, 64, 8, 1, 48});
    for (int r = 1; r <= 6; r++) {
        const uint8_t cWant = uint8_t((((r - 1 + (p >> 2)) & 15) << 4) | 4);
        EXPECT_TRUE(IsBox(run, Col(39), Col(40), y[1 + 2 * r], y[1 + 2 * r] + 8, cWant))
            << "DLI row " << r;
        EXPECT_TRUE(IsBox(run, 60, 420, y[2 * r], y[2 * r] + 1, k.cBk))
            << "DLI line above row " << r;
    }
    EXPECT_TRUE(IsBox(run, Col(39), Col(40), y[15], y[15] + 8, k.cPf2)) << "row after the DLI rows";

    // WSYNC kernel: line i is bar colour (i + p) & 63: four bars of 16 lines,
    // luminance 0, 2 .. 14, 14 .. 0 in hues 2, 5, 9, C.
    const uint8_t aHue[4] = {0x20, 0x50, 0x90, 0xC0};
    for (int i = 0; i < 64; i++) {
        const int b = (i + p) & 63;
        const int lStep = b & 15;
        const uint8_t cWant = uint8_t(aHue[b >> 4] | 2 * (lStep < 8 ? lStep : 15 - lStep));
        ASSERT_TRUE(IsBox(run, 60, 420, y[17] + i, y[17] + i + 1, cWant)) << "WSYNC line " << i;
    }
    EXPECT_TRUE(IsBox(run, 60, 420, y[16], y[16] + 1, k.cBk)) << "line before the WSYNC lines";
    EXPECT_TRUE(IsBox(run, 60, 96, y[18], y[18] + 8, k.cBk)) << "border after the WSYNC lines";

    // Split kernel: left $96, right $2A; the change moves by 4 pixels per
    // cycle of delay, d = 6 + t + t / 2 with t the triangle of (j + p) & 63.
    auto Delay = [&](int j) {
        const int t0 = (j + p) & 63;
        const int t = t0 < 32 ? t0 : 63 - t0;
        return 6 + t + t / 2;
    };
    int x0 = -1;
    for (int j = 0; j < 48; j++) {
        const int yy = y[20] + j;
        int x = 60;
        while (x < 420 && ColourAt(run, x, yy) == 0x96) x++;
        ASSERT_LT(x, 420) << "no colour change on split line " << j;
        ASSERT_TRUE(IsBox(run, x, 420, yy, yy + 1, 0x2A))
            << "right of the change on split line " << j;
        EXPECT_EQ((x - 32) % 4, 0)
            << "change not on a cycle boundary on split line " << j << " at x " << x;
        if (j == 0) {
            x0 = x;
            EXPECT_GT(x, 88) << "the change lies left of the visible picture";
        } else {
            EXPECT_EQ(x - x0, 4 * (Delay(j) - Delay(0))) << "split line " << j;
        }
    }
}

// Page 4: the marquee moves by HSCROL colour clocks; the window by VSCROL lines.
TEST_F(DemoTest, ScrollPageShowsTheFineScrollRegisters) {
    DemoRun run = RunDemo(PageScript(3, true), true);
    ASSERT_EQ(run.lStatus, 0);
    ASSERT_FALSE(run.aRgb.empty());
    const int h = HexAfter(run.sText, "HSCROL");
    const int v = HexAfter(run.sText, "VSCROL");
    const int w = HexAfter(run.sText, "ROW \\$");
    ASSERT_TRUE(h >= 0 && h < 8 && v >= 0 && v < 8 && w >= 0 && w < 16) << run.sText;
    const PageColours &k = kScrollColours;
    // 16 blank, title, 4, label, 4, marquee (mode 7), 4, label, 4, window.
    const std::vector<int> y = RowStarts({16, 8, 4, 8, 4, 16, 4, 8, 4});
    const int yMarquee = y[5], yWindow = y.back() + 4;

    // Marquee: a scrolled line shows a wide playfield moved right by HSCROL
    // colour clocks, so character cells start at x = 64 + 2 * HSCROL + 16 n.
    // The solid markers (COLPF3) fill whole cells.
    const int lCell0 = 64 + 2 * h;
    int lMarkers = 0;
    for (int x = 89; x < 423; x++) {
        const bool bIn = ColourAt(run, x, yMarquee) == k.cPf3;
        const bool bWasIn = ColourAt(run, x - 1, yMarquee) == k.cPf3;
        if (bIn && !bWasIn) {
            EXPECT_EQ((x - lCell0) % 16, 0) << "marker starts at x " << x << " with HSCROL " << h;
            if (x + 16 <= 423) {
                EXPECT_TRUE(IsBox(run, x, x + 16, yMarquee, yMarquee + 16, k.cPf3))
                    << "marker at " << x;
                lMarkers++;
            }
        }
    }
    EXPECT_GT(lMarkers, 0) << "no marker in the marquee";

    // Window: 49 lines; text row t = ROW + (line + VSCROL) / 8, with a solid
    // cell in column 0 on even rows.
    for (int lLine = 0; lLine < 49; lLine++) {
        const int t = w + (lLine + v) / 8;
        const uint8_t cWant = (t & 1) == 0 ? k.HiresOne() : k.cPf2;
        ASSERT_TRUE(IsBox(run, Col(0), Col(1), yWindow + lLine, yWindow + lLine + 1, cWant))
            << "window line " << lLine << " (VSCROL " << v << ", ROW " << w << ")";
    }
    EXPECT_TRUE(IsBox(run, Col(0), Col(40), yWindow - 1, yWindow, k.cBk))
        << "line above the window";
    EXPECT_TRUE(IsBox(run, Col(0), Col(40), yWindow + 49, yWindow + 50, k.cBk))
        << "line below the window";
}

// The pages move while not paused.
TEST_F(DemoTest, AnimationRunsUntilPaused) {
    DemoRun a = RunDemo(PageScript(3, false, 20), false);
    DemoRun b = RunDemo(PageScript(3, false, 23), false);
    ASSERT_EQ(a.lStatus, 0);
    ASSERT_EQ(b.lStatus, 0);
    EXPECT_NE(HexAfter(a.sText, "HSCROL"), HexAfter(b.sText, "HSCROL")) << a.sText << b.sText;
}

// Page 5: what was typed or held shows in the readouts.
TEST_F(DemoTest, InputPageShowsKeysConsoleJoystickAndTrigger) {
    const int lStart = kFramesToLoad + 4 * kPageGap + 10;
    std::vector<std::string> aArgs = PageScript(4, false, 0);
    aArgs.insert(
        aArgs.end(),
        {"--type", std::to_string(lStart) + ":A", "--key", std::to_string(lStart + 10) + ":f4:40",
         "--key", std::to_string(lStart + 10) + ":f2:40", "--key",
         std::to_string(lStart + 10) + ":up:40", "--key", std::to_string(lStart + 10) + ":left:40",
         "--key", std::to_string(lStart + 10) + ":left alt:40", "--frames",
         std::to_string(lStart + 30)});
    DemoRun run = RunDemo(aArgs, false);
    ASSERT_EQ(run.lStatus, 0);
    const std::string &s = run.sText;
    ASSERT_NE(s.find("INPUT"), std::string::npos) << s;
    EXPECT_EQ(HexAfter(s, "KBCODE\\):"), 0x7F) << s;  // A with shift
    EXPECT_NE(s.find("KEY A"), std::string::npos) << s;
    EXPECT_NE(s.find("SHIFT BIT:  YES"), std::string::npos) << s;
    EXPECT_NE(s.find("CONTROL BIT: NO"), std::string::npos) << s;
    EXPECT_NE(s.find("START  (F4): YES"), std::string::npos) << s;
    EXPECT_NE(s.find("SELECT (F3): NO"), std::string::npos) << s;
    EXPECT_NE(s.find("OPTION (F2): YES"), std::string::npos) << s;
    EXPECT_EQ(HexAfter(s, "STICK"), 0x0A) << s;  // up and left pushed: bits 0 and 2 clear
    EXPECT_NE(s.find("UP: YES"), std::string::npos) << s;
    EXPECT_NE(s.find("DOWN: NO"), std::string::npos) << s;
    EXPECT_NE(s.find("LEFT: YES"), std::string::npos) << s;
    EXPECT_NE(s.find("RIGHT: NO"), std::string::npos) << s;
    EXPECT_NE(s.find("TRIGGER (LEFT ALT): YES"), std::string::npos) << s;

    // With nothing held the readouts go back, KBCODE keeps the last key.
    std::vector<std::string> aQuiet = PageScript(4, false, 0);
    aQuiet.insert(aQuiet.end(), {"--type", std::to_string(lStart) + ":z", "--frames",
                                 std::to_string(lStart + 30)});
    DemoRun quiet = RunDemo(aQuiet, false);
    ASSERT_EQ(quiet.lStatus, 0);
    EXPECT_EQ(HexAfter(quiet.sText, "KBCODE\\):"), 0x17) << quiet.sText;
    EXPECT_NE(quiet.sText.find("KEY Z"), std::string::npos) << quiet.sText;
    EXPECT_NE(quiet.sText.find("SHIFT BIT:  NO"), std::string::npos) << quiet.sText;
    EXPECT_NE(quiet.sText.find("START  (F4): NO"), std::string::npos) << quiet.sText;
    EXPECT_NE(quiet.sText.find("TRIGGER (LEFT ALT): NO"), std::string::npos) << quiet.sText;
}

// Page 6: the tune and the distortion keys. With -x the run's WAV file holds
// the tune, and key 5 adds channel 3's pure tone (64 kHz / 98: 648 Hz);
// without -x the page shows the same registers and makes no sound.
std::vector<int16_t> WavSamples(const std::string &sBytes) {
    std::vector<int16_t> a;
    const size_t lData = sBytes.find("data");
    if (lData == std::string::npos || lData + 8 > sBytes.size()) return a;
    for (size_t i = lData + 8; i + 1 < sBytes.size(); i += 2) {
        a.push_back(int16_t(uint8_t(sBytes[i]) | uint8_t(sBytes[i + 1]) << 8));
    }
    return a;
}

double ToneAmplitude(const std::vector<int16_t> &a, size_t lFrom, size_t lTo, double dHz) {
    double dRe = 0, dIm = 0;
    for (size_t i = lFrom; i < lTo; i++) {
        dRe += a[i] * std::cos(2 * M_PI * dHz * double(i) / 44100);
        dIm += a[i] * std::sin(2 * M_PI * dHz * double(i) / 44100);
    }
    return 2 * std::hypot(dRe, dIm) / double(lTo - lFrom);
}

TEST_F(DemoTest, SoundPagePlaysATuneAndEachDistortionKey) {
    const int lStart = kFramesToLoad + 5 * kPageGap + 40;
    std::vector<std::string> aArgs = PageScript(5, false, 0);
    aArgs.insert(aArgs.end(), {"--type", std::to_string(lStart) + ":5", "--frames",
                               std::to_string(lStart + 30)});
    for (bool bFull : {false, true}) {
        SCOPED_TRACE(bFull ? "-x" : "default machine");
        std::vector<std::string> aRun = aArgs;
        if (bFull) aRun.insert(aRun.begin(), {"-x", "--wav", "demo.wav"});
        DemoRun run = RunDemo(aRun, false);
        ASSERT_EQ(run.lStatus, 0);
        const std::string &s = run.sText;
        ASSERT_NE(s.find("KORVEX DEMO  6/8  SOUND"), std::string::npos) << s;
        // Channel 3 plays distortion 5 (pure) at volume 10 on AUDF $30.
        EXPECT_NE(s.find(" 3       $30    $AA"), std::string::npos) << s;
        EXPECT_NE(s.find("PLAYING:  PURE"), std::string::npos) << s;
        EXPECT_EQ(HexAfter(s, "AUDCTL"), 0) << s;
        if (!bFull) continue;

        const std::vector<int16_t> a = WavSamples(korvex_test::ReadWholeFile("demo.wav"));
        ASSERT_EQ(a.size(), size_t(lStart + 30) * 882);
        const size_t lKey = size_t(lStart) * 882;
        const size_t lBefore = lKey - 22050, lAfter = lKey + 2 * 882;
        double dMean = 0, dPower = 0;
        for (size_t i = lBefore; i < lKey; i++) dMean += a[i] / double(lKey - lBefore);
        for (size_t i = lBefore; i < lKey; i++) dPower += (a[i] - dMean) * (a[i] - dMean);
        EXPECT_GT(std::sqrt(dPower / double(lKey - lBefore)), 500.0) << "the tune plays";
        const double dTone = 1778400.0 / 28 / 98;
        EXPECT_LT(ToneAmplitude(a, lBefore, lKey, dTone), 100.0);
        EXPECT_GT(ToneAmplitude(a, lAfter, lAfter + 17640, dTone), 2000.0)
            << "channel 3's square wave of volume 10: fundamental 4/pi * 2000";
    }
}

// Page 7: players and missiles, paused. Player 0 (at the HPOS the page
// shows) in both resolutions, the fifth player's missiles in COLPF3, players
// 0 and 1 overlapping in the OR of their colours, the priority table (player
// 0 over the PF0 block, player 2 over the PF3 block, each row its PRIOR) and
// the collision registers read back. The default machine shows the same page
// with no objects and registers that read 0.
constexpr uint8_t kPm[4] = {0x46, 0x96, 0xC8, 0x1C};
constexpr PageColours kPlayersColours{0x28, 0x0E, 0x84, 0x66, 0x00};

TEST_F(DemoTest, PlayersPageShowsSizesResolutionsPrioritiesAndCollisions) {
    for (bool bFull : {true, false}) {
        SCOPED_TRACE(bFull ? "-x" : "default machine");
        std::vector<std::string> aArgs = PageScript(6, true);
        if (bFull) aArgs.insert(aArgs.begin(), "-x");
        DemoRun run = RunDemo(aArgs, true);
        ASSERT_EQ(run.lStatus, 0);
        const std::string &s = run.sText;
        ASSERT_NE(s.find("KORVEX DEMO  7/8  PLAYERS"), std::string::npos) << s;
        const int h = HexAfter(s, "P0 AT");
        ASSERT_GE(h, 0x40) << s;
        ASSERT_LE(h, 0x5F) << s;
        const uint8_t cBk = kPlayersColours.cBk;
        if (!bFull) {
            EXPECT_NE(s.find("P0PF-P3PF  $00 $00 $00 $00"), std::string::npos) << s;
            EXPECT_NE(s.find("P0PL-P3PL  $00 $00 $00 $00"), std::string::npos) << s;
            EXPECT_TRUE(IsColour(run, 2 * h + 4, 60, cBk));
            EXPECT_TRUE(IsColour(run, 180, 136, kPlayersColours.cPf0));
            continue;
        }
        // Line 60: shape row 10 ($FF) of player 0 (1x) and player 1 (2x, 64 on).
        EXPECT_TRUE(IsBox(run, 2 * h, 2 * h + 16, 60, 61, kPm[0]));
        EXPECT_TRUE(IsColour(run, 2 * h + 16, 60, cBk));
        EXPECT_TRUE(IsBox(run, 2 * (h + 64), 2 * (h + 64) + 32, 60, 61, kPm[1]));
        // Two-line resolution: the row ($18) of lines 50 and 51 is drawn on
        // both 82 and 83, from one byte; one line resolution shows row 1 on 51.
        for (int y : {82, 83}) {
            EXPECT_TRUE(IsColour(run, 2 * h + 6, y, kPm[0])) << y;
            EXPECT_TRUE(IsColour(run, 2 * h + 4, y, cBk)) << y;
        }
        EXPECT_TRUE(IsColour(run, 2 * h + 4, 51, kPm[0])) << "row 1 ($3C) on line 51";
        // Line 120: missiles in COLPF3 (the fifth player), players 0 and 1 at
        // double width, overlapping from colour clock $80 on in their OR.
        EXPECT_TRUE(IsBox(run, 2 * 0xA8, 2 * 0xA8 + 4, 120, 121, kPlayersColours.cPf3));
        const int c0 = 0x70 + ((h >> 1) & 0x1F);
        ASSERT_GT(c0 + 16, 0x81);
        EXPECT_TRUE(IsColour(run, 2 * 0x80 + 2, 120, kPm[0] | kPm[1]));
        EXPECT_TRUE(IsColour(run, 2 * c0 + 2, 120, kPm[0]));
        // The priority rows (lines 136, 144, ... 168): PRIOR 1, 2, 4, 8, $0A.
        const int x0 = std::max(160, 2 * h) + 2;  // player 0 over the PF0 block
        const int x2 = 2 * (0xFF - h) + 8;        // player 2 over the PF3 block
        ASSERT_LT(x0, std::min(224, 2 * h + 64));
        ASSERT_GE(x2, 352);
        ASSERT_LT(x2, 416);
        const uint8_t cPf0 = kPlayersColours.cPf0, cPf3 = kPlayersColours.cPf3;
        const uint8_t aOverPf0[5] = {kPm[0], kPm[0], cPf0, cPf0, 0x00};
        const uint8_t aOverPf3[5] = {kPm[2], cPf3, cPf3, kPm[2], 0x00};
        for (int r = 0; r < 5; r++) {
            const int y = 136 + 8 * r + 3;
            EXPECT_TRUE(IsColour(run, x0, y, aOverPf0[r])) << "PF0 row " << r;
            EXPECT_TRUE(IsColour(run, x2, y, aOverPf3[r])) << "PF3 row " << r;
        }
        EXPECT_NE(s.find("M0PF-M3PF  $00 $00 $00 $00"), std::string::npos) << s;
        EXPECT_NE(s.find("P0PF-P3PF  $01 $00 $08 $00"), std::string::npos) << s;
        EXPECT_NE(s.find("M0PL-M3PL  $00 $00 $00 $00"), std::string::npos) << s;
        EXPECT_NE(s.find("P0PL-P3PL  $02 $01 $00 $00"), std::string::npos) << s;
    }
}

}  // namespace

// Page 8: the machine, found by the program: the standard from GTIA's PAL
// register, the banks PORTB switches in, a second POKEY.
TEST_F(DemoTest, MachinePageFindsTheMachineItRunsOn) {
    const struct {
        const char *pOption;  // nullptr: the default machine
        const char *pVideo;
        const char *pMemory;
        const char *pPokeys;
    } aCases[] = {
        {nullptr, "PAL, 312 LINES, 50 FRAMES A SECOND", "64 KB\n", "1 (MONO)"},
        {"-x", "PAL, 312 LINES, 50 FRAMES A SECOND", "64 KB\n", "1 (MONO)"},
        {"--ntsc", "NTSC, 262 LINES, 60 FRAMES A SECOND", "64 KB\n", "1 (MONO)"},
        {"--stereo", "PAL, 312 LINES, 50 FRAMES A SECOND", "64 KB\n", "2 (STEREO"},
        {"--memory=128", "PAL, 312 LINES, 50 FRAMES A SECOND",
         "128 KB\n   4 BANKS OF 16 KB AT $4000\n", "1 (MONO)"},
        {"--memory=1088", "PAL, 312 LINES, 50 FRAMES A SECOND",
         "1088 KB\n   64 BANKS OF 16 KB AT $4000\n", "1 (MONO)"},
    };
    for (const auto &c : aCases) {
        SCOPED_TRACE(c.pOption ? c.pOption : "default machine");
        std::vector<std::string> aArgs = PageScript(7, false);
        if (c.pOption) aArgs.insert(aArgs.begin(), c.pOption);
        DemoRun run = RunDemo(aArgs, false);
        ASSERT_EQ(run.lStatus, 0);
        const std::string &s = run.sText;
        ASSERT_NE(s.find("KORVEX DEMO  8/8  MACHINE"), std::string::npos) << s;
        EXPECT_NE(s.find(std::string("\n   ") + c.pVideo), std::string::npos) << s;
        EXPECT_NE(s.find(std::string("\n   ") + c.pMemory), std::string::npos) << s;
        EXPECT_NE(s.find(std::string("\n   ") + c.pPokeys), std::string::npos) << s;
    }
}
