// The ATR builder the demo disk and the tests share: header fields (the
// paragraph count's third byte included), where each sector's bytes land
// when the boot sectors are shorter than the others, and refusal of data
// that does not fit.
#include "media/atr_image.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

namespace {

using korvex_atr::Image;
using korvex_atr::ImageOfSectors;

TEST(AtrImageTest, HeaderCountsTheSectorsInParagraphsWithoutItself) {
    struct Case {
        uint32_t lSectors;
        uint16_t usSectorSize;
        uint32_t lDataBytes;
    };
    // The first three sectors hold 128 bytes whatever the sector size: four sectors of 256 make 3
    // * 128 + 256 = 640, and three of 512 make only 384. The last row is there to need the count's
    // third byte.
    for (const Case &c : {Case{720, 128, 92160}, Case{4, 256, 640}, Case{3, 512, 384},
                          Case{65535, 256, 16776576}}) {
        SCOPED_TRACE(c.lSectors);
        const std::vector<uint8_t> a = Image({}, c.lSectors, c.usSectorSize);
        ASSERT_EQ(a.size(), 16u + c.lDataBytes);
        EXPECT_EQ(a[0], 0x96);
        EXPECT_EQ(a[1], 0x02);
        // For 65535 sectors the count is 16776576 / 16 = 0xFFFD8: bytes 2 and 3 hold 0xFFD8 and
        // byte 6 holds 0x0F.
        EXPECT_EQ(uint32_t(a[2] | a[3] << 8 | a[6] << 16), c.lDataBytes / 16);
        EXPECT_EQ(a[4] | a[5] << 8, c.usSectorSize);
        for (int i = 7; i < 16; i++) EXPECT_EQ(a[size_t(i)], 0) << "header byte " << i;
    }
}

TEST(AtrImageTest, SectorsLandAfterShorterBootSectors) {
    // Entry i becomes sector i + 1. Short entries are filled up with zeros, and sector 6, which
    // has no entry, is all zeros.
    const std::vector<uint8_t> a =
        ImageOfSectors({{1}, {2, 2}, {}, std::vector<uint8_t>(256, 4), {5}}, 6, 256);
    ASSERT_EQ(a.size(), 16u + 3u * 128u + 3u * 256u);
    EXPECT_EQ(a[16], 1);
    EXPECT_EQ(a[16 + 128], 2);
    EXPECT_EQ(a[16 + 129], 2);
    EXPECT_EQ(a[16 + 130], 0);
    // Sector 4, the first full-sized one, starts after 3 * 128 = 384 bytes, and sector 5 at 384 +
    // 256 = 640.
    EXPECT_EQ(a[16 + 384], 4);
    EXPECT_EQ(a[16 + 384 + 255], 4);
    EXPECT_EQ(a[16 + 640], 5);
    EXPECT_EQ(a.back(), 0);
    EXPECT_EQ(Image({7, 8, 9}, 2)[17], 8);
}

TEST(AtrImageTest, RefusesWhatDoesNotFit) {
    // Refusal is an empty vector. Two sectors of the default size hold 256 bytes, so 257 is one
    // too many.
    EXPECT_TRUE(Image(std::vector<uint8_t>(257), 2).empty());
    EXPECT_FALSE(Image(std::vector<uint8_t>(256), 2).empty());
    // 129 bytes would fit a 256-byte sector, but sector 1 is a boot sector and takes 128.
    EXPECT_TRUE(ImageOfSectors({std::vector<uint8_t>(129)}, 3, 256).empty()) << "boot sector";
    EXPECT_FALSE(ImageOfSectors({{}, {}, {}, std::vector<uint8_t>(256)}, 4, 256).empty());
    EXPECT_TRUE(ImageOfSectors({{}, {}, {}, std::vector<uint8_t>(257)}, 4, 256).empty());
    EXPECT_TRUE(ImageOfSectors({{}, {}}, 1).empty()) << "more entries than sectors";
    EXPECT_EQ(korvex_atr::SectorsFor(0), 0u);
    EXPECT_EQ(korvex_atr::SectorsFor(128), 1u);
    EXPECT_EQ(korvex_atr::SectorsFor(129), 2u);
}

}  // namespace
