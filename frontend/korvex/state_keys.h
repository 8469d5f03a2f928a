// The window program's save-state keys: F9 saves the machine's state, F10
// loads it again, both from one file in the working directory named after
// the file the program was started with: its name without folders, then
// ".kst" ("games/demo.atr" -> "demo.atr.kst"), or ".x.kst" with the full
// machine (-x), so that the two kinds keep states of their own;
// "korvex.kst" / "korvex.x.kst" when the name has no file part. A state of
// another kind or a damaged file is refused and the machine goes on. F9
// writes by the output rule (media/output_file.h): a regular file or a
// link's target replaced whole, a FIFO or device of that name written in
// place.
#ifndef KORVEX_FRONTEND_KORVEX_STATE_KEYS_H
#define KORVEX_FRONTEND_KORVEX_STATE_KEYS_H

#include <SDL.h>

#include <string>

#include "cpu/6502.h"

// The state file's name for the file pPath (null: none).
std::string KorvexStateFileName(const char *pPath, bool bFullMachine);

// Handles a press of F9 or F10 (returns true; other events: false, nothing
// done). *pMessage is what happened, for the caption: "state saved to
// demo.atr.kst", "state loaded from demo.atr.kst", or "state not saved: ..."
// / "state not loaded: ..." with the reason, which also goes to standard
// error.
bool KorvexHandleStateKey(_6502_Context *pContext, const SDL_Event *pEvent,
                          const std::string &sFile, std::string *pMessage);

#endif
