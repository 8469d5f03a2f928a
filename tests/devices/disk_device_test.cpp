// D: on the built-in ROM, used by cc65 programs of our own
// (tests/devices/programs): files.c writes, reads back, appends, renames,
// locks, deletes, lists, NOTEs and POINTs files and collects the status
// numbers in page 6; the test then looks at what reached the host, through
// the DOS 2 library and korvex-disk's listing of the image, or in the host
// folder. The programs are started as a user starts them: from a DOS 2 disk
// whose boot sector calls XIO 40, or as an executable whose folder D: serves.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/file.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "devices/disk_device.h"
#include "devices/program_file.h"
#include "machine/save_state.h"
#include "machine/state_io.h"
#include "media/atr_image.h"
#include "media/dos2.h"
#include "support/machine_fixture.h"
#include "support/run_program.h"

namespace {

using korvex_test::MachineTest;
using korvex_test::ReadWholeFile;
using korvex_test::Series;
using korvex_test::WriteFile;

#ifndef KORVEX_DOS_PROGRAMS
#define KORVEX_DOS_PROGRAMS "."
#endif

constexpr uint16_t kResults = 0x0600, kListing = 0x0680, kBootStatus = 0x06FF;
constexpr uint8_t kDoneMark = 0x5A;

std::vector<uint8_t> Built(const std::string &sName) {
    const std::string s = ReadWholeFile(std::string(KORVEX_DOS_PROGRAMS) + "/" + sName);
    return std::vector<uint8_t>(s.begin(), s.end());
}

std::vector<uint8_t> Bytes(const std::string &s) {
    return std::vector<uint8_t>(s.begin(), s.end());
}

Dos2Name Name(const char *p) {
    Dos2Name name;
    size_t lUsed;
    Dos2_ParseName(reinterpret_cast<const uint8_t *>(p), strlen(p), true, &name, &lUsed);
    return name;
}

// The file's bytes on the image, or "missing".
std::string ImageFile(std::vector<uint8_t> &aImage, const char *pName) {
    Dos2Image image;
    if (!Dos2_Attach(aImage.data(), aImage.size(), &image)) return "no image";
    const int lIndex = Dos2_Find(image, Name(pName));
    if (lIndex < 0) return "missing";
    std::vector<uint8_t> a;
    if (Dos2_ReadFile(image, uint32_t(lIndex), &a) != kDos2Ok) return "damaged";
    return std::string(a.begin(), a.end());
}

// What files.c finds at the start: READ.ME, 200 bytes of i * 3.
const std::vector<uint8_t> kReadMe = Series(200, 3, 0);

class DiskDeviceTest : public MachineTest {
protected:
    // A DOS 2 disk with the boot sector that runs D:FILES.XEX, the program
    // and READ.ME; fnPrepare may add more before it is written.
    std::vector<uint8_t> ProgramDisk(uint32_t lSectors, const char *pProgram = "files.xex") {
        std::vector<uint8_t> aImage = Dos2_BlankImage(lSectors);
        Dos2Image image;
        EXPECT_TRUE(Dos2_Attach(aImage.data(), aImage.size(), &image));
        const std::vector<uint8_t> aBoot = Built("dos_boot.bin");
        EXPECT_EQ(aBoot.size(), 128u) << "dos_boot.bin not built (cl65 missing?)";
        std::copy(aBoot.begin(), aBoot.end(), aImage.begin() + 16);
        const std::vector<uint8_t> aProgram = Built(pProgram);
        EXPECT_GT(aProgram.size(), 1000u);
        EXPECT_EQ(Dos2_WriteFile(image, Name("FILES.XEX"), aProgram.data(), aProgram.size()),
                  kDos2Ok);
        EXPECT_EQ(Dos2_WriteFile(image, Name("READ.ME"), kReadMe.data(), kReadMe.size()), kDos2Ok);
        return aImage;
    }
    // Starts the machine on pPath and runs until files.c has finished.
    bool RunProgram(const char *pPath) {
        OpenMachineQuietly(0, pPath);
        return RunUntil([&] { return Peek(kResults + 63) == kDoneMark || Peek(kBootStatus); },
                        1500) <= 1500 &&
               Peek(kResults + 63) == kDoneMark;
    }
    std::string Listing() const {
        std::string s;
        for (uint16_t i = 0; i < 127 && Peek(kListing + i); i++) {
            const uint8_t c = Peek(kListing + i);
            s += c == 0x9B ? '\n' : char(c);
        }
        return s;
    }
    // The statuses every run shares, whatever serves D:.
    void ExpectCommonResults() {
        const struct {
            int lIndex;
            uint8_t cWant;
            const char *pWhat;
        } aCases[] = {
            {0, 1, "OPEN for writing"},
            {1, 1, "PUT CHARACTERS"},
            {2, 1, "CLOSE"},
            {3, 1, "READ.ME read back"},
            {4, 1, "SCORE.DAT read back"},
            {5, 1, "appended and read back"},
            {6, 1, "250 bytes read back"},
            {7, 170, "file not found"},
            {8, 160, "D2:"},
            {9, 165, "lower-case name"},
            {10, 165, "wildcard in a new name"},
            {11, 168, "unknown XIO"},
            {12, 1, "rename"},
            {13, 170, "old name gone"},
            {14, 1, "lock"},
            {15, 167, "OPEN for writing a locked file"},
            {16, 167, "delete a locked file"},
            {17, 167, "rename a locked file"},
            {18, 167, "STATUS of a locked file"},
            {19, 1, "reading a locked file"},
            {20, 1, "unlock"},
            {21, 1, "delete"},
            {22, 170, "STATUS of a deleted file"},
            {23, 1, "OPEN for reading"},
            {24, 1, "NOTE"},
            {27, 1, "POINT back to the note"},
            {28, 166, "POINT to byte 125"},
            {29, 171, "POINT to a sector of no file"},
            {30, 1, "CLOSE"},
            {31, 1, "second CLOSE"},
            {32, 1, "update in place"},
            {33, 1, "OPEN directory"},
            {42, 1, "readdir found SCORE.DAT"},
        };
        for (const auto &c : aCases)
            EXPECT_EQ(Peek(uint16_t(kResults + c.lIndex)), c.cWant) << c.lIndex << " " << c.pWhat;
    }
};

// On a DOS 2 disk: started by its boot sector through XIO 40; the image's
// file reached the host whole, and korvex-disk reads the same files.
TEST_F(DiskDeviceTest, FilesOnADos2Disk) {
    for (uint32_t lSectors : {720u, 1040u}) {
        std::vector<uint8_t> aImage = ProgramDisk(lSectors);
        WriteFile("d.atr", aImage);
        ASSERT_TRUE(RunProgram("d.atr")) << lSectors << "\n" << ScreenText();
        ExpectCommonResults();
        // FILES.XEX from sector 4, READ.ME's 2, SCORE.DAT's first: byte 130
        // is in its second sector
        const uint32_t lProgramSectors = uint32_t(Built("files.xex").size() + 124) / 125;
        EXPECT_EQ(Peek(kResults + 25), uint8_t(4 + lProgramSectors + 2 + 1)) << "NOTE's sector";
        EXPECT_EQ(Peek(kResults + 26), 5) << "NOTE: byte 130 - 125";
        // BIG.DAT and FILEA-F fit a fresh disk
        EXPECT_EQ(Peek(kResults + 36), 1);
        EXPECT_EQ(Peek(kResults + 37), 1);
        EXPECT_EQ(Peek(kResults + 38), 1);
        EXPECT_EQ(Peek(kResults + 39), 6);

        std::string sFile = ReadWholeFile("d.atr");
        std::vector<uint8_t> aAfter(sFile.begin(), sFile.end());
        ASSERT_EQ(aAfter.size(), aImage.size());
        Dos2Image image;
        ASSERT_TRUE(Dos2_Attach(aAfter.data(), aAfter.size(), &image));
        EXPECT_EQ(Dos2_Check(image), "");
        std::vector<uint8_t> aScore = Series(350, 7, 1);
        aScore[0] = 'A', aScore[1] = 'B', aScore[2] = 'C';
        EXPECT_EQ(ImageFile(aAfter, "SCORE.DAT"), std::string(aScore.begin(), aScore.end()));
        EXPECT_EQ(ImageFile(aAfter, "RENAMED.BIN"), "missing");
        EXPECT_EQ(ImageFile(aAfter, "EXACT.BIN"), "missing");
        EXPECT_EQ(ImageFile(aAfter, "BIG.DAT").size(), 2000u);
        EXPECT_EQ(ImageFile(aAfter, "FILEF"), "");
        // SCORE.DAT's entry: closed ($42), three sectors, bytes 125 125 100
        const int lScore = Dos2_Find(image, Name("SCORE.DAT"));
        ASSERT_GE(lScore, 0);
        const uint8_t *pEntry = Dos2_Entry(image, uint32_t(lScore));
        EXPECT_EQ(pEntry[0], 0x42);
        EXPECT_EQ(pEntry[1], 3);
        std::vector<uint32_t> aChain;
        ASSERT_EQ(Dos2_Chain(image, uint32_t(lScore), &aChain), kDos2Ok);
        ASSERT_EQ(aChain.size(), 3u);
        EXPECT_EQ(Dos2_Sector(image, aChain[0])[127], 125);
        EXPECT_EQ(Dos2_Sector(image, aChain[1])[127], 125);
        EXPECT_EQ(Dos2_Sector(image, aChain[2])[127], 100);
        for (uint32_t s : aChain)
            EXPECT_EQ(Dos2_FileNumber(Dos2_Sector(image, s)), uint32_t(lScore));

        // the listing the program read is the one korvex-disk gives
        const korvex_test::ProgramRun run =
            korvex_test::RunProgramHere(korvex_test::KorvexDiskPath(), {"list", "d.atr"}, 30);
        EXPECT_EQ(run.lStatus, 0);
        EXPECT_NE(run.sOut.find("  SCORE   DAT 003\n"), std::string::npos) << run.sOut;
        EXPECT_NE(run.sOut.find("  BIG     DAT 016\n"), std::string::npos) << run.sOut;
        char aFirst[32];
        snprintf(aFirst, sizeof aFirst, "  FILES   XEX %03u\n", lProgramSectors);
        EXPECT_EQ(Listing().substr(0, 18), aFirst) << Listing();
        EXPECT_NE(Listing().find("  SCORE   DAT 003\n"), std::string::npos) << Listing();
        EXPECT_NE(Listing().find(lSectors == 720 ? "\n6" : "\n9"), std::string::npos);
        EXPECT_EQ(Peek(kResults + 34), 4) << "3 files and the free line:\n" << Listing();
        EXPECT_EQ(Peek(kResults + 41), 3) << "cc65's readdir: the same 3 files";
        EXPECT_EQ(Peek(kResults + 40), 170) << "no SPARE";
    }
}

// A disk the test filled up beforehand: the big file stops with 162 and
// the new files with 169; what fitted is on the disk.
TEST_F(DiskDeviceTest, FullDiskAndFullDirectory) {
    std::vector<uint8_t> aImage = ProgramDisk(720);
    Dos2Image image;
    ASSERT_TRUE(Dos2_Attach(aImage.data(), aImage.size(), &image));
    // FILES.XEX, READ.ME, SPARE, FILLER and 55 more: 5 entries left. files.c's
    // SCORE.DAT and BIG.DAT keep 2 (EXACT.BIN is deleted as RENAMED.BIN
    // before), SPARE is deleted before the new files: FILEA-D fit.
    const std::vector<uint8_t> aSpare(4 * 125, 1);
    ASSERT_EQ(Dos2_WriteFile(image, Name("SPARE"), aSpare.data(), aSpare.size()), kDos2Ok);
    for (int i = 0; i < 55; i++) {
        char aName[8];
        snprintf(aName, sizeof aName, "P%d", i);
        ASSERT_EQ(Dos2_WriteFile(image, Name(aName), kReadMe.data(), 1), kDos2Ok);
    }
    // All but 10 sectors used: SCORE.DAT 3, EXACT.BIN 2 (given back), BIG.DAT
    // gets the 7 left; then SPARE's 4 are free for FILEA-D.
    const uint32_t lFree = Dos2_FreeSectors(image);
    std::vector<uint8_t> aFill((lFree - 10) * 125, 0xEE);
    ASSERT_EQ(Dos2_WriteFile(image, Name("FILLER"), aFill.data(), aFill.size()), kDos2Ok);
    WriteFile("full.atr", aImage);
    ASSERT_TRUE(RunProgram("full.atr")) << ScreenText();
    ExpectCommonResults();
    EXPECT_EQ(Peek(kResults + 35), 1);
    EXPECT_EQ(Peek(kResults + 36), 162) << "disk full";
    EXPECT_EQ(Peek(kResults + 37), 1) << "what fitted is closed";
    EXPECT_EQ(Peek(kResults + 40), 1) << "SPARE deleted";
    EXPECT_EQ(Peek(kResults + 38), 169) << "directory full";
    EXPECT_EQ(Peek(kResults + 39), 4) << "FILEA-D fitted";
    std::string s = ReadWholeFile("full.atr");
    std::vector<uint8_t> aAfter(s.begin(), s.end());
    EXPECT_EQ(ImageFile(aAfter, "BIG.DAT").size(), 7u * 125) << "7 sectors full";
    ASSERT_TRUE(Dos2_Attach(aAfter.data(), aAfter.size(), &image));
    EXPECT_EQ(Dos2_Check(image), "");
    EXPECT_EQ(Dos2_FreeSectors(image), 0u);
}

// An executable started from a folder: D: serves that folder, new files get
// lower-case names, and nothing else of the host is reached.
TEST_F(DiskDeviceTest, FilesInTheFolderOfTheExecutable) {
    ASSERT_EQ(mkdir("game", 0755), 0);
    WriteFile("game/files.xex", Built("files.xex"));
    WriteFile("game/Read.Me", kReadMe);
    WriteFile("secret.dat", Bytes("outside"));
    ASSERT_EQ(symlink("../secret.dat", "game/score.dat"), 0);  // a link where a file will go
    ASSERT_EQ(mkdir("game/filec", 0755), 0);                   // a folder where a new file would go
    ASSERT_TRUE(RunProgram("game/files.xex")) << ScreenText();
    // SCORE.DAT exists only as a link: the new file is refused, and then
    // every step on it finds no file
    EXPECT_EQ(Peek(kResults + 0), 165) << "a link in the way is a bad name";
    EXPECT_EQ(ReadWholeFile("secret.dat"), "outside");
    ASSERT_EQ(unlink("game/score.dat"), 0);
    ASSERT_EQ(rmdir("game/filec"), 0);
    ASSERT_TRUE(RunProgram("game/files.xex")) << ScreenText();
    ExpectCommonResults();
    EXPECT_EQ(Peek(kResults + 25), 2) << "NOTE: byte 130 is in the second 125";
    EXPECT_EQ(Peek(kResults + 26), 5);
    EXPECT_EQ(Peek(kResults + 36), 1);
    EXPECT_EQ(Peek(kResults + 39), 6);
    std::vector<uint8_t> aScore = Series(350, 7, 1);
    aScore[0] = 'A', aScore[1] = 'B', aScore[2] = 'C';
    EXPECT_EQ(ReadWholeFile("game/score.dat"), std::string(aScore.begin(), aScore.end()));
    EXPECT_EQ(ReadWholeFile("game/big.dat").size(), 2000u);
    EXPECT_EQ(ReadWholeFile("game/Read.Me"), std::string(kReadMe.begin(), kReadMe.end()));
    struct stat st;
    EXPECT_NE(stat("game/renamed.bin", &st), 0);
    EXPECT_NE(stat("game/exact.bin", &st), 0);
    EXPECT_EQ(stat("game/filea", &st), 0);
    EXPECT_EQ(ReadWholeFile("secret.dat"), "outside");
    EXPECT_EQ(Listing().substr(0, 18), "  BIG     DAT 016\n") << Listing();
    EXPECT_EQ(Peek(kResults + 41), Peek(kResults + 34) - 1)
        << "cc65's readdir: the listing's files";
    EXPECT_NE(Listing().find("  READ    ME  002\n"), std::string::npos) << Listing();
}

// The atarixl build: the OS ROM is switched out while the program runs and
// cc65's wrappers switch it in for each CIO call.
TEST_F(DiskDeviceTest, FilesFromAnAtarixlProgram) {
    ASSERT_EQ(mkdir("xl", 0755), 0);
    WriteFile("xl/files.xex", Built("files_atarixl.xex"));
    WriteFile("xl/read.me", kReadMe);
    ASSERT_TRUE(RunProgram("xl/files.xex")) << ScreenText();
    ExpectCommonResults();
    std::vector<uint8_t> aScore = Series(350, 7, 1);
    aScore[0] = 'A', aScore[1] = 'B', aScore[2] = 'C';
    EXPECT_EQ(ReadWholeFile("xl/score.dat"), std::string(aScore.begin(), aScore.end()));
}

// Write-protected: an image or folder without write permission answers 144
// to the first write and reads as before; the image's bytes stay.
TEST_F(DiskDeviceTest, WriteProtectedDiskAndFolderAnswer144) {
    WriteFile("d.atr", ProgramDisk(720));
    ASSERT_EQ(chmod("d.atr", 0444), 0);
    const std::string sBefore = ReadWholeFile("d.atr");
    ASSERT_TRUE(RunProgram("d.atr")) << ScreenText();
    EXPECT_EQ(Peek(kResults + 0), 144);
    EXPECT_EQ(Peek(kResults + 3), 1) << "reading works";
    EXPECT_EQ(Peek(kResults + 35), 144);
    EXPECT_EQ(ReadWholeFile("d.atr"), sBefore);

    ASSERT_EQ(mkdir("ro", 0755), 0);
    WriteFile("ro/files.xex", Built("files.xex"));
    WriteFile("ro/read.me", kReadMe);
    ASSERT_EQ(chmod("ro", 0555), 0);
    ASSERT_TRUE(RunProgram("ro/files.xex")) << ScreenText();
    EXPECT_EQ(Peek(kResults + 0), 144);
    EXPECT_EQ(Peek(kResults + 3), 1);
    EXPECT_EQ(Peek(kResults + 35), 144);
    chmod("ro", 0755);
}

// The host refuses the image's new bytes (here: the file size limit): the
// CLOSE answers 162 and the old image stays on the host.
TEST_F(DiskDeviceTest, AFailedHostWriteIsAnErrorAndLeavesTheOldImage) {
    WriteFile("d.atr", ProgramDisk(720));
    const std::string sBefore = ReadWholeFile("d.atr");
    struct rlimit old;
    ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &old), 0);
    void (*pOldHandler)(int) = signal(SIGXFSZ, SIG_IGN);
    struct rlimit small = old;
    small.rlim_cur = 50000;  // the image is 92 176 bytes
    ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &small), 0);
    const bool bRan = RunProgram("d.atr");
    setrlimit(RLIMIT_FSIZE, &old);
    signal(SIGXFSZ, pOldHandler);
    ASSERT_TRUE(bRan) << ScreenText();
    EXPECT_EQ(Peek(kResults + 0), 1);
    EXPECT_EQ(Peek(kResults + 1), 1);
    EXPECT_EQ(Peek(kResults + 2), 162) << "CLOSE reports the failed write";
    EXPECT_EQ(ReadWholeFile("d.atr"), sBefore);
}

