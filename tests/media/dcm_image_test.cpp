// DCM archives: disks of each density written as archives by the test kit
// (every kind of block, two passes) decode to the very image they came
// from; damaged archives are refused with one line that says what is wrong.
#include "media/dcm_image.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "media/atr_image.h"
#include "support/disk_formats.h"

namespace {

// Sectors of every shape the writer has a block for: zero (skipped), a
// repeat of the one before, one byte throughout, a changed start, a changed
// end, runs, noise.
std::vector<uint8_t> SampleDisk(uint32_t lSectors, uint16_t usSize) {
    std::vector<std::vector<uint8_t>> aSectors(lSectors);
    uint32_t lNoise = 12345;
    for (uint32_t s = 0; s < lSectors; s++) {
        const uint32_t n = s < 3 ? 128 : usSize;
        std::vector<uint8_t> &a = aSectors[s];
        switch (s % 9) {
        case 0: break;  // zero
        case 1: a.assign(n, uint8_t(s)); break;
        case 2: a = aSectors[s - 1]; break;
        case 3:
            a = aSectors[s - 2];
            a.resize(n);
            a[0] = 0x11;
            a[5] = 0x55;
            break;
        case 4:
            a = aSectors[s - 1];
            a.resize(n);
            a[n - 1] = 0x99;
            a[n - 20] = 0x77;
            break;
        case 5:
            a.assign(n, 0);
            for (uint32_t i = 0; i < n; i++)
                a[i] = uint8_t(i < n / 3 ? 0xAA : i < n / 2 ? i : 0xCC);
            break;
        default:
            a.resize(n);
            for (uint8_t &c : a) c = uint8_t((lNoise = lNoise * 1103515245 + 12345) >> 16);
        }
        if (s >= 700 && s < 712) a.clear();  // a gap the passes jump over
    }
    return korvex_atr::ImageOfSectors(aSectors, lSectors, usSize);
}

TEST(DcmImageTest, ArchivesOfEachDensityDecodeToTheirDisk) {
    const struct {
        uint32_t lSectors;
        uint16_t usSize;
        uint32_t lPasses;
    } aCases[] = {{720, 128, 2}, {1040, 128, 3}, {720, 256, 2}, {720, 128, 1}};
    for (const auto &c : aCases) {
        SCOPED_TRACE(testing::Message() << c.lSectors << " x " << c.usSize);
        const std::vector<uint8_t> aAtr = SampleDisk(c.lSectors, c.usSize);
        const std::vector<uint8_t> aDcm = korvex_test::DcmArchive(aAtr, c.lPasses);
        ASSERT_TRUE(Atari_LooksLikeDcm(aDcm.data(), aDcm.size()));
        EXPECT_LT(aDcm.size(), aAtr.size() / 2) << "the blocks compress";
        AtariDiskImage disk;
        std::vector<uint8_t> aImage;
        std::string sError;
        ASSERT_TRUE(Atari_BuildDcmDisk(aDcm.data(), aDcm.size(), &disk, &aImage, &sError))
            << sError;
        EXPECT_EQ(disk.lSectors, c.lSectors);
        EXPECT_EQ(disk.lSectorSize, c.usSize);
        EXPECT_TRUE(aImage == aAtr);
    }
}

TEST(DcmImageTest, DamagedArchivesAreRefusedWithOneLine) {
    const std::vector<uint8_t> aDcm = korvex_test::DcmArchive(SampleDisk(720, 128), 2);
    const auto Changed = [&](size_t lAt, uint8_t c) {
        std::vector<uint8_t> a = aDcm;
        a[lAt] = c;
        return a;
    };
    // Pass 1: $FA, pass byte, first sector 2 (sector 1 is zero).
    const struct {
        const char *pName;
        std::vector<uint8_t> aFile;
        const char *pError;
    } aCases[] = {
        {"cut", std::vector<uint8_t>(aDcm.begin(), aDcm.begin() + 300), "DCM archive cut short"},
        {"type", Changed(4, 0x30), "DCM block of unknown type $30"},
        {"sector", Changed(3, 0x03), "DCM sector 770 is outside"},
        {"change", std::vector<uint8_t>{0xFA, 0x81, 0x01, 0x00, 0xC1, 0x80}, "DCM block changes"},
        {"runs", std::vector<uint8_t>{0xFA, 0x81, 0x01, 0x00, 0xC3, 0x90}, "DCM compressed sector"},
        {"pass", std::vector<uint8_t>{0xFA, 0x01, 0x01, 0x00, 0x45, 0xFA, 0x83, 0x01, 0x00, 0x45},
         "DCM pass 2 does not follow"},
        {"parts", std::vector<uint8_t>{0xF9, 0x01, 0x01, 0x00, 0x45},
         "DCM archive of several files: pass 2"},
    };
    for (const auto &c : aCases) {
        SCOPED_TRACE(c.pName);
        AtariDiskImage disk;
        std::vector<uint8_t> aImage;
        std::string sError;
        EXPECT_FALSE(Atari_BuildDcmDisk(c.aFile.data(), c.aFile.size(), &disk, &aImage, &sError));
        EXPECT_EQ(sError.rfind(c.pError, 0), 0u) << sError;
        EXPECT_EQ(sError.find('\n'), std::string::npos);
        EXPECT_TRUE(aImage.empty());
    }
}

}  // namespace
