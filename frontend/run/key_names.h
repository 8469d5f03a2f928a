// Host key names and the typing map of the headless runner.
//
// Key names are SDL 1.2's own (what SDL_GetKeyName returns: "f2", "return",
// "left", "left shift", "a"), matched without regard to case, so "F2" and
// "RETURN" name the same keys. The typing map turns an ASCII character into
// the host key (and shift state) whose machine key code gives that character
// on the machine's keyboard: '"' is SHIFT+2 there, ':' is SHIFT+; and so on.
#ifndef KORVEX_FRONTEND_RUN_KEY_NAMES_H
#define KORVEX_FRONTEND_RUN_KEY_NAMES_H

#include <SDL.h>

// SDL 1.2 name of a key symbol, or null for a symbol without a name.
const char *KorvexKeyName(SDLKey eSym);

// Key symbol for a name (case-insensitive; '_' also stands for a space in
// names of several words, "left_shift"). Returns false for an unknown name.
bool KorvexKeyFromName(const char *pName, SDLKey *pSym);

// Host key and shift state that type character c on the machine's keyboard.
// '\n' is RETURN, '\t' TAB. Returns false for a character the machine's
// keyboard cannot type without control (e.g. '{', '~', '`').
bool KorvexKeyForChar(char c, SDLKey *pSym, bool *pShift);

#endif
