// Disassembler and status trace: every line format, character for character.
#include "cpu_fixture.h"

#include <vector>

// Compares the text printed by the two disassemblers and the status trace with expected strings,
// and the returned lengths with the instruction size. Each table case is placed in memory and
// disassembled twice from the same state: the plain line shows the instruction alone, while the
// live one can add the effective address and the byte held there, worked out from X, Y and current
// memory. No instruction is executed.
struct DisassemblyCase {
    const char *pName;
    uint16_t usAddress;
    std::vector<uint8_t> code;
    uint8_t cX, cY;
    // Written after the code, so it can also supply operand bytes: the JMP at $FFFE finds its
    // third byte at $0000. For a pointer at $FF the live line takes the high byte from $0100,
    // whereas the executing core takes it from $0000.
    std::vector<std::pair<uint16_t, uint8_t>> memory;
    const char *pPlain;  // _6502_Disassemble
    // Same as the plain line for immediate, accumulator, implicit, relative and indirect modes.
    // Absolute and zero page add only the byte, indexed modes the address and the byte, as in
    // ($1234:$99). The addition starts 12 characters after the start of the mnemonic.
    const char *pLive;   // _6502_DisassembleLive
    uint16_t usLength;
};

// clang-format off
static const DisassemblyCase kCases[] = {
    {"Immediate", 0xE000, {0xA9, 0x05}, 0, 0, {},
     "E000: A9 05     LDA #$05\n", "E000: A9 05     LDA #$05\n", 2},
    {"Absolute", 0xE000, {0xAD, 0x10, 0xD0}, 0, 0, {{0xD010, 0x3C}},
     "E000: AD 10 D0  LDA $D010\n", "E000: AD 10 D0  LDA $D010   ($3C)\n", 3},
    {"ZeroPage", 0x2000, {0x85, 0x80}, 0, 0, {{0x0080, 0x7E}},
     "2000: 85 80     STA $80\n", "2000: 85 80     STA $80     ($7E)\n", 2},
    {"Accumulator", 0x2000, {0x0A}, 0, 0, {},
     "2000: 0A        ASL A\n", "2000: 0A        ASL A\n", 1},
    {"Implicit", 0x2000, {0xEA}, 0, 0, {},
     "2000: EA        NOP\n", "2000: EA        NOP\n", 1},
    {"IndexedIndirect", 0x2000, {0xA1, 0x40}, 0x02, 0,
     {{0x0042, 0x34}, {0x0043, 0x12}, {0x1234, 0x99}},
     "2000: A1 40     LDA ($40,X)\n", "2000: A1 40     LDA ($40,X) ($1234:$99)\n", 2},
    {"IndexedIndirectPointerAtFFReadsHighByteFrom0100", 0x2000, {0x81, 0xFE}, 0x01, 0,
     {{0x00FF, 0x34}, {0x0100, 0x12}, {0x0000, 0x56}, {0x1234, 0x77}},
     "2000: 81 FE     STA ($FE,X)\n", "2000: 81 FE     STA ($FE,X) ($1234:$77)\n", 2},
    {"IndirectIndexed", 0x2000, {0xB1, 0x40}, 0, 0x10,
     {{0x0040, 0xF8}, {0x0041, 0x12}, {0x1308, 0x42}},
     "2000: B1 40     LDA ($40),Y\n", "2000: B1 40     LDA ($40),Y ($1308:$42)\n", 2},
    {"IndirectIndexedPointerAtFFReadsHighByteFrom0100", 0x2000, {0xB1, 0xFF}, 0, 0x02,
     {{0x00FF, 0x00}, {0x0100, 0x30}, {0x0000, 0x50}, {0x3002, 0x5A}},
     "2000: B1 FF     LDA ($FF),Y\n", "2000: B1 FF     LDA ($FF),Y ($3002:$5A)\n", 2},
    {"ZeroPageX", 0x2000, {0xB5, 0xF0}, 0x20, 0, {{0x0010, 0x01}},
     "2000: B5 F0     LDA $F0,X\n", "2000: B5 F0     LDA $F0,X   ($0010:$01)\n", 2},
    {"ZeroPageY", 0x2000, {0xB6, 0x10}, 0, 0x05, {{0x0015, 0x02}},
     "2000: B6 10     LDX $10,Y\n", "2000: B6 10     LDX $10,Y   ($0015:$02)\n", 2},
    {"AbsoluteX", 0x2000, {0x9D, 0xFF, 0xFF}, 0x01, 0, {{0x0000, 0x03}},
     "2000: 9D FF FF  STA $FFFF,X\n", "2000: 9D FF FF  STA $FFFF,X ($0000:$03)\n", 3},
    {"AbsoluteY", 0x2000, {0xB9, 0x00, 0x30}, 0, 0x10, {{0x3010, 0x04}},
     "2000: B9 00 30  LDA $3000,Y\n", "2000: B9 00 30  LDA $3000,Y ($3010:$04)\n", 3},
    {"RelativeToItself", 0x2000, {0xD0, 0xFE}, 0, 0, {},
     "2000: D0 FE     BNE $2000\n", "2000: D0 FE     BNE $2000\n", 2},
    {"RelativeWrapping", 0xFFF0, {0xD0, 0x7F}, 0, 0, {},
     "FFF0: D0 7F     BNE $0071\n", "FFF0: D0 7F     BNE $0071\n", 2},
    {"Indirect", 0x2000, {0x6C, 0xFF, 0x30}, 0, 0, {},
     "2000: 6C FF 30  JMP ($30FF)\n", "2000: 6C FF 30  JMP ($30FF)\n", 3},
    {"HaltingOpcode", 0x2000, {0x02}, 0, 0, {},
     "2000: 02        ???\n", "2000: 02        ???\n", 1},
    {"UndocumentedMnemonic", 0x2000, {0xA7, 0x10}, 0, 0, {{0x0010, 0x09}},
     "2000: A7 10     LAX $10\n", "2000: A7 10     LAX $10     ($09)\n", 2},
    {"OperandBytesWrapAt64K", 0xFFFE, {0x4C, 0x34}, 0, 0, {{0x0000, 0x12}},
     "FFFE: 4C 34 12  JMP $1234\n", "FFFE: 4C 34 12  JMP $1234   ($00)\n", 3},
};
// clang-format on

