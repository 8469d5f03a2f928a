// The 13 addressing modes of the 6502, defined inline so that the fused
// dispatch functions built in 6502.cpp can take them into their own code.
//
// Each mode consumes its operand bytes from pMemory at usPC (16-bit, so $FFFF
// is followed by $0000) and sets usAddress, the effective address whose access
// function the step then takes from the access table. Accumulator and
// Implicit set pAccess themselves. Pointer bytes are read from pMemory
// directly. No mode adds cycles: the opcode row's count covers the mode and
// page crossings cost nothing.
//
// Wrap rules: zero-page indexing and zero-page pointers stay in page 0;
// absolute indexing and the (zp),Y sum wrap at 64 KiB; JMP ($xxFF) takes the
// high byte of its target from $xx00.
#ifndef KORVEX_CPU_ADDRESSING_H
#define KORVEX_CPU_ADDRESSING_H

#include "cpu/6502_internal.h"

static inline uint8_t _6502_OperandByte(_6502_Context *pContext) {
    return pContext->pMemory[pContext->usPC++];
}

// Both bytes read first and usPC stored once: the byte reads could alias
// the context, so two increments would cost two stores.
static inline uint16_t _6502_OperandWord(_6502_Context *pContext) {
    uint16_t usPC = pContext->usPC;
    pContext->usPC = uint16_t(usPC + 2);
    return uint16_t(pContext->pMemory[uint16_t(usPC + 1)] << 8 | pContext->pMemory[usPC]);
}

// A pointer in page 0: its high byte follows at (p + 1) AND $FF.
static inline uint16_t _6502_ZeroPagePointer(_6502_Context *pContext, uint8_t cPointer) {
    return uint16_t(pContext->pMemory[uint8_t(cPointer + 1)] << 8 | pContext->pMemory[cPointer]);
}

inline void _6502_Immediate(_6502_Context *pContext) { pContext->usAddress = pContext->usPC++; }

inline void _6502_Absolute(_6502_Context *pContext) {
    pContext->usAddress = _6502_OperandWord(pContext);
}

inline void _6502_ZeroPage(_6502_Context *pContext) {
    pContext->usAddress = _6502_OperandByte(pContext);
}

inline void _6502_Accumulator(_6502_Context *pContext) {
    pContext->pAccess = _6502_AccumulatorAccess;
}

// No instruction of this mode reads data through pAccess; it is set so that
// pAccess is never null.
inline void _6502_Implicit(_6502_Context *pContext) { pContext->pAccess = _6502_RamAccess; }

inline void _6502_IndexedIndirect(_6502_Context *pContext) {
    uint8_t cPointer = uint8_t(_6502_OperandByte(pContext) + pContext->cX);
    pContext->usAddress = _6502_ZeroPagePointer(pContext, cPointer);
}

inline void _6502_IndirectIndexed(_6502_Context *pContext) {
    uint8_t cPointer = _6502_OperandByte(pContext);
    pContext->usAddress = uint16_t(_6502_ZeroPagePointer(pContext, cPointer) + pContext->cY);
}

inline void _6502_ZeroPageX(_6502_Context *pContext) {
    pContext->usAddress = uint8_t(_6502_OperandByte(pContext) + pContext->cX);
}

inline void _6502_ZeroPageY(_6502_Context *pContext) {
    pContext->usAddress = uint8_t(_6502_OperandByte(pContext) + pContext->cY);
}

inline void _6502_AbsoluteX(_6502_Context *pContext) {
    pContext->usAddress = uint16_t(_6502_OperandWord(pContext) + pContext->cX);
}

inline void _6502_AbsoluteY(_6502_Context *pContext) {
    pContext->usAddress = uint16_t(_6502_OperandWord(pContext) + pContext->cY);
}

// The offset byte is read by the branch itself, through pAccess.
inline void _6502_Relative(_6502_Context *pContext) { pContext->usAddress = pContext->usPC++; }

inline void _6502_Indirect(_6502_Context *pContext) {
    uint16_t usPointer = _6502_OperandWord(pContext);
    uint16_t usHighByte = uint16_t((usPointer & 0xFF00) | uint8_t(usPointer + 1));
    pContext->usAddress =
        uint16_t(pContext->pMemory[usHighByte] << 8 | pContext->pMemory[usPointer]);
}

#endif
