// The 56 documented 6502 instructions, defined inline so that the fused
// dispatch functions built in 6502.cpp can take them into their own code.
//
// An instruction reads its data operand through pAccess (pValue null) and
// writes a result through pAccess with a pointer to the byte to store.
// Read-modify-write instructions take N and Z from the byte that the write
// call returns (for ROM the unchanged byte, for a chip register what it
// reads). Stack bytes go to page 1 of pMemory directly.
//
// Decimal mode converts both operands to binary through m_aBcdToBinTable
// (an invalid digit counts as 0), adds or subtracts, and converts back
// through m_aBinToBcdTable; only the carry changes, N, Z and V keep their
// values. Cycles: the step adds the opcode row's count afterwards; a taken
// branch adds 1 and BRK with cI clear adds 7 for its interrupt entry.
#ifndef KORVEX_CPU_INSTRUCTIONS_H
#define KORVEX_CPU_INSTRUCTIONS_H

#include "cpu/6502_internal.h"

// The call of pAccess. RAM and ROM, most operands, run the same function
// body inline; every other location (chip registers, the accumulator) is
// called through the pointer.
static inline uint8_t *_6502_Access(_6502_Context *pContext, uint8_t *pValue) {
    if (pContext->pAccess == _6502_RamAccess) return _6502_RamAccess(pContext, pValue);
    if (pContext->pAccess == _6502_RomAccess) return _6502_RomAccess(pContext, pValue);
    return pContext->pAccess(pContext, pValue);
}

static inline uint8_t _6502_Read(_6502_Context *pContext) {
    return *_6502_Access(pContext, nullptr);
}

static inline uint8_t _6502_Write(_6502_Context *pContext, uint8_t cValue) {
    return *_6502_Access(pContext, &cValue);
}

// --- loads, stores, transfers ---------------------------------------------

inline void _6502_LDA(_6502_Context *pContext) {
    pContext->cA = _6502_Read(pContext);
    _6502_SetNZ(pContext, pContext->cA);
}

inline void _6502_LDX(_6502_Context *pContext) {
    pContext->cX = _6502_Read(pContext);
    _6502_SetNZ(pContext, pContext->cX);
}

inline void _6502_LDY(_6502_Context *pContext) {
    pContext->cY = _6502_Read(pContext);
    _6502_SetNZ(pContext, pContext->cY);
}

// The register itself is passed as the byte to store.
inline void _6502_STA(_6502_Context *pContext) { _6502_Access(pContext, &pContext->cA); }
inline void _6502_STX(_6502_Context *pContext) { _6502_Access(pContext, &pContext->cX); }
inline void _6502_STY(_6502_Context *pContext) { _6502_Access(pContext, &pContext->cY); }

inline void _6502_TAX(_6502_Context *pContext) {
    pContext->cX = pContext->cA;
    _6502_SetNZ(pContext, pContext->cX);
}

inline void _6502_TAY(_6502_Context *pContext) {
    pContext->cY = pContext->cA;
    _6502_SetNZ(pContext, pContext->cY);
}

inline void _6502_TSX(_6502_Context *pContext) {
    pContext->cX = pContext->cS;
    _6502_SetNZ(pContext, pContext->cX);
}

inline void _6502_TXA(_6502_Context *pContext) {
    pContext->cA = pContext->cX;
    _6502_SetNZ(pContext, pContext->cA);
}

inline void _6502_TXS(_6502_Context *pContext) { pContext->cS = pContext->cX; }

inline void _6502_TYA(_6502_Context *pContext) {
    pContext->cA = pContext->cY;
    _6502_SetNZ(pContext, pContext->cA);
}

// --- arithmetic and logic ----------------------------------------------------

// Binary addition of cA, cM and the carry; SBC passes M XOR $FF.
static inline void _6502_AddBinary(_6502_Context *pContext, uint8_t cM) {
    uint32_t lSum = uint32_t(pContext->cA) + cM + (pContext->cC ? 1 : 0);
    uint8_t cResult = uint8_t(lSum);
    pContext->cV = !((pContext->cA ^ cM) & 0x80) && ((pContext->cA ^ cResult) & 0x80);
    pContext->cA = cResult;
    pContext->cZ = cResult == 0;
    pContext->cC = uint8_t(lSum >> 8);
    pContext->cN = uint8_t(lSum & 0x80);
}

inline void _6502_ADC(_6502_Context *pContext) {
    if (pContext->cD) {
        uint32_t lA = m_aBcdToBinTable[pContext->cA];
        uint32_t lM = m_aBcdToBinTable[_6502_Read(pContext)];
        uint32_t lSum = lA + lM + (pContext->cC ? 1 : 0);
        pContext->cA = m_aBinToBcdTable[lSum % 100];
        pContext->cC = lSum > 99;
        return;
    }
    _6502_AddBinary(pContext, _6502_Read(pContext));
}

