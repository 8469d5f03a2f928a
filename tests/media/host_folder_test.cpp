// A host folder as a disk: which host names show as which DOS names, and
// that only regular files directly inside the folder are listed or read.
#include "media/host_folder.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <string>
#include <vector>

#include "support/machine_fixture.h"

namespace {

using korvex_test::TempWorkDir;
using korvex_test::WriteFile;

TEST(HostFolderTest, HostNamesMapToDosNamesInUpperCase) {
    struct Case {
        const char *pHost;
        const char *pDos;  // null: not shown
    };
    const Case aCases[] = {
        {"atr8.tgi", "ATR8    TGI"},
        {"ATR8.TGI", "ATR8    TGI"},
        {"Score.Dat", "SCORE   DAT"},
        {"autorun", "AUTORUN    "},
        {"abcdefgh.xyz", "ABCDEFGHXYZ"},
        {"a1", "A1         "},
        {"abcdefghi", nullptr},
        {"a.xyzw", nullptr},
        {"en_us.dic", "EN_US   DIC"},
        {"1942.xex", "1942    XEX"},
        {"_", "_          "},
        {"a.x_1", "A       X_1"},
        {"my_file_x.dat", nullptr},
        {"a-b", nullptr},
        {"_/x", nullptr},
        {"foo.", nullptr},
        {".hidden", nullptr},
        {"..", nullptr},
        {".", nullptr},
        {"a b", nullptr},
        {"a.b.c", nullptr},
        {"a*", nullptr},
        {"a?", nullptr},
        {"caf\xc3\xa9", nullptr},
        {"x ", nullptr},
        {"", nullptr},
    };
    for (const Case &c : aCases) {
        uint8_t aName[11];
        const bool bShown = HostName_ToDos(c.pHost, aName);
        EXPECT_EQ(bShown, c.pDos != nullptr) << c.pHost;
        if (bShown && c.pDos) {
            EXPECT_EQ(std::string(aName, aName + 11), c.pDos) << c.pHost;
        }
    }
    const uint8_t aNew[] = "SCORE   DAT";
    EXPECT_EQ(HostName_FromDos(aNew), "score.dat");
    const uint8_t aUnderscore[] = "MY_FILE DAT";
    EXPECT_EQ(HostName_FromDos(aUnderscore), "my_file.dat");
    const uint8_t aNoExtension[] = "AUTORUN    ";
    EXPECT_EQ(HostName_FromDos(aNoExtension), "autorun");
}

TEST(HostFolderTest, OnlyRegularFilesDirectlyInsideAreListedAndRead) {
    TempWorkDir dir;
    ASSERT_EQ(mkdir("disk", 0755), 0);
    WriteFile("secret.txt", {'s'});
    WriteFile("disk/atr8.tgi", {1, 2, 3});
    WriteFile("disk/ATR8.TGI", {9});  // the same DOS name: the first in byte order counts
    WriteFile("disk/data.bin", std::vector<uint8_t>(300, 7));
    WriteFile("disk/long-name.txt", {1});
    ASSERT_EQ(mkdir("disk/sub", 0755), 0);
    ASSERT_EQ(mkdir("disk/folder.dir", 0755), 0);
    ASSERT_EQ(symlink("../secret.txt", "disk/link.txt"), 0);
    ASSERT_EQ(symlink("data.bin", "disk/inside.lnk"), 0);
    ASSERT_EQ(mkfifo("disk/pipe", 0644), 0);
    WriteFile("disk/locked.dat", {4});
    ASSERT_EQ(chmod("disk/locked.dat", 0444), 0);

    const int lDirFd = HostFolder_Open("disk");
    ASSERT_GE(lDirFd, 0);
    const std::vector<HostFolderFile> aFiles = HostFolder_List(lDirFd);
    ASSERT_EQ(aFiles.size(), 3u);
    EXPECT_EQ(aFiles[0].sHostName, "ATR8.TGI");
    EXPECT_EQ(aFiles[0].llBytes, 1u);
    EXPECT_EQ(aFiles[1].sHostName, "data.bin");
    EXPECT_EQ(aFiles[1].llBytes, 300u);
    EXPECT_FALSE(aFiles[1].bLocked);
    EXPECT_EQ(aFiles[2].sHostName, "locked.dat");
    EXPECT_TRUE(aFiles[2].bLocked);

    std::vector<uint8_t> aData;
    EXPECT_EQ(HostFolder_ReadFile(lDirFd, "data.bin", &aData), 0);
    EXPECT_EQ(aData, std::vector<uint8_t>(300, 7));
    struct Refused {
        const char *pName;
        int lError;
    };
    for (const Refused &r :
         {Refused{"link.txt", ELOOP}, Refused{"inside.lnk", ELOOP}, Refused{"pipe", ENODEV},
          Refused{"sub", ENODEV}, Refused{"../secret.txt", EINVAL}, Refused{"..", EINVAL},
          Refused{"/etc/passwd", EINVAL}, Refused{"missing", ENOENT}}) {
        EXPECT_EQ(HostFolder_ReadFile(lDirFd, r.pName, &aData), r.lError) << r.pName;
        EXPECT_TRUE(aData.empty()) << r.pName;
    }
    EXPECT_TRUE(HostFolder_Writable(lDirFd));
    close(lDirFd);
    ASSERT_EQ(chmod("disk", 0555), 0);
    const int lReadOnly = HostFolder_Open("disk");
    EXPECT_FALSE(HostFolder_Writable(lReadOnly));
    close(lReadOnly);
    chmod("disk", 0755);
    EXPECT_LT(HostFolder_Open("secret.txt"), 0);
}

}  // namespace
