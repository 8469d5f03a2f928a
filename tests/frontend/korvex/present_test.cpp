// Presentation blit: which part of the frame surface reaches the window, and
// the OpenGL quad size.
#include <gtest/gtest.h>

#include <SDL.h>

#include <string>

#include "frontend/korvex/present.h"
#include "machine/atari.h"

namespace {

// A frame surface whose every pixel names its position, with a palette of
// 256 distinct colours, on a bare context: the blit needs nothing else.
class PresentTest : public testing::Test {
protected:
    void SetUp() override {
        pFrame = SDL_CreateRGBSurface(SDL_SWSURFACE, kSurfaceWidth, kSurfaceHeight, 8, 0, 0, 0, 0);
        ASSERT_NE(pFrame, nullptr);
        // The fill below steps by kSurfaceWidth per row, which is right only if SDL added no
        // padding to the rows.
        ASSERT_EQ(pFrame->pitch, int(kSurfaceWidth));
        SDL_Color aColors[256];
        for (int i = 0; i < 256; i++) {
            // Each channel is a different function of the index, so ExpectPixel can work out the
            // colour without the palette: index 10 gives red 10, green 245, blue 80.
            aColors[i] = {Uint8(i), Uint8(255 - i), Uint8(i ^ 0x5A), 0};
        }
        SDL_SetPalette(pFrame, SDL_LOGPAL | SDL_PHYSPAL, aColors, 0, 256);
        Uint8 *pPixels = static_cast<Uint8 *>(pFrame->pixels);
        for (uint32_t y = 0; y < kSurfaceHeight; y++) {
            for (uint32_t x = 0; x < kSurfaceWidth; x++) {
                pPixels[y * kSurfaceWidth + x] = FrameIndex(x, y);
            }
        }
        // The blit finds the surface through context and atari, both members of the fixture, so
        // the chain stays valid for the whole test.
        atari.pSurface = pFrame;
        context.pAtari = &atari;
    }
    // Runs even when SetUp stopped at an assertion; SDL_FreeSurface accepts the null pFrame of a
    // failed creation.
    void TearDown() override { SDL_FreeSurface(pFrame); }

    // Wraps at 256: pixel (88, 8) gives 616 + 104 = 720, stored as 208. One column off changes the
    // value by 7 and one row off by 13, so a picture shifted by a pixel is noticed.
    static Uint8 FrameIndex(uint32_t x, uint32_t y) { return Uint8(x * 7 + y * 13); }

