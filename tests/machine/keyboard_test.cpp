// Host keys to machine input: every key symbol against the machine key map,
// the shift and control bits, keys held together, the keyboard and BREAK
// interrupts gated by IRQEN, the dedicated keys' register bits, reset and the
// disk reload key.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <algorithm>
#include <filesystem>
#include <map>
#include <string>

#include "chips/registers.h"
#include "machine/atari.h"
#include "media/atr_image.h"
#include "support/machine_fixture.h"

namespace {

// The machine key behind each host key, as the machine's key map numbers
// them (written out here independently of the product's table).
// clang-format off
const std::map<int, uint8_t> kExpectedCodes = {
    {SDLK_BACKSPACE, 0x34}, {SDLK_TAB, 0x2C}, {SDLK_RETURN, 0x0C}, {SDLK_SPACE, 0x21},
    {SDLK_QUOTE, 0x06}, {SDLK_COMMA, 0x20}, {SDLK_MINUS, 0x36}, {SDLK_PERIOD, 0x22},
    {SDLK_SLASH, 0x26}, {SDLK_0, 0x32}, {SDLK_1, 0x1F}, {SDLK_2, 0x1E}, {SDLK_3, 0x1A},
    {SDLK_4, 0x18}, {SDLK_5, 0x1D}, {SDLK_6, 0x1B}, {SDLK_7, 0x33}, {SDLK_8, 0x35},
    {SDLK_9, 0x30}, {SDLK_SEMICOLON, 0x02}, {SDLK_EQUALS, 0x37}, {SDLK_LEFTBRACKET, 0x0E},
    {SDLK_BACKSLASH, 0x07}, {SDLK_RIGHTBRACKET, 0x0F}, {SDLK_BACKQUOTE, 0x1C},
    {SDLK_a, 0x3F}, {SDLK_b, 0x15}, {SDLK_c, 0x12}, {SDLK_d, 0x3A}, {SDLK_e, 0x2A},
    {SDLK_f, 0x38}, {SDLK_g, 0x3D}, {SDLK_h, 0x39}, {SDLK_i, 0x0D}, {SDLK_j, 0x01},
    {SDLK_k, 0x05}, {SDLK_l, 0x00}, {SDLK_m, 0x25}, {SDLK_n, 0x23}, {SDLK_o, 0x08},
    {SDLK_p, 0x0A}, {SDLK_q, 0x2F}, {SDLK_r, 0x28}, {SDLK_s, 0x3E}, {SDLK_t, 0x2D},
    {SDLK_u, 0x0B}, {SDLK_v, 0x10}, {SDLK_w, 0x2E}, {SDLK_x, 0x16}, {SDLK_y, 0x2B},
    {SDLK_z, 0x17}, {SDLK_F1, 0x11}, {SDLK_F6, 0x3C}, {SDLK_F7, 0x27}, {SDLK_CAPSLOCK, 0x3C},
};
// clang-format on

// Keys with a job of their own; they never touch KBCODE.
const int kDedicatedKeys[] = {SDLK_UP, SDLK_DOWN, SDLK_LEFT, SDLK_RIGHT,  SDLK_LALT,
                              SDLK_F2, SDLK_F3,   SDLK_F4,   SDLK_LSHIFT, SDLK_RSHIFT,
                              SDLK_F5, SDLK_F8,   SDLK_F11};

// Events go straight into the machine and the tests then read the register bytes in memory, so
// what a press did can be checked as soon as Press returns, before the processor has run another
// instruction.
class KeyboardTest : public korvex_test::MachineTest {
protected:
    // The key goes down (or up) and stays so: one event each, no frames run.
    void Press(int lSymbol, int lMod = KMOD_NONE) { Key(SDLKey(lSymbol), true, lMod); }
    void Release(int lSymbol, int lMod = KMOD_NONE) { Key(SDLKey(lSymbol), false, lMod); }
    // Bit 2 of SKSTAT is active low: it is clear while at least one ordinary key is down. The
    // shift keys use bit 3 of the same byte, so 0xF7 still counts as no key held (0xF7 & 0x04 is
    // 4).
    bool KeyHeld() { return (Memory()[kSKSTAT] & 0x04) == 0; }
    // Bit 0x40 enables the keyboard interrupt and 0x80 that of BREAK. The same bit falls to 0 in
    // IRQST when the interrupt is raised, so 0xFF there means none.
    void EnableIrqs(uint8_t c) { Write(kIRQEN, c); }
};

// Running through the numbers instead of the table also catches a symbol that yields a code
// although it should yield none.
TEST_F(KeyboardTest, EveryKeySymbolGivesItsMachineCodeOrNothing) {
    Boot();
    for (int lSymbol = 0; lSymbol < 512; lSymbol++) {
        // These keys act on more than KBCODE: F5 would reset the processor and F11 would look for
        // a disk file in the middle of the sweep. They have tests of their own below.
        if (std::find(std::begin(kDedicatedKeys), std::end(kDedicatedKeys), lSymbol) !=
            std::end(kDedicatedKeys))
            continue;
        SCOPED_TRACE("key symbol " + std::to_string(lSymbol));
        // A marker no key can produce here: without modifiers the codes end at 0x3F, so 0xEE
        // afterwards means that nothing was written.
        Memory()[kKBCODE] = 0xEE;
        Press(lSymbol);
        auto it = kExpectedCodes.find(lSymbol);
        if (it == kExpectedCodes.end()) {
            EXPECT_EQ(Memory()[kKBCODE], 0xEE);
            EXPECT_EQ(Atari()->lKeysDown, 0u);
            EXPECT_FALSE(KeyHeld());
        } else {
            EXPECT_EQ(Memory()[kKBCODE], it->second);
            EXPECT_EQ(Atari()->lKeysDown, 1u);
            EXPECT_TRUE(KeyHeld());
        }
        // The release matters for unmapped symbols too: their press was not counted, so their
        // release must not count either. A key left down would also spoil the expected count of 1
        // for the next symbol.
        Release(lSymbol);
        EXPECT_EQ(Atari()->lKeysDown, 0u);
        EXPECT_FALSE(KeyHeld());
    }
}

// Shift adds 0x40 and control 0x80 to the key's code: A is 0x3F, so shift gives 0x7F, control 0xBF
// and both 0xFF. The bits come from the modifier mask in the event; no shift key is pressed here.
TEST_F(KeyboardTest, ShiftAndControlBitsFromTheModifierMasks) {
    Boot();
    // clang-format off
    const std::pair<int, uint8_t> aCases[] = {
        {KMOD_NONE, 0x3F},
        {KMOD_LSHIFT, 0x7F},
        {KMOD_RSHIFT, 0x7F},
        {KMOD_LCTRL, 0xBF},
        {KMOD_RCTRL, 0xBF},
        {KMOD_LSHIFT | KMOD_RCTRL, 0xFF},
        {KMOD_RSHIFT | KMOD_LCTRL, 0xFF},
        {KMOD_LALT | KMOD_CAPS | KMOD_NUM | KMOD_META, 0x3F},   // no part in the code
    };
    // clang-format on
    for (auto [lMod, cCode] : aCases) {
        SCOPED_TRACE("modifiers " + std::to_string(lMod));
        Press(SDLK_a, lMod);
        EXPECT_EQ(Memory()[kKBCODE], cCode);
        Release(SDLK_a, lMod);
        EXPECT_EQ(Memory()[kKBCODE], cCode) << "release keeps the code";
    }
}

// SKSTAT follows the number of keys down, not the last event: releasing A leaves B held. KBCODE
// keeps the code of the latest press, 0x15 for B, whichever key is let go first.
TEST_F(KeyboardTest, TwoKeysHeldAndReleased) {
    Boot();
    Press(SDLK_a);
    Press(SDLK_b);
    EXPECT_EQ(Atari()->lKeysDown, 2u);
    Release(SDLK_a);
    EXPECT_TRUE(KeyHeld());
    EXPECT_EQ(Memory()[kKBCODE], 0x15);
    Release(SDLK_b);
    EXPECT_FALSE(KeyHeld());
    EXPECT_EQ(Atari()->lKeysDown, 0u);

    // A release whose press was never seen does not wrap the count.
    Release(SDLK_c);
    EXPECT_EQ(Atari()->lKeysDown, 0u);
    EXPECT_FALSE(KeyHeld());
    // A count that had wrapped to its highest value would come back to 0 with this press, and the
    // key would not show as held.
    Press(SDLK_d);
    EXPECT_TRUE(KeyHeld());
    Release(SDLK_d);
    EXPECT_FALSE(KeyHeld());
}

TEST_F(KeyboardTest, KeyboardInterruptOnlyWhenEnabled) {
    Boot();
    // With the interrupt disabled the key must still reach KBCODE and SKSTAT, so that a program
    // can poll for it; only IRQST and the pending count stay as they were.
    EnableIrqs(0x00);
    uint8_t cPending = Context()->cIrqPending;
    Press(SDLK_RETURN);
    EXPECT_EQ(Memory()[kKBCODE], 0x0C);
    EXPECT_TRUE(KeyHeld());
    EXPECT_EQ(Memory()[kIRQST], 0xFF);
    EXPECT_EQ(Context()->cIrqPending, cPending);
    Release(SDLK_RETURN);

    EnableIrqs(0x40);
    ASSERT_NE(Context()->cI, 0) << "after reset the processor holds IRQs back";
    Press(SDLK_SPACE);
    EXPECT_EQ(Memory()[kIRQST], 0xBF);
    EXPECT_EQ(Context()->cIrqPending, cPending + 1);
}

TEST_F(KeyboardTest, KeyboardInterruptEnteredAtOnceWithIClear) {
    SetCode(0xC000, {0x58, 0x4C, 0x01, 0xC0});  // CLI / loop: JMP loop
    Boot();
    RunCycles(50);
    ASSERT_EQ(Context()->cI, 0);
    // Both sources are enabled, but only the keyboard's bit may fall: 0xFF becomes 0xBF, with
    // BREAK's 0x80 still set.
    EnableIrqs(0xC0);
    Press(SDLK_x);
    // No cycles are run between the press and this check: the key event itself takes the processor
    // into the handler. Entering it does not acknowledge the interrupt, so IRQST still shows it.
    EXPECT_EQ(Context()->usPC, korvex_test::kDefaultIrqHandler);
    EXPECT_EQ(Memory()[kIRQST], 0xBF);
}

TEST_F(KeyboardTest, BreakKeyRaisesItsInterruptOnlyWhenEnabled) {
    Boot();
    uint8_t cPending = Context()->cIrqPending;
    // Only the keyboard's bit is on, so this also shows that BREAK does not pass for an ordinary
    // key.
    EnableIrqs(0x40);
    Press(SDLK_F8);
    Release(SDLK_F8);
    EXPECT_EQ(Memory()[kIRQST], 0xFF);
    EXPECT_EQ(Context()->cIrqPending, cPending);

    EnableIrqs(0x80);
    // BREAK has no key code: it must leave both KBCODE and the count of held keys alone.
    Memory()[kKBCODE] = 0xEE;
    Press(SDLK_F8);
    EXPECT_EQ(Memory()[kIRQST], 0x7F);
    EXPECT_EQ(Context()->cIrqPending, cPending + 1);
    EXPECT_EQ(Memory()[kKBCODE], 0xEE);
    EXPECT_EQ(Atari()->lKeysDown, 0u);
    Release(SDLK_F8);
    EXPECT_EQ(Memory()[kIRQST], 0x7F) << "release does nothing";
}

// The values are whole register bytes, not masks, so a key that disturbs a neighbouring bit fails
// as well.
struct DedicatedKeyCase {
    int lSymbol;
    uint16_t usAddress;
    uint8_t cPressed;   // register value while held
    uint8_t cReleased;  // and after release
};

// The inputs are active low, one bit a key. Port A rests at 0xFF and up, down, left and right
// clear bits 0 to 3; CONSOL rests at 7, and F2 clears bit 2 (giving 3), F3 bit 1 (5) and F4 bit 0
// (6).
TEST_F(KeyboardTest, EveryDedicatedKeyDrivesItsRegisterBit) {
    Boot();
    // clang-format off
    const DedicatedKeyCase aCases[] = {
        {SDLK_UP, kPORTA, 0xFE, 0xFF},   {SDLK_DOWN, kPORTA, 0xFD, 0xFF},
        {SDLK_LEFT, kPORTA, 0xFB, 0xFF}, {SDLK_RIGHT, kPORTA, 0xF7, 0xFF},
        {SDLK_LALT, kTRIG0, 0x00, 0x01}, {SDLK_F2, kCONSOL, 0x03, 0x07},
        {SDLK_F3, kCONSOL, 0x05, 0x07},  {SDLK_F4, kCONSOL, 0x06, 0x07},
        {SDLK_LSHIFT, kSKSTAT, 0xF7, 0xFF}, {SDLK_RSHIFT, kSKSTAT, 0xF7, 0xFF},
    };
    // clang-format on
    for (const DedicatedKeyCase &c : aCases) {
        SCOPED_TRACE("key symbol " + std::to_string(c.lSymbol));
        Memory()[kKBCODE] = 0xEE;
        Press(c.lSymbol);
        EXPECT_EQ(Memory()[c.usAddress], c.cPressed);
        EXPECT_EQ(Memory()[kKBCODE], 0xEE);
        EXPECT_EQ(Atari()->lKeysDown, 0u);
        EXPECT_FALSE(KeyHeld());
        EXPECT_EQ(Memory()[kIRQST], 0xFF);
        Release(c.lSymbol);
        EXPECT_EQ(Memory()[c.usAddress], c.cReleased);
    }
    // Two directions at once.
    Press(SDLK_UP);
    Press(SDLK_LEFT);
    // Each direction clears its own bit: 0xFF without bits 0 and 2 is 0xFA. Releasing up sets only
    // bit 0 again, which leaves left's 0xFB.
    EXPECT_EQ(Memory()[kPORTA], 0xFA);
    Release(SDLK_UP);
    EXPECT_EQ(Memory()[kPORTA], 0xFB);
    Release(SDLK_LEFT);
}

TEST_F(KeyboardTest, JoystickReadsThroughPortAWhenThePortIsSelected) {
    Boot();
    // Bit 2 of PACTL chooses what the PORTA address reaches: set, as in 0x3C, the port itself;
    // clear, the data direction register.
    Write(kPACTL, 0x3C);
    Press(SDLK_LEFT);
    EXPECT_EQ(Read(kPORTA), 0xFB);
    Release(SDLK_LEFT);
    EXPECT_EQ(Read(kPORTA), 0xFF);
}

TEST_F(KeyboardTest, F5ResetsOnlyTheProcessor) {
    Boot();
    Press(SDLK_a);
    // A PC away from the reset entry, so that finding it there afterwards can only come from F5. A
    // stays held across the reset to show that the keyboard state survives it.
    Context()->usPC = 0x1234;
    Context()->cA = 0x5A;
    Press(SDLK_F5);
    EXPECT_EQ(Context()->usPC, korvex_test::kDefaultResetEntry);
    EXPECT_NE(Context()->cI, 0);
    EXPECT_EQ(Memory()[kKBCODE], 0x3F) << "chip registers untouched";
    EXPECT_TRUE(KeyHeld());
    Release(SDLK_F5);
    EXPECT_EQ(Context()->usPC, korvex_test::kDefaultResetEntry);
}

TEST_F(KeyboardTest, F11WithoutAD1AtrFileKeepsTheImage) {
    std::vector<uint8_t> aImage = korvex_atr::Image(std::vector<uint8_t>(384, 0x11), 3);
    korvex_test::WriteFile("other.atr", aImage);
    testing::internal::CaptureStdout();
    Boot(0, "other.atr");
    testing::internal::GetCapturedStdout();
    testing::internal::CaptureStderr();
    Press(SDLK_F11);
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "D1.ATR: not found\n");
    // An ATR image is a 16-byte header and its sectors: 16 + 3 * 128 = 400, so byte 399 is the
    // last data byte.
    EXPECT_EQ(Atari()->lDiskImageSize, 400u);
    EXPECT_EQ(Atari()->pDiskImage[399], 0x11);

