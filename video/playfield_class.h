// The full machine's playfield classes (chips/players.h) of the pixels a
// playfield unit draws, shared by both renderers (video/draw.cpp, cycle by
// cycle, and video/scanline.cpp, the fast one), so that the two record the
// same classes as they draw the same pixels.
//
// A unit is the cycles of one screen byte s with its data byte d (the
// character data in the character modes, after CHACTL); cycle k of it draws
// 4 pixels, whose 4 classes make one 32-bit word laid out as the pixels are.
#ifndef KORVEX_VIDEO_PLAYFIELD_CLASS_H
#define KORVEX_VIDEO_PLAYFIELD_CLASS_H

#include <bit>
#include <cstdint>

#include "chips/players.h"

namespace playfield_class {

// Byte j (0 = leftmost pixel) of a 32-bit word of 4 pixels.
constexpr uint32_t Shift(uint32_t j) {
    return std::endian::native == std::endian::little ? 8 * j : 8 * (3 - j);
}

constexpr uint32_t Replicate(uint32_t c) { return (c & 0xFF) * 0x01010101u; }

// Two 2-pixel halves: a on the left, b on the right.
constexpr uint32_t Pairs(uint32_t a, uint32_t b) {
    return a << Shift(0) | a << Shift(1) | b << Shift(2) | b << Shift(3);
}

// A 2-bit value of pixel pairs (high bit left): cOn where a bit is set.
constexpr uint32_t PairBits(uint32_t v, uint32_t cOn) {
    return Pairs((v & 2) ? cOn : 0, (v & 1) ? cOn : 0);
}

// clang-format off
// 2-bit values of modes 4, 5 (bit 7 clear), 8, A, D, E; and modes 4, 5 with bit 7.
constexpr uint8_t m_aFourColourTable[4] = {kClassBackground, kClassPf0, kClassPf1, kClassPf2};
constexpr uint8_t m_aFourColourInvertedTable[4] = {kClassBackground, kClassPf0, kClassPf1, kClassPf3};
// GTIA mode 10's nibbles: COLPM0-3, COLPF0-3, COLBK x 4, COLPF0-3.
constexpr uint8_t m_aGtiaMode10Table[16] = {
    0, 0, 0, 0, kClassPf0, kClassPf1, kClassPf2, kClassPf3,
    0, 0, 0, 0, kClassPf0, kClassPf1, kClassPf2, kClassPf3,
};
// clang-format on

// Hi-res nibble -> its 4 pixels' classes.
constexpr struct HiResTable {
    uint32_t a[16];
    constexpr HiResTable() : a{} {
        for (uint32_t n = 0; n < 16; n++)
            for (uint32_t j = 0; j < 4; j++)
                a[n] |= uint32_t(((n >> (3 - j)) & 1) ? kClassHiResOn : kClassHiResOff) << Shift(j);
    }
} m_hiRes;

// Hi-res data byte -> its 8 pixels' classes, laid out as two 32-bit words
// of 4 pixels (the left nibble's first).
constexpr struct HiResByteTable {
    uint64_t a[256];
    constexpr HiResByteTable() : a{} {
        for (uint32_t d = 0; d < 256; d++) {
            const uint64_t llLeft = m_hiRes.a[d >> 4], llRight = m_hiRes.a[d & 15];
            a[d] = std::endian::native == std::endian::little ? llLeft | llRight << 32
                                                              : llLeft << 32 | llRight;
        }
    }
} m_hiResByte;

}  // namespace playfield_class

// The classes of cycle k of a unit in mode kMode (2-F), PRIOR cPrior.
template <int kMode>
inline __attribute__((always_inline)) uint32_t Atari_UnitClasses(uint32_t cPrior, uint32_t d,
                                                                 uint32_t s, uint32_t k) {
    using namespace playfield_class;
    if constexpr (kMode == 2 || kMode == 3 || kMode == 0xF) {
        const uint32_t n = k == 0 ? d >> 4 : d & 0x0F;
        if (cPrior < 0x40) return m_hiRes.a[n];
        // GTIA modes: 9 and 11 draw no playfield colour, 10 those of COLPF0-3.
        if (cPrior >= 0x80 && cPrior < 0xC0) return Replicate(m_aGtiaMode10Table[n]);
        return 0;
    } else if constexpr (kMode == 4 || kMode == 5) {
        const uint8_t *pTable = (s & 0x80) ? m_aFourColourInvertedTable : m_aFourColourTable;
        return Pairs(pTable[(d >> (6 - 4 * k)) & 3], pTable[(d >> (4 - 4 * k)) & 3]);
    } else if constexpr (kMode == 6 || kMode == 7) {
        return PairBits((d >> (6 - 2 * k)) & 3, 1u << (s >> 6));
    } else if constexpr (kMode == 8) {
        return Replicate(m_aFourColourTable[(d >> (6 - 2 * (k / 2))) & 3]);
    } else if constexpr (kMode == 9) {
        return ((d >> (7 - k)) & 1) ? Replicate(kClassPf0) : 0;
    } else if constexpr (kMode == 0xA) {
        return Replicate(m_aFourColourTable[(d >> (6 - 2 * k)) & 3]);
    } else if constexpr (kMode == 0xB || kMode == 0xC) {
        return PairBits((d >> (6 - 2 * k)) & 3, kClassPf0);
    } else {  // D, E
        return Pairs(m_aFourColourTable[(d >> (6 - 4 * k)) & 3],
                     m_aFourColourTable[(d >> (4 - 4 * k)) & 3]);
    }
}

// CHACTL's effect on the data byte d of a character with screen byte s in
// modes 2 and 3 (the full machine): bit 0 blanks, bit 1 inverts the codes
// with bit 7 (both: a solid block); other codes are left alone.
inline __attribute__((always_inline)) uint32_t Atari_ChactlData(uint32_t cChactl, uint32_t d,
                                                                uint32_t s) {
    if (!(s & 0x80)) return d;
    if (cChactl & 1) d = 0;
    if (cChactl & 2) d ^= 0xFF;
    return d;
}

// CHACTL bit 2: every character upside down, data row r shown as row 7 - r.
// TODO(verify): mode 3's descender rows and rows past 7 (VSCROL) follow the
// same rule, the low 3 bits of the row reversed.
constexpr uint32_t kChactlReflect = 0x04;
constexpr uint32_t Atari_ReflectRow(uint32_t lRow) { return lRow ^ 7; }

#endif
