// The exact NMOS processor (cpu/exact.cpp) on a bare context: cycles per
// opcode with and without page crossings, the bus sequence of each kind of
// instruction as logged by access functions on every address, interrupt
// sampling, decimal mode against a plain reference of the NMOS rules, the
// undocumented opcodes' results, and the block runner against the step.
#include <algorithm>
#include <array>
#include <cstring>
#include <random>
#include <vector>

#include "cpu_fixture.h"

namespace {

// One bus access: 'R' or 'W', the address, the value written (reads: -1),
// and the cycle from the step's first.
struct Bus {
    char cKind;
    uint16_t usAddress;
    int lValue;
    bool operator==(const Bus &) const = default;
};

struct LoggedBus {
    Bus bus;
    uint64_t llCycle;
};

std::vector<LoggedBus> *g_pLog = nullptr;

// Plain RAM that logs each access with the llCycle it sees.
uint8_t *LogRam(_6502_Context *pContext, uint8_t *pValue) {
    uint8_t *pByte = &pContext->pMemory[pContext->usAddress];
    if (pValue) *pByte = *pValue;
    if (g_pLog)
        g_pLog->push_back(
            {{pValue ? 'W' : 'R', pContext->usAddress, pValue ? *pValue : -1}, pContext->llCycle});
    return pByte;
}

class ExactTest : public CpuTest {
protected:
    void SetUp() override {
        CpuTest::SetUp();
        _6502_SetExact(p, true);
        p->llCycle = 1000;
    }

    // Every address logs (the table then is all "chip registers").
    void LogEverything() {
        for (uint32_t l = 0; l < 0x10000; l++) _6502_SetIo(p, uint16_t(l), LogRam);
    }

    // One step; the accesses it made, with their cycles checked to be the
    // step's first cycle plus their position.
    std::vector<Bus> Step() {
        std::vector<LoggedBus> log;
        g_pLog = &log;
        const uint64_t llStart = p->llCycle;
        _6502_Execute(p);
        g_pLog = nullptr;
        std::vector<Bus> aBus;
        for (size_t i = 0; i < log.size(); i++) {
            EXPECT_EQ(log[i].llCycle, llStart + i) << "access " << i;
            aBus.push_back(log[i].bus);
        }
        EXPECT_EQ(p->llCycle, llStart + log.size()) << "one access a cycle";
        return aBus;
    }