// cc65's way with drivers: tgi_load_driver("atr8.tgi") from the folder the
// executable was started from; the driver then draws.
TEST_F(DiskDeviceTest, TgiDriverLoadedByNameBesideTheExecutable) {
    ASSERT_EQ(mkdir("demo", 0755), 0);
    WriteFile("demo/tgi_load.xex", Built("tgi_load.xex"));
    const std::string sDriver = ReadWholeFile("/usr/share/cc65/target/atari/drv/tgi/atr8.tgi");
    ASSERT_GT(sDriver.size(), 100u) << "cc65's atr8.tgi not found";
    WriteFile("demo/atr8.tgi", Bytes(sDriver));
    OpenMachineQuietly(0, "demo/tgi_load.xex");
    ASSERT_LE(RunUntil([&] { return Peek(0x0602) == kDoneMark; }, 1500), 1500) << ScreenText();
    EXPECT_EQ(Peek(0x0600), 0) << "TGI_ERR_OK";
    EXPECT_EQ(Peek(0x0601), 1) << "a pixel of the line";
    EXPECT_EQ(Peek(0x0603), 0) << "beside it";
    EXPECT_EQ(Peek(0x57), 8) << "graphics 8";
}

// Format on a blank image (no file system yet) and on a disk with files;
// the density stays; a folder refuses it.
TEST_F(DiskDeviceTest, FormatWritesAnEmptyFileSystem) {
    struct Case {
        const char *pWhat;
        std::vector<uint8_t> aImage;
        uint32_t lFree;
    };
    // Not DOS disks: a boot sector that declines (carry set), zeros after it.
    const std::vector<uint8_t> aNoBoot = {0, 1, 0x00, 0x07, 0x06, 0x07, 0x38, 0x60};
    const Case aCases[] = {
        {"blank single", korvex_atr::ImageOfSectors({aNoBoot}, 720), 707},
        {"blank enhanced", korvex_atr::ImageOfSectors({aNoBoot}, 1040), 1010},
        {"disk with files", ProgramDisk(720), 707},
    };
    for (const Case &c : aCases) {
        WriteFile("f.atr", c.aImage);
        OpenMachineQuietly(0, "f.atr");
        RunUntilScreenHas(">", 300);
        // XIO 254 on IOCB 1 from a few bytes at $0700: status to $06F0
        Poke(0x0700,
             {0xA2, 0x10, 0xA9, 0xFE, 0x9D, 0x42, 0x03, 0xA9, 0x20, 0x9D, 0x44, 0x03, 0xA9,
              0x07, 0x9D, 0x45, 0x03, 0x20, 0x56, 0xE4, 0x8C, 0xF0, 0x06, 0x4C, 0x17, 0x07});
        Poke(0x0720, {'D', ':', 0x9B});
        Memory()[0x06F0] = 0;
        Context()->usPC = 0x0700;
        RunUntil([&] { return Peek(0x06F0) != 0; }, 50);
        EXPECT_EQ(Peek(0x06F0), 1) << c.pWhat;
        std::string s = ReadWholeFile("f.atr");
        std::vector<uint8_t> aAfter(s.begin(), s.end());
        EXPECT_EQ(aAfter.size(), c.aImage.size()) << c.pWhat;
        Dos2Image image;
        ASSERT_TRUE(Dos2_Attach(aAfter.data(), aAfter.size(), &image)) << c.pWhat;
        EXPECT_EQ(Dos2_Check(image), "") << c.pWhat;
        EXPECT_EQ(Dos2_FreeSectors(image), c.lFree) << c.pWhat;
        EXPECT_EQ(Dos2_Find(image, Name("*.*")), -1) << c.pWhat;
    }
}

