// korvex-run --stereo: a boot sector of our own plays a tone on the second
// POKEY only; the WAV file has two channels, the tone on the right, and the
// video's sound track two channels too.
#include <gtest/gtest.h>
#include <sndfile.h>

#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

#include "media/atr_image.h"
#include "support/machine_fixture.h"
#include "support/run_program.h"
#include "support/test_programs.h"

namespace {

using korvex_test::ProgramRun;

std::vector<uint8_t> SecondChipToneDisk() {
    // clang-format off
    const std::vector<uint8_t> aCode = {
        0xA9, 0x03, 0x8D, 0x1F, 0xD2,  // SKCTL of the second chip: running
        0xA9, 0x40, 0x8D, 0x10, 0xD2,  // its AUDF1
        0xA9, 0xAF, 0x8D, 0x11, 0xD2,  // its AUDC1: pure tone, volume 15
        0x4C, 0x15, 0x30,              // JMP * ($3015)
    };
    // clang-format on
    return korvex_atr::ImageOfSectors({korvex_test::BootSector(aCode)}, 720);
}

double Spread(const std::vector<int16_t> &a, size_t lFrom) {
    double dMean = 0, dPower = 0;
    for (size_t i = lFrom; i < a.size(); i++) dMean += a[i];
    dMean /= double(a.size() - lFrom);
    for (size_t i = lFrom; i < a.size(); i++) dPower += (a[i] - dMean) * (a[i] - dMean);
    return std::sqrt(dPower / double(a.size() - lFrom));
}

TEST(StereoRunTest, TheSecondChipIsTheRightChannel) {
    korvex_test::TempWorkDir dir;
    korvex_test::WriteFile("tone.atr", SecondChipToneDisk());
    const ProgramRun run = korvex_test::RunProgramHere(
        korvex_test::KorvexRunPath(), {"--stereo", "--frames", "150", "--wav", "s.wav", "tone.atr"},
        60);
    ASSERT_EQ(run.lStatus, 0) << run.sOut << run.sErr;
    EXPECT_NE(run.sOut.find("stereo (--stereo): a second POKEY at $D210"), std::string::npos)
        << run.sOut;
    SF_INFO info = {};
    SNDFILE *pFile = sf_open("s.wav", SFM_READ, &info);
    ASSERT_NE(pFile, nullptr) << sf_strerror(nullptr);
    EXPECT_EQ(info.channels, 2);
    EXPECT_EQ(info.frames, 150 * 44100 / 50);
    std::vector<int16_t> aAll(size_t(info.frames) * 2);
    sf_readf_short(pFile, aAll.data(), info.frames);
    sf_close(pFile);
    std::vector<int16_t> aLeft, aRight;
    for (size_t i = 0; i < aAll.size(); i += 2) {
        aLeft.push_back(aAll[i]);
        aRight.push_back(aAll[i + 1]);
    }
    const size_t lLast = aLeft.size() / 2;  // the tone plays by then
    EXPECT_GT(Spread(aRight, lLast), 1000.0);
    EXPECT_LT(Spread(aLeft, lLast), 50.0);
}

TEST(StereoRunTest, TheVideoHasTwoSoundChannels) {
    if (system("ffprobe -version >/dev/null 2>&1") != 0)
        GTEST_SKIP() << "ffprobe is not installed (scripts/setup.sh installs it)";
    korvex_test::TempWorkDir dir;
    const ProgramRun run = korvex_test::RunProgramHere(
        korvex_test::KorvexRunPath(), {"--stereo", "--frames", "30", "--video", "s.mkv"}, 60);
    ASSERT_EQ(run.lStatus, 0) << run.sOut << run.sErr;
    FILE *pPipe = popen(
        "ffprobe -v error -select_streams a -show_entries stream=channels -of csv=p=0 s.mkv", "r");
    ASSERT_NE(pPipe, nullptr);
    char aLine[64] = {};
    ASSERT_NE(fgets(aLine, sizeof aLine, pPipe), nullptr);
    pclose(pPipe);
    EXPECT_EQ(std::string(aLine), "2\n");
}

}  // namespace
