// Host events of the window program's main loop.
//
// Window close and a press of Escape end the program; the Escape press is not
// passed on. A press of F12 switches the loop to the verbose frame step for
// good and is then passed on like every other event (key releases and mouse
// events included) to the machine's keyboard handler.
#ifndef KORVEX_FRONTEND_COMMON_EVENTS_H
#define KORVEX_FRONTEND_COMMON_EVENTS_H

#include <cstdint>

#include <SDL.h>

#include "cpu/6502.h"

typedef void (*KorvexKeyboardFunction)(_6502_Context *pContext, SDL_Event *pEvent);

// Handles one event; returns true when it ends the program. pVerbose is set to
// 1 by F12 and never cleared here.
bool KorvexHandleEvent(_6502_Context *pContext, SDL_Event *pEvent, uint8_t *pVerbose,
                       KorvexKeyboardFunction pKeyboard);

#endif