// Requests made straight through CIO from a few bytes at $0700, while the
// monitor waits: IOCB 1 set up by the test, the status kept at $06F0.
class DiskRequestTest : public DiskDeviceTest {
protected:
    static constexpr uint16_t kStub = 0x0700, kName = 0x0740, kBuffer = 0x4000;
    static constexpr uint16_t kStatus = 0x06F0, kIocb1 = 0x0350;

    void Start(const char *pPath, int lFlags = 0) {
        OpenMachineQuietly(lFlags, pPath);
        ASSERT_LE(RunUntilScreenHas(">", 300), 300) << ScreenText();
    }
    // LDX #$10; JSR CIOV; STY $06F0; JMP *
    uint8_t Cio(uint8_t cCommand, const std::string &sName, uint8_t cAux1 = 0,
                uint16_t usLength = 0, bool bNameIsBuffer = true, uint8_t cIocb = 1) {
        uint8_t *m = Memory();
        for (size_t i = 0; i < sName.size(); i++) m[kName + i] = uint8_t(sName[i]);
        m[kName + sName.size()] = 0x9B;
        const uint16_t usBuffer = bNameIsBuffer ? kName : kBuffer;
        uint8_t *pIocb = m + 0x0340 + 16 * cIocb;
        pIocb[2] = cCommand;
        pIocb[4] = uint8_t(usBuffer);
        pIocb[5] = uint8_t(usBuffer >> 8);
        pIocb[8] = uint8_t(usLength);
        pIocb[9] = uint8_t(usLength >> 8);
        if (cCommand == 3) pIocb[10] = cAux1;
        Poke(kStub,
             {0xA2, uint8_t(16 * cIocb), 0x20, 0x56, 0xE4, 0x8C, 0xF0, 0x06, 0x4C, 0x08, 0x07});
        m[kStatus] = 0;
        Context()->usPC = kStub;
        RunUntil([&] { return m[kStatus] != 0; }, 100);
        return m[kStatus];
    }
    uint8_t Open(const std::string &sName, uint8_t cMode) { return Cio(3, sName, cMode); }
    uint8_t Close() { return Cio(12, ""); }
    uint8_t Read(uint16_t usLength) { return Cio(7, "", 0, usLength, false); }
    uint8_t Put(const std::string &s, uint8_t cIocb = 1) {
        for (size_t i = 0; i < s.size(); i++) Memory()[kBuffer + i] = uint8_t(s[i]);
        return Cio(11, "", 0, uint16_t(s.size()), false, cIocb);
    }
    // The lines of D:'s directory, EOLs as '\n'.
    std::string Directory() {
        EXPECT_EQ(Open("D:*.*", 6), 1);
        Read(1000);
        const uint16_t usCount = uint16_t(Peek(kIocb1 + 8) | Peek(kIocb1 + 9) << 8);
        Close();
        std::string s(reinterpret_cast<const char *>(Memory() + kBuffer), usCount);
        for (char &c : s) c = c == char(0x9B) ? '\n' : c;
        return s;
    }
};

// The trap answers only the ROM's own D: code: a store from RAM does
// nothing (registers as they were, no file made); with an OS ROM of the
// user's the addresses are left as the rest of the I/O area.
TEST_F(DiskRequestTest, TrapsAnswerOnlyTheBuiltinRom) {
    ASSERT_EQ(mkdir("f", 0755), 0);
    Start("f");
    // the name at $0740, IOCB 1 set for OPEN mode 8; then from RAM:
    // LDX #$10; LDY #$33; LDA #0; STA $D1E0 (the OPEN trap); STY $06F0; JMP *
    Cio(12, "D:MADE");
    Memory()[kIocb1 + 10] = 8;
    Memory()[kIocb1 + 2] = 3;
    Poke(kStub, {0xA2, 0x10, 0xA0, 0x33, 0xA9, 0x00, 0x8D, 0xE0, 0xD1, 0x8C, 0xF0, 0x06, 0x4C, 0x0C,
                 0x07});
    Memory()[kStatus] = 0;
    Context()->usPC = kStub;
    RunFrames(2);
    EXPECT_EQ(Peek(kStatus), 0x33) << "Y untouched";
    EXPECT_EQ(Peek(0xD1E0), 0);
    EXPECT_EQ(Open("D:MADE", 4), 170) << "nothing was made";
    Close();

    // the user's own OS ROM: no trap at all
    OsImage().assign(16384, 0xEA);
    Boot();
    EXPECT_EQ(Context()->pAccessTable[0xD1E0], Context()->pAccessTable[0xD1DF]);
    EXPECT_EQ(Context()->pAccessTable[0xD1E8], Context()->pAccessTable[0xD1E9]);
}

// Every error number of D:, each from the request that gives it.
TEST_F(DiskRequestTest, ErrorNumbers) {
    std::vector<uint8_t> aImage = Dos2_BlankImage(720);
    Dos2Image image;
    ASSERT_TRUE(Dos2_Attach(aImage.data(), aImage.size(), &image));
    const std::vector<uint8_t> aData = Series(300, 1, 0);
    ASSERT_EQ(Dos2_WriteFile(image, Name("GOOD"), aData.data(), aData.size()), kDos2Ok);
    ASSERT_EQ(Dos2_WriteFile(image, Name("CROSSED"), aData.data(), aData.size()), kDos2Ok);
    ASSERT_EQ(Dos2_WriteFile(image, Name("TEXT"), aData.data(), 10), kDos2Ok);
    ASSERT_EQ(Dos2_WriteFile(image, Name("SHORT.XEX"), aData.data(), 9), kDos2Ok);
    const uint8_t aCut[] = {0xFF, 0xFF, 0x00, 0x30, 0x10, 0x30, 1, 2};  // 17 bytes wanted
    ASSERT_EQ(Dos2_WriteFile(image, Name("CUT.XEX"), aCut, sizeof aCut), kDos2Ok);
    WriteFile("e.atr", aImage);
    Start("e.atr");
    const struct {
        uint8_t cCommand, cAux1;
        const char *pName;
        uint8_t cWant;
    } aCases[] = {
        {3, 4, "D:NOFILE", 170},   {3, 4, "D3:GOOD", 160},     {3, 4, "D9:GOOD", 160},
        {3, 4, "D:A.B.C", 165},    {3, 4, "D:NINECHARS", 165}, {3, 4, "D:", 165},
        {3, 4, "D:GO OD", 165},    {3, 4, "DGOOD", 165},       {3, 5, "D:GOOD", 168},
        {40, 0, "D:TEXT", 180},    {40, 0, "D:CUT.XEX", 136},  {40, 0, "D:NOFILE", 170},
        {37, 0, "D:GOOD", 133},    {38, 0, "D:GOOD", 133},     {99, 0, "D:GOOD", 168},
        {33, 0, "D:NOFILE", 170},  {32, 0, "D:GOOD", 165},     {32, 0, "D:GOOD,TEXT", 165},
        {32, 0, "D:GOOD,1X", 165}, {13, 0, "D:NOFILE", 170},   {13, 0, "D:GOOD", 1},
    };
    for (const auto &c : aCases) {
        EXPECT_EQ(Cio(c.cCommand, c.pName, c.cAux1), c.cWant) << int(c.cCommand) << " " << c.pName;
        Close();
    }
    // CROSSED's second sector made to claim file 0 in the drive: 164 when
    // the read reaches it
    Dos2Image drive;
    ASSERT_TRUE(Dos2_Attach(Atari()->pDiskImage, Atari()->lDiskImageSize, &drive));
    std::vector<uint32_t> aChain;
    ASSERT_EQ(Dos2_Chain(drive, 1, &aChain), kDos2Ok);
    uint8_t *pSecond = Dos2_Sector(drive, aChain[1]);
    Dos2_SetLink(pSecond, 0, Dos2_Next(pSecond));
    ASSERT_EQ(Open("D:CROSSED", 4), 1);
    EXPECT_EQ(Read(200), 164);
    EXPECT_EQ(Peek(kIocb1 + 8) | Peek(kIocb1 + 9) << 8, 125) << "the first sector came";
    Close();
    // a damaged file system is read, never written: 163
    EXPECT_EQ(Open("D:NEW", 8), 163);
    EXPECT_EQ(Cio(33, "D:GOOD"), 163);
    EXPECT_EQ(Cio(254, "D:"), 1) << "format makes it sound again";
    EXPECT_EQ(Open("D:NEW", 8), 1);
    EXPECT_EQ(Close(), 1);
}

