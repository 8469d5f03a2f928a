// Host key names against SDL 1.2's own SDL_GetKeyName (with the dummy video
// driver, which sets up SDL's key name table), and the typing map against
// the machine's key code table: every typed character must land on the host
// key whose machine code the operating system turns into that character.
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <string>

#include "frontend/run/key_names.h"

namespace {

TEST(KeyNamesTest, EveryNameIsSdlsOwnAndFindsItsKey) {
    setenv("SDL_VIDEODRIVER", "dummy", 1);
    ASSERT_EQ(SDL_Init(SDL_INIT_VIDEO), 0) << SDL_GetError();
    int lNamed = 0;
    for (int lSym = SDLK_FIRST; lSym < SDLK_LAST; lSym++) {
        const SDLKey eSym = static_cast<SDLKey>(lSym);
        const char *pSdl = SDL_GetKeyName(eSym);
        const char *pOurs = KorvexKeyName(eSym);
        if (strcmp(pSdl, "unknown key") == 0) {
            EXPECT_EQ(pOurs, nullptr) << "key " << lSym;
            continue;
        }
        ASSERT_NE(pOurs, nullptr) << "key " << lSym << " (" << pSdl << ")";
        EXPECT_STREQ(pOurs, pSdl) << "key " << lSym;
        SDLKey eFound = SDLK_UNKNOWN;
        EXPECT_TRUE(KorvexKeyFromName(pSdl, &eFound)) << pSdl;
        EXPECT_EQ(eFound, eSym) << pSdl;
        lNamed++;
    }
    SDL_Quit();
    EXPECT_GT(lNamed, 200);
}

// korvex-run has no window: the names must come without video set up, and
// the dummy driver borrowed for them must leave neither the video subsystem
// nor SDL_VIDEODRIVER behind.
TEST(KeyNamesTest, NamesComeWithoutAWindowAndLeaveSdlAsItWas) {
    unsetenv("SDL_VIDEODRIVER");
    ASSERT_EQ(SDL_WasInit(SDL_INIT_VIDEO), 0u);
    SDLKey eSym = SDLK_UNKNOWN;
    EXPECT_TRUE(KorvexKeyFromName("page down", &eSym));
    EXPECT_EQ(eSym, SDLK_PAGEDOWN);
    EXPECT_STREQ(KorvexKeyName(SDLK_KP7), "[7]");
    EXPECT_STREQ(KorvexKeyName(SDLK_WORLD_95), "world 95");
    EXPECT_EQ(KorvexKeyName(SDLKey(SDLK_UNDO + 1)), nullptr);
    EXPECT_EQ(SDL_WasInit(SDL_INIT_VIDEO), 0u);
    EXPECT_EQ(getenv("SDL_VIDEODRIVER"), nullptr);
}

TEST(KeyNamesTest, NamesMatchWithoutRegardToCase) {
    struct Case {
        const char *pName;
        SDLKey eSym;
    };
    for (const Case &c : {Case{"F2", SDLK_F2}, Case{"f12", SDLK_F12}, Case{"RETURN", SDLK_RETURN},
                          Case{"Left", SDLK_LEFT}, Case{"SPACE", SDLK_SPACE}, Case{"A", SDLK_a},
                          Case{"left shift", SDLK_LSHIFT}, Case{"Left_Shift", SDLK_LSHIFT},
                          Case{"_", SDLK_UNDERSCORE}, Case{":", SDLK_COLON}}) {
        SDLKey eSym = SDLK_UNKNOWN;
        EXPECT_TRUE(KorvexKeyFromName(c.pName, &eSym)) << c.pName;
        EXPECT_EQ(eSym, c.eSym) << c.pName;
    }
    SDLKey eSym;
    EXPECT_FALSE(KorvexKeyFromName("", &eSym));
    EXPECT_FALSE(KorvexKeyFromName("f16", &eSym));
    EXPECT_FALSE(KorvexKeyFromName("leftshift", &eSym));
}

// Machine key code of each host key the typing map uses (the keyboard
// handler's table) and the ATASCII the operating system makes of a code
// alone and with SHIFT (upper case letters come from SHIFT).
struct MachineKey {
    SDLKey eSym;
    uint8_t cCode;
    char cAlone, cShifted;
};
// clang-format off
constexpr MachineKey m_aMachineKeys[] = {
    {SDLK_SPACE, 0x21, ' ', ' '},       {SDLK_QUOTE, 0x06, '+', '\\'},
    {SDLK_COMMA, 0x20, ',', '['},       {SDLK_MINUS, 0x36, '<', 0},
    {SDLK_PERIOD, 0x22, '.', ']'},      {SDLK_SLASH, 0x26, '/', '?'},
    {SDLK_0, 0x32, '0', ')'},           {SDLK_1, 0x1F, '1', '!'},
    {SDLK_2, 0x1E, '2', '"'},           {SDLK_3, 0x1A, '3', '#'},
    {SDLK_4, 0x18, '4', '$'},           {SDLK_5, 0x1D, '5', '%'},
    {SDLK_6, 0x1B, '6', '&'},           {SDLK_7, 0x33, '7', '\''},
    {SDLK_8, 0x35, '8', '@'},           {SDLK_9, 0x30, '9', '('},
    {SDLK_SEMICOLON, 0x02, ';', ':'},   {SDLK_EQUALS, 0x37, '>', 0},
    {SDLK_LEFTBRACKET, 0x0E, '-', '_'}, {SDLK_BACKSLASH, 0x07, '*', '^'},
    {SDLK_RIGHTBRACKET, 0x0F, '=', '|'},
};
// clang-format on

TEST(KeyNamesTest, TypingMapFollowsTheMachinesKeyboard) {
    for (int c = 0x20; c < 0x7F; c++) {
        SDLKey eSym = SDLK_UNKNOWN;
        bool bShift = false;
        const bool bTypeable = KorvexKeyForChar(char(c), &eSym, &bShift);
        if (c == '`' || c == '{' || c == '}' || c == '~') {
            EXPECT_FALSE(bTypeable) << "character " << char(c);
            continue;
        }
        ASSERT_TRUE(bTypeable) << "character " << char(c);
        if (c >= 'a' && c <= 'z') {
            EXPECT_EQ(eSym, SDLK_a + (c - 'a'));
            EXPECT_FALSE(bShift);
            continue;
        }
        if (c >= 'A' && c <= 'Z') {
            EXPECT_EQ(eSym, SDLK_a + (c - 'A'));
            EXPECT_TRUE(bShift);
            continue;
        }
        char cTyped = 0;
        for (const MachineKey &key : m_aMachineKeys) {
            if (key.eSym == eSym) cTyped = bShift ? key.cShifted : key.cAlone;
        }
        EXPECT_EQ(cTyped, char(c))
            << "character " << char(c) << " went to key " << eSym << (bShift ? " with SHIFT" : "");
    }
    SDLKey eSym;
    bool bShift;
    ASSERT_TRUE(KorvexKeyForChar('\n', &eSym, &bShift));
    EXPECT_EQ(eSym, SDLK_RETURN);
    EXPECT_FALSE(bShift);
}

}  // namespace
