// cc65-compiled programs on the built-in system ROM: a C program built for
// the atari and the atarixl targets (tests/rom/programs/hello.c) is booted
// from a disk through a three-sector loader of the test's own
// (programs/xex_loader.s) and talks through stdio: printf to the screen,
// fgets from the keyboard. The atarixl build switches the OS ROM out and
// reaches the OS through its RAM stubs, interrupts included.
//
// The programs are built by tests/rom/CMakeLists.txt into
// $KORVEX_BUILD_DIR/tests/rom/programs.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "support/machine_fixture.h"

namespace {

using korvex_test::MachineTest;
using korvex_test::WriteFile;

std::vector<uint8_t> ReadBuildFile(const std::string &sName) {
    const char *pDir = getenv("KORVEX_BUILD_DIR");
    std::vector<uint8_t> a;
    if (!pDir) return a;
    const std::string sPath = std::string(pDir) + "/tests/rom/programs/" + sName;
    if (FILE *p = fopen(sPath.c_str(), "rb")) {
        uint8_t aChunk[4096];
        size_t n;
        while ((n = fread(aChunk, 1, sizeof aChunk, p)) > 0) a.insert(a.end(), aChunk, aChunk + n);
        fclose(p);
    }
    return a;
}

// Loader in sectors 1-3 with the file length patched in, the file from
// sector 4 on, 128-byte sectors.
std::vector<uint8_t> ProgramDisk(const std::vector<uint8_t> &aLoader, const std::vector<uint8_t> &aXex) {
    std::vector<uint8_t> aData = aLoader;
    aData[9] = uint8_t(aXex.size());  // FileLen, after the JMP at offset 6
    aData[10] = uint8_t(aXex.size() >> 8);
    aData.insert(aData.end(), aXex.begin(), aXex.end());
    aData.resize((aData.size() + 127) / 128 * 128 + 128, 0);
    std::vector<uint8_t> aImage(16 + aData.size(), 0);
    aImage[0] = 0x96;
    aImage[1] = 0x02;
    aImage[2] = uint8_t(aData.size() / 16);
    aImage[3] = uint8_t(aData.size() / 16 >> 8);
    aImage[4] = 128;
    for (size_t i = 0; i < aData.size(); i++) aImage[16 + i] = aData[i];
    return aImage;
}

class Cc65ProgramTest : public MachineTest, public testing::WithParamInterface<const char *> {
protected:
    std::string ScreenText() const {
        const uint16_t us = uint16_t(Memory()[0x58] | (Memory()[0x59] << 8));
        std::string s;
        if (us == 0) return s;
        for (int i = 0; i < 960; i++) {
            const uint8_t c = Memory()[uint16_t(us + i)] & 0x7F;
            s += c < 0x40 ? char(c + 0x20) : c < 0x60 ? '~' : char(c);
            if (i % 40 == 39) s += '\n';
        }
        return s;
    }
    bool RunUntilScreenHas(const std::string &s, int lMax) {
        for (int i = 0; i < lMax; i++) {
            RunFrames(1);
            if (ScreenText().find(s) != std::string::npos) return true;
        }
        return false;
    }
    void Press(SDLKey e) {
        SDL_Event ev{};
        ev.type = SDL_KEYDOWN;
        ev.key.keysym.sym = e;
        AtariKeyboardEvent(Context(), &ev);
        RunFrames(3);
        ev.type = SDL_KEYUP;
        AtariKeyboardEvent(Context(), &ev);
        RunFrames(3);
    }
};

TEST_P(Cc65ProgramTest, StdioWorksThroughCio) {
    const std::vector<uint8_t> aLoader = ReadBuildFile("xex_loader.bin");
    const std::vector<uint8_t> aXex = ReadBuildFile(std::string("hello_") + GetParam() + ".xex");
    ASSERT_EQ(aLoader.size(), 384u) << "xex_loader.bin not built (cl65 missing?)";
    ASSERT_GT(aXex.size(), 100u);
    WriteFile("prog.atr", ProgramDisk(aLoader, aXex));
    testing::internal::CaptureStdout();
    OpenMachine(0, "prog.atr");
    testing::internal::GetCapturedStdout();
    ASSERT_TRUE(RunUntilScreenHas("NAME? ", 1000)) << ScreenText();
    EXPECT_NE(ScreenText().find("HELLO FROM CC65"), std::string::npos);
    for (SDLKey e : {SDLK_b, SDLK_o, SDLK_b, SDLK_RETURN}) Press(e);
    // cc65 sets SHFLOK to 0: lower case
    EXPECT_TRUE(RunUntilScreenHas("HI bob", 100)) << ScreenText();
    EXPECT_TRUE(RunUntilScreenHas("DONE", 100)) << ScreenText();
}

INSTANTIATE_TEST_SUITE_P(Targets, Cc65ProgramTest, testing::Values("atari", "atarixl"));

}  // namespace