// A rename's two names: a comma or spaces between them (cc65's rename()
// gives "D:OLD NEW"), a device on the new one or not; on an image and in a
// folder alike. Each row renames the file the row before left.
TEST_F(DiskRequestTest, RenameSeparators) {
    std::vector<uint8_t> aImage = Dos2_BlankImage(720);
    Dos2Image image;
    ASSERT_TRUE(Dos2_Attach(aImage.data(), aImage.size(), &image));
    ASSERT_EQ(Dos2_WriteFile(image, Name("A.TXT"), Bytes("x").data(), 1), kDos2Ok);
    WriteFile("r.atr", aImage);
    ASSERT_EQ(mkdir("f", 0755), 0);
    WriteFile("f/a.txt", Bytes("x"));
    const struct {
        const char *pText;
        uint8_t cWant;
        const char *pNow;  // the file's name afterwards
    } aCases[] = {
        {"D:A.TXT,B.TXT", 1, "D:B.TXT"},
        {"D:B.TXT,D:C.TXT", 1, "D:C.TXT"},
        {"D1:C.TXT,D1:E.TXT", 1, "D:E.TXT"},
        {"D:E.TXT F.TXT", 1, "D:F.TXT"},
        {"D:F.TXT  ,  G", 1, "D:G"},
        {"D:G D2:H.TXT", 1, "D:H.TXT"},
        {"D:H.TXT", 165, "D:H.TXT"},
        {"D:H.TXT,", 165, "D:H.TXT"},
        {"D:H.TXT  ", 165, "D:H.TXT"},
        {"D:H.TXT,,I", 165, "D:H.TXT"},
        {"D:H.TXT I J", 165, "D:H.TXT"},
        {"D:H.TXT,D:", 165, "D:H.TXT"},
        {"D:H.TXT,E:I", 165, "D:H.TXT"},
        {"D:H.TXT;I", 165, "D:H.TXT"},
        {"D:H.TXTI", 165, "D:H.TXT"},
        {"D: H.TXT,I", 165, "D:H.TXT"},
        {"D:,I", 165, "D:H.TXT"},
    };
    for (const char *pDisk : {"r.atr", "f"}) {
        Start(pDisk);
        std::string sBefore = "D:A.TXT";
        for (const auto &c : aCases) {
            EXPECT_EQ(Cio(32, c.pText), c.cWant) << pDisk << " " << c.pText;
            EXPECT_EQ(Open(c.pNow, 4), 1) << pDisk << " " << c.pText;
            Close();
            if (sBefore != c.pNow) {
                EXPECT_EQ(Open(sBefore, 4), 170) << pDisk << " " << c.pText;
                Close();
            }
            sBefore = c.pNow;
        }
    }
    EXPECT_EQ(ReadWholeFile("f/h.txt"), "x");
}

// A file being written on one channel is not written, renamed or deleted
// through another; reading it is fine; after its CLOSE all is allowed.
TEST_F(DiskRequestTest, AFileOpenForWritingIsNotTakenByAnotherChannel) {
    WriteFile("d.atr", Dos2_BlankImage(720));
    Start("d.atr");
    ASSERT_EQ(Open("D:DATA", 8), 1);
    for (int i = 0; i < 300; i++) Memory()[kBuffer + i] = uint8_t(i);
    EXPECT_EQ(Cio(11, "", 0, 300, false), 1);
    // the same file through IOCB 2
    EXPECT_EQ(Cio(3, "D:DATA", 8, 0, true, 2), 167);
    EXPECT_EQ(Cio(3, "D:DATA", 9, 0, true, 2), 167);
    EXPECT_EQ(Cio(33, "D:DATA", 0, 0, true, 2), 167);
    EXPECT_EQ(Cio(32, "D:DATA,OTHER", 0, 0, true, 2), 167);
    EXPECT_EQ(Cio(3, "D:DATA", 4, 0, true, 2), 1) << "reading it";
    EXPECT_EQ(Cio(12, "", 0, 0, true, 2), 1);
    // a RESET frees the IOCBs: the writer is gone and the file free again
    const uint8_t cHandler = Peek(kIocb1);
    Memory()[kIocb1] = 0xFF;
    EXPECT_EQ(Cio(3, "D:DATA", 9, 0, true, 2), 1);
    EXPECT_EQ(Cio(12, "", 0, 0, true, 2), 1);
    Memory()[kIocb1] = cHandler;  // back as CIO left it
    EXPECT_EQ(Close(), 1);
    EXPECT_EQ(Cio(33, "D:DATA"), 1);
    std::string s = ReadWholeFile("d.atr");
    std::vector<uint8_t> a(s.begin(), s.end());
    Dos2Image image;
    ASSERT_TRUE(Dos2_Attach(a.data(), a.size(), &image));
    EXPECT_EQ(Dos2_Check(image), "");
    EXPECT_EQ(Dos2_FreeSectors(image), 707u);
}

// A chain that comes back to a sector it passed (the last sector to the
// first, a sector to itself) or reaches another file's sector: a read, a
// write in update mode and a POINT each stop at the step that meets it with
// DOS's error, having moved the file's bytes at most once. The damage is
// made in the drive after the OPEN, as a program writing sectors could.
TEST_F(DiskRequestTest, ALoopingChainEndsEveryWalk) {
    std::vector<uint8_t> aImage = Dos2_BlankImage(720);
    Dos2Image image;
    ASSERT_TRUE(Dos2_Attach(aImage.data(), aImage.size(), &image));
    const std::vector<uint8_t> aData = Series(250, 1, 0);  // two full sectors: 4 and 5
    ASSERT_EQ(Dos2_WriteFile(image, Name("LOOP"), aData.data(), aData.size()), kDos2Ok);
    ASSERT_EQ(Dos2_WriteFile(image, Name("OTHER"), aData.data(), 1), kDos2Ok);  // sector 6
    const struct {
        const char *pWhat;
        uint32_t lFile, lNext;  // what sector 5 says
        uint8_t cWant;
        uint16_t usMoved;  // bytes a read or write moved
    } aDamage[] = {
        {"last to first", 0, 4, 163, 250},
        {"to itself", 0, 5, 163, 250},
        {"another file's number", 1, 0, 164, 125},
    };
    enum Walk { kRead, kUpdate, kPoint };
    for (const auto &d : aDamage) {
        for (Walk walk : {kRead, kUpdate, kPoint}) {
            const std::string sWhat = std::string(d.pWhat) + " " + "RUP"[walk];
            WriteFile("l.atr", aImage);
            Start("l.atr");
            ASSERT_EQ(Open("D:LOOP", walk == kUpdate ? 12 : 4), 1) << sWhat;
            Dos2Image drive;
            ASSERT_TRUE(Dos2_Attach(Atari()->pDiskImage, Atari()->lDiskImageSize, &drive));
            Dos2_SetLink(Dos2_Sector(drive, 5), d.lFile, d.lNext);
            if (walk == kPoint) {
                // sector 300 is no sector of the file: the walk meets the
                // damage first
                Memory()[kIocb1 + 12] = 300 & 0xFF;
                Memory()[kIocb1 + 13] = 300 >> 8;
                Memory()[kIocb1 + 14] = 0;
                EXPECT_EQ(Cio(37, ""), d.cWant) << sWhat;
            } else {
                EXPECT_EQ(Cio(walk == kRead ? 7 : 11, "", 0, 2000, false), d.cWant) << sWhat;
                EXPECT_EQ(Peek(kIocb1 + 8) | Peek(kIocb1 + 9) << 8, d.usMoved) << sWhat;
            }
            EXPECT_EQ(Close(), walk == kUpdate ? 163 : 1) << "a damaged image is not written";
            EXPECT_TRUE(ReadWholeFile("l.atr") == std::string(aImage.begin(), aImage.end()))
                << sWhat;
        }
    }
}

// A file being written, POINTed back to its start and written past its
// first sector: the writes go on into the file's own next sector, the rest
// of the file stays and no sector is lost.
TEST_F(DiskRequestTest, WritingAfterAPointBackKeepsTheChain) {
    WriteFile("d.atr", Dos2_BlankImage(720));
    Start("d.atr");
    ASSERT_EQ(Open("D:P", 8), 1);
    ASSERT_EQ(Cio(38, ""), 1);  // NOTE: the first sector, byte 0
    const uint8_t aNote[3] = {Peek(kIocb1 + 12), Peek(kIocb1 + 13), Peek(kIocb1 + 14)};
    std::vector<uint8_t> aWant = Series(300, 1, 0);
    for (int i = 0; i < 300; i++) Memory()[kBuffer + i] = aWant[i];
    ASSERT_EQ(Cio(11, "", 0, 300, false), 1);
    for (int i = 0; i < 3; i++) Memory()[kIocb1 + 12 + i] = aNote[i];
    ASSERT_EQ(Cio(37, ""), 1);
    for (int i = 0; i < 130; i++) Memory()[kBuffer + i] = aWant[i] = 0xEE;
    ASSERT_EQ(Cio(11, "", 0, 130, false), 1);
    EXPECT_EQ(Close(), 1);
    std::string s = ReadWholeFile("d.atr");
    std::vector<uint8_t> aAfter(s.begin(), s.end());
    Dos2Image image;
    ASSERT_TRUE(Dos2_Attach(aAfter.data(), aAfter.size(), &image));
    EXPECT_EQ(Dos2_Check(image), "");
    EXPECT_TRUE(ImageFile(aAfter, "P") == std::string(aWant.begin(), aWant.end()));
}

