// Whole-file replacement: the new contents arrive whole, a failure leaves
// the old file byte for byte and no temporary file behind, and it is
// reported.
#include "media/safe_file.h"

#include <dirent.h>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/file.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <string>
#include <vector>

#include "support/machine_fixture.h"
#include "support/run_program.h"

namespace {

using korvex_test::TempWorkDir;

using korvex_test::ReadFileBytes;
using korvex_test::Series;

std::vector<std::string> Names(const std::string &sDir) {
    std::vector<std::string> a;
    if (DIR *p = opendir(sDir.c_str())) {
        while (dirent *e = readdir(p)) {
            const std::string s = e->d_name;
            if (s != "." && s != "..") a.push_back(s);
        }
        closedir(p);
    }
    return a;
}

TEST(SafeFileTest, WritesANewFileAndReplacesAnOldOneKeepingItsMode) {
    TempWorkDir dir;
    const std::vector<uint8_t> aFirst = Series(3000, 7, 1), aSecond = Series(100, 7, 2);
    ASSERT_EQ(SafeFile_Write("a.bin", aFirst.data(), aFirst.size()), 0);
    EXPECT_EQ(ReadFileBytes("a.bin"), aFirst);
    ASSERT_EQ(chmod("a.bin", 0640), 0);
    ASSERT_EQ(SafeFile_Write((dir.Path() + "/a.bin").c_str(), aSecond.data(), aSecond.size()), 0);
    EXPECT_EQ(ReadFileBytes("a.bin"), aSecond);
    struct stat st;
    ASSERT_EQ(stat("a.bin", &st), 0);
    EXPECT_EQ(st.st_mode & 07777, 0640u);
    EXPECT_EQ(Names("."), std::vector<std::string>{"a.bin"});
    ASSERT_EQ(SafeFile_Write("empty", nullptr, 0), 0);
    EXPECT_TRUE(ReadFileBytes("empty").empty());
}

// A link of the name is replaced by the file, its target left alone.
TEST(SafeFileTest, ReplacesALinkInsteadOfFollowingIt) {
    TempWorkDir dir;
    ASSERT_EQ(mkdir("outside", 0755), 0);
    const std::vector<uint8_t> aOld = Series(10, 7, 3), aNew = Series(20, 7, 4);
    ASSERT_EQ(SafeFile_Write("outside/target", aOld.data(), aOld.size()), 0);
    ASSERT_EQ(symlink("outside/target", "link"), 0);
    ASSERT_EQ(SafeFile_Write("link", aNew.data(), aNew.size()), 0);
    EXPECT_EQ(ReadFileBytes("outside/target"), aOld);
    struct stat st;
    ASSERT_EQ(lstat("link", &st), 0);
    EXPECT_TRUE(S_ISREG(st.st_mode));
    EXPECT_EQ(ReadFileBytes("link"), aNew);
}

TEST(SafeFileTest, RefusesBadNamesAndDirectories) {
    TempWorkDir dir;
    ASSERT_EQ(mkdir("sub", 0755), 0);
    const int lDirFd = open(".", O_RDONLY | O_DIRECTORY);
    ASSERT_GE(lDirFd, 0);
    const uint8_t c = 1;
    EXPECT_EQ(SafeFile_WriteAt(lDirFd, "sub/x", &c, 1), EINVAL);
    EXPECT_EQ(SafeFile_WriteAt(lDirFd, "", &c, 1), EINVAL);
    EXPECT_EQ(SafeFile_WriteAt(lDirFd, "sub", &c, 1), EISDIR);
    close(lDirFd);
    EXPECT_EQ(SafeFile_Write("missing/x", &c, 1), ENOENT);
    EXPECT_EQ(Names("sub").size(), 0u);
    EXPECT_EQ(Names(".").size(), 1u);
}

// A file that must be new: whatever has the name already (a file, a link to
// nothing, a folder, a FIFO) is left as it was and the answer is EEXIST,
// with no temporary file left; a free name gets the file, handed back
// locked when asked.
TEST(SafeFileTest, ANewOnlyFileNeverTakesATakenName) {
    TempWorkDir dir;
    const std::vector<uint8_t> aOld = Series(40, 7, 7), aNew = Series(300, 7, 8);
    ASSERT_EQ(SafeFile_Write("file", aOld.data(), aOld.size()), 0);
    ASSERT_EQ(symlink("nowhere", "link"), 0);
    ASSERT_EQ(mkdir("folder", 0755), 0);
    ASSERT_EQ(mkfifo("fifo", 0644), 0);
    const int lDirFd = open(".", O_RDONLY | O_DIRECTORY);
    ASSERT_GE(lDirFd, 0);
    for (const char *pName : {"file", "link", "folder", "fifo"}) {
        int lFd = 0;
        EXPECT_EQ(SafeFile_WriteAt(lDirFd, pName, aNew.data(), aNew.size(), &lFd, kSafeFileNewOnly),
                  EEXIST)
            << pName;
        EXPECT_EQ(lFd, -1) << pName;
    }
    EXPECT_EQ(ReadFileBytes("file"), aOld);
    char aTarget[16] = {};
    EXPECT_EQ(readlink("link", aTarget, sizeof aTarget - 1), 7);
    EXPECT_STREQ(aTarget, "nowhere");
    struct stat st;
    ASSERT_EQ(lstat("fifo", &st), 0);
    EXPECT_TRUE(S_ISFIFO(st.st_mode));
    EXPECT_EQ(Names("folder").size(), 0u);

    int lFd = -1;
    ASSERT_EQ(SafeFile_WriteAt(lDirFd, "new", aNew.data(), aNew.size(), &lFd, kSafeFileNewOnly), 0);
    EXPECT_EQ(ReadFileBytes("new"), aNew);
    const int lOther = open("new", O_RDONLY);
    EXPECT_EQ(SafeFile_TryLock(lOther), EWOULDBLOCK) << "the new file is handed back locked";
    close(lOther);
    close(lFd);
    close(lDirFd);
    std::vector<std::string> aNames = Names(".");
    std::sort(aNames.begin(), aNames.end());
    EXPECT_EQ(aNames, (std::vector<std::string>{"fifo", "file", "folder", "link", "new"}));
}

// A host disk that fills up during the write (here: the file size limit):
// the error comes back and the old contents stay.
TEST(SafeFileTest, AFailedWriteLeavesTheOldFileAndNoTemporary) {
    TempWorkDir dir;
    const std::vector<uint8_t> aOld = Series(500, 7, 5), aNew = Series(20000, 7, 6);
    ASSERT_EQ(SafeFile_Write("disk.atr", aOld.data(), aOld.size()), 0);
    struct rlimit old;
    ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &old), 0);
    void (*pOldHandler)(int) = signal(SIGXFSZ, SIG_IGN);
    struct rlimit small = old;
    small.rlim_cur = 4096;
    ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &small), 0);
    const int lError = SafeFile_Write("disk.atr", aNew.data(), aNew.size());
    setrlimit(RLIMIT_FSIZE, &old);
    signal(SIGXFSZ, pOldHandler);
    EXPECT_EQ(lError, EFBIG);
    EXPECT_EQ(ReadFileBytes("disk.atr"), aOld);
    EXPECT_EQ(Names("."), std::vector<std::string>{"disk.atr"});
}

