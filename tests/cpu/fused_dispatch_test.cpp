// The fused dispatch of _6502_Execute against a reference step that goes
// through the opcode row the plain way: m_a6502CodeTable, then the row's mode
// function from m_a6502AddressTypeFunctionList, the access-table lookup, the
// instruction function from m_a6502OpcodeFunctionList and the row's cycles.
// Two contexts start from the same random memory, registers and flags (any
// non-zero flag byte, decimal mode included) and the same bus of RAM, ROM and
// a logging chip register; after every step the whole context, both memory
// sides and the chip register's access log must match.
#include "cpu_fixture.h"

#include <cstring>
#include <random>
#include <set>
#include <vector>

#include "support/access_log.h"

namespace {

using korvex_test::AccessRecord;
using korvex_test::LoggingAccess;

_6502_Context *g_pReference = nullptr;
std::vector<AccessRecord> g_aReferenceLog;
std::vector<AccessRecord> g_aFusedLog;

// The step as a row lookup and two indirect calls, with the stall and the
// waiting IRQ handled as _6502_Execute does.
void ReferenceStep(_6502_Context *pContext) {
    if (pContext->llStallCycle > pContext->llCycle) {
        pContext->llCycle++;
        return;
    }
    if (pContext->cIrqPending != 0 && !pContext->cI) {
        pContext->cIrqPending--;
        _6502_InterruptEntry(pContext, k6502IrqVector);
        return;
    }
    const _6502_CodeTableRow &row = m_a6502CodeTable[pContext->pMemory[pContext->usPC]];
    pContext->usPC++;
    pContext->pAccess = nullptr;
    m_a6502AddressTypeFunctionList[row.cMode](pContext);
    if (!pContext->pAccess) pContext->pAccess = pContext->pAccessTable[pContext->usAddress];
    m_a6502OpcodeFunctionList[row.cInstruction](pContext);
    pContext->llCycle += row.cCycles;
}

// Every field of the context except the three buffers, which differ.
void ExpectSameContext(const _6502_Context *pA, const _6502_Context *pB, const char *pWhere) {
    EXPECT_EQ(pA->cA, pB->cA) << pWhere;
    EXPECT_EQ(pA->cX, pB->cX) << pWhere;
    EXPECT_EQ(pA->cY, pB->cY) << pWhere;
    EXPECT_EQ(pA->cS, pB->cS) << pWhere;
    EXPECT_EQ(pA->cN, pB->cN) << pWhere;
    EXPECT_EQ(pA->cV, pB->cV) << pWhere;
    EXPECT_EQ(pA->cB, pB->cB) << pWhere;
    EXPECT_EQ(pA->cD, pB->cD) << pWhere;
    EXPECT_EQ(pA->cI, pB->cI) << pWhere;
    EXPECT_EQ(pA->cZ, pB->cZ) << pWhere;
    EXPECT_EQ(pA->cC, pB->cC) << pWhere;
    EXPECT_EQ(pA->usPC, pB->usPC) << pWhere;
    EXPECT_EQ(pA->pAccess, pB->pAccess) << pWhere;
    EXPECT_EQ(pA->usAddress, pB->usAddress) << pWhere;
    EXPECT_EQ(pA->llCycle, pB->llCycle) << pWhere;
    EXPECT_EQ(pA->llStallCycle, pB->llStallCycle) << pWhere;
    EXPECT_EQ(pA->cIrqPending, pB->cIrqPending) << pWhere;
    EXPECT_EQ(pA->pAtari, pB->pAtari) << pWhere;
}

constexpr int kPrograms = 300;
constexpr int kStepsPerProgram = 64;
constexpr size_t kAddressSpace = 65536;

class FusedDispatchTest : public CpuTest {
protected:
    void SetUp() override {
        CpuTest::SetUp();
        g_pReference = _6502_Open();
        ASSERT_NE(g_pReference, nullptr);
    }

    void TearDown() override {
        _6502_Close(g_pReference);
        g_pReference = nullptr;
        CpuTest::TearDown();
    }