// The host refuses the image's new bytes (here: the file size limit): the
// failed CLOSE or XIO leaves the machine's image as its file still is, so
// the machine reads what is on disk, and a file being written on another
// channel is lost with it (163 to its writes and CLOSE), never reported as
// saved. Afterwards writes work again and the image on disk is sound.
TEST_F(DiskRequestTest, AFailedSaveLeavesTheImageAsItsFile) {
    std::vector<uint8_t> aImage = Dos2_BlankImage(720);
    Dos2Image image;
    ASSERT_TRUE(Dos2_Attach(aImage.data(), aImage.size(), &image));
    ASSERT_EQ(Dos2_WriteFile(image, Name("OLD"), Bytes("old").data(), 3), kDos2Ok);
    WriteFile("d.atr", aImage);
    struct rlimit old;
    ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &old), 0);
    void (*pOldHandler)(int) = signal(SIGXFSZ, SIG_IGN);
    auto Limited = [&](const std::function<uint8_t()> &fn) {
        struct rlimit small = old;
        small.rlim_cur = 50000;  // the image is 92 176 bytes
        EXPECT_EQ(setrlimit(RLIMIT_FSIZE, &small), 0);
        const uint8_t cStatus = fn();
        setrlimit(RLIMIT_FSIZE, &old);
        return cStatus;
    };
    auto SameAsFile = [&] {
        const std::string s = ReadWholeFile("d.atr");
        return s.size() == Atari()->lDiskImageSize &&
               memcmp(s.data(), Atari()->pDiskImage, s.size()) == 0;
    };
    Start("d.atr");
    ASSERT_EQ(Cio(3, "D:OTHER", 8, 0, true, 2), 1);
    for (int i = 0; i < 300; i++) Memory()[kBuffer + i] = uint8_t(i);
    ASSERT_EQ(Cio(11, "", 0, 300, false, 2), 1);
    ASSERT_EQ(Open("D:NEW", 8), 1);
    ASSERT_EQ(Cio(11, "", 0, 300, false), 1);
    EXPECT_EQ(Limited([&] { return Close(); }), 162);
    EXPECT_TRUE(SameAsFile());
    EXPECT_EQ(Open("D:NEW", 4), 170) << "not on disk, so not in the machine";
    Close();
    EXPECT_EQ(Cio(11, "", 0, 10, false, 2), 163) << "OTHER's sectors went with it";
    EXPECT_EQ(Cio(12, "", 0, 0, true, 2), 163) << "and its CLOSE says so";
    EXPECT_EQ(Limited([&] { return Cio(32, "D:OLD,RENAMED"); }), 162);
    EXPECT_TRUE(SameAsFile());
    EXPECT_EQ(Open("D:OLD", 4), 1) << "the rename did not happen";
    Close();
    // the host takes the image again
    ASSERT_EQ(Open("D:NEW", 8), 1);
    ASSERT_EQ(Cio(11, "", 0, 300, false), 1);
    EXPECT_EQ(Close(), 1);
    EXPECT_TRUE(SameAsFile());
    signal(SIGXFSZ, pOldHandler);
    std::string s = ReadWholeFile("d.atr");
    std::vector<uint8_t> aAfter(s.begin(), s.end());
    ASSERT_TRUE(Dos2_Attach(aAfter.data(), aAfter.size(), &image));
    EXPECT_EQ(Dos2_Check(image), "");
    EXPECT_EQ(ImageFile(aAfter, "NEW").size(), 300u);
    EXPECT_EQ(ImageFile(aAfter, "OTHER"), "missing");
}

// An XFD image (sectors without a header) is written back as XFD.
TEST_F(DiskRequestTest, AnXfdImageStaysXfd) {
    const std::vector<uint8_t> aAtr = Dos2_BlankImage(720);
    WriteFile("d.xfd", std::vector<uint8_t>(aAtr.begin() + 16, aAtr.end()));
    Start("d.xfd");
    ASSERT_EQ(Open("D:NOTE.TXT", 8), 1);
    for (int i = 0; i < 5; i++) Memory()[kBuffer + i] = uint8_t("HELLO"[i]);
    EXPECT_EQ(Cio(11, "", 0, 5, false), 1);
    EXPECT_EQ(Close(), 1);
    const std::string s = ReadWholeFile("d.xfd");
    ASSERT_EQ(s.size(), 92160u);
    std::vector<uint8_t> a(aAtr.begin(), aAtr.begin() + 16);
    a.insert(a.end(), s.begin(), s.end());
    EXPECT_EQ(ImageFile(a, "NOTE.TXT"), "HELLO");
}

// One writer per image: while this machine has d.atr in its drive, a
// korvex-run on it (files.c writing through D:) and korvex-disk add find it
// locked, say so and write nothing; this machine's own writes go on.
TEST_F(DiskRequestTest, ASecondProgramDoesNotWriteAnImageInUse) {
    Start(nullptr);
    WriteFile("d.atr", ProgramDisk(720));
    std::string sLine;
    ASSERT_EQ(AtariInsertFile(Context(), "d.atr", kInsertDriveOnly, &sLine), kInsertDone) << sLine;
    const std::string sBefore = ReadWholeFile("d.atr");

    const korvex_test::ProgramRun run = korvex_test::RunProgramHere(
        korvex_test::KorvexRunPath(), {"--frames", "1500", "d.atr"}, 60);
    EXPECT_EQ(run.lStatus, 0) << run.sErr;
    EXPECT_NE(run.sErr.find("d.atr: another program is writing this image"), std::string::npos)
        << run.sErr;
    EXPECT_EQ(ReadWholeFile("d.atr"), sBefore) << "korvex-run wrote the image";

    WriteFile("add.txt", Bytes("added"));
    const korvex_test::ProgramRun add =
        korvex_test::RunProgramHere(korvex_test::KorvexDiskPath(), {"add", "d.atr", "add.txt"}, 30);
    EXPECT_EQ(add.lStatus, 1);
    EXPECT_NE(add.sErr.find("another program is writing this image"), std::string::npos)
        << add.sErr;
    EXPECT_EQ(ReadWholeFile("d.atr"), sBefore) << "korvex-disk wrote the image";

    ASSERT_EQ(Open("D:MINE", 8), 1);
    EXPECT_EQ(Close(), 1);
    std::string s = ReadWholeFile("d.atr");
    std::vector<uint8_t> a(s.begin(), s.end());
    EXPECT_EQ(ImageFile(a, "MINE"), "");
    EXPECT_EQ(ImageFile(a, "SCORE.DAT"), "missing");
}

// The image replaced behind the machine's back (by a program that takes no
// lock): that file is left alone, the machine's disk goes to
// e.korvex-1.atr, one line says so, and later writes go there too.
TEST_F(DiskRequestTest, AnImageChangedBehindTheMachinesBackIsWrittenBeside) {
    WriteFile("e.atr", Dos2_BlankImage(720));
    Start("e.atr");
    std::vector<uint8_t> aOther = Dos2_BlankImage(1040);
    WriteFile("other.atr", aOther);
    ASSERT_EQ(rename("other.atr", "e.atr"), 0);

    testing::internal::CaptureStderr();
    EXPECT_EQ(Open("D:FIRST", 8), 1);
    EXPECT_EQ(Close(), 1);
    const std::string sErr = testing::internal::GetCapturedStderr();
    EXPECT_NE(sErr.find("e.atr: changed by another program"), std::string::npos) << sErr;
    EXPECT_NE(sErr.find("e.korvex-1.atr"), std::string::npos) << sErr;
    EXPECT_EQ(Open("D:SECOND", 8), 1);
    EXPECT_EQ(Close(), 1);

    EXPECT_EQ(ReadWholeFile("e.atr"), std::string(aOther.begin(), aOther.end()));
    std::string s = ReadWholeFile("e.korvex-1.atr");
    std::vector<uint8_t> a(s.begin(), s.end());
    EXPECT_EQ(ImageFile(a, "FIRST"), "");
    EXPECT_EQ(ImageFile(a, "SECOND"), "");
    struct stat st;
    EXPECT_NE(stat("e.korvex-2.atr", &st), 0) << "a second copy";
}

// A symbolic link to an image under -x: the drive's write-back (a sector
// written through DSKINV) and D:'s writes both reach the file it names,
// and the link stays a link.
TEST_F(DiskRequestTest, ALinkToAnImageStaysALinkForTheDriveAndD) {
    ASSERT_EQ(mkdir("real", 0755), 0);
    WriteFile("real/d.atr", Dos2_BlankImage(720));
    ASSERT_EQ(symlink("real/d.atr", "link.atr"), 0);
    Start("link.atr", kAtariFlagFullMachine);
    // sector 720 (no DOS 2.0 file uses it) from $4000, each byte $C3
    uint8_t *m = Memory();
    for (int i = 0; i < 128; i++) m[kBuffer + i] = 0xC3;
    m[0x0301] = 1, m[0x0302] = 'W', m[0x0304] = 0x00, m[0x0305] = 0x40;
    m[0x030A] = 720 & 0xFF, m[0x030B] = 720 >> 8;
    Poke(kStub, {0x20, 0x53, 0xE4, 0x8C, 0xF0, 0x06, 0x4C, 0x06, 0x07});  // JSR DSKINV
    m[kStatus] = 0;
    Context()->usPC = kStub;
    ASSERT_LE(RunUntil([&] { return m[kStatus] != 0; }, 100), 100);
    EXPECT_EQ(m[kStatus], 1);
    RunFrames(60);  // the drive's write-back is due after a second
    ASSERT_EQ(Open("D:NOTE", 8), 1);
    EXPECT_EQ(Close(), 1);

    struct stat st;
    ASSERT_EQ(lstat("link.atr", &st), 0);
    EXPECT_TRUE(S_ISLNK(st.st_mode)) << "the link was replaced by a file";
    std::string s = ReadWholeFile("real/d.atr");
    std::vector<uint8_t> a(s.begin(), s.end());
    ASSERT_EQ(a.size(), 16u + 720 * 128);
    EXPECT_EQ(ImageFile(a, "NOTE"), "");
    EXPECT_EQ(a[16 + 719 * 128], 0xC3) << "the drive's sector";
    EXPECT_EQ(a[16 + 719 * 128 + 127], 0xC3);

    // Put in again, as F11 does: the same file, still this machine's to write.
    std::string sLine;
    ASSERT_EQ(AtariInsertFile(Context(), "link.atr", kInsertDriveOnly, &sLine), kInsertDone);
    ASSERT_EQ(Open("D:AGAIN", 8), 1);
    EXPECT_EQ(Close(), 1);
    ASSERT_EQ(lstat("link.atr", &st), 0);
    EXPECT_TRUE(S_ISLNK(st.st_mode));
    s = ReadWholeFile("real/d.atr");
    a.assign(s.begin(), s.end());
    EXPECT_EQ(ImageFile(a, "AGAIN"), "");
    EXPECT_EQ(ImageFile(a, "NOTE"), "");
}

