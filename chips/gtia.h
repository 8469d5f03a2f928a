// GTIA register handlers, $D000-$D01F, in address order.
//
// Registers: HPOSP0-3/M0PF-M3PF ($D000-$D003), HPOSM0-3/P0PF-P3PF
// ($D004-$D007), SIZEP0-3/M0PL-M3PL ($D008-$D00B), SIZEM/P0PL ($D00C),
// GRAFP0-2/P1PL-P3PL ($D00D-$D00F), GRAFP3/TRIG0, GRAFM/TRIG1, COLPM0/TRIG2,
// COLPM1/TRIG3, COLPM2/PAL ($D010-$D014), COLPM3, COLPF0-3, COLBK
// ($D015-$D01A), PRIOR, VDELAY, GRACTL, HITCLR, CONSOL ($D01B-$D01F).
//
// Modelled: every write lands in the write side (pWriteShadow) at the
// register's address, where the renderer reads COLPM0-3, COLPF0-3, COLBK and
// PRIOR; the nine colour registers keep bit 0 clear (GTIA has no luminance
// bit 0). Every read returns the read side (pMemory): start-up values, the
// trigger and console bits kept by the keyboard. HITCLR zeroes the sixteen
// collision registers. A CONSOL read made while usPC is $C49D returns
// gtia.cConsolHack (the BASIC decision) in place of the console keys (not
// on the full machine, see Gtia_InstallInputs).
// On the default machine players, missiles and collisions are not modelled:
// the collision registers read 0 and VDELAY and GRACTL are only stored. The
// full machine (-x) models them in chips/players.*: Gtia_InstallFullMachine
// puts its own handlers on the position, size, shape, colour, PRIOR and
// HITCLR registers, which compose the objects over each drawn stretch and
// set the collision registers, with ANTIC's player/missile DMA under GRACTL
// and VDELAY. Not modelled on either: the PAL/NTSC choice (PAL reads 1).
// Timing: no handler takes cycles; a write takes effect at the next pixel
// the renderer produces.
#ifndef KORVEX_CHIPS_GTIA_H
#define KORVEX_CHIPS_GTIA_H

#include "chips/description.h"
#include "cpu/6502.h"

uint8_t *Gtia_HPOSP0_M0PF(_6502_Context *pContext, uint8_t *pValue);
uint8_t *Gtia_HPOSP1_M1PF(_6502_Context *pContext, uint8_t *pValue);
uint8_t *Gtia_HPOSP2_M2PF(_6502_Context *pContext, uint8_t *pValue);
uint8_t *Gtia_HPOSP3_M3PF(_6502_Context *pContext, uint8_t *pValue);
uint8_t *Gtia_HPOSM0_P0PF(_6502_Context *pContext, uint8_t *pValue);
uint8_t *Gtia_HPOSM1_P1PF(_6502_Context *pContext, uint8_t *pValue);
uint8_t *Gtia_HPOSM2_P2PF(_6502_Context *pContext, uint8_t *pValue);
uint8_t *Gtia_HPOSM3_P3PF(_6502_Context *pContext, uint8_t *pValue);
uint8_t *Gtia_SIZEP0_M0PL(_6502_Context *pContext, uint8_t *pValue);
uint8_t *Gtia_SIZEP1_M1PL(_6502_Context *pContext, uint8_t *pValue);
uint8_t *Gtia_SIZEP2_M2PL(_6502_Context *pContext, uint8_t *pValue);
uint8_t *Gtia_SIZEP3_M3PL(_6502_Context *pContext, uint8_t *pValue);
uint8_t *Gtia_SIZEM_P0PL(_6502_Context *pContext, uint8_t *pValue);
uint8_t *Gtia_GRAFP0_P1PL(_6502_Context *pContext, uint8_t *pValue);
uint8_t *Gtia_GRAFP1_P2PL(_6502_Context *pContext, uint8_t *pValue);
uint8_t *Gtia_GRAFP2_P3PL(_6502_Context *pContext, uint8_t *pValue);
uint8_t *Gtia_GRAFP3_TRIG0(_6502_Context *pContext, uint8_t *pValue);
uint8_t *Gtia_GRAFM_TRIG1(_6502_Context *pContext, uint8_t *pValue);
uint8_t *Gtia_COLPM0_TRIG2(_6502_Context *pContext, uint8_t *pValue);
uint8_t *Gtia_COLPM1_TRIG3(_6502_Context *pContext, uint8_t *pValue);
uint8_t *Gtia_COLPM2_PAL(_6502_Context *pContext, uint8_t *pValue);
uint8_t *Gtia_COLPM3(_6502_Context *pContext, uint8_t *pValue);
uint8_t *Gtia_COLPF0(_6502_Context *pContext, uint8_t *pValue);
uint8_t *Gtia_COLPF1(_6502_Context *pContext, uint8_t *pValue);
uint8_t *Gtia_COLPF2(_6502_Context *pContext, uint8_t *pValue);
uint8_t *Gtia_COLPF3(_6502_Context *pContext, uint8_t *pValue);
uint8_t *Gtia_COLBK(_6502_Context *pContext, uint8_t *pValue);
uint8_t *Gtia_PRIOR(_6502_Context *pContext, uint8_t *pValue);
uint8_t *Gtia_VDELAY(_6502_Context *pContext, uint8_t *pValue);
uint8_t *Gtia_GRACTL(_6502_Context *pContext, uint8_t *pValue);
uint8_t *Gtia_HITCLR(_6502_Context *pContext, uint8_t *pValue);
uint8_t *Gtia_CONSOL(_6502_Context *pContext, uint8_t *pValue);

