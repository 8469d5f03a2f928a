// Undocumented instructions (results, printed mnemonic and its place among the
// operand accesses) and the halt handler's dump and exit status.
#include "cpu_fixture.h"

#include <unistd.h>

#include <cstdio>
#include <vector>

#include "support/run_program.h"

// Most tests here are table rows: a row supplies code, registers and memory, the fixture runs it,
// and the captured standard output is compared along with the resulting state. The access-order
// rows run a single step on a register that prints, so mnemonic and accesses land in one stream
// whose order can be checked. The halt tests need another route because the handler ends the
// process: the step runs in a child whose output goes to a file, which the parent reads back and
// compares with a listing built by hand.
struct UndocumentedCase {
    const char *pName;
    std::vector<uint8_t> code;
    // cStatus is the packed flag byte before the run, made by OR-ing the constants below: C | V is
    // $41.
    uint8_t cA, cX, cY, cStatus;
    std::vector<Mem> memoryIn;
    uint8_t cAOut, cXOut;
    // One letter per flag in the order N V - B D I Z C, upper case when set.
    const char *pFlags;
    // Total for the whole code, not per instruction: the row with two zero-page DOPs expects 3 + 3
    // = 6.
    uint64_t llCycles;
    std::vector<Mem> memoryOut;
    const char *pPrinted;
};

constexpr uint8_t C = 0x01, Z = 0x02, D = 0x08, V = 0x40, N = 0x80;

// clang-format off
static const UndocumentedCase kCases[] = {
    {"LaxZeroPage", {0xA7, 0x10}, 0, 0, 0, 0, {{0x10, 0x80}}, 0x80, 0x80, "Nv-bdizc", 3, {},
     "LAX\n"},
    {"LaxIndirectIndexed", {0xB3, 0x10}, 0, 0, 0x01, N, {{0x10, 0x00}, {0x11, 0x20},
     {0x2001, 0x00}}, 0x00, 0x00, "nv-bdiZc", 5, {}, "LAX\n"},
    {"SloShiftsAndOrs", {0x07, 0x10}, 0x02, 0, 0, 0, {{0x10, 0x81}}, 0x02, 0, "nv-bdizC", 5,
     {{0x10, 0x02}}, "SLO\n"},
    {"AtxAndsIntoAAndX", {0xAB, 0x0F}, 0xF3, 0x55, 0, 0, {}, 0x03, 0x03, "nv-bdizc", 2, {},
     "ATX\n"},
    {"AaxStoresAAndX", {0x87, 0x10}, 0xF0, 0x0F, 0, N, {{0x10, 0x77}}, 0xF0, 0x0F, "nv-bdiZc",
     3, {{0x10, 0x00}}, "AAX\n"},
    {"DopConsumesOneByte", {0x80, 0x12}, 0x01, 0x02, 0, C, {}, 0x01, 0x02, "nv-bdizC", 2, {},
     "DOP\n"},
    {"DopZeroPageX", {0x14, 0x10}, 0x01, 0x02, 0, 0, {}, 0x01, 0x02, "nv-bdizc", 4, {},
     "DOP\n"},
    {"TopConsumesTwoBytes", {0x0C, 0x34, 0x12}, 0x01, 0x02, 0, Z, {}, 0x01, 0x02, "nv-bdiZc",
     4, {}, "TOP\n"},
    {"AsrAndsThenShifts", {0x4B, 0x03}, 0xFF, 0, 0, N, {}, 0x01, 0, "nv-bdizC", 2, {},
     "ASR\n"},
    {"IscBinaryOverflowIsNXorC", {0xE7, 0x10}, 0x00, 0, 0, C, {{0x10, 0x00}}, 0xFF, 0,
     "NV-bdizc", 5, {{0x10, 0x01}}, "ISC\n"},
    {"IscBinaryNoBorrow", {0xE7, 0x10}, 0x10, 0, 0, C, {{0x10, 0x04}}, 0x0B, 0, "nV-bdizC", 5,
     {{0x10, 0x05}}, "ISC\n"},
    {"IscBinaryZero", {0xE7, 0x10}, 0x05, 0, 0, C | V, {{0x10, 0x04}}, 0x00, 0, "nV-bdiZC",
     5, {{0x10, 0x05}}, "ISC\n"},
    {"IscDecimalKeepsNZV", {0xE7, 0x10}, 0x50, 0, 0, D | N, {{0x10, 0x24}}, 0x24, 0,
     "Nv-bDizC", 5, {{0x10, 0x25}}, "ISC\n"},
    {"SreShiftsAndXors", {0x47, 0x10}, 0xFF, 0, 0, 0, {{0x10, 0x03}}, 0xFE, 0, "Nv-bdizC", 5,
     {{0x10, 0x01}}, "SRE\n"},
    {"RlaDoesNotShiftTheCarryIn", {0x27, 0x10}, 0xFF, 0, 0, C, {{0x10, 0x01}}, 0x02, 0,
     "nv-bdizc", 5, {{0x10, 0x02}}, "RLA\n"},
    {"AacCopiesBit7IntoCarry", {0x0B, 0x80}, 0xFF, 0, 0, 0, {}, 0x80, 0, "Nv-bdizC", 2, {},
     "AAC\n"},
    {"AacSecondOpcode", {0x2B, 0x7F}, 0xFF, 0, 0, C, {}, 0x7F, 0, "nv-bdizc", 2, {}, "AAC\n"},
    {"XaaTakesXThenAnds", {0x8B, 0x0F}, 0x00, 0xF3, 0, 0, {}, 0x03, 0xF3, "nv-bdizc", 2, {},
     "XAA\n"},
    {"EachRunPrintsALine", {0x04, 0x10, 0x04, 0x10}, 0, 0, 0, 0, {}, 0, 0, "nv-bdizc", 6, {},
     "DOP\nDOP\n"},
};
// clang-format on

