// Display renderer on a booted machine: whole frames through the frame driver
// with display list, screen memory and character set set up in RAM, and
// direct draw calls where a check needs exact cycles (stolen cycles, the
// cycle a register write shows, CHBASE written in the middle of a line).
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "chips/registers.h"
#include "machine/atari_step.h"
#include "support/machine_fixture.h"

namespace {

using korvex_test::MachineTest;

// Colour registers (write side) used throughout; all even, as GTIA stores
// them. kOn / kOff: a 1 / 0 bit of the hi-res rule with PRIOR = 0.
constexpr uint8_t kBk = 0x04, kPf0 = 0x24, kPf1 = 0x48, kPf2 = 0x96, kPf3 = 0xC8, kPm0 = 0x3A;
constexpr uint8_t kOn = (kPf2 & 0xF0) | (kPf1 & 0x0F);  // $98
constexpr uint8_t kOff = kPf2;

constexpr uint16_t kDisplayList = 0x2000;
constexpr uint16_t kScreen = 0x3000;
constexpr uint16_t kCharset = 0x4000;  // CHBASE $40
constexpr uint16_t kProgram = 0x0600;

constexpr uint32_t kLeftCycles[4] = {0, 18, 10, 2};  // by DMACTL width
constexpr uint32_t kPlayfieldCycles[4] = {0, 64, 80, 96};

class DrawTest : public MachineTest {
protected:
    void SetUp() override {
        MachineTest::SetUp();
        Boot();
        ResetDisplay();
    }
    // Colours, PRIOR, DMACTL and CHBASE as every test starts with them.
    void ResetDisplay() {
        uint8_t *pW = WriteShadow();
        pW[kCOLBK] = kBk;
        pW[kCOLPF0] = kPf0;
        pW[kCOLPF1] = kPf1;
        pW[kCOLPF2] = kPf2;
        pW[kCOLPF3] = kPf3;
        pW[kCOLPM0] = kPm0;
        pW[kPRIOR] = 0x00;
        pW[kDMACTL] = 0x22;  // DMACTL: normal playfield
        pW[kCHBASE] = uint8_t(kCharset >> 8);
    }