TEST_F(DiskRequestTest, NoDiskAndDisksWithoutDos) {
    Start(nullptr);
    EXPECT_EQ(Open("D:ANY", 4), 138) << "empty drive";
    EXPECT_EQ(Open("D:*.*", 6), 138);
    WriteFile("raw.atr", korvex_atr::ImageOfSectors({{0, 1, 0, 7, 6, 7, 0x38, 0x60}}, 720));
    Start("raw.atr");
    EXPECT_EQ(Open("D:ANY", 4), 163) << "no DOS 2 file system";
    EXPECT_EQ(Open("D:ANY", 8), 163);
    WriteFile("dd.atr", korvex_atr::ImageOfSectors({{0, 1, 0, 7, 6, 7, 0x38, 0x60}}, 720, 256));
    Start("dd.atr");
    EXPECT_EQ(Open("D:ANY", 4), 163) << "256-byte sectors, no DOS 2 file system yet";
    EXPECT_EQ(Cio(254, "D:"), 1) << "a double-density disk formats as one";
    EXPECT_EQ(Open("D:ANY", 4), 170);
}

// A double-density disk: 253 bytes a sector, the link bytes at its end,
// the file read back through D: and by the reader korvex-disk uses.
TEST_F(DiskRequestTest, DoubleDensityDiskKeepsItsFilesIn253ByteSectors) {
    WriteFile("dd.atr", Dos2_BlankImage(720, 256));
    Start("dd.atr");
    std::string sText;
    for (int i = 0; i < 600; i++) sText += char('0' + i % 10);
    ASSERT_EQ(Open("D:LONG.TXT", 8), 1);
    EXPECT_EQ(Put(sText), 1);
    EXPECT_EQ(Close(), 1);
    ASSERT_EQ(Open("D:LONG.TXT", 4), 1);
    EXPECT_EQ(Read(1000), 136);
    EXPECT_EQ(std::string(reinterpret_cast<const char *>(Memory() + kBuffer), 600), sText);
    Close();
    EXPECT_EQ(Directory(), "  LONG    TXT 003\n704 FREE SECTORS\n");

    std::vector<uint8_t> aAfter = korvex_test::ReadFileBytes("dd.atr");
    Dos2Image image;
    ASSERT_TRUE(Dos2_Attach(aAfter.data(), aAfter.size(), &image));
    EXPECT_EQ(Dos2_Check(image), "");
    std::vector<uint32_t> aChain;
    ASSERT_EQ(Dos2_Chain(image, 0, &aChain), kDos2Ok);
    ASSERT_EQ(aChain.size(), 3u);
    const uint8_t *pFirst = Dos2_Sector(image, aChain[0]);
    EXPECT_EQ(pFirst[255], 253) << "the count in the sector's last byte";
    EXPECT_EQ(uint32_t(pFirst[253] & 3) << 8 | pFirst[254], aChain[1]);
    EXPECT_EQ(pFirst[253] >> 2, 0) << "file number 0";
    EXPECT_EQ(Dos2_Sector(image, aChain[2])[255], 600 - 2 * 253);
}

// The host folder's refused names: separators, "..", absolute names, and
// what is not a regular file directly inside.
TEST_F(DiskRequestTest, RefusedNamesInAFolder) {
    ASSERT_EQ(mkdir("f", 0755), 0);
    ASSERT_EQ(mkdir("f/sub", 0755), 0);
    WriteFile("f/sub/inner.txt", Bytes("inner"));
    WriteFile("outside.txt", Bytes("outside"));
    WriteFile("f/lower.txt", Bytes("lower"));
    ASSERT_EQ(symlink("../outside.txt", "f/link.txt"), 0);
    ASSERT_EQ(mkfifo("f/pipe", 0644), 0);
    Start("f");
    const struct {
        uint8_t cMode;
        const char *pName;
        uint8_t cWant;
    } aCases[] = {
        {4, "D:../OUTSIDE.TXT", 165},
        {4, "D:/ETC/PASSWD", 165},
        {4, "D:SUB/INNER.TXT", 165},
        {4, "D:..", 165},
        {4, "D:.", 165},
        {4, "D:~", 165},
        {8, "D:../X", 165},
        {8, "D:SUB", 165},
        {4, "D:LINK.TXT", 170},
        {4, "D:PIPE", 170},
        {4, "D:SUB", 170},
        {8, "D:LINK.TXT", 165},
        {4, "D:LOWER.TXT", 1},
        {8, "D:PIPE", 165},
    };
    for (const auto &c : aCases) {
        EXPECT_EQ(Open(c.pName, c.cMode), c.cWant) << c.pName;
        Close();
    }
    EXPECT_EQ(ReadWholeFile("outside.txt"), "outside");
    EXPECT_EQ(Cio(254, "D:"), 168) << "a folder is not formatted";
    EXPECT_EQ(Cio(33, "D:*.*"), 1) << "deletes lower.txt, the only file";
    EXPECT_EQ(ReadWholeFile("outside.txt"), "outside");
    EXPECT_EQ(ReadWholeFile("f/sub/inner.txt"), "inner");
    struct stat st;
    EXPECT_EQ(lstat("f/link.txt", &st), 0);
    EXPECT_NE(stat("f/lower.txt", &st), 0);
}

// A host folder takes the later DOSes' names: '_' and a digit anywhere, for
// the files it lists and the names a program opens, creates and renames
// (also across a save state); a DOS 2 disk keeps DOS 2's rule: 165.
TEST_F(DiskRequestTest, UnderscoresInFolderNamesNotOnImages) {
    ASSERT_EQ(mkdir("f", 0755), 0);
    WriteFile("f/en_us.dic", Bytes("words"));
    std::vector<uint8_t> aImage = Dos2_BlankImage(720);
    Dos2Image image;
    ASSERT_TRUE(Dos2_Attach(aImage.data(), aImage.size(), &image));
    ASSERT_EQ(Dos2_WriteFile(image, Name("GOOD"), Bytes("x").data(), 1), kDos2Ok);
    WriteFile("d.atr", aImage);

    Start("f");
    ASSERT_EQ(Open("D:EN_US.DIC", 4), 1);
    EXPECT_EQ(Read(5), 1);
    EXPECT_EQ(std::string(reinterpret_cast<const char *>(Memory() + kBuffer), 5), "words");
    Close();
    ASSERT_EQ(Open("D:MY_FILE.DAT", 8), 1);
    EXPECT_EQ(Put("made"), 1);
    const std::vector<uint8_t> aState = AtariSaveState(Context());
    std::string sError;
    EXPECT_TRUE(AtariLoadState(Context(), aState.data(), aState.size(), &sError)) << sError;
    EXPECT_EQ(Close(), 1);
    EXPECT_EQ(ReadWholeFile("f/my_file.dat"), "made");
    EXPECT_EQ(Cio(32, "D:MY_FILE.DAT,_2ND.D_T"), 1);
    EXPECT_EQ(ReadWholeFile("f/_2nd.d_t"), "made");
    const std::string sListing = Directory();
    EXPECT_NE(sListing.find("  EN_US   DIC 001\n"), std::string::npos) << sListing;
    EXPECT_NE(sListing.find("  _2ND    D_T 001\n"), std::string::npos) << sListing;
    for (const char *pName : {"D:_/X", "D:A_.._", "D:._", "D:A-B", "D:NINE_CHAR"}) {
        EXPECT_EQ(Open(pName, 8), 165) << pName;
        Close();
    }

    Start("d.atr");
    EXPECT_EQ(Open("D:EN_US.DIC", 4), 165);
    Close();
    EXPECT_EQ(Open("D:MY_FILE.DAT", 8), 165);
    Close();
    EXPECT_EQ(Open("D:1ST", 8), 165);
    Close();
    EXPECT_EQ(Cio(32, "D:GOOD,MY_GOOD"), 165);
    EXPECT_EQ(Open("D:GOOD", 4), 1);
    Close();
}

// XIO 40: INIT calls as their segments load, RUN after the whole file, its
// RTS back to the caller with status 1; page 6 is left alone; 20 KB load in
// well under a second of machine time.
TEST_F(DiskRequestTest, BinaryLoadCallsInitThenRun) {
    // init at $3000: INC $3020; RTS. run at $3010: LDA $3020; STA $3021; RTS.
    std::vector<uint8_t> aXex = {
        0xFF, 0xFF, 0x00, 0x30, 0x05, 0x30, 0xEE, 0x20, 0x30, 0x60, 0x00, 0x00,  // 6 bytes
        0xE2, 0x02, 0xE3, 0x02, 0x00, 0x30,                                      // INITAD
        0xE2, 0x02, 0xE3, 0x02, 0x00, 0x30,  // again: a second call
        0xFF, 0xFF, 0x10, 0x30, 0x16, 0x30, 0xAD, 0x20, 0x30, 0x8D, 0x21, 0x30, 0x60,  // 7 bytes
        0xE0, 0x02, 0xE1, 0x02, 0x10, 0x30};                                           // RUNAD
    // then 20 000 bytes at $4000-$8E1F: RUN waits for the whole file
    for (uint8_t c : {0x00, 0x40, 0x1F, 0x8E}) aXex.push_back(c);
    for (int i = 0; i < 20000; i++) aXex.push_back(uint8_t(i));
    ASSERT_EQ(mkdir("f", 0755), 0);
    WriteFile("f/run.xex", aXex);
    Start("f");
    for (int i = 0; i < 0xF0; i++) Memory()[0x0600 + i] = uint8_t(i ^ 0xA5);
    const uint64_t llBefore = Atari()->llClock;
    EXPECT_EQ(Cio(40, "D:RUN.XEX"), 1);
    EXPECT_LT(Atari()->llClock - llBefore, uint64_t(kCyclesPerFrame) * 10) << "under 0.2 s";
    EXPECT_EQ(Peek(0x3020), 2) << "two INIT calls";
    EXPECT_EQ(Peek(0x3021), 2) << "RUN after them";
    EXPECT_EQ(Peek(0x4000 + 19999), uint8_t(19999));
    for (int i = 0; i < 0xF0; i++) ASSERT_EQ(Peek(uint16_t(0x0600 + i)), uint8_t(i ^ 0xA5)) << i;
    EXPECT_EQ(Peek(0x0350), 0xFF) << "IOCB 1 closed again";
}

