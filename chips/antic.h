// ANTIC register handlers, $D400-$D40F, in address order ($D406 and $D408 have none).
//
// Registers: DMACTL ($D400), CHACTL ($D401), DLISTL/DLISTH ($D402/$D403),
// HSCROL ($D404), VSCROL ($D405), PMBASE ($D407), CHBASE ($D409), WSYNC
// ($D40A), VCOUNT ($D40B), PENH ($D40C), PENV ($D40D), NMIEN ($D40E),
// NMIRES/NMIST ($D40F).
//
// Modelled: the written values of DMACTL (bits 0-1: playfield width or off),
// HSCROL and VSCROL (masked to 0-15), CHBASE and NMIEN (bit 7 display-list
// interrupt, bit 6 vertical blank) are kept in the write side for the frame
// driver, the renderer and the timed events; DLISTL/DLISTH load the
// display-list counter at once; NMIRES clears NMIST; WSYNC stalls the
// processor. VCOUNT and NMIST are kept by the frame driver; the other read
// registers read $FF. Not modelled: player/missile DMA (PMBASE is stored
// only), CHACTL's effects, the light pen (PENH/PENV read $FF).
// Timing: WSYNC holds the processor until 98 cycles after a line start, that
// is the next processor-clock value equal to 106 modulo 114 (lines start at
// 8 modulo 114); a write from cycle 98 on waits for the next line.
#ifndef KORVEX_CHIPS_ANTIC_H
#define KORVEX_CHIPS_ANTIC_H

#include "cpu/6502.h"

uint8_t *Antic_DMACTL(_6502_Context *pContext, uint8_t *pValue);
uint8_t *Antic_CHACTL(_6502_Context *pContext, uint8_t *pValue);
uint8_t *Antic_DLISTL(_6502_Context *pContext, uint8_t *pValue);
uint8_t *Antic_DLISTH(_6502_Context *pContext, uint8_t *pValue);
uint8_t *Antic_HSCROL(_6502_Context *pContext, uint8_t *pValue);
uint8_t *Antic_VSCROL(_6502_Context *pContext, uint8_t *pValue);
uint8_t *Antic_PMBASE(_6502_Context *pContext, uint8_t *pValue);
uint8_t *Antic_CHBASE(_6502_Context *pContext, uint8_t *pValue);
uint8_t *Antic_WSYNC(_6502_Context *pContext, uint8_t *pValue);
uint8_t *Antic_VCOUNT(_6502_Context *pContext, uint8_t *pValue);
uint8_t *Antic_PENH(_6502_Context *pContext, uint8_t *pValue);
uint8_t *Antic_PENV(_6502_Context *pContext, uint8_t *pValue);
uint8_t *Antic_NMIEN(_6502_Context *pContext, uint8_t *pValue);
uint8_t *Antic_NMIRES_NMIST(_6502_Context *pContext, uint8_t *pValue);

#endif
