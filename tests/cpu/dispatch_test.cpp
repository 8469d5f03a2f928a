// Opcode table, the execution step's cycle accounting, the stall, and the
// interrupt entries with the count of waiting IRQs.
#include "cpu_fixture.h"

#include "cpu/undocumented.h"

#include <set>

// The opcodes that keep the halt handler's row.
// clang-format off
static const uint8_t kHaltingOpcodes[35] = {
    0x02, 0x12, 0x22, 0x32, 0x42, 0x52, 0x62, 0x63, 0x67, 0x6B, 0x6F, 0x72,
    0x73, 0x77, 0x7B, 0x7F, 0x92, 0x93, 0x9B, 0x9C, 0x9E, 0x9F, 0xB2, 0xBB,
    0xC3, 0xC7, 0xCB, 0xCF, 0xD2, 0xD3, 0xD7, 0xDB, 0xDF, 0xEB, 0xF2};

TEST_F(CpuTest, OpcodeTableNamesEveryOpcodeOnceAndHaltsOnTheRest) {
    std::set<uint8_t> listed;
    for (const _6502_CodeListRow &row : m_a6502CodeList) {
        EXPECT_TRUE(listed.insert(row.cOpcode).second) << "opcode twice: " << int(row.cOpcode);
        EXPECT_NE(row.cInstruction, k6502XXX);
        EXPECT_LT(row.cMode, k6502ModeCount);
    }
    EXPECT_EQ(listed.size(), 221u);
    for (uint8_t cOpcode : kHaltingOpcodes) {
        EXPECT_EQ(listed.count(cOpcode), 0u) << int(cOpcode);
        const _6502_CodeTableRow &row = m_a6502CodeTable[cOpcode];
        EXPECT_EQ(row.cInstruction, k6502XXX);
        EXPECT_EQ(row.cMode, k6502Implicit);
        EXPECT_EQ(row.cCycles, 2);
    }
    EXPECT_EQ(m_a6502CodeTable[0xEA].cInstruction, k6502NOP);
    EXPECT_EQ(m_a6502CodeTable[0xEA].cMode, k6502Implicit);
    EXPECT_EQ(m_a6502CodeTable[0xEA].cCycles, 2);
    EXPECT_EQ(m_a6502CodeTable[0x6C].cInstruction, k6502JMP);
    EXPECT_EQ(m_a6502CodeTable[0x6C].cMode, k6502Indirect);
    EXPECT_EQ(m_a6502CodeTable[0x6C].cCycles, 5);
    EXPECT_STREQ(m_a6502MnemonicList[k6502XXX], "???");
    EXPECT_STREQ(m_a6502MnemonicList[k6502XAA], "XAA");
    EXPECT_EQ(m_a6502OpcodeFunctionList[k6502PLP], _6502_PLP);
}
// clang-format on

struct CycleCase {
    const char *pName;
    std::initializer_list<uint8_t> code;  // one instruction at kCodeStart
    uint8_t cX, cZ;
    uint64_t llCycles;
    uint16_t usPC;  // after the instruction
};

// Base cycles, taken branches, and no page-crossing penalty anywhere.
static const CycleCase kCycleCases[] = {
    {"BneTaken", {0xD0, 0x10}, 0, 0, 3, 0x0612},
    {"BneNotTaken", {0xD0, 0x10}, 0, 1, 2, 0x0602},
    {"BneTakenAcrossAPage", {0xD0, 0xF0}, 0, 0, 3, 0x05F2},
    {"LdaAbsXAcrossAPage", {0xBD, 0xFF, 0x12}, 1, 0, 4, 0x0603},
    {"LdaAbsXWrapping", {0xBD, 0xFF, 0xFF}, 1, 0, 4, 0x0603},
    {"StaAbsX", {0x9D, 0x00, 0x20}, 0, 0, 5, 0x0603},
    {"IncAbsX", {0xFE, 0x00, 0x20}, 0, 0, 7, 0x0603},
    {"JmpIndirect", {0x6C, 0x00, 0x20}, 0, 0, 5, 0x0000},
    {"SloIndirectIndexed", {0x13, 0x40}, 0, 0, 8, 0x0602},
};

class CycleTest : public CpuTest, public ::testing::WithParamInterface<CycleCase> {};

TEST_P(CycleTest, ChargesTheTableCycles) {
    const CycleCase &c = GetParam();
    Load(kCodeStart, c.code);
    p->cX = c.cX;
    p->cZ = c.cZ;
    Capture([&] { _6502_Execute(p); });
    EXPECT_EQ(p->llCycle, c.llCycles);
    EXPECT_EQ(p->usPC, c.usPC);
}

INSTANTIATE_TEST_SUITE_P(Cpu, CycleTest, ::testing::ValuesIn(kCycleCases),
                         [](const auto &c) { return std::string(c.param.pName); });

