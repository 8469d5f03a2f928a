// Per-mode constants of the playfield renderers, shared by the fast scan line
// (video/scanline.cpp) and the cycle-by-cycle renderer (video/draw.cpp),
// so the two read one description of each mode. kMode 0 stands for the blank
// line. Lines and cycles per byte come from the display-list decoder's mode
// table.
#ifndef KORVEX_VIDEO_MODE_TRAITS_H
#define KORVEX_VIDEO_MODE_TRAITS_H

#include <array>
#include <cstdint>
#include <utility>

#include "machine/atari_step.h"
#include "video/display_list.h"

template <int kMode>
struct ModeTraits {
    // Modes 0 (blank lines) and 1 (jump) draw background only.
    static constexpr bool kBlank = kMode < 2;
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

// A renderer's table of the 16 modes: each row the scan lines of a full
// mode line (modes 0 and 1 take theirs from the instruction) and the draw
// function that Pick::Draw<kMode>() chooses for the mode.
template <class Pick, size_t... kModes>
constexpr std::array<AtariDrawModeInfo, 16> ModeTraits_Table(std::index_sequence<kModes...>) {
    static_assert(sizeof...(kModes) == 16);
    return {{{m_aAnticModeTable[kModes].cLines, Pick::template Draw<int(kModes)>()}...}};
}

template <class Pick>
constexpr std::array<AtariDrawModeInfo, 16> ModeTraits_Table() {
    return ModeTraits_Table<Pick>(std::make_index_sequence<16>());
}

#endif
