// The 56 documented 6502 instructions.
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
#include "cpu/6502_internal.h"

// Indexed by a byte read as two BCD digits; 0 where a digit is $A-$F.
const uint8_t m_aBcdToBinTable[256] = {
     0,  1,  2,  3,  4,  5,  6,  7,  8,  9,  0,  0,  0,  0,  0,  0,  // $00
    10, 11, 12, 13, 14, 15, 16, 17, 18, 19,  0,  0,  0,  0,  0,  0,  // $10
    20, 21, 22, 23, 24, 25, 26, 27, 28, 29,  0,  0,  0,  0,  0,  0,  // $20
    30, 31, 32, 33, 34, 35, 36, 37, 38, 39,  0,  0,  0,  0,  0,  0,  // $30
    40, 41, 42, 43, 44, 45, 46, 47, 48, 49,  0,  0,  0,  0,  0,  0,  // $40
    50, 51, 52, 53, 54, 55, 56, 57, 58, 59,  0,  0,  0,  0,  0,  0,  // $50
    60, 61, 62, 63, 64, 65, 66, 67, 68, 69,  0,  0,  0,  0,  0,  0,  // $60
    70, 71, 72, 73, 74, 75, 76, 77, 78, 79,  0,  0,  0,  0,  0,  0,  // $70
    80, 81, 82, 83, 84, 85, 86, 87, 88, 89,  0,  0,  0,  0,  0,  0,  // $80
    90, 91, 92, 93, 94, 95, 96, 97, 98, 99,  0,  0,  0,  0,  0,  0,  // $90
     0,  0,  0,  0,  0,  0,  0,  0,  0,  0,  0,  0,  0,  0,  0,  0,  // $A0
     0,  0,  0,  0,  0,  0,  0,  0,  0,  0,  0,  0,  0,  0,  0,  0,  // $B0
     0,  0,  0,  0,  0,  0,  0,  0,  0,  0,  0,  0,  0,  0,  0,  0,  // $C0
     0,  0,  0,  0,  0,  0,  0,  0,  0,  0,  0,  0,  0,  0,  0,  0,  // $D0
     0,  0,  0,  0,  0,  0,  0,  0,  0,  0,  0,  0,  0,  0,  0,  0,  // $E0
     0,  0,  0,  0,  0,  0,  0,  0,  0,  0,  0,  0,  0,  0,  0,  0,  // $F0
};

// Indexed by a number 0-99; entries 100-127 are 0 and never used, every
// index being a remainder mod 100.
const uint8_t m_aBinToBcdTable[128] = {
    0x00, 0x01, 0x02, 0x03, 0x04, 0x05, 0x06, 0x07, 0x08, 0x09,  // 0
    0x10, 0x11, 0x12, 0x13, 0x14, 0x15, 0x16, 0x17, 0x18, 0x19,  // 10
    0x20, 0x21, 0x22, 0x23, 0x24, 0x25, 0x26, 0x27, 0x28, 0x29,  // 20
    0x30, 0x31, 0x32, 0x33, 0x34, 0x35, 0x36, 0x37, 0x38, 0x39,  // 30
    0x40, 0x41, 0x42, 0x43, 0x44, 0x45, 0x46, 0x47, 0x48, 0x49,  // 40
    0x50, 0x51, 0x52, 0x53, 0x54, 0x55, 0x56, 0x57, 0x58, 0x59,  // 50
    0x60, 0x61, 0x62, 0x63, 0x64, 0x65, 0x66, 0x67, 0x68, 0x69,  // 60
    0x70, 0x71, 0x72, 0x73, 0x74, 0x75, 0x76, 0x77, 0x78, 0x79,  // 70
    0x80, 0x81, 0x82, 0x83, 0x84, 0x85, 0x86, 0x87, 0x88, 0x89,  // 80
    0x90, 0x91, 0x92, 0x93, 0x94, 0x95, 0x96, 0x97, 0x98, 0x99,  // 90
    0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00,  // 100
    0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00,  // 110
    0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00,  // 120
};

static inline uint8_t _6502_Read(_6502_Context *pContext) {
    return *pContext->pAccess(pContext, nullptr);
}

static inline uint8_t _6502_Write(_6502_Context *pContext, uint8_t cValue) {
    return *pContext->pAccess(pContext, &cValue);
}

// --- loads, stores, transfers ---------------------------------------------

void _6502_LDA(_6502_Context *pContext) {
    pContext->cA = _6502_Read(pContext);
    _6502_SetNZ(pContext, pContext->cA);
}

