// The built-in system ROM image itself: the character set, and the fixed
// places programs rely on (jump table, handler tables, vectors, the CONSOL
// read of the BASIC decision).
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <iterator>
#include <string>
#include <vector>

#include "rom/builtin_rom.h"

namespace {

constexpr uint32_t kFontOffset = 6144 + (0xE000 - 0xD800);  // $E000 in the image

// --- font ------------------------------------------------------------------------

TEST(BuiltinRomFont, GlyphsAreDistinctAndSpaceIsBlank) {
    const uint8_t *pFont = AtariBuiltinOsRom() + kFontOffset;
    for (int i = 0; i < 8; i++) EXPECT_EQ(pFont[i], 0) << "space row " << i;
    for (int a = 0; a < 128; a++) {
        bool bEmpty = true;
        for (int i = 0; i < 8; i++) bEmpty = bEmpty && pFont[a * 8 + i] == 0;
        if (a != 0) {
            EXPECT_FALSE(bEmpty) << "glyph $" << std::hex << a << " is blank";
        }
        for (int b = a + 1; b < 128; b++) {
            EXPECT_NE(memcmp(pFont + a * 8, pFont + b * 8, 8), 0)
                << "glyphs $" << std::hex << a << " and $" << b << " are the same";
        }
    }
}

TEST(BuiltinRomImage, FixedPlacesHoldWhatProgramsExpect) {
    const uint8_t *p = AtariBuiltinOsRom();
    // CONSOL read for the BASIC decision: LDA $D01F at $C49A-$C49C.
    EXPECT_EQ(p[0x49A], 0xAD);
    EXPECT_EQ(p[0x49B], 0x1F);
    EXPECT_EQ(p[0x49C], 0xD0);
    // Jump table at $E450: sixteen JMPs.
    const uint32_t lE450 = 6144 + (0xE450 - 0xD800);
    for (int i = 0; i < 16; i++) EXPECT_EQ(p[lE450 + 3 * i], 0x4C) << i;
    // Handler tables: each INIT entry at +12 is a JMP.
    for (int i = 0; i < 5; i++) EXPECT_EQ(p[6144 + (0xE400 - 0xD800) + 16 * i + 12], 0x4C) << i;
    // Vectors point into the ROM.
    const uint32_t lFFFA = 6144 + (0xFFFA - 0xD800);
    for (int i = 0; i < 3; i++) EXPECT_GE(p[lFFFA + 2 * i + 1], 0xC0) << i;
}

}  // namespace