// Records: PUT RECORD stops at the buffer's EOL or adds one, GET RECORD
// stops at the EOL or answers 137 when the buffer is too short; and the
// handler's PUT entry called straight (ICPTL/H + 1, as BASIC does) outside
// any CIO call.
TEST_F(DiskRequestTest, RecordsAndTheDirectPutEntry) {
    ASSERT_EQ(mkdir("f", 0755), 0);
    Start("f");
    ASSERT_EQ(Open("D:REC.TXT", 8), 1);
    const std::string sFirst = "LINE ONE\x9BNOT THIS";
    for (size_t i = 0; i < sFirst.size(); i++) Memory()[kBuffer + i] = uint8_t(sFirst[i]);
    EXPECT_EQ(Cio(9, "", 0, uint16_t(sFirst.size()), false), 1);
    EXPECT_EQ(Peek(kIocb1 + 8), 9) << "up to the EOL";
    for (size_t i = 0; i < 3; i++) Memory()[kBuffer + i] = uint8_t("TWO"[i]);
    EXPECT_EQ(Cio(9, "", 0, 3, false), 1);
    // LDX #$10; LDA ICPTH,X; PHA; LDA ICPTL,X; PHA; LDA #'Z'; RTS (into the
    // handler, which returns to the JSR's caller); STY $06F0
    Poke(0x0760, {0xA2, 0x10, 0xBD, 0x47, 0x03, 0x48, 0xBD, 0x46, 0x03, 0x48, 0xA9, 'Z', 0x60});
    Poke(kStub, {0x20, 0x60, 0x07, 0x8C, 0xF0, 0x06, 0x4C, 0x06, 0x07});
    // Only CIOBLK tells a PUT inside CIO's loop: neither what a failed boot
    // leaves in BOOTWHY ($026A) nor a stale length in the zero-page IOCB
    // makes the direct PUT move a block.
    Memory()[0x026A] = 1;
    Memory()[0x0028] = 5;
    Memory()[kStatus] = 0;
    Context()->usPC = kStub;
    RunUntil([&] { return Peek(kStatus) != 0; }, 50);
    EXPECT_EQ(Peek(kStatus), 1);
    EXPECT_EQ(Close(), 1);
    EXPECT_EQ(ReadWholeFile("f/rec.txt"), "LINE ONE\x9BTWO\x9BZ");

    ASSERT_EQ(Open("D:REC.TXT", 4), 1);
    EXPECT_EQ(Cio(5, "", 0, 4, false), 137) << "truncated record";
    EXPECT_EQ(Peek(kIocb1 + 8), 4);
    EXPECT_EQ(Cio(5, "", 0, 40, false), 1);
    EXPECT_EQ(Peek(kIocb1 + 8), 4);
    EXPECT_EQ(std::string(reinterpret_cast<const char *>(Memory() + kBuffer), 4), "TWO\x9B");
    EXPECT_EQ(Cio(7, "", 0, 10, false), 136) << "one byte left, then the end";
    EXPECT_EQ(Peek(kIocb1 + 8), 1);
    EXPECT_EQ(Peek(kBuffer), 'Z');
    EXPECT_EQ(Close(), 1);
}

// The monitor's F lists D:, L loads and runs a program and says why not.
TEST_F(DiskRequestTest, MonitorListsAndRunsFiles) {
    ASSERT_EQ(mkdir("f", 0755), 0);
    // $3000: LDA #$77; STA $0600; RTS, run address $3000
    WriteFile("f/mark.xex", {0xFF, 0xFF, 0x00, 0x30, 0x05, 0x30, 0xA9, 0x77, 0x8D, 0x00, 0x06, 0x60,
                             0xE0, 0x02, 0xE1, 0x02, 0x00, 0x30});
    WriteFile("f/notes.txt", Series(300, 1, 0));
    Start("f");
    Type("F\n");
    EXPECT_LE(RunUntilScreenHas("999 FREE SECTORS", 200), 200) << ScreenText();
    EXPECT_TRUE(ScreenHas("  MARK    XEX 001\n")) << ScreenText();
    EXPECT_TRUE(ScreenHas("  NOTES   TXT 003\n")) << ScreenText();
    Type("L D:NOPE\n");
    EXPECT_LE(RunUntilScreenHas("ERROR 170", 200), 200) << ScreenText();
    Type("L D:MARK.XEX\n");
    EXPECT_LE(RunUntil([&] { return Peek(0x0600) == 0x77; }, 200), 200) << ScreenText();
    Type("F D:N*\n");
    EXPECT_LE(RunUntil([&] { return ScreenLines().size() > 0 && ScreenHas(">F D:N*"); }, 200), 200);
    RunFrames(20);
    EXPECT_FALSE(ScreenText().find("MARK    XEX") > ScreenText().find(">F D:N*")) << ScreenText();
}

// A folder file with a second hard link shares its bytes and permission
// bits with a name elsewhere (here outside the folder): it lists as
// locked, reads, and answers 144 to every change; the outside file keeps
// its bits.
TEST_F(DiskRequestTest, AHardLinkedFileIsReadOnly) {
    ASSERT_EQ(mkdir("f", 0755), 0);
    WriteFile("outside.txt", Bytes("outside"));
    ASSERT_EQ(chmod("outside.txt", 0644), 0);
    ASSERT_EQ(link("outside.txt", "f/shared.txt"), 0);
    Start("f");
    EXPECT_EQ(Directory(), "* SHARED  TXT 001\n999 FREE SECTORS\n");
    EXPECT_EQ(Open("D:SHARED.TXT", 4), 1);
    EXPECT_EQ(Read(20), 136);
    EXPECT_EQ(std::string(reinterpret_cast<const char *>(Memory() + kBuffer), 7), "outside");
    Close();
    const struct {
        uint8_t cCommand, cAux1;
        const char *pName;
    } aChanges[] = {
        {3, 8, "D:SHARED.TXT"},           {3, 9, "D:SHARED.TXT"},  {3, 12, "D:SHARED.TXT"},
        {35, 0, "D:SHARED.TXT"},          {36, 0, "D:SHARED.TXT"}, {33, 0, "D:SHARED.TXT"},
        {32, 0, "D:SHARED.TXT,MINE.TXT"},
    };
    for (const auto &c : aChanges) {
        EXPECT_EQ(Cio(c.cCommand, c.pName, c.cAux1), 144) << int(c.cCommand) << " " << c.pName;
        Close();
    }
    struct stat st;
    ASSERT_EQ(stat("outside.txt", &st), 0);
    EXPECT_EQ(st.st_mode & 07777, 0644u);
    EXPECT_EQ(st.st_nlink, 2u);
    EXPECT_EQ(ReadWholeFile("outside.txt"), "outside");
}

// GAME.DAT, Game.Dat and game.dat are all D:GAME.DAT: it lists once, reads
// the first in byte order, and no change picks one of them; a file the
// machine writes goes to the host name it opened or made, never to a
// case-alike that came meanwhile.
TEST_F(DiskRequestTest, CaseAlikeHostNames) {
    ASSERT_EQ(mkdir("f", 0755), 0);
    WriteFile("f/GAME.DAT", Bytes("upper"));
    WriteFile("f/Game.Dat", Bytes("mixed"));
    WriteFile("f/game.dat", Bytes("lower"));
    WriteFile("f/other.dat", Bytes("other"));
    Start("f");
    EXPECT_EQ(Directory(), "* GAME    DAT 001\n  OTHER   DAT 001\n999 FREE SECTORS\n");
    EXPECT_EQ(Open("D:GAME.DAT", 4), 1);
    Read(20);
    EXPECT_EQ(std::string(reinterpret_cast<const char *>(Memory() + kBuffer), 5), "upper");
    Close();
    const struct {
        uint8_t cCommand, cAux1;
        const char *pName;
        uint8_t cWant;
    } aChanges[] = {
        {33, 0, "D:GAME.DAT", 144},         {33, 0, "D:*.DAT", 144},
        {32, 0, "D:GAME.DAT,NEW.DAT", 144}, {32, 0, "D:OTHER.DAT,GAME.DAT", 165},
        {35, 0, "D:GAME.DAT", 144},         {36, 0, "D:GAME.DAT", 144},
        {3, 8, "D:GAME.DAT", 144},          {3, 9, "D:GAME.DAT", 144},
        {3, 12, "D:GAME.DAT", 144},
    };
    for (const auto &c : aChanges) {
        EXPECT_EQ(Cio(c.cCommand, c.pName, c.cAux1), c.cWant) << int(c.cCommand) << " " << c.pName;
        Close();
    }
    EXPECT_EQ(ReadWholeFile("f/GAME.DAT"), "upper");
    EXPECT_EQ(ReadWholeFile("f/Game.Dat"), "mixed");
    EXPECT_EQ(ReadWholeFile("f/game.dat"), "lower");
    EXPECT_EQ(ReadWholeFile("f/other.dat"), "other");

    // The machine's own file: Score.Dat stays Score.Dat.
    WriteFile("f/Score.Dat", Bytes("old"));
    ASSERT_EQ(Open("D:SCORE.DAT", 8), 1);
    EXPECT_EQ(Put("new"), 1);
    EXPECT_EQ(Close(), 1);
    EXPECT_EQ(ReadWholeFile("f/Score.Dat"), "new");
    struct stat st;
    EXPECT_NE(stat("f/score.dat", &st), 0);

    // A new file whose case-alike the host makes while it is open, and an
    // old one the same: the host's file stays, the machine's goes beside.
    testing::internal::CaptureStderr();
    ASSERT_EQ(Open("D:NEW.TXT", 8), 1);
    EXPECT_EQ(Put("machine"), 1);
    WriteFile("f/NEW.TXT", Bytes("host"));
    EXPECT_EQ(Close(), 144);
    ASSERT_EQ(Open("D:OTHER.DAT", 9), 1);
    EXPECT_EQ(Put("+"), 1);
    WriteFile("f/OTHER.DAT", Bytes("host"));
    EXPECT_EQ(Close(), 144);
    const std::string sErr = testing::internal::GetCapturedStderr();
    EXPECT_EQ(ReadWholeFile("f/NEW.TXT"), "host");
    EXPECT_NE(stat("f/new.txt", &st), 0);
    EXPECT_EQ(ReadWholeFile("f/new.korvex-1.txt"), "machine");
    EXPECT_EQ(ReadWholeFile("f/other.dat"), "other");
    EXPECT_EQ(ReadWholeFile("f/other.korvex-1.dat"), "other+");
    EXPECT_NE(sErr.find("kept beside it as new.korvex-1.txt\n"), std::string::npos) << sErr;
    EXPECT_NE(sErr.find("kept beside it as other.korvex-1.dat\n"), std::string::npos) << sErr;
}