// A process id that ran and no longer runs: a child that has been reaped.
pid_t DeadPid() {
    const pid_t lChild = fork();
    if (lChild == 0) _exit(0);
    int lStatus = 0;
    waitpid(lChild, &lStatus, 0);
    return lChild;
}

// A killed writer's temporary file goes with the next write of the same
// name; one of a running process (this one's parent, say), another name's,
// and names that only look alike stay.
TEST(SafeFileTest, TheNextWriteRemovesTemporariesOfDeadWriters) {
    TempWorkDir dir;
    const std::string sDead = ".disk.atr." + std::to_string(DeadPid()) + ".3.5f1a.tmp";
    const std::string sLive = ".disk.atr." + std::to_string(getppid()) + ".1.77.tmp";
    const std::vector<std::string> aKept = {sLive, ".other.atr.999999999.1.1.tmp",
                                            ".disk.atr.backup.tmp", ".disk.atr.12x.1.1.tmp"};
    for (const std::string &s : aKept) ASSERT_EQ(SafeFile_Write(s.c_str(), nullptr, 0), 0);
    ASSERT_EQ(SafeFile_Write(sDead.c_str(), nullptr, 0), 0);
    const uint8_t c = 1;
    ASSERT_EQ(SafeFile_Write("disk.atr", &c, 1), 0);
    std::vector<std::string> aNames = Names("."), aWant = aKept;
    aWant.emplace_back("disk.atr");
    std::sort(aNames.begin(), aNames.end());
    std::sort(aWant.begin(), aWant.end());
    EXPECT_EQ(aNames, aWant);
}

