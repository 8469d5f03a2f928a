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
// ROM kept on the write side. Not modelled on the default machine: the
// direction bits masking the ports, the control lines and PIA interrupts.
//
// The full machine (the description's bWholeChips, Pia_Install) has the chip
// whole, its four registers repeated every 4 bytes over $D300-$D3FF
// (TODO(verify): only A0 and A1 are taken to reach the chip):
//   PACTL/PBCTL  bits 0-5 as written; bit 7 the CA1/CB1 flag, set by the
//                line's edge (Pia_InterruptEdge) and cleared by a read of the
//                port; bit 0 lets the flag request an interrupt; bit 6 reads
//                0 (CA2 and CB2 are outputs, no edge of theirs is kept)
//   ports        a direction bit of 1 is an output. Port A reads its pins:
//                the joystick and paddle-button lines ANDed with the outputs
//                (an output driven high reads 0 while the stick pulls it
//                low). Port B reads its output latch on output bits and 1 on
//                inputs (TODO(verify): the pull-ups); the memory follows the
//                same value, so at power-up (all inputs) port B is $FF: OS
//                ROM in, BASIC out, self-test out.
//   CA2/CB2      the cassette motor (0 = on) and the serial command line
//                (0 = asserted): bits 5-4 = 11 drive them from bit 3; in any
//                other mode they are taken to idle high (TODO(verify)).
//
// Timing: none; a bank switch takes effect at the next memory access.
#ifndef KORVEX_CHIPS_PIA_H
#define KORVEX_CHIPS_PIA_H

#include "cpu/6502.h"

uint8_t *Pia_PORTA(_6502_Context *pContext, uint8_t *pValue);
uint8_t *Pia_PORTB(_6502_Context *pContext, uint8_t *pValue);
uint8_t *Pia_PACTL(_6502_Context *pContext, uint8_t *pValue);
uint8_t *Pia_PBCTL(_6502_Context *pContext, uint8_t *pValue);

// Called once after the register table is in place. bWholeChips: the whole
// chip's handlers over $D300-$D3FF and its power-up state (both ports
// inputs, so port B and the memory read $FF).
void Pia_Install(_6502_Context *pContext, bool bWholeChips);

// The active edge of CA1 (nPort 0: the serial PROCEED line) or CB1 (1: the
// serial INTERRUPT line) came: its control register's flag is set and, with
// the register's bit 0, an interrupt is requested.
void Pia_InterruptEdge(_6502_Context *pContext, int nPort);

// The two control lines as the control registers drive them, for the
// cassette and the drive: the motor is on while CA2 is low, the command
// frame is asserted while CB2 is low.
bool Pia_CassetteMotorOn(const _6502_Context *pContext);
bool Pia_CommandAsserted(const _6502_Context *pContext);

#endif
