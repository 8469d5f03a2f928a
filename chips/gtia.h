// GTIA register handlers, $D000-$D01F, in address order.
#ifndef KORVEX_CHIPS_GTIA_H
#define KORVEX_CHIPS_GTIA_H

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

#endif