// The CONSOL value that the operating system's BASIC decision read gets is
// the machine's gtia.cConsolHack: 3 (OPTION held: no BASIC), or 7 (no key
// held: BASIC) when BASIC is requested. AtariOpen sets it on every new
// machine, so that machines in one process decide each for itself (the
// machine's interface names the byte m_cConsolHack, as static data).

// Called once after the register table is in place, with the machine's part
// of its description (chips/description.h). bSpeaker (POKEY's sound):
// CONSOL's writes also drive the speaker, bit 3, through the sound
// generator (chips/pokey_sound.h); reads stay as above. eStandard: the PAL
// register reads as the video standard's GTIA (below).
void Gtia_Install(_6502_Context *pContext, bool bSpeaker, AtariVideoStandard eStandard);

// The PAL register's read side ($D014): bits 1-3 clear on a PAL GTIA (the
// register table's $01), set on an NTSC one. Sources quote $0E and $0F for
// NTSC; bit 0 is taken as the PAL value's. TODO(verify)
constexpr uint8_t kPalReadNtsc = 0x0F;

// The full machine's inputs (the description's bWholeChips), over the
// handlers above:
//   TRIG0-1  GRACTL bit 2 latches them: once a button is pressed its TRIGn
//            reads 0 until bit 2 is written 0 (TODO(verify): the latch)
//   CONSOL   reads the keys (0 = held) ANDed with the inverse of bits 0-2
//            last written (a 1 written pulls the line low); bits 3-7 read 0
//            (TODO(verify)); no substitution at the BASIC decision: the
//            machine holds OPTION through the first kGtiaOptionFrames frames
//            when BASIC was not asked for, as a user does at power-on.
void Gtia_InstallInputs(_6502_Context *pContext, bool bSpeaker, bool bHoldOption);
constexpr uint8_t kGtiaOptionFrames = 25;

// A button of port n (0 or 1) pressed or let go: TRIGn, through the latch on
// the full machine.
void Gtia_Trigger(_6502_Context *pContext, int n, bool bPressed);

// After each frame while gtia.inputs.cOptionFrames is not 0: counts it down
// and lets OPTION go at 0.
void Gtia_OptionFrameDone(_6502_Context *pContext);

#endif
