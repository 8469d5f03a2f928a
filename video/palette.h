// Colour palette of the frame surface: machine colour value (hue in bits 4-7,
// luminance in bits 0-3) to RGB, one constant table per video standard.
#ifndef KORVEX_VIDEO_PALETTE_H
#define KORVEX_VIDEO_PALETTE_H

#include <cstdint>

#include "chips/description.h"

// One RGB colour, laid out as SDL 1.2's SDL_Color (the window's palette is
// set from these, frontend/common/sdl_machine.cpp).
struct AtariColor {
    uint8_t r;
    uint8_t g;
    uint8_t b;
    uint8_t unused;  // always 0
};

// The 256 colours of a video standard, indexed by hue x 16 + luminance:
// computed on the first call, the same constant table on every call after
// (AtariState::pPalette points at it).
const AtariColor *Atari_Palette(AtariVideoStandard eStandard);

#endif