TEST_F(CpuTest, ResetOnAFreshContextPushesThreeBytesAndEntersThroughFFFC) {
    _6502_Close(p);
    p = _6502_Open();
    p->cA = 0x11;
    p->cD = 1;
    p->cIrqPending = 3;
    SetVector(0xFFFC, 0xE477);
    _6502_Reset(p);
    EXPECT_EQ(p->pMemory[0x0100], 0x00);  // PC high
    EXPECT_EQ(p->pMemory[0x01FF], 0x00);  // PC low
    EXPECT_EQ(p->pMemory[0x01FE], 0x28);  // status: bit 5 and D
    EXPECT_EQ(p->cS, 0xFD);
    EXPECT_EQ(p->usPC, 0xE477);
    EXPECT_EQ(p->llCycle, 7u);
    EXPECT_TRUE(p->cI);
    EXPECT_TRUE(p->cD);  // not cleared
    EXPECT_EQ(p->cA, 0x11);
    EXPECT_EQ(p->cIrqPending, 3);
}

TEST_F(CpuTest, NmiEntersEvenWithInterruptsDisabled) {
    SetVector(0xFFFA, 0x3000);
    p->cI = 1;
    p->cB = 1;
    p->usPC = 0x1234;
    _6502_Nmi(p);
    EXPECT_EQ(p->usPC, 0x3000);
    EXPECT_EQ(p->pMemory[0x01FF], 0x12);
    EXPECT_EQ(p->pMemory[0x01FE], 0x34);
    EXPECT_EQ(p->pMemory[0x01FD], 0x34);  // bit 5, the cB register bit, I
    EXPECT_EQ(p->llCycle, 7u);
}

TEST_F(CpuTest, IrqWithOneWaitingRequestEntersOnceAndClearsTheCount) {
    SetVector(0xFFFE, 0x3000);
    Load(0x3000, {0xEA});
    p->cIrqPending = 1;
    _6502_Irq(p);
    EXPECT_EQ(p->usPC, 0x3000);
    EXPECT_EQ(p->cIrqPending, 0);
    EXPECT_EQ(p->cS, 0xFC);
    EXPECT_EQ(p->llCycle, 7u);
    _6502_Execute(p);  // the handler's first instruction, not a second entry
    EXPECT_EQ(p->usPC, 0x3001);
}

TEST_F(CpuTest, IrqCountWrapsAt256) {
    p->cI = 1;
    for (int i = 0; i < 256; i++) _6502_Irq(p);
    EXPECT_EQ(p->cIrqPending, 0);
    EXPECT_EQ(p->llCycle, 0u);
}

// Two requests while cI is set: the first enters at the step after CLI, the
// second after the first handler's RTI; each entry is a step of 7 cycles.
TEST_F(CpuTest, WaitingIrqsAreEnteredOneAtATimeAfterCli) {
    SetVector(0xFFFE, 0x3000);
    Load(0x3000, {0xE6, 0x10, 0x40});                  // INC $10; RTI
    Load(kCodeStart, {0x78, 0xEA, 0x58, 0xEA, 0xEA});  // SEI; NOP; CLI; NOP; NOP
    _6502_Execute(p);                                  // SEI
    _6502_Irq(p);
    _6502_Irq(p);
    EXPECT_EQ(p->cIrqPending, 2);
    EXPECT_EQ(p->usPC, 0x0601);
    _6502_Execute(p);  // NOP
    _6502_Execute(p);  // CLI
    EXPECT_EQ(p->llCycle, 6u);
    _6502_Execute(p);  // entry 1, no instruction
    EXPECT_EQ(p->usPC, 0x3000);
    EXPECT_EQ(p->llCycle, 13u);
    EXPECT_EQ(p->cIrqPending, 1);
    EXPECT_EQ(p->pMemory[0x01FD], 0x20);  // pushed with I clear
    _6502_Execute(p);                     // INC $10 (I set: request 2 waits)
    EXPECT_EQ(p->cIrqPending, 1);
    _6502_Execute(p);  // RTI to $0603 with I clear
    EXPECT_EQ(p->usPC, 0x0603);
    _6502_Execute(p);  // entry 2
    EXPECT_EQ(p->usPC, 0x3000);
    EXPECT_EQ(p->cIrqPending, 0);
    _6502_Execute(p);
    _6502_Execute(p);
    EXPECT_EQ(p->usPC, 0x0603);
    _6502_Execute(p);  // the NOP at $0603 at last
    EXPECT_EQ(p->usPC, 0x0604);
    EXPECT_EQ(p->pMemory[0x10], 2);
    EXPECT_EQ(p->llCycle, 6u + 7 + 5 + 6 + 7 + 5 + 6 + 2);
}

TEST_F(CpuTest, BrkWithInterruptsEnabledPushesAndCostsFourteenCycles) {
    SetVector(0xFFFE, 0x3000);
    p->usPC = 0x2000;
    p->cC = 1;
    _6502_Execute(p);  // BRK at $2000 (memory is zero)
    EXPECT_EQ(p->usPC, 0x3000);
    EXPECT_EQ(p->pMemory[0x01FF], 0x20);
    EXPECT_EQ(p->pMemory[0x01FE], 0x01);
    EXPECT_EQ(p->pMemory[0x01FD], 0x21);  // cB was clear before the BRK
    EXPECT_EQ(p->cS, 0xFC);
    EXPECT_TRUE(p->cB);
    EXPECT_TRUE(p->cI);
    EXPECT_EQ(p->cIrqPending, 0);
    EXPECT_EQ(p->llCycle, 14u);
}

