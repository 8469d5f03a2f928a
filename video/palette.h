// Colour palette of the frame surface: machine colour value (hue in bits 4-7,
// luminance in bits 0-3) to RGB, computed once at start-up.
#ifndef KORVEX_VIDEO_PALETTE_H
#define KORVEX_VIDEO_PALETTE_H

#include <cstdint>

// One RGB colour, laid out as SDL 1.2's SDL_Color (the window's palette is
// set from these, frontend/common/sdl_machine.cpp).
struct AtariColor {
    uint8_t r;
    uint8_t g;
    uint8_t b;
    uint8_t unused;  // always 0
};

// 256 entries indexed by hue x 16 + luminance.
extern AtariColor m_aAtariColors[256];

// Fills m_aAtariColors. Same result on every call.
void Atari_BuildPalette();

#endif
