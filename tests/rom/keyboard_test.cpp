// The keyboard through the built-in system ROM: host keys to the machine's
// key codes in CH (SHIFT and CONTROL bits, auto-repeat) and to ATASCII
// through K: (lower case, SHIFT, CONTROL, caps lock, inverse).
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "media/atr_image.h"
#include "support/builtin_rom_fixture.h"
#include "support/test_programs.h"

namespace {

using korvex_test::BootDisk;
using korvex_test::BootSector;
using korvex_test::BuiltinRomTest;
using korvex_test::WriteFile;

// Boot code (programs/boot_keys.s): SHFLOK = 0 (lower case), open K: on
// IOCB 1, read eight keys with GET CHARACTERS of length 0 into $0600-$0607,
// statuses to $0608-, loop.

TEST_F(BuiltinRomTest, KeysReachKWithTheRightAtascii) {
    WriteFile("keys.atr", BootDisk("boot_keys.bin", 10));
    Start(0, "keys.atr");
    RunFrames(40);
    Press(SDLK_a);               // plain: lower case
    Press(SDLK_a, KMOD_LSHIFT);  // shifted
    Press(SDLK_a, KMOD_LCTRL);   // control
    Press(SDLK_1, KMOD_LSHIFT);  // shifted digit
    Press(SDLK_3, KMOD_LCTRL);   // CTRL-3: end of file
    Press(SDLK_CAPSLOCK);        // CAPS: lower case -> caps lock (no character)
    Press(SDLK_a);
    Press(SDLK_F7);  // inverse key (no character)
    Press(SDLK_b);
    Press(SDLK_RETURN);  // EOL is not inverted
    ASSERT_EQ(Peek(0x620), 8) << "keys read";
    EXPECT_EQ(Peek(0x600), 0x61);
    EXPECT_EQ(Peek(0x601), 0x41);
    EXPECT_EQ(Peek(0x602), 0x01);
    EXPECT_EQ(Peek(0x603), 0x21);
    EXPECT_EQ(Peek(0x608 + 4), 136);  // status of the CTRL-3 read
    EXPECT_EQ(Peek(0x605), 0x41);     // caps lock
    EXPECT_EQ(Peek(0x606), 0xC2);     // inverse 'B'
    EXPECT_EQ(Peek(0x607), 0x9B);
    EXPECT_EQ(Peek(0x2BE), 0x40);  // SHFLOK
    EXPECT_EQ(Peek(0x2B6), 0x80);  // INVFLG
    for (int i : {0, 1, 2, 3, 5, 6, 7}) EXPECT_EQ(Peek(uint16_t(0x608 + i)), 1) << i;
}

TEST_F(BuiltinRomTest, KeyCodesReachChWithShiftAndControlBits) {
    // A boot program that only loops: nothing takes the code out of CH.
    WriteFile("loop.atr", korvex_atr::ImageOfSectors({BootSector({0x4C, 0x06, 0x30})}, 10));
    Start(0, "loop.atr");
    RunFrames(40);
    struct Case {
        SDLKey eSym;
        int lMod;
        uint8_t cCode;
    };
    for (const Case &c : {Case{SDLK_a, 0, 0x3F}, Case{SDLK_a, KMOD_LSHIFT, 0x7F},
                          Case{SDLK_l, KMOD_LCTRL, 0x80}, Case{SDLK_RETURN, 0, 0x0C}}) {
        Memory()[0x2FC] = 0xFF;
        Press(c.eSym, c.lMod);
        EXPECT_EQ(Peek(0x2FC), c.cCode) << int(c.eSym);
    }
    // A held key repeats: after the first delay (40 VBIs) CH is filled again.
    Memory()[0x2FC] = 0xFF;
    Key(SDLK_b, true);
    RunFrames(2);
    EXPECT_EQ(Peek(0x2FC), 0x15);
    Memory()[0x2FC] = 0xFF;
    RunFrames(30);
    EXPECT_EQ(Peek(0x2FC), 0xFF);  // not yet
    RunFrames(15);
    EXPECT_EQ(Peek(0x2FC), 0x15);  // repeated
    Key(SDLK_b, false);
}

}  // namespace
