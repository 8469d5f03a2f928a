// The full machine's drive on an ATX disk, seen by a program on the
// built-in ROM that reads sectors through SIOV and times each read in
// frames (programs/boot_atx.s): a sector read again waits a turn of the
// disk where the next one along the track comes soon; a checksum error, a
// long sector and a sector without data answer ERROR (144) with the
// controller's status in the status command; a missing sector is given up
// after turns of the disk; duplicate copies come in turn; weak bytes read
// differently each time; a deleted-data mark reads well but shows in the
// status. The design's machine reads the same disk's plain sectors.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "chips/atx_drive.h"
#include "devices/program_file.h"
#include "machine/atari.h"
#include "support/builtin_rom_fixture.h"
#include "support/disk_formats.h"
#include "support/test_programs.h"

namespace {

using korvex_test::AtxSector;
using korvex_test::BuiltinRomTest;

std::vector<uint8_t> Filled(uint8_t c) { return std::vector<uint8_t>(128, c); }

// Track 0: the boot program in sectors 1-3. Track 1 (sectors 19-36),
// angles in 8 us units (26 042 a turn).
std::vector<uint8_t> TestAtx() {
    const std::vector<uint8_t> aProgram = korvex_test::ReadTestProgram("boot_atx.bin");
    std::vector<std::vector<AtxSector>> aTracks(2);
    for (uint8_t n = 1; n <= 3; n++) {
        std::vector<uint8_t> aData(128, 0);
        for (size_t i = 0; i < 128 && (n - 1) * 128 + i < aProgram.size(); i++) {
            aData[i] = aProgram[(n - 1) * 128 + i];
        }
        aTracks[0].push_back({n, 0, uint16_t(n * 1400), aData});
    }
    aTracks[1] = {
        {1, 0x00, 0, Filled(0x19)},            // sector 19
        {2, 0x08, 3000, Filled(0x20)},         // 20: checksum error
        {4, 0x00, 5000, Filled(0xA1)},         // 22: first copy
        {5, 0x08, 7000, Filled(0x23), 0},      // 23: weak from byte 0
        {6, 0x44, 9000, Filled(0x24), -1, 2},  // 24: long (512 bytes)
        {7, 0x10, 11000, {}},                  // 25: no data
        {8, 0x00, 13000, Filled(0x26)},        // 26
        {9, 0x20, 15000, Filled(0x27)},        // 27: deleted-data mark
        {4, 0x00, 18000, Filled(0xA2)},        // 22: second copy
    };                                         // 21 is not on the track
    return korvex_test::AtxImage(0, aTracks);
}

class AtxDriveTest : public BuiltinRomTest {
protected:
    struct Read {
        uint8_t cY, cFirst, cLast, cFrames, cDrive, cController;
    };
    Read At(int i) const {
        const uint16_t us = uint16_t(0x600 + 8 * i);
        return {Peek(us),
                Peek(uint16_t(us + 1)),
                Peek(uint16_t(us + 2)),
                Peek(uint16_t(us + 3)),
                Peek(uint16_t(us + 4)),
                Peek(uint16_t(us + 5))};
    }
};

TEST_F(AtxDriveTest, TheProgramSeesEachSectorKindAndTheDisksTurn) {
    korvex_test::WriteFile("protected.atx", TestAtx());
    Start(kAtariFlagFullMachine, "protected.atx");
    ASSERT_TRUE(AtxDrive_Present(Context()));
    AtariSetRandomSeed(Context(), 7);
    ASSERT_LE(RunUntil([&] { return Peek(0x6FF) == 12; }, 3000), 3000);
    const Read first = At(0), again = At(1), next = At(2);
    EXPECT_EQ(first.cY, 1);
    EXPECT_EQ(first.cFirst, 0x19);
    EXPECT_EQ(again.cFirst, 0x19);
    EXPECT_EQ(next.cFirst, 0x26);
    EXPECT_EQ(first.cController, 0xFF & ~0x40) << "nothing wrong; write-protected";
    // Sector 19 again waits for the disk to bring it round; 26 lies a
    // little further along the track.
    EXPECT_GE(again.cFrames, next.cFrames + 4) << int(again.cFrames) << " / " << int(next.cFrames);

    const Read crc = At(3), missing = At(4), long_ = At(9), empty = At(10), deleted = At(11);
    EXPECT_EQ(crc.cY, 144);
    EXPECT_EQ(crc.cFirst, 0x20) << "the bytes come after ERROR";
    EXPECT_EQ(crc.cController & 0x08, 0) << "checksum error, inverted";
    EXPECT_EQ(crc.cDrive & 0x04, 0x04) << "the last operation failed";
    EXPECT_EQ(missing.cY, 144);
    EXPECT_EQ(missing.cController & 0x10, 0) << "record not found";
    // Given up after two turns, on each of the ROM's two tries.
    EXPECT_GE(missing.cFrames, 2 * 2 * 10);
    EXPECT_EQ(long_.cY, 144);
    EXPECT_EQ(long_.cController & 0x04, 0) << "lost data";
    EXPECT_EQ(empty.cY, 144);
    EXPECT_EQ(empty.cController & 0x10, 0);
    EXPECT_EQ(deleted.cY, 1);
    EXPECT_EQ(deleted.cFirst, 0x27);
    EXPECT_EQ(deleted.cController, 0xFF & ~0x40 & ~0x20);
    EXPECT_EQ(deleted.cDrive & 0x04, 0);

    // Two copies of 22: read twice in a row, both come.
    const Read dup1 = At(5), dup2 = At(6);
    EXPECT_EQ(dup1.cY, 1);
    EXPECT_EQ(dup2.cY, 1);
    EXPECT_NE(dup1.cFirst, dup2.cFirst);
    EXPECT_TRUE(dup1.cFirst == 0xA1 || dup1.cFirst == 0xA2) << int(dup1.cFirst);
    EXPECT_TRUE(dup2.cFirst == 0xA1 || dup2.cFirst == 0xA2) << int(dup2.cFirst);
    // The weak sector's bytes differ from one read to the next.
    const Read weak1 = At(7), weak2 = At(8);
    EXPECT_EQ(weak1.cY, 144);
    EXPECT_TRUE(weak1.cFirst != weak2.cFirst || weak1.cLast != weak2.cLast);
}

// A PRO image with a phantom and bad sectors is served the same way: the
// copies of sector 19 come in turn, 20 and 21 answer ERROR.
TEST_F(AtxDriveTest, AProImageWithPhantomsIsServedFromUnderTheHead) {
    const std::vector<uint8_t> aProgram = korvex_test::ReadTestProgram("boot_atx.bin");
    std::vector<korvex_test::ProSector> aSectors(30);
    for (size_t i = 0; i < 3 * 128 && i < aProgram.size(); i++) {
        aSectors[i / 128].aData.push_back(aProgram[i]);
    }
    aSectors[18] = {Filled(0x19), 0xFF, {Filled(0x91)}};
    aSectors[19] = {Filled(0x20), 0xF7, {}};  // checksum error
    aSectors[20] = {Filled(0x21), 0xEF, {}};  // record not found
    korvex_test::WriteFile("protected.pro", korvex_test::ProImage(aSectors));
    std::string sLine;
    EXPECT_TRUE(AtariFileNeedsFullMachine("protected.pro", &sLine));
    Start(kAtariFlagFullMachine, "protected.pro");
    ASSERT_TRUE(AtxDrive_Present(Context()));
    ASSERT_LE(RunUntil([&] { return Peek(0x6FF) == 12; }, 3000), 3000);
    EXPECT_EQ(At(0).cY, 1);
    EXPECT_EQ(At(1).cY, 1);
    EXPECT_EQ(At(0).cFirst ^ At(1).cFirst, 0x19 ^ 0x91) << "one copy, then the other";
    EXPECT_EQ(At(3).cY, 144);
    EXPECT_EQ(At(3).cFirst, 0x20);
    EXPECT_EQ(At(4).cY, 144);
    EXPECT_EQ(At(5).cY, 1) << "a plain sector";
}

TEST_F(AtxDriveTest, TheDesignsMachineReadsThePlainSectors) {
    korvex_test::WriteFile("protected.atx", TestAtx());
    Start(0, "protected.atx");
    EXPECT_FALSE(AtxDrive_Present(Context()));
    ASSERT_LE(RunUntil([&] { return Peek(0x6FF) == 12; }, 3000), 3000);
    EXPECT_EQ(At(3).cY, 1) << "no errors without the full machine's drive";
    EXPECT_EQ(At(3).cFirst, 0x20);
    EXPECT_EQ(At(4).cY, 1) << "a missing sector reads as zeros";
    EXPECT_EQ(At(5).cFirst, 0xA1);
    EXPECT_EQ(At(6).cFirst, 0xA1) << "the first copy only";
}

}  // namespace
