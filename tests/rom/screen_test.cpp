// S:, the graphics screen handler of the built-in system ROM: DRAW (XIO 17)
// from the last plotted point and FILL (XIO 18) right of the line up to the
// first set pixel, in every pixel size.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "media/atr_image.h"
#include "support/builtin_rom_fixture.h"
#include "support/test_programs.h"

namespace {

using korvex_test::BootDisk;
using korvex_test::BuiltinRomTest;
using korvex_test::WriteFile;

// --- S: DRAW -----------------------------------------------------------------------

// programs/boot_draw.s: graphics 3 (40 x 24, 2 bits a pixel, 10 bytes a
// row) on IOCB 6, a PLOT of (1, 2) in colour 1 through PUT, then three DRAWs
// (XIO 17) through a subroutine (A = colour, X = column, Y = row); statuses
// to $0600-$0604, then $0605 = 1.
std::vector<uint8_t> DrawDisk() { return BootDisk("boot_draw.bin", 10); }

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

// programs/boot_fill.s: opens S: in graphics cMode on IOCB 6, sets FILDAT =
// cFill and FILFLG = $55, then runs the operations listed from $3080
// (command, colour, column, row; command 0 ends): PUT CHARACTERS with the
// colour in A, or XIO with it in ATACHR. Statuses: OPEN to $0600, each
// operation to $0601 on; $0610 = 1 at the end. The operations, the mode and
// the fill byte go into sector 2, where the program reads them.
std::vector<uint8_t> FillDisk(uint8_t cMode, uint8_t cFill, const std::vector<uint8_t> &aOps) {
    constexpr size_t kOps = korvex_atr::kHeaderBytes + 128;     // $3080
    constexpr size_t kMode = kOps + 0x7E, kFill = kOps + 0x7F;  // $30FE, $30FF
    std::vector<uint8_t> aImage = BootDisk("boot_fill.bin", 10);
    if (aImage.empty()) return aImage;
    EXPECT_LE(aOps.size(), 0x70u) << "the operations run into the device name at $30F0";
    std::copy(aOps.begin(), aOps.end(), aImage.begin() + kOps);
    aImage[kMode] = cMode;
    aImage[kFill] = cFill;
    return aImage;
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

// --- S: PUT in the text and map modes ----------------------------------------

// programs/boot_put.s: opens S: in graphics cMode with ICAX1 cAux1 on IOCB 6,
// puts the cursor at (cRow, usCol) and PUTs aBytes one at a time. Statuses:
// OPEN to $0600, each PUT to $0601 on; $0680 = 1 at the end. The bytes and
// the settings go into sector 2, where the program reads them.
std::vector<uint8_t> PutDisk(uint8_t cMode, uint8_t cAux1, uint8_t cRow, uint16_t usCol,
                             const std::vector<uint8_t> &aBytes) {
    constexpr size_t kBytes = korvex_atr::kHeaderBytes + 128;  // $3080
    std::vector<uint8_t> aImage = BootDisk("boot_put.bin", 10);
    if (aImage.empty()) return aImage;
    EXPECT_LE(aBytes.size(), 0x70u) << "the bytes run into the device name at $30F0";
    std::copy(aBytes.begin(), aBytes.end(), aImage.begin() + kBytes);
    aImage[kBytes + 0x78] = uint8_t(aBytes.size());
    aImage[kBytes + 0x79] = cRow;
    aImage[kBytes + 0x7A] = uint8_t(usCol);
    aImage[kBytes + 0x7B] = uint8_t(usCol >> 8);
    aImage[kBytes + 0x7C] = cAux1;
    aImage[kBytes + 0x7D] = cMode;
    return aImage;
}

// The screen code a character mode stores for an ATASCII byte.
uint8_t Internal(uint8_t c) {
    const uint8_t cLow = c & 0x7F;
    return uint8_t((c & 0x80) | (cLow < 0x20 ? cLow + 0x40 : cLow < 0x60 ? cLow - 0x20 : cLow));
}

// In every mode but 0, S: takes only EOL specially: it draws nothing and
// moves the cursor to column 0 of the next row. ESC, the cursor moves,
// clear, back space, tab, the line and tab-stop codes, bell and the
// delete/insert codes are E:'s and draw as data (a character, or the low
// bits as a pixel). Past the last row nothing scrolls or wraps to the top:
// the EOL on the last row is taken, and the PUTs after it answer 141.
TEST_F(BuiltinRomTest, ScreenPutTakesOnlyEndOfLineSpeciallyOutsideGraphicsZero) {
    struct Case {
        uint8_t cMode, cAux1;  // $1C: text window; $0C: full screen (GRAPHICS 16 + n)
        uint8_t cBits;         // 8: one character a byte
        uint8_t cBytesPerRow, cRows;
    };
    const Case aCases[] = {
        {1, 0x1C, 8, 20, 20},   {1, 0x0C, 8, 20, 24},   {2, 0x1C, 8, 20, 10},
        {2, 0x0C, 8, 20, 12},   {12, 0x1C, 8, 40, 20},  {13, 0x1C, 8, 40, 10},
        {3, 0x1C, 2, 10, 20},   {3, 0x0C, 2, 10, 24},   {4, 0x1C, 1, 10, 40},
        {5, 0x1C, 2, 20, 40},   {6, 0x1C, 1, 20, 80},   {7, 0x1C, 2, 40, 80},
        {8, 0x1C, 1, 40, 160},  {8, 0x0C, 1, 40, 192},  {9, 0x0C, 4, 40, 192},
        {10, 0x0C, 4, 40, 192}, {11, 0x0C, 4, 40, 192}, {14, 0x1C, 1, 20, 160},
        {15, 0x1C, 2, 40, 160},
    };
    const std::vector<uint8_t> aControls = {0x1B, 0x1C, 0x1D, 0x1E, 0x1F, 0x7D, 0x7E, 0x7F,
                                            0x9C, 0x9D, 0x9E, 0x9F, 0xFD, 0xFE, 0xFF};
    constexpr uint8_t kEol = 0x9B;
    for (const Case &c : aCases) {
        SCOPED_TRACE("mode " + std::to_string(c.cMode) + (c.cAux1 & 0x10 ? " split" : " full"));
        const bool bText = c.cBits == 8;
        const int lMask = bText ? 0xFF : (1 << c.cBits) - 1;
        const uint8_t c1 = bText ? 'C' : 1, c2 = bText ? 'D' : uint8_t(lMask), c3 = bText ? 'E' : 1;
        auto Stored = [&](uint8_t b) { return bText ? Internal(b) : uint8_t(b & lMask); };
        auto Cell = [&](int lRow, int lCol) {
            const uint16_t usScreen = PeekWord(0x58);
            const int lBit = lCol * c.cBits;
            const uint8_t cByte = Peek(uint16_t(usScreen + c.cBytesPerRow * lRow + lBit / 8));
            return uint8_t((cByte >> (8 - c.cBits - lBit % 8)) & lMask);
        };
        const int lWidth = c.cBytesPerRow * 8 / c.cBits;
        auto Rows = [&](std::initializer_list<int> aRows) {
            std::vector<std::vector<uint8_t>> a;
            for (int lRow : aRows) {
                a.emplace_back();
                for (int x = 0; x < lWidth; x++) a.back().push_back(Cell(lRow, x));
            }
            return a;
        };

        // From the top: two bytes, the control codes, EOL, one more byte.
        std::vector<uint8_t> aBytes = {c1, c2};
        aBytes.insert(aBytes.end(), aControls.begin(), aControls.end());
        aBytes.push_back(kEol);
        aBytes.push_back(c3);
        WriteFile("put.atr", PutDisk(c.cMode, c.cAux1, 0, 0, aBytes));
        Start(0, "put.atr");
        ASSERT_LE(RunUntil([&] { return Peek(0x680) == 1; }, 100), 100);
        for (size_t i = 0; i <= aBytes.size(); i++) {
            EXPECT_EQ(Peek(uint16_t(0x600 + i)), 1) << "status " << i;
        }
        std::vector<std::vector<uint8_t>> aExpected(3, std::vector<uint8_t>(size_t(lWidth), 0));
        for (size_t i = 0; i + 2 < aBytes.size(); i++) aExpected[0][i] = Stored(aBytes[i]);
        aExpected[1][0] = Stored(c3);
        EXPECT_EQ(Rows({0, 1, 2}), aExpected);
        EXPECT_EQ(Peek(0x54), 1);      // ROWCRS
        EXPECT_EQ(PeekWord(0x55), 1);  // COLCRS

        // At the bottom: a byte and EOL on the last row are taken; what
        // follows is out of range.
        const uint8_t cLast = uint8_t(c.cRows - 1);
        WriteFile("put.atr", PutDisk(c.cMode, c.cAux1, cLast, 0, {c1, kEol, c3, kEol}));
        Start(0, "put.atr");
        ASSERT_LE(RunUntil([&] { return Peek(0x680) == 1; }, 100), 100);
        const uint8_t aStatus[] = {1, 1, 1, 141, 141};
        for (size_t i = 0; i < 5; i++) {
            EXPECT_EQ(Peek(uint16_t(0x600 + i)), aStatus[i]) << "status " << i;
        }
        aExpected.assign(2, std::vector<uint8_t>(size_t(lWidth), 0));
        aExpected[1][0] = Stored(c1);
        EXPECT_EQ(Rows({0, cLast}), aExpected);
        EXPECT_EQ(Peek(0x54), c.cRows);
        EXPECT_EQ(PeekWord(0x55), 0);
    }
}

}  // namespace
