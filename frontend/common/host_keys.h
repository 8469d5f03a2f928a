// Every host key with a meaning of its own, in one place: the keys the front
// ends act on themselves and the keys that stand for the machine's controls,
// and AtariKeyboardEvent, which turns SDL 1.2 key events into the machine's
// keyboard and controls (machine/keyboard.h).
#ifndef KORVEX_FRONTEND_COMMON_HOST_KEYS_H
#define KORVEX_FRONTEND_COMMON_HOST_KEYS_H

#include <cstdint>

#include <SDL.h>

#include "cpu/6502.h"

// What a host key does beyond typing a key of the machine's matrix.
enum KorvexHostKey : uint8_t {
    kKorvexKeyNone,       // a typing key, or no key of the machine at all
    kKorvexKeyQuit,       // Escape: ends the program (frontend/common/events.h)
    kKorvexKeyVerbose,    // F12: the verbose frame step from then on
    kKorvexKeySaveState,  // F9: the window saves the state (frontend/korvex/state_keys.h)
    kKorvexKeyLoadState,  // F10: and loads it
    kKorvexKeyOption,     // F2, F3, F4: the console keys
    kKorvexKeySelect,
    kKorvexKeyStart,
    kKorvexKeyReset,   // F5: processor reset
    kKorvexKeyBreak,   // F8: BREAK
    kKorvexKeyReload,  // F11: drive 1 reloaded from D1.ATR; Shift+F11: drive 2 from D2.ATR
    kKorvexKeyUp,      // the arrows: joystick 0
    kKorvexKeyDown,
    kKorvexKeyLeft,
    kKorvexKeyRight,
    kKorvexKeyTrigger,   // left Alt: joystick 0's trigger
    kKorvexKeyShift,     // either shift key: the machine's shift
    kKorvexKeyDebugger,  // Pause: korvex stops and opens the debugger on its terminal
};

// The meaning of eKey.
KorvexHostKey KorvexHostKeyOf(SDLKey eKey);

// Host key presses and releases to the machine; other event types are
// ignored. The front ends' own keys (quit, verbose, the states) do nothing
// here.
void AtariKeyboardEvent(_6502_Context *pContext, SDL_Event *pEvent);

#endif