void _6502_LDX(_6502_Context *pContext) {
    pContext->cX = _6502_Read(pContext);
    _6502_SetNZ(pContext, pContext->cX);
}

void _6502_LDY(_6502_Context *pContext) {
    pContext->cY = _6502_Read(pContext);
    _6502_SetNZ(pContext, pContext->cY);
}

// The register itself is passed as the byte to store.
void _6502_STA(_6502_Context *pContext) { pContext->pAccess(pContext, &pContext->cA); }
void _6502_STX(_6502_Context *pContext) { pContext->pAccess(pContext, &pContext->cX); }
void _6502_STY(_6502_Context *pContext) { pContext->pAccess(pContext, &pContext->cY); }

void _6502_TAX(_6502_Context *pContext) {
    pContext->cX = pContext->cA;
    _6502_SetNZ(pContext, pContext->cX);
}

void _6502_TAY(_6502_Context *pContext) {
    pContext->cY = pContext->cA;
    _6502_SetNZ(pContext, pContext->cY);
}

void _6502_TSX(_6502_Context *pContext) {
    pContext->cX = pContext->cS;
    _6502_SetNZ(pContext, pContext->cX);
}

void _6502_TXA(_6502_Context *pContext) {
    pContext->cA = pContext->cX;
    _6502_SetNZ(pContext, pContext->cA);
}

void _6502_TXS(_6502_Context *pContext) { pContext->cS = pContext->cX; }

