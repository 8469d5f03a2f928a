// SDL 1.2 key names and the ASCII typing map (see key_names.h).
//
// The name table is SDL 1.2's own naming of its key symbols; a test checks it
// against SDL_GetKeyName. The typing map follows the host key table of the
// keyboard handler: each character goes to the host key whose machine key
// code yields it, with SHIFT where the machine's keyboard needs SHIFT.
#include "frontend/run/key_names.h"

#include <cctype>
#include <cstdio>
#include <cstring>

namespace {

struct KeyName {
    SDLKey eSym;
    const char *pName;
};

// Named keys in key-symbol order; the keypad digits and the 96 "world" keys
// are generated in KorvexKeyName.
// clang-format off
constexpr KeyName m_aKeyNameTable[] = {
    {SDLK_BACKSPACE, "backspace"},     // $08
    {SDLK_TAB, "tab"},                 // $09
    {SDLK_CLEAR, "clear"},             // $0C
    {SDLK_RETURN, "return"},           // $0D
    {SDLK_PAUSE, "pause"},             // $13
    {SDLK_ESCAPE, "escape"},           // $1B
    {SDLK_SPACE, "space"},             // $20
    {SDLK_EXCLAIM, "!"},
    {SDLK_QUOTEDBL, "\""},
    {SDLK_HASH, "#"},
    {SDLK_DOLLAR, "$"},
    {SDLK_AMPERSAND, "&"},
    {SDLK_QUOTE, "'"},
    {SDLK_LEFTPAREN, "("},
    {SDLK_RIGHTPAREN, ")"},
    {SDLK_ASTERISK, "*"},
    {SDLK_PLUS, "+"},
    {SDLK_COMMA, ","},
    {SDLK_MINUS, "-"},
    {SDLK_PERIOD, "."},
    {SDLK_SLASH, "/"},
    {SDLK_0, "0"}, {SDLK_1, "1"}, {SDLK_2, "2"}, {SDLK_3, "3"}, {SDLK_4, "4"},
    {SDLK_5, "5"}, {SDLK_6, "6"}, {SDLK_7, "7"}, {SDLK_8, "8"}, {SDLK_9, "9"},
    {SDLK_COLON, ":"},
    {SDLK_SEMICOLON, ";"},
    {SDLK_LESS, "<"},
    {SDLK_EQUALS, "="},
    {SDLK_GREATER, ">"},
    {SDLK_QUESTION, "?"},
    {SDLK_AT, "@"},                    // $40
    {SDLK_LEFTBRACKET, "["},           // $5B
    {SDLK_BACKSLASH, "\\"},
    {SDLK_RIGHTBRACKET, "]"},
    {SDLK_CARET, "^"},
    {SDLK_UNDERSCORE, "_"},
    {SDLK_BACKQUOTE, "`"},             // $60
    {SDLK_a, "a"}, {SDLK_b, "b"}, {SDLK_c, "c"}, {SDLK_d, "d"}, {SDLK_e, "e"},
    {SDLK_f, "f"}, {SDLK_g, "g"}, {SDLK_h, "h"}, {SDLK_i, "i"}, {SDLK_j, "j"},
    {SDLK_k, "k"}, {SDLK_l, "l"}, {SDLK_m, "m"}, {SDLK_n, "n"}, {SDLK_o, "o"},
    {SDLK_p, "p"}, {SDLK_q, "q"}, {SDLK_r, "r"}, {SDLK_s, "s"}, {SDLK_t, "t"},
    {SDLK_u, "u"}, {SDLK_v, "v"}, {SDLK_w, "w"}, {SDLK_x, "x"}, {SDLK_y, "y"},
    {SDLK_z, "z"},
    {SDLK_DELETE, "delete"},           // $7F
    {SDLK_KP_PERIOD, "[.]"},           // 266
    {SDLK_KP_DIVIDE, "[/]"},
    {SDLK_KP_MULTIPLY, "[*]"},
    {SDLK_KP_MINUS, "[-]"},
    {SDLK_KP_PLUS, "[+]"},
    {SDLK_KP_ENTER, "enter"},
    {SDLK_KP_EQUALS, "equals"},
    {SDLK_UP, "up"},                   // 273
    {SDLK_DOWN, "down"},
    {SDLK_RIGHT, "right"},
    {SDLK_LEFT, "left"},
    {SDLK_INSERT, "insert"},
    {SDLK_HOME, "home"},
    {SDLK_END, "end"},
    {SDLK_PAGEUP, "page up"},
    {SDLK_PAGEDOWN, "page down"},
    {SDLK_F1, "f1"},                   // 282
    {SDLK_F2, "f2"}, {SDLK_F3, "f3"}, {SDLK_F4, "f4"}, {SDLK_F5, "f5"},
    {SDLK_F6, "f6"}, {SDLK_F7, "f7"}, {SDLK_F8, "f8"}, {SDLK_F9, "f9"},
    {SDLK_F10, "f10"}, {SDLK_F11, "f11"}, {SDLK_F12, "f12"}, {SDLK_F13, "f13"},
    {SDLK_F14, "f14"}, {SDLK_F15, "f15"},
    {SDLK_NUMLOCK, "numlock"},         // 300
    {SDLK_CAPSLOCK, "caps lock"},
    {SDLK_SCROLLOCK, "scroll lock"},
    {SDLK_RSHIFT, "right shift"},
    {SDLK_LSHIFT, "left shift"},
    {SDLK_RCTRL, "right ctrl"},
    {SDLK_LCTRL, "left ctrl"},
    {SDLK_RALT, "right alt"},
    {SDLK_LALT, "left alt"},
    {SDLK_RMETA, "right meta"},
    {SDLK_LMETA, "left meta"},
    {SDLK_LSUPER, "left super"},
    {SDLK_RSUPER, "right super"},
    {SDLK_MODE, "alt gr"},
    {SDLK_COMPOSE, "compose"},
    {SDLK_HELP, "help"},               // 315
    {SDLK_PRINT, "print screen"},
    {SDLK_SYSREQ, "sys req"},
    {SDLK_BREAK, "break"},
    {SDLK_MENU, "menu"},
    {SDLK_POWER, "power"},
    {SDLK_EURO, "euro"},
    {SDLK_UNDO, "undo"},
};
// clang-format on

// Generated names: "[0]".."[9]" for the keypad digits, "world 0".."world 95".
char m_aKeypadNames[10][4];
char m_aWorldNames[96][9];
bool m_bGeneratedNames = false;

void MakeGeneratedNames() {
    if (m_bGeneratedNames) return;
    for (int i = 0; i < 10; i++) snprintf(m_aKeypadNames[i], sizeof m_aKeypadNames[i], "[%d]", i);
    for (int i = 0; i < 96; i++) snprintf(m_aWorldNames[i], sizeof m_aWorldNames[i], "world %d", i);
    m_bGeneratedNames = true;
}

// Case-insensitive comparison in which '_' in the given name matches a space.
bool NameMatches(const char *pGiven, const char *pName) {
    if (strlen(pGiven) != strlen(pName)) return false;
    if (pGiven[0] != '\0' && pGiven[1] == '\0')
        return pGiven[0] == pName[0] || tolower(static_cast<unsigned char>(pGiven[0])) == pName[0];
    for (; *pName != '\0'; pGiven++, pName++) {
        char c = static_cast<char>(tolower(static_cast<unsigned char>(*pGiven)));
        if (c == '_') c = ' ';
        if (c != *pName) return false;
    }
    return true;
}

// Typing map for the printable ASCII characters $20-$7E: host key and shift.
// The machine key each host key stands for is in the comment; keys of the
// machine's keyboard reached only with CONTROL ('{', '}', '~', '`') have none.
struct CharKey {
    SDLKey eSym;
    bool bShift;
};

constexpr CharKey kNoKey = {SDLK_UNKNOWN, false};

// clang-format off
constexpr CharKey m_aCharKeyTable[0x5F] = {
    {SDLK_SPACE, false},         // $20 ' '  SPACE
    {SDLK_1, true},              // $21 '!'  SHIFT+1
    {SDLK_2, true},              // $22 '"'  SHIFT+2
    {SDLK_3, true},              // $23 '#'  SHIFT+3
    {SDLK_4, true},              // $24 '$'  SHIFT+4
    {SDLK_5, true},              // $25 '%'  SHIFT+5
    {SDLK_6, true},              // $26 '&'  SHIFT+6
    {SDLK_7, true},              // $27 '''  SHIFT+7
    {SDLK_9, true},              // $28 '('  SHIFT+9
    {SDLK_0, true},              // $29 ')'  SHIFT+0
    {SDLK_BACKSLASH, false},     // $2A '*'  *
    {SDLK_QUOTE, false},         // $2B '+'  +
    {SDLK_COMMA, false},         // $2C ','  ,
    {SDLK_LEFTBRACKET, false},   // $2D '-'  -
    {SDLK_PERIOD, false},        // $2E '.'  .
    {SDLK_SLASH, false},         // $2F '/'  /
    {SDLK_0, false}, {SDLK_1, false}, {SDLK_2, false}, {SDLK_3, false},  // $30-$33
    {SDLK_4, false}, {SDLK_5, false}, {SDLK_6, false}, {SDLK_7, false},  // $34-$37
    {SDLK_8, false}, {SDLK_9, false},                                    // $38-$39
    {SDLK_SEMICOLON, true},      // $3A ':'  SHIFT+;
    {SDLK_SEMICOLON, false},     // $3B ';'  ;
    {SDLK_MINUS, false},         // $3C '<'  <
    {SDLK_RIGHTBRACKET, false},  // $3D '='  =
    {SDLK_EQUALS, false},        // $3E '>'  >
    {SDLK_SLASH, true},          // $3F '?'  SHIFT+/
    {SDLK_8, true},              // $40 '@'  SHIFT+8
    {SDLK_a, true}, {SDLK_b, true}, {SDLK_c, true}, {SDLK_d, true},      // $41-$44
    {SDLK_e, true}, {SDLK_f, true}, {SDLK_g, true}, {SDLK_h, true},      // $45-$48
    {SDLK_i, true}, {SDLK_j, true}, {SDLK_k, true}, {SDLK_l, true},      // $49-$4C
    {SDLK_m, true}, {SDLK_n, true}, {SDLK_o, true}, {SDLK_p, true},      // $4D-$50
    {SDLK_q, true}, {SDLK_r, true}, {SDLK_s, true}, {SDLK_t, true},      // $51-$54
    {SDLK_u, true}, {SDLK_v, true}, {SDLK_w, true}, {SDLK_x, true},      // $55-$58
    {SDLK_y, true}, {SDLK_z, true},                                      // $59-$5A
    {SDLK_COMMA, true},          // $5B '['  SHIFT+,
    {SDLK_QUOTE, true},          // $5C '\'  SHIFT++
    {SDLK_PERIOD, true},         // $5D ']'  SHIFT+.
    {SDLK_BACKSLASH, true},      // $5E '^'  SHIFT+*
    {SDLK_LEFTBRACKET, true},    // $5F '_'  SHIFT+-
    kNoKey,                      // $60 '`'  (CONTROL+. on the machine)
    {SDLK_a, false}, {SDLK_b, false}, {SDLK_c, false}, {SDLK_d, false},  // $61-$64
    {SDLK_e, false}, {SDLK_f, false}, {SDLK_g, false}, {SDLK_h, false},  // $65-$68
    {SDLK_i, false}, {SDLK_j, false}, {SDLK_k, false}, {SDLK_l, false},  // $69-$6C
    {SDLK_m, false}, {SDLK_n, false}, {SDLK_o, false}, {SDLK_p, false},  // $6D-$70
    {SDLK_q, false}, {SDLK_r, false}, {SDLK_s, false}, {SDLK_t, false},  // $71-$74
    {SDLK_u, false}, {SDLK_v, false}, {SDLK_w, false}, {SDLK_x, false},  // $75-$78
    {SDLK_y, false}, {SDLK_z, false},                                    // $79-$7A
    kNoKey,                      // $7B '{'  (CONTROL+; on the machine)
    {SDLK_RIGHTBRACKET, true},   // $7C '|'  SHIFT+=
    kNoKey,                      // $7D '}'  (clear-screen symbol on the machine)
    kNoKey,                      // $7E '~'  (back-space symbol on the machine)
};
// clang-format on

}  // namespace

