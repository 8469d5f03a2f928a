// The 256-colour palette: check entries byte for byte, the grey row, the
// clamps, and that the frame surface carries it.
#include "video/palette.h"

#include "support/machine_fixture.h"

namespace {

struct PaletteEntry {
    int lIndex;
    uint8_t r, g, b;
};

// Each row is index, red, green, blue: {0x34, 0xC7, 0x19, 0x25} expects entry $34 to be R $C7, G
// $19, B $25.
constexpr PaletteEntry m_aCheckEntries[] = {
    {0x00, 0x00, 0x00, 0x00}, {0x0F, 0xFF, 0xFF, 0xFF}, {0x01, 0x11, 0x11, 0x11},
    {0x08, 0x88, 0x88, 0x88}, {0x10, 0x33, 0x12, 0x00}, {0x1F, 0xFF, 0xFF, 0x85},
    {0x34, 0xC7, 0x19, 0x25}, {0x46, 0xC4, 0x31, 0xCE}, {0x74, 0x2F, 0x47, 0xCB},
    {0x94, 0x00, 0x74, 0x9B}, {0xB6, 0x00, 0xB4, 0x49}, {0xC8, 0x33, 0xCE, 0x36},
    {0xE8, 0xA1, 0x9E, 0x10}, {0xFF, 0xFF, 0xFF, 0x85},
};

TEST(PaletteTest, CheckEntriesComeOutByteForByte) {
    for (const PaletteEntry &e : m_aCheckEntries) {
        const AtariColor &c = Atari_Palette(AtariVideoStandard::kPal)[e.lIndex];
        // Adds the index to any failure in this pass, in hex to match the table.
        SCOPED_TRACE(testing::Message() << "index $" << std::hex << e.lIndex);
        EXPECT_EQ(c.r, e.r);
        EXPECT_EQ(c.g, e.g);
        EXPECT_EQ(c.b, e.b);
        EXPECT_EQ(c.unused, 0);
    }
}

TEST(PaletteTest, GreyRowRunsInStepsOfSeventeenAndClampsWhite) {
    for (int l = 0; l < 16; l++) {
        // Multiplying by $11 repeats the luminance in both nibbles: 8 gives $88, and 15 gives $FF,
        // the largest value a byte holds.
        uint8_t cExpected = l == 15 ? 0xFF : uint8_t(l * 0x11);
        EXPECT_EQ(Atari_Palette(AtariVideoStandard::kPal)[l].r, cExpected) << l;
        EXPECT_EQ(Atari_Palette(AtariVideoStandard::kPal)[l].g, cExpected) << l;
        EXPECT_EQ(Atari_Palette(AtariVideoStandard::kPal)[l].b, cExpected) << l;
    }
}

TEST(PaletteTest, HuesOneAndFifteenAreTheSameColours) {
    // Compares $10 with $F0 up to $1F with $FF; the check entries give that last pair as FF FF 85
    // too.
    for (int l = 0; l < 16; l++) {
        const AtariColor &a = Atari_Palette(AtariVideoStandard::kPal)[0x10 + l];
        const AtariColor &b = Atari_Palette(AtariVideoStandard::kPal)[0xF0 + l];
        EXPECT_EQ(a.r, b.r) << l;
        EXPECT_EQ(a.g, b.g) << l;
        EXPECT_EQ(a.b, b.b) << l;
    }
}

class PaletteSurfaceTest : public korvex_test::MachineTest {};

TEST_F(PaletteSurfaceTest, FrameSurfaceCarriesThePalette) {
    Boot();
    SDL_Palette *pPalette = Atari()->pSurface->format->palette;
    // SDL leaves the palette null for formats that are not indexed, so the test stops here before
    // reading through it.
    ASSERT_NE(pPalette, nullptr);
    // Fatal as well, since the loop below indexes 256 colours.
    ASSERT_EQ(pPalette->ncolors, 256);
    for (int i = 0; i < 256; i++) {
        EXPECT_EQ(pPalette->colors[i].r, Atari_Palette(AtariVideoStandard::kPal)[i].r) << i;
        EXPECT_EQ(pPalette->colors[i].g, Atari_Palette(AtariVideoStandard::kPal)[i].g) << i;
        EXPECT_EQ(pPalette->colors[i].b, Atari_Palette(AtariVideoStandard::kPal)[i].b) << i;
    }
    // A literal from the check entries, so this holds the surface to a fixed value and not just to
    // whatever Atari_Palette returns.
    EXPECT_EQ(pPalette->colors[0x34].r, 0xC7);
}

}  // namespace
