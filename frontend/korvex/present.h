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

#include <GL/gl.h>
#include <SDL.h>

#include "cpu/6502.h"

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

struct KorvexGlOutput {
    SDL_Surface *pTextureSurface;  // 512 x 512, 32 bits, bytes R, G, B, A in memory
    GLuint lTexture;
    uint32_t lQuadWidth;   // window pixels: 1560 for a 1024 window
    uint32_t lQuadHeight;  // 1638 for a 768 window
};

// Quad size: window size x 512 / picture size, truncated.
uint32_t KorvexQuadWidth(int lWindowWidth);
uint32_t KorvexQuadHeight(int lWindowHeight);

// Creates the texture surface and texture and sets up the viewport and an
// orthographic projection with the origin top left, one unit per window
// pixel. Returns false when the texture surface cannot be created.
bool KorvexGlOpen(KorvexGlOutput *pOutput, int lWindowWidth, int lWindowHeight);

// Presents one frame through the texture and swaps the buffers.
void KorvexGlPresent(_6502_Context *pContext, KorvexGlOutput *pOutput);

// Frees the texture surface and the texture; an output never opened is left.
void KorvexGlClose(KorvexGlOutput *pOutput);

#endif