class UndocumentedTest : public CpuTest, public ::testing::WithParamInterface<UndocumentedCase> {};

// A row traced: SLO on $81 shifts it to $02 and moves bit 7 into carry, then ORs $02 into A, which
// was already $02. So A stays $02, memory holds $02 and only C is set.
TEST_P(UndocumentedTest, Runs) {
    const UndocumentedCase &c = GetParam();
    const uint16_t usEnd = Arrange(c);
    std::string printed = Capture([&] { RunTo(usEnd); });
    EXPECT_EQ(printed, c.pPrinted);
    ExpectOutcome(c);
}

INSTANTIATE_TEST_SUITE_P(Cpu, UndocumentedTest, ::testing::ValuesIn(kCases),
                         [](const auto &c) { return std::string(c.param.pName); });

// A register that prints its accesses and keeps its read side unchanged.
static uint8_t *PrintingAccess(_6502_Context *pContext, uint8_t *pValue) {
    // A null pValue means a read, otherwise it points to the byte being written.
    if (pValue) {
        printf("W%02X\n", *pValue);
        // The written byte goes to the write side only, so a later read still returns the old
        // value.
        pContext->pWriteShadow[pContext->usAddress] = *pValue;
    } else {
        printf("R\n");
    }
    // Even after a write the caller gets the read side, here $05, and not the byte it has just
    // stored.
    return &pContext->pMemory[pContext->usAddress];
}

struct AccessOrderCase {
    const char *pName;
    uint8_t cOpcode;  // absolute mode, operand $D000
    // Expected lines in order: R for a read, W and two hex digits for a write, and the mnemonic
    // where the instruction prints it.
    const char *pPrinted;
};

// clang-format off
static const AccessOrderCase kOrderCases[] = {
    {"Lax", 0xAF, "LAX\nR\n"},
    {"Slo", 0x0F, "R\nSLO\nW0A\n"},
    {"Aax", 0x8F, "AAX\nW01\n"},
    {"Top", 0x0C, "TOP\nR\n"},
    {"Isc", 0xEF, "R\nISC\nW06\nR\n"},
    {"Sre", 0x4F, "R\nSRE\nW02\n"},
    {"Rla", 0x2F, "R\nRLA\nW0A\n"},
};
// clang-format on

class AccessOrderTest : public CpuTest, public ::testing::WithParamInterface<AccessOrderCase> {};

