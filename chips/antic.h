// ANTIC register handlers, $D400-$D40F, in address order ($D406 and $D408 have none).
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
