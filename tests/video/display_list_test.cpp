// The display-list decoder that the frame driver and the screen-text reader
// share: what one fetch reads and leaves in the two counters, the lines an
// instruction is handed at the edges of a vertically scrolled region and at
// line 248, and the screen bytes per line.
#include "video/display_list.h"

#include <gtest/gtest.h>

#include <initializer_list>
#include <vector>

namespace {

TEST(DisplayListTest, FetchReadsTheInstructionAndItsAddress) {
    struct Case {
        const char *pName;
        uint16_t usAt;
        std::initializer_list<uint8_t> aBytes;  // poked from usAt on, wrapping like the counter
        uint8_t cMode, cFetches;
        uint32_t lLines;
        uint16_t usCounterAfter, usScanAfter;  // scan counter starts at $1234
    };
    // clang-format off
    const Case aCases[] = {
        {"8 blank lines",          0x0600, {0x70},             0x0, 1, 8,  0x0601, 0x1234},
        {"mode 2",                 0x0600, {0x02},             0x2, 1, 8,  0x0601, 0x1234},
        {"mode 2 with LMS",        0x0600, {0x42, 0x00, 0x30}, 0x2, 3, 8,  0x0603, 0x3000},
        {"mode F, LMS and HSCROL", 0x0600, {0x5F, 0x40, 0x20}, 0xF, 3, 1,  0x0603, 0x2040},
        {"JMP: 1 line",            0x0600, {0x01, 0x00, 0x2C}, 0x1, 3, 1,  0x2C00, 0x1234},
        {"JVB: 5 lines",           0x0610, {0x41, 0x00, 0x06}, 0x1, 3, 5,  0x0600, 0x1234},
        {"JMP with DLI",           0x0610, {0xC1, 0x20, 0x07}, 0x1, 3, 5,  0x0720, 0x1234},
        {"bit 6 of a blank line",  0x0600, {0x40},             0x0, 1, 5,  0x0601, 0x1234},
        {"last byte of the block", 0x07FF, {0x0F},             0xF, 1, 1,  0x0400, 0x1234},
        {"address wraps",          0x07FE, {0x44, 0x80, 0x5A}, 0x4, 3, 8,  0x0401, 0x5A80},
    };
    // clang-format on
    for (const Case &c : aCases) {
        SCOPED_TRACE(c.pName);
        std::vector<uint8_t> aMemory(65536, 0xEE);
        uint16_t usPoke = c.usAt;
        for (uint8_t cByte : c.aBytes) {
            aMemory[usPoke] = cByte;
            usPoke = uint16_t((usPoke & 0xFC00) | ((usPoke + 1) & 0x03FF));  // 1 KiB block
        }
        uint16_t usCounter = c.usAt, usScan = 0x1234;
        const AnticInstruction ins = Antic_FetchInstruction(aMemory.data(), usCounter, usScan);
        EXPECT_EQ(ins.cByte, *c.aBytes.begin());
        EXPECT_EQ(ins.cMode, c.cMode);
        EXPECT_EQ(ins.cFetches, c.cFetches);
        EXPECT_EQ(ins.lLines, c.lLines);
        EXPECT_EQ(usCounter, c.usCounterAfter);
        EXPECT_EQ(usScan, c.usScanAfter);
    }
}

TEST(DisplayListTest, OnlyJvbEndsTheDisplay) {
    for (uint32_t c = 0; c < 256; c++) EXPECT_EQ(Antic_EndsDisplay(uint8_t(c)), c == 0x41) << c;
}

TEST(DisplayListTest, VerticalScrollingAndTheLastLineCutTheLineCount) {
    struct Case {
        uint8_t cByte, cPrevious;
        uint32_t lVscrol, lScanline;
        uint32_t lLines, lRow, lProduced;
    };
    // clang-format off
    const Case aCases[] = {
        {0x22, 0x02, 3, 100, 5, 3, 5},   // first scrolled line starts at row VSCROL
        {0x22, 0x22, 3, 100, 8, 0, 8},   // inside the region: whole mode lines
        {0x02, 0x22, 3, 100, 4, 0, 4},   // after the region: VSCROL + 1
        {0x70, 0x22, 2, 100, 3, 0, 3},   // whatever the instruction after it
        {0x22, 0x02, 12, 100, 1, 12, 1}, // VSCROL beyond the mode line: 1 line kept
        {0x0E, 0x2E, 5, 100, 6, 0, 1},   // one-line mode: handed 6, produces 1
        {0x21, 0x22, 3, 100, 4, 0, 4},   // a jump with bit 5 is not scrolled: it ends the region
        {0x02, 0x02, 0, 244, 4, 0, 4},   // nothing runs past line 248
        {0x7F, 0x02, 0, 247, 1, 0, 1},
    };
    // clang-format on
    for (const Case &c : aCases) {
        SCOPED_TRACE(testing::Message()
                     << std::hex << "byte $" << int(c.cByte) << " after $" << int(c.cPrevious)
                     << std::dec << ", VSCROL " << c.lVscrol << ", line " << c.lScanline);
        std::vector<uint8_t> aMemory(65536, 0);
        aMemory[0x0600] = c.cByte;
        uint16_t usCounter = 0x0600, usScan = 0;
        const AnticInstruction ins = Antic_FetchInstruction(aMemory.data(), usCounter, usScan);
        uint32_t lRow = 99;
        const uint32_t lLines =
            Antic_InstructionLines(ins, c.cPrevious, c.lVscrol, c.lScanline, lRow);
        EXPECT_EQ(lLines, c.lLines);
        EXPECT_EQ(lRow, c.lRow);
        EXPECT_EQ(Antic_ProducedLines(ins, lLines), c.lProduced);
    }
}

TEST(DisplayListTest, ScreenBytesFollowWidthScrollingAndMode) {
    struct Case {
        uint8_t cByte, cWidth;
        uint32_t lBytes;
    };
    // clang-format off
    const Case aCases[] = {
        {0x02, 1, 32}, {0x02, 2, 40}, {0x02, 3, 48},  // 2 cycles per byte
        {0x12, 1, 40}, {0x12, 2, 48}, {0x12, 3, 48},  // HSCROL fetches the next width
        {0x06, 2, 20}, {0x17, 3, 24},                 // 4 cycles per byte
        {0x08, 2, 10}, {0x09, 1, 8},                  // 8 cycles per byte
        {0x0A, 2, 20}, {0x0C, 2, 20}, {0x0D, 2, 40}, {0x0F, 3, 48},
    };
    // clang-format on
    for (const Case &c : aCases) {
        AnticInstruction ins{c.cByte, uint8_t(c.cByte & 0x0F), 1, 0};
        EXPECT_EQ(Antic_ScreenBytes(ins, c.cWidth), c.lBytes)
            << std::hex << "byte $" << int(c.cByte) << " width " << int(c.cWidth);
    }
}

}  // namespace