class DisassemblyTest : public CpuTest, public ::testing::WithParamInterface<DisassemblyCase> {};

TEST_P(DisassemblyTest, PrintsTheLine) {
    const DisassemblyCase &c = GetParam();
    uint16_t usAt = c.usAddress;
    for (uint8_t b : c.code) p->pMemory[usAt++] = b;
    for (auto [usAddress, cValue] : c.memory) p->pMemory[usAddress] = cValue;
    p->cX = c.cX;
    p->cY = c.cY;
    // Filled by reference inside the lambdas, because Capture returns the printed text and drops
    // the callable's result.
    uint16_t usPlain = 0, usLive = 0;
    EXPECT_EQ(Capture([&] { usPlain = _6502_Disassemble(p, c.usAddress); }), c.pPlain);
    EXPECT_EQ(Capture([&] { usLive = _6502_DisassembleLive(p, c.usAddress); }), c.pLive);
    EXPECT_EQ(usPlain, c.usLength);
    EXPECT_EQ(usLive, c.usLength);
}

// The test framework builds each test's name from pName, so the names must be unique and hold only
// letters, digits or underscores.
INSTANTIATE_TEST_SUITE_P(Cpu, DisassemblyTest, ::testing::ValuesIn(kCases),
                         [](const auto &c) { return std::string(c.param.pName); });

// The disassemblers read memory directly: no access function runs.
static int g_lAccessCalls;
// Counts reads and writes alike, and still returns the addressed byte so that a caller gets a
// usable pointer.
static uint8_t *CountingAccess(_6502_Context *pContext, uint8_t *) {
    g_lAccessCalls++;
    return &pContext->pMemory[pContext->usAddress];
}

TEST_F(CpuTest, DisassemblersCallNoAccessFunction) {
    g_lAccessCalls = 0;
    // The counter needs more than 16 bits: a uint16_t would wrap to 0 before reaching $10000 and
    // the loop would never end.
    for (uint32_t l = 0; l < 0x10000; l++) p->pAccessTable[l] = CountingAccess;
    // An absolute load gives the live line a data byte to fetch at $D20A besides the instruction's
    // own bytes.
    Load(0x2000, {0xAD, 0x0A, 0xD2});
    Capture([&] {
        _6502_Disassemble(p, 0x2000);
        _6502_DisassembleLive(p, 0x2000);
        _6502_Status(p);
    });
    EXPECT_EQ(g_lAccessCalls, 0);
}

TEST_F(CpuTest, StatusPrintsRegistersAndFlagLettersWithoutALineBreak) {
    p->usPC = 0xE477;
    p->cA = 0x00;
    p->cX = 0xFF;
    p->cY = 0x00;
    p->cS = 0xFD;
    p->cI = 1;
    // PS is $20 for bit 5, printed as set, plus $04 for I. SP shows the stack page in front of cS,
    // so $FD becomes 1FD.
    EXPECT_EQ(Capture([&] { _6502_Status(p); }), "PC:E477 A:00 X:FF Y:00 SP:1FD PS:24 (nv_bdIzc)");
    _6502_SetStatusByte(p, 0xFF);
    p->cA = 0x12;
    EXPECT_EQ(Capture([&] { _6502_Status(p); }), "PC:E477 A:12 X:FF Y:00 SP:1FD PS:FF (NV_BDIZC)");
    _6502_SetStatusByte(p, 0x91);  // N, B, C
    // $91 prints as $B1 because bit 5 adds $20; the underscore holds that bit's place among the
    // letters.
    EXPECT_EQ(Capture([&] { _6502_Status(p); }), "PC:E477 A:12 X:FF Y:00 SP:1FD PS:B1 (Nv_BdizC)");
}