// The lock handed back is on the file that now has the name, so another
// writer opening the name finds it taken, and it is free again once closed.
TEST(SafeFileTest, TheLockGoesOverToTheNewFile) {
    TempWorkDir dir;
    const std::vector<uint8_t> aData = Series(300, 7, 2);
    int lLocked = -1;
    ASSERT_EQ(SafeFile_Write("disk.atr", aData.data(), aData.size(), &lLocked), 0);
    ASSERT_GE(lLocked, 0);
    const int lOther = open("disk.atr", O_RDONLY | O_CLOEXEC);
    ASSERT_GE(lOther, 0);
    EXPECT_EQ(SafeFile_TryLock(lOther), EWOULDBLOCK);
    // A second replacement keeps it locked: the new lock is taken first.
    int lSecond = -1;
    ASSERT_EQ(SafeFile_Write("disk.atr", aData.data(), aData.size(), &lSecond), 0);
    close(lLocked);
    const int lThird = open("disk.atr", O_RDONLY | O_CLOEXEC);
    EXPECT_EQ(SafeFile_TryLock(lThird), EWOULDBLOCK);
    close(lSecond);
    EXPECT_EQ(SafeFile_TryLock(lThird), 0);
    close(lThird);
    close(lOther);
    EXPECT_EQ(ReadFileBytes("disk.atr"), aData);
}

TEST(SafeFileTest, IdentityTellsAReplacedFile) {
    TempWorkDir dir;
    const uint8_t c = 1;
    ASSERT_EQ(SafeFile_Write("a.atr", &c, 1), 0);
    const int lDirFd = open(".", O_RDONLY | O_DIRECTORY);
    SafeFileIdentity before, again, after;
    ASSERT_EQ(SafeFile_IdentifyAt(lDirFd, "a.atr", &before), 0);
    ASSERT_EQ(SafeFile_IdentifyAt(lDirFd, "a.atr", &again), 0);
    EXPECT_EQ(before, again);
    ASSERT_EQ(SafeFile_Write("a.atr", &c, 1), 0);
    ASSERT_EQ(SafeFile_IdentifyAt(lDirFd, "a.atr", &after), 0);
    EXPECT_NE(before, after);
    close(lDirFd);
}

// The copy beside takes the first free number and never replaces a file.
TEST(SafeFileTest, WriteBesideMakesANewName) {
    TempWorkDir dir;
    ASSERT_EQ(mkdir("d", 0777), 0);
    const uint8_t c = 7;
    ASSERT_EQ(SafeFile_Write("d/game.korvex-1.atr", &c, 1), 0);
    std::string sWritten;
    const std::vector<uint8_t> aData = Series(40, 7, 1);
    ASSERT_EQ(SafeFile_WriteBeside("d/game.atr", aData.data(), aData.size(), &sWritten), 0);
    EXPECT_EQ(sWritten, "d/game.korvex-2.atr");
    EXPECT_EQ(ReadFileBytes(sWritten), aData);
    EXPECT_EQ(ReadFileBytes("d/game.korvex-1.atr"), std::vector<uint8_t>{7});
    ASSERT_EQ(SafeFile_WriteBeside("noext", aData.data(), aData.size(), &sWritten), 0);
    EXPECT_EQ(sWritten, "noext.korvex-1");
}

// A stream arrives whole at the commit, and an abandoned one leaves the old
// file and nothing else.
TEST(SafeFileTest, AStreamReplacesTheFileAtTheCommit) {
    TempWorkDir dir;
    const std::vector<uint8_t> aOld = Series(10, 7, 3), aNew = Series(5000, 7, 4);
    ASSERT_EQ(SafeFile_Write("out.wav", aOld.data(), aOld.size()), 0);
    SafeFileStream stream;
    ASSERT_EQ(SafeFile_Begin("out.wav", &stream), 0);
    ASSERT_EQ(write(stream.lFd, aNew.data(), 2000), 2000);
    EXPECT_EQ(ReadFileBytes("out.wav"), aOld);
    ASSERT_EQ(write(stream.lFd, aNew.data() + 2000, 3000), 3000);
    ASSERT_EQ(SafeFile_Commit(&stream), 0);
    EXPECT_EQ(ReadFileBytes("out.wav"), aNew);
    ASSERT_EQ(SafeFile_Begin("out.wav", &stream), 0);
    SafeFile_Abandon(&stream);
    EXPECT_EQ(ReadFileBytes("out.wav"), aNew);
    EXPECT_EQ(Names("."), std::vector<std::string>{"out.wav"});
}

}  // namespace