TEST_P(AccessOrderTest, PrintsTheMnemonicAtItsPlace) {
    _6502_SetIo(p, 0xD000, PrintingAccess);
    // Set directly in memory, so this prints nothing. The written values in the table follow from
    // it and from A and X: SLO 5 << 1 = $0A, ISC 5 + 1 = $06, SRE 5 >> 1 = $02, AAX 3 & 1 = $01.
    p->pMemory[0xD000] = 0x05;
    p->cA = 0x03;
    p->cX = 0x01;
    Load(kCodeStart, {GetParam().cOpcode, 0x00, 0xD0});
    EXPECT_EQ(Capture([&] { _6502_Execute(p); }), GetParam().pPrinted);
}

INSTANTIATE_TEST_SUITE_P(Cpu, AccessOrderTest, ::testing::ValuesIn(kOrderCases),
                         [](const auto &c) { return std::string(c.param.pName); });

// On ROM the write is dropped: the combined instructions use the unchanged byte.
TEST_F(CpuTest, SloOnRomOrsTheUnchangedByte) {
    p->pMemory[0x5000] = 0x40;
    _6502_SetRom(p, 0x5000, 0x5000);
    Load(kCodeStart, {0x0F, 0x00, 0x50});
    p->cA = 0x01;
    // Carry starts set so that the shift must clear it: bit 7 of $40 is 0.
    p->cC = 1;
    Capture([&] { _6502_Execute(p); });
    EXPECT_EQ(p->pMemory[0x5000], 0x40);
    // $01 | $40 = $41. Using the shifted byte $80 would give $81 and set N.
    EXPECT_EQ(p->cA, 0x41);
    EXPECT_EQ(Flags(), "nv-bdizc");
}

TEST_F(CpuTest, AaxTakesNZFromTheStoredValueNotTheReturnedByte) {
    _6502_SetRom(p, 0x5000, 0x5000);
    Load(kCodeStart, {0x8F, 0x00, 0x50});
    p->cA = 0x80;
    p->cX = 0xC0;
    Capture([&] { _6502_Execute(p); });
    EXPECT_EQ(p->pMemory[0x5000], 0x00);
    // $80 & $C0 = $80 sets N, whereas the $00 still in ROM would set Z instead.
    EXPECT_EQ(Flags(), "Nv-bdizc");
}

// --- halt handler -------------------------------------------------------------

// Listing lines of zero bytes between two addresses (BRK, one byte each).
static std::string BrkLines(uint32_t lFrom, uint32_t lTo) {
    std::string s;
    char aLine[32];
    // lTo is exclusive and 32 bits wide, so $10000 can be passed to include $FFFF.
    for (uint32_t l = lFrom; l < lTo; l++) {
        snprintf(aLine, sizeof aLine, "%04X: 00        BRK\n", unsigned(l));
        s += aLine;
    }
    return s;
}

// Fixture for opcodes that end the process. Each run happens in a child, so the parent's context
// is unchanged afterwards and can be used for another run.
class HaltTest : public CpuTest {
protected:
    // Runs one step in a child process with standard output sent to a file;
    // the child must end with status -1 (255).
    std::string RunHalting() {
        // One file per test and process: CTest runs the tests in parallel.
        const ::testing::TestInfo *pInfo = ::testing::UnitTest::GetInstance()->current_test_info();
        std::string path = ::testing::TempDir() + "korvex_halt_" + pInfo->name() + "_" +
                           std::to_string(getpid()) + ".txt";
        // Only the low 8 bits of an exit status survive, hence 255 for -1. If the file can't be
        // opened, abort ends the child by a signal and the expectation fails.
        EXPECT_EXIT(
            {
                if (!freopen(path.c_str(), "w", stdout)) abort();
                _6502_Execute(p);
            },
            ::testing::ExitedWithCode(255), "");
        std::string dump = korvex_test::ReadWholeFile(path);
        remove(path.c_str());
        return dump;
    }
};