void _6502_TYA(_6502_Context *pContext) {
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

void _6502_ADC(_6502_Context *pContext) {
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

// Decimal subtraction shared with ISC: a and m are already binary.
void _6502_SubtractDecimal(_6502_Context *pContext, uint32_t lA, uint32_t lM) {
    uint32_t lDifference = lA + 100 - lM - (pContext->cC ? 0 : 1);
    pContext->cA = m_aBinToBcdTable[lDifference % 100];
    pContext->cC = lDifference > 99;
}

void _6502_SBC(_6502_Context *pContext) {
    if (pContext->cD) {
        uint32_t lA = m_aBcdToBinTable[pContext->cA];
        _6502_SubtractDecimal(pContext, lA, m_aBcdToBinTable[_6502_Read(pContext)]);
        return;
    }
    _6502_AddBinary(pContext, uint8_t(_6502_Read(pContext) ^ 0xFF));
}

void _6502_AND(_6502_Context *pContext) {
    pContext->cA &= _6502_Read(pContext);
    _6502_SetNZ(pContext, pContext->cA);
}

void _6502_EOR(_6502_Context *pContext) {
    pContext->cA ^= _6502_Read(pContext);
    _6502_SetNZ(pContext, pContext->cA);
}

void _6502_ORA(_6502_Context *pContext) {
    pContext->cA |= _6502_Read(pContext);
    _6502_SetNZ(pContext, pContext->cA);
}

void _6502_BIT(_6502_Context *pContext) {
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

void _6502_CMP(_6502_Context *pContext) { _6502_Compare(pContext, pContext->cA); }
void _6502_CPX(_6502_Context *pContext) { _6502_Compare(pContext, pContext->cX); }
void _6502_CPY(_6502_Context *pContext) { _6502_Compare(pContext, pContext->cY); }

// --- increments, decrements, shifts (read-modify-write) ---------------------

void _6502_INC(_6502_Context *pContext) {
    uint8_t cM = _6502_Read(pContext);
    _6502_SetNZ(pContext, _6502_Write(pContext, uint8_t(cM + 1)));
}

void _6502_DEC(_6502_Context *pContext) {
    uint8_t cM = _6502_Read(pContext);
    _6502_SetNZ(pContext, _6502_Write(pContext, uint8_t(cM - 1)));
}

void _6502_INX(_6502_Context *pContext) { _6502_SetNZ(pContext, ++pContext->cX); }
void _6502_INY(_6502_Context *pContext) { _6502_SetNZ(pContext, ++pContext->cY); }
void _6502_DEX(_6502_Context *pContext) { _6502_SetNZ(pContext, --pContext->cX); }
void _6502_DEY(_6502_Context *pContext) { _6502_SetNZ(pContext, --pContext->cY); }

void _6502_ASL(_6502_Context *pContext) {
    uint8_t cM = _6502_Read(pContext);
    pContext->cC = cM & 0x80;
    _6502_SetNZ(pContext, _6502_Write(pContext, uint8_t(cM << 1)));
}

void _6502_LSR(_6502_Context *pContext) {
    uint8_t cM = _6502_Read(pContext);
    pContext->cC = cM & 0x01;
    _6502_SetNZ(pContext, _6502_Write(pContext, uint8_t(cM >> 1)));
}

void _6502_ROL(_6502_Context *pContext) {
    uint8_t cCarryIn = pContext->cC ? 0x01 : 0;
    uint8_t cM = _6502_Read(pContext);
    pContext->cC = cM & 0x80;
    _6502_SetNZ(pContext, _6502_Write(pContext, uint8_t(cM << 1 | cCarryIn)));
}

void _6502_ROR(_6502_Context *pContext) {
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

void _6502_BCC(_6502_Context *pContext) { _6502_Branch(pContext, !pContext->cC); }
void _6502_BCS(_6502_Context *pContext) { _6502_Branch(pContext, pContext->cC); }
void _6502_BEQ(_6502_Context *pContext) { _6502_Branch(pContext, pContext->cZ); }
void _6502_BMI(_6502_Context *pContext) { _6502_Branch(pContext, pContext->cN); }
void _6502_BNE(_6502_Context *pContext) { _6502_Branch(pContext, !pContext->cZ); }
void _6502_BPL(_6502_Context *pContext) { _6502_Branch(pContext, !pContext->cN); }
void _6502_BVC(_6502_Context *pContext) { _6502_Branch(pContext, !pContext->cV); }
void _6502_BVS(_6502_Context *pContext) { _6502_Branch(pContext, pContext->cV); }

// --- jumps, subroutines, interrupts ----------------------------------------------

// With cI set, BRK does not enter: it counts as a waiting IRQ, sets cB and
// execution goes on at the byte after the opcode. Otherwise it enters through
// $FFFE like an IRQ (serving one waiting request as well), pushing cB as it
// stood before, and sets cB afterwards.
void _6502_BRK(_6502_Context *pContext) {
    if (pContext->cI) {
        pContext->cIrqPending++;
        pContext->cB = 1;
        return;
    }
    if (pContext->cIrqPending) pContext->cIrqPending--;
    _6502_InterruptEntry(pContext, k6502IrqVector);
    pContext->cB = 1;
}

void _6502_JMP(_6502_Context *pContext) {
    _6502_Read(pContext);
    pContext->usPC = pContext->usAddress;
}

// Pushes the address of the JSR's last byte.
void _6502_JSR(_6502_Context *pContext) {
    uint16_t usReturn = uint16_t(pContext->usPC - 1);
    _6502_Push(pContext, uint8_t(usReturn >> 8));
    _6502_Push(pContext, uint8_t(usReturn));
    _6502_Read(pContext);
    pContext->usPC = pContext->usAddress;
}

void _6502_RTS(_6502_Context *pContext) {
    uint8_t cLo = _6502_Pull(pContext);
    uint8_t cHi = _6502_Pull(pContext);
    pContext->usPC = uint16_t((cHi << 8 | cLo) + 1);
}

void _6502_RTI(_6502_Context *pContext) {
    _6502_SetStatusByte(pContext, _6502_Pull(pContext));
    uint8_t cLo = _6502_Pull(pContext);
    uint8_t cHi = _6502_Pull(pContext);
    pContext->usPC = uint16_t(cHi << 8 | cLo);
}

void _6502_NOP(_6502_Context *) {}

// --- flags and stack ----------------------------------------------------------------

void _6502_CLC(_6502_Context *pContext) { pContext->cC = 0; }
void _6502_CLD(_6502_Context *pContext) { pContext->cD = 0; }
void _6502_CLI(_6502_Context *pContext) { pContext->cI = 0; }
void _6502_CLV(_6502_Context *pContext) { pContext->cV = 0; }
void _6502_SEC(_6502_Context *pContext) { pContext->cC = 1; }
void _6502_SED(_6502_Context *pContext) { pContext->cD = 1; }
void _6502_SEI(_6502_Context *pContext) { pContext->cI = 1; }

void _6502_PHA(_6502_Context *pContext) { _6502_Push(pContext, pContext->cA); }
void _6502_PHP(_6502_Context *pContext) { _6502_Push(pContext, _6502_StatusByte(pContext)); }

void _6502_PLA(_6502_Context *pContext) {
    pContext->cA = _6502_Pull(pContext);
    _6502_SetNZ(pContext, pContext->cA);
}

void _6502_PLP(_6502_Context *pContext) { _6502_SetStatusByte(pContext, _6502_Pull(pContext)); }
