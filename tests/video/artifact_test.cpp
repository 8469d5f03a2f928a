// The television's colours (video/artifact.h) on frames made by the test:
// nothing added without artifacts, colour clocks of two different pixels
// coloured by which pixel is brighter on NTSC, line chroma blended on PAL.
#include "video/artifact.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace {

constexpr uint32_t kWidth = 16;
constexpr uint32_t kHeight = 4;

const AtariColor *Palette() { return Atari_Palette(AtariVideoStandard::kPal); }

std::vector<uint8_t> Rgb(const std::vector<uint8_t> &aFrame, AtariArtifact e, uint32_t lLeft = 0,
                         uint32_t lWidth = kWidth) {
    std::vector<uint8_t> a(size_t(lWidth) * kHeight * 3);
    AtariArtifact_Rgb(aFrame.data(), kWidth + 2, Palette(), lLeft, 0, lWidth, kHeight, e, a.data());
    return a;
}

// Y as the palette's model has it.
double Luma(const uint8_t *p) { return (27.0 * p[0] + 53.0 * p[1] + 10.0 * p[2]) / 90.0; }

TEST(ArtifactTest, WithoutArtifactsEveryPixelIsItsPaletteColour) {
    std::vector<uint8_t> aFrame((kWidth + 2) * kHeight);
    for (size_t i = 0; i < aFrame.size(); i++) aFrame[i] = uint8_t(i * 37);
    const std::vector<uint8_t> a = Rgb(aFrame, AtariArtifact::kNone);
    for (uint32_t y = 0; y < kHeight; y++) {
        for (uint32_t x = 0; x < kWidth; x++) {
            const AtariColor &c = Palette()[aFrame[y * (kWidth + 2) + x]];
            const uint8_t *p = &a[(y * kWidth + x) * 3];
            ASSERT_EQ(p[0], c.r);
            ASSERT_EQ(p[1], c.g);
            ASSERT_EQ(p[2], c.b);
        }
    }
}

TEST(ArtifactTest, NtscColoursAColourClockByItsBrighterHalf) {
    // Row 0: the left pixel of each clock lit; row 1: the right one; row 2:
    // whole clocks lit and dark (a lower resolution); row 3 a solid colour.
    std::vector<uint8_t> aFrame((kWidth + 2) * kHeight);
    for (uint32_t x = 0; x < kWidth + 2; x++) {
        aFrame[0 * (kWidth + 2) + x] = x % 2 == 0 ? 0x0E : 0x00;
        aFrame[1 * (kWidth + 2) + x] = x % 2 == 1 ? 0x0E : 0x00;
        aFrame[2 * (kWidth + 2) + x] = (x / 2) % 2 == 0 ? 0x0E : 0x00;
        aFrame[3 * (kWidth + 2) + x] = 0x46;
    }
    const std::vector<uint8_t> a = Rgb(aFrame, AtariArtifact::kNtsc);
    const uint8_t *pLeft = &a[0];
    const uint8_t *pRight = &a[kWidth * 3];
    // Both pixels of a clock alike, every clock of the row alike.
    for (uint32_t x = 0; x < kWidth; x++) {
        for (int i = 0; i < 3; i++) {
            ASSERT_EQ(a[x * 3 + i], pLeft[i]) << x;
            ASSERT_EQ(a[(kWidth + x) * 3 + i], pRight[i]) << x;
        }
    }
    // A hue each, opposite ones, at the mean luminance of the two pixels.
    EXPECT_FALSE(pLeft[0] == pLeft[1] && pLeft[1] == pLeft[2]);
    EXPECT_FALSE(pRight[0] == pRight[1] && pRight[1] == pRight[2]);
    const double dMean = Luma(&a[0]) / 2 + Luma(&a[kWidth * 3]) / 2;
    const AtariColor &white = Palette()[0x0E];
    const double dWhite = (27.0 * white.r + 53.0 * white.g + 10.0 * white.b) / 90.0;
    EXPECT_NEAR(dMean, dWhite / 2, 8.0);
    EXPECT_GT(pLeft[2], pLeft[0]) << "left-lit clocks lean to blue";
    EXPECT_GT(pRight[0], pRight[2]) << "right-lit clocks lean to orange";
    // Whole clocks and solid colours are the palette's.
    const std::vector<uint8_t> aPlain = Rgb(aFrame, AtariArtifact::kNone);
    for (size_t i = 2 * kWidth * 3; i < a.size(); i++) ASSERT_EQ(a[i], aPlain[i]) << i;
}

TEST(ArtifactTest, NtscClocksFollowTheFrameNotThePicturesEdge) {
    // A picture starting at an odd column still pairs the frame's clocks.
    std::vector<uint8_t> aFrame((kWidth + 2) * kHeight);
    for (uint32_t y = 0; y < kHeight; y++)
        for (uint32_t x = 0; x < kWidth + 2; x++) aFrame[y * (kWidth + 2) + x] = x % 2 ? 0 : 0x0E;
    const std::vector<uint8_t> aWhole = Rgb(aFrame, AtariArtifact::kNtsc, 0, kWidth);
    const std::vector<uint8_t> aShifted = Rgb(aFrame, AtariArtifact::kNtsc, 1, kWidth);
    for (uint32_t x = 0; x + 1 < kWidth; x++)
        for (int i = 0; i < 3; i++) ASSERT_EQ(aShifted[x * 3 + i], aWhole[(x + 1) * 3 + i]) << x;
}

TEST(ArtifactTest, PalBlendsEachLinesChromaWithTheLineAbove) {
    std::vector<uint8_t> aFrame((kWidth + 2) * kHeight);
    for (uint32_t x = 0; x < kWidth + 2; x++) {
        aFrame[0 * (kWidth + 2) + x] = 0x36;  // red
        aFrame[1 * (kWidth + 2) + x] = 0x96;  // blue
        aFrame[2 * (kWidth + 2) + x] = 0x96;
        aFrame[3 * (kWidth + 2) + x] = 0x0A;  // grey
    }
    const std::vector<uint8_t> a = Rgb(aFrame, AtariArtifact::kPal);
    const std::vector<uint8_t> aPlain = Rgb(aFrame, AtariArtifact::kNone);
    // The first line has none above: as it is; so is a line like its upper one.
    for (int i = 0; i < 3; i++) EXPECT_EQ(a[i], aPlain[i]);
    for (int i = 0; i < 3; i++) EXPECT_EQ(a[2 * kWidth * 3 + i], aPlain[2 * kWidth * 3 + i]);
    // The blue line under the red keeps its luminance and takes half the red.
    const uint8_t *pBlended = &a[kWidth * 3];
    const uint8_t *pBlue = &aPlain[kWidth * 3];
    EXPECT_NEAR(Luma(pBlended), Luma(pBlue), 1.5);
    EXPECT_GT(pBlended[0], pBlue[0]);
    EXPECT_LT(pBlended[2], pBlue[2]);
    // The grey under blue gets blue's half chroma: it leans to blue.
    const uint8_t *pGrey = &a[3 * kWidth * 3];
    EXPECT_GT(pGrey[2], pGrey[0]);
}

TEST(ArtifactTest, NamesOfTheModels) {
    AtariArtifact e = AtariArtifact::kNone;
    EXPECT_TRUE(AtariArtifact_FromName("ntsc", &e));
    EXPECT_EQ(e, AtariArtifact::kNtsc);
    EXPECT_TRUE(AtariArtifact_FromName("pal", &e));
    EXPECT_EQ(e, AtariArtifact::kPal);
    EXPECT_FALSE(AtariArtifact_FromName("NTSC ", &e));
}

}  // namespace
