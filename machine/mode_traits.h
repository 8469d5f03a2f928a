// Per-mode constants of the playfield renderers, shared by the fast scan line
// (machine/scanline.cpp) and the cycle-by-cycle renderer (machine/draw.cpp),
// so the two read one description of each mode. kMode 0 stands for the blank
// line. Lines and cycles per byte come from the display-list decoder's mode
// table.
#ifndef KORVEX_MACHINE_MODE_TRAITS_H
#define KORVEX_MACHINE_MODE_TRAITS_H

#include <cstdint>

#include "machine/display_list.h"

template <int kMode>
struct ModeTraits {
    static constexpr bool kCharacter = kMode >= 2 && kMode <= 7;
    static constexpr bool kOneLine = m_aAnticModeTable[kMode].bOneLine;
    static constexpr uint32_t kCyclesPerUnit = m_aAnticModeTable[kMode].cCyclesPerByte;
    // Bits of CHBASE that place the character set: $FC for modes 2-4, $FE for the rest.
    static constexpr uint32_t kBaseMask = (kMode >= 2 && kMode <= 4) ? 0xFC : 0xFE;
    // Character code bits: 64 characters in modes 6 and 7, 128 otherwise.
    static constexpr uint32_t kCodeMask = (kMode == 6 || kMode == 7) ? 0x3F : 0x7F;
    static constexpr bool kDoubleHeight = kMode == 5 || kMode == 7;
    static constexpr bool kLatchedBase = kCharacter && kMode != 3;
    static constexpr bool kInverse = kMode == 2 || kMode == 3;
    // Drawn by nibbles of a high-resolution byte (and the GTIA modes).
    static constexpr bool kHiRes = kMode == 2 || kMode == 3 || kMode == 0xF;
};

#endif
