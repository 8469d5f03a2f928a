// Dispatch of host events: quit, Escape, F12, and the machine's keyboard.
#include "frontend/common/events.h"

bool KorvexHandleEvent(_6502_Context *pContext, SDL_Event *pEvent, uint8_t *pVerbose,
                       KorvexKeyboardFunction pKeyboard) {
    if (pEvent->type == SDL_QUIT) {
        return true;
    }
    if (pEvent->type == SDL_KEYDOWN) {
        if (pEvent->key.keysym.sym == SDLK_ESCAPE) {
            return true;
        }
        if (pEvent->key.keysym.sym == SDLK_F12) {
            *pVerbose = 1;
        }
    }
    pKeyboard(pContext, pEvent);
    return false;
}