// A folder file open for output is locked while its channel is open: a
// file another program has locked answers 144 at OPEN (reading it is
// fine), one another channel writes 167, and while the machine writes
// one, another program cannot take the lock.
TEST_F(DiskRequestTest, OneWriterPerFolderFile) {
    ASSERT_EQ(mkdir("f", 0755), 0);
    WriteFile("f/data.txt", Bytes("data"));
    Start("f");
    const int lOther = open("f/data.txt", O_RDONLY | O_CLOEXEC);
    ASSERT_GE(lOther, 0);
    ASSERT_EQ(flock(lOther, LOCK_EX | LOCK_NB), 0);
    for (uint8_t cMode : {8, 9, 12, 13}) {
        EXPECT_EQ(Open("D:DATA.TXT", cMode), 144) << int(cMode);
        Close();
    }
    EXPECT_EQ(Open("D:DATA.TXT", 4), 1);
    Close();
    ASSERT_EQ(flock(lOther, LOCK_UN), 0);

    ASSERT_EQ(Open("D:DATA.TXT", 9), 1);
    EXPECT_EQ(flock(lOther, LOCK_EX | LOCK_NB), -1) << "the machine holds it";
    EXPECT_EQ(Cio(3, "D:DATA.TXT", 8, 0, true, 2), 167);
    Cio(12, "", 0, 0, true, 2);
    EXPECT_EQ(Cio(33, "D:DATA.TXT", 0, 0, true, 2), 167);
    EXPECT_EQ(Put("+"), 1);
    EXPECT_EQ(Close(), 1);
    EXPECT_EQ(ReadWholeFile("f/data.txt"), "data+");
    EXPECT_EQ(flock(lOther, LOCK_EX | LOCK_NB), 0) << "released at the CLOSE";
    close(lOther);
}

// A folder file changed behind the channel's back (another program wrote
// it in place) is not overwritten at the CLOSE: the machine's version goes
// to a new file beside it, a line says where, and the CLOSE answers 144.
TEST_F(DiskRequestTest, AFolderFileChangedMeanwhileIsWrittenBeside) {
    ASSERT_EQ(mkdir("f", 0755), 0);
    WriteFile("f/log.txt", Bytes("one"));
    Start("f");
    ASSERT_EQ(Open("D:LOG.TXT", 9), 1);
    EXPECT_EQ(Put("two"), 1);
    WriteFile("f/log.txt", Bytes("edited"));
    testing::internal::CaptureStderr();
    EXPECT_EQ(Close(), 144);
    const std::string sErr = testing::internal::GetCapturedStderr();
    EXPECT_EQ(ReadWholeFile("f/log.txt"), "edited");
    EXPECT_EQ(ReadWholeFile("f/log.korvex-1.txt"), "onetwo");
    EXPECT_EQ(std::count(sErr.begin(), sErr.end(), '\n'), 1) << sErr;
    EXPECT_NE(sErr.find("log.txt: changed while D:LOG.TXT was open for writing; the program's "
                        "version is kept beside it as log.korvex-1.txt"),
              std::string::npos)
        << sErr;
    EXPECT_EQ(Directory(), "  LOG     TXT 001\n999 FREE SECTORS\n") << "the copy is no DOS name";
}

// The state of the machine as it runs now with its D: section given in the
// layout of format version 1 (host names) or 2 (DOS names), sealed again:
// what a hand-made state can hold.
std::vector<uint8_t> StateWithDosSection(_6502_Context *pContext, uint32_t lVersion,
                                         const std::string &sHostName, const char *pDosName) {
    std::vector<uint8_t> a = AtariSaveState(pContext);
    const AtariDosDevice *pDos = pContext->pAtari->pDosDevice;
    StateWriter dos;
    dos.Bool(pDos->bInstalled);
    for (const AtariDosChannel &c : pDos->aChannels) {
        dos.U8(c.cMode);
        dos.Bool(c.bFolder);
        dos.U8(c.cFile);
        dos.U16(c.usSector);
        dos.U8(c.cByte);
        dos.Block(c.aData.data(), c.aData.size());
        dos.U32(c.lPosition);
        dos.Bool(c.bChanged);
        if (lVersion == 1) {
            dos.Text(c.bFolder ? sHostName : "");
        } else {
            uint8_t aName[11] = {};
            if (c.bFolder) memcpy(aName, pDosName, 11);
            dos.Bytes(aName, 11);
        }
    }
    dos.U32(uint32_t(pDos->aLoads.size()));
    for (const AtariDosLoad &load : pDos->aLoads) {
        dos.Block(load.aFile.data(), load.aFile.size());
        dos.U32(load.lPosition);
        dos.Bytes(load.aCioState, sizeof load.aCioState);
        dos.U8(load.cStatus);
        dos.Bool(load.bRun);
    }
    // the sections: a tag and a 32-bit length before each
    auto U32At = [&](size_t p) {
        return uint32_t(a[p] | a[p + 1] << 8 | a[p + 2] << 16 | uint32_t(a[p + 3]) << 24);
    };
    auto PutU32 = [&](size_t p, uint64_t l) {
        for (int i = 0; i < 4; i++) a[p + size_t(i)] = uint8_t(l >> (8 * i));
    };
    size_t p = kSaveStateHeaderBytes;
    while (p + 8 <= a.size() && memcmp(&a[p], "DOS ", 4) != 0) p += 8 + U32At(p + 4);
    EXPECT_LT(p + 8, a.size()) << "no D: section";
    const size_t lOld = U32At(p + 4);
    a.erase(a.begin() + long(p + 8), a.begin() + long(p + 8 + lOld));
    a.insert(a.begin() + long(p + 8), dos.aBytes.begin(), dos.aBytes.end());
    PutU32(p + 4, dos.aBytes.size());
    PutU32(8, lVersion);
    PutU32(16, a.size() - kSaveStateHeaderBytes);
    PutU32(20, 0);
    PutU32(24, AtariCrc32(a.data() + kSaveStateHeaderBytes, a.size() - kSaveStateHeaderBytes));
    return a;
}

// A state names no host file: a forged one naming .bashrc or a name with
// control bytes is refused whole (one line, the machine as it was) and
// nothing in the folder is touched; a channel comes back by its DOS name,
// mapped in the folder served now as an OPEN maps it, and an old state's
// host name must be the one that gives.
TEST_F(DiskRequestTest, StatesCarryNoHostNames) {
    ASSERT_EQ(mkdir("f", 0755), 0);
    WriteFile("f/.bashrc", Bytes("rc"));
    WriteFile("secret", Bytes("secret"));
    Start("f");
    ASSERT_EQ(Open("D:NOTES.TXT", 8), 1);
    EXPECT_EQ(Put("saved"), 1);
    const struct {
        uint32_t lVersion;
        const char *pHostName, *pDosName;
        std::vector<const char *> aAlso;  // host files made before the load
        bool bLoads;
    } aCases[] = {
        {1, ".bashrc", nullptr, {}, false},
        {1, "a\n\x1b[2J", nullptr, {}, false},
        {1, "../secret", nullptr, {}, false},
        {1, "NOTES.TXT", nullptr, {}, false},  // the folder would make notes.txt
        {1, "notes.txt", nullptr, {}, true},
        {2, "", ".BASHRC    ", {}, false},
        {2, "", "../SECRET  ", {}, false},
        {2, "", "NOTES   TXT", {"f/NOTES.TXT"}, true},
        {2, "", "NOTES   TXT", {"f/NOTES.TXT", "f/Notes.txt"}, false},  // read only now
        {2, "", "NOTES   TXT", {}, true},
    };
    for (const auto &c : aCases) {
        SCOPED_TRACE(std::to_string(c.lVersion) + " " + c.pHostName +
                     (c.pDosName ? c.pDosName : ""));
        const std::vector<uint8_t> aForged =
            StateWithDosSection(Context(), c.lVersion, c.pHostName, c.pDosName);
        for (const char *p : c.aAlso) WriteFile(p, Bytes("host"));
        const std::vector<uint8_t> aBefore = AtariSaveState(Context());
        std::string sError;
        EXPECT_EQ(AtariLoadState(Context(), aForged.data(), aForged.size(), &sError), c.bLoads)
            << sError;
        if (!c.bLoads) {
            EXPECT_EQ(sError.find('\n'), std::string::npos) << sError;
            EXPECT_EQ(AtariSaveState(Context()), aBefore) << "the machine as it was";
        }
        // The CLOSE writes the resumed channel's file (an existing NOTES.TXT
        // if one is there), or the machine's own new notes.txt; with two
        // case-alikes it goes beside.
        const bool bBeside = c.aAlso.size() > 1;
        EXPECT_EQ(Close(), bBeside ? 144 : 1);
        EXPECT_EQ(ReadWholeFile(bBeside           ? "f/notes.korvex-1.txt"
                                : c.aAlso.empty() ? "f/notes.txt"
                                                  : "f/NOTES.TXT"),
                  "saved");
        EXPECT_EQ(ReadWholeFile("f/.bashrc"), "rc");
        EXPECT_EQ(ReadWholeFile("secret"), "secret");
        // as it was before the case, the channel open again
        for (const char *p : {"f/notes.txt", "f/NOTES.TXT", "f/Notes.txt", "f/notes.korvex-1.txt"})
            unlink(p);
        ASSERT_EQ(Open("D:NOTES.TXT", 8), 1);
        ASSERT_EQ(Put("saved"), 1);
    }
    Close();
}

}  // namespace
