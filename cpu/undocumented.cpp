// Undocumented 6502 instructions and the halt handler.
//
// Twelve undocumented opcode groups have a function of their own. Each prints
// its mnemonic as a line on standard output every time it runs (before or
// after its first access, as noted), so that their use shows on the console,
// and does exactly what its comment says, which is not always what the chip
// does. Every opcode without a row of its own runs _6502_XXX, which prints the
// processor state, the stack and the code around PC and ends the process
// with status -1 at once.
#include "cpu/6502_internal.h"

#include <cstdio>
#include <cstdlib>

static inline uint8_t _6502_Read(_6502_Context *pContext) {
    return *pContext->pAccess(pContext, nullptr);
}

static inline uint8_t _6502_Write(_6502_Context *pContext, uint8_t cValue) {
    return *pContext->pAccess(pContext, &cValue);
}

// cA = cX = M.
void _6502_LAX(_6502_Context *pContext) {
    puts("LAX");
    uint8_t cM = _6502_Read(pContext);
    pContext->cA = pContext->cX = cM;
    _6502_SetNZ(pContext, cM);
}

// ASL M, then cA |= the byte the location reads afterwards.
void _6502_SLO(_6502_Context *pContext) {
    uint8_t cM = _6502_Read(pContext);
    puts("SLO");
    pContext->cC = cM & 0x80;
    pContext->cA |= _6502_Write(pContext, uint8_t(cM << 1));
    _6502_SetNZ(pContext, pContext->cA);
}

// cA = cX = cA AND M.
void _6502_ATX(_6502_Context *pContext) {
    puts("ATX");
    pContext->cA = pContext->cX = pContext->cA & _6502_Read(pContext);
    _6502_SetNZ(pContext, pContext->cA);
}

// Stores cA AND cX; N and Z from that value, not from the returned byte.
void _6502_AAX(_6502_Context *pContext) {
    puts("AAX");
    uint8_t cValue = pContext->cA & pContext->cX;
    _6502_Write(pContext, cValue);
    _6502_SetNZ(pContext, cValue);
}

// Double and triple NOP: one read of the operand, value dropped.
void _6502_DOP(_6502_Context *pContext) {
    puts("DOP");
    _6502_Read(pContext);
}

void _6502_TOP(_6502_Context *pContext) {
    puts("TOP");
    _6502_Read(pContext);
}

// AND M, then LSR A.
void _6502_ASR(_6502_Context *pContext) {
    puts("ASR");
    uint8_t cT = pContext->cA & _6502_Read(pContext);
    pContext->cA = uint8_t(cT >> 1);
    pContext->cC = cT & 0x01;
    _6502_SetNZ(pContext, pContext->cA);
}

// INC M, then SBC of the operand read a second time. In binary mode V is set
// when exactly one of N and C is set (not the SBC overflow rule).
void _6502_ISC(_6502_Context *pContext) {
    uint8_t cM = _6502_Read(pContext);
    puts("ISC");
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
void _6502_SRE(_6502_Context *pContext) {
    uint8_t cM = _6502_Read(pContext);
    puts("SRE");
    pContext->cC = cM & 0x01;
    pContext->cA ^= _6502_Write(pContext, uint8_t(cM >> 1));
    _6502_SetNZ(pContext, pContext->cA);
}

// Shift M left with bit 0 = 0 (the old carry is not shifted in), then cA &=
// the byte the location reads afterwards.
void _6502_RLA(_6502_Context *pContext) {
    uint8_t cM = _6502_Read(pContext);
    puts("RLA");
    pContext->cC = cM & 0x80;
    pContext->cA &= _6502_Write(pContext, uint8_t(cM << 1));
    _6502_SetNZ(pContext, pContext->cA);
}

// AND M; carry = bit 7 of the result.
void _6502_AAC(_6502_Context *pContext) {
    puts("AAC");
    pContext->cA &= _6502_Read(pContext);
    _6502_SetNZ(pContext, pContext->cA);
    pContext->cC = pContext->cA & 0x80;
}

// cA = cX AND M.
void _6502_XAA(_6502_Context *pContext) {
    puts("XAA");
    pContext->cA = pContext->cX;
    pContext->cA &= _6502_Read(pContext);
    _6502_SetNZ(pContext, pContext->cA);
}

// Halt dump: PC of the opcode, 20 stack bytes around cS, a listing from 30
// bytes before to 30 bytes after PC, then exit(-1) with no cleanup.
constexpr int k6502HaltStackBelow = 10;
constexpr int k6502HaltStackAbove = 9;
constexpr int k6502HaltListingReach = 30;

void _6502_XXX(_6502_Context *pContext) {
    printf("\nPC = $%04X, SP = $01%02X\n", uint16_t(pContext->usPC - 1), pContext->cS);
    for (int i = pContext->cS - k6502HaltStackBelow; i <= pContext->cS + k6502HaltStackAbove; i++)
        printf("$01%02X: $%02X\n", i & 0xFF, pContext->pMemory[k6502StackPage + (i & 0xFF)]);
    // The start wraps to 16 bits; the bound and the $FFFF limit do not.
    uint32_t lEnd = uint32_t(pContext->usPC) + k6502HaltListingReach;
    for (uint32_t l = uint16_t(pContext->usPC - k6502HaltListingReach); l < lEnd && l <= 0xFFFF;)
        l += _6502_Disassemble(pContext, uint16_t(l));
    puts("\n");
    exit(-1);
}
