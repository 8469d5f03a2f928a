// The output rule (media/output_file.h) on names of the test's own making
// in its temporary folder: regular files and links to them replaced whole,
// a FIFO, a socket and device nodes written in place and never replaced,
// everything else refused with nothing written.
#include "media/output_file.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <sys/un.h>
#include <unistd.h>

#include <string>
#include <thread>
#include <vector>

#include "support/fifo_reader.h"
#include "support/machine_fixture.h"
#include "support/run_program.h"

namespace {

using korvex_test::ReadWholeFile;

class OutputFileTest : public ::testing::Test {
protected:
    korvex_test::TempWorkDir m_dir;
};

std::vector<uint8_t> Pattern(size_t lBytes) {
    std::vector<uint8_t> a(lBytes);
    for (size_t i = 0; i < lBytes; i++) a[i] = uint8_t(i * 7 + i / 251);
    return a;
}

std::string Text(const std::vector<uint8_t> &a) { return std::string(a.begin(), a.end()); }

struct stat Lstat(const char *pPath) {
    struct stat st = {};
    EXPECT_EQ(lstat(pPath, &st), 0) << pPath;
    return st;
}

// A device node like the system's (major 1: 3 the null device, 7 the full
// one) in the test's folder; false when this process may not make or open
// one (not root, or a folder on a file system mounted without devices).
bool MakeDevice(const char *pName, unsigned lMinor) {
    if (geteuid() != 0 || mknod(pName, S_IFCHR | 0666, makedev(1, lMinor)) != 0) return false;
    const int lFd = open(pName, O_WRONLY | O_CLOEXEC);
    if (lFd < 0) return false;
    close(lFd);
    return true;
}

TEST_F(OutputFileTest, LinksToRegularFilesReplaceTheirTargetsWholeAndStayLinks) {
    ASSERT_EQ(mkdir("sub", 0755), 0);
    struct Case {
        const char *pName;    // what the output is called
        const char *pTarget;  // the regular file it ends at
    };
    // A plain file, a link, a link to a link, a relative link inside a
    // folder (relative to that folder), an absolute link.
    ASSERT_EQ(symlink("plain", "link"), 0);
    ASSERT_EQ(symlink("link", "link-to-link"), 0);
    ASSERT_EQ(symlink("inner", "sub/link"), 0);
    ASSERT_EQ(symlink((m_dir.Path() + "/sub/abs").c_str(), "absolute"), 0);
    const Case aCases[] = {
        {"plain", "plain"},        {"link", "plain"},       {"link-to-link", "plain"},
        {"sub/link", "sub/inner"}, {"absolute", "sub/abs"},
    };
    for (const Case &c : aCases) {
        SCOPED_TRACE(c.pName);
        korvex_test::WriteFile(c.pTarget, {1, 2, 3});
        chmod(c.pTarget, 0640);
        const ino_t llOld = Lstat(c.pTarget).st_ino;
        const mode_t lOldType = Lstat(c.pName).st_mode & S_IFMT;
        const std::vector<uint8_t> aData = Pattern(1000);
        std::string sWhy;
        ASSERT_TRUE(OutputFile_Write(c.pName, aData.data(), aData.size(), &sWhy)) << sWhy;
        EXPECT_EQ(ReadWholeFile(c.pTarget), Text(aData));
        EXPECT_EQ(Lstat(c.pName).st_mode & S_IFMT, lOldType) << "a link stays a link";
        EXPECT_NE(Lstat(c.pTarget).st_ino, llOld) << "replaced whole, not written in place";
        EXPECT_EQ(Lstat(c.pTarget).st_mode & 07777, 0640u);
    }
}

TEST_F(OutputFileTest, FifoIsWrittenInPlaceForItsReader) {
    // More than a pipe holds, so that the writes must wait for the reader.
    const std::vector<uint8_t> aData = Pattern(300000);
    {
        korvex_test::FifoReader reader("pipe");
        std::string sWhy;
        ASSERT_TRUE(OutputFile_Write("pipe", aData.data(), aData.size(), &sWhy)) << sWhy;
        EXPECT_EQ(reader.Finish(), Text(aData));
    }
    EXPECT_TRUE(S_ISFIFO(Lstat("pipe").st_mode)) << "never replaced";

    // With nobody reading, the write says so at once instead of waiting.
    std::string sWhy;
    EXPECT_FALSE(OutputFile_Write("pipe", aData.data(), 10, &sWhy));
    EXPECT_EQ(sWhy, "a FIFO that no program reads");
    EXPECT_TRUE(S_ISFIFO(Lstat("pipe").st_mode));
}

// A recording to a FIFO reaches it only at the commit, as the stream's file
// was left: a header fixed up at the end is what the reader gets first.
TEST_F(OutputFileTest, StreamToAFifoArrivesWithItsFinishedHeader) {
    korvex_test::FifoReader reader("pipe");
    OutputFileStream stream;
    std::string sWhy;
    ASSERT_TRUE(OutputFile_Begin("pipe", &stream, &sWhy)) << sWhy;
    const std::vector<uint8_t> aBody = Pattern(200000);
    ASSERT_EQ(write(stream.lFd, "????", 4), 4);
    ASSERT_EQ(write(stream.lFd, aBody.data(), aBody.size()), ssize_t(aBody.size()));
    ASSERT_EQ(pwrite(stream.lFd, "HEAD", 4, 0), 4);
    ASSERT_TRUE(OutputFile_Commit(&stream, &sWhy)) << sWhy;
    EXPECT_EQ(reader.Finish(), "HEAD" + Text(aBody));
    EXPECT_TRUE(S_ISFIFO(Lstat("pipe").st_mode));
}

TEST_F(OutputFileTest, SocketIsConnectedToAndWritten) {
    const int lListen = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    ASSERT_GE(lListen, 0);
    sockaddr_un address = {};
    address.sun_family = AF_UNIX;
    strcpy(address.sun_path, "sock");
    ASSERT_EQ(bind(lListen, reinterpret_cast<sockaddr *>(&address), sizeof address), 0);
    ASSERT_EQ(listen(lListen, 2), 0);
    // One peer reads everything; the next hangs up at once, and the writer
    // must get an error, not be ended by SIGPIPE.
    std::string sGot;
    std::thread peer([&] {
        int lFd = accept(lListen, nullptr, nullptr);
        char aChunk[65536];
        ssize_t lRead;
        while ((lRead = read(lFd, aChunk, sizeof aChunk)) > 0) sGot.append(aChunk, size_t(lRead));
        close(lFd);
        lFd = accept(lListen, nullptr, nullptr);
        close(lFd);
    });
    const std::vector<uint8_t> aData = Pattern(500000);
    std::string sWhy;
    EXPECT_TRUE(OutputFile_Write("sock", aData.data(), aData.size(), &sWhy)) << sWhy;
    const std::vector<uint8_t> aLong = Pattern(8 << 20);
    EXPECT_FALSE(OutputFile_Write("sock", aLong.data(), aLong.size(), &sWhy));
    peer.join();
    close(lListen);
    EXPECT_EQ(sGot, Text(aData));
    EXPECT_TRUE(S_ISSOCK(Lstat("sock").st_mode));
}

TEST_F(OutputFileTest, DeviceNodesAreWrittenInPlaceAndTheirErrorsReported) {
    if (!MakeDevice("null", 3) || !MakeDevice("full", 7))
        GTEST_SKIP() << "device nodes of the test's own need root and a folder that allows them";
    const std::vector<uint8_t> aData = Pattern(5000);
    std::string sWhy;
    EXPECT_TRUE(OutputFile_Write("null", aData.data(), aData.size(), &sWhy)) << sWhy;
    EXPECT_FALSE(OutputFile_Write("full", aData.data(), aData.size(), &sWhy));
    EXPECT_EQ(sWhy, strerror(ENOSPC));
    for (const char *pName : {"null", "full"}) {
        EXPECT_TRUE(S_ISCHR(Lstat(pName).st_mode)) << pName << " never replaced";
    }
}

TEST_F(OutputFileTest, FoldersAndOtherNamesAreRefusedWithNothingWritten) {
    ASSERT_EQ(mkdir("folder", 0755), 0);
    ASSERT_EQ(symlink("nowhere", "dangling"), 0);
    ASSERT_EQ(symlink("loop-b", "loop-a"), 0);
    ASSERT_EQ(symlink("loop-a", "loop-b"), 0);
    ASSERT_EQ(symlink("folder", "folder-link"), 0);
    struct Case {
        const char *pName;
        std::string sWhy;
    };
    std::vector<Case> aCases = {
        {"folder", "a folder, not a file"}, {"folder-link", "a folder, not a file"},
        {"missing/out", strerror(ENOENT)},  {"dangling", "a symbolic link to a missing file"},
        {"loop-a", strerror(ELOOP)},
    };
    if (geteuid() == 0 && mknod("block", S_IFBLK | 0600, makedev(7, 0)) == 0)
        aCases.push_back({"block",
                          "a block device, which is never written (a disk would be "
                          "overwritten)"});
    for (const Case &c : aCases) {
        SCOPED_TRACE(c.pName);
        std::string sWhy;
        EXPECT_FALSE(OutputFile_Check(c.pName, &sWhy));
        EXPECT_EQ(sWhy, c.sWhy);
        const uint8_t aByte[1] = {1};
        EXPECT_FALSE(OutputFile_Write(c.pName, aByte, 1, &sWhy));
        EXPECT_EQ(sWhy, c.sWhy);
        OutputFileStream stream;
        EXPECT_FALSE(OutputFile_Begin(c.pName, &stream, &sWhy));
    }
    EXPECT_EQ(access("nowhere", F_OK), -1) << "a link to nothing creates nothing";
    EXPECT_EQ(rmdir("folder"), 0) << "the folder is still empty";
}

}  // namespace
