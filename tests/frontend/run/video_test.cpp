// korvex-run's --video and --artifact: the recording read back by ffprobe
// (frames, size, rate, the sound track), the refusals before the run, and
// the artifact colours of a mode F picture drawn by a boot sector of our own.
#include <dirent.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <string>
#include <vector>

#include "media/atr_image.h"
#include "support/machine_fixture.h"
#include "support/picture.h"
#include "support/run_program.h"
#include "support/test_programs.h"

namespace {

using korvex_test::Picture;
using korvex_test::ProgramRun;
using korvex_test::Rgb;

ProgramRun RunKorvex(const std::vector<std::string> &aArgs) {
    return korvex_test::RunProgramHere(korvex_test::KorvexRunPath(), aArgs, 120);
}

// What ffprobe says of the file's streams, one "key=value|..." line each.
std::string Probe(const std::string &sFile) {
    const std::string sCommand =
        "ffprobe -v error -count_frames -show_entries "
        "stream=codec_type,codec_name,width,height,r_frame_rate,nb_read_frames,sample_rate "
        "-of compact=p=0 '" +
        sFile + "' 2>&1";
    std::string sOut;
    FILE *pPipe = popen(sCommand.c_str(), "r");
    if (pPipe == nullptr) return sOut;
    char aBuffer[512];
    while (fgets(aBuffer, sizeof aBuffer, pPipe) != nullptr) sOut += aBuffer;
    pclose(pPipe);
    return sOut;
}

bool HaveFfprobe() { return system("ffprobe -version >/dev/null 2>&1") == 0; }

class VideoTest : public testing::Test {
protected:
    korvex_test::TempWorkDir m_dir;
};

struct ContainerCase {
    const char *pFile;
    bool bFullMachine;
    const char *pVideoCodec;
    const char *pSoundCodec;  // nullptr: no sound track
    bool bNtsc = false;       // --ntsc: 60 frames a second
};

class ContainerTest : public VideoTest, public testing::WithParamInterface<ContainerCase> {};

TEST_P(ContainerTest, EveryFrameAtTheMachinesRateWithTheSoundOfTheFullMachine) {
    if (!HaveFfprobe()) GTEST_SKIP() << "ffprobe is not installed (scripts/setup.sh installs it)";
    const ContainerCase &c = GetParam();
    std::vector<std::string> aArgs = {"--frames", "60", "--video", c.pFile};
    if (c.bFullMachine) aArgs.insert(aArgs.begin(), c.bNtsc ? "--ntsc" : "-x");
    const ProgramRun run = RunKorvex(aArgs);
    ASSERT_EQ(run.lStatus, 0) << run.sOut << run.sErr;
    const std::string sProbe = Probe(c.pFile);
    EXPECT_NE(sProbe.find(std::string("codec_name=") + c.pVideoCodec +
                          "|codec_type=video|width=672|height=480|r_frame_rate=" +
                          (c.bNtsc ? "60/1" : "50/1")),
              std::string::npos)
        << sProbe;
    EXPECT_NE(sProbe.find("nb_read_frames=60"), std::string::npos) << sProbe;
    if (c.pSoundCodec != nullptr) {
        EXPECT_NE(sProbe.find(std::string("codec_name=") + c.pSoundCodec +
                              "|codec_type=audio|sample_rate=44100"),
                  std::string::npos)
            << sProbe;
    } else {
        EXPECT_EQ(sProbe.find("codec_type=audio"), std::string::npos) << sProbe;
    }
}

// clang-format off
INSTANTIATE_TEST_SUITE_P(Files, ContainerTest, testing::Values(
    ContainerCase{"run.mp4", true, "h264", "aac"},
    ContainerCase{"quiet.mp4", false, "h264", nullptr},
    ContainerCase{"run.mkv", true, "h264", "flac"},
    ContainerCase{"run.webm", true, "vp8", "vorbis"},
    ContainerCase{"ntsc.mp4", true, "h264", "aac", true}),
    [](const testing::TestParamInfo<ContainerCase> &info) {
        std::string s = info.param.pFile;
        s[s.find('.')] = '_';
        return s;
    });
// clang-format on

TEST_F(VideoTest, AnOutputThatCannotBeAVideoIsRefusedBeforeTheRun) {
    const struct {
        const char *pFile;
        const char *pSays;
    } aCases[] = {
        {"run.avi", "a video is written as .mp4, .mov, .mkv or .webm"},
        {"missing/run.mp4", "cannot write"},
    };
    for (const auto &c : aCases) {
        const ProgramRun run = RunKorvex({"--frames", "1", "--video", c.pFile});
        EXPECT_EQ(run.lStatus, 2) << c.pFile;
        EXPECT_NE(run.sErr.find(c.pSays), std::string::npos) << run.sErr;
        EXPECT_EQ(run.sOut.find("ROM image"), std::string::npos) << "nothing ran: " << run.sOut;
    }
}

TEST_F(VideoTest, AFailedRecordingLeavesTheOldFileAndSaysSo) {
    korvex_test::WriteFile("old.mp4", {'o', 'l', 'd'});
    // A state that cannot be loaded stops the run before its first frame;
    // the recording never finishes, so the old file stays.
    korvex_test::WriteFile("bad.kst", {'x'});
    const ProgramRun run = RunKorvex({"--video", "old.mp4", "--load-state", "bad.kst"});
    EXPECT_NE(run.lStatus, 0);
    EXPECT_EQ(korvex_test::ReadWholeFile("old.mp4"), "old");
}

// The video is written while the run goes, into a temporary file beside it:
// a run killed midway leaves the old file as it was, and the next recording
// of the name removes the killed run's temporary file.
TEST_F(VideoTest, ARunKilledMidwayLeavesTheOldFile) {
    korvex_test::WriteFile("out.mp4", {'o', 'l', 'd'});
    const auto Temporaries = [] {
        std::vector<std::string> a;
        if (DIR *p = opendir(".")) {
            while (const dirent *e = readdir(p))
                if (std::string(e->d_name).rfind(".out.mp4.", 0) == 0) a.emplace_back(e->d_name);
            closedir(p);
        }
        return a;
    };
    const std::string sProgram = korvex_test::KorvexRunPath();
    fflush(nullptr);
    const pid_t pid = fork();
    if (pid == 0) {
        if (!freopen("run.stdout", "w", stdout) || !freopen("run.stderr", "w", stderr)) _exit(127);
        execl(sProgram.c_str(), sProgram.c_str(), "-x", "--frames", "1000000000", "--video",
              "out.mp4", static_cast<char *>(nullptr));
        _exit(127);
    }
    ASSERT_GT(pid, 0);
    // Kill it once its recording has grown past a few frames.
    bool bRecording = false;
    for (int i = 0; i < 6000 && !bRecording; i++) {
        for (const std::string &sName : Temporaries()) {
            struct stat st;
            if (stat(sName.c_str(), &st) == 0 && st.st_size > 65536) bRecording = true;
        }
        if (!bRecording) usleep(10000);
    }
    kill(pid, SIGKILL);
    int lStatus = 0;
    waitpid(pid, &lStatus, 0);
    ASSERT_TRUE(bRecording) << "no recording grew beside out.mp4";
    EXPECT_EQ(korvex_test::ReadWholeFile("out.mp4"), "old");
    EXPECT_EQ(Temporaries().size(), 1u);

    const ProgramRun run = RunKorvex({"-x", "--frames", "10", "--video", "out.mp4"});
    EXPECT_EQ(run.lStatus, 0) << run.sErr;
    EXPECT_NE(korvex_test::ReadWholeFile("out.mp4"), "old");
    EXPECT_TRUE(Temporaries().empty()) << "the killed run's temporary file stayed";
}

// --- artifact colours -----------------------------------------------------------------

// A boot program drawing 4 mode F lines of $AA (the left pixel of every
// colour clock lit) and 4 of $55 (the right one), white on black.
std::vector<uint8_t> ModeFDisk() {
    // clang-format off
    const std::vector<uint8_t> aCode = {
        0xA2, 0x00,              // LDX #0
        0xA9, 0xAA,              // loop: LDA #$AA
        0x9D, 0x00, 0x40,        // STA $4000,X
        0xA9, 0x55,              // LDA #$55
        0x9D, 0xA0, 0x40,        // STA $40A0,X
        0xE8,                    // INX
        0xE0, 0xA0,              // CPX #160
        0xD0, 0xF1,              // BNE loop
        0xA9, 0x80, 0x8D, 0x30, 0x02,  // SDLSTL = $3080
        0xA9, 0x30, 0x8D, 0x31, 0x02,
        0xA9, 0x0E, 0x8D, 0xC5, 0x02,  // COLOR1: luminance 14 (bit 0 is not kept)
        0xA9, 0x00, 0x8D, 0xC6, 0x02,  // COLOR2: black
        0x4C, 0x2B, 0x30,        // JMP * ($302B)
    };
    const std::vector<uint8_t> aDisplayList = {
        0x70, 0x70, 0x70, 0x4F, 0x00, 0x40, 0x0F, 0x0F, 0x0F, 0x0F, 0x0F, 0x0F, 0x0F,
        0x41, 0x80, 0x30,
    };
    // clang-format on
    return korvex_atr::ImageOfSectors({korvex_test::BootSector(aCode, 2), aDisplayList}, 720);
}

// The colours of one picture row across the normal playfield.
std::vector<Rgb> Row(const Picture &shot, uint32_t y) {
    std::vector<Rgb> a;
    for (uint32_t x = 8; x < 328; x++) a.push_back(shot.At(x, y));
    return a;
}

bool IsGrey(const Rgb &c) { return c.r == c.g && c.g == c.b; }

TEST_F(VideoTest, NtscArtifactsColourHighResolutionPixelsByTheirColumn) {
    korvex_test::WriteFile("modef.atr", ModeFDisk());
    const ProgramRun plain =
        RunKorvex({"--frames", "60", "--screenshot", "plain.png", "modef.atr"});
    ASSERT_EQ(plain.lStatus, 0) << plain.sOut << plain.sErr;
    const ProgramRun ntsc =
        RunKorvex({"--frames", "60", "--artifact=ntsc", "--screenshot", "ntsc.png", "modef.atr"});
    ASSERT_EQ(ntsc.lStatus, 0) << ntsc.sOut << ntsc.sErr;
    Picture plainShot, ntscShot;
    ASSERT_TRUE(korvex_test::ReadPng("plain.png", &plainShot));
    ASSERT_TRUE(korvex_test::ReadPng("ntsc.png", &ntscShot));

    // Without artifacts: white and black pixels side by side, as always.
    const std::vector<Rgb> aPlainLeft = Row(plainShot, 25);
    EXPECT_TRUE(plainShot.IsColour(8, 25, 0x0E)) << aPlainLeft[0];
    EXPECT_TRUE(plainShot.IsColour(9, 25, 0x00)) << aPlainLeft[1];
    EXPECT_TRUE(plainShot.IsColour(8, 30, 0x00));
    EXPECT_TRUE(plainShot.IsColour(9, 30, 0x0E));

    // With them: one colour over the whole $AA row, another over the $55
    // row, both with a hue, and the lines outside the picture unchanged.
    const std::vector<Rgb> aLeft = Row(ntscShot, 25);
    const std::vector<Rgb> aRight = Row(ntscShot, 30);
    for (size_t i = 0; i < aLeft.size(); i++) {
        ASSERT_EQ(aLeft[i], aLeft[0]) << "column " << i;
        ASSERT_EQ(aRight[i], aRight[0]) << "column " << i;
    }
    EXPECT_FALSE(IsGrey(aLeft[0])) << aLeft[0];
    EXPECT_FALSE(IsGrey(aRight[0])) << aRight[0];
    EXPECT_NE(aLeft[0], aRight[0]);
    EXPECT_EQ(Row(ntscShot, 10), Row(plainShot, 10)) << "blank lines as without artifacts";
}

}  // namespace
