// States written by an older build (tests/fixtures/states, README there says
// which build and how): each loads into today's machine and the run goes on
// as it did in the build that wrote it. The older build also saved the
// machine 100 frames later; today's machine, resumed and run those frames,
// must hold and show exactly what that later state holds and shows. Both are
// compared as today's machine holds them (each saved again by this build), so
// the file's version and layout do not matter, only the machine: processor,
// memory, picture, D:'s open channel, sound and players. The full machine's
// state was written with the design's processor; today's full machine runs
// the exact one (cycle counts, pushed status bits), so it is resumed and must
// go on reading the file, but its frames are its own.
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "chips/registers.h"
#include "machine/save_state.h"
#include "support/machine_fixture.h"

namespace {

constexpr int kFramesBetween = 100;  // as the fixtures were made

std::string Fixture(const std::string &sName) {
    return std::string(KORVEX_TEST_FIXTURES_DIR) + "/states/" + sName;
}

// The first section of a state (tag and size after the header) whose bytes
// differ between the two, or "" when the states are the same.
std::string FirstDifferentSection(const std::vector<uint8_t> &a, const std::vector<uint8_t> &b) {
    size_t l = kSaveStateHeaderBytes;
    while (l + 8 <= a.size() && l + 8 <= b.size()) {
        uint32_t lSize = 0;
        memcpy(&lSize, &a[l + 4], 4);  // little-endian, as the hosts we build on
        const std::string sTag(reinterpret_cast<const char *>(&a[l]), 4);
        const size_t lEnd = l + 8 + lSize;
        if (lEnd > a.size() || lEnd > b.size() || memcmp(&a[l], &b[l], 8 + lSize) != 0) return sTag;
        l = lEnd;
    }
    return a == b ? "" : "(the header or the length)";
}

class OldStatesTest : public korvex_test::MachineTest {
protected:
    // The full machine's pots count since those states were written (that
    // build's read $FF, today's the scan, 228 unplugged): what follows them,
    // the POT and ALLPOT read side, PADDL0-7, the byte the OS writes to
    // POTGO after them and the scan's record, is set alike in both machines
    // before they are compared.
    void ForgetThePots() {
        constexpr uint16_t kPaddl0 = 0x0270, kPaddl7 = 0x0277;
        for (uint16_t us = kPOT0; us <= kALLPOT; us++) Memory()[us] = 0;
        for (uint16_t us = kPaddl0; us <= kPaddl7; us++) Memory()[us] = 0;
        WriteShadow()[kPOTGO] = 0;
        Atari()->pokey.pots = AtariPotState{};
    }
};

TEST_F(OldStatesTest, OlderBuildsStatesResumeAndRunOnAsThere) {
    struct Case {
        const char *pSaved;
        const char *pAfter;
        int lFlags;
        const char *pLine;  // on the screen once the run has gone on
        bool bSameMachine;  // false: today's runs it differently, so only the line counts
    };
    const Case aCases[] = {
        {"default_saved.kst", "default_after_100.kst", kAtariFlagBasic, "LINE 19 OF THE", true},
        {"full_saved.kst", "full_after_100.kst", kAtariFlagBasic | kAtariFlagFullMachine,
         "LINE 25 OF THE FILE", false},
    };
    // The program reads a file through D: on a host folder: the states
    // name it, and a loaded state looks it up in the folder served now.
    std::filesystem::create_directory("files");
    std::filesystem::copy_file(Fixture("files/DATA.TXT"), "files/DATA.TXT");
    for (const Case &c : aCases) {
        SCOPED_TRACE(c.pSaved);
        OpenMachineQuietly(c.lFlags, "files");

        std::string sError;
        ASSERT_TRUE(AtariLoadStateFile(Context(), Fixture(c.pSaved).c_str(), &sError)) << sError;
        const std::vector<uint8_t> aSaved = AtariSaveState(Context());
        RunFrames(kFramesBetween);
        if (c.lFlags & kAtariFlagFullMachine) ForgetThePots();
        const std::vector<uint8_t> aResumed = AtariSaveState(Context());
        EXPECT_TRUE(ScreenHas(c.pLine)) << ScreenText();
        const _6502_Context resumed = *Context();
        const std::vector<uint8_t> aMemory(Memory(), Memory() + 0x10000);
        if (!c.bSameMachine) continue;

        ASSERT_TRUE(AtariLoadStateFile(Context(), Fixture(c.pAfter).c_str(), &sError)) << sError;
        if (c.lFlags & kAtariFlagFullMachine) ForgetThePots();
        const std::vector<uint8_t> aAfter = AtariSaveState(Context());
        EXPECT_FALSE(aSaved == aAfter) << "the fixtures are the same machine";
        EXPECT_EQ(Context()->usPC, resumed.usPC);
        EXPECT_EQ(Context()->cA, resumed.cA);
        EXPECT_EQ(Context()->cX, resumed.cX);
        EXPECT_EQ(Context()->cY, resumed.cY);
        EXPECT_EQ(Context()->cS, resumed.cS);
        EXPECT_EQ(Context()->llCycle, resumed.llCycle);
        size_t lAddress = 0;
        while (lAddress < aMemory.size() && aMemory[lAddress] == Memory()[lAddress]) lAddress++;
        EXPECT_EQ(lAddress, aMemory.size()) << "the memory differs first at " << lAddress;
        EXPECT_EQ(FirstDifferentSection(aResumed, aAfter), "");
    }
}

}  // namespace