    uint64_t Cycles() {
        const uint64_t llStart = p->llCycle;
        _6502_Execute(p);
        return p->llCycle - llStart;
    }
};

// --- cycles --------------------------------------------------------------------

// The NMOS counts (0: JAM or branch, tested apart), and the opcodes whose
// indexed read pays one more on a page crossing.
// clang-format off
constexpr uint8_t kCycles[256] = {
    7,6,0,8,3,3,5,5,3,2,2,2,4,4,6,6,  0,5,0,8,4,4,6,6,2,4,2,7,4,4,7,7,
    6,6,0,8,3,3,5,5,4,2,2,2,4,4,6,6,  0,5,0,8,4,4,6,6,2,4,2,7,4,4,7,7,
    6,6,0,8,3,3,5,5,3,2,2,2,3,4,6,6,  0,5,0,8,4,4,6,6,2,4,2,7,4,4,7,7,
    6,6,0,8,3,3,5,5,4,2,2,2,5,4,6,6,  0,5,0,8,4,4,6,6,2,4,2,7,4,4,7,7,
    2,6,2,6,3,3,3,3,2,2,2,2,4,4,4,4,  0,6,0,6,4,4,4,4,2,5,2,5,5,5,5,5,
    2,6,2,6,3,3,3,3,2,2,2,2,4,4,4,4,  0,5,0,5,4,4,4,4,2,4,2,4,4,4,4,4,
    2,6,2,8,3,3,5,5,2,2,2,2,4,4,6,6,  0,5,0,8,4,4,6,6,2,4,2,7,4,4,7,7,
    2,6,2,8,3,3,5,5,2,2,2,2,4,4,6,6,  0,5,0,8,4,4,6,6,2,4,2,7,4,4,7,7,
};
constexpr uint8_t kPageCrossing[] = {
    0x11, 0x19, 0x1C, 0x1D, 0x31, 0x39, 0x3C, 0x3D, 0x51, 0x59, 0x5C, 0x5D,
    0x71, 0x79, 0x7C, 0x7D, 0xB1, 0xB3, 0xB9, 0xBB, 0xBC, 0xBD, 0xBE, 0xBF,
    0xD1, 0xD9, 0xDC, 0xDD, 0xF1, 0xF9, 0xFC, 0xFD,
};
// clang-format on

TEST_F(ExactTest, EveryOpcodeTakesItsCyclesWithAndWithoutAPageCrossing) {
    for (int lOpcode = 0; lOpcode < 256; lOpcode++) {
        if (kCycles[lOpcode] == 0) continue;
        bool bPenalty = false;
        for (uint8_t c : kPageCrossing) bPenalty |= c == lOpcode;
        for (bool bCross : {false, true}) {
            SCOPED_TRACE(testing::Message()
                         << "opcode $" << std::hex << lOpcode << (bCross ? " crossing" : ""));
            TearDown();
            SetUp();
            Load(kCodeStart, {uint8_t(lOpcode), 0x10, 0x02});
            Load(0x0010, {0x10, 0x02});  // (zp),Y's pointer: $0210
            p->cX = p->cY = bCross ? 0xFF : 0x00;
            EXPECT_EQ(Cycles(), kCycles[lOpcode] + (bCross && bPenalty ? 1u : 0u));
        }
    }
}

TEST_F(ExactTest, BranchesTakeTwoThreeOrFourCycles) {
    struct Case {
        uint16_t usAt;
        uint8_t cOffset;
        bool bTaken;
        uint64_t llCycles;
    };
    // The other-page test is against the instruction after the branch:
    // $06FD + 2 = $06FF, +1 lands on $0700.
    const Case aCases[] = {
        {0x0600, 0x10, false, 2}, {0x0600, 0x10, true, 3}, {0x0600, 0xF0, true, 4},
        {0x06FD, 0x01, true, 4},  {0x06FC, 0x01, true, 3},
    };
    for (const Case &c : aCases) {
        SCOPED_TRACE(testing::Message() << std::hex << c.usAt << " " << int(c.cOffset));
        p->usPC = c.usAt;
        Load(c.usAt, {0xD0, c.cOffset});  // BNE
        p->cZ = !c.bTaken;
        EXPECT_EQ(Cycles(), c.llCycles);
        EXPECT_EQ(p->usPC, c.bTaken ? uint16_t(c.usAt + 2 + int8_t(c.cOffset)) : c.usAt + 2);
    }
}

// --- the bus, cycle by cycle ------------------------------------------------------

TEST_F(ExactTest, EachKindOfInstructionMakesItsBusCyclesInOrder) {
    struct Case {
        const char *pName;
        std::vector<uint8_t> code;  // at $0600
        uint8_t cX, cY;
        std::vector<Bus> expected;
    };
    const int r = -1;
    const std::vector<Case> aCases = {
        {"NOP (implied)", {0xEA}, 0, 0, {{'R', 0x0600, r}, {'R', 0x0601, r}}},
        {"LDA #", {0xA9, 0x42}, 0, 0, {{'R', 0x0600, r}, {'R', 0x0601, r}}},
        {"LDA zp", {0xA5, 0x10}, 0, 0, {{'R', 0x0600, r}, {'R', 0x0601, r}, {'R', 0x0010, r}}},
        {"LDA zp,X wraps in page 0",
         {0xB5, 0xF0},
         0x20,
         0,
         {{'R', 0x0600, r}, {'R', 0x0601, r}, {'R', 0x00F0, r}, {'R', 0x0010, r}}},
        {"LDA abs,X same page",
         {0xBD, 0x10, 0x02},
         1,
         0,
         {{'R', 0x0600, r}, {'R', 0x0601, r}, {'R', 0x0602, r}, {'R', 0x0211, r}}},
        {"LDA abs,X crossing",
         {0xBD, 0xFF, 0x02},
         1,
         0,
         {{'R', 0x0600, r},
          {'R', 0x0601, r},
          {'R', 0x0602, r},
          {'R', 0x0200, r},
          {'R', 0x0300, r}}},
        {"STA abs,X reads the uncorrected address first",
         {0x9D, 0x10, 0x02},
         1,
         0,
         {{'R', 0x0600, r},
          {'R', 0x0601, r},
          {'R', 0x0602, r},
          {'R', 0x0211, r},
          {'W', 0x0211, 0x0F}}},
        {"INC zp writes the old value, then the new",
         {0xE6, 0x20},
         0,
         0,
         {{'R', 0x0600, r},
          {'R', 0x0601, r},
          {'R', 0x0020, r},
          {'W', 0x0020, 0x77},
          {'W', 0x0020, 0x78}}},
        {"INC abs,X crossing",
         {0xFE, 0xFF, 0x02},
         2,
         0,
         {{'R', 0x0600, r},
          {'R', 0x0601, r},
          {'R', 0x0602, r},
          {'R', 0x0201, r},
          {'R', 0x0301, r},
          {'W', 0x0301, 0},
          {'W', 0x0301, 1}}},
        {"LDA (zp,X)",
         {0xA1, 0x30},
         4,
         0,
         {{'R', 0x0600, r},
          {'R', 0x0601, r},
          {'R', 0x0030, r},
          {'R', 0x0034, r},
          {'R', 0x0035, r},
          {'R', 0x0345, r}}},
        {"LDA (zp),Y crossing",
         {0xB1, 0x36},
         0,
         0xF0,
         {{'R', 0x0600, r},
          {'R', 0x0601, r},
          {'R', 0x0036, r},
          {'R', 0x0037, r},
          {'R', 0x0440, r},
          {'R', 0x0540, r}}},
        {"STA (zp),Y",
         {0x91, 0x36},
         0,
         1,
         {{'R', 0x0600, r},
          {'R', 0x0601, r},
          {'R', 0x0036, r},
          {'R', 0x0037, r},
          {'R', 0x0451, r},
          {'W', 0x0451, 0x0F}}},
        {"JMP ($02FF) takes its high byte from $0200",
         {0x6C, 0xFF, 0x02},
         0,
         0,
         {{'R', 0x0600, r},
          {'R', 0x0601, r},
          {'R', 0x0602, r},
          {'R', 0x02FF, r},
          {'R', 0x0200, r}}},
        {"JSR",
         {0x20, 0x00, 0x07},
         0,
         0,
         {{'R', 0x0600, r},
          {'R', 0x0601, r},
          {'R', 0x01FF, r},
          {'W', 0x01FF, 0x06},
          {'W', 0x01FE, 0x02},
          {'R', 0x0602, r}}},
        {"PHA", {0x48}, 0, 0, {{'R', 0x0600, r}, {'R', 0x0601, r}, {'W', 0x01FF, 0}}},
        {"PLA",
         {0x68},
         0,
         0,
         {{'R', 0x0600, r}, {'R', 0x0601, r}, {'R', 0x01FF, r}, {'R', 0x0100, r}}},
        {"RTS",
         {0x60},
         0,
         0,
         {{'R', 0x0600, r},
          {'R', 0x0601, r},
          {'R', 0x01FF, r},
          {'R', 0x0100, r},
          {'R', 0x0101, r},
          {'R', 0x0000, r}}},
        {"RTI",
         {0x40},
         0,
         0,
         {{'R', 0x0600, r},
          {'R', 0x0601, r},
          {'R', 0x01FF, r},
          {'R', 0x0100, r},
          {'R', 0x0101, r},
          {'R', 0x0102, r}}},
        {"BRK pushes BRK + 2 and P with bit 4",
         {0x00, 0xEE},
         0,
         0,
         {{'R', 0x0600, r},
          {'R', 0x0601, r},
          {'W', 0x01FF, 0x06},
          {'W', 0x01FE, 0x02},
          {'W', 0x01FD, 0x32},
          {'R', 0xFFFE, r},
          {'R', 0xFFFF, r}}},
        {"BNE not taken", {0xD0, 0x10}, 0, 0, {{'R', 0x0600, r}, {'R', 0x0601, r}}},
        {"BEQ taken, same page",
         {0xF0, 0x10},
         0,
         0,
         {{'R', 0x0600, r}, {'R', 0x0601, r}, {'R', 0x0602, r}}},
        {"BEQ taken, other page",
         {0xF0, 0xF0},
         0,
         0,
         {{'R', 0x0600, r}, {'R', 0x0601, r}, {'R', 0x0602, r}, {'R', 0x06F2, r}}},
        {"SHA abs,Y crossing writes to the page of the value",
         {0x9F, 0xF0, 0x12},
         0xFF,
         0x20,
         {{'R', 0x0600, r},
          {'R', 0x0601, r},
          {'R', 0x0602, r},
          {'R', 0x1210, r},
          {'W', 0x0310, 0x03}}},
    };
    for (const Case &c : aCases) {
        SCOPED_TRACE(c.pName);
        TearDown();
        SetUp();
        LogEverything();
        for (size_t i = 0; i < c.code.size(); i++) p->pMemory[kCodeStart + i] = c.code[i];
        p->pMemory[0x20] = 0x77;
        Load(0x0034, {0x45, 0x03});  // (zp,X)'s pointer
        Load(0x0036, {0x50, 0x04});  // (zp),Y's pointer
        p->cA = 0x0F;                // SHA: $0F AND $FF AND ($12 + 1) = $03
        if (c.code[0] == 0x48) p->cA = 0;
        p->cX = c.cX;
        p->cY = c.cY;
        p->cZ = 1;  // BEQ taken, BNE not
        EXPECT_EQ(Step(), c.expected);
    }
}

TEST_F(ExactTest, AnIrqIsTakenWithTwoReadsOfPcAndPushesBitFourClear) {
    LogEverything();
    Load(kCodeStart, {0xEA, 0xEA});
    SetVector(0xFFFE, 0x0800);
    p->cI = 0;
    _6502_Irq(p);
    Step();  // the NOP
    const int r = -1;
    const std::vector<Bus> expected = {
        {'R', 0x0601, r},    {'R', 0x0601, r}, {'W', 0x01FF, 0x06}, {'W', 0x01FE, 0x01},
        {'W', 0x01FD, 0x20}, {'R', 0xFFFE, r}, {'R', 0xFFFF, r}};
    EXPECT_EQ(Step(), expected);
    EXPECT_EQ(p->usPC, 0x0800);
    EXPECT_TRUE(p->cI);
}

TEST_F(ExactTest, PhpPushesBitsFiveAndFourAndPlpIgnoresThem) {
    Load(kCodeStart, {0x08, 0xA9, 0x00, 0x28});  // PHP, LDA #0, PLP
    p->cC = 1;
    p->cB = 0;
    _6502_Execute(p);
    EXPECT_EQ(p->pMemory[0x01FF], 0x31);
    p->pMemory[0x01FF] = 0xFF;
    _6502_Execute(p);
    _6502_Execute(p);
    EXPECT_EQ(Flags(), "NV-bDIZC");  // B is no flag of the processor: left as it was
}

// --- interrupts ----------------------------------------------------------------------

class ExactInterruptTest : public ExactTest {
protected:
    void SetUp() override {
        ExactTest::SetUp();
        SetVector(0xFFFA, 0x0900);
        SetVector(0xFFFE, 0x0800);
        for (uint16_t us = 0x0800; us < 0x0A00; us++) p->pMemory[us] = 0xEA;
    }
};

TEST_F(ExactInterruptTest, AnNmiIsTakenAfterTheInstructionWhoseNextToLastCycleSawIt) {
    // LDA abs (4 cycles, from 1000): sampled at the end of cycle 1002. An
    // edge before the LDA's first cycle was seen by the sample before it
    // (none here, so any past cycle counts as seen).
    enum When { kBeforeLda, kAfterLda, kAfterNext };
    struct Case {
        int lAt;  // the edge's cycle, from the LDA's first
        When when;
    };
    const Case aCases[] = {
        {-5, kBeforeLda}, {-1, kBeforeLda}, {0, kAfterLda}, {2, kAfterLda}, {3, kAfterNext}};
    for (const Case &c : aCases) {
        SCOPED_TRACE(c.lAt);
        TearDown();
        SetUp();
        Load(kCodeStart, {0xAD, 0x00, 0x02, 0xEA, 0xEA});
        const uint64_t llFirst = p->llCycle;
        if (c.lAt <= 0) {
            _6502_NmiAt(p, uint64_t(int64_t(llFirst) + c.lAt));
            if (c.when == kBeforeLda) {
                _6502_Execute(p);
                EXPECT_EQ(p->usPC, 0x0900);
                continue;
            }
            _6502_Execute(p);
        } else {
            _6502_Execute(p);
            _6502_NmiAt(p, llFirst + uint64_t(c.lAt));  // came during the LDA
        }
        if (c.when == kAfterNext) {
            _6502_Execute(p);
            EXPECT_EQ(p->usPC, kCodeStart + 4) << "one more instruction first";
        }
        _6502_Execute(p);
        EXPECT_EQ(p->usPC, 0x0900);
    }
}

TEST_F(ExactInterruptTest, ATakenBranchOnItsPageDelaysTheInterruptByOneInstruction) {
    struct Case {
        uint8_t cOffset;
        int lAt;  // from the branch's first cycle
        bool bAfterBranch;
    };
    // Taken on its page (3 cycles): sampled at cycle 0 only. Crossing (4):
    // sampled at cycle 2 as well. Not taken (2): at cycle 0.
    const Case aCases[] = {{0x02, 0, true}, {0x02, 1, false}, {0x7F, 1, true}, {0x7F, 3, false}};
    for (const Case &c : aCases) {
        SCOPED_TRACE(testing::Message() << int(c.cOffset) << " at " << c.lAt);
        TearDown();
        SetUp();
        p->usPC = 0x0680;
        Load(0x0680, {0xF0, c.cOffset});  // BEQ
        p->cZ = 1;
        const uint64_t llFirst = p->llCycle;
        _6502_Execute(p);
        _6502_NmiAt(p, llFirst + uint64_t(c.lAt));
        const uint16_t usTarget = uint16_t(0x0682 + int8_t(c.cOffset));
        p->pMemory[usTarget] = 0xEA;
        _6502_Execute(p);
        EXPECT_EQ(p->usPC, c.bAfterBranch ? 0x0900 : usTarget + 1);
    }
}

TEST_F(ExactInterruptTest, CliSeiAndPlpChangeIAfterTheSampleRtiBefore) {
    struct Case {
        const char *pName;
        std::vector<uint8_t> code;
        uint8_t cI;
        uint8_t cStack;  // the byte PLP or RTI pulls
        int lStepsToIrq;
    };
    const std::vector<Case> aCases = {
        {"CLI: one more instruction", {0x58, 0xEA, 0xEA}, 1, 0, 2},
        {"SEI: the IRQ still enters", {0x78, 0xEA}, 0, 0, 1},
        {"PLP clearing I: one more instruction", {0x28, 0xEA, 0xEA}, 1, 0x00, 2},
        {"RTI clearing I: straight after", {0x40}, 1, 0x00, 1},
    };
    for (const Case &c : aCases) {
        SCOPED_TRACE(c.pName);
        TearDown();
        SetUp();
        for (size_t i = 0; i < c.code.size(); i++) p->pMemory[kCodeStart + i] = c.code[i];
        p->cS = 0xFC;
        Load(0x01FD, {c.cStack, 0x00, 0x06});  // RTI returns to $0600
        p->cI = c.cI;
        _6502_IrqLine(p, k6502IrqSourcePokey, true, p->llCycle);
        for (int i = 0; i < c.lStepsToIrq; i++) {
            EXPECT_NE(p->usPC, 0x0800);
            _6502_Execute(p);
        }
        _6502_Execute(p);
        EXPECT_EQ(p->usPC, 0x0800);
    }
}

TEST_F(ExactInterruptTest, TheIrqLineIsALevelHeldWhileItsSourceIsActive) {
    Load(kCodeStart, {0xEA, 0xEA});
    p->pMemory[0x0800] = 0x40;  // RTI
    p->cI = 0;
    _6502_IrqLine(p, k6502IrqSourcePokey, true, p->llCycle);
    _6502_Execute(p);  // NOP
    _6502_Execute(p);  // the IRQ
    EXPECT_EQ(p->usPC, 0x0800);
    _6502_Execute(p);  // RTI: still held, so in again
    _6502_Execute(p);
    EXPECT_EQ(p->usPC, 0x0800);
    _6502_IrqLine(p, k6502IrqSourcePokey, false, p->llCycle);
    _6502_Execute(p);  // RTI
    _6502_Execute(p);
    EXPECT_EQ(p->usPC, kCodeStart + 2);
}

TEST_F(ExactInterruptTest, AnNmiTakesOverTheVectorOfABrkOrIrqUpToItsFourthCycle) {
    for (bool bBrk : {true, false}) {
        for (int lAt : {3, 4}) {
            SCOPED_TRACE(testing::Message() << (bBrk ? "BRK" : "IRQ") << " at " << lAt);
            TearDown();
            SetUp();
            Load(kCodeStart, {uint8_t(bBrk ? 0x00 : 0xEA), 0xEA});
            p->cI = 0;
            if (!bBrk) {
                _6502_Irq(p);
                _6502_Execute(p);  // NOP, then the IRQ sequence
            }
            _6502_NmiAt(p, p->llCycle + uint64_t(lAt));
            _6502_Execute(p);
            const bool bHijacked = lAt <= 3;
            EXPECT_EQ(p->usPC, bHijacked ? 0x0900 : 0x0800);
            EXPECT_EQ(p->pMemory[0x01FD] & k6502FlagB, bBrk ? k6502FlagB : 0);
            EXPECT_TRUE(p->cI);
            // A late NMI waits for the handler's first instruction.
            _6502_Execute(p);
            _6502_Execute(p);
            if (!bHijacked) {
                EXPECT_EQ(p->usPC, 0x0900);
            }
        }
    }
}

TEST_F(ExactInterruptTest, NmiWinsOverAnIrqSeenAtTheSameSampleAndTheHandlerRunsFirst) {
    Load(kCodeStart, {0xEA, 0xEA});
    p->cI = 0;
    _6502_IrqLine(p, k6502IrqSourcePokey, true, p->llCycle);
    _6502_Nmi(p);
    _6502_Execute(p);  // NOP
    _6502_Execute(p);  // the NMI
    EXPECT_EQ(p->usPC, 0x0900);
    _6502_Execute(p);  // the handler's first instruction: I is set, no IRQ
    EXPECT_EQ(p->usPC, 0x0901);
}

TEST_F(ExactInterruptTest, JamStopsTheProcessorUntilReset) {
    Load(kCodeStart, {0xA9, 0x01, 0x02, 0xEA});
    SetVector(0xFFFC, 0x0700);
    p->pMemory[0x0700] = 0xEA;
    _6502_Execute(p);
    _6502_Execute(p);
    p->cI = 0;
    _6502_Nmi(p);
    _6502_Irq(p);
    const uint64_t llJammed = p->llCycle;
    for (int i = 0; i < 10; i++) _6502_Execute(p);
    EXPECT_EQ(p->usPC, kCodeStart + 2);
    EXPECT_EQ(p->llCycle, llJammed + 10) << "a cycle a step: the machine goes on";
    const uint8_t cS = p->cS;
    _6502_Reset(p);
    EXPECT_EQ(p->usPC, 0x0700);
    EXPECT_EQ(p->cS, uint8_t(cS - 3)) << "reset's pushes are reads";
    EXPECT_EQ(p->pMemory[0x01FF], 0);
    _6502_Execute(p);
    EXPECT_EQ(p->usPC, 0x0701);
}

// --- decimal mode ---------------------------------------------------------------------

// The NMOS rules written out digit by digit, as a reference.
struct Result {
    uint8_t cA;
    bool bN, bV, bZ, bC;
};

Result ReferenceAdc(uint8_t a, uint8_t m, bool bCarry) {
    int lLow = (a & 15) + (m & 15) + bCarry;
    int lHigh = (a >> 4) + (m >> 4);
    if (lLow > 9) {
        lLow = (lLow + 6) & 15;
        lHigh += 1;
    }
    const int lMid = (lHigh << 4) | lLow;  // before the high digit's fix
    const int lSigned = int8_t(a & 0xF0) + int8_t(m & 0xF0) + ((lHigh - (a >> 4) - (m >> 4)) << 4) +
                        lLow;  // the carry of the low digit counted as $10
    Result r;
    r.bN = lMid & 0x80;
    r.bV = lSigned < -128 || lSigned > 127;
    r.bZ = uint8_t(a + m + bCarry) == 0;
    if (lHigh > 9) lHigh += 6;
    r.bC = lHigh > 15;
    r.cA = uint8_t((lHigh << 4) | lLow);
    return r;
}

Result ReferenceSbc(uint8_t a, uint8_t m, bool bCarry) {
    const int lBinary = a - m - !bCarry;
    Result r;
    r.bC = lBinary >= 0;
    r.bZ = uint8_t(lBinary) == 0;
    r.bN = lBinary & 0x80;
    r.bV = ((a ^ m) & (a ^ uint8_t(lBinary)) & 0x80) != 0;
    int lLow = (a & 15) - (m & 15) - !bCarry;
    int lHigh = (a >> 4) - (m >> 4);
    if (lLow < 0) {
        lLow = (lLow - 6) & 15;
        lHigh -= 1;
    }
    if (lHigh < 0) lHigh -= 6;
    r.cA = uint8_t((lHigh << 4) | lLow);
    return r;
}

TEST_F(ExactTest, DecimalAdcAndSbcFollowTheNmosRulesForEveryOperandPair) {
    Load(kCodeStart, {0x69, 0x00, 0xE9, 0x00});
    int lMismatches = 0;
    for (int lSbc = 0; lSbc < 2; lSbc++) {
        for (int a = 0; a < 256; a++) {
            for (int m = 0; m < 256; m++) {
                for (int c = 0; c < 2; c++) {
                    p->usPC = uint16_t(kCodeStart + 2 * lSbc);
                    p->pMemory[p->usPC + 1] = uint8_t(m);
                    p->cA = uint8_t(a);
                    p->cC = uint8_t(c);
                    p->cD = 1;
                    _6502_Execute(p);
                    const Result r = lSbc ? ReferenceSbc(uint8_t(a), uint8_t(m), c)
                                          : ReferenceAdc(uint8_t(a), uint8_t(m), c);
                    const bool bSame = p->cA == r.cA && !p->cN == !r.bN && !p->cV == !r.bV &&
                                       !p->cZ == !r.bZ && !p->cC == !r.bC;
                    if (!bSame && lMismatches++ < 5)
                        ADD_FAILURE() << (lSbc ? "SBC " : "ADC ") << std::hex << a << " " << m
                                      << " C" << c << ": A " << int(p->cA) << " flags " << Flags()
                                      << ", expected A " << int(r.cA);
                }
            }
        }
    }
    EXPECT_EQ(lMismatches, 0);
}

TEST_F(ExactTest, DecimalModeOnValidBcdIsDecimalArithmetic) {
    Load(kCodeStart, {0x69, 0x00, 0xE9, 0x00});
    const auto Bcd = [](int l) { return uint8_t((l / 10) << 4 | (l % 10)); };
    for (int a = 0; a < 100; a++) {
        for (int m = 0; m < 100; m++) {
            for (int c = 0; c < 2; c++) {
                p->usPC = kCodeStart;
                p->pMemory[kCodeStart + 1] = Bcd(m);
                p->cA = Bcd(a), p->cC = uint8_t(c), p->cD = 1;
                _6502_Execute(p);
                ASSERT_EQ(p->cA, Bcd((a + m + c) % 100)) << a << "+" << m << "+" << c;
                ASSERT_EQ(p->cC != 0, a + m + c > 99);
                p->usPC = kCodeStart + 2;
                p->pMemory[kCodeStart + 3] = Bcd(m);
                p->cA = Bcd(a), p->cC = uint8_t(c);
                _6502_Execute(p);
                ASSERT_EQ(p->cA, Bcd((a - m - !c + 200) % 100)) << a << "-" << m << " c" << c;
                ASSERT_EQ(p->cC != 0, a - m - !c >= 0);
            }
        }
    }
    // The sheet's own checks of invalid BCD.
    for (auto [a, m, r, c] : std::vector<std::array<int, 4>>{
             {0x0F, 0x0F, 0x14, 0}, {0x5B, 0x0F, 0x60, 0}, {0x99, 0x01, 0x00, 1}}) {
        p->usPC = kCodeStart;
        p->pMemory[kCodeStart + 1] = uint8_t(m);
        p->cA = uint8_t(a), p->cC = 0;
        _6502_Execute(p);
        EXPECT_EQ(p->cA, r);
        EXPECT_EQ(p->cC != 0, c != 0);
        EXPECT_FALSE(p->cZ) << "Z from the binary sum";
    }
}

// --- undocumented opcodes ---------------------------------------------------------------

TEST_F(ExactTest, UndocumentedOpcodesGiveTheirResults) {
    struct Case {
        const char *pName;
        std::vector<uint8_t> code;
        uint8_t cA, cX, cY, cStatus, cM;  // cM at $0210 (and zp $10)
        uint8_t cAOut, cXOut, cMOut;
        const char *pFlags;
    };
    // Status bits in: $20 | C (1) | D (8).
    const std::vector<Case> aCases = {
        {"SLO abs", {0x0F, 0x10, 0x02}, 0x01, 0, 0, 0x20, 0x81, 0x03, 0, 0x02, "nv-bdizC"},
        {"RLA abs", {0x2F, 0x10, 0x02}, 0xFF, 0, 0, 0x21, 0x80, 0x01, 0, 0x01, "nv-bdizC"},
        {"SRE abs", {0x4F, 0x10, 0x02}, 0xFF, 0, 0, 0x20, 0x03, 0xFE, 0, 0x01, "Nv-bdizC"},
        {"RRA abs", {0x6F, 0x10, 0x02}, 0x10, 0, 0, 0x21, 0x02, 0x91, 0, 0x81, "Nv-bdizc"},
        {"RRA abs, decimal", {0x6F, 0x10, 0x02}, 0x19, 0, 0, 0x28, 0x02, 0x20, 0, 0x01, "nv-bDizc"},
        {"DCP abs", {0xCF, 0x10, 0x02}, 0x41, 0, 0, 0x20, 0x42, 0x41, 0, 0x41, "nv-bdiZC"},
        {"ISC abs", {0xEF, 0x10, 0x02}, 0x50, 0, 0, 0x21, 0x0F, 0x40, 0, 0x10, "nv-bdizC"},
        {"ISC abs, decimal", {0xEF, 0x10, 0x02}, 0x50, 0, 0, 0x29, 0x09, 0x40, 0, 0x0A, "nv-bDizC"},
        {"SAX abs", {0x8F, 0x10, 0x02}, 0xF0, 0x3C, 0, 0x20, 0x00, 0xF0, 0x3C, 0x30, "nv-bdizc"},
        {"LAX abs", {0xAF, 0x10, 0x02}, 0, 0, 0, 0x20, 0x80, 0x80, 0x80, 0x80, "Nv-bdizc"},
        {"ANC #", {0x0B, 0x80}, 0xC0, 0, 0, 0x20, 0, 0x80, 0, 0, "Nv-bdizC"},
        {"ALR #", {0x4B, 0x03}, 0xFF, 0, 0, 0x20, 0, 0x01, 0, 0, "nv-bdizC"},
        {"ARR #", {0x6B, 0xFF}, 0xC0, 0, 0, 0x21, 0, 0xE0, 0, 0, "Nv-bdizC"},
        {"ARR #, decimal", {0x6B, 0xFF}, 0x66, 0, 0, 0x28, 0, 0x99, 0, 0, "nV-bDizC"},
        {"SBX #", {0xCB, 0x01}, 0xF0, 0x3F, 0, 0x28, 0, 0xF0, 0x2F, 0, "nv-bDizC"},
        {"SBC # ($EB)", {0xEB, 0x01}, 0x00, 0, 0, 0x21, 0, 0xFF, 0, 0, "Nv-bdizc"},
        {"ANE #", {0x8B, 0xFF}, 0x00, 0x0F, 0, 0x20, 0, 0x0E, 0x0F, 0, "nv-bdizc"},
        {"LXA #", {0xAB, 0x3F}, 0x00, 0, 0, 0x20, 0, 0x2E, 0x2E, 0, "nv-bdizc"},
        {"LAS abs,Y", {0xBB, 0x10, 0x02}, 0, 0, 0, 0x20, 0x8F, 0x8F, 0x8F, 0x8F, "Nv-bdizc"},
        {"SHX abs,Y", {0x9E, 0x10, 0x02}, 0, 0xFF, 0, 0x20, 0x00, 0, 0xFF, 0x03, "nv-bdizc"},
        {"SHY abs,X", {0x9C, 0x10, 0x02}, 0, 0, 0xFF, 0x20, 0x00, 0, 0, 0x03, "nv-bdizc"},
        {"TAS abs,Y", {0x9B, 0x10, 0x02}, 0x3E, 0xF7, 0, 0x20, 0x00, 0x3E, 0xF7, 0x02, "nv-bdizc"},
        {"SHA (zp),Y", {0x93, 0x10}, 0xFF, 0xFF, 0, 0x20, 0x00, 0xFF, 0xFF, 0x03, "nv-bdizc"},
        {"NOP abs,X reads and changes nothing",
         {0xDC, 0x10, 0x02},
         1,
         0,
         0,
         0x20,
         0x55,
         1,
         0,
         0x55,
         "nv-bdizc"},
    };
    for (const Case &c : aCases) {
        SCOPED_TRACE(c.pName);
        TearDown();
        SetUp();
        for (size_t i = 0; i < c.code.size(); i++) p->pMemory[kCodeStart + i] = c.code[i];
        Load(0x0010, {0x10, 0x02});
        p->pMemory[0x0210] = c.cM;
        p->cA = c.cA, p->cX = c.cX, p->cY = c.cY;
        _6502_SetStatusByte(p, c.cStatus);
        p->cB = 0;
        p->cS = 0xFF;
        const std::string sOut = Capture([&] { _6502_Execute(p); });
        EXPECT_EQ(sOut, "") << "nothing printed";
        EXPECT_EQ(p->cA, c.cAOut);
        EXPECT_EQ(p->cX, c.cXOut);
        EXPECT_EQ(p->pMemory[0x0210], c.cMOut);
        EXPECT_EQ(Flags(), c.pFlags);
        if (c.code[0] == 0x9B) {
            EXPECT_EQ(p->cS, 0x36);
        }
        if (c.code[0] == 0xBB) {
            EXPECT_EQ(p->cS, 0x8F);
        }
    }
}

// --- the block runner ---------------------------------------------------------------------

// Random code over RAM, ROM and logging registers (half of page 0 and page
// $D0), with interrupts
// requested at random cycles: _6502_RunBlock with _6502_Execute for what it
// leaves must do exactly what _6502_Execute alone does.
TEST_F(ExactTest, TheBlockRunnerDoesWhatTheStepDoes) {
    std::mt19937 random(24);
    for (int lRound = 0; lRound < 20; lRound++) {
        std::vector<uint8_t> aCode(0x10000);
        // No JAM opcodes, so that the run goes on all the way.
        for (uint8_t &c : aCode) {
            c = uint8_t(random());
            if ((c & 0x1F) == 0x12 || c == 0x02 || c == 0x22 || c == 0x42 || c == 0x62) c = 0xEA;
        }
        std::vector<uint32_t> aIrqAt;
        for (int i = 0; i < 40; i++) aIrqAt.push_back(random() % 20000);
        std::sort(aIrqAt.begin(), aIrqAt.end());
        std::vector<LoggedBus> aLog[2];
        _6502_Context aAfter[2];
        std::vector<uint8_t> aMemory[2];
        for (int lWay = 0; lWay < 2; lWay++) {
            TearDown();
            SetUp();
            memcpy(p->pMemory, aCode.data(), 0x10000);
            for (int l = 0xD000; l < 0xD100; l++) _6502_SetIo(p, uint16_t(l), LogRam);
            for (int l = 0x0080; l < 0x0100; l++) _6502_SetIo(p, uint16_t(l), LogRam);
            _6502_SetRom(p, 0xE000, 0xFFFF);
            // Requests are made at the first instruction boundary at or past
            // their cycle.
            g_pLog = &aLog[lWay];
            const uint64_t llEnd = p->llCycle + 20000;
            size_t lNext = 0;
            while (p->llCycle < llEnd) {
                const uint64_t llUntil = lNext < aIrqAt.size() ? 1000 + aIrqAt[lNext] : llEnd;
                if (lWay == 0) _6502_RunBlock(p, llUntil);
                if (lWay == 1 || p->llCycle < llUntil) _6502_Execute(p);
                for (; lNext < aIrqAt.size() && 1000 + aIrqAt[lNext] <= p->llCycle; lNext++) {
                    const uint32_t at = aIrqAt[lNext];
                    if (at & 1)
                        _6502_NmiAt(p, 1000 + at);
                    else
                        _6502_IrqLine(p, k6502IrqSourcePia, (at & 2) != 0, 1000 + at);
                }
            }
            g_pLog = nullptr;
            aAfter[lWay] = *p;
            aMemory[lWay].assign(p->pMemory, p->pMemory + 0x10000);
        }
        SCOPED_TRACE(lRound);
        EXPECT_GT(aLog[0].size(), 100u) << "the code reaches the registers";
        ASSERT_EQ(aLog[0].size(), aLog[1].size());
        for (size_t i = 0; i < aLog[0].size(); i++) {
            ASSERT_EQ(aLog[0][i].bus, aLog[1][i].bus) << "access " << i;
            ASSERT_EQ(aLog[0][i].llCycle, aLog[1][i].llCycle) << "access " << i;
        }
        EXPECT_EQ(aAfter[0].usPC, aAfter[1].usPC);
        EXPECT_EQ(aAfter[0].llCycle, aAfter[1].llCycle);
        EXPECT_EQ(aAfter[0].cA, aAfter[1].cA);
        EXPECT_EQ(aAfter[0].cS, aAfter[1].cS);
        EXPECT_EQ(Flags(&aAfter[0]), Flags(&aAfter[1]));
        EXPECT_TRUE(aMemory[0] == aMemory[1]);
    }
}

}  // namespace