// Decimal subtraction with both operands already binary (SBC and ISC):
// d = a - m + 100, one less with the carry clear; cA = BCD of d mod 100,
// carry = d > 99; N, Z, V unchanged.
inline void _6502_SubtractDecimal(_6502_Context *pContext, uint32_t lA, uint32_t lM) {
    uint32_t lDifference = lA + 100 - lM - (pContext->cC ? 0 : 1);
    pContext->cA = m_aBinToBcdTable[lDifference % 100];
    pContext->cC = lDifference > 99;
}

inline void _6502_SBC(_6502_Context *pContext) {
    if (pContext->cD) {
        uint32_t lA = m_aBcdToBinTable[pContext->cA];
        _6502_SubtractDecimal(pContext, lA, m_aBcdToBinTable[_6502_Read(pContext)]);
        return;
    }
    _6502_AddBinary(pContext, uint8_t(_6502_Read(pContext) ^ 0xFF));
}

inline void _6502_AND(_6502_Context *pContext) {
    pContext->cA &= _6502_Read(pContext);
    _6502_SetNZ(pContext, pContext->cA);
}

inline void _6502_EOR(_6502_Context *pContext) {
    pContext->cA ^= _6502_Read(pContext);
    _6502_SetNZ(pContext, pContext->cA);
}

inline void _6502_ORA(_6502_Context *pContext) {
    pContext->cA |= _6502_Read(pContext);
    _6502_SetNZ(pContext, pContext->cA);
}

inline void _6502_BIT(_6502_Context *pContext) {
    uint8_t cM = _6502_Read(pContext);
    pContext->cZ = (pContext->cA & cM) == 0;
    pContext->cV = cM & 0x40;
    pContext->cN = cM & 0x80;
}

static inline void _6502_Compare(_6502_Context *pContext, uint8_t cRegister) {
    uint8_t cM = _6502_Read(pContext);
    pContext->cZ = cRegister == cM;
    pContext->cN = uint8_t(cRegister - cM) & 0x80;
    pContext->cC = cRegister >= cM;
}

inline void _6502_CMP(_6502_Context *pContext) { _6502_Compare(pContext, pContext->cA); }
inline void _6502_CPX(_6502_Context *pContext) { _6502_Compare(pContext, pContext->cX); }
inline void _6502_CPY(_6502_Context *pContext) { _6502_Compare(pContext, pContext->cY); }

// --- increments, decrements, shifts (read-modify-write) ---------------------

inline void _6502_INC(_6502_Context *pContext) {
    uint8_t cM = _6502_Read(pContext);
    _6502_SetNZ(pContext, _6502_Write(pContext, uint8_t(cM + 1)));
}

inline void _6502_DEC(_6502_Context *pContext) {
    uint8_t cM = _6502_Read(pContext);
    _6502_SetNZ(pContext, _6502_Write(pContext, uint8_t(cM - 1)));
}

inline void _6502_INX(_6502_Context *pContext) { _6502_SetNZ(pContext, ++pContext->cX); }
inline void _6502_INY(_6502_Context *pContext) { _6502_SetNZ(pContext, ++pContext->cY); }
inline void _6502_DEX(_6502_Context *pContext) { _6502_SetNZ(pContext, --pContext->cX); }
inline void _6502_DEY(_6502_Context *pContext) { _6502_SetNZ(pContext, --pContext->cY); }

inline void _6502_ASL(_6502_Context *pContext) {
    uint8_t cM = _6502_Read(pContext);
    pContext->cC = cM & 0x80;
    _6502_SetNZ(pContext, _6502_Write(pContext, uint8_t(cM << 1)));
}

inline void _6502_LSR(_6502_Context *pContext) {
    uint8_t cM = _6502_Read(pContext);
    pContext->cC = cM & 0x01;
    _6502_SetNZ(pContext, _6502_Write(pContext, uint8_t(cM >> 1)));
}

inline void _6502_ROL(_6502_Context *pContext) {
    uint8_t cCarryIn = pContext->cC ? 0x01 : 0;
    uint8_t cM = _6502_Read(pContext);
    pContext->cC = cM & 0x80;
    _6502_SetNZ(pContext, _6502_Write(pContext, uint8_t(cM << 1 | cCarryIn)));
}

