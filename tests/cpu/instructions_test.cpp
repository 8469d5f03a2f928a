// Documented instructions: small programs at $0600 run through _6502_Execute,
// with registers, flags, cycles and memory checked afterwards.
#include "cpu_fixture.h"

#include <vector>

// Each row of kCases fills these fields by position, so moving or adding a field shifts the
// meaning of the rows; neighbouring uint8_t fields would swap without a compile error. cStatus and
// pFlags spell the flags in two ways: N | V | D is the byte 0xC8 before a run, while "NV-bDizC"
// names the state after it. llCycles is the total for the whole program, so a case of several
// instructions lists the sum, such as 3 + 2 + 4 for PHA, LDA and PLA.
struct InstructionCase {
    const char *pName;
    std::vector<uint8_t> code;
    uint8_t cA, cX, cY, cStatus;  // before; cStatus as a pulled status byte
    std::vector<Mem> memoryIn;
    uint8_t cAOut, cXOut, cYOut;
    const char *pFlags;  // after, "NV-BDIZC", capital = set
    uint64_t llCycles;
    std::vector<Mem> memoryOut;
};

// The masks follow the bit order of the 6502 status byte. 0x20 has no name because a pushed byte
// carries that bit whatever the flags are: B | C is 0x11, and PHP is expected to store 0x31.
constexpr uint8_t C = 0x01, Z = 0x02, I = 0x04, D = 0x08, B = 0x10, V = 0x40, N = 0x80;

