// Colour palette of the frame surface: machine colour value (hue in bits 4-7,
// luminance in bits 0-3) to RGB, computed once at start-up.
#ifndef KORVEX_VIDEO_PALETTE_H
#define KORVEX_VIDEO_PALETTE_H

#include <SDL.h>

// 256 entries indexed by hue x 16 + luminance; the fourth byte stays 0.
extern SDL_Color m_aAtariColors[256];

// Fills m_aAtariColors. Same result on every call.
void Atari_BuildPalette();

#endif
