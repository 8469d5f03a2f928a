// The debugger tests' program (tests/debug/programs/calls.s, built by ld65 at
// $C000 with its label file and debug information) in the test ROM, and a
// debugger on the machine whose stops a test answers from a script.
#ifndef KORVEX_TESTS_DEBUG_DEBUG_PROGRAM_H
#define KORVEX_TESTS_DEBUG_DEBUG_PROGRAM_H

#include <gtest/gtest.h>

#include <deque>
#include <string>
#include <vector>

#include "debug/debugger.h"
#include "support/machine_fixture.h"
#include "support/run_program.h"

namespace korvex_test {

inline std::string DebugProgramPath(const std::string &sName) {
    return std::string(KORVEX_DEBUG_PROGRAMS_DIR) + "/" + sName;
}

// What the machine looked like at one stop (the frame goes on after the
// script's last stop, so a test reads the stop's figures here).
struct DebugStop {
    DebuggerStop eWhy;
    uint16_t usPC;
    uint8_t cA, cX, cY, cS;
    uint64_t llCycle;
    uint64_t llClock;
    uint32_t lScanline;
    uint8_t cAt0600;                             // the byte the program stores
    std::vector<DebuggerHistoryEntry> aHistory;  // the last instructions run
};

class DebugProgramTest : public MachineTest {
protected:
    // The program in the ROM, its symbols from the debug file, the machine
    // booted and the debugger attached, stopping before the first instruction.
    void BootProgram(const std::string &sSymbolFile = "calls.dbg") {
        std::vector<uint8_t> aProgram = ReadFileBytes(DebugProgramPath("calls.bin"));
        ASSERT_FALSE(aProgram.empty()) << "the debugger's test program was not built";
        SetCode(0xC000, aProgram);
        m_symbols = DebugSymbols{};
        std::string sError;
        ASSERT_TRUE(DebugSymbols_Load(&m_symbols, DebugProgramPath(sSymbolFile).c_str(), &sError))
            << sError;
        Boot();
        Attach();
    }
    void Attach() {
        Debugger_Open(&m_debugger, Context(), &m_symbols, Collect, this, nullptr, nullptr);
        m_debugger.pStop = OnStop;
        m_debugger.pStopUser = this;
        Debugger_RequestStop(&m_debugger);
    }
    uint16_t Symbol(const std::string &sExpression) {
        uint16_t usAddress = 0;
        std::string sError;
        EXPECT_TRUE(DebugSymbols_ParseAddress(m_symbols, sExpression, &usAddress, &sError))
            << sError;
        return usAddress;
    }
    // Commands for the coming stops: each stop takes lines up to the first
    // that resumes the machine; with none left the machine goes on.
    void Script(const std::vector<std::string> &aLines) {
        m_aScript.insert(m_aScript.end(), aLines.begin(), aLines.end());
    }
    // Frames under the debugger until lStops stops were seen (at most lMax frames).
    void RunUntilStops(size_t lStops, int lMax = 5) {
        for (int i = 0; i < lMax && m_aStops.size() < lStops; i++) Debugger_RunFrame(&m_debugger);
        ASSERT_GE(m_aStops.size(), lStops) << m_sOutput;
    }

    DebugSymbols m_symbols;
    Debugger m_debugger;
    std::vector<DebugStop> m_aStops;
    std::string m_sOutput;
    std::deque<std::string> m_aScript;

private:
    static void Collect(void *pUser, const char *pText) {
        static_cast<DebugProgramTest *>(pUser)->m_sOutput += pText;
    }
    static void OnStop(void *pUser, DebuggerStop eWhy) {
        DebugProgramTest *pTest = static_cast<DebugProgramTest *>(pUser);
        const _6502_Context *p = pTest->Context();
        pTest->m_aStops.push_back({eWhy, p->usPC, p->cA, p->cX, p->cY, p->cS, p->llCycle,
                                   p->pAtari->llClock, p->pAtari->lScanline, p->pMemory[0x0600],
                                   Debugger_History(&pTest->m_debugger, 16)});
        while (!pTest->m_aScript.empty()) {
            const std::string sLine = pTest->m_aScript.front();
            pTest->m_aScript.pop_front();
            if (Debugger_Command(&pTest->m_debugger, sLine)) return;
        }
    }
};

}  // namespace korvex_test

#endif
