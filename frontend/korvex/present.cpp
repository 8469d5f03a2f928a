// Presentation: blit of the frame surface, plain or through an OpenGL texture.
#include "frontend/korvex/present.h"

#include <algorithm>
#include <cstring>

#include "machine/atari.h"

// Brings the machine's frame to the window by one of three routes: a plain blit, a copy scaled in
// software, or an OpenGL texture drawn as a quad. KorvexDrawPicture sits in front of all of them
// and chooses between the palette surface and an RGB copy with artifact colours, by a setting held
// at file level. The scaled and OpenGL routes let it fill a surface of their own at 336 x 240 and
// enlarge that. Both must be opened before they present, and opened anew or closed when the window
// changes, since their sizes are worked out on opening.
int AtariDrawScreen(_6502_Context *pContext, SDL_Surface *pDestination, int lWidth, int lHeight) {
    // Half the width, taken as unsigned, left of the centre column. SDL clips
    // the source rectangle to the frame surface.
    SDL_Rect source;
    source.x = Sint16(kPictureCentreColumn - int(uint32_t(lWidth) >> 1));
    source.y = kPictureFirstRow;
    source.w = Uint16(lWidth);
    source.h = Uint16(lHeight);
    return SDL_UpperBlit(pContext->pAtari->pSurface, &source, pDestination, nullptr);
}

namespace {

// Read on every draw, so a change shows with the next picture, whichever route presents it.
AtariArtifact m_ePictureArtifact = AtariArtifact::kNone;
SDL_Surface *m_pArtifactSurface = nullptr;  // the frame in RGB, 456 x 312, 3 bytes a pixel

}  // namespace

// A change from one artifact mode to another keeps the surface, whose size and format do not
// depend on the mode. The next draw overwrites it whole.
void KorvexSetPictureArtifact(AtariArtifact eArtifact) {
    m_ePictureArtifact = eArtifact;
    if (eArtifact == AtariArtifact::kNone && m_pArtifactSurface != nullptr) {
        SDL_FreeSurface(m_pArtifactSurface);
        m_pArtifactSurface = nullptr;
    }
}

int KorvexDrawPicture(_6502_Context *pContext, SDL_Surface *pDestination, int lWidth, int lHeight) {
    if (m_ePictureArtifact == AtariArtifact::kNone)
        return AtariDrawScreen(pContext, pDestination, lWidth, lHeight);
    if (m_pArtifactSurface == nullptr) {
        // Bytes R, G, B in memory; 456 x 3 bytes a row, already a multiple of 4.
        m_pArtifactSurface = SDL_CreateRGBSurface(SDL_SWSURFACE, kSurfaceWidth, kSurfaceHeight, 24,
                                                  0x0000FF, 0x00FF00, 0xFF0000, 0);
        // SDL_UpperBlit also reports failure with a negative value, so the caller has one test for
        // both. The pointer stays null and the next draw tries again.
        if (m_pArtifactSurface == nullptr) return -1;
    }
    const AtariState *pAtari = pContext->pAtari;
    // SDL wants direct pixel access between lock and unlock, and the surface unlocked again before
    // it is blitted.
    SDL_LockSurface(m_pArtifactSurface);
    // The whole frame is converted, not just the visible part, so columns and rows keep their
    // numbers and the source rectangle below is the one AtariDrawScreen uses.
    AtariArtifact_Rgb(pAtari->frame.pPixels, pAtari->frame.lPitch, pAtari->pPalette, 0, 0,
                      kSurfaceWidth, kSurfaceHeight, m_ePictureArtifact,
                      static_cast<uint8_t *>(m_pArtifactSurface->pixels));
    SDL_UnlockSurface(m_pArtifactSurface);
    SDL_Rect source;
    source.x = Sint16(kPictureCentreColumn - int(uint32_t(lWidth) >> 1));
    source.y = kPictureFirstRow;
    source.w = Uint16(lWidth);
    source.h = Uint16(lHeight);
    return SDL_UpperBlit(m_pArtifactSurface, &source, pDestination, nullptr);
}

uint32_t KorvexQuadWidth(int lWindowWidth) {
    // Multiplying first keeps the fraction: 1024 x 512 / 336 gives 1560, whereas 1024 / 336 x 512
    // would give 3 x 512 = 1536.
    return uint32_t(lWindowWidth) * kTextureSize / kPictureWidth;
}

uint32_t KorvexQuadHeight(int lWindowHeight) {
    return uint32_t(lWindowHeight) * kTextureSize / kPictureHeight;
}