const char *KorvexKeyName(SDLKey eSym) {
    MakeGeneratedNames();
    if (eSym >= SDLK_WORLD_0 && eSym <= SDLK_WORLD_95) return m_aWorldNames[eSym - SDLK_WORLD_0];
    if (eSym >= SDLK_KP0 && eSym <= SDLK_KP9) return m_aKeypadNames[eSym - SDLK_KP0];
    for (const KeyName &key : m_aKeyNameTable) {
        if (key.eSym == eSym) return key.pName;
    }
    return nullptr;
}

bool KorvexKeyFromName(const char *pName, SDLKey *pSym) {
    if (pName == nullptr || pName[0] == '\0') return false;
    for (int lSym = SDLK_FIRST; lSym < SDLK_LAST; lSym++) {
        const char *pKnown = KorvexKeyName(static_cast<SDLKey>(lSym));
        if (pKnown != nullptr && NameMatches(pName, pKnown)) {
            *pSym = static_cast<SDLKey>(lSym);
            return true;
        }
    }
    return false;
}

bool KorvexKeyForChar(char c, SDLKey *pSym, bool *pShift) {
    CharKey key = kNoKey;
    if (c == '\n') {
        key = {SDLK_RETURN, false};
    } else if (c == '\t') {
        key = {SDLK_TAB, false};
    } else if (c == '\x1B') {
        key = {SDLK_BACKQUOTE, false};  // ESC
    } else if (c == '\b') {
        key = {SDLK_BACKSPACE, false};  // DELETE
    } else if (c >= 0x20 && c <= 0x7E) {
        key = m_aCharKeyTable[c - 0x20];
    }
    if (key.eSym == SDLK_UNKNOWN) return false;
    *pSym = key.eSym;
    *pShift = key.bShift;
    return true;
}
