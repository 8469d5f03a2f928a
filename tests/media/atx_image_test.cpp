// ATX images: the reader keeps each physical sector of a track with its
// number, place, status, weak bytes and size; the plain image takes each
// sector's first copy with data; damaged images are refused with one line.
#include "media/atx_image.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "support/disk_formats.h"

namespace {

using korvex_test::AtxSector;

TEST(AtxImageTest, TracksKeepEveryCopyAndTheirAnomalies) {
    // Track 0 is left empty and track 1 carries the cases. Each entry gives number, status,
    // angular position and data, then optionally the first weak byte and the size code.
    const std::vector<uint8_t> aFile = korvex_test::AtxImage(0, {{},
                                                                 {{3, 0x00, 100, {0x31}},
                                                                  {3, 0x08, 9000, {0x32}},
                                                                  {5, 0x08, 200, {0x50}, 64},
                                                                  {6, 0x44, 300, {0x60}, -1, 1},
                                                                  {7, 0x10, 400, {}}}});
    AtariAtxDisk disk;
    std::string sError;
    ASSERT_TRUE(Atari_ParseAtx(aFile.data(), aFile.size(), &disk, &sError)) << sError;
    EXPECT_EQ(disk.lSectorsPerTrack, 18u);
    EXPECT_EQ(disk.lSectorSize, 128u);
    // The list keeps the file's order and is not sorted by angle: the copy at 9000 stays second,
    // ahead of the sector at 200.
    const std::vector<AtariAtxSector> &a = disk.aTracks[1].aSectors;
    ASSERT_EQ(a.size(), 5u);
    EXPECT_EQ(a[1].cNumber, 3);
    EXPECT_EQ(a[1].usPosition, 9000);
    EXPECT_EQ(disk.aData[a[1].lData], 0x32);
    EXPECT_EQ(a[2].lWeakFirst, 64);
    EXPECT_EQ(a[3].cSizeCode, 1);
    EXPECT_EQ(a[3].cStatus, 0x44);
    EXPECT_TRUE(Atari_AtxNeedsTiming(disk));
    AtariDiskImage image;
    std::vector<uint8_t> aAtr;
    Atari_AtxToAtr(disk, &image, &aAtr);
    // The plain image covers the whole disk, 40 tracks of 18 sectors, although only track 1 has
    // any sectors here.
    EXPECT_EQ(image.lSectors, 720u);
    // Track 1 starts after 18 sectors, so its sector 3 is disk sector 21, stored at index 20
    // behind the 16-byte header. The second copy, 0x32, must not overwrite it.
    EXPECT_EQ(aAtr[16 + 20 * 128], 0x31) << "sector 21: its first copy";
    EXPECT_EQ(aAtr[16 + 24 * 128], 0) << "sector 25 has no data";
}

TEST(AtxImageTest, DamagedImagesAreRefusedWithOneLine) {
    const std::vector<uint8_t> aGood = korvex_test::AtxImage(0, {{{1, 0, 0, {1}}}});
    // Patches one byte in a fresh copy of the valid image, so each case has a single fault and
    // cases cannot affect each other.
    const auto Changed = [&](size_t lAt, uint8_t c) {
        std::vector<uint8_t> a = aGood;
        a[lAt] = c;
        return a;
    };
    // The track record at 48: its header, the list chunk at 80 (entry at 88).
    const struct {
        const char *pName;
        // Several patches hit the second byte of a little-endian field: 0x40 at 48 + 1 adds 16384
        // to the record's length, and 0x70 at 88 + 3 puts the angle at 28672 or more. The value 2
        // at 48 + 10 claims two sectors where the list holds one.
        std::vector<uint8_t> aFile;
        const char *pError;
    } aCases[] = {
        {"header", std::vector<uint8_t>(aGood.begin(), aGood.begin() + 20), "ATX header cut short"},
        {"density", Changed(18, 3), "ATX density 3 is none of 0-2"},
        {"record", Changed(48 + 1, 0x40), "ATX record at byte 48 runs past the file's end"},
        {"track", Changed(48 + 8, 40), "ATX track 40 is past the disk's last, 39"},
        {"chunk", Changed(80 + 1, 0x40), "ATX track 0 has a chunk that runs past its record"},
        {"number", Changed(88, 19), "ATX track 0 lists a sector numbered 19"},
        {"angle", Changed(88 + 3, 0x70), "ATX track 0 lists a sector numbered 1 at angle"},
        {"data", Changed(88 + 5, 0x10), "ATX track 0's sector 1 has its data outside the record"},
        {"list", Changed(48 + 10, 2), "ATX track 0's sector list is cut short"},
    };
    for (const auto &c : aCases) {
        SCOPED_TRACE(c.pName);
        AtariAtxDisk disk;
        std::string sError;
        EXPECT_FALSE(Atari_ParseAtx(c.aFile.data(), c.aFile.size(), &disk, &sError));
        // rfind with position 0 matches only at the start, so pError is a required prefix and the
        // message may go on with details, as it does for the angle.
        EXPECT_EQ(sError.rfind(c.pError, 0), 0u) << sError;
        EXPECT_EQ(sError.find('\n'), std::string::npos);
    }
}

}  // namespace