    // With the file present the image is read from it (the drive tests check
    // what the drive then answers).
    std::vector<uint8_t> aNew = korvex_atr::Image(std::vector<uint8_t>(256, 0x22), 2);
    korvex_test::WriteFile("D1.ATR", aNew);
    testing::internal::CaptureStdout();
    Press(SDLK_F11);
    EXPECT_EQ(testing::internal::GetCapturedStdout(),
              "D1.ATR: ATR disk image, 2 sectors of 128 bytes\n");
    EXPECT_EQ(Atari()->lDiskImageSize, 272u);
    EXPECT_EQ(Atari()->pDiskImage[271], 0x22);
    // The smaller image (16 + 2 * 128 = 272) went into the same buffer over the old one. The end
    // of the disk is therefore given by lDiskImageSize, not by the buffer's contents.
    EXPECT_EQ(Atari()->pDiskImage[272], 0x11) << "bytes past the new size are kept";
}

// Shift+F11 reloads drive 2 from D2.ATR, leaving drive 1 as it was; the
// default machine has no drive 2 and says so.
TEST_F(KeyboardTest, ShiftF11ReloadsDriveTwoFromD2Atr) {
    std::vector<uint8_t> aOne = korvex_atr::Image(std::vector<uint8_t>(384, 0x11), 3);
    korvex_test::WriteFile("one.atr", aOne);
    korvex_test::WriteFile("D2.ATR", korvex_atr::Image(std::vector<uint8_t>(256, 0x22), 4, 256));
    testing::internal::CaptureStdout();
    Boot(kAtariFlagFullMachine, "one.atr");
    testing::internal::GetCapturedStdout();
    // Index 0 of aDrives is drive 2; drive 1 has its image in pDiskImage. D2.ATR already exists at
    // this point, but it is not loaded until the key asks for it.
    EXPECT_FALSE(Atari()->pBus->aDrives[0].bPresent);
    testing::internal::CaptureStdout();
    Press(SDLK_F11, KMOD_LSHIFT);
    EXPECT_EQ(testing::internal::GetCapturedStdout(),
              "D2.ATR: ATR disk image, 4 sectors of 256 bytes\n");
    const AtariBusDrive &drive2 = Atari()->pBus->aDrives[0];
    EXPECT_TRUE(drive2.bPresent);
    // The first three sectors hold 128 bytes even on a disk of 256-byte sectors: the header's 16,
    // then 384, then one full sector of 256 make 656.
    EXPECT_EQ(drive2.lImageSize, 16u + 384 + 256);
    EXPECT_EQ(drive2.pImage[16 + 255], 0x22);
    EXPECT_EQ(Atari()->lDiskImageSize, 400u) << "drive 1 was reloaded";

    // D2.ATR is still there, so the refusal comes from the machine and not from a missing file.
    // Drive 1 starts empty, and a size of 0 afterwards shows that the file did not land there
    // instead.
    Boot(0, nullptr);
    testing::internal::CaptureStderr();
    Press(SDLK_F11, KMOD_RSHIFT);
    EXPECT_EQ(testing::internal::GetCapturedStderr(),
              "D2.ATR: drive 2 needs the full machine (-x)\n");
    EXPECT_EQ(Atari()->lDiskImageSize, 0u);
}

