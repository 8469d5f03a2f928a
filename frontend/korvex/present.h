// Presentation of the machine's frame in the window.
//
// The frame surface is 456 x 312 colour indices. The window shows rows 8 to
// 247 (the rows the frame driver draws) and a band of columns centred on
// column 256, the picture position of processor cycle 56 (cycle c starts at
// column 32 + 4c): columns 88-423 at width 336, 96-415 at width 320.
//
// OpenGL output: the same 336 x 240 picture is blitted into the top-left
// corner of a 512 x 512 RGBA texture surface, uploaded whole every frame and
// drawn as one quad scaled by window size / picture size, so that the
// picture's corner of the texture fills the window and the rest of the quad
// falls outside it.
#ifndef KORVEX_FRONTEND_KORVEX_PRESENT_H
#define KORVEX_FRONTEND_KORVEX_PRESENT_H

#include <cstdint>
#include <vector>

#include <GL/gl.h>
#include <SDL.h>

#include "cpu/6502.h"
#include "video/artifact.h"

inline constexpr int kPictureWidth = 336;   // columns shown in the window
inline constexpr int kPictureHeight = 240;  // rows 8 to 247
inline constexpr int kTextureSize = 512;    // power-of-two texture edge
inline constexpr int kPictureCentreColumn = 256;
inline constexpr int kPictureFirstRow = 8;

// Blits the visible part of the frame surface, width x height pixels around
// the centre column from row 8 on, to the top-left corner of pDestination,
// converting through the frame surface's palette. Returns SDL_UpperBlit's
// result.
int AtariDrawScreen(_6502_Context *pContext, SDL_Surface *pDestination, int lWidth, int lHeight);

// The picture the window shows: AtariDrawScreen itself without artifacts;
// with them (video/artifact.h) the same rectangle from the frame turned into
// RGB with the television's colours. Every way of presenting goes through it.
int KorvexDrawPicture(_6502_Context *pContext, SDL_Surface *pDestination, int lWidth, int lHeight);

// The window's colours from now on (kNone: the palette's, as the design's;
// it also frees what the colours needed).
void KorvexSetPictureArtifact(AtariArtifact eArtifact);

struct KorvexGlOutput {
    SDL_Surface *pTextureSurface;  // 512 x 512, 32 bits, bytes R, G, B, A in memory
    GLuint lTexture;
    uint32_t lQuadWidth;   // window pixels: 1560 for a 1024 window
    uint32_t lQuadHeight;  // 1638 for a 768 window
    bool bFitted;          // KorvexGlOpenFitted: the picture alone, in picture
    SDL_Rect picture;
};

// The picture's place in a window of a size the user chose (--scale, a
// resize, full screen): centred at the machine's aspect (336:240). With
// bWholeSteps and room for 336 x 240: the largest whole multiple that fits;
// otherwise the largest size that fits.
SDL_Rect KorvexFitPicture(int lWindowWidth, int lWindowHeight, bool bWholeSteps);

// The plain window when the picture is fitted: the picture drawn at 336 x
// 240 into a surface of the screen's format, then scaled into its place, the
// rest of the window black.
struct KorvexScaledOutput {
    SDL_Surface *pPicture;  // 336 x 240, the screen's pixel format
    SDL_Rect picture;
    std::vector<uint16_t> asColumns;  // source column of each column of the picture
};

// After each SDL_SetVideoMode: a picture surface for pScreen and the column
// table for the rectangle. Returns false when the surface cannot be made.
bool KorvexScaled_Open(KorvexScaledOutput *pOutput, SDL_Surface *pScreen, const SDL_Rect &picture);
// One frame into pScreen (not flipped).
void KorvexScaled_Present(_6502_Context *pContext, KorvexScaledOutput *pOutput,
                          SDL_Surface *pScreen);
void KorvexScaled_Close(KorvexScaledOutput *pOutput);

// Nearest-neighbour scaling of the whole of pSource into the rectangle
// picture of pDestination, which has pSource's pixel format: column x of the
// rectangle shows source column asColumns[x], row y source row
// y * source height / rectangle height. The rectangle lies inside
// pDestination.
void KorvexStretch(SDL_Surface *pSource, SDL_Surface *pDestination, const SDL_Rect &picture,
                   const std::vector<uint16_t> &asColumns);
// asColumns for a rectangle lWidth wide over a source lSourceWidth wide.
std::vector<uint16_t> KorvexStretchColumns(int lSourceWidth, int lWidth);

// Quad size: window size x 512 / picture size, truncated.
uint32_t KorvexQuadWidth(int lWindowWidth);
uint32_t KorvexQuadHeight(int lWindowHeight);

// Creates the texture surface and texture and sets up the viewport and an
// orthographic projection with the origin top left, one unit per window
// pixel. Returns false when the texture surface cannot be created.
bool KorvexGlOpen(KorvexGlOutput *pOutput, int lWindowWidth, int lWindowHeight);

// KorvexGlOpen for a window of a size the user chose: the picture's 336 x
// 240 texels drawn into picture alone (nearest texel when it is a whole
// multiple, else linear), the rest black.
bool KorvexGlOpenFitted(KorvexGlOutput *pOutput, int lWindowWidth, int lWindowHeight,
                        const SDL_Rect &picture);

// Presents one frame through the texture and swaps the buffers.
void KorvexGlPresent(_6502_Context *pContext, KorvexGlOutput *pOutput);

// Frees the texture surface and the texture; an output never opened is left.
void KorvexGlClose(KorvexGlOutput *pOutput);

#endif