// A waiting request is normally entered before any instruction once cI is
// clear; should BRK meet one, its entry serves that request too.
TEST_F(CpuTest, BrkEntryServesOneWaitingRequest) {
    p->cIrqPending = 2;
    p->usPC = 0x2001;
    _6502_BRK(p);
    EXPECT_EQ(p->cIrqPending, 1);
    EXPECT_EQ(p->llCycle, 7u);  // the entry; the step adds the row's 7
}

// With cI set, BRK counts as a waiting IRQ; the later entry pushes bit 4 set.
TEST_F(CpuTest, BrkWithInterruptsDisabledBecomesAWaitingIrq) {
    SetVector(0xFFFE, 0x3000);
    Load(0x2000, {0x00, 0x58});  // BRK; CLI
    p->usPC = 0x2000;
    p->cI = 1;
    _6502_Execute(p);
    EXPECT_EQ(p->usPC, 0x2001);
    EXPECT_EQ(p->cS, 0xFF);
    EXPECT_EQ(p->cIrqPending, 1);
    EXPECT_TRUE(p->cB);
    EXPECT_EQ(p->llCycle, 7u);
    _6502_Execute(p);  // CLI
    _6502_Execute(p);  // the waiting request
    EXPECT_EQ(p->usPC, 0x3000);
    EXPECT_EQ(p->pMemory[0x01FF], 0x20);
    EXPECT_EQ(p->pMemory[0x01FE], 0x02);
    EXPECT_EQ(p->pMemory[0x01FD], 0x30);  // bit 5 and the cB bit
    EXPECT_EQ(p->llCycle, 7u + 2 + 7);
}

// A stall set by a store (as the WSYNC register does) holds the processor
// from the cycle the store began; the store itself still costs its 4.
static uint8_t *StallingAccess(_6502_Context *pContext, uint8_t *) {
    _6502_Stall(pContext, 10);
    return &pContext->pMemory[pContext->usAddress];
}

TEST_F(CpuTest, StallHoldsUntilTheStallCycleAndInterruptsEnterMeanwhile) {
    _6502_SetIo(p, 0xD40A, StallingAccess);
    SetVector(0xFFFA, 0x3000);
    Load(0x3000, {0xEA});
    Load(kCodeStart, {0x8D, 0x0A, 0xD4, 0xEA});  // STA $D40A; NOP
    p->llCycle = 1000;
    _6502_Execute(p);
    EXPECT_EQ(p->llStallCycle, 1010u);
    EXPECT_EQ(p->llCycle, 1004u);
    for (int i = 0; i < 6; i++) {
        _6502_Execute(p);
        EXPECT_EQ(p->usPC, 0x0603);
    }
    EXPECT_EQ(p->llCycle, 1010u);
    _6502_Execute(p);  // the NOP runs
    EXPECT_EQ(p->usPC, 0x0604);
    EXPECT_EQ(p->llCycle, 1012u);

    // An NMI while stalled enters at once; the handler runs after the stall.
    p->llStallCycle = 1020;
    _6502_Nmi(p);
    EXPECT_EQ(p->usPC, 0x3000);
    EXPECT_EQ(p->llCycle, 1019u);
    _6502_Execute(p);  // one stalled step
    EXPECT_EQ(p->usPC, 0x3000);
    _6502_Execute(p);
    EXPECT_EQ(p->usPC, 0x3001);
}

TEST_F(CpuTest, WaitingIrqIsTakenAtTheFirstStepAfterTheStall) {
    SetVector(0xFFFE, 0x3000);
    p->cIrqPending = 1;
    p->llStallCycle = 2;
    _6502_Execute(p);
    _6502_Execute(p);
    EXPECT_EQ(p->usPC, kCodeStart);
    EXPECT_EQ(p->llCycle, 2u);
    _6502_Execute(p);
    EXPECT_EQ(p->usPC, 0x3000);
    EXPECT_EQ(p->llCycle, 9u);
}

TEST_F(CpuTest, RunIgnoresTheStallAndReturnsTheCycleReached) {
    Load(kCodeStart, {0xEA, 0xEA, 0xA9, 0x01});  // NOP; NOP; LDA #$01
    p->llStallCycle = 100;
    EXPECT_EQ(_6502_Run(p, 5), 6u);  // 2 + 2 + 2: the LDA starts at 4 < 5
    EXPECT_EQ(p->usPC, 0x0604);
    EXPECT_EQ(p->cA, 1);
    EXPECT_EQ(_6502_Run(p, 6), 6u);  // already there: nothing runs
    EXPECT_EQ(p->usPC, 0x0604);
}