// Needs a current OpenGL context. It does not touch bFitted, so the output has to start zeroed,
// the state KorvexGlClose leaves behind.
bool KorvexGlOpen(KorvexGlOutput *pOutput, int lWindowWidth, int lWindowHeight) {
    // On a little-endian host these masks put the bytes in the order R, G, B, A, which is what
    // GL_RGBA with GL_UNSIGNED_BYTE reads in KorvexGlPresent.
    pOutput->pTextureSurface = SDL_CreateRGBSurface(SDL_SWSURFACE, kTextureSize, kTextureSize, 32,
                                                    0x000000FF, 0x0000FF00, 0x00FF0000, 0xFF000000);
    if (pOutput->pTextureSurface == nullptr) {
        return false;
    }
    glGenTextures(1, &pOutput->lTexture);
    glBindTexture(GL_TEXTURE_2D, pOutput->lTexture);
    // OpenGL's default minifying filter expects mipmaps. Only level 0 is ever uploaded, so without
    // this line the texture would be incomplete and not be drawn.
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);

    glViewport(0, 0, lWindowWidth, lWindowHeight);
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    // The height is passed as the bottom edge, so y grows downwards like the rows of the surface
    // and the picture stands upright.
    glOrtho(0, lWindowWidth, lWindowHeight, 0, -1, 1);
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
    pOutput->lQuadWidth = KorvexQuadWidth(lWindowWidth);
    pOutput->lQuadHeight = KorvexQuadHeight(lWindowHeight);
    return true;
}

bool KorvexGlOpenFitted(KorvexGlOutput *pOutput, int lWindowWidth, int lWindowHeight,
                        const SDL_Rect &picture) {
    if (!KorvexGlOpen(pOutput, lWindowWidth, lWindowHeight)) return false;
    pOutput->bFitted = true;
    pOutput->picture = picture;
    // 672 columns are 2 x 336 and stay sharp with GL_NEAREST; 700 leave a remainder of 28 and are
    // smoothed. Testing the width is enough for rectangles from KorvexFitPicture, where a whole
    // multiple in width comes with the same multiple in height.
    const GLint lFilter = picture.w % kPictureWidth == 0 ? GL_NEAREST : GL_LINEAR;
    // Acts on the bound texture, which is still the one KorvexGlOpen has just made.
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, lFilter);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, lFilter);
    return true;
}

namespace {

// The fitted picture: the texture's picture part on the picture's rectangle.
void Gl_DrawFitted(const KorvexGlOutput &output) {
    // The quad covers only the picture's rectangle, and the back buffer's content is undefined
    // after a swap, so the borders are cleared for every frame.
    glClearColor(0, 0, 0, 1);
    glClear(GL_COLOR_BUFFER_BIT);
    const GLfloat fLeft = GLfloat(output.picture.x);
    const GLfloat fTop = GLfloat(output.picture.y);
    const GLfloat fRight = fLeft + GLfloat(output.picture.w);
    const GLfloat fBottom = fTop + GLfloat(output.picture.h);
    // The picture fills 336 / 512 = 0.65625 of the texture's width and 240 / 512 = 0.46875 of its
    // height; larger coordinates would show the unused part.
    const GLfloat fS = GLfloat(kPictureWidth) / kTextureSize;
    const GLfloat fT = GLfloat(kPictureHeight) / kTextureSize;
    glColor3ub(255, 255, 255);
    glEnable(GL_TEXTURE_2D);
    glBindTexture(GL_TEXTURE_2D, output.lTexture);
    glBegin(GL_QUADS);
    glTexCoord2f(0, 0);
    glVertex2f(fLeft, fTop);
    glTexCoord2f(fS, 0);
    glVertex2f(fRight, fTop);
    glTexCoord2f(fS, fT);
    glVertex2f(fRight, fBottom);
    glTexCoord2f(0, fT);
    glVertex2f(fLeft, fBottom);
    glEnd();
    SDL_GL_SwapBuffers();
}

}  // namespace

