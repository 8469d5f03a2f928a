// The profile of the test program (programs/calls.s): its loops run known
// numbers of times, so the calls, the instructions and the cycles of leaf
// (a store and a return, no branch) are known; and every cycle the
// processor's clock moved is counted in some row.
#include <gtest/gtest.h>

#include <cstdio>
#include <sstream>

#include "debug/profile.h"
#include "debug_program.h"

namespace korvex_test {
namespace {

class ProfileTest : public DebugProgramTest {};

const DebugProfileRow *Row(const DebugProfile &profile, const std::string &sName) {
    for (size_t i = 0; i < profile.aNames.size(); i++)
        if (profile.aNames[i] == sName) return &profile.aRows[i];
    return nullptr;
}

TEST_F(ProfileTest, CountsTheProgramsCallsAndCycles) {
    BootProgram();
    DebugProfile profile;
    DebugProfile_Open(&profile, m_symbols);
    m_debugger.pProfile = &profile;
    m_debugger.bInteractive = false;
    m_debugger.bStopRequested = false;
    m_debugger.pStop = nullptr;
    const uint64_t llStart = Context()->llCycle;
    Debugger_RunFrame(&m_debugger);
    Debugger_RunFrame(&m_debugger);

    const DebugProfileRow *pLeaf = Row(profile, "leaf");
    const DebugProfileRow *pWork = Row(profile, "work");
    ASSERT_NE(pLeaf, nullptr);
    ASSERT_NE(pWork, nullptr);
    EXPECT_EQ(pLeaf->llCalls, 12u);
    EXPECT_EQ(pLeaf->llInstructions, 24u);
    EXPECT_EQ(pLeaf->llCycles, 12u * (4 + 6)) << "STA absolute and RTS, twelve times";
    EXPECT_EQ(pWork->llCalls, 3u);
    EXPECT_EQ(pWork->llInstructions, 3u * (1 + 4 * 3 + 1));
    EXPECT_EQ(Row(profile, "start")->llCalls, 0u);

    // Every cycle is somewhere: the rows add up to the processor's clock
    // (up to the last step's gap, which no step after it has counted yet).
    uint64_t llCounted = 0, llStolen = 0;
    for (const DebugProfileRow &row : profile.aRows) {
        llCounted += row.llCycles + row.llStolen + row.llWaited;
        llStolen += row.llStolen;
    }
    EXPECT_EQ(llCounted, m_debugger.llStepEnd - llStart);
    // No display: the refresh's 9 cycles of each line are what was stolen.
    EXPECT_NEAR(double(llStolen), 2.0 * kLinesPerFrame * 9, 9.0 * 2);

    const std::string sTable = DebugProfile_Table(profile);
    EXPECT_NE(sTable.find(" leaf\n"), std::string::npos) << sTable;
    // Sorted: the loop at done, where the program waits, comes first.
    EXPECT_LT(sTable.find(" done\n"), sTable.find(" work\n")) << sTable;
}

TEST_F(ProfileTest, WithoutSymbolsRowsAreAddressBlocks) {
    std::vector<uint8_t> aProgram = ReadFileBytes(DebugProgramPath("calls.bin"));
    ASSERT_FALSE(aProgram.empty());
    SetCode(0xC000, aProgram);
    WriteRomFiles();
    const ProgramRun run =
        RunProgramHere(KorvexRunPath(), {"--profile", "blocks.txt", "--frames", "2"}, 60);
    EXPECT_EQ(run.lStatus, 0) << run.sErr;
    const std::string sTable = ReadWholeFile("blocks.txt");
    EXPECT_NE(sTable.find(" $C000-$C0FF\n"), std::string::npos) << sTable;

    // With the debug file: leaf's figures, as korvex-run writes them.
    const ProgramRun named = RunProgramHere(
        KorvexRunPath(),
        {"--profile", "named.txt", "--symbols", DebugProgramPath("calls.dbg"), "--frames", "2"},
        60);
    EXPECT_EQ(named.lStatus, 0) << named.sErr;
    std::istringstream lines(ReadWholeFile("named.txt"));
    std::string sLine;
    bool bLeaf = false;
    while (std::getline(lines, sLine)) {
        unsigned long long llTotal, llCycles, llStolen, llWaited, llInstructions, llCalls;
        double dShare;
        char aName[64];
        if (sscanf(sLine.c_str(), "%llu %lf %llu %llu %llu %llu %llu %63s", &llTotal, &dShare,
                   &llCycles, &llStolen, &llWaited, &llInstructions, &llCalls, aName) != 8)
            continue;
        if (std::string(aName) != "leaf") continue;
        bLeaf = true;
        EXPECT_EQ(llCycles, 120u);
        EXPECT_EQ(llInstructions, 24u);
        EXPECT_EQ(llCalls, 12u);
        EXPECT_EQ(llTotal, llCycles + llStolen + llWaited);
    }
    EXPECT_TRUE(bLeaf) << ReadWholeFile("named.txt");
}

}  // namespace
}  // namespace korvex_test