// F11 on a D1.ATR that is no regular file or no disk: one line, the image
// kept, and no wait for a FIFO's writer. (A folder there is served as D:.)
TEST_F(KeyboardTest, F11RefusesWhatIsNoDiskAndKeepsTheImage) {
    std::vector<uint8_t> aImage = korvex_atr::Image(std::vector<uint8_t>(384, 0x11), 3);
    korvex_test::WriteFile("other.atr", aImage);
    testing::internal::CaptureStdout();
    Boot(0, "other.atr");
    testing::internal::GetCapturedStdout();
    const struct {
        const char *pLine;
        void (*pMake)();
    } aCases[] = {
        {"D1.ATR: is a FIFO, not a regular file\n", [] { ASSERT_EQ(mkfifo("D1.ATR", 0644), 0); }},
        {"D1.ATR: is a cartridge image: cartridges are put in at start-up, on the command line\n",
         [] { korvex_test::WriteFile("D1.ATR", std::vector<uint8_t>(8192, 0)); }},
        {"D1.ATR: segment 1 ($2000-$1FFF) ends before it starts\n",
         [] {
             // The file's words are low byte first: the 0xFFFF marker, start $2000 and end $1FFF,
             // one below the start.
             korvex_test::WriteFile("D1.ATR", {0xFF, 0xFF, 0x00, 0x20, 0xFF, 0x1F});
         }},
    };
    for (const auto &c : aCases) {
        // Each case needs the name free: mkfifo fails on an existing file, and writing to the FIFO
        // left by the first case would wait for a reader. On the first round there is nothing to
        // remove, which is no error.
        std::filesystem::remove("D1.ATR");
        c.pMake();
        testing::internal::CaptureStderr();
        Press(SDLK_F11);
        EXPECT_EQ(testing::internal::GetCapturedStderr(), c.pLine);
        // The image from Boot has to outlast every refusal in turn, since it is not loaded again
        // between the cases.
        EXPECT_EQ(Atari()->lDiskImageSize, 400u);
        EXPECT_EQ(Atari()->pDiskImage[399], 0x11);
    }
}

TEST_F(KeyboardTest, OtherEventTypesAreIgnored) {
    Boot();
    // SDL_Event is a union, so the key symbol can be planted in an event of another type. It is
    // handed over directly because Press can only build key events.
    SDL_Event event = {};
    event.type = SDL_MOUSEBUTTONDOWN;
    event.key.keysym.sym = SDLK_a;  // overlapping bytes must not be read as a key
    AtariKeyboardEvent(Context(), &event);
    EXPECT_EQ(Memory()[kKBCODE], 0xFF);
    EXPECT_FALSE(KeyHeld());
}

}  // namespace