void KorvexGlPresent(_6502_Context *pContext, KorvexGlOutput *pOutput) {
    SDL_Surface *pTexture = pOutput->pTextureSurface;
    KorvexDrawPicture(pContext, pTexture, kPictureWidth, kPictureHeight);

    // OpenGL counts the row length in pixels, SDL the pitch in bytes. Passing the real pitch keeps
    // the rows aligned even if SDL pads them.
    glPixelStorei(GL_UNPACK_ROW_LENGTH, pTexture->pitch / pTexture->format->BytesPerPixel);
    // The upload goes to the bound texture and relies on the binding made in KorvexGlOpen.
    glTexImage2D(GL_TEXTURE_2D, 0, 4, kTextureSize, kTextureSize, 0, GL_RGBA, GL_UNSIGNED_BYTE,
                 pTexture->pixels);
    // Back to the default, so that other uploads are not read with this surface's row length.
    glPixelStorei(GL_UNPACK_ROW_LENGTH, 0);
    if (pOutput->bFitted) {
        Gl_DrawFitted(*pOutput);
        return;
    }

    // The whole texture goes on a quad larger than the window. At 1024 pixels the picture's share
    // is 1560 x 336 / 512 = 1023.75, the window's width to within a pixel.
    const GLfloat fWidth = GLfloat(pOutput->lQuadWidth);
    const GLfloat fHeight = GLfloat(pOutput->lQuadHeight);
    glColor3ub(255, 255, 255);
    glEnable(GL_TEXTURE_2D);
    glBindTexture(GL_TEXTURE_2D, pOutput->lTexture);
    glBegin(GL_QUADS);
    glTexCoord2f(0, 0);
    glVertex2f(0, 0);
    glTexCoord2f(1, 0);
    glVertex2f(fWidth, 0);
    glTexCoord2f(1, 1);
    glVertex2f(fWidth, fHeight);
    glTexCoord2f(0, 1);
    glVertex2f(0, fHeight);
    glEnd();
    SDL_GL_SwapBuffers();
}

void KorvexGlClose(KorvexGlOutput *pOutput) {
    // The null surface marks an output that is not open, and the reset at the end restores that
    // mark, so a second call does nothing. The OpenGL context must still exist here.
    if (pOutput->pTextureSurface == nullptr) return;
    glDeleteTextures(1, &pOutput->lTexture);
    SDL_FreeSurface(pOutput->pTextureSurface);
    *pOutput = {};
}

SDL_Rect KorvexFitPicture(int lWindowWidth, int lWindowHeight, bool bWholeSteps) {
    const int lWidth = lWindowWidth > 0 ? lWindowWidth : 1;
    const int lHeight = lWindowHeight > 0 ? lWindowHeight : 1;
    int lPictureWidth = 0;
    int lPictureHeight = 0;
    const int lSteps = std::min(lWidth / kPictureWidth, lHeight / kPictureHeight);
    // A 1024 x 768 window has room for min(3, 3) steps: 1008 x 720 at (8, 24). A window smaller
    // than the picture has 0 steps and falls through to the free sizes.
    if (bWholeSteps && lSteps >= 1) {
        lPictureWidth = lSteps * kPictureWidth;
        lPictureHeight = lSteps * kPictureHeight;
    } else if (int64_t(lWidth) * kPictureHeight <= int64_t(lHeight) * kPictureWidth) {
        // Without whole steps, 1024 x 768 ends here, as 1024 x 240 is less than 768 x 336: the
        // picture is 1024 x 731 at (0, 18).
        lPictureWidth = lWidth;  // the width is the limit
        // A window 1 pixel wide would give 240 / 336 = 0 rows; at least one is kept.
        lPictureHeight = std::max(1, lWidth * kPictureHeight / kPictureWidth);
    } else {
        lPictureHeight = lHeight;
        lPictureWidth = std::max(1, lHeight * kPictureWidth / kPictureHeight);
    }
    SDL_Rect picture;
    picture.x = Sint16((lWidth - lPictureWidth) / 2);
    picture.y = Sint16((lHeight - lPictureHeight) / 2);
    picture.w = Uint16(lPictureWidth);
    picture.h = Uint16(lPictureHeight);
    return picture;
}

std::vector<uint16_t> KorvexStretchColumns(int lSourceWidth, int lWidth) {
    std::vector<uint16_t> asColumns(size_t(lWidth > 0 ? lWidth : 0));
    // From 336 to 672 columns, x = 0 and 1 take column 0 and x = 671 takes 335, so the result
    // stays below lSourceWidth. A width of 0 or less skips the loop and with it the division.
    for (int x = 0; x < lWidth; x++)
        asColumns[size_t(x)] = uint16_t(int64_t(x) * lSourceWidth / lWidth);
    return asColumns;
}

