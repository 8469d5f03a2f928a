// The full machine's writable drive as a crash meets it: korvex-run writes
// a disk without end (programs/boot_write_loop.s puts sectors 4-20, pass
// after pass, each filled with the pass number) and is killed at some
// moment. Every version of the image file seen on the way, and the one left
// behind, is one whole image: as long as before, every sector all old or all
// new, the passes in order.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <string>
#include <thread>
#include <vector>

#include "media/atr_image.h"
#include "support/machine_fixture.h"
#include "support/run_program.h"
#include "support/test_programs.h"

namespace {

constexpr uint32_t kSectors = 40;
constexpr uint32_t kFirstWritten = 4, kLastWritten = 20;

// Checks one version of the file against the image it started as; returns
// the pass number in sector 4 (0: not written yet).
uint8_t CheckWholeImage(const std::string &sFile, const std::vector<uint8_t> &aStart) {
    EXPECT_EQ(sFile.size(), aStart.size()) << "the file changed its length";
    if (sFile.size() != aStart.size()) return 0;
    const auto Byte = [&](size_t i) { return uint8_t(sFile[i]); };
    for (uint32_t s = 1; s <= kSectors; s++) {
        const size_t lStart = korvex_atr::kHeaderBytes + (s - 1) * 128;
        if (s < kFirstWritten || s > kLastWritten) {
            for (size_t i = lStart; i < lStart + 128; i++)
                if (Byte(i) != aStart[i]) {
                    ADD_FAILURE() << "sector " << s << " is not written, yet byte " << i
                                  << " changed";
                    return 0;
                }
            continue;
        }
        for (size_t i = lStart; i < lStart + 128; i++)
            if (Byte(i) != Byte(lStart)) {
                ADD_FAILURE() << "sector " << s << " is half one pass, half another";
                return 0;
            }
    }
    // Sectors 4..m hold pass p, the rest p - 1: written in order.
    const auto Pass = [&](uint32_t s) { return Byte(korvex_atr::kHeaderBytes + (s - 1) * 128); };
    bool bOlder = false;
    for (uint32_t s = kFirstWritten + 1; s <= kLastWritten; s++) {
        const uint8_t cStep = uint8_t(Pass(kFirstWritten) - Pass(s));
        EXPECT_LE(cStep, 1) << "sector " << s;
        if (cStep == 1) bOlder = true;
        if (cStep == 0) {
            EXPECT_FALSE(bOlder) << "sector " << s << " newer than the one before";
        }
    }
    return Pass(kFirstWritten);
}

TEST(DriveWriteTest, ImageKilledInTheMiddleOfWritesIsAlwaysWhole) {
    korvex_test::TempWorkDir dir;
    const std::vector<uint8_t> aDisk = korvex_test::BootDisk("boot_write_loop.bin", kSectors);
    ASSERT_FALSE(aDisk.empty());
    korvex_test::WriteFile("loop.atr", aDisk);

    const std::string sProgram = korvex_test::KorvexRunPath();
    fflush(nullptr);
    const pid_t pid = fork();
    if (pid == 0) {
        if (!freopen("run.stdout", "w", stdout) || !freopen("run.stderr", "w", stderr)) _exit(127);
        execl(sProgram.c_str(), sProgram.c_str(), "-x", "--frames", "1000000000", "loop.atr",
              static_cast<char *>(nullptr));
        _exit(127);
    }
    ASSERT_GT(pid, 0);

    // Watch the file until it has been replaced a few times, then kill the
    // runner wherever it is.
    std::string sLast = korvex_test::ReadWholeFile("loop.atr");
    int lVersions = 0;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    while (lVersions < 4 && std::chrono::steady_clock::now() < deadline) {
        const std::string sNow = korvex_test::ReadWholeFile("loop.atr");
        if (sNow != sLast) {
            CheckWholeImage(sNow, aDisk);
            sLast = sNow;
            lVersions++;
        }
        int lStatus = 0;
        if (waitpid(pid, &lStatus, WNOHANG) == pid) {
            ADD_FAILURE() << "korvex-run ended: " << korvex_test::ReadWholeFile("run.stderr");
            return;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    kill(pid, SIGKILL);
    int lStatus = 0;
    waitpid(pid, &lStatus, 0);
    EXPECT_GE(lVersions, 4) << "the image was not written back every second of machine time";

    const uint8_t cPass = CheckWholeImage(korvex_test::ReadWholeFile("loop.atr"), aDisk);
    EXPECT_GE(cPass, 1);
    EXPECT_EQ(korvex_test::ReadWholeFile("run.stderr"), "");
}

// A write-back the host refuses (here the file size limit, below the
// image's 2 576 bytes, with SIGXFSZ ignored so the write fails with EFBIG):
// korvex-run says so and ends with status 6, not 0; the file stays whole.
TEST(DriveWriteTest, AFailedWriteBackEndsWithStatus6) {
    korvex_test::TempWorkDir dir;
    const std::vector<uint8_t> aDisk = korvex_test::BootDisk("boot_write.bin", 20);
    ASSERT_FALSE(aDisk.empty());
    korvex_test::WriteFile("w.atr", aDisk);
    struct rlimit old;
    ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &old), 0);
    void (*pOldHandler)(int) = signal(SIGXFSZ, SIG_IGN);
    struct rlimit small = old;
    small.rlim_cur = 1000;
    ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &small), 0);
    // The program's writes are done in the first 300 frames; the write-back
    // comes a second later, during the run.
    const korvex_test::ProgramRun run = korvex_test::RunProgramHere(
        korvex_test::KorvexRunPath(), {"-x", "--frames", "500", "w.atr"}, 60);
    setrlimit(RLIMIT_FSIZE, &old);
    signal(SIGXFSZ, pOldHandler);
    EXPECT_EQ(run.lStatus, 6) << run.sErr;
    EXPECT_NE(run.sErr.find("w.atr: the disk's changes were not written back"), std::string::npos)
        << run.sErr;
    const std::string sFile = korvex_test::ReadWholeFile("w.atr");
    EXPECT_EQ(std::vector<uint8_t>(sFile.begin(), sFile.end()), aDisk);
}

