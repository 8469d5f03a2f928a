// The picture in RGB, as a television shows it: the frame's colour values
// through the palette, and optionally the colours a composite signal adds.
//
// The frame holds one colour value per surface pixel, two pixels per colour
// clock (frame pixel x = 2 x colour clock, the clock starting at even x).
// The chroma of a composite picture changes at most once a colour clock,
// so a colour clock whose two pixels differ (only the high-resolution
// modes, 2, 3 and F, draw half a colour clock; every other mode, the
// players and the scrolls move whole clocks) carries a luminance pattern at
// the colour subcarrier's own frequency, which the set decodes as colour:
//
//   kNtsc  the pattern gives a hue: the colour clock is drawn in the mean
//          luminance and mean chroma of its two pixels, plus a chroma of
//          the difference of their luminances at a fixed phase, one way
//          when the left pixel is brighter and the opposite way when the
//          right one is (the artifact colours of US games);
//   kPal   a PAL set's delay line averages each line's chroma with the line
//          above's (so alternating lines' colours blend) and PAL shows no
//          high-resolution artifact colours;
//   kNone  the palette's colour of each pixel, nothing added (the window's
//          and the screenshots' picture as it always was).
#ifndef KORVEX_VIDEO_ARTIFACT_H
#define KORVEX_VIDEO_ARTIFACT_H

#include <cstdint>

#include "video/palette.h"

enum class AtariArtifact : uint8_t { kNone, kNtsc, kPal };

// The picture of lWidth x lHeight pixels whose top-left pixel is (lLeft,
// lTop) of a frame of rows lPitch bytes apart (lTop + lHeight rows, each at
// least lLeft + lWidth + 1 bytes long, are read; kPal also reads row lTop - 1
// when there is one), as 3 bytes R, G, B a pixel into pRgb, rows lWidth x 3
// bytes apart.
void AtariArtifact_Rgb(const uint8_t *pFrame, uint32_t lPitch, const AtariColor *pPalette,
                       uint32_t lLeft, uint32_t lTop, uint32_t lWidth, uint32_t lHeight,
                       AtariArtifact eArtifact, uint8_t *pRgb);

// The artifact of a name given on a command line or in settings: "ntsc",
// "pal" or "none". False for any other.
bool AtariArtifact_FromName(const char *pName, AtariArtifact *pArtifact);

#endif
