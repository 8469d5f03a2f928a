// Placeholder PIA handlers: store the write side, return the read side,
// until the real chip replaces this file.
#include "chips/pia.h"

#define KORVEX_PLACEHOLDER_HANDLER(name) \
    uint8_t *name(_6502_Context *pContext, uint8_t *pValue) { \
        if (pValue) pContext->pWriteShadow[pContext->usAddress] = *pValue; \
        return &pContext->pMemory[pContext->usAddress]; \
    }

KORVEX_PLACEHOLDER_HANDLER(Pia_PORTA)
KORVEX_PLACEHOLDER_HANDLER(Pia_PORTB)
KORVEX_PLACEHOLDER_HANDLER(Pia_PACTL)
KORVEX_PLACEHOLDER_HANDLER(Pia_PBCTL)
