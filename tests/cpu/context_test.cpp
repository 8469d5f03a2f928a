// Processor context and memory bus: a fresh context, ROM/RAM ranges, the
// access-table lookup once per instruction, stack bytes bypassing the table.
#include "cpu_fixture.h"

#include <cstdlib>
#include <vector>

TEST(ContextTest, FreshContextIsAllZeroWithRamEverywhere) {
    _6502_Context *p = _6502_Open();
    ASSERT_NE(p, nullptr);
    EXPECT_EQ(p->cA | p->cX | p->cY | p->cS, 0);
    EXPECT_EQ(p->cN | p->cV | p->cB | p->cD | p->cI | p->cZ | p->cC, 0);
    EXPECT_EQ(p->usPC, 0);
    EXPECT_EQ(p->usAddress, 0);
    EXPECT_EQ(p->llCycle, 0u);
    EXPECT_EQ(p->llStallCycle, 0u);
    EXPECT_EQ(p->cIrqPending, 0);
    EXPECT_EQ(p->pAccess, nullptr);
    EXPECT_EQ(p->pAtari, nullptr);
    for (uint32_t l = 0; l < 0x10000; l++) {
        ASSERT_EQ(p->pMemory[l], 0) << l;
        ASSERT_EQ(p->pWriteShadow[l], 0) << l;
        ASSERT_EQ(p->pAccessTable[l], _6502_RamAccess) << l;
    }
    _6502_Close(p);
}

// The close frees the machine record too; under AddressSanitizer a leak or a
// double free shows here.
TEST(ContextTest, CloseFreesTheMachineRecord) {
    _6502_Context *p = _6502_Open();
    p->pAtari = static_cast<AtariState *>(calloc(1, 64));
    _6502_Close(p);
}

TEST_F(CpuTest, SetRomAndSetRamCoverBothEndsAndIgnoreEmptyRanges) {
    _6502_SetRom(p, 0xD800, 0xFFFF);
    EXPECT_EQ(p->pAccessTable[0xD7FF], _6502_RamAccess);
    EXPECT_EQ(p->pAccessTable[0xD800], _6502_RomAccess);
    EXPECT_EQ(p->pAccessTable[0xFFFF], _6502_RomAccess);
    EXPECT_EQ(p->pAccessTable[0x0000], _6502_RamAccess);

    _6502_SetRam(p, 0xE000, 0xDFFF);  // last below first: nothing changes
    _6502_SetRom(p, 0x2001, 0x2000);
    EXPECT_EQ(p->pAccessTable[0xE000], _6502_RomAccess);
    EXPECT_EQ(p->pAccessTable[0xDFFF], _6502_RomAccess);
    EXPECT_EQ(p->pAccessTable[0x2000], _6502_RamAccess);
    EXPECT_EQ(p->pAccessTable[0x2001], _6502_RamAccess);

    _6502_SetRam(p, 0xF000, 0xF000);
    EXPECT_EQ(p->pAccessTable[0xEFFF], _6502_RomAccess);
    EXPECT_EQ(p->pAccessTable[0xF000], _6502_RamAccess);
    EXPECT_EQ(p->pAccessTable[0xF001], _6502_RomAccess);
}

TEST_F(CpuTest, StoreAndIncrementOnRomLeaveTheByte) {
    p->pMemory[0x5000] = 0x80;
    _6502_SetRom(p, 0x5000, 0x5000);
    uint16_t usEnd = Load(kCodeStart, {0xA9, 0x00,          // LDA #$00   (Z set)
                                       0x8D, 0x00, 0x50,    // STA $5000
                                       0xEE, 0x00, 0x50});  // INC $5000
    RunTo(usEnd);
    EXPECT_EQ(p->pMemory[0x5000], 0x80);
    EXPECT_EQ(Flags(), "Nv-bdizc");  // N and Z from the unchanged $80
}

// Records every call of a register-like access function.
static std::vector<int> g_aCalls;  // 0 = read, else the value written
static uint8_t *RecordingAccess(_6502_Context *pContext, uint8_t *pValue) {
    g_aCalls.push_back(pValue ? 0x100 | *pValue : 0);
    if (pValue) pContext->pWriteShadow[pContext->usAddress] = *pValue;
    return &pContext->pMemory[pContext->usAddress];
}

TEST_F(CpuTest, ReadModifyWriteCallsTheAccessFunctionTwiceAndTakesNZFromTheRead) {
    g_aCalls.clear();
    _6502_SetIo(p, 0xD01A, RecordingAccess);
    p->pMemory[0xD01A] = 0x00;  // what the register reads
    p->pWriteShadow[0xD01A] = 0x7F;
    uint16_t usEnd = Load(kCodeStart, {0xA9, 0x7F,          // LDA #$7F
                                       0x8D, 0x1A, 0xD0,    // STA $D01A
                                       0xEE, 0x1A, 0xD0});  // INC $D01A
    RunTo(usEnd);
    // STA: one write; INC: one read (of the read side, 0) and one write of 1.
    EXPECT_EQ(g_aCalls, (std::vector<int>{0x17F, 0, 0x101}));
    EXPECT_EQ(p->pWriteShadow[0xD01A], 0x01);
    EXPECT_EQ(Flags(), "nv-bdiZc");  // from the byte the register reads: 0
}

TEST_F(CpuTest, ImmediateOperandGoesThroughTheOperandBytesAccessFunction) {
    g_aCalls.clear();
    _6502_SetIo(p, kCodeStart + 1, RecordingAccess);
    Load(kCodeStart, {0xA9, 0x42});  // LDA #$42
    _6502_Execute(p);
    EXPECT_EQ(p->cA, 0x42);
    EXPECT_EQ(g_aCalls, (std::vector<int>{0}));
}

// A bank switch made by an instruction's own write applies from the next
// instruction: the access function is chosen once, before the instruction runs.
static uint8_t *SwitchToRomAccess(_6502_Context *pContext, uint8_t *pValue) {
    _6502_SetRom(pContext, pContext->usAddress, pContext->usAddress);
    if (pValue) pContext->pMemory[pContext->usAddress] = *pValue;
    return &pContext->pMemory[pContext->usAddress];
}

TEST_F(CpuTest, AccessTableChangeByTheOwnWriteAppliesFromTheNextInstruction) {
    _6502_SetIo(p, 0x4000, SwitchToRomAccess);
    uint16_t usEnd = Load(kCodeStart, {0xA9, 0x11,          // LDA #$11
                                       0x8D, 0x00, 0x40,    // STA $4000 (handler, then ROM)
                                       0xA9, 0x22,          // LDA #$22
                                       0x8D, 0x00, 0x40});  // STA $4000 (ROM: dropped)
    RunTo(usEnd);
    EXPECT_EQ(p->pMemory[0x4000], 0x11);
    EXPECT_EQ(p->pAccessTable[0x4000], _6502_RomAccess);
}

TEST_F(CpuTest, StackBytesBypassTheAccessTable) {
    _6502_SetRom(p, 0x0100, 0x01FF);
    uint16_t usEnd = Load(kCodeStart, {0xA9, 0x5A, 0x48,    // LDA #$5A; PHA
                                       0xA9, 0x00, 0x68});  // LDA #$00; PLA
    RunTo(usEnd);
    EXPECT_EQ(p->pMemory[0x01FF], 0x5A);
    EXPECT_EQ(p->cA, 0x5A);
    EXPECT_EQ(p->cS, 0xFF);
}