inline void _6502_ROR(_6502_Context *pContext) {
    uint8_t cCarryIn = pContext->cC ? 0x80 : 0;
    uint8_t cM = _6502_Read(pContext);
    pContext->cC = cM & 0x01;
    _6502_SetNZ(pContext, _6502_Write(pContext, uint8_t(cM >> 1 | cCarryIn)));
}

// --- branches -----------------------------------------------------------------

// A taken branch reads its signed offset and costs 1 cycle more; usPC already
// points past the offset byte. No page-crossing penalty.
static inline void _6502_Branch(_6502_Context *pContext, bool bTaken) {
    if (!bTaken) return;
    int8_t cOffset = int8_t(_6502_Read(pContext));
    pContext->usPC = uint16_t(pContext->usPC + cOffset);
    pContext->llCycle++;
}

inline void _6502_BCC(_6502_Context *pContext) { _6502_Branch(pContext, !pContext->cC); }
inline void _6502_BCS(_6502_Context *pContext) { _6502_Branch(pContext, pContext->cC); }
inline void _6502_BEQ(_6502_Context *pContext) { _6502_Branch(pContext, pContext->cZ); }
inline void _6502_BMI(_6502_Context *pContext) { _6502_Branch(pContext, pContext->cN); }
inline void _6502_BNE(_6502_Context *pContext) { _6502_Branch(pContext, !pContext->cZ); }
inline void _6502_BPL(_6502_Context *pContext) { _6502_Branch(pContext, !pContext->cN); }
inline void _6502_BVC(_6502_Context *pContext) { _6502_Branch(pContext, !pContext->cV); }
inline void _6502_BVS(_6502_Context *pContext) { _6502_Branch(pContext, pContext->cV); }

// --- jumps, subroutines, interrupts ----------------------------------------------

// With cI set, BRK does not enter: it counts as a waiting IRQ, sets cB and
// execution goes on at the byte after the opcode. Otherwise it enters through
// $FFFE like an IRQ (serving one waiting request as well), pushing cB as it
// stood before, and sets cB afterwards.
inline void _6502_BRK(_6502_Context *pContext) {
    if (pContext->cI) {
        pContext->cIrqPending++;
        pContext->cB = 1;
        return;
    }
    if (pContext->cIrqPending) pContext->cIrqPending--;
    _6502_InterruptEntry(pContext, k6502IrqVector);
    pContext->cB = 1;
}

inline void _6502_JMP(_6502_Context *pContext) {
    _6502_Read(pContext);
    pContext->usPC = pContext->usAddress;
}

// Pushes the address of the JSR's last byte.
inline void _6502_JSR(_6502_Context *pContext) {
    uint16_t usReturn = uint16_t(pContext->usPC - 1);
    _6502_Push(pContext, uint8_t(usReturn >> 8));
    _6502_Push(pContext, uint8_t(usReturn));
    _6502_Read(pContext);
    pContext->usPC = pContext->usAddress;
}

inline void _6502_RTS(_6502_Context *pContext) {
    uint8_t cLo = _6502_Pull(pContext);
    uint8_t cHi = _6502_Pull(pContext);
    pContext->usPC = uint16_t((cHi << 8 | cLo) + 1);
}

inline void _6502_RTI(_6502_Context *pContext) {
    _6502_SetStatusByte(pContext, _6502_Pull(pContext));
    uint8_t cLo = _6502_Pull(pContext);
    uint8_t cHi = _6502_Pull(pContext);
    pContext->usPC = uint16_t(cHi << 8 | cLo);
}

inline void _6502_NOP(_6502_Context *) {}

// --- flags and stack ----------------------------------------------------------------

inline void _6502_CLC(_6502_Context *pContext) { pContext->cC = 0; }
inline void _6502_CLD(_6502_Context *pContext) { pContext->cD = 0; }
inline void _6502_CLI(_6502_Context *pContext) { pContext->cI = 0; }
inline void _6502_CLV(_6502_Context *pContext) { pContext->cV = 0; }
inline void _6502_SEC(_6502_Context *pContext) { pContext->cC = 1; }
inline void _6502_SED(_6502_Context *pContext) { pContext->cD = 1; }
inline void _6502_SEI(_6502_Context *pContext) { pContext->cI = 1; }

inline void _6502_PHA(_6502_Context *pContext) { _6502_Push(pContext, pContext->cA); }
inline void _6502_PHP(_6502_Context *pContext) { _6502_Push(pContext, _6502_StatusByte(pContext)); }

inline void _6502_PLA(_6502_Context *pContext) {
    pContext->cA = _6502_Pull(pContext);
    _6502_SetNZ(pContext, pContext->cA);
}

inline void _6502_PLP(_6502_Context *pContext) {
    _6502_SetStatusByte(pContext, _6502_Pull(pContext));
}

#endif
