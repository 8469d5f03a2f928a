// PRO images: a plain one written by the test kit reads back as the sector
// image it came from; phantoms become more copies of their sector on its
// track, a bad status frame the controller's error bits; damaged images
// are refused with one line.
#include "media/pro_image.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "media/atr_image.h"
#include "support/disk_formats.h"

namespace {

using korvex_test::ProSector;

TEST(ProImageTest, APlainImageReadsBackAsItsSectors) {
    std::vector<ProSector> aPro(720);
    std::vector<std::vector<uint8_t>> aSectors(720);
    for (uint32_t s = 0; s < 720; s++) {
        aSectors[s].assign(128, 0);
        for (uint32_t i = 0; i < 128; i++) aSectors[s][i] = uint8_t(s * 7 + i);
        aPro[s].aData = aSectors[s];
    }
    const std::vector<uint8_t> aFile = korvex_test::ProImage(aPro);
    ASSERT_TRUE(Atari_LooksLikePro(aFile.data(), aFile.size()));
    AtariAtxDisk disk;
    std::string sError;
    ASSERT_TRUE(Atari_ParsePro(aFile.data(), aFile.size(), &disk, &sError)) << sError;
    EXPECT_FALSE(Atari_AtxNeedsTiming(disk));
    AtariDiskImage image;
    std::vector<uint8_t> aAtr;
    Atari_AtxToAtr(disk, &image, &aAtr);
    EXPECT_EQ(image.lSectors, 720u);
    EXPECT_TRUE(aAtr == korvex_atr::ImageOfSectors(aSectors, 720));
}

TEST(ProImageTest, PhantomsAreMoreCopiesAndABadStatusAnError) {
    std::vector<ProSector> aPro(40);
    aPro[19] = {{0x20}, 0xFF, {{0xB1}, {0xB2}}};  // sector 20: two phantoms
    aPro[20] = {{0x21}, 0xF7, {}};                // sector 21: checksum error (bit 3 clear)
    const std::vector<uint8_t> aFile = korvex_test::ProImage(aPro);
    AtariAtxDisk disk;
    std::string sError;
    ASSERT_TRUE(Atari_ParsePro(aFile.data(), aFile.size(), &disk, &sError)) << sError;
    EXPECT_TRUE(Atari_AtxNeedsTiming(disk));
    const std::vector<AtariAtxSector> &aTrack = disk.aTracks[1].aSectors;
    ASSERT_EQ(aTrack.size(), 18u + 2u);
    std::vector<uint8_t> aCopies;
    uint16_t usLast = 0;
    for (const AtariAtxSector &sector : aTrack) {
        EXPECT_GE(sector.usPosition, usLast) << "in the order they pass the head";
        usLast = sector.usPosition;
        if (sector.cNumber == 2) aCopies.push_back(disk.aData[sector.lData]);
        EXPECT_EQ(sector.cStatus, sector.cNumber == 3 ? kAtxCrcError : 0) << int(sector.cNumber);
    }
    EXPECT_EQ(aCopies, (std::vector<uint8_t>{0x20, 0xB1, 0xB2}));
    AtariDiskImage image;
    std::vector<uint8_t> aAtr;
    Atari_AtxToAtr(disk, &image, &aAtr);
    EXPECT_EQ(aAtr[16 + 19 * 128], 0x20) << "the plain image has the sector's own copy";
}

TEST(ProImageTest, DamagedImagesAreRefusedWithOneLine) {
    std::vector<uint8_t> aGood = korvex_test::ProImage({{{1}, 0xFF, {{2}}}});
    const auto Changed = [&](size_t lAt, uint8_t c) {
        std::vector<uint8_t> a = aGood;
        a[lAt] = c;
        return a;
    };
    const struct {
        const char *pName;
        std::vector<uint8_t> aFile;
        const char *pError;
    } aCases[] = {
        {"count", Changed(1, 0xD2), "PRO image of 722 entries should be"},
        {"few", std::vector<uint8_t>{0, 0, 'P', '2', 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0},
         "PRO image holds 0 entries, fewer than its 720 sectors"},
        {"phantoms", Changed(16 + 5, 6), "PRO sector 1 has 6 phantoms (at most 5)"},
        {"phantom", Changed(16 + 7, 0xFF), "PRO sector 1's phantom 1 is entry 975, outside"},
    };
    for (const auto &c : aCases) {
        SCOPED_TRACE(c.pName);
        AtariAtxDisk disk;
        std::string sError;
        EXPECT_FALSE(Atari_ParsePro(c.aFile.data(), c.aFile.size(), &disk, &sError));
        EXPECT_EQ(sError.rfind(c.pError, 0), 0u) << sError;
    }
}

}  // namespace