// clang-format off
static const InstructionCase kCases[] = {
    // Decimal mode: through the two tables; N, Z and V keep their values.
    {"AdcDecimal99Plus01", {0x69, 0x01}, 0x99, 0, 0, N | V | D, {},
     0x00, 0, 0, "NV-bDizC", 2, {}},
    {"AdcDecimal19Plus28WithCarry", {0x69, 0x28}, 0x19, 0, 0, D | Z | C, {},
     0x48, 0, 0, "nv-bDiZc", 2, {}},
    {"AdcDecimalInvalidDigitCountsAsZero", {0x69, 0x01}, 0x0A, 0, 0, D, {},
     0x01, 0, 0, "nv-bDizc", 2, {}},
    {"AdcDecimalFromMemory", {0x65, 0x10}, 0x45, 0, 0, D, {{0x10, 0x55}},
     0x00, 0, 0, "nv-bDizC", 3, {}},
    {"SbcDecimal00Minus01", {0xE9, 0x01}, 0x00, 0, 0, D | C, {},
     0x99, 0, 0, "nv-bDizc", 2, {}},
    {"SbcDecimal50Minus25WithBorrow", {0xE9, 0x25}, 0x50, 0, 0, D, {},
     0x24, 0, 0, "nv-bDizC", 2, {}},
    {"SbcDecimalKeepsNZV", {0xE9, 0x10}, 0x10, 0, 0, D | C | N, {},
     0x00, 0, 0, "Nv-bDizC", 2, {}},

    // Binary ADC and SBC.
    {"Adc7FPlus01Overflows", {0x69, 0x01}, 0x7F, 0, 0, 0, {},
     0x80, 0, 0, "NV-bdizc", 2, {}},
    {"AdcFFPlus01Carries", {0x69, 0x01}, 0xFF, 0, 0, V, {},
     0x00, 0, 0, "nv-bdiZC", 2, {}},
    {"AdcWithCarryIn", {0x69, 0x10}, 0x20, 0, 0, C, {},
     0x31, 0, 0, "nv-bdizc", 2, {}},
    {"Sbc00Minus01Borrows", {0xE9, 0x01}, 0x00, 0, 0, C, {},
     0xFF, 0, 0, "Nv-bdizc", 2, {}},
    {"Sbc80Minus01Overflows", {0xE9, 0x01}, 0x80, 0, 0, C, {},
     0x7F, 0, 0, "nV-bdizC", 2, {}},
    {"SbcWithBorrowIn", {0xE9, 0x01}, 0x05, 0, 0, 0, {},
     0x03, 0, 0, "nv-bdizC", 2, {}},

    // Compare and BIT.
    {"Cmp10With20", {0xC9, 0x20}, 0x10, 0, 0, Z | C, {},
     0x10, 0, 0, "Nv-bdizc", 2, {}},
    {"CmpEqual", {0xC9, 0x20}, 0x20, 0, 0, N, {},
     0x20, 0, 0, "nv-bdiZC", 2, {}},
    {"CmpUnsignedAbove", {0xC9, 0x01}, 0xFF, 0, 0, 0, {},
     0xFF, 0, 0, "Nv-bdizC", 2, {}},
    {"CpxBelow", {0xE0, 0x03}, 0, 0x05, 0, 0, {}, 0, 0x05, 0, "nv-bdizC", 2, {}},
    {"CpyAbsolute", {0xCC, 0x00, 0x20}, 0, 0, 0x00, 0, {{0x2000, 0x01}},
     0, 0, 0x00, "Nv-bdizc", 4, {}},
    {"BitCopiesBits7And6EvenWhenAndIsNonZero", {0x24, 0x10}, 0x01, 0, 0, Z, {{0x10, 0xC1}},
     0x01, 0, 0, "NV-bdizc", 3, {}},
    {"BitZeroResult", {0x2C, 0x00, 0x30}, 0x02, 0, 0, N, {{0x3000, 0x41}},
     0x02, 0, 0, "nV-bdiZc", 4, {}},

    // Logic.
    {"AndImmediate", {0x29, 0x0F}, 0xF3, 0, 0, 0, {}, 0x03, 0, 0, "nv-bdizc", 2, {}},
    {"OraZeroPageX", {0x15, 0x10}, 0x01, 0x02, 0, Z, {{0x12, 0x80}},
     0x81, 0x02, 0, "Nv-bdizc", 4, {}},
    {"EorToZero", {0x49, 0x5A}, 0x5A, 0, 0, N, {}, 0x00, 0, 0, "nv-bdiZc", 2, {}},

    // Shifts and rotates, accumulator and memory.
    {"LsrAccumulatorTo0", {0x4A}, 0x01, 0, 0, N, {}, 0x00, 0, 0, "nv-bdiZC", 2, {}},
    {"AslZeroPage", {0x06, 0x10}, 0, 0, 0, 0, {{0x10, 0x81}},
     0, 0, 0, "nv-bdizC", 5, {{0x10, 0x02}}},
    {"RolAccumulatorShiftsCarryIn", {0x2A}, 0x80, 0, 0, C, {}, 0x01, 0, 0, "nv-bdizC", 2, {}},
    {"RorZeroPageShiftsCarryIn", {0x66, 0x10}, 0, 0, 0, C, {{0x10, 0x02}},
     0, 0, 0, "Nv-bdizc", 5, {{0x10, 0x81}}},
    {"RorAccumulatorTo0", {0x6A}, 0x01, 0, 0, 0, {}, 0x00, 0, 0, "nv-bdiZC", 2, {}},
    {"AslAbsoluteX", {0x1E, 0x00, 0x20}, 0, 0x05, 0, C, {{0x2005, 0x40}},
     0, 0x05, 0, "Nv-bdizc", 7, {{0x2005, 0x80}}},

    // Increments and decrements wrap in 8 bits.
    {"IncZeroPageWraps", {0xE6, 0x10}, 0, 0, 0, 0, {{0x10, 0xFF}},
     0, 0, 0, "nv-bdiZc", 5, {{0x10, 0x00}}},
    {"DecAbsoluteWraps", {0xCE, 0x00, 0x20}, 0, 0, 0, Z, {{0x2000, 0x00}},
     0, 0, 0, "Nv-bdizc", 6, {{0x2000, 0xFF}}},
    {"InxWraps", {0xE8}, 0, 0xFF, 0, 0, {}, 0, 0x00, 0, "nv-bdiZc", 2, {}},
    {"DeyWraps", {0x88}, 0, 0, 0x00, 0, {}, 0, 0, 0xFF, "Nv-bdizc", 2, {}},

    // Loads, stores and transfers.
    {"LoadsAndTransfers", {0xA9, 0x80, 0xAA, 0xA8, 0xA2, 0x00}, 0, 0, 0, 0, {},
     0x80, 0x00, 0x80, "nv-bdiZc", 8, {}},
    {"LdxZeroPageYLdyAbsoluteX", {0xB6, 0x10, 0xBC, 0x00, 0x20}, 0, 0x01, 0x02, 0,
     {{0x12, 0x01}, {0x2001, 0x90}}, 0, 0x01, 0x90, "Nv-bdizc", 8, {}},
    {"StoresPassTheRegisters", {0x85, 0x10, 0x86, 0x11, 0x84, 0x12, 0x99, 0x00, 0x20},
     0x11, 0x22, 0x33, N | Z, {},
     0x11, 0x22, 0x33, "Nv-bdiZc", 3 + 3 + 3 + 5, {{0x10, 0x11}, {0x11, 0x22}, {0x12, 0x33},
                                                    {0x2033, 0x11}}},
    {"TxaTya", {0x8A, 0x98}, 0, 0x80, 0x00, 0, {}, 0x00, 0x80, 0x00, "nv-bdiZc", 4, {}},
    {"TxsChangesNoFlag", {0x9A}, 0, 0x00, 0, 0, {}, 0, 0x00, 0, "nv-bdizc", 2, {}},
    {"TsxSetsNZ", {0xBA}, 0, 0, 0, Z, {}, 0, 0xFF, 0, "Nv-bdizc", 2, {}},

    // Flag instructions store 1 or 0.
    {"SetFlags", {0x38, 0xF8, 0x78}, 0, 0, 0, 0, {}, 0, 0, 0, "nv-bDIzC", 6, {}},
    {"ClearFlags", {0x18, 0xD8, 0x58, 0xB8}, 0, 0, 0, N | V | D | I | Z | C, {},
     0, 0, 0, "Nv-bdiZc", 8, {}},

    // Stack: the status byte always has bit 5 set and bit 4 = cB.
    {"PhpWithEveryFlagClearPushes20", {0x08}, 0, 0, 0, 0, {}, 0, 0, 0, "nv-bdizc", 3,
     {{0x01FF, 0x20}}},
    {"PhpPushesTheBreakBit", {0x08}, 0, 0, 0, B | C, {}, 0, 0, 0, "nv-BdizC", 3,
     {{0x01FF, 0x31}}},
    {"PlpOfFFSetsEveryFlagAndWrapsTheStack", {0x28}, 0, 0, 0, 0, {{0x0100, 0xFF}},
     0, 0, 0, "NV-BDIZC", 4, {}},
    {"PhaPla", {0x48, 0xA9, 0x01, 0x68}, 0x80, 0, 0, 0, {},
     0x80, 0, 0, "Nv-bdizc", 3 + 2 + 4, {{0x01FF, 0x80}}},

    // Branches: 3 cycles taken, 2 not, whatever the page.
    {"BranchesTakenAndNot",
     {0x90, 0x00, 0xB0, 0x00, 0xF0, 0x00, 0xD0, 0x00, 0x30, 0x00, 0x10, 0x00, 0x50, 0x00,
      0x70, 0x00},
     0, 0, 0, C | Z, {}, 0, 0, 0, "nv-bdiZC", 2 + 3 + 3 + 2 + 2 + 3 + 3 + 2, {}},
    {"BackwardBranchLoop", {0xA2, 0x03, 0xCA, 0xD0, 0xFD}, 0, 0, 0, 0, {},
     0, 0x00, 0, "nv-bdiZc", 2 + 3 * 2 + 2 * 3 + 2, {}},
    {"NopChangesNothing", {0xEA, 0x1A, 0xFA}, 0x12, 0x34, 0x56, N | C, {},
     0x12, 0x34, 0x56, "Nv-bdizC", 6, {}},
};
// clang-format on

