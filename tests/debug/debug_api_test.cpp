// The debugger's C functions on the test program: a breakpoint, steps from
// the stop function, the history read back, a watchpoint cleared.
#include "debug/debug_api.h"

#include <gtest/gtest.h>

#include <vector>

#include "debug_program.h"

namespace korvex_test {
namespace {

class DebugApiTest : public DebugProgramTest {};

struct Stops {
    KorvexDebugger *pDebugger = nullptr;
    _6502_Context *pContext = nullptr;
    std::vector<std::pair<int, uint16_t>> aSeen;  // why, PC
    KorvexDebuggerHistoryEntry aLast[3] = {};     // at the second stop
    size_t lLast = 0;
};

void OnApiStop(void *pUser, int lWhy) {
    Stops *pStops = static_cast<Stops *>(pUser);
    pStops->aSeen.push_back({lWhy, pStops->pContext->usPC});
    if (pStops->aSeen.size() == 1) KorvexDebugger_Step(pStops->pDebugger, 2);
    if (pStops->aSeen.size() == 2)
        pStops->lLast = KorvexDebugger_History(pStops->pDebugger, pStops->aLast, 3);
}

TEST_F(DebugApiTest, BreakpointStepAndHistory) {
    std::vector<uint8_t> aProgram = ReadFileBytes(DebugProgramPath("calls.bin"));
    ASSERT_FALSE(aProgram.empty());
    SetCode(0xC000, aProgram);
    Boot();
    KorvexDebugger *pDebugger = KorvexDebugger_Open(Context());
    ASSERT_EQ(KorvexDebugger_LoadSymbols(pDebugger, DebugProgramPath("calls.lbl").c_str()), 1);
    EXPECT_EQ(KorvexDebugger_LoadSymbols(pDebugger, "no-such.lbl"), 0);
    Stops stops;
    stops.pDebugger = pDebugger;
    stops.pContext = Context();
    KorvexDebugger_SetStopFunction(pDebugger, OnApiStop, &stops);
    const uint32_t lWatch = KorvexDebugger_SetWatchpoint(pDebugger, 0x0600, 0x0600, 0, 1);
    EXPECT_EQ(KorvexDebugger_Clear(pDebugger, lWatch), 1);
    EXPECT_EQ(KorvexDebugger_Clear(pDebugger, lWatch), 0);
    EXPECT_EQ(KorvexDebugger_Command(pDebugger, "b leaf"), 0);
    KorvexDebugger_RunFrame(pDebugger);

    // leaf, then two steps on (STA, RTS: back in work), then leaf 11 more times.
    ASSERT_EQ(stops.aSeen.size(), 13u);
    EXPECT_EQ(stops.aSeen[0], std::make_pair(int(kDebuggerStopBreakpoint), uint16_t(0xC019)));
    EXPECT_EQ(stops.aSeen[1], std::make_pair(int(kDebuggerStopStep), uint16_t(0xC015)));
    EXPECT_EQ(stops.aSeen[2].second, 0xC019);

    // At the step's stop: the JSR, the STA and the RTS, oldest first.
    ASSERT_EQ(stops.lLast, 3u);
    EXPECT_EQ(stops.aLast[0].usPC, 0xC012);
    EXPECT_EQ(stops.aLast[1].usPC, 0xC019);
    EXPECT_EQ(stops.aLast[2].usPC, 0xC01C);
    EXPECT_EQ(stops.aLast[1].aBytes[0], 0x8D);
    EXPECT_EQ(stops.aLast[1].llCycle, stops.aLast[0].llCycle + 6);
    EXPECT_EQ(stops.aLast[2].llCycle, stops.aLast[1].llCycle + 4);
    EXPECT_EQ(stops.aLast[1].cA, 0x2A);
    KorvexDebugger_Close(pDebugger);
}

}  // namespace
}  // namespace korvex_test
