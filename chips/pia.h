// PIA register handlers, $D300-$D303.
#ifndef KORVEX_CHIPS_PIA_H
#define KORVEX_CHIPS_PIA_H

#include "cpu/6502.h"

uint8_t *Pia_PORTA(_6502_Context *pContext, uint8_t *pValue);
uint8_t *Pia_PORTB(_6502_Context *pContext, uint8_t *pValue);
uint8_t *Pia_PACTL(_6502_Context *pContext, uint8_t *pValue);
uint8_t *Pia_PBCTL(_6502_Context *pContext, uint8_t *pValue);

#endif
