// korvex-run's --save-state and --load-state as a script uses them, each run
// a process of its own, on the built-in ROM's monitor (both machines): a run
// of N frames and a run of k frames, saved, then loaded by a third process
// for N - k frames give the same trace of the last frames and the same state
// at the end; refused states end with status 2 and run nothing.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "support/machine_fixture.h"
#include "support/run_program.h"

namespace {

using korvex_test::ProgramRun;
using korvex_test::ReadWholeFile;

ProgramRun RunKorvex(std::vector<std::string> aArgs, const std::string &sKind) {
    if (!sKind.empty()) aArgs.insert(aArgs.begin(), sKind);
    return korvex_test::RunProgramHere(korvex_test::KorvexRunPath(), aArgs, 60);
}

class StateRunTest : public ::testing::Test {
protected:
    korvex_test::TempWorkDir m_dir;  // no ROM files: the built-in ROM
};

TEST_F(StateRunTest, ResumedRunTracesAndEndsAsTheStraightOne) {
    for (const std::string sKind : {"", "-x"}) {
        SCOPED_TRACE(sKind.empty() ? "default machine" : "full machine");
        // F12 starts the trace for the last 4 frames; typing at the monitor
        // before the save point.
        const ProgramRun straight =
            RunKorvex({"--seed", "3", "--frames", "104", "--type", "50:m 600\\n", "--key",
                       "100:f12", "--save-state", "straight.kst"},
                      sKind);
        ASSERT_EQ(straight.lStatus, 0) << straight.sErr;
        const ProgramRun first = RunKorvex({"--seed", "3", "--frames", "100", "--type",
                                            "50:m 600\\n", "--save-state", "middle.kst"},
                                           sKind);
        ASSERT_EQ(first.lStatus, 0) << first.sErr;
        const ProgramRun resumed = RunKorvex({"--load-state", "middle.kst", "--frames", "4",
                                              "--key", "0:f12", "--save-state", "resumed.kst"},
                                             sKind);
        ASSERT_EQ(resumed.lStatus, 0) << resumed.sErr;
        EXPECT_GT(resumed.sOut.size(), 100000u) << "four frames of trace";
        EXPECT_TRUE(resumed.sOut == straight.sOut) << "the traces differ";
        const std::string sStraight = ReadWholeFile("straight.kst");
        ASSERT_FALSE(sStraight.empty());
        EXPECT_TRUE(ReadWholeFile("resumed.kst") == sStraight) << "the states at the end differ";
        EXPECT_FALSE(ReadWholeFile("middle.kst") == sStraight);

        // --frames 0 runs nothing: the state written is the one loaded.
        const ProgramRun none = RunKorvex(
            {"--load-state", "middle.kst", "--frames", "0", "--save-state", "again.kst"}, sKind);
        EXPECT_EQ(none.lStatus, 0) << none.sErr;
        EXPECT_TRUE(ReadWholeFile("again.kst") == ReadWholeFile("middle.kst"));
        // The monitor's answer is on the screen of the resumed machine.
        const ProgramRun screen =
            RunKorvex({"--load-state", "middle.kst", "--frames", "1", "--screen-text"}, sKind);
        EXPECT_NE(screen.sOut.find("0600"), std::string::npos) << screen.sOut;
    }
}

TEST_F(StateRunTest, RefusedStateEndsWithStatusTwoAndRunsNothing) {
    ASSERT_EQ(RunKorvex({"--frames", "5", "--save-state", "default.kst"}, "").lStatus, 0);
    ASSERT_EQ(RunKorvex({"--frames", "5", "--save-state", "full.kst"}, "-x").lStatus, 0);
    std::string sBad = ReadWholeFile("default.kst");
    sBad[sBad.size() / 2] ^= 1;
    korvex_test::WriteFile("damaged.kst", std::vector<uint8_t>(sBad.begin(), sBad.end()));
    korvex_test::WriteFile("empty.kst", {});
    struct Case {
        const char *pKind;
        const char *pFile;
        std::string sLine;
    };
    const Case aCases[] = {
        {"", "missing.kst", "korvex-run: missing.kst: not found\n"},
        {"", "empty.kst", "korvex-run: empty.kst: is empty\n"},
        {"", "damaged.kst", "korvex-run: damaged.kst: is damaged: its checksum does not match\n"},
        {"", "full.kst",
         "korvex-run: full.kst: is a state of the full machine (-x), and this is the default "
         "machine: start with -x\n"},
        {"-x", "default.kst",
         "korvex-run: default.kst: is a state of the default machine, and this is the full "
         "machine (-x): start without -x\n"},
    };
    for (const Case &c : aCases) {
        SCOPED_TRACE(c.pFile);
        const ProgramRun run = RunKorvex({"--load-state", c.pFile, "--frames", "5", "--screenshot",
                                          "shot.png", "--save-state", "after.kst"},
                                         c.pKind);
        EXPECT_EQ(run.lStatus, 2);
        EXPECT_EQ(run.sErr, c.sLine);
        EXPECT_NE(access("shot.png", F_OK), 0) << "a refused state ran";
        EXPECT_NE(access("after.kst", F_OK), 0);
    }
}

// A name in a missing folder is refused before the run (status 2); a write
// that fails after it (a FIFO nobody reads by then) is status 5.
TEST_F(StateRunTest, StateThatCannotBeWrittenIsStatusFive) {
    const ProgramRun refused =
        RunKorvex({"--frames", "2", "--save-state", "no-such-folder/s.kst"}, "");
    EXPECT_EQ(refused.lStatus, 2);
    EXPECT_EQ(refused.sErr,
              "korvex-run: cannot write no-such-folder/s.kst: No such file or directory "
              "(--save-state)\n");
    ASSERT_EQ(mkfifo("unread", 0600), 0);
    const ProgramRun run = RunKorvex({"--frames", "2", "--save-state", "unread"}, "");
    EXPECT_EQ(run.lStatus, 5);
    EXPECT_EQ(run.sErr,
              "korvex-run: unread: the state was not written (a FIFO that no program reads)\n");
}

}  // namespace