    void SetDisplayList(std::initializer_list<uint8_t> aBytes) {
        uint16_t a = kDisplayList;
        for (uint8_t c : aBytes) Memory()[a++] = c;
        Atari()->usDisplayListAddress = kDisplayList;
    }
    void Fill(uint16_t usFirst, uint32_t lCount, uint8_t c) {
        std::memset(Memory() + usFirst, c, lCount);
    }
    // Keeps the processor out of the next lCycles machine cycles (plus the
    // cycles the display steals meanwhile), so that llCycle only moves by what
    // the renderer charges, or a program starts at a chosen cycle.
    void HoldProcessor(uint64_t lCycles) { Context()->llCycle = Atari()->llClock + lCycles; }
    // A program in RAM that the processor runs next.
    void Program(std::initializer_list<uint8_t> aBytes) {
        Poke(kProgram, aBytes);
        Context()->usPC = kProgram;
        Context()->cI = 1;
    }
    // Surface pointer of cycle 0 of scan line lLine (as the frame driver passes it).
    uint8_t *LineStart(uint32_t lLine, uint32_t lShift = 0) {
        return Surface() + lLine * kSurfaceWidth + kFirstCyclePixel + lShift;
    }
    // Pixel x of display line y, x running on past 455 into the first bytes
    // of row y + 1, where the line's last cycles land.
    uint8_t LinePixel(uint32_t x, uint32_t y) {
        return x < kSurfaceWidth ? Pixel(x, y) : Pixel(x - kSurfaceWidth, y + 1);
    }
    // The 8 pixels from x as a byte of the hi-res rule (-1 if a pixel is
    // neither colour).
    int HiResByte(uint32_t x, uint32_t y) {
        int d = 0;
        for (uint32_t j = 0; j < 8; j++) {
            uint8_t c = Pixel(x + j, y);
            if (c != kOn && c != kOff) return -1;
            d = (d << 1) | (c == kOn);
        }
        return d;
    }
};

// ---------------------------------------------------------------------------
// One mode line per mode and width, whole frames.

struct PixelRun {
    uint8_t c;
    uint32_t n;
};
struct ModeCase {
    uint8_t cMode;
    uint8_t cScreenByte;          // every screen byte of the line
    uint32_t lLines;              // scan lines of the mode line
    std::vector<PixelRun> aUnit;  // the pixels of one screen byte / character
};
// Mode 3 rows 8 and 9 of a character below $60 are blank.
constexpr uint32_t kMode3DataRows = 8;

// Character data is $E4 in every row of every character: bits 11100100.
const std::vector<ModeCase> kModeCases = {
    {0x2, 0x01, 8, {{kOn, 3}, {kOff, 2}, {kOn, 1}, {kOff, 2}}},
    {0x3, 0x01, 10, {{kOn, 3}, {kOff, 2}, {kOn, 1}, {kOff, 2}}},
    {0x4, 0x01, 8, {{kPf2, 2}, {kPf1, 2}, {kPf0, 2}, {kBk, 2}}},
    {0x5, 0x81, 16, {{kPf3, 2}, {kPf1, 2}, {kPf0, 2}, {kBk, 2}}},
    {0x6, 0x81, 8, {{kPf2, 6}, {kBk, 4}, {kPf2, 2}, {kBk, 4}}},
    {0x7, 0xC1, 16, {{kPf3, 6}, {kBk, 4}, {kPf3, 2}, {kBk, 4}}},
    {0x8, 0xE4, 8, {{kPf2, 8}, {kPf1, 8}, {kPf0, 8}, {kBk, 8}}},
    {0x9, 0xE4, 4, {{kPf0, 12}, {kBk, 8}, {kPf0, 4}, {kBk, 8}}},
    {0xA, 0xE4, 4, {{kPf2, 4}, {kPf1, 4}, {kPf0, 4}, {kBk, 4}}},
    {0xB, 0xE4, 2, {{kPf0, 6}, {kBk, 4}, {kPf0, 2}, {kBk, 4}}},
    {0xC, 0xE4, 1, {{kPf0, 6}, {kBk, 4}, {kPf0, 2}, {kBk, 4}}},
    {0xD, 0xE4, 2, {{kPf2, 2}, {kPf1, 2}, {kPf0, 2}, {kBk, 2}}},
    {0xE, 0xE4, 1, {{kPf2, 2}, {kPf1, 2}, {kPf0, 2}, {kBk, 2}}},
    {0xF, 0xE4, 1, {{kOn, 3}, {kOff, 2}, {kOn, 1}, {kOff, 2}}},
};

TEST_F(DrawTest, EveryModeAndWidthDrawsItsPatternBetweenBorders) {
    for (const ModeCase &mc : kModeCases) {
        for (uint8_t cWidth = 1; cWidth <= 3; cWidth++) {
            SCOPED_TRACE(testing::Message()
                         << "mode " << int(mc.cMode) << " width " << int(cWidth));
            std::vector<uint8_t> aUnit;
            for (const PixelRun &r : mc.aUnit) aUnit.insert(aUnit.end(), r.n, r.c);
            const uint32_t lCyclesPerUnit = uint32_t(aUnit.size() / 4);
            const uint32_t lBytes = kPlayfieldCycles[cWidth] / lCyclesPerUnit;

            WriteShadow()[kDMACTL] = uint8_t(0x20 | cWidth);
            // 8 blank lines, the mode line at line 16, then blank to the end.
            SetDisplayList({0x70, uint8_t(0x40 | mc.cMode), uint8_t(kScreen), uint8_t(kScreen >> 8),
                            0x41, uint8_t(kDisplayList), uint8_t(kDisplayList >> 8)});
            Fill(kScreen, 0x1000, 0x00);
            Fill(kScreen, lBytes, mc.cScreenByte);
            Fill(kCharset, 0x800, 0xE4);
            std::memset(Surface(), 0xFF, kSurfaceWidth * kSurfaceHeight);
            const uint64_t llClock = Atari()->llClock;

            RunFrames(1);

            EXPECT_EQ(Atari()->llClock, llClock + kCyclesPerFrame);
            EXPECT_EQ(Atari()->lScanline, kLinesPerFrame);
            EXPECT_EQ(Atari()->usScanAddress, kScreen + lBytes);
            const uint32_t xFirst = kFirstCyclePixel + 4 * (6 + kLeftCycles[cWidth]);
            const uint32_t xEnd = xFirst + 4 * kPlayfieldCycles[cWidth];
            EXPECT_EQ(xFirst + xEnd, 512u);  // centred on x = 256
            for (uint32_t y = 15; y <= 16 + mc.lLines; y++) {
                bool bModeLine = y >= 16 && y < 16 + mc.lLines;
                bool bBlankRow = mc.cMode == 3 && y >= 16 + kMode3DataRows;
                for (uint32_t x = 56; x < 488; x++) {
                    uint8_t cWant = kBk;
                    if (bModeLine && x >= xFirst && x < xEnd)
                        cWant = bBlankRow ? kOff : aUnit[(x - xFirst) % aUnit.size()];
                    ASSERT_EQ(LinePixel(x, y), cWant) << "line " << y << " x " << x;
                }
            }
        }
    }
}

// ---------------------------------------------------------------------------
// Stolen cycles and counters, direct calls with the processor held off.

struct StealCase {
    uint8_t cMode;
    uint8_t cWidth;      // DMACTL bits 1-0
    uint32_t lLines;     // passed to the draw function
    uint32_t lProduced;  // scan lines it must produce
    uint32_t lStolen;    // llCycle increase, end-of-line cycles included
    uint32_t lBytes;     // usScanAddress advance
};

// clang-format off
const StealCase kStealCases[] = {
    {0x0, 2, 3, 3, 3 * 9, 0},
    {0x2, 2, 1, 1, 80 + 9, 40},                              // 89
    {0x2, 2, 8, 8, 89 + 7 * 49, 40},                         // then 49 a line
    {0x2, 1, 8, 8, (64 + 9) + 7 * (32 + 9), 32},
    {0x3, 3, 10, 10, (96 + 9) + 9 * (48 + 9), 48},
    {0x4, 2, 8, 8, 89 + 7 * 49, 40},
    {0x5, 2, 16, 16, 89 + 7 * 49 + 8 * 9, 40},               // odd lines: no character data
    {0x6, 2, 8, 8, (40 + 9) + 7 * (20 + 9), 20},
    {0x7, 2, 16, 16, (40 + 9) + 7 * (20 + 9) + 8 * 9, 20},
    {0x8, 2, 8, 8, (10 + 9) + 7 * 9, 10},
    {0x9, 3, 4, 4, (12 + 9) + 3 * 9, 12},
    {0xA, 2, 4, 4, (20 + 9) + 3 * 9, 20},
    {0xB, 2, 2, 2, (20 + 9) + 9, 20},
    {0xC, 2, 3, 1, 20 + 9, 20},                              // one line whatever lLines
    {0xD, 2, 2, 2, (40 + 9) + 9, 40},
    {0xE, 2, 3, 1, 40 + 9, 40},
    {0xF, 2, 1, 1, 40 + 9, 40},                              // 49
    {0xF, 3, 2, 1, 48 + 9, 48},
};
// clang-format on

TEST_F(DrawTest, StolenCyclesAndCountersPerCall) {
    for (const StealCase &sc : kStealCases) {
        SCOPED_TRACE(testing::Message() << "mode " << int(sc.cMode) << " width " << int(sc.cWidth)
                                        << " lines " << sc.lLines);
        Atari()->usScanAddress = 0x3FF0;
        Atari()->lScanline = 20;
        HoldProcessor(1000000);
        const uint64_t llCycle = Context()->llCycle, llClock = Atari()->llClock;
        const uint32_t lLeft = kLeftCycles[sc.cWidth], lPlayfield = kPlayfieldCycles[sc.cWidth];
        m_aDrawModeInfoTable[sc.cMode].pDraw(Context(), LineStart(20), sc.lLines, 0, lLeft,
                                             lPlayfield, 108 - lLeft - lPlayfield);
        EXPECT_EQ(Context()->llCycle - llCycle, sc.lStolen);
        EXPECT_EQ(Atari()->llClock - llClock, 114u * sc.lProduced);
        EXPECT_EQ(Atari()->lScanline, 20 + sc.lProduced);
        EXPECT_EQ(Memory()[kVCOUNT], (20 + sc.lProduced) / 2);  // VCOUNT
        // The counter wraps inside its 4 KiB block: $3FFF is followed by $3000.
        EXPECT_EQ(Atari()->usScanAddress,
                  sc.lBytes ? 0x3000 + (0xFF0 + sc.lBytes) % 0x1000 : 0x3FF0);
    }
}

TEST_F(DrawTest, ScanCounterWrapsInsideItsBlock) {
    Memory()[0x2FFE] = 0x80;
    Memory()[0x2FFF] = 0x01;
    Fill(0x2000, 0x100, 0x00);
    Memory()[0x2000] = 0xFF;
    Fill(0x3000, 0x100, 0xAA);  // would show if the counter ran on to $3000
    Atari()->usScanAddress = 0x2FFE;
    Atari_DrawModeF(Context(), LineStart(20), 1, 0, 10, 80, 18);
    EXPECT_EQ(Atari()->usScanAddress, 0x2026);
    const uint32_t x = 96;  // first playfield pixel, normal width
    EXPECT_EQ(HiResByte(x, 20), 0x80);
    EXPECT_EQ(HiResByte(x + 8, 20), 0x01);
    EXPECT_EQ(HiResByte(x + 16, 20), 0xFF);
    for (uint32_t b = 3; b < 40; b++) EXPECT_EQ(HiResByte(x + 8 * b, 20), 0x00) << "byte " << b;
}

TEST_F(DrawTest, LaterScanLinesReReadScreenMemory) {
    // A program rewrites the first screen byte during the first scan line,
    // after its fetch: that line shows the old byte, every later line of the
    // same mode line the new one, exactly as if it had been there all along.
    for (uint32_t o = 0; o < 0x800; o++) Memory()[kCharset + o] = uint8_t(o * 37 + (o >> 3));
    for (uint8_t cMode :
         std::initializer_list<uint8_t>{0x2, 0x3, 0x4, 0x5, 0x6, 0x7, 0x8, 0x9, 0xA, 0xB, 0xD}) {
        SCOPED_TRACE(testing::Message() << "mode " << int(cMode));
        const uint32_t lLines = m_aDrawModeInfoTable[cMode].lLines;
        const uint32_t lBytes = (lLines + 1) * kSurfaceWidth;
        // The line drawn from screen bytes all $00, or $FF first and $00 after,
        // with the processor held off.
        auto Draw = [&](uint8_t cFirst, uint64_t llHold) {
            Fill(kScreen, 48, 0x00);
            Memory()[kScreen] = cFirst;
            Atari()->usScanAddress = kScreen;
            HoldProcessor(llHold);
            std::memset(LineStart(20), 0xFF, lBytes);
            m_aDrawModeInfoTable[cMode].pDraw(Context(), LineStart(20), lLines, 0, 10, 80, 18);
            return std::vector<uint8_t>(LineStart(20), LineStart(20) + lBytes);
        };
        const std::vector<uint8_t> aOld = Draw(0x00, 1000000), aNew = Draw(0xFF, 1000000);
        ASSERT_NE(std::vector<uint8_t>(aOld.begin(), aOld.begin() + kSurfaceWidth),
                  std::vector<uint8_t>(aNew.begin(), aNew.begin() + kSurfaceWidth));
        // LDA #$FF, STA first screen byte, then a JMP-to-itself loop. Held for
        // 20 cycles, the processor first runs after the fetch at cycle 16.
        Program({0xA9, 0xFF, 0x8D, uint8_t(kScreen), uint8_t(kScreen >> 8), 0x4C,
                 uint8_t(kProgram + 5), uint8_t((kProgram + 5) >> 8)});
        const uint64_t llClock = Atari()->llClock;
        const std::vector<uint8_t> aMixed = Draw(0x00, 20);
        ASSERT_EQ(Memory()[kScreen], 0xFF);
        ASSERT_EQ(Atari()->llClock, llClock + 114 * lLines);
        for (uint32_t i = 0; i < lLines; i++) {
            const std::vector<uint8_t> &aWant = i == 0 ? aOld : aNew;
            for (uint32_t x = 24; x < kSurfaceWidth; x++)
                ASSERT_EQ(aMixed[i * kSurfaceWidth + x], aWant[i * kSurfaceWidth + x])
                    << "line " << i << " byte " << x;
        }
    }
}

// ---------------------------------------------------------------------------
// Borders and the cycle a register write shows.

TEST_F(DrawTest, BorderFollowsPriorBits7And6) {
    struct {
        uint8_t cPrior, cBorder;
    } const aCases[] = {{0x00, 0x46}, {0x40, 0x46}, {0x80, kPm0},
                        {0xC0, 0x40}, {0xFF, 0x40}, {0x3F, 0x46}};
    WriteShadow()[kCOLBK] = 0x46;
    for (const auto &c : aCases) {
        for (uint8_t cMode : std::initializer_list<uint8_t>{0x0, 0x2, 0xE}) {
            SCOPED_TRACE(testing::Message() << "PRIOR " << int(c.cPrior) << " mode " << int(cMode));
            WriteShadow()[kPRIOR] = c.cPrior;
            std::memset(Surface(), 0, kSurfaceWidth * kSurfaceHeight);
            m_aDrawModeInfoTable[cMode].pDraw(Context(), LineStart(30), 1, 0, 10, 80, 18);
            const uint32_t xPlayfield = cMode ? 96 : 488, xRight = cMode ? 416 : 488;
            for (uint32_t x = 32; x < 56; x++) EXPECT_EQ(Pixel(x, 30), 0) << "head x " << x;
            for (uint32_t x = 56; x < xPlayfield; x++)
                ASSERT_EQ(Pixel(x, 30), c.cBorder) << "x " << x;
            for (uint32_t x = xRight; x < 488; x++)
                ASSERT_EQ(LinePixel(x, 30), c.cBorder) << "x " << x;
        }
    }
}

TEST_F(DrawTest, ColourWriteShowsFromTheNextCycle) {
    // LDA #v (2 cycles), STA reg (4 cycles), then a JMP-to-itself loop.
    // With the processor held for 17 cycles the LDA runs in the step of cycle
    // 18 and the STA in the step of cycle 20 of the line.
    struct {
        uint16_t usRegister;
        uint8_t cValue;
        uint8_t cBefore, cAfter;  // border pixel
        // clang-format off
    } const aCases[] = {
        {kCOLBK, 0x44, kBk, 0x44},
        {kCOLPM0, 0x44, kBk, kBk},    // COLPM0 alone: border stays COLBK
        {kPRIOR, 0x80, kBk, kPm0},   // PRIOR: border turns COLPM0
        {kPRIOR, 0xC0, kBk, kBk & 0xF0},
    };
    // clang-format on
    for (const auto &c : aCases) {
        SCOPED_TRACE(testing::Message()
                     << "register " << std::hex << c.usRegister << " value " << int(c.cValue));
        ResetDisplay();
        Program({0xA9, c.cValue, 0x8D, uint8_t(c.usRegister), uint8_t(c.usRegister >> 8), 0x4C,
                 uint8_t(kProgram + 5), uint8_t((kProgram + 5) >> 8)});
        HoldProcessor(17);
        Atari_DrawBlank(Context(), LineStart(40), 1, 0, 0, 0, 0);
        for (uint32_t lCycle = 6; lCycle < 114; lCycle++)
            ASSERT_EQ(LinePixel(32 + 4 * lCycle, 40), lCycle <= 20 ? c.cBefore : c.cAfter)
                << "cycle " << lCycle;
    }
}

// ---------------------------------------------------------------------------
// Character modes: CHBASE written mid-line, descenders, inverse.

TEST_F(DrawTest, ChbaseWrittenMidLineChangesMode3AtOnce) {
    // Character set A at $4000 (data $F0), B at $4800 (data $0F); 40 x code 1.
    // The program writes CHBASE = $48 once the processor gets a cycle, which
    // with the steals of the first lines is in the middle of the fourth.
    Fill(kCharset, 0x400, 0xF0);
    Fill(0x4800, 0x400, 0x0F);
    Fill(kScreen, 40, 0x01);
    Program(
        {0xA9, 0x48, 0x8D, 0x09, 0xD4, 0x4C, uint8_t(kProgram + 5), uint8_t((kProgram + 5) >> 8)});
    HoldProcessor(200);
    Atari()->usScanAddress = kScreen;
    Atari_DrawMode3(Context(), LineStart(20), 8, 0, 10, 80, 18);
    ASSERT_EQ(WriteShadow()[kCHBASE], 0x48);
    // In drawing order: set A up to the write, set B from the next character on.
    uint32_t lFirstB = 8 * 40;
    for (uint32_t n = 0; n < 8 * 40; n++) {
        int d = HiResByte(96 + 8 * (n % 40), 20 + n / 40);
        ASSERT_TRUE(d == 0xF0 || d == 0x0F) << "line " << n / 40 << " char " << n % 40;
        if (d == 0x0F && lFirstB == 8 * 40) lFirstB = n;
        if (lFirstB < n) {
            ASSERT_EQ(d, 0x0F) << "set A after set B, line " << n / 40 << " char " << n % 40;
        }
    }
    EXPECT_EQ(lFirstB / 40, 3u);
    EXPECT_GT(lFirstB % 40, 0u);
}

TEST_F(DrawTest, Mode2KeepsTheFirstLinesBaseUntilTheNextModeLine) {
    Fill(kCharset, 0x400, 0xF0);
    Fill(0x4800, 0x400, 0x0F);
    Fill(kScreen, 80, 0x01);
    Program(
        {0xA9, 0x48, 0x8D, 0x09, 0xD4, 0x4C, uint8_t(kProgram + 5), uint8_t((kProgram + 5) >> 8)});
    HoldProcessor(200);  // the write comes during the fourth line
    Atari()->usScanAddress = kScreen;
    Atari_DrawMode2(Context(), LineStart(20), 8, 0, 10, 80, 18);
    ASSERT_EQ(WriteShadow()[kCHBASE], 0x48);
    for (uint32_t y = 20; y < 28; y++)
        for (uint32_t n = 0; n < 40; n++)
            ASSERT_EQ(HiResByte(96 + 8 * n, y), 0xF0) << "line " << y << " char " << n;
    Atari_DrawMode2(Context(), LineStart(28), 8, 0, 10, 80, 18);
    for (uint32_t y = 28; y < 36; y++)
        for (uint32_t n = 0; n < 40; n++)
            ASSERT_EQ(HiResByte(96 + 8 * n, y), 0x0F) << "line " << y << " char " << n;
}

TEST_F(DrawTest, Mode3DescendersAndInverseBlankRows) {
    // Character $41: rows $10-$17; character $61: rows $20-$27.
    for (uint32_t r = 0; r < 8; r++) {
        Memory()[kCharset + 0x41 * 8 + r] = uint8_t(0x10 + r);
        Memory()[kCharset + 0x61 * 8 + r] = uint8_t(0x20 + r);
    }
    Fill(kScreen, 40, 0x00);
    Poke(kScreen, {0x41, 0x61, 0xC1, 0xE1});
    Fill(kCharset, 8, 0x00);  // character 0 blank
    // Expected data byte per row for $41, $61, $C1 (inverse $41), $E1.
    const uint8_t aWant[10][4] = {
        {0x10, 0x00, 0xEF, 0xFF}, {0x11, 0x00, 0xEE, 0xFF}, {0x12, 0x22, 0xED, 0xDD},
        {0x13, 0x23, 0xEC, 0xDC}, {0x14, 0x24, 0xEB, 0xDB}, {0x15, 0x25, 0xEA, 0xDA},
        {0x16, 0x26, 0xE9, 0xD9}, {0x17, 0x27, 0xE8, 0xD8}, {0x00, 0x20, 0xFF, 0xDF},
        {0x00, 0x21, 0xFF, 0xDE},
    };
    // A whole mode line, and the first line of a scrolled region starting at row 5.
    for (uint32_t lRow : {0u, 5u}) {
        SCOPED_TRACE(testing::Message() << "first row " << lRow);
        Atari()->usScanAddress = kScreen;
        Atari_DrawMode3(Context(), LineStart(50), 10 - lRow, lRow, 10, 80, 18);
        EXPECT_EQ(Atari()->usScanAddress, kScreen + 40);
        for (uint32_t r = lRow; r < 10; r++)
            for (uint32_t n = 0; n < 4; n++)
                EXPECT_EQ(HiResByte(96 + 8 * n, 50 + r - lRow), aWant[r][n])
                    << "row " << r << " char " << n;
    }
}

TEST_F(DrawTest, InverseAndGtiaModesInMode2) {
    // Character 1 data $E4 with screen byte $81: inverted to $1B.
    Fill(kCharset + 8, 8, 0xE4);
    Fill(kScreen, 40, 0x81);
    struct {
        uint8_t cPrior;
        uint8_t aPixels[8];
    } const aCases[] = {
        {0x00, {kOff, kOff, kOff, kOn, kOn, kOff, kOn, kOn}},
        {0x40, {0x07, 0x07, 0x07, 0x07, 0x0F, 0x0F, 0x0F, 0x0F}},  // nibble OR COLBK ($06)
        {0x80, {0x5C, 0x5C, 0x5C, 0x5C, 0x06, 0x06, 0x06, 0x06}},  // COLPM1, then COLBK (11)
        {0xC0, {0x16, 0x16, 0x16, 0x16, 0xB6, 0xB6, 0xB6, 0xB6}},  // nibble * 16 OR COLBK
    };
    WriteShadow()[kCOLBK] = 0x06;
    WriteShadow()[kCOLPM1] = 0x5C;
    for (const auto &c : aCases) {
        SCOPED_TRACE(testing::Message() << "PRIOR " << int(c.cPrior));
        WriteShadow()[kPRIOR] = c.cPrior;
        Atari()->usScanAddress = kScreen;
        Atari_DrawMode2(Context(), LineStart(60), 1, 0, 10, 80, 18);
        for (uint32_t j = 0; j < 8; j++)
            EXPECT_EQ(Pixel(96 + j, 60), c.aPixels[j]) << "pixel " << j;
    }
}

// ---------------------------------------------------------------------------
// Scrolling, whole frames.

class ScrollTest : public DrawTest {
protected:
    // Character code 1 everywhere; the character set holds its own offset
    // (byte o of the set is o), so the byte a mode 2 line shows is 8 + row.
    void SetUpMode2Screen() {
        Fill(kScreen, 0x1000, 0x01);
        for (uint32_t o = 0; o < 256; o++) Memory()[kCharset + o] = uint8_t(o);
    }
    // The mode 2 row each display line 8-247 shows (-1: no mode 2 data there).
    std::vector<int> RowsShown() {
        std::vector<int> a;
        for (uint32_t y = 8; y < 248; y++) {
            int d = HiResByte(96, y);
            a.push_back(d < 0 || HiResByte(104, y) != d ? -1 : d - 8);
        }
        return a;
    }
};

TEST_F(ScrollTest, VerticalScrollingRowsAndLineCounts) {
    struct {
        uint8_t cVscrol;
        std::vector<int> aRows;  // rows shown from line 8 on, then blank
    } const aCases[] = {
        {3, {3, 4, 5, 6, 7, 0, 1, 2, 3, 4, 5, 6, 7, 0, 1, 2, 3}},
        {9, {9, 0, 1, 2, 3, 4, 5, 6, 7, 0, 1, 2, 3, 4, 5, 6, 7, 8, 9}},
        {12, {12, 0, 1, 2, 3, 4, 5, 6, 7, 0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12}},
    };
    SetUpMode2Screen();
    for (const auto &c : aCases) {
        SCOPED_TRACE(testing::Message() << "VSCROL " << int(c.cVscrol));
        WriteShadow()[kVSCROL] = c.cVscrol;
        // Scrolled LMS mode 2, scrolled mode 2, plain mode 2, end of display.
        SetDisplayList({0x62, uint8_t(kScreen), uint8_t(kScreen >> 8), 0x22, 0x02, 0x41,
                        uint8_t(kDisplayList), uint8_t(kDisplayList >> 8)});
        RunFrames(1);
        std::vector<int> aRows = RowsShown();
        std::vector<int> aWant = c.aRows;
        aWant.resize(240, -1);
        EXPECT_EQ(aRows, aWant);
        EXPECT_EQ(Pixel(200, 8 + uint32_t(c.aRows.size())), kBk);
    }
}

TEST_F(ScrollTest, OneLineModesAfterAScrolledRegionDrawOneLine) {
    struct {
        uint8_t cMode;
        uint8_t cPixel;  // a $FF byte of that mode
    } const aCases[] = {{0xC, kPf0}, {0xE, kPf2}, {0xF, kOn}};
    SetUpMode2Screen();
    Fill(0x5000, 0x100, 0xFF);
    WriteShadow()[kVSCROL] = 3;
    for (const auto &c : aCases) {
        SCOPED_TRACE(testing::Message() << "mode " << int(c.cMode));
        SetDisplayList({0x62, uint8_t(kScreen), uint8_t(kScreen >> 8), uint8_t(0x40 | c.cMode),
                        0x00, 0x50, 0x42, uint8_t(kScreen), uint8_t(kScreen >> 8), 0x41,
                        uint8_t(kDisplayList), uint8_t(kDisplayList >> 8)});
        RunFrames(1);
        for (uint32_t x = 96; x < 416; x++) ASSERT_EQ(Pixel(x, 13), c.cPixel) << "x " << x;
        std::vector<int> aRows = RowsShown();
        aRows[13 - 8] = -1;  // the one-line mode's own line, checked above
        // Lines 8-12: rows 3-7 of the scrolled line; line 13: the one-line mode
        // (cut to VSCROL + 1 = 4 lines, it draws 1); lines 14-21: mode 2 rows 0-7.
        std::vector<int> aWant = {3, 4, 5, 6, 7, -1, 0, 1, 2, 3, 4, 5, 6, 7};
        aWant.resize(240, -1);
        EXPECT_EQ(aRows, aWant);
        EXPECT_EQ(Pixel(200, 22), kBk);
    }
}

TEST_F(ScrollTest, OddHscrolShiftsTheWholeLineTwoPixels) {
    // Distinct characters, so the shift shows inside the playfield too.
    for (uint32_t n = 0; n < 48; n++) Memory()[kScreen + n] = uint8_t(n);
    for (uint32_t o = 0; o < 0x400; o++) Memory()[kCharset + o] = uint8_t(o * 37 + (o >> 3));
    SetDisplayList({0x70, 0x52, uint8_t(kScreen), uint8_t(kScreen >> 8), 0x41,
                    uint8_t(kDisplayList), uint8_t(kDisplayList >> 8)});
    for (uint8_t cEven : std::initializer_list<uint8_t>{0, 2, 6, 14}) {
        SCOPED_TRACE(testing::Message() << "HSCROL " << int(cEven) << " and " << int(cEven + 1));
        WriteShadow()[kHSCROL] = cEven;
        RunFrames(1);
        std::vector<uint8_t> aEven(Surface(), Surface() + kSurfaceWidth * kSurfaceHeight);
        WriteShadow()[kHSCROL] = uint8_t(cEven + 1);
        std::memset(Surface(), 0xFF, kSurfaceWidth * kSurfaceHeight);
        RunFrames(1);
        // Line 16: everything from the first border pixel to the end of the line.
        for (uint32_t x = 56; x < 486; x++) {
            uint8_t cEvenPixel = x < kSurfaceWidth ? aEven[16 * kSurfaceWidth + x]
                                                   : aEven[17 * kSurfaceWidth + x - kSurfaceWidth];
            ASSERT_EQ(LinePixel(x + 2, 16), cEvenPixel) << "x " << x;
        }
        EXPECT_EQ(Pixel(57, 16), 0xFF);  // the shifted line starts 2 pixels later
        EXPECT_EQ(Pixel(58, 16), kBk);
        const uint32_t xPlayfield = 32 + 4 * (6 + (cEven + 4) / 2) + 2;
        EXPECT_EQ(Pixel(xPlayfield - 1, 16), kBk);
        EXPECT_EQ(HiResByte(xPlayfield + 8, 16), Memory()[kCharset + 8]) << "character 1, row 0";
    }
}

}  // namespace
