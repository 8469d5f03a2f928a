// The debugger on the test program (programs/calls.s): where breakpoints,
// watchpoints, next, finish and a run to a scan line stop, the history's
// order, that nothing it shows changes the machine, and korvex-run --debug
// driven by a script on standard input.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>

#include "chips/registers.h"
#include "debug_program.h"

namespace korvex_test {
namespace {

class DebuggerTest : public DebugProgramTest {};

// "$XX" of a byte.
std::string Hex(uint8_t cValue) {
    char aText[8];
    snprintf(aText, sizeof aText, "$%02X", cValue);
    return aText;
}

TEST_F(DebuggerTest, BreakpointStopsBeforeItsInstructionAtItsCycle) {
    BootProgram();
    Script({"b leaf", "c"});
    RunUntilStops(2);
    const DebugStop &start = m_aStops[0];
    const DebugStop &hit = m_aStops[1];
    EXPECT_EQ(start.eWhy, kDebuggerStopRequest);
    EXPECT_EQ(start.usPC, Symbol("start"));
    EXPECT_EQ(hit.eWhy, kDebuggerStopBreakpoint);
    EXPECT_EQ(hit.usPC, Symbol("leaf"));
    // LDA #, LDX #, JSR, LDY #, JSR: 2 + 2 + 6 + 2 + 6 cycles.
    EXPECT_EQ(hit.llCycle, start.llCycle + 18);
    EXPECT_EQ(hit.cA, 0x2A);
    EXPECT_EQ(hit.cY, 4);
    EXPECT_EQ(hit.cAt0600, 0x00) << "the store at leaf has not run";
    EXPECT_NE(m_sOutput.find("stopped: breakpoint 1 at $C019"), std::string::npos) << m_sOutput;
}

TEST_F(DebuggerTest, ConditionalBreakpointsStopWhereTheyHold) {
    const struct {
        const char *pCondition;
        uint8_t cX, cY;  // at the stop
    } aCases[] = {
        {"y == 2", 3, 2},          // the third call of the first round
        {"x < 3", 2, 4},           // the first call of the second round
        {"[$0600] == $2A", 3, 3},  // the second call: the first stored
        {"a != $2A", 0, 0},        // never: the run goes on to the end
    };
    for (const auto &test : aCases) {
        SCOPED_TRACE(test.pCondition);
        m_aStops.clear();
        m_aScript.clear();
        m_debugger = Debugger{};
        BootProgram();
        Script({std::string("b leaf if ") + test.pCondition, "c"});
        RunUntilStops(1);
        Debugger_RunFrame(&m_debugger);
        if (test.cX == 0) {
            EXPECT_EQ(m_aStops.size(), 1u);
            continue;
        }
        ASSERT_GE(m_aStops.size(), 2u) << m_sOutput;
        EXPECT_EQ(m_aStops[1].usPC, Symbol("leaf"));
        EXPECT_EQ(m_aStops[1].cX, test.cX);
        EXPECT_EQ(m_aStops[1].cY, test.cY);
    }
}

TEST_F(DebuggerTest, WatchpointsStopRightAfterTheAccess) {
    const struct {
        const char *pWatch;
        const char *pAfter;  // where the machine stops: after the accessing instruction
        const char *pText;
    } aCases[] = {
        {"w $0600", "leaf+3", "watchpoint 1: write $0600 = $2A by $C019"},
        {"w $0600 r", "done", "watchpoint 1: read $0600 = $2A by $C00A"},
        {"w $05FF-$0601 rw", "leaf+3", "watchpoint 1: write $0600"},
        {"w $0601:4", "", ""},  // no access there: no stop
    };
    for (const auto &test : aCases) {
        SCOPED_TRACE(test.pWatch);
        m_aStops.clear();
        m_aScript.clear();
        m_sOutput.clear();
        m_debugger = Debugger{};
        BootProgram();
        Script({test.pWatch, "c"});
        RunUntilStops(1);
        Debugger_RunFrame(&m_debugger);
        if (*test.pAfter == 0) {
            EXPECT_EQ(m_aStops.size(), 1u) << m_sOutput;
            continue;
        }
        ASSERT_GE(m_aStops.size(), 2u) << m_sOutput;
        EXPECT_EQ(m_aStops[1].eWhy, kDebuggerStopWatch);
        EXPECT_EQ(m_aStops[1].usPC, Symbol(test.pAfter));
        EXPECT_NE(m_sOutput.find(test.pText), std::string::npos) << m_sOutput;
    }
}

TEST_F(DebuggerTest, NextAndFinishStepOverNestedCalls) {
    BootProgram();
    // At outer's JSR work, next: work and its four calls of leaf run.
    // Then into leaf: finish returns to work, finish again to outer.
    Script({"b outer", "c", "n", "del 1", "b leaf", "c", "fin", "del 2", "fin"});
    RunUntilStops(6);
    EXPECT_EQ(m_aStops[1].usPC, Symbol("outer"));
    EXPECT_EQ(m_aStops[2].eWhy, kDebuggerStopNext);
    EXPECT_EQ(m_aStops[2].usPC, Symbol("outer+3"));
    EXPECT_EQ(m_aStops[2].cY, 0) << "work ran whole";
    EXPECT_EQ(m_aStops[2].cX, 3);
    EXPECT_EQ(m_aStops[3].usPC, Symbol("leaf"));
    EXPECT_EQ(m_aStops[3].cX, 2) << "the second round's first call";
    EXPECT_EQ(m_aStops[4].eWhy, kDebuggerStopFinish);
    EXPECT_EQ(m_aStops[4].usPC, Symbol("work::loop+3"));
    EXPECT_EQ(m_aStops[5].eWhy, kDebuggerStopFinish);
    EXPECT_EQ(m_aStops[5].usPC, Symbol("outer+3"));
    EXPECT_EQ(m_aStops[5].cY, 0) << "the three calls of leaf left ran before work returned";
    EXPECT_EQ(m_aStops[5].cX, 2);
}

TEST_F(DebuggerTest, HistoryListsTheInstructionsInTheOrderRun) {
    BootProgram();
    Script({"s 6", "hist 3"});
    RunUntilStops(2);
    EXPECT_EQ(m_aStops[1].usPC, Symbol("leaf+3")) << "six instructions ran";
    const std::vector<DebuggerHistoryEntry> &aHistory = m_aStops[1].aHistory;
    ASSERT_EQ(aHistory.size(), 6u);
    const char *aExpected[] = {"start", "start+2", "outer", "work", "work::loop", "leaf"};
    for (size_t i = 0; i < 6; i++) EXPECT_EQ(aHistory[i].usPC, Symbol(aExpected[i])) << i;
    EXPECT_EQ(aHistory[5].llCycle, m_aStops[0].llCycle + 18);
    // The command shows the last three, oldest first.
    const size_t lLoop = m_sOutput.find("C012  20 19 C0");
    const size_t lLeaf = m_sOutput.find("C019  8D 00 06");
    ASSERT_NE(lLoop, std::string::npos) << m_sOutput;
    EXPECT_NE(m_sOutput.find("C010  A0 04"), std::string::npos) << m_sOutput;
    EXPECT_LT(lLoop, lLeaf);
}

TEST_F(DebuggerTest, RunToScanLineStopsAtTheLinesFirstInstruction) {
    BootProgram();
    Script({"line 100"});
    RunUntilStops(2);
    EXPECT_EQ(m_aStops[1].eWhy, kDebuggerStopLine);
    EXPECT_EQ(m_aStops[1].lScanline, 100u);
    EXPECT_EQ((m_aStops[1].llClock - kAtariStartClock) % kCyclesPerFrame / kCyclesPerLine, 100u);
    const std::vector<DebuggerHistoryEntry> &aHistory = m_aStops[1].aHistory;
    ASSERT_FALSE(aHistory.empty());
    EXPECT_EQ((aHistory.back().llClock - kAtariStartClock) % kCyclesPerFrame / kCyclesPerLine, 99u)
        << "the instruction before began on line 99";
}

TEST_F(DebuggerTest, CatchesBrkAndTheHaltingOpcodeBeforeThey) {
    // $C000 NOP, BRK; the IRQ vector's handler at $C010: a NOP, then a JAM
    // opcode, stepped over by hand to a loop at $C012.
    SetCode(0xC000, {0xEA, 0x00, 0xEA});
    SetCode(0xC010, {0xEA, 0x02, 0x4C, 0x12, 0xC0});
    SetVectors(kDefaultNmiHandler, 0xC000, 0xC010);
    Boot();
    Attach();
    Script({"catch brk", "c", "c", "r pc $C012", "c"});
    RunUntilStops(3);
    EXPECT_EQ(m_aStops[1].eWhy, kDebuggerStopBrk);
    EXPECT_EQ(m_aStops[1].usPC, 0xC001);
    EXPECT_EQ(m_aStops[2].eWhy, kDebuggerStopJam);
    EXPECT_EQ(m_aStops[2].usPC, 0xC011);
    Debugger_RunFrame(&m_debugger);
    EXPECT_EQ(Context()->usPC & 0xFFF0, 0xC010) << "the loop runs on";
}

TEST_F(DebuggerTest, WatchpointsOnChipRegistersGiveTheSideAccessed) {
    // $C000 LDA #$94, STA COLBK, LDA KBCODE, JMP $C008.
    SetCode(0xC000, {0xA9, 0x94, 0x8D, 0x1A, 0xD0, 0xAD, 0x09, 0xD2, 0x4C, 0x08, 0xC0});
    Boot();
    Attach();
    Script({"w $D01A", "w $D209 r", "c", "c"});
    RunUntilStops(3);
    EXPECT_EQ(m_aStops[1].usPC, 0xC005);
    EXPECT_EQ(m_aStops[2].usPC, 0xC008);
    // COLBK's write side holds what was stored; KBCODE reads its read side.
    EXPECT_NE(m_sOutput.find("watchpoint 1: write $D01A = $94 by $C002"), std::string::npos)
        << m_sOutput;
    EXPECT_NE(m_sOutput.find("watchpoint 2: read $D209 = " + Hex(Peek(kKBCODE)) + " by $C005"),
              std::string::npos)
        << m_sOutput;
}

TEST_F(DebuggerTest, WhatItShowsChangesNothing) {
    BootProgram();
    Script({"c"});
    RunUntilStops(1);
    Debugger_RunFrame(&m_debugger);
    _6502_Context *pContext = Context();
    const std::vector<uint8_t> aMemory(pContext->pMemory, pContext->pMemory + 0x10000);
    const std::vector<uint8_t> aShadow(pContext->pWriteShadow, pContext->pWriteShadow + 0x10000);
    const _6502_Context before = *pContext;
    const uint64_t llRandom = Atari()->pokey.llRandomState;
    for (const char *pCommand :
         {"m $D000 32", "m $D200 16", "m $D300 4", "m $D400 16", "m $FFF0 64", "gtia",  "pokey",
          "pia",        "antic",      "dlist",     "d",          "d $D200 16", "r",     "hist 50",
          "where",      "info",       "sym leaf",  "w $D20A",    "b $D20A",    "del 1", "help"}) {
        SCOPED_TRACE(pCommand);
        EXPECT_FALSE(Debugger_Command(&m_debugger, pCommand));
    }
    EXPECT_EQ(m_sOutput.find("error"), std::string::npos) << m_sOutput;
    EXPECT_TRUE(aMemory == std::vector<uint8_t>(pContext->pMemory, pContext->pMemory + 0x10000));
    EXPECT_TRUE(aShadow ==
                std::vector<uint8_t>(pContext->pWriteShadow, pContext->pWriteShadow + 0x10000));
    EXPECT_EQ(pContext->llCycle, before.llCycle);
    EXPECT_EQ(pContext->usPC, before.usPC);
    EXPECT_EQ(pContext->cIrqPending, before.cIrqPending);
    EXPECT_EQ(Atari()->pokey.llRandomState, llRandom);
    // The control: a read through the register's handler does draw a byte.
    Read(kRANDOM);
    EXPECT_NE(Atari()->pokey.llRandomState, llRandom);
}

TEST_F(DebuggerTest, EditsMemoryAndRegisters) {
    BootProgram();
    Script({"e $0600 1 $02 3", "r x $10", "m $0600 3", "s"});
    RunUntilStops(2);
    EXPECT_EQ(m_aStops[1].cAt0600, 1);
    EXPECT_EQ(Peek(0x0601), 2);
    EXPECT_EQ(Peek(0x0602), 3);
    EXPECT_NE(m_sOutput.find("$0600: 01 02 03"), std::string::npos) << m_sOutput;
    EXPECT_EQ(m_aStops[1].cX, 0x10) << "LDA # left X as it was set";
}

TEST_F(DebuggerTest, RefusesWhatItCannotRead) {
    BootProgram();
    for (const char *pCommand :
         {"b", "b nosuch", "b $10000", "b leaf when y", "b leaf if q == 1",
          "b leaf if y ==", "w $0600 x", "w $0601-$0600", "w $FFFF:2", "e $0600 $100", "s 0",
          "line 312", "del 99", "r p 1", "frobnicate"}) {
        SCOPED_TRACE(pCommand);
        m_sOutput.clear();
        EXPECT_FALSE(Debugger_Command(&m_debugger, pCommand));
        EXPECT_NE(m_sOutput.find("error: "), std::string::npos) << m_sOutput;
    }
    EXPECT_TRUE(m_debugger.aBreakpoints.empty());
    EXPECT_TRUE(m_debugger.aWatchpoints.empty());
}

// korvex-run --debug: the same commands from standard input, and its q.
TEST_F(DebuggerTest, KorvexRunReadsTheCommandsFromStandardInput) {
    std::vector<uint8_t> aProgram = ReadFileBytes(DebugProgramPath("calls.bin"));
    ASSERT_FALSE(aProgram.empty());
    SetCode(0xC000, aProgram);
    WriteRomFiles();
    FILE *pScript = fopen("script.txt", "w");
    ASSERT_NE(pScript, nullptr);
    fputs("b leaf\nc\nr\nw $0600\nc\nd work 2\nq\nr\n", pScript);
    fclose(pScript);
    const ProgramRun run = RunProgramHere(
        "/bin/sh",
        {"-c", "'" + KorvexRunPath() + "' --debug --symbols '" + DebugProgramPath("calls.dbg") +
                   "' --frames 3 --screen-text < script.txt"},
        60);
    EXPECT_EQ(run.lStatus, 0) << run.sErr;
    const std::string &sOut = run.sOut;
    for (const char *pText : {"stopped: breakpoint 1 at $C019", "PC=C019 A=2A X=03 Y=04",
                              "watchpoint 2: write $0600 = $2A by $C019",
                              "C010  A0 04     LDY #$04", "C012  20 19 C0  JSR $C019 <leaf>"}) {
        EXPECT_NE(sOut.find(pText), std::string::npos) << pText << "\n" << sOut;
    }
    EXPECT_EQ(sOut.find("error"), std::string::npos) << sOut;
    // q ended the debugging: the r after it was never read as a command.
    EXPECT_EQ(sOut.rfind("PC="), sOut.find("PC=")) << sOut;
}

// --trace with symbols: every instruction's line names its addresses.
TEST_F(DebuggerTest, TraceWithSymbolsNamesTheAddresses) {
    std::vector<uint8_t> aProgram = ReadFileBytes(DebugProgramPath("calls.bin"));
    ASSERT_FALSE(aProgram.empty());
    SetCode(0xC000, aProgram);
    WriteRomFiles();
    const ProgramRun run = RunProgramHere(
        KorvexRunPath(), {"--trace", "--symbols", DebugProgramPath("calls.lbl"), "--frames", "1"},
        60);
    EXPECT_EQ(run.lStatus, 0) << run.sErr;
    for (const char *pText : {"PC:C004 A:2A X:03 Y:00 SP:1FD", "JSR $C010 <work>", "; leaf",
                              "C016  D0 FA     BNE $C012 <loop>"}) {
        EXPECT_NE(run.sOut.find(pText), std::string::npos) << pText;
    }
}

}  // namespace
}  // namespace korvex_test
