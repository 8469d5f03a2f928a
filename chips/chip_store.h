// The handler body most chip registers share: a write lands on the write
// side, masked to the bits the register keeps; the access returns the read
// side, which holds what the register reads.
#ifndef KORVEX_CHIPS_CHIP_STORE_H
#define KORVEX_CHIPS_CHIP_STORE_H

#include "cpu/6502.h"

template <uint16_t kAddress, uint8_t kMask = 0xFF>
inline uint8_t *Chip_Store(_6502_Context *pContext, uint8_t *pValue) {
    if (pValue) pContext->pWriteShadow[kAddress] = uint8_t(*pValue & kMask);
    return &pContext->pMemory[kAddress];
}

#endif
