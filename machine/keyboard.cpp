// Placeholder keyboard: host events are ignored until the real keyboard
// replaces this file.
#include "machine/atari.h"

void AtariKeyboardEvent(_6502_Context *, SDL_Event *) {}