    // The masks put red in the lowest byte, which on a little-endian host makes bytes 0, 1 and 2
    // red, green and blue, as ExpectPixel reads them. The caller frees the surface.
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

// The picture is centred on column 256: 256 - 336 / 2 = 88 is the first column shown. The four
// corners pin down both the offset and the size.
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

// The narrower screen keeps the same centre, 256 - 320 / 2 = 96, and so loses eight columns on
// each side; the rows do not change.
TEST_F(PresentTest, FullScreenWidthShowsColumns96To415) {
    SDL_Surface *pScreen = Destination(320, 240);
    ASSERT_EQ(AtariDrawScreen(&context, pScreen, 320, 240), 0);
    ExpectPixel(pScreen, 0, 0, 96, 8);
    ExpectPixel(pScreen, 319, 239, 415, 247);
    SDL_FreeSurface(pScreen);
}

TEST_F(PresentTest, TextureGetsThePictureInItsTopLeftCorner) {
    SDL_Surface *pTexture = Destination(kTextureSize, kTextureSize);
    // Cleared first, so that a nonzero byte outside the picture can only come from the blit.
    SDL_FillRect(pTexture, nullptr, 0);
    ASSERT_EQ(AtariDrawScreen(&context, pTexture, kPictureWidth, kPictureHeight), 0);
    ExpectPixel(pTexture, 0, 0, 88, 8);
    ExpectPixel(pTexture, 335, 239, 423, 247);
    // Outside the picture the texture is left alone.
    const Uint8 *pRow = static_cast<const Uint8 *>(pTexture->pixels) + 240 * pTexture->pitch;
    EXPECT_EQ(pRow[0] | pRow[1] | pRow[2], 0);
    EXPECT_EQ(static_cast<const Uint8 *>(pTexture->pixels)[336 * 4], 0);
    SDL_FreeSurface(pTexture);
}

TEST_F(PresentTest, ScaledWindowShowsEachPictureColumnWholeTimes) {
    SDL_Surface *pScreen = Destination(1000, 700);
    // A nonzero fill, so the margins are black below only if the scaled output paints them.
    SDL_FillRect(pScreen, nullptr, 0x12345678);
    KorvexScaledOutput scaled = {};
    // Whole steps: 1000 / 336 and 700 / 240 both round down to 2, and half of what is left over,
    // 328 and 220, gives the corner (164, 110).
    const SDL_Rect picture = KorvexFitPicture(pScreen->w, pScreen->h, true);
    ASSERT_TRUE(KorvexScaled_Open(&scaled, pScreen, picture));
    KorvexScaled_Present(&context, &scaled, pScreen);
    // 2 x: 672 x 480 at (164, 110); every window pixel of it is picture pixel
    // (x / 2, y / 2), the margins black.
    for (int y = 0; y < 700; y += 7) {
        // Steps of 3 and 7 are odd, so the samples fall on both halves of the doubled columns and
        // rows.
        for (int x = 0; x < 1000; x += 3) {
            const bool bInside = x >= 164 && x < 164 + 672 && y >= 110 && y < 110 + 480;
            if (bInside) {
                ExpectPixel(pScreen, x, y, uint32_t(88 + (x - 164) / 2),
                            uint32_t(8 + (y - 110) / 2));
            } else {
                const Uint8 *p =
                    static_cast<const Uint8 *>(pScreen->pixels) + y * pScreen->pitch + x * 4;
                ASSERT_EQ(p[0] | p[1] | p[2], 0) << x << "," << y;
            }
            if (HasFailure()) break;
        }
    }
    KorvexScaled_Close(&scaled);
    SDL_FreeSurface(pScreen);
}

// The scaler against the plain rule (column x * 336 / w, row y * 240 / h)
// at sizes that are no whole multiple.
TEST_F(PresentTest, StretchMatchesThePlainRule) {
    SDL_Surface *pPicture = Destination(kPictureWidth, kPictureHeight);
    ASSERT_EQ(AtariDrawScreen(&context, pPicture, kPictureWidth, kPictureHeight), 0);
    // One size shrinks the picture, one enlarges it unevenly, and one keeps it 1:1 but moved by a
    // column, so the rect's offset is tested apart from the scaling.
    const SDL_Rect aRects[] = {{0, 0, 200, 143}, {5, 9, 500, 357}, {1, 0, 336, 240}};
    for (const SDL_Rect &rect : aRects) {
        SCOPED_TRACE(rect.w);
        SDL_Surface *pScreen = Destination(rect.x + rect.w, rect.y + rect.h);
        // The column table is made for one target width, so it has to be given the same rect.w
        // that is stretched to.
        KorvexStretch(pPicture, pScreen, rect, KorvexStretchColumns(kPictureWidth, rect.w));
        for (int y = 0; y < rect.h && !HasFailure(); y++) {
            for (int x = 0; x < rect.w && !HasFailure(); x++) {
                // Integer division rounds down, so the last column stays inside the picture: at
                // width 500, 499 * 336 / 500 = 335, frame column 423.
                ExpectPixel(pScreen, rect.x + x, rect.y + y, uint32_t(88 + x * 336 / rect.w),
                            uint32_t(8 + y * 240 / rect.h));
            }
        }
        SDL_FreeSurface(pScreen);
    }
    SDL_FreeSurface(pPicture);
}

TEST(Present, FitPictureKeepsTheAspect) {
    // Sizes and margins round down. At 1280 x 1024 the width decides: 1280 * 240 / 336 gives 914
    // rows, and (1024 - 914) / 2 = 55 is the top margin.
    const struct {
        int lWidth, lHeight;
        bool bWholeSteps;
        SDL_Rect picture;
    } aCases[] = {
        {336, 240, true, {0, 0, 336, 240}},        {672, 480, true, {0, 0, 672, 480}},
        {800, 400, true, {232, 80, 336, 240}},      // room for 1 x only: whole steps
        {1920, 1080, true, {288, 60, 1344, 960}},   // 4 x
        {1920, 1080, false, {204, 0, 1512, 1080}},  // full screen fills the height
        {1280, 1024, false, {0, 55, 1280, 914}},    // or the width
        {200, 300, true, {0, 79, 200, 142}},        // too small for 1 x: smaller
    };
    for (const auto &c : aCases) {
        SCOPED_TRACE(std::to_string(c.lWidth) + "x" + std::to_string(c.lHeight));
        const SDL_Rect picture = KorvexFitPicture(c.lWidth, c.lHeight, c.bWholeSteps);
        EXPECT_EQ(picture.x, c.picture.x);
        EXPECT_EQ(picture.y, c.picture.y);
        EXPECT_EQ(picture.w, c.picture.w);
        EXPECT_EQ(picture.h, c.picture.h);
    }
}

TEST(Present, QuadCoversTheWindowWithThePictureCorner) {
    // The picture fills only 336 x 240 of a 512 x 512 texture, so the quad is drawn larger than
    // the window until that corner covers it: 1024 * 512 / 336 = 1560 and 768 * 512 / 240 = 1638,
    // both rounded down.
    EXPECT_EQ(KorvexQuadWidth(1024), 1560u);
    EXPECT_EQ(KorvexQuadHeight(768), 1638u);
    EXPECT_EQ(KorvexQuadWidth(336), 512u);  // picture size: texture edge
    EXPECT_EQ(KorvexQuadHeight(240), 512u);
}

}  // namespace
