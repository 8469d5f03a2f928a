// SDL 1.2 key names and the ASCII typing map (see key_names.h).
//
// The names are SDL 1.2's own, read once from SDL_GetKeyName over the whole
// key-symbol range, with SDL loaded for it then. The typing map follows the host key table of the
// keyboard handler: each character goes to the host key whose machine key
// code yields it, with SHIFT where the machine's keyboard needs SHIFT.
#include "frontend/run/key_names.h"

#include <dlfcn.h>

#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

namespace {

// SDL 1.2's library, by its run-time name.
constexpr const char *kSdlLibrary = "libSDL-1.2.so.0";

// SDL 1.2 answers this for a key it has no name for, and for every key
// before its key-name table is filled.
constexpr const char *kUnknownKeyName = "unknown key";

// SDL's names, copied once; empty for a key without a name.
std::string m_aKeyNameTable[SDLK_LAST];
bool m_bKeyNamesLoaded = false;

// SDL 1.2 fills its key-name table when its event loop starts, that is with
// the video subsystem. The runner has no window and does not link SDL (the
// dynamic loader would spend more on SDL's own libraries than a short run
// takes), so SDL is loaded here, the first time a key is named. When the
// table is still empty SDL's dummy video driver is brought up for the
// moment (the driver only offers itself when SDL_VIDEODRIVER names it) and
// shut down again once the names are copied. Without SDL no key has a name.
void LoadKeyNames() {
    if (m_bKeyNamesLoaded) return;
    m_bKeyNamesLoaded = true;
    void *pSdl = dlopen(kSdlLibrary, RTLD_NOW | RTLD_LOCAL);
    if (pSdl == nullptr) {
        fprintf(stderr, "korvex-run: no key names without SDL: %s\n", dlerror());
        return;
    }
    using GetKeyName = char *(*)(SDLKey);
    using SubSystem = int (*)(Uint32);
    using WasInit = Uint32 (*)(Uint32);
    using QuitSubSystem = void (*)(Uint32);
    const auto pGetKeyName = reinterpret_cast<GetKeyName>(dlsym(pSdl, "SDL_GetKeyName"));
    const auto pInitSubSystem = reinterpret_cast<SubSystem>(dlsym(pSdl, "SDL_InitSubSystem"));
    const auto pWasInit = reinterpret_cast<WasInit>(dlsym(pSdl, "SDL_WasInit"));
    const auto pQuitSubSystem = reinterpret_cast<QuitSubSystem>(dlsym(pSdl, "SDL_QuitSubSystem"));
    if (!pGetKeyName || !pInitSubSystem || !pWasInit || !pQuitSubSystem) {
        fprintf(stderr, "korvex-run: no key names: %s lacks SDL_GetKeyName\n", kSdlLibrary);
        return;
    }
    bool bVideoForNames = false;
    if (strcmp(pGetKeyName(SDLK_a), kUnknownKeyName) == 0 && !pWasInit(SDL_INIT_VIDEO)) {
        const char *pDriver = getenv("SDL_VIDEODRIVER");
        const std::string sDriver = pDriver != nullptr ? pDriver : "";
        setenv("SDL_VIDEODRIVER", "dummy", 1);
        bVideoForNames = pInitSubSystem(SDL_INIT_VIDEO) == 0;
        if (pDriver != nullptr) {
            setenv("SDL_VIDEODRIVER", sDriver.c_str(), 1);
        } else {
            unsetenv("SDL_VIDEODRIVER");
        }
    }
    for (int lSym = SDLK_FIRST; lSym < SDLK_LAST; lSym++) {
        const char *pName = pGetKeyName(static_cast<SDLKey>(lSym));
        if (pName != nullptr && strcmp(pName, kUnknownKeyName) != 0) m_aKeyNameTable[lSym] = pName;
    }
    if (bVideoForNames) pQuitSubSystem(SDL_INIT_VIDEO);
    // SDL stays loaded: a program that uses it itself holds it anyway.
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
    LoadKeyNames();
    if (eSym <= SDLK_FIRST || eSym >= SDLK_LAST) return nullptr;
    const std::string &sName = m_aKeyNameTable[eSym];
    return sName.empty() ? nullptr : sName.c_str();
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
