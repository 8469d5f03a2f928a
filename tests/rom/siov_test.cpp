// SIOV of the built-in system ROM against the serial disk drive: a sector
// read, a NAK for a sector past the image, a status request, and the
// time-out when no drive answers; with the full machine, sector writes read
// back, a format checked byte by byte in the image file, and a read-only
// image refused as write-protected.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <cstring>
#include <string>
#include <vector>

#include "media/atr_image.h"
#include "support/builtin_rom_fixture.h"
#include "support/run_program.h"
#include "support/test_programs.h"

namespace {

using korvex_test::BootDisk;
using korvex_test::BuiltinRomTest;
using korvex_test::ReadWholeFile;
using korvex_test::WriteFile;

// Boot code (programs/boot_siov.s): read sector 5 to $4000, sector 900
// (past the image) to $4100, status to $4200; the three results to
// $0600-$0602, then $0603 = 1.
std::vector<uint8_t> SioDisk(bool bDiskPresentByte) {
    std::vector<uint8_t> aImage = BootDisk("boot_siov.bin", 20);
    if (aImage.empty()) return aImage;
    const size_t lSector5 = korvex_atr::kHeaderBytes + 4 * 128;
    for (size_t i = 0; i < 128; i++) aImage[lSector5 + i] = uint8_t(i ^ 0x5A);
    if (!bDiskPresentByte) aImage[0] = 0;  // the drive then answers no status request
    return aImage;
}

TEST_F(BuiltinRomTest, SiovReadsASectorNaksAMissingOneAndTimesOutWithoutDisk) {
    WriteFile("sio.atr", SioDisk(true));
    Start(0, "sio.atr");
    ASSERT_LE(RunUntil([&] { return Peek(0x603) == 1; }, 200), 200);
    EXPECT_EQ(Peek(0x600), 1);  // sector 5 read
    for (int i = 0; i < 128; i++) ASSERT_EQ(Peek(uint16_t(0x4000 + i)), uint8_t(i ^ 0x5A)) << i;
    EXPECT_EQ(Peek(0x601), 139);    // refused: NAK
    EXPECT_EQ(Peek(0x602), 1);      // status answered
    EXPECT_EQ(Peek(0x4200), 0x10);  // 128-byte sectors
    EXPECT_EQ(Peek(0x303), 1);      // DSTATS
    EXPECT_EQ(Peek(0x42), 0);       // CRITIC back to 0
}

TEST_F(BuiltinRomTest, SiovStatusWithoutDiskTimesOut) {
    // The image without its disk byte is no file the machine takes: the
    // drive gets it directly.
    const std::vector<uint8_t> aImage = SioDisk(false);
    Start();
    memcpy(Atari()->pDiskImage, aImage.data(), aImage.size());
    Atari()->lDiskImageSize = uint32_t(aImage.size());
    // 2 x 14 command frames, each waiting at most 2 VBIs for the ACK.
    const int lFrames = RunUntil([&] { return Peek(0x603) == 1; }, 200);
    ASSERT_LE(lFrames, 200);
    EXPECT_EQ(Peek(0x600), 1);
    EXPECT_EQ(Peek(0x601), 139);
    EXPECT_EQ(Peek(0x602), 138);  // no answer: time-out
    EXPECT_EQ(Peek(0x303), 138);
}

// programs/boot_write.s: write sector 5 ($4000, i EOR $A5), put sector 6
// ($4080, i + 1), read both back to $4100 / $4180, status, write sector 900;
// results at $0600-$0605, $0606 = 1 when done.
constexpr size_t kSector5 = korvex_atr::kHeaderBytes + 4 * 128;
constexpr size_t kSector6 = kSector5 + 128;

std::vector<uint8_t> FileBytes(const char *pName) {
    const std::string s = ReadWholeFile(pName);
    return std::vector<uint8_t>(s.begin(), s.end());
}

// The image goes back in the file's own form: an XFD file without the
// ATR header.
TEST_F(BuiltinRomTest, FullMachineWritesSectorsThatReadBackAndReachTheFile) {
    for (const bool bXfd : {false, true}) {
        SCOPED_TRACE(bXfd ? "XFD" : "ATR");
        const std::vector<uint8_t> aDisk = BootDisk("boot_write.bin", 720);
        ASSERT_FALSE(aDisk.empty());
        const size_t lSkip = bXfd ? korvex_atr::kHeaderBytes : 0;
        const char *pName = bXfd ? "write.xfd" : "write.atr";
        const std::vector<uint8_t> aFile(aDisk.begin() + long(lSkip), aDisk.end());
        WriteFile(pName, aFile);
        Start(kAtariFlagFullMachine, pName);
        ASSERT_LE(RunUntil([&] { return Peek(0x606) == 1; }, 300), 300);
        EXPECT_EQ(Peek(0x600), 1) << "write";
        EXPECT_EQ(Peek(0x601), 1) << "put";
        EXPECT_EQ(Peek(0x602), 1) << "read of sector 5";
        EXPECT_EQ(Peek(0x603), 1) << "read of sector 6";
        EXPECT_EQ(Peek(0x604), 1) << "status";
        EXPECT_EQ(Peek(0x605), 139) << "write past the image: NAK";
        for (int i = 0; i < 128; i++) {
            ASSERT_EQ(Peek(uint16_t(0x4100 + i)), uint8_t(i ^ 0xA5)) << i;
            ASSERT_EQ(Peek(uint16_t(0x4180 + i)), uint8_t(i + 1)) << i;
        }
        EXPECT_EQ(Peek(0x2EA), 0x10) << "status byte 0: not write-protected";
        EXPECT_EQ(Peek(0x2EB), 0xFF) << "status byte 1: nothing to report";

        // The file changes only when its second has passed, and then whole.
        std::vector<uint8_t> aExpected = aDisk;
        for (size_t i = 0; i < 128; i++) {
            aExpected[kSector5 + i] = uint8_t(i ^ 0xA5);
            aExpected[kSector6 + i] = uint8_t(i + 1);
        }
        aExpected.erase(aExpected.begin(), aExpected.begin() + long(lSkip));
        EXPECT_EQ(FileBytes(pName), aFile) << "written back before its second";
        RunFrames(50);
        EXPECT_EQ(FileBytes(pName), aExpected);
    }
}

TEST_F(BuiltinRomTest, FullMachineWritesAreWrittenBackAtShutDown) {
    const std::vector<uint8_t> aDisk = BootDisk("boot_write.bin", 20);
    ASSERT_FALSE(aDisk.empty());
    WriteFile("write.atr", aDisk);
    Start(kAtariFlagFullMachine, "write.atr");
    ASSERT_LE(RunUntil([&] { return Peek(0x606) == 1; }, 300), 300);
    EXPECT_EQ(FileBytes("write.atr"), aDisk);
    OpenMachineQuietly(0, nullptr);  // the machine before is shut down first
    const std::vector<uint8_t> aFile = FileBytes("write.atr");
    ASSERT_EQ(aFile.size(), aDisk.size());
    for (size_t i = 0; i < 128; i++) ASSERT_EQ(aFile[kSector5 + i], uint8_t(i ^ 0xA5)) << i;
}

TEST_F(BuiltinRomTest, ReadOnlyImageIsWriteProtectedAndStaysAsItWas) {
    const std::vector<uint8_t> aDisk = BootDisk("boot_write.bin", 20);
    ASSERT_FALSE(aDisk.empty());
    WriteFile("locked.atr", aDisk);
    ASSERT_EQ(chmod("locked.atr", 0444), 0);
    Start(kAtariFlagFullMachine, "locked.atr");
    ASSERT_LE(RunUntil([&] { return Peek(0x606) == 1; }, 300), 300);
    EXPECT_EQ(Peek(0x600), 144) << "write: the drive answers ERROR";
    EXPECT_EQ(Peek(0x601), 144) << "put";
    EXPECT_EQ(Peek(0x602), 1);
    EXPECT_EQ(Peek(0x604), 1);
    EXPECT_EQ(Peek(0x2EA), 0x18) << "status byte 0 bit 3: write-protected";
    EXPECT_EQ(Peek(0x2EB), 0xBF) << "status byte 1 bit 6 clear: write-protected";
    for (int i = 0; i < 128; i++) {
        ASSERT_EQ(Peek(uint16_t(0x4100 + i)), aDisk[kSector5 + size_t(i)]) << i;
    }
    RunFrames(60);
    OpenMachineQuietly(0, nullptr);
    EXPECT_EQ(FileBytes("locked.atr"), aDisk);
}

// Format empties every sector: the file is its header and zeros.
TEST_F(BuiltinRomTest, FullMachineFormatLeavesTheHeaderAndZeros) {
    const std::vector<uint8_t> aDisk = BootDisk("boot_format.bin", 40);
    ASSERT_FALSE(aDisk.empty());
    WriteFile("format.atr", aDisk);
    Start(kAtariFlagFullMachine, "format.atr");
    ASSERT_LE(RunUntil([&] { return Peek(0x602) == 1; }, 300), 300);
    EXPECT_EQ(Peek(0x600), 1) << "format";
    EXPECT_EQ(Peek(0x601), 1) << "status";
    EXPECT_EQ(Peek(0x4000), 0xFF) << "no bad sectors: the list ends at once";
    EXPECT_EQ(Peek(0x4001), 0xFF);
    RunFrames(50);
    const std::vector<uint8_t> aFile = FileBytes("format.atr");
    ASSERT_EQ(aFile.size(), aDisk.size());
    for (size_t i = 0; i < aFile.size(); i++) {
        const uint8_t cWanted = i < korvex_atr::kHeaderBytes ? aDisk[i] : 0;
        ASSERT_EQ(aFile[i], cWanted) << "byte " << i;
    }
}

// Without the full machine the drive stays the design's: writes go nowhere
// and time out; the file is untouched.
TEST_F(BuiltinRomTest, DesignMachineDriveDoesNotWrite) {
    const std::vector<uint8_t> aDisk = BootDisk("boot_write.bin", 20);
    ASSERT_FALSE(aDisk.empty());
    WriteFile("write.atr", aDisk);
    Start(0, "write.atr");
    testing::internal::CaptureStdout();
    ASSERT_LE(RunUntil([&] { return Peek(0x606) == 1; }, 2000), 2000);
    const std::string sOut = testing::internal::GetCapturedStdout();
    EXPECT_NE(sOut.find("Unsupported SIO command $57!"), std::string::npos) << sOut;
    EXPECT_EQ(Peek(0x600), 138);
    EXPECT_EQ(Peek(0x601), 138);
    EXPECT_EQ(Peek(0x602), 1);
    EXPECT_EQ(Peek(0x2EA), 0x10);
    EXPECT_EQ(Peek(0x2EB), 0x00) << "the design's status byte 1";
    OpenMachineQuietly(0, nullptr);
    EXPECT_EQ(FileBytes("write.atr"), aDisk);
}

}  // namespace
