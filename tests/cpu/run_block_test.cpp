// _6502_RunBlock against plain _6502_Execute steps. Two contexts start from
// the same random machine: memory holding only listed opcodes (so that no
// halt handler ends the process, operands and pointers being just as random),
// ROM pages, a scatter of logging chip registers and, on the block side only,
// watched pages (page 1 among them now and then). One side runs blocks and
// takes a single _6502_Execute step wherever a block stops short; the other
// steps all the way. Between slices both get the same stalls and IRQ
// requests. Afterwards the registers, clocks, both memory sides, the chip
// registers' access log and what was printed must match, and the block must
// have done most of the work itself.
#include "cpu_fixture.h"

#include <cstring>
#include <random>
#include <vector>

#include "support/access_log.h"

namespace {

using korvex_test::AccessRecord;
using korvex_test::g_pAccessLog;
using korvex_test::LoggingAccess;

constexpr size_t kAddressSpace = 65536;

class RunBlockTest : public CpuTest {
protected:
    void SetUp() override {
        CpuTest::SetUp();
        q = _6502_Open();
        ASSERT_NE(q, nullptr);
    }
    void TearDown() override {
        g_pAccessLog = nullptr;  // it pointed at a test's own log
        _6502_Close(q);
        CpuTest::TearDown();
    }

    _6502_Context *q = nullptr;  // the stepping side; p runs blocks

