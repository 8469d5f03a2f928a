// Addressing modes: the effective address each mode forms and its wrap rules.
#include "cpu_fixture.h"

#include <vector>

// Runs one load instruction per table case and checks the address it formed, the byte that reached
// the accumulator and where the program counter stopped. The parameterised test writes the code,
// then the memory list, sets the registers and executes a single step on the fixture's fresh
// context. Modes that do not load the accumulator, such as zero page Y, indirect jump and relative
// branch, have tests of their own after the table.
struct AddressCase {
    const char *pName;
    uint16_t usPC;  // where the instruction starts
    // May be shorter than the instruction; the memory list then supplies the rest, as in the case
    // at $FFFF whose operand bytes sit at $0000 and $0001.
    std::vector<uint8_t> code;
    uint8_t cX, cY;
    // Some cases plant a decoy where a missing wrap would look: with the pointer at $FF, a high
    // byte read from $0100 would give $4000 instead of $3000.
    std::vector<std::pair<uint16_t, uint8_t>> memory;  // pointers and data
    uint16_t usAddress;                                // expected effective address
    uint8_t cA;                                        // expected accumulator (a load of the data)
    uint16_t usNextPC;
};

// clang-format off
static const AddressCase kCases[] = {
    {"ImmediateIsTheOperandByte", 0x0600, {0xA9, 0x77}, 0, 0, {}, 0x0601, 0x77, 0x0602},
    {"Absolute", 0x0600, {0xAD, 0x34, 0x12}, 0, 0, {{0x1234, 0x55}}, 0x1234, 0x55, 0x0603},
    {"ZeroPage", 0x0600, {0xA5, 0x80}, 0, 0, {{0x0080, 0x66}}, 0x0080, 0x66, 0x0602},
    {"IndexedIndirectPointerAtFFWrapsInPage0", 0x0600, {0xA1, 0xFF}, 0, 0,
     {{0x00FF, 0x00}, {0x0000, 0x30}, {0x0100, 0x40}, {0x3000, 0x11}}, 0x3000, 0x11, 0x0602},
    {"IndexedIndirectSumWrapsInPage0", 0x0600, {0xA1, 0x80}, 0x90, 0,
     {{0x0010, 0x20}, {0x0011, 0x30}, {0x3020, 0x12}}, 0x3020, 0x12, 0x0602},
    {"IndirectIndexedPointerAtFFWrapsInPage0", 0x0600, {0xB1, 0xFF}, 0, 0x05,
     {{0x00FF, 0x00}, {0x0000, 0x30}, {0x0100, 0x40}, {0x3005, 0x13}}, 0x3005, 0x13, 0x0602},
    {"IndirectIndexedSumWrapsAt64K", 0x0600, {0xB1, 0x40}, 0, 0x02,
     {{0x0040, 0xFF}, {0x0041, 0xFF}, {0x0001, 0x14}}, 0x0001, 0x14, 0x0602},
    {"ZeroPageXWrapsInPage0", 0x0600, {0xB5, 0xF0}, 0x20, 0,
     {{0x0010, 0x15}, {0x0110, 0x99}}, 0x0010, 0x15, 0x0602},
    {"AbsoluteXWrapsAt64K", 0x0600, {0xBD, 0xFF, 0xFF}, 0x01, 0, {{0x0000, 0x16}},
     0x0000, 0x16, 0x0603},
    {"AbsoluteYCarriesIntoTheHighByte", 0x0600, {0xB9, 0xF0, 0x12}, 0, 0x20,
     {{0x1310, 0x17}}, 0x1310, 0x17, 0x0603},
    {"OperandBytesAfterFFFFComeFrom0000", 0xFFFF, {0xAD}, 0, 0,
     {{0x0000, 0x00}, {0x0001, 0x20}, {0x2000, 0x18}}, 0x2000, 0x18, 0x0002},
    {"ImmediateAtFFFF", 0xFFFE, {0xA9, 0x19}, 0, 0, {}, 0xFFFF, 0x19, 0x0000},
};
// clang-format on

class AddressTest : public CpuTest, public ::testing::WithParamInterface<AddressCase> {};

TEST_P(AddressTest, FormsTheEffectiveAddress) {
    const AddressCase &c = GetParam();
    uint16_t usAt = c.usPC;
    for (uint8_t b : c.code) p->pMemory[usAt++] = b;
    for (auto [usAddress, cValue] : c.memory) p->pMemory[usAddress] = cValue;
    p->usPC = c.usPC;
    p->cX = c.cX;
    p->cY = c.cY;
    _6502_Execute(p);
    EXPECT_EQ(p->usAddress, c.usAddress);
    EXPECT_EQ(p->cA, c.cA);
    EXPECT_EQ(p->usPC, c.usNextPC);
}

INSTANTIATE_TEST_SUITE_P(Cpu, AddressTest, ::testing::ValuesIn(kCases),
                         [](const auto &c) { return std::string(c.param.pName); });

// LDX fills X, which the table does not check. $F0 + $20 = $110 keeps only its low byte, $10; a
// carry into page 1 would load the $99.
TEST_F(CpuTest, ZeroPageYWrapsInPage0) {
    Load(kCodeStart, {0xB6, 0xF0});  // LDX $F0,Y
    p->cY = 0x20;
    p->pMemory[0x0010] = 0x21;
    p->pMemory[0x0110] = 0x99;
    _6502_Execute(p);
    EXPECT_EQ(p->cX, 0x21);
    EXPECT_EQ(p->usAddress, 0x0010);
}

// Only the low byte of the pointer advances, so $3000 follows $30FF. Carrying on to $3100 would
// jump to $5634.
TEST_F(CpuTest, IndirectJumpTakesTheHighByteFromTheSamePage) {
    Load(kCodeStart, {0x6C, 0xFF, 0x30});  // JMP ($30FF)
    p->pMemory[0x30FF] = 0x34;
    p->pMemory[0x3000] = 0x12;
    p->pMemory[0x3100] = 0x56;
    _6502_Execute(p);
    EXPECT_EQ(p->usPC, 0x1234);
}

// Z is clear in a fresh context, so the branch is taken: $FFF2 + $7F = $10071, cut to 16 bits.
TEST_F(CpuTest, RelativeBranchWrapsAt64K) {
    Load(0xFFF0, {0xD0, 0x7F});  // BNE +127 from $FFF2
    p->usPC = 0xFFF0;
    _6502_Execute(p);
    EXPECT_EQ(p->usPC, 0x0071);
    EXPECT_EQ(p->usAddress, 0xFFF1);  // the offset byte
}

// The shift doubles $41 to $82 in the accumulator, while usAddress keeps the value the LDA left
// there.
TEST_F(CpuTest, AccumulatorModeLeavesTheEffectiveAddressAlone) {
    Load(kCodeStart, {0xAD, 0x34, 0x12, 0x0A});  // LDA $1234; ASL A
    p->pMemory[0x1234] = 0x41;
    p->pMemory[0x0603] = 0x0A;
    _6502_Execute(p);
    _6502_Execute(p);
    EXPECT_EQ(p->cA, 0x82);
    EXPECT_EQ(p->usAddress, 0x1234);
    EXPECT_EQ(p->pMemory[0x1234], 0x41);
    EXPECT_EQ(p->pAccess, _6502_AccumulatorAccess);
}

// pAccess is null in a fresh context, so the check shows that the NOP step set it.
TEST_F(CpuTest, ImplicitModeInstallsRamAccess) {
    Load(kCodeStart, {0xEA});
    _6502_Execute(p);
    EXPECT_EQ(p->pAccess, _6502_RamAccess);
}