// A JAM right after a sector write: the full machine's processor stops
// there, the machine and the run go on to their last frame (nothing halts the
// process, nothing is said), and the sector reaches the file.
TEST(DriveWriteTest, AJamAfterAWriteStopsTheProcessorAndTheSectorReachesTheFile) {
    korvex_test::TempWorkDir dir;
    // The boot sector (at $3000) written to sector 5 through DSKINV, then $02.
    const std::vector<uint8_t> aBoot = korvex_test::BootSector({
        0xA9, 0x01, 0x8D, 0x01, 0x03,  // DUNIT 1
        0xA9, 0x57, 0x8D, 0x02, 0x03,  // DCOMND 'W'
        0xA9, 0x00, 0x8D, 0x04, 0x03,  // DBUF $3000
        0xA9, 0x30, 0x8D, 0x05, 0x03,  //
        0xA9, 0x05, 0x8D, 0x0A, 0x03,  // DAUX sector 5
        0xA9, 0x00, 0x8D, 0x0B, 0x03,  //
        0x20, 0x53, 0xE4,              // JSR DSKINV
        0x02,                          // JAM
    });
    const std::vector<uint8_t> aDisk = korvex_atr::ImageOfSectors({aBoot}, 10);
    korvex_test::WriteFile("h.atr", aDisk);
    const korvex_test::ProgramRun run = korvex_test::RunProgramHere(
        korvex_test::KorvexRunPath(), {"-x", "--frames", "500", "h.atr"}, 60);
    EXPECT_EQ(run.lStatus, 0) << run.sErr;
    EXPECT_EQ(run.sErr, "");
    const std::string sFile = korvex_test::ReadWholeFile("h.atr");
    ASSERT_EQ(sFile.size(), aDisk.size());
    const size_t lSector5 = korvex_atr::kHeaderBytes + 4 * 128;
    EXPECT_EQ(sFile.substr(lSector5, 128),
              std::string(aDisk.begin() + korvex_atr::kHeaderBytes,
                          aDisk.begin() + korvex_atr::kHeaderBytes + 128))
        << "the sector written before the JAM is not in the file";
}

}  // namespace