class InstructionTest : public CpuTest, public ::testing::WithParamInterface<InstructionCase> {};

// Y is compared here in its own right, beside what ExpectOutcome does with the case.
TEST_P(InstructionTest, Runs) {
    const InstructionCase &c = GetParam();
    // Arrange has to finish first, since its result is the address at which RunTo stops.
    RunTo(Arrange(c));
    ExpectOutcome(c);
    EXPECT_EQ(p->cY, c.cYOut);
}

// GoogleTest appends pName to the test name, so it must be unique in kCases and hold only letters,
// digits and underscores.
INSTANTIATE_TEST_SUITE_P(Cpu, InstructionTest, ::testing::ValuesIn(kCases),
                         [](const auto &c) { return std::string(c.param.pName); });

// Flags hold the masked bit itself, not 1.
TEST_F(CpuTest, FlagsHoldTheMaskedBits) {
    // The three instructions take 2 + 2 + 1 bytes, hence the stop at $0605. A is 0x80 and $10
    // holds 0x40, so BIT leaves bit 6 in cV, and ASL, which doesn't touch V, moves bit 7 of A into
    // cC as 0x80.
    Load(kCodeStart, {0xA9, 0x80, 0x24, 0x10, 0x0A});  // LDA #$80; BIT $10; ASL A
    p->pMemory[0x10] = 0x40;
    RunTo(0x0605);
    EXPECT_EQ(p->cV, 0x40);
    EXPECT_EQ(p->cC, 0x80);
    // Z is the exception: it comes from a test for zero, not from a mask. ASL turns 0x80 into
    // 0x00, so it holds 1.
    EXPECT_EQ(p->cZ, 1);
    // PC already stands at $0605 after RunTo, so the next _6502_Execute picks up this byte.
    Load(0x0605, {0x28});  // PLP of $10
    p->pMemory[0x0100] = 0x10;
    // A pull raises S before it reads, so 0xFF wraps to 0x00 and the byte comes from $0100, not
    // $0200.
    p->cS = 0xFF;
    _6502_Execute(p);
    EXPECT_EQ(p->cB, 0x10);
}

