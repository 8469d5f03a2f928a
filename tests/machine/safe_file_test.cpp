// Whole-file replacement: the new contents arrive whole, a failure leaves
// the old file byte for byte and no temporary file behind, and it is
// reported.
#include "machine/safe_file.h"

#include <dirent.h>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <string>
#include <vector>

#include "support/machine_fixture.h"

namespace {

using korvex_test::TempWorkDir;

// A file that cannot be opened gives an empty vector, just as an empty file does; a match with
// non-empty contents therefore also proves that the file exists.
std::vector<uint8_t> ReadAll(const std::string &sPath) {
    std::vector<uint8_t> a;
    if (FILE *p = fopen(sPath.c_str(), "rb")) {
        // An int, so that EOF stays distinct from the byte $FF.
        int c;
        while ((c = fgetc(p)) != EOF) a.push_back(uint8_t(c));
        fclose(p);
    }
    return a;
}

// Names come in directory order, unsorted, so the tests compare whole lists only where one name is
// expected.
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

// Byte i is i * 7 + cSeed modulo 256: seed 1 gives 1, 8, 15. Two seeds differ at every position,
// so even one old byte left among new ones shows.
std::vector<uint8_t> Pattern(size_t n, uint8_t cSeed) {
    std::vector<uint8_t> a(n);
    for (size_t i = 0; i < n; i++) a[i] = uint8_t(i * 7 + cSeed);
    return a;
}

TEST(SafeFileTest, WritesANewFileAndReplacesAnOldOneKeepingItsMode) {
    TempWorkDir dir;
    // The second contents are shorter, so a tail left from the 3000 bytes would show.
    const std::vector<uint8_t> aFirst = Pattern(3000, 1), aSecond = Pattern(100, 2);
    ASSERT_EQ(SafeFile_Write("a.bin", aFirst.data(), aFirst.size()), 0);
    EXPECT_EQ(ReadAll("a.bin"), aFirst);
    ASSERT_EQ(chmod("a.bin", 0640), 0);
    ASSERT_EQ(SafeFile_Write((dir.Path() + "/a.bin").c_str(), aSecond.data(), aSecond.size()), 0);
    EXPECT_EQ(ReadAll("a.bin"), aSecond);
    struct stat st;
    ASSERT_EQ(stat("a.bin", &st), 0);
    EXPECT_EQ(st.st_mode & 07777, 0640u);
    // Checked before "empty" is made: a leftover temporary would be a second name.
    EXPECT_EQ(Names("."), std::vector<std::string>{"a.bin"});
    // A null pointer is accepted with size 0.
    ASSERT_EQ(SafeFile_Write("empty", nullptr, 0), 0);
    EXPECT_TRUE(ReadAll("empty").empty());
}

// A link of the name is replaced by the file, its target left alone.
TEST(SafeFileTest, ReplacesALinkInsteadOfFollowingIt) {
    TempWorkDir dir;
    ASSERT_EQ(mkdir("outside", 0755), 0);
    const std::vector<uint8_t> aOld = Pattern(10, 3), aNew = Pattern(20, 4);
    ASSERT_EQ(SafeFile_Write("outside/target", aOld.data(), aOld.size()), 0);
    ASSERT_EQ(symlink("outside/target", "link"), 0);
    ASSERT_EQ(SafeFile_Write("link", aNew.data(), aNew.size()), 0);
    EXPECT_EQ(ReadAll("outside/target"), aOld);
    struct stat st;
    // lstat looks at the name itself; stat would follow a surviving link and report a regular file
    // too.
    ASSERT_EQ(lstat("link", &st), 0);
    EXPECT_TRUE(S_ISREG(st.st_mode));
    EXPECT_EQ(ReadAll("link"), aNew);
}

TEST(SafeFileTest, RefusesBadNamesAndDirectories) {
    TempWorkDir dir;
    ASSERT_EQ(mkdir("sub", 0755), 0);
    const int lDirFd = open(".", O_RDONLY | O_DIRECTORY);
    ASSERT_GE(lDirFd, 0);
    const uint8_t c = 1;
    // WriteAt takes a bare name inside the open directory, so a slash is refused although "sub"
    // exists. Errors come back as errno values.
    EXPECT_EQ(SafeFile_WriteAt(lDirFd, "sub/x", &c, 1), EINVAL);
    EXPECT_EQ(SafeFile_WriteAt(lDirFd, "", &c, 1), EINVAL);
    EXPECT_EQ(SafeFile_WriteAt(lDirFd, "sub", &c, 1), EISDIR);
    close(lDirFd);
    EXPECT_EQ(SafeFile_Write("missing/x", &c, 1), ENOENT);
    EXPECT_EQ(Names("sub").size(), 0u);
    EXPECT_EQ(Names(".").size(), 1u);
}

// A host disk that fills up during the write (here: the file size limit):
// the error comes back and the old contents stay.
TEST(SafeFileTest, AFailedWriteLeavesTheOldFileAndNoTemporary) {
    TempWorkDir dir;
    const std::vector<uint8_t> aOld = Pattern(500, 5), aNew = Pattern(20000, 6);
    ASSERT_EQ(SafeFile_Write("disk.atr", aOld.data(), aOld.size()), 0);
    struct rlimit old;
    ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &old), 0);
    // Passing the limit raises SIGXFSZ, which by default ends the process; ignored, it lets the
    // write fail with EFBIG.
    void (*pOldHandler)(int) = signal(SIGXFSZ, SIG_IGN);
    struct rlimit small = old;
    // 4096 lies between the old 500 bytes and the new 20000, so the write can start but not
    // finish. Only the soft limit drops, so it can be raised again.
    small.rlim_cur = 4096;
    ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &small), 0);
    const int lError = SafeFile_Write("disk.atr", aNew.data(), aNew.size());
    // The limit holds for the whole process, so it is lifted before any check reports.
    setrlimit(RLIMIT_FSIZE, &old);
    signal(SIGXFSZ, pOldHandler);
    EXPECT_EQ(lError, EFBIG);
    EXPECT_EQ(ReadAll("disk.atr"), aOld);
    EXPECT_EQ(Names("."), std::vector<std::string>{"disk.atr"});
}

}  // namespace
