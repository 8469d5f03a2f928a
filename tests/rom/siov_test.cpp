// SIOV of the built-in system ROM against the serial disk drive: a sector
// read, a NAK for a sector past the image, a status request, and the
// time-out when no drive answers.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "support/atr_image.h"
#include "support/builtin_rom_fixture.h"
#include "support/test_programs.h"

namespace {

using korvex_test::BootDisk;
using korvex_test::BuiltinRomTest;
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

}  // namespace