void KorvexStretch(SDL_Surface *pSource, SDL_Surface *pDestination, const SDL_Rect &picture,
                   const std::vector<uint16_t> &asColumns) {
    // Pixels are copied as raw bytes, so a rectangle outside the surface, a short table or a
    // different pixel size draws nothing. The table's entries are not checked here: they must have
    // been built for pSource's width.
    if (picture.x < 0 || picture.y < 0 || picture.x + picture.w > pDestination->w ||
        picture.y + picture.h > pDestination->h || asColumns.size() < picture.w ||
        pSource->format->BytesPerPixel != pDestination->format->BytesPerPixel) {
        return;
    }
    const int lBytes = pSource->format->BytesPerPixel;
    const int lSourceHeight = pSource->h;
    if (SDL_MUSTLOCK(pDestination)) SDL_LockSurface(pDestination);
    const uint8_t *pSourcePixels = static_cast<const uint8_t *>(pSource->pixels);
    uint8_t *pPixels = static_cast<uint8_t *>(pDestination->pixels);
    // No row is -1, so the first line is always built from the source and pLastLine is set before
    // it is copied from.
    int lLastRow = -1;
    const uint8_t *pLastLine = nullptr;
    for (int y = 0; y < picture.h; y++) {
        const int lRow = int(int64_t(y) * lSourceHeight / picture.h);
        uint8_t *pLine = pPixels + size_t(picture.y + y) * pDestination->pitch +
                         size_t(picture.x) * size_t(lBytes);
        if (lRow == lLastRow) {  // the same source row again: a copy of the line above
            memcpy(pLine, pLastLine, size_t(picture.w) * size_t(lBytes));
            pLastLine = pLine;
            continue;
        }
        const uint8_t *pSourceLine = pSourcePixels + size_t(lRow) * pSource->pitch;
        // The fixed size lets the compiler make each copy a single load and store; the other
        // branch serves the remaining pixel sizes.
        if (lBytes == 4) {
            for (int x = 0; x < picture.w; x++) {
                memcpy(pLine + 4 * x, pSourceLine + 4 * asColumns[size_t(x)], 4);
            }
        } else {
            for (int x = 0; x < picture.w; x++) {
                memcpy(pLine + lBytes * x, pSourceLine + lBytes * asColumns[size_t(x)],
                       size_t(lBytes));
            }
        }
        lLastRow = lRow;
        pLastLine = pLine;
    }
    if (SDL_MUSTLOCK(pDestination)) SDL_UnlockSurface(pDestination);
}

bool KorvexScaled_Open(KorvexScaledOutput *pOutput, SDL_Surface *pScreen, const SDL_Rect &picture) {
    // Frees the surface of an earlier mode, so pPicture must be null or valid on entry.
    KorvexScaled_Close(pOutput);
    const SDL_PixelFormat *pFormat = pScreen->format;
    pOutput->pPicture =
        SDL_CreateRGBSurface(SDL_SWSURFACE, kPictureWidth, kPictureHeight, pFormat->BitsPerPixel,
                             pFormat->Rmask, pFormat->Gmask, pFormat->Bmask, pFormat->Amask);
    if (pOutput->pPicture == nullptr) return false;
    // On a palette screen both surfaces need the same colours, because KorvexStretch copies
    // indices without converting them.
    if (pFormat->palette != nullptr && pOutput->pPicture->format->palette != nullptr) {
        SDL_SetColors(pOutput->pPicture, pFormat->palette->colors, 0, pFormat->palette->ncolors);
    }
    pOutput->picture = picture;
    pOutput->asColumns = KorvexStretchColumns(kPictureWidth, picture.w);
    return true;
}

void KorvexScaled_Present(_6502_Context *pContext, KorvexScaledOutput *pOutput,
                          SDL_Surface *pScreen) {
    // Colours are converted at 336 x 240, before scaling, so enlarging the window adds no
    // conversion work.
    KorvexDrawPicture(pContext, pOutput->pPicture, kPictureWidth, kPictureHeight);
    SDL_FillRect(pScreen, nullptr, SDL_MapRGB(pScreen->format, 0, 0, 0));
    KorvexStretch(pOutput->pPicture, pScreen, pOutput->picture, pOutput->asColumns);
}

void KorvexScaled_Close(KorvexScaledOutput *pOutput) {
    if (pOutput->pPicture != nullptr) SDL_FreeSurface(pOutput->pPicture);
    // The null lets KorvexScaled_Open and repeated calls close an output that is already closed.
    pOutput->pPicture = nullptr;
}
