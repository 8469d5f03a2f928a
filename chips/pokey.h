// POKEY register handlers, $D200-$D20F, in address order ($D20C has none).
#ifndef KORVEX_CHIPS_POKEY_H
#define KORVEX_CHIPS_POKEY_H

#include "cpu/6502.h"

uint8_t *Pokey_AUDF1_POT0(_6502_Context *pContext, uint8_t *pValue);
uint8_t *Pokey_AUDC1_POT1(_6502_Context *pContext, uint8_t *pValue);
uint8_t *Pokey_AUDF2_POT2(_6502_Context *pContext, uint8_t *pValue);
uint8_t *Pokey_AUDC2_POT3(_6502_Context *pContext, uint8_t *pValue);
uint8_t *Pokey_AUDF3_POT4(_6502_Context *pContext, uint8_t *pValue);
uint8_t *Pokey_AUDC3_POT5(_6502_Context *pContext, uint8_t *pValue);
uint8_t *Pokey_AUDF4_POT6(_6502_Context *pContext, uint8_t *pValue);
uint8_t *Pokey_AUDC4_POT7(_6502_Context *pContext, uint8_t *pValue);
uint8_t *Pokey_AUDCTL_ALLPOT(_6502_Context *pContext, uint8_t *pValue);
uint8_t *Pokey_STIMER_KBCODE(_6502_Context *pContext, uint8_t *pValue);
uint8_t *Pokey_SKREST_RANDOM(_6502_Context *pContext, uint8_t *pValue);
uint8_t *Pokey_POTGO(_6502_Context *pContext, uint8_t *pValue);
uint8_t *Pokey_SEROUT_SERIN(_6502_Context *pContext, uint8_t *pValue);
uint8_t *Pokey_IRQEN_IRQST(_6502_Context *pContext, uint8_t *pValue);
uint8_t *Pokey_SKCTL_SKSTAT(_6502_Context *pContext, uint8_t *pValue);

#endif