    void RandomMachine(std::mt19937 &rng) {
        const bool bZeroPageRegister = rng() % 4 == 0;  // stops every zero-page access
        // Mostly documented opcodes (BRK and the undocumented ones stop a
        // block, so they are rarer), the ones without a function left out.
        std::vector<uint8_t> aDocumented;
        for (const _6502_CodeListRow &row : m_a6502CodeList)
            if (row.cInstruction < k6502XXX && row.cInstruction != k6502BRK)
                aDocumented.push_back(row.cOpcode);
        for (size_t i = 0; i < kAddressSpace; i++) {
            p->pMemory[i] = q->pMemory[i] = rng() % 16 == 0
                                                ? m_a6502CodeList[rng() % k6502CodeListRows].cOpcode
                                                : aDocumented[rng() % aDocumented.size()];
            p->pWriteShadow[i] = q->pWriteShadow[i] = uint8_t(rng());
        }
        for (_6502_Context *c : {p, q}) _6502_SetRam(c, 0x0000, 0xFFFF);
        for (int i = 0; i < 8; i++) {
            uint16_t usPage = uint16_t((rng() & 0xFF) << 8);
            for (_6502_Context *c : {p, q}) _6502_SetRom(c, usPage, uint16_t(usPage + 0xFF));
        }
        // Chip registers on 8 pages (the flags are per page), zero page now
        // and then.
        uint8_t aIoPages[8];
        for (uint8_t &cPage : aIoPages) cPage = uint8_t(rng());
        for (int i = 0; i < 100; i++) {
            uint16_t usAddress = uint16_t(aIoPages[i % 8] << 8 | (rng() & 0xFF));
            if (i == 0 && bZeroPageRegister) usAddress &= 0xFF;
            for (_6502_Context *c : {p, q}) _6502_SetIo(c, usAddress, LoggingAccess);
        }
        for (uint8_t &cFlags : p->aPageFlags) cFlags &= uint8_t(~k6502PageWatched);
        for (int i = 0; i < 6; i++) p->aPageFlags[rng() & 0xFF] |= k6502PageWatched;
        if (rng() % 3 == 0) p->aPageFlags[1] |= k6502PageWatched;

        auto flag = [&rng]() -> uint8_t {
            switch (rng() % 3) {
            case 0: return 0;
            case 1: return 1;
            default: return uint8_t(rng() | 1);
            }
        };
        for (_6502_Context *c : {p, q}) c->llStallCycle = 0;
        p->cA = q->cA = uint8_t(rng());
        p->cX = q->cX = uint8_t(rng());
        p->cY = q->cY = uint8_t(rng());
        p->cS = q->cS = uint8_t(rng());
        p->cN = q->cN = flag();
        p->cV = q->cV = flag();
        p->cB = q->cB = flag();
        p->cD = q->cD = rng() % 4 == 0 ? flag() | 1 : 0;
        p->cI = q->cI = flag();
        p->cZ = q->cZ = flag();
        p->cC = q->cC = flag();
        p->usPC = q->usPC = uint16_t(rng());
        p->llCycle = q->llCycle = rng() % 100000;
        p->cIrqPending = q->cIrqPending = uint8_t(rng() % 2);
    }
};

TEST_F(RunBlockTest, BlocksLeaveTheMachineAsSingleStepsDo) {
    std::mt19937 rng(0xB10C);
    std::vector<AccessRecord> aBlockLog, aStepLog;
    uint64_t llSteps = 0, llBlockSteps = 0;
    for (int lProgram = 0; lProgram < 200 && !HasFailure(); lProgram++) {
        SCOPED_TRACE(testing::Message() << "program " << lProgram);
        RandomMachine(rng);
        aBlockLog.clear();
        aStepLog.clear();
        std::string sBlockOutput, sStepOutput;
        for (int lSlice = 0; lSlice < 24; lSlice++) {
            uint32_t lEvent = rng() % 8;
            if (lEvent == 0) {
                uint64_t llCycles = rng() % 40;
                _6502_Stall(p, llCycles);
                _6502_Stall(q, llCycles);
            } else if (lEvent == 1) {
                _6502_Irq(p);
                _6502_Irq(q);
            }
            const uint64_t llUntil = q->llCycle + 1 + rng() % 300;
            // The stepping side goes first. Stores and the chip registers
            // leave any byte anywhere, so an opcode without a function (whose
            // halt handler would end the process) is replaced by a listed one
            // before it runs; the block side gets the same patch at the same
            // cycle, where a block of its own ends.
            struct Patch {
                uint64_t llCycle;
                uint16_t usAddress;
                uint8_t cOpcode;
            };
            std::vector<Patch> aPatches;
            g_pAccessLog = &aStepLog;
            sStepOutput += Capture([&] {
                while (q->llCycle < llUntil) {
                    const bool bInstruction =
                        q->llStallCycle <= q->llCycle && !(q->cIrqPending && !q->cI);
                    uint8_t &cOpcode = q->pMemory[q->usPC];
                    if (bInstruction && m_a6502CodeTable[cOpcode].cInstruction == k6502XXX) {
                        cOpcode = m_a6502CodeList[rng() % k6502CodeListRows].cOpcode;
                        aPatches.push_back({q->llCycle, q->usPC, cOpcode});
                    }
                    _6502_Execute(q);
                    llSteps++;
                }
            });
            g_pAccessLog = &aBlockLog;
            sBlockOutput += Capture([&] {
                size_t lNext = 0;
                while (p->llCycle < llUntil) {
                    const uint64_t llStop =
                        lNext < aPatches.size() ? aPatches[lNext].llCycle : llUntil;
                    if (p->llCycle == llStop && lNext < aPatches.size()) {
                        p->pMemory[aPatches[lNext].usAddress] = aPatches[lNext].cOpcode;
                        lNext++;
                        continue;
                    }
                    if (_6502_RunBlock(p, llStop) >= llStop) continue;
                    _6502_Execute(p);
                    llBlockSteps++;
                }
            });
        }
        ASSERT_EQ(p->cA, q->cA);
        ASSERT_EQ(p->cX, q->cX);
        ASSERT_EQ(p->cY, q->cY);
        ASSERT_EQ(p->cS, q->cS);
        ASSERT_EQ(p->cN, q->cN);
        ASSERT_EQ(p->cV, q->cV);
        ASSERT_EQ(p->cB, q->cB);
        ASSERT_EQ(p->cD, q->cD);
        ASSERT_EQ(p->cI, q->cI);
        ASSERT_EQ(p->cZ, q->cZ);
        ASSERT_EQ(p->cC, q->cC);
        ASSERT_EQ(p->usPC, q->usPC);
        ASSERT_EQ(p->llCycle, q->llCycle);
        ASSERT_EQ(p->llStallCycle, q->llStallCycle);
        ASSERT_EQ(p->cIrqPending, q->cIrqPending);
        ASSERT_EQ(memcmp(p->pMemory, q->pMemory, kAddressSpace), 0);
        ASSERT_EQ(memcmp(p->pWriteShadow, q->pWriteShadow, kAddressSpace), 0);
        ASSERT_TRUE(aBlockLog == aStepLog);
        ASSERT_EQ(sBlockOutput, sStepOutput);
    }
    // Most steps were the block's own: the single steps are the exceptions.
    EXPECT_LT(llBlockSteps * 4, llSteps);
}

// The page flags follow the access table: whole pages at once, and a page
// with one chip register or one ROM byte in it as a whole.
TEST_F(RunBlockTest, PageFlagsFollowTheAccessTable) {
    auto Flags = [&](int lPage) {
        return p->aPageFlags[lPage] & (k6502PageWriteThroughTable | k6502PageReadThroughTable);
    };
    EXPECT_EQ(Flags(0x40), 0);
    _6502_SetRom(p, 0x4000, 0x4FFF);
    EXPECT_EQ(Flags(0x40), k6502PageWriteThroughTable);
    EXPECT_EQ(Flags(0x4F), k6502PageWriteThroughTable);
    EXPECT_EQ(Flags(0x50), 0);
    _6502_SetIo(p, 0x4F80, LoggingAccess);
    EXPECT_EQ(Flags(0x4F), k6502PageWriteThroughTable | k6502PageReadThroughTable);
    _6502_SetRam(p, 0x4000, 0x4FFF);
    EXPECT_EQ(Flags(0x40), 0);
    EXPECT_EQ(Flags(0x4F), 0);
    _6502_SetRom(p, 0x5010, 0x5010);
    EXPECT_EQ(Flags(0x50), k6502PageWriteThroughTable);
    _6502_SetIo(p, 0x5010, _6502_RamAccess);
    EXPECT_EQ(Flags(0x50), 0);
    // The watch bit is the driver's: table changes leave it alone.
    p->aPageFlags[0x60] = k6502PageWatched;
    _6502_SetRom(p, 0x6000, 0x60FF);
    EXPECT_EQ(p->aPageFlags[0x60], k6502PageWatched | k6502PageWriteThroughTable);
    _6502_SetRam(p, 0x6000, 0x60FF);
    EXPECT_EQ(p->aPageFlags[0x60], k6502PageWatched);
}

// A few hand-made stops: each leaves the instruction for _6502_Execute.
TEST_F(RunBlockTest, StopsBeforeWhatItMayNotDo) {
    struct Case {
        const char *pName;
        std::vector<uint8_t> aCode;
        uint8_t cWatchPage;  // 0: none
        bool bIo;            // $D000 is a chip register
        uint16_t usStopPC;
    };
    const Case aCases[] = {
        {"write to a watched page", {0xA9, 0x01, 0x8D, 0x00, 0x30}, 0x30, false, 0x0602},
        {"read of a watched page runs", {0xAD, 0x00, 0x30, 0x00}, 0x30, false, 0x0603},
        {"push with page 1 watched", {0xEA, 0x48}, 0x01, false, 0x0601},
        {"read of a chip register", {0xEA, 0xAD, 0x00, 0xD0}, 0, true, 0x0601},
        {"increment of a watched byte", {0xEE, 0x00, 0x30}, 0x30, false, 0x0600},
        {"BRK", {0xEA, 0xEA, 0x00}, 0, false, 0x0602},
        {"undocumented LAX", {0xEA, 0xA7, 0x10}, 0, false, 0x0601},
    };
    for (const Case &c : aCases) {
        SCOPED_TRACE(c.pName);
        _6502_Context *pCase = _6502_Open();
        ASSERT_NE(pCase, nullptr);
        pCase->cS = 0xFF;
        pCase->usPC = kCodeStart;
        for (size_t i = 0; i < c.aCode.size(); i++) pCase->pMemory[kCodeStart + i] = c.aCode[i];
        if (c.cWatchPage) pCase->aPageFlags[c.cWatchPage] |= k6502PageWatched;
        if (c.bIo) _6502_SetIo(pCase, 0xD000, LoggingAccess);
        _6502_RunBlock(pCase, 1000);
        EXPECT_EQ(pCase->usPC, c.usStopPC);
        _6502_Close(pCase);
    }
}

// A register whose every read gives the next value of a sequence, as RANDOM
// does: a quiet read (its value in pMemory, nothing taken from the clock).
constexpr uint16_t kQuietRegister = 0xD00A;
uint8_t *SequenceRead(_6502_Context *pContext, uint8_t *pValue) {
    uint8_t &cValue = pContext->pMemory[kQuietRegister];
    if (pValue)
        pContext->pWriteShadow[kQuietRegister] = *pValue;
    else
        cValue = uint8_t(cValue * 5 + 1);
    return &cValue;
}

// A register whose reads change nothing: a plain quiet read.
uint8_t *LatchRead(_6502_Context *pContext, uint8_t *pValue) {
    if (pValue) pContext->pWriteShadow[kQuietRegister] = *pValue;
    return &pContext->pMemory[kQuietRegister];
}

// Quiet reads run inside the block, each a call of the register's function
// in the order single steps make them; what else touches the register still
// stops the block, and so does every read once the table changes there.
TEST_F(RunBlockTest, QuietReadsRunInsideTheBlockAsSingleStepsDo) {
    struct Case {
        const char *pName;
        std::vector<uint8_t> aCode;
        bool bRemarked;       // _6502_SetIo again after the mark
        uint16_t usStopPC;    // where the block stops
        bool bPlain = false;  // LatchRead, marked plain, in place of SequenceRead
    };
    // LDA, EOR, ADC, CMP, BIT, LDX and LDY of the register, a store to RAM,
    // then the case's last instruction at $0614.
    const std::vector<uint8_t> aReads = {0xAD, 0x0A, 0xD0, 0x4D, 0x0A, 0xD0, 0x6D,
                                         0x0A, 0xD0, 0xCD, 0x0A, 0xD0, 0x2C, 0x0A,
                                         0xD0, 0xAE, 0x0A, 0xD0, 0x85, 0x80};
    auto With = [&](std::vector<uint8_t> aLast) {
        std::vector<uint8_t> a = aReads;
        a.insert(a.end(), aLast.begin(), aLast.end());
        return a;
    };
    const Case aCases[] = {
        {"reads, then a write stops", With({0x8D, 0x0A, 0xD0}), false, 0x0614},
        {"reads, then an increment stops", With({0xEE, 0x0A, 0xD0}), false, 0x0614},
        {"no longer quiet after _6502_SetIo", With({0xEA}), true, 0x0600},
        {"plain reads, then a write stops", With({0x8D, 0x0A, 0xD0}), false, 0x0614, true},
    };
    for (const Case &c : aCases) {
        SCOPED_TRACE(c.pName);
        _6502_Context *aSides[2] = {_6502_Open(), _6502_Open()};
        for (_6502_Context *pSide : aSides) {
            ASSERT_NE(pSide, nullptr);
            pSide->cS = 0xFF;
            pSide->usPC = kCodeStart;
            for (size_t i = 0; i < c.aCode.size(); i++) pSide->pMemory[kCodeStart + i] = c.aCode[i];
            pSide->pMemory[kQuietRegister] = 0x37;
            const _6502_AccessFunction pRead = c.bPlain ? LatchRead : SequenceRead;
            _6502_SetIo(pSide, kQuietRegister, pRead);
            _6502_SetQuietRead(pSide, kQuietRegister, c.bPlain);
            if (c.bRemarked) _6502_SetIo(pSide, kQuietRegister, pRead);
        }
        _6502_RunBlock(aSides[0], 1000);
        EXPECT_EQ(aSides[0]->usPC, c.usStopPC);
        while (aSides[1]->usPC != c.usStopPC) _6502_Execute(aSides[1]);
        EXPECT_EQ(aSides[0]->llCycle, aSides[1]->llCycle);
        EXPECT_EQ(aSides[0]->cA, aSides[1]->cA);
        EXPECT_EQ(aSides[0]->cX, aSides[1]->cX);
        EXPECT_EQ(aSides[0]->cN, aSides[1]->cN);
        EXPECT_EQ(aSides[0]->cZ, aSides[1]->cZ);
        EXPECT_EQ(aSides[0]->cC, aSides[1]->cC);
        EXPECT_EQ(aSides[0]->cV, aSides[1]->cV);
        EXPECT_EQ(aSides[0]->pMemory[0x80], aSides[1]->pMemory[0x80]);
        EXPECT_EQ(aSides[0]->pMemory[kQuietRegister], aSides[1]->pMemory[kQuietRegister]);
        for (_6502_Context *pSide : aSides) _6502_Close(pSide);
    }
}

// Logged stores: with room in the log the block goes on past STA, STX and
// STY of the register (direct and indexed), keeping each with the clock its
// instruction began at and leaving the register alone; without room, on a
// watched page, for an increment, or once the table changes there, it stops.
TEST_F(RunBlockTest, LoggedStoresAreKeptWithTheirCycleInsteadOfStopping) {
    // LDA #$11, STA $D00A, LDX #$22, STX $D00A, LDY #$33, STY $D00A,
    // LDX #$0A, STA $D000,X, then INC $D00A at $0614.
    const std::vector<uint8_t> aStores = {0xA9, 0x11, 0x8D, 0x0A, 0xD0, 0xA2, 0x22, 0x8E,
                                          0x0A, 0xD0, 0xA0, 0x33, 0x8C, 0x0A, 0xD0, 0xA2,
                                          0x0A, 0x9D, 0x00, 0xD0, 0xEE, 0x0A, 0xD0};
    struct Case {
        const char *pName;
        uint32_t lRoom;
        bool bWatched, bRemarked;
        uint16_t usStopPC;
        uint32_t lLogged;
    };
    const Case aCases[] = {
        {"logged, then an increment stops", 32, false, false, 0x0614, 4},
        {"room for two", 2, false, false, 0x060C, 2},
        {"no room: the first store stops", 0, false, false, 0x0602, 0},
        {"a watched page stops", 32, true, false, 0x0602, 0},
        {"no longer logged after _6502_SetIo", 32, false, true, 0x0602, 0},
    };
    for (const Case &c : aCases) {
        SCOPED_TRACE(c.pName);
        _6502_Context *p = _6502_Open();
        ASSERT_NE(p, nullptr);
        p->usPC = kCodeStart;
        p->llCycle = 100;
        for (size_t i = 0; i < aStores.size(); i++) p->pMemory[kCodeStart + i] = aStores[i];
        _6502_SetIo(p, kQuietRegister, LatchRead);
        _6502_SetLoggedWrite(p, kQuietRegister);
        if (c.bRemarked) _6502_SetIo(p, kQuietRegister, LatchRead);
        if (c.bWatched) p->aPageFlags[0xD0] |= k6502PageWatched;
        p->writeLog.lRoom = c.lRoom;
        _6502_RunBlock(p, 1000);
        EXPECT_EQ(p->usPC, c.usStopPC);
        ASSERT_EQ(p->writeLog.lCount, c.lLogged);
        // A store every 6 cycles, the first after a 2-cycle load.
        const uint8_t aValues[] = {0x11, 0x22, 0x33, 0x11};
        for (uint32_t i = 0; i < c.lLogged; i++) {
            EXPECT_EQ(p->writeLog.aWrite[i].llCycle, 102u + 6 * i);
            EXPECT_EQ(p->writeLog.aWrite[i].usAddress, kQuietRegister);
            EXPECT_EQ(p->writeLog.aWrite[i].cValue, aValues[i]);
        }
        EXPECT_EQ(p->pWriteShadow[kQuietRegister], 0);
        _6502_Close(p);
    }
}

}  // namespace