    // The same random machine in both contexts.
    void RandomMachine(std::mt19937 &random) {
        for (size_t i = 0; i < kAddressSpace; i++) {
            p->pMemory[i] = g_pReference->pMemory[i] = uint8_t(random());
            p->pWriteShadow[i] = g_pReference->pWriteShadow[i] = uint8_t(random());
        }
        _6502_SetRam(p, 0x0000, 0xFFFF);
        _6502_SetRam(g_pReference, 0x0000, 0xFFFF);
        // A few ROM pages and a scatter of chip registers, zero page included.
        for (int i = 0; i < 24; i++) {
            uint16_t usPage = uint16_t((random() & 0xFF) << 8);
            _6502_SetRom(p, usPage, uint16_t(usPage + 0xFF));
            _6502_SetRom(g_pReference, usPage, uint16_t(usPage + 0xFF));
        }
        for (int i = 0; i < 2048; i++) {
            uint16_t usAddress = uint16_t(random());
            if (i < 32) usAddress &= 0xFF;
            _6502_SetIo(p, usAddress, LoggingAccess);
            _6502_SetIo(g_pReference, usAddress, LoggingAccess);
        }
        // Flags: clear, 1, or any other byte (the core tests for non-zero only).
        auto flag = [&random]() -> uint8_t {
            switch (random() % 3) {
            case 0: return 0;
            case 1: return 1;
            default: return uint8_t(random() | 1);
            }
        };
        _6502_Context state = *p;
        state.cA = uint8_t(random());
        state.cX = uint8_t(random());
        state.cY = uint8_t(random());
        state.cS = uint8_t(random());
        state.cN = flag();
        state.cV = flag();
        state.cB = flag();
        state.cD = random() % 2 ? flag() | 1 : 0;
        state.cI = flag();
        state.cZ = flag();
        state.cC = flag();
        state.usPC = uint16_t(random());
        state.pAccess = nullptr;
        state.usAddress = uint16_t(random());
        state.llCycle = random() % 100000;
        state.llStallCycle = 0;
        state.cIrqPending = uint8_t(random() % 3);
        for (_6502_Context *pContext : {p, g_pReference}) {
            _6502_Context copy = state;
            copy.pMemory = pContext->pMemory;
            copy.pWriteShadow = pContext->pWriteShadow;
            copy.pAccessTable = pContext->pAccessTable;
            copy.pAtari = nullptr;
            *pContext = copy;
        }
    }
};

TEST_F(FusedDispatchTest, EveryListedOpcodeDoesWhatTheTwoCallStepDoes) {
    std::mt19937 random(0x6502);
    std::set<uint8_t> executed;
    std::string sOutput = Capture([&] {
        for (int lProgram = 0; lProgram < kPrograms && !HasFailure(); lProgram++) {
            RandomMachine(random);
            g_aReferenceLog.clear();
            g_aFusedLog.clear();
            for (int lStep = 0; lStep < kStepsPerProgram && !HasFailure(); lStep++) {
                // Now and then a stall or an IRQ request, on both alike.
                uint32_t lEvent = random() % 32;
                if (lEvent == 0) {
                    uint64_t llCycles = random() % 4;
                    _6502_Stall(p, llCycles);
                    _6502_Stall(g_pReference, llCycles);
                } else if (lEvent == 1) {
                    _6502_Irq(p);
                    _6502_Irq(g_pReference);
                }
                // The next opcode is one of the listed ones (the halt handler
                // ends the process), written where PC is after any IRQ entry
                // above; the operand bytes are what the random memory holds.
                uint8_t cOpcode = m_a6502CodeList[random() % k6502CodeListRows].cOpcode;
                p->pMemory[p->usPC] = cOpcode;
                g_pReference->pMemory[g_pReference->usPC] = cOpcode;
                bool bInstruction = p->llStallCycle <= p->llCycle && !(p->cIrqPending && !p->cI);
                if (bInstruction) executed.insert(cOpcode);

                korvex_test::g_pAccessLog = &g_aReferenceLog;
                ReferenceStep(g_pReference);
                korvex_test::g_pAccessLog = &g_aFusedLog;
                _6502_Execute(p);
                korvex_test::g_pAccessLog = nullptr;

                char sWhere[64];
                snprintf(sWhere, sizeof sWhere, "program %d step %d opcode $%02X", lProgram, lStep,
                         cOpcode);
                ExpectSameContext(g_pReference, p, sWhere);
                EXPECT_EQ(memcmp(g_pReference->pMemory, p->pMemory, kAddressSpace), 0) << sWhere;
                EXPECT_EQ(memcmp(g_pReference->pWriteShadow, p->pWriteShadow, kAddressSpace), 0)
                    << sWhere;
                EXPECT_TRUE(g_aReferenceLog == g_aFusedLog) << sWhere;
            }
        }
    });
    EXPECT_EQ(executed.size(), size_t(k6502CodeListRows)) << "not every listed opcode ran";
    // Each step printed the same mnemonic (or nothing) twice: reference, then fused.
    std::vector<std::string> lines;
    for (size_t lStart = 0; lStart < sOutput.size();) {
        size_t lEnd = sOutput.find('\n', lStart);
        if (lEnd == std::string::npos) lEnd = sOutput.size();
        lines.push_back(sOutput.substr(lStart, lEnd - lStart));
        lStart = lEnd + 1;
    }
    ASSERT_EQ(lines.size() % 2, 0u);
    ASSERT_FALSE(lines.empty()) << "no undocumented instruction ran";
    for (size_t i = 0; i < lines.size(); i += 2) EXPECT_EQ(lines[i], lines[i + 1]) << "line " << i;
}

}  // namespace
