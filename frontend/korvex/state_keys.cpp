// The window program's save-state keys (see state_keys.h).
#include "frontend/korvex/state_keys.h"

#include <cstdio>

#include "frontend/common/host_keys.h"
#include "machine/save_state.h"

// Lets two keys save and load the machine's state through one file. The name made by
// KorvexStateFileName is passed to KorvexHandleStateKey as sFile, so both keys must be given the
// same one to work on the same state.
std::string KorvexStateFileName(const char *pPath, bool bFullMachine) {
    std::string sName = pPath ? pPath : "";
    const size_t lSlash = sName.rfind('/');
    if (lSlash != std::string::npos) sName = sName.substr(lSlash + 1);
    if (sName.empty() || sName == "." || sName == "..") sName = "korvex";
    return sName + (bFullMachine ? ".x.kst" : ".kst");
}

bool KorvexHandleStateKey(_6502_Context *pContext, const SDL_Event *pEvent,
                          const std::string &sFile, std::string *pMessage) {
    if (pEvent->type != SDL_KEYDOWN) return false;
    const KorvexHostKey eMeaning = KorvexHostKeyOf(pEvent->key.keysym.sym);
    // Only the key symbol counts, not Shift or other modifiers.
    if (eMeaning != kKorvexKeySaveState && eMeaning != kKorvexKeyLoadState) return false;
    std::string sError;
    if (eMeaning == kKorvexKeySaveState) {
        if (AtariSaveStateFile(pContext, sFile.c_str(), &sError)) {
            *pMessage = "state saved to " + sFile;
            return true;
        }
        *pMessage = "state not saved: " + sError;
    } else {
        if (AtariLoadStateFile(pContext, sFile.c_str(), &sError)) {
            *pMessage = "state loaded from " + sFile;
            return true;
        }
        *pMessage = "state not loaded: " + sError;
    }
    // Both successes have returned by now, so only failures are printed. The key still counts as
    // handled.
    fprintf(stderr, "korvex: %s\n", pMessage->c_str());
    return true;
}