// JSR at $2000 occupies $2000 to $2002 and pushes $2002, the address of its own last byte, high
// half first. RTS pulls it and adds 1, giving $2003.
TEST_F(CpuTest, JsrPushesTheLastByteAndRtsReturnsAfterIt) {
    Load(0x2000, {0x20, 0x00, 0x30});  // JSR $3000
    Load(0x3000, {0x60});              // RTS
    // The program starts away from kCodeStart, so PC is set by hand.
    p->usPC = 0x2000;
    _6502_Execute(p);
    EXPECT_EQ(p->usPC, 0x3000);
    EXPECT_EQ(p->pMemory[0x01FF], 0x20);
    EXPECT_EQ(p->pMemory[0x01FE], 0x02);
    // Two pushes take S from 0xFF to 0xFD; RTS must bring it back.
    EXPECT_EQ(p->cS, 0xFD);
    _6502_Execute(p);
    EXPECT_EQ(p->usPC, 0x2003);
    EXPECT_EQ(p->cS, 0xFF);
    // JSR and RTS cost 6 cycles each.
    EXPECT_EQ(p->llCycle, 12u);
}

// Unlike RTS, RTI adds nothing to the pulled address: the bytes 0x00, 0x20 give $2000, not $2001.
TEST_F(CpuTest, RtiReturnsToThePulledAddressItselfAndLoadsEveryFlag) {
    // Stack from $01FD: status $D3 (N V B Z C), then $2000.
    Load(0x01FD, {0xD3, 0x00, 0x20});
    Load(kCodeStart, {0x40});
    // S points one below the first byte to pull, so three pulls read $01FD to $01FF and end at
    // 0xFF.
    p->cS = 0xFC;
    p->cI = 1;
    _6502_Execute(p);
    EXPECT_EQ(p->usPC, 0x2000);
    EXPECT_EQ(Flags(), "NV-BdiZC");
    EXPECT_EQ(p->cS, 0xFF);
    EXPECT_EQ(p->llCycle, 6u);
}

// The operand is stored low byte first, so 0x34, 0x12 means $1234. PC takes that address itself,
// and nothing needs loading there because only one instruction runs.
TEST_F(CpuTest, JmpAbsoluteReadsItsTargetOnceThroughTheTable) {
    Load(kCodeStart, {0x4C, 0x34, 0x12});
    _6502_Execute(p);
    EXPECT_EQ(p->usPC, 0x1234);
    EXPECT_EQ(p->llCycle, 3u);
}
