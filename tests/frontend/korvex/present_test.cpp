// Presentation blit: which part of the frame surface reaches the window, and
// the OpenGL quad size.
#include <gtest/gtest.h>

#include <SDL.h>

#include "frontend/korvex/present.h"
#include "machine/atari.h"

namespace {

// A frame surface whose every pixel names its position, with a palette of
// 256 distinct colours, on a bare context: the blit needs nothing else.
class PresentTest : public testing::Test {
protected:
    // Builds the 8-bit source picture and hangs it on the context through atari. Both structs are
    // fixture members and stay zero apart from these pointers.
    void SetUp() override {
        pFrame = SDL_CreateRGBSurface(SDL_SWSURFACE, kSurfaceWidth, kSurfaceHeight, 8, 0, 0, 0, 0);
        ASSERT_NE(pFrame, nullptr);
        // The fill below finds a row at y * kSurfaceWidth, so rows with padding would put the
        // pixels in the wrong columns.
        ASSERT_EQ(pFrame->pitch, int(kSurfaceWidth));
        SDL_Color aColors[256];
        for (int i = 0; i < 256; i++) {
            // Each channel is a one-to-one function of the index, so a wrong index shows in all
            // three. Index 0x5A, for example, gives red 90, green 165, blue 0.
            aColors[i] = {Uint8(i), Uint8(255 - i), Uint8(i ^ 0x5A), 0};
        }
        SDL_SetPalette(pFrame, SDL_LOGPAL | SDL_PHYSPAL, aColors, 0, 256);
        Uint8 *pPixels = static_cast<Uint8 *>(pFrame->pixels);
        for (uint32_t y = 0; y < kSurfaceHeight; y++) {
            for (uint32_t x = 0; x < kSurfaceWidth; x++) {
                pPixels[y * kSurfaceWidth + x] = FrameIndex(x, y);
            }
        }
        atari.pSurface = pFrame;
        context.pAtari = &atari;
    }
    // Googletest calls this even when an ASSERT in SetUp fails. pFrame is then possibly still
    // null, which SDL_FreeSurface accepts.
    void TearDown() override { SDL_FreeSurface(pFrame); }

    // The sum wraps modulo 256: (88, 8) gives 616 + 104 = 720, stored as 208. A slip of one column
    // changes the value by 7 and of one row by 13, so either is noticed.
    static Uint8 FrameIndex(uint32_t x, uint32_t y) { return Uint8(x * 7 + y * 13); }

    // On a little-endian host these masks store the bytes as red, green, blue, alpha, the order
    // ExpectPixel reads them in. The caller frees the surface.
    static SDL_Surface *Destination(int lWidth, int lHeight) {
        return SDL_CreateRGBSurface(SDL_SWSURFACE, lWidth, lHeight, 32, 0x000000FF, 0x0000FF00,
                                    0x00FF0000, 0xFF000000);
    }

    // The destination pixel must be the palette colour of frame pixel (x, y).
    static void ExpectPixel(SDL_Surface *pDestination, int lDx, int lDy, uint32_t x, uint32_t y) {
        const Uint8 *p =
            static_cast<const Uint8 *>(pDestination->pixels) + lDy * pDestination->pitch + lDx * 4;
        const Uint8 c = FrameIndex(x, y);
        EXPECT_EQ(p[0], c) << "red at " << lDx << "," << lDy;
        EXPECT_EQ(p[1], 255 - c) << "green at " << lDx << "," << lDy;
        EXPECT_EQ(p[2], c ^ 0x5A) << "blue at " << lDx << "," << lDy;
    }

    SDL_Surface *pFrame = nullptr;
    AtariState atari = {};
    _6502_Context context = {};
};

// The columns are centred on 256: 256 - 336 / 2 = 88 is the first and 88 + 335 = 423 the last. The
// rows start at 8, so the last is 8 + 239 = 247.
TEST_F(PresentTest, WindowWidthShowsColumns88To423AndRows8To247) {
    SDL_Surface *pWindow = Destination(336, 240);
    ASSERT_EQ(AtariDrawScreen(&context, pWindow, 336, 240), 0);
    ExpectPixel(pWindow, 0, 0, 88, 8);
    ExpectPixel(pWindow, 335, 0, 423, 8);
    ExpectPixel(pWindow, 0, 239, 88, 247);
    ExpectPixel(pWindow, 335, 239, 423, 247);
    ExpectPixel(pWindow, 168, 120, 256, 128);  // centre column 256
    SDL_FreeSurface(pWindow);
}

// The narrower picture keeps the same centre, 256 - 320 / 2 = 96, and so loses 8 columns on each
// side. The rows do not move.
TEST_F(PresentTest, FullScreenWidthShowsColumns96To415) {
    SDL_Surface *pScreen = Destination(320, 240);
    ASSERT_EQ(AtariDrawScreen(&context, pScreen, 320, 240), 0);
    ExpectPixel(pScreen, 0, 0, 96, 8);
    ExpectPixel(pScreen, 319, 239, 415, 247);
    SDL_FreeSurface(pScreen);
}

TEST_F(PresentTest, TextureGetsThePictureInItsTopLeftCorner) {
    SDL_Surface *pTexture = Destination(kTextureSize, kTextureSize);
    // Gives the texture a known background, so that pixels the blit leaves alone can be recognised
    // below.
    SDL_FillRect(pTexture, nullptr, 0);
    ASSERT_EQ(AtariDrawScreen(&context, pTexture, kPictureWidth, kPictureHeight), 0);
    ExpectPixel(pTexture, 0, 0, 88, 8);
    ExpectPixel(pTexture, 335, 239, 423, 247);
    // Outside the picture the texture is left alone.
    const Uint8 *pRow = static_cast<const Uint8 *>(pTexture->pixels) + 240 * pTexture->pitch;
    // All three channels count: frame pixel (88, 248), the next one down, has index 0, whose red
    // is 0 but whose green is 255.
    EXPECT_EQ(pRow[0] | pRow[1] | pRow[2], 0);
    EXPECT_EQ(static_cast<const Uint8 *>(pTexture->pixels)[336 * 4], 0);
    SDL_FreeSurface(pTexture);
}

// The quad is larger than the window by the ratio of texture to picture, so the picture's corner
// alone fills the window: 1024 * 512 / 336 is about 1560.4, and 768 * 512 / 240 is 1638.4.
TEST(Present, QuadCoversTheWindowWithThePictureCorner) {
    EXPECT_EQ(KorvexQuadWidth(1024), 1560u);
    EXPECT_EQ(KorvexQuadHeight(768), 1638u);
    EXPECT_EQ(KorvexQuadWidth(336), 512u);  // picture size: texture edge
    EXPECT_EQ(KorvexQuadHeight(240), 512u);
}

}  // namespace
