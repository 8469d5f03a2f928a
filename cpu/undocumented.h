// Undocumented 6502 instructions, defined inline so that the fused dispatch
// functions built in 6502.cpp can take them into their own code. The halt
// handler _6502_XXX is in halt.cpp.
//
// Twelve undocumented opcode groups have a function of their own. Each prints
// its mnemonic as a trace line (the log hook, cpu/6502.h) every time it runs (before or
// after its first access, as noted), so that their use shows on the console,
// and does exactly what its comment says, which is not always what the chip
// does.
#ifndef KORVEX_CPU_UNDOCUMENTED_H
#define KORVEX_CPU_UNDOCUMENTED_H

#include "cpu/instructions.h"

// cA = cX = M.
inline void _6502_LAX(_6502_Context *pContext) {
    _6502_LogMnemonic("LAX");
    uint8_t cM = _6502_Read(pContext);
    pContext->cA = pContext->cX = cM;
    _6502_SetNZ(pContext, cM);
}

// ASL M, then cA |= the byte the location reads afterwards.
inline void _6502_SLO(_6502_Context *pContext) {
    uint8_t cM = _6502_Read(pContext);
    _6502_LogMnemonic("SLO");
    pContext->cC = cM & 0x80;
    pContext->cA |= _6502_Write(pContext, uint8_t(cM << 1));
    _6502_SetNZ(pContext, pContext->cA);
}

// cA = cX = cA AND M.
inline void _6502_ATX(_6502_Context *pContext) {
    _6502_LogMnemonic("ATX");
    pContext->cA = pContext->cX = pContext->cA & _6502_Read(pContext);
    _6502_SetNZ(pContext, pContext->cA);
}

// Stores cA AND cX; N and Z from that value, not from the returned byte.
inline void _6502_AAX(_6502_Context *pContext) {
    _6502_LogMnemonic("AAX");
    uint8_t cValue = pContext->cA & pContext->cX;
    _6502_Write(pContext, cValue);
    _6502_SetNZ(pContext, cValue);
}

// Double and triple NOP: one read of the operand, value dropped.
inline void _6502_DOP(_6502_Context *pContext) {
    _6502_LogMnemonic("DOP");
    _6502_Read(pContext);
}

inline void _6502_TOP(_6502_Context *pContext) {
    _6502_LogMnemonic("TOP");
    _6502_Read(pContext);
}

// AND M, then LSR A.
inline void _6502_ASR(_6502_Context *pContext) {
    _6502_LogMnemonic("ASR");
    uint8_t cT = pContext->cA & _6502_Read(pContext);
    pContext->cA = uint8_t(cT >> 1);
    pContext->cC = cT & 0x01;
    _6502_SetNZ(pContext, pContext->cA);
}

// INC M, then SBC of the operand read a second time. In binary mode V is set
// when exactly one of N and C is set (not the SBC overflow rule).
inline void _6502_ISC(_6502_Context *pContext) {
    uint8_t cM = _6502_Read(pContext);
    _6502_LogMnemonic("ISC");
    _6502_Write(pContext, uint8_t(cM + 1));
    if (pContext->cD) {
        uint32_t lA = m_aBcdToBinTable[pContext->cA];
        _6502_SubtractDecimal(pContext, lA, m_aBcdToBinTable[_6502_Read(pContext)]);
        return;
    }
    uint8_t cM2 = _6502_Read(pContext);
    uint32_t lSum = uint32_t(pContext->cA) + uint8_t(cM2 ^ 0xFF) + (pContext->cC ? 1 : 0);
    pContext->cA = uint8_t(lSum);
    pContext->cZ = pContext->cA == 0;
    pContext->cC = uint8_t(lSum >> 8);
    pContext->cN = uint8_t(lSum & 0x80);
    pContext->cV = (pContext->cN != 0) != (pContext->cC != 0);
}

// LSR M, then cA ^= the byte the location reads afterwards.
inline void _6502_SRE(_6502_Context *pContext) {
    uint8_t cM = _6502_Read(pContext);
    _6502_LogMnemonic("SRE");
    pContext->cC = cM & 0x01;
    pContext->cA ^= _6502_Write(pContext, uint8_t(cM >> 1));
    _6502_SetNZ(pContext, pContext->cA);
}

// Shift M left with bit 0 = 0 (the old carry is not shifted in), then cA &=
// the byte the location reads afterwards.
inline void _6502_RLA(_6502_Context *pContext) {
    uint8_t cM = _6502_Read(pContext);
    _6502_LogMnemonic("RLA");
    pContext->cC = cM & 0x80;
    pContext->cA &= _6502_Write(pContext, uint8_t(cM << 1));
    _6502_SetNZ(pContext, pContext->cA);
}

// AND M; carry = bit 7 of the result.
inline void _6502_AAC(_6502_Context *pContext) {
    _6502_LogMnemonic("AAC");
    pContext->cA &= _6502_Read(pContext);
    _6502_SetNZ(pContext, pContext->cA);
    pContext->cC = pContext->cA & 0x80;
}

// cA = cX AND M.
inline void _6502_XAA(_6502_Context *pContext) {
    _6502_LogMnemonic("XAA");
    pContext->cA = pContext->cX;
    pContext->cA &= _6502_Read(pContext);
    _6502_SetNZ(pContext, pContext->cA);
}

#endif
