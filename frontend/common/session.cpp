// Machine start-up and shut-down in the fixed order both front ends use.
#include "frontend/common/session.h"

#include <cstdio>

#include "machine/atari.h"

_6502_Context *KorvexStartMachine(int lFlags, const char *pDiskPath) {
    _6502_Init();
    _6502_Context *pContext = _6502_Open();
    if (pContext == nullptr) {
        puts("_6502_Open() failed!");
        return nullptr;
    }
    AtariOpen(pContext, lFlags, pDiskPath);
    _6502_Reset(pContext);
    return pContext;
}

void KorvexStopMachine(_6502_Context *pContext) {
    if (pContext == nullptr) {
        return;
    }
    AtariClose(pContext);
    _6502_Close(pContext);
}
