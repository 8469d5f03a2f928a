// PIA, the port chip at $D300-$D303.
//
// Registers:
//   $D300  PORTA / data direction A   joystick 0 in bits 0-3 (0 = pushed),
//          kept on the read side by the keyboard
//   $D301  PORTB / data direction B   memory banking: bit 0 OS ROM
//          ($C000-$CFFF, $D800-$FFFF), bit 1 BASIC ($A000-$BFFF, 0 = in),
//          bit 7 self-test ROM ($5000-$57FF, 0 = in); bits 2-6 read 1
//   $D302  PACTL, $D303 PBCTL         bit 2 selects port (1) or data
//          direction (0); read back as (byte AND $0D) OR $30
//
// Modelled: port/direction selection, PORTB's banking with the RAM under a
// ROM kept on the write side. Not modelled: the direction bits masking the
// ports, the control lines and PIA interrupts.
//
// Timing: none; a bank switch takes effect at the next memory access.
#ifndef KORVEX_CHIPS_PIA_H
#define KORVEX_CHIPS_PIA_H

#include "cpu/6502.h"

uint8_t *Pia_PORTA(_6502_Context *pContext, uint8_t *pValue);
uint8_t *Pia_PORTB(_6502_Context *pContext, uint8_t *pValue);
uint8_t *Pia_PACTL(_6502_Context *pContext, uint8_t *pValue);
uint8_t *Pia_PBCTL(_6502_Context *pContext, uint8_t *pValue);

#endif
