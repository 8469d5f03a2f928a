// Whole programs that use many opcodes together, checked against their known
// results: a bubble sort, a 16-bit sum through a zero-page pointer, and a
// binary-to-BCD conversion in decimal mode called as a subroutine.
#include "cpu_fixture.h"

#include <algorithm>
#include <vector>

// Sorts the 8 bytes at $0300 in ascending unsigned order, repeating passes
// until one makes no swap ($F0 counts the swaps of a pass).
static const std::initializer_list<uint8_t> kBubbleSort = {
    0xA2, 0x00,        // 0600 start:  LDX #$00
    0x86, 0xF0,        // 0602         STX $F0
    0xBD, 0x00, 0x03,  // 0604 loop:   LDA $0300,X
    0xDD, 0x01, 0x03,  // 0607         CMP $0301,X
    0x90, 0x0F,        // 060A         BCC noswap
    0xF0, 0x0D,        // 060C         BEQ noswap
    0xA8,              // 060E         TAY
    0xBD, 0x01, 0x03,  // 060F         LDA $0301,X
    0x9D, 0x00, 0x03,  // 0612         STA $0300,X
    0x98,              // 0615         TYA
    0x9D, 0x01, 0x03,  // 0616         STA $0301,X
    0xE6, 0xF0,        // 0619         INC $F0
    0xE8,              // 061B noswap: INX
    0xE0, 0x07,        // 061C         CPX #$07
    0xD0, 0xE4,        // 061E         BNE loop
    0xA5, 0xF0,        // 0620         LDA $F0
    0xD0, 0xDC,        // 0622         BNE start
};                     // 0624

TEST_F(CpuTest, BubbleSortSortsEightBytes) {
    const std::vector<uint8_t> data = {0x5A, 0x03, 0xFF, 0x00, 0x80, 0x7F, 0x01, 0x03};
    std::copy(data.begin(), data.end(), p->pMemory + 0x0300);
    uint16_t usEnd = Load(kCodeStart, kBubbleSort);
    RunTo(usEnd);
    const std::vector<uint8_t> sorted = {0x00, 0x01, 0x03, 0x03, 0x5A, 0x7F, 0x80, 0xFF};
    EXPECT_EQ(std::vector<uint8_t>(p->pMemory + 0x0300, p->pMemory + 0x0308), sorted);
    EXPECT_EQ(p->pMemory[0x0308], 0x00);  // nothing beyond the array touched
    EXPECT_EQ(p->cA, 0x00);
    EXPECT_EQ(p->cX, 0x07);
    EXPECT_EQ(Flags(), "nv-bdiZC");
}

// Adds the 8 bytes that the pointer at $F6 points to into $F8/$F9.
// clang-format off
static const std::initializer_list<uint8_t> kSum = {
    0xA9, 0x00,        // 0600        LDA #$00
    0x85, 0xF8,        // 0602        STA $F8
    0x85, 0xF9,        // 0604        STA $F9
    0xA0, 0x07,        // 0606        LDY #$07
    0x18,              // 0608 loop:  CLC
    0xB1, 0xF6,        // 0609        LDA ($F6),Y
    0x65, 0xF8,        // 060B        ADC $F8
    0x85, 0xF8,        // 060D        STA $F8
    0x90, 0x02,        // 060F        BCC skip
    0xE6, 0xF9,        // 0611        INC $F9
    0x88,              // 0613 skip:  DEY
    0x10, 0xF2,        // 0614        BPL loop
};                     // 0616
// clang-format on

TEST_F(CpuTest, SumThroughAZeroPagePointer) {
    const uint8_t data[8] = {0xFF, 0xFF, 0x80, 0x01, 0x10, 0x20, 0xF0, 0x0F};
    std::copy(data, data + 8, p->pMemory + 0x12F8);  // crosses a page
    p->pMemory[0xF6] = 0xF8;
    p->pMemory[0xF7] = 0x12;
    uint16_t usEnd = Load(kCodeStart, kSum);
    RunTo(usEnd);
    EXPECT_EQ(p->pMemory[0xF8] | p->pMemory[0xF9] << 8, 0x03AE);
    EXPECT_EQ(p->cY, 0xFF);
}

// Converts the 16-bit number at $F3/$F4 to six BCD digits at $F1 (low), $F2,
// $F5 (high) by doubling the BCD value in decimal mode once per bit.
static const std::initializer_list<uint8_t> kBinaryToBcd = {
    0xF8,        // 0600        SED
    0xA9, 0x00,  // 0601        LDA #$00
    0x85, 0xF1,  // 0603        STA $F1
    0x85, 0xF2,  // 0605        STA $F2
    0x85, 0xF5,  // 0607        STA $F5
    0xA2, 0x10,  // 0609        LDX #16
    0x06, 0xF3,  // 060B loop:  ASL $F3
    0x26, 0xF4,  // 060D        ROL $F4
    0xA5, 0xF1,  // 060F        LDA $F1
    0x65, 0xF1,  // 0611        ADC $F1
    0x85, 0xF1,  // 0613        STA $F1
    0xA5, 0xF2,  // 0615        LDA $F2
    0x65, 0xF2,  // 0617        ADC $F2
    0x85, 0xF2,  // 0619        STA $F2
    0xA5, 0xF5,  // 061B        LDA $F5
    0x65, 0xF5,  // 061D        ADC $F5
    0x85, 0xF5,  // 061F        STA $F5
    0xCA,        // 0621        DEX
    0xD0, 0xE7,  // 0622        BNE loop
    0xD8,        // 0624        CLD
    0x60,        // 0625        RTS
};

class BinaryToBcdTest : public CpuTest, public ::testing::WithParamInterface<uint32_t> {};

TEST_P(BinaryToBcdTest, ConvertsThroughTheDecimalTables) {
    uint32_t lValue = GetParam();
    Load(kCodeStart, kBinaryToBcd);
    Load(0x0700, {0x20, 0x00, 0x06});  // JSR $0600
    p->usPC = 0x0700;
    p->pMemory[0xF3] = uint8_t(lValue);
    p->pMemory[0xF4] = uint8_t(lValue >> 8);
    RunTo(0x0703);
    uint32_t lDigits = uint32_t(p->pMemory[0xF5]) << 16 | p->pMemory[0xF2] << 8 | p->pMemory[0xF1];
    char aExpected[16], aActual[16];
    snprintf(aExpected, sizeof aExpected, "%06u", unsigned(lValue));
    snprintf(aActual, sizeof aActual, "%06X", unsigned(lDigits));
    EXPECT_STREQ(aActual, aExpected);
    EXPECT_EQ(p->cS, 0xFF);
    EXPECT_FALSE(p->cD);
    // JSR 6, set-up 15, 16 passes of 42 less the last branch, CLD 2, RTS 6.
    EXPECT_EQ(p->llCycle, 700u);
}

INSTANTIATE_TEST_SUITE_P(Cpu, BinaryToBcdTest,
                         ::testing::Values(0u, 1u, 9u, 10u, 99u, 100u, 4096u, 12345u, 65535u));