TEST_F(HaltTest, DumpsRegistersStackAndCodeThenExitsWithMinusOne) {
    // The listing starts at $0600 - 29 = $05E3, and these lengths keep it aligned: 24 one-byte
    // zeros, then 2 + 3 bytes end exactly at $0600. The branch at $0601 shows its target: $0603 -
    // 2 = $0601.
    Load(0x05FB, {0xA9, 0x05, 0x8D, 0x10, 0xD0, 0x02, 0xD0, 0xFE});
    p->cS = 0xF0;
    // First stack line shown, ten below SP: $01F0 - $0A = $01E6. The last is nine above, $01F9.
    p->pMemory[0x01E6] = 0x11;
    p->pMemory[0x01F1] = 0xAB;
    p->pMemory[0x01F9] = 0xCD;
    p->pMemory[0x01FA] = 0xEE;  // one past the last line shown
    std::string expected =
        "\nPC = $0600, SP = $01F0\n"
        "$01E6: $11\n$01E7: $00\n$01E8: $00\n$01E9: $00\n$01EA: $00\n"
        "$01EB: $00\n$01EC: $00\n$01ED: $00\n$01EE: $00\n$01EF: $00\n"
        "$01F0: $00\n$01F1: $AB\n$01F2: $00\n$01F3: $00\n$01F4: $00\n"
        "$01F5: $00\n$01F6: $00\n$01F7: $00\n$01F8: $00\n$01F9: $CD\n" +
        BrkLines(0x05E3, 0x05FB) +
        "05FB: A9 05     LDA #$05\n"
        "05FD: 8D 10 D0  STA $D010\n"
        "0600: 02        ???\n"
        "0601: D0 FE     BNE $0601\n" +
        BrkLines(0x0603, 0x061F) + "\n\n";
    EXPECT_EQ(RunHalting(), expected);
}

TEST_F(HaltTest, StackLinesWrapWithinPage1) {
    p->pMemory[0x0600] = 0x02;
    // $03 - $0A wraps to $F9, so the lines run from $01F9 to $01FF and on from $0100 to $010C.
    p->cS = 0x03;
    p->pMemory[0x01F9] = 0x01;
    p->pMemory[0x01FF] = 0x02;
    p->pMemory[0x0100] = 0x03;
    p->pMemory[0x010C] = 0x04;
    std::string dump = RunHalting();
    std::string expected =
        "\nPC = $0600, SP = $0103\n$01F9: $01\n$01FA: $00\n$01FB: $00\n"
        "$01FC: $00\n$01FD: $00\n$01FE: $00\n$01FF: $02\n$0100: $03\n";
    EXPECT_EQ(dump.substr(0, expected.size()), expected);
    // Also pins the end of the stack lines: $010C is followed directly by the code listing.
    EXPECT_NE(dump.find("$010B: $00\n$010C: $04\n05E3: 00"), std::string::npos) << dump;
}

// Near the top of memory the listing stops once it passes $FFFF.
TEST_F(HaltTest, ListingStopsAtTheEndOfMemory) {
    p->pMemory[0xFFF0] = 0x02;
    p->usPC = 0xFFF0;
    std::string dump = RunHalting();
    std::string tail =
        BrkLines(0xFFD3, 0xFFF0) + "FFF0: 02        ???\n" + BrkLines(0xFFF1, 0x10000) + "\n\n";
    // Guards the unsigned subtraction below, which would wrap if the dump were shorter than the
    // tail.
    ASSERT_GE(dump.size(), tail.size());
    EXPECT_EQ(dump.substr(dump.size() - tail.size()), tail);
    // A listing that wrapped around would show address 0000.
    EXPECT_EQ(dump.find("0000:"), std::string::npos);
}

TEST_F(HaltTest, EveryOpcodeWithoutARowHalts) {
    for (uint8_t cOpcode : std::initializer_list<uint8_t>{0x12, 0x9C, 0xEB, 0xF2}) {
        p->pMemory[kCodeStart] = cOpcode;
        std::string dump = RunHalting();
        // rfind with position 0 matches only at the start, so this is a prefix test.
        EXPECT_EQ(dump.rfind("\nPC = $0600, SP = $01FF\n", 0), 0u) << int(cOpcode);
    }
}
