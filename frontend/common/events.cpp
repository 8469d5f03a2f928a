// Dispatch of host events: quit, Escape, F12, and the machine's keyboard.
#include "frontend/common/events.h"

#include "frontend/common/host_keys.h"

// Returns true when the program should end; a quit event or key is then not passed to the
// keyboard.
bool KorvexHandleEvent(_6502_Context *pContext, SDL_Event *pEvent, uint8_t *pVerbose,
                       KorvexKeyboardFunction pKeyboard) {
    if (pEvent->type == SDL_QUIT) {
        return true;
    }
    if (pEvent->type == SDL_KEYDOWN) {
        const KorvexHostKey eMeaning = KorvexHostKeyOf(pEvent->key.keysym.sym);
        if (eMeaning == kKorvexKeyQuit) {
            return true;
        }
        if (eMeaning == kKorvexKeyVerbose) {
            *pVerbose = 1;
        }
    }
    // Everything else goes on to the keyboard function, including the key that just turned verbose
    // on.
    pKeyboard(pContext, pEvent);
    return false;
}
