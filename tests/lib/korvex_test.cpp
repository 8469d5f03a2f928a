// libkorvex as a program uses it: through include/korvex.h and
// libkorvex.so alone, in a working directory without ROM files (the
// built-in ROM and BASIC). Two machines in one process are compared with
// korvex-run runs of the same inputs, each in a process of its own.
#include "korvex.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "support/machine_fixture.h"
#include "support/run_program.h"

namespace {

#ifndef KORVEX_RUN_PROGRAMS
#define KORVEX_RUN_PROGRAMS "."
#endif

korvex_machine *Open(int lBasic, const char *pFile) {
    korvex_config config;
    korvex_config_init(&config);
    config.basic = lBasic;
    config.file = pFile;
    char aError[256];
    korvex_machine *pMachine = korvex_open(&config, aError, sizeof aError);
    EXPECT_NE(pMachine, nullptr) << aError;
    return pMachine;
}

std::vector<uint8_t> State(const korvex_machine *pMachine) {
    std::vector<uint8_t> aState(korvex_save_state(pMachine, nullptr, 0));
    EXPECT_EQ(korvex_save_state(pMachine, aState.data(), aState.size()), aState.size());
    return aState;
}

std::string ScreenText(const korvex_machine *pMachine) {
    std::string sText(korvex_screen_text(pMachine, nullptr, 0) + 1, '\0');
    korvex_screen_text(pMachine, sText.data(), sText.size());
    sText.pop_back();
    return sText;
}

class KorvexLibraryTest : public testing::Test {
protected:
    void SetUp() override { korvex_quiet(1); }
    void TearDown() override { korvex_quiet(0); }
    korvex_test::TempWorkDir m_dir;
};

// Two BASIC machines typing different lines, run in turns, end where
// korvex-run ends with each line in a process of its own: the same state
// byte for byte and the same screen.
TEST_F(KorvexLibraryTest, TwoMachinesInOneProcessAreTwoProcesses) {
    const char *aLines[2] = {"PRINT 6*7\n", "PRINT 2+3\n"};
    const char *aResults[2] = {"\n  42\n", "\n  5\n"};
    korvex_machine *aMachines[2] = {Open(1, nullptr), Open(1, nullptr)};
    ASSERT_TRUE(aMachines[0] && aMachines[1]);
    for (int i = 0; i < 2; i++) {
        korvex_run(aMachines[i], 60);
        ASSERT_EQ(korvex_type(aMachines[i], aLines[i]), 1);
    }
    for (int lTurn = 0; lTurn < 14; lTurn++) {
        for (korvex_machine *pMachine : aMachines) {
            ASSERT_EQ(korvex_run(pMachine, 10), KORVEX_STOP_FRAMES);
        }
    }
    for (int i = 0; i < 2; i++) {
        EXPECT_EQ(korvex_frames(aMachines[i]), 200u);
        const std::string sText = ScreenText(aMachines[i]);
        EXPECT_NE(sText.find(aResults[i]), std::string::npos) << sText;
        const std::string sType = "60:" + std::string(aLines[i], strlen(aLines[i]) - 1) + "\\n";
        const korvex_test::ProgramRun run =
            korvex_test::RunProgramHere(korvex_test::KorvexRunPath(),
                                        {"-b", "--seed", "0", "--frames", "200", "--type", sType,
                                         "--save-state", "run.kst", "--screen-text"},
                                        60);
        ASSERT_EQ(run.lStatus, 0) << run.sErr;
        EXPECT_EQ(korvex_test::ReadFileBytes("run.kst"), State(aMachines[i])) << aLines[i];
        EXPECT_NE(run.sOut.find(sText), std::string::npos) << run.sOut << "\n---\n" << sText;
    }
    for (korvex_machine *pMachine : aMachines) EXPECT_EQ(korvex_close(pMachine), 1);
}

// The cc65 test program: its text, its result byte, a stop at CIOV with the
// registers there, a line typed when it waits.
TEST_F(KorvexLibraryTest, StopsOnTheResultAndAtAnAddress) {
    const std::string sProgram = std::string(KORVEX_RUN_PROGRAMS) + "/result_asks_atari.xex";
    ASSERT_GT(korvex_test::ReadFileBytes(sProgram).size(), 1000u) << "not built (cl65 missing?)";
    korvex_machine *pMachine = Open(0, sProgram.c_str());
    ASSERT_NE(pMachine, nullptr);
    korvex_watch_write(pMachine, 0x0600);
    korvex_collect_print(pMachine, 1);
    korvex_key_waited(pMachine);  // watch for the wait from now on
    while (!korvex_key_waited(pMachine)) {
        ASSERT_EQ(korvex_run(pMachine, 1), KORVEX_STOP_FRAMES);
        ASSERT_LT(korvex_frames(pMachine), 1500u) << "never waited for a key";
    }
    ASSERT_EQ(korvex_type(pMachine, "ME\n"), 1);
    ASSERT_EQ(korvex_run(pMachine, 1500), KORVEX_STOP_WRITE);
    EXPECT_EQ(korvex_written(pMachine), 0);
    EXPECT_EQ(korvex_peek(pMachine, 0x0600), 0);
    char aText[128];
    EXPECT_EQ(korvex_take_print(pMachine, aText, sizeof aText), 22u);
    EXPECT_STREQ(aText, "NAME?\nHELLO ME\nSUM 55\n");

    char aError[256];
    ASSERT_EQ(korvex_start_file(pMachine, sProgram.c_str(), aError, sizeof aError), 1) << aError;
    korvex_stop_at(pMachine, 0xE456);
    ASSERT_EQ(korvex_run(pMachine, 1500), KORVEX_STOP_PC);
    EXPECT_EQ(korvex_stop_registers(pMachine).pc, 0xE456);
    // A refused file leaves the machine as it was.
    EXPECT_EQ(korvex_start_file(pMachine, "missing.xex", aError, sizeof aError), 0);
    EXPECT_NE(std::string(aError).find("missing.xex"), std::string::npos) << aError;
    EXPECT_EQ(korvex_run(pMachine, 1), KORVEX_STOP_FRAMES);
    EXPECT_EQ(korvex_close(pMachine), 1);
}

// A jammed processor stops that machine's run; the process and the other
// machine go on.
TEST_F(KorvexLibraryTest, HaltStopsOnlyItsMachine) {
    // An executable: JAM ($02) at $2000, run there.
    korvex_test::WriteFile(
        "jam.xex", {0xFF, 0xFF, 0x00, 0x20, 0x00, 0x20, 0x02, 0xE0, 0x02, 0xE1, 0x02, 0x00, 0x20});
    korvex_machine *pJammed = Open(0, "jam.xex");
    korvex_machine *pOther = Open(0, nullptr);
    ASSERT_TRUE(pJammed && pOther);
    EXPECT_EQ(korvex_run(pJammed, 1000), KORVEX_STOP_HALT);
    EXPECT_EQ(korvex_get_registers(pJammed).pc, 0x2000);  // on the opcode
    EXPECT_EQ(korvex_run(pOther, 50), KORVEX_STOP_FRAMES);
    EXPECT_EQ(korvex_close(pJammed), 1);
    EXPECT_EQ(korvex_run(pOther, 50), KORVEX_STOP_FRAMES);
    EXPECT_EQ(korvex_close(pOther), 1);
}

// Memory, registers and states: a state taken and loaded again runs on as
// the machine did; writes go to RAM only.
TEST_F(KorvexLibraryTest, StatesMemoryAndRegisters) {
    korvex_machine *pMachine = Open(1, nullptr);
    ASSERT_NE(pMachine, nullptr);
    korvex_watch_write(pMachine, 0x0600);  // a watch is no part of the state
    korvex_run(pMachine, 100);
    const std::vector<uint8_t> aState = State(pMachine);
    const uint8_t aBytes[3] = {1, 2, 3};
    EXPECT_EQ(korvex_write(pMachine, 0x9FFE, aBytes, 3), 2u);  // $A000: BASIC's ROM
    uint8_t aRead[3] = {};
    korvex_read(pMachine, 0x9FFE, aRead, 3);
    EXPECT_EQ(aRead[0], 1);
    EXPECT_EQ(aRead[1], 2);
    EXPECT_NE(aRead[2], 3);
    korvex_run(pMachine, 50);
    const std::vector<uint8_t> aAfter = State(pMachine);
    char aError[256];
    ASSERT_EQ(korvex_load_state(pMachine, aState.data(), aState.size(), aError, sizeof aError), 1)
        << aError;
    korvex_write(pMachine, 0x9FFE, aBytes, 3);
    korvex_run(pMachine, 50);
    EXPECT_EQ(State(pMachine), aAfter);
    std::vector<uint8_t> aBroken = aState;
    aBroken[40] ^= 1;
    EXPECT_EQ(korvex_load_state(pMachine, aBroken.data(), aBroken.size(), aError, sizeof aError),
              0);
    EXPECT_EQ(State(pMachine), aAfter);

    korvex_registers registers = korvex_get_registers(pMachine);
    registers.a = 0x5A;
    registers.p = 0xB3;  // N, B, bit 5, Z, C
    korvex_set_registers(pMachine, &registers);
    const korvex_registers back = korvex_get_registers(pMachine);
    EXPECT_EQ(back.a, 0x5A);
    EXPECT_EQ(back.p, 0xB3);

    uint32_t lWidth = 0, lHeight = 0, lPitch = 0;
    EXPECT_NE(korvex_picture(pMachine, &lWidth, &lHeight, &lPitch), nullptr);
    EXPECT_EQ(lWidth, 456u);
    EXPECT_EQ(lHeight, 312u);
    uint8_t aPalette[768];
    korvex_palette(pMachine, aPalette);
    EXPECT_EQ(aPalette[0] + aPalette[1] + aPalette[2], 0);    // colour 0: black
    EXPECT_GT(aPalette[3 * 15] + aPalette[3 * 15 + 1], 400);  // colour 15: near white
    EXPECT_EQ(korvex_close(pMachine), 1);
}

// The description's choices reach the machine: NTSC frames of 262 lines of
// 114 cycles, and the full machine's sound, a frame's samples at a time.
TEST_F(KorvexLibraryTest, NtscFullMachineCountsItsFramesAndSounds) {
    korvex_config config;
    korvex_config_init(&config);
    config.ntsc = 1;
    char aError[256];
    korvex_machine *pMachine = korvex_open(&config, aError, sizeof aError);
    ASSERT_NE(pMachine, nullptr) << aError;
    korvex_sound_rate(pMachine, 48000);
    ASSERT_EQ(korvex_run(pMachine, 12), KORVEX_STOP_FRAMES);
    EXPECT_EQ(korvex_cycles(pMachine), 12u * 262 * 114 + 8);
    std::vector<int16_t> aSamples(100000);
    const size_t lSamples = korvex_sound(pMachine, aSamples.data(), aSamples.size());
    EXPECT_GT(lSamples, 12u * 48000 / 60 - 800);
    EXPECT_LE(lSamples, 12u * 48000 / 60 + 800);
    EXPECT_EQ(korvex_sound(pMachine, aSamples.data(), aSamples.size()), 0u);  // taken
    EXPECT_EQ(korvex_close(pMachine), 1);
}

}  // namespace
