// Disassembler and status trace of the 6502 core, printing through the log hook (trace lines).
//
// All three operations read pMemory and the registers directly and never call
// an access function: they cause no chip side effects and show the read side
// of chip registers. Operand bytes follow the opcode in 16-bit address order
// ($FFFF is followed by $0000). A line is the address, the opcode, a
// seven-character operand-byte column, the mnemonic and the operand text.
#include "cpu/6502_internal.h"

// Instruction length in bytes by addressing mode.
static const uint8_t m_a6502ModeLength[k6502ModeCount] = {
    2,  // 0 Immediate
    3,  // 1 Absolute
    2,  // 2 ZeroPage
    1,  // 3 Accumulator
    1,  // 4 Implicit
    2,  // 5 IndexedIndirect
    2,  // 6 IndirectIndexed
    2,  // 7 ZeroPageX
    2,  // 8 ZeroPageY
    3,  // 9 AbsoluteX
    3,  // 10 AbsoluteY
    2,  // 11 Relative
    3,  // 12 Indirect
};

// The rest of a plain line, after the address and opcode.
static void _6502_PrintPlain(uint8_t cMode, const char *pMnemonic, uint16_t usAddress, uint8_t cLo,
                             uint8_t cHi) {
    uint16_t usWord = uint16_t(cHi << 8 | cLo);
    switch (cMode) {
    case k6502Immediate:
        _6502_Log(k6502LogTrace, "%02X     %s #$%02X\n", cLo, pMnemonic, cLo);
        break;
    case k6502Absolute:
        _6502_Log(k6502LogTrace, "%02X %02X  %s $%04X\n", cLo, cHi, pMnemonic, usWord);
        break;
    case k6502ZeroPage: _6502_Log(k6502LogTrace, "%02X     %s $%02X\n", cLo, pMnemonic, cLo); break;
    case k6502Accumulator: _6502_Log(k6502LogTrace, "       %s A\n", pMnemonic); break;
    case k6502Implicit: _6502_Log(k6502LogTrace, "       %s\n", pMnemonic); break;
    case k6502IndexedIndirect:
        _6502_Log(k6502LogTrace, "%02X     %s ($%02X,X)\n", cLo, pMnemonic, cLo);
        break;
    case k6502IndirectIndexed:
        _6502_Log(k6502LogTrace, "%02X     %s ($%02X),Y\n", cLo, pMnemonic, cLo);
        break;
    case k6502ZeroPageX:
        _6502_Log(k6502LogTrace, "%02X     %s $%02X,X\n", cLo, pMnemonic, cLo);
        break;
    case k6502ZeroPageY:
        _6502_Log(k6502LogTrace, "%02X     %s $%02X,Y\n", cLo, pMnemonic, cLo);
        break;
    case k6502AbsoluteX:
        _6502_Log(k6502LogTrace, "%02X %02X  %s $%04X,X\n", cLo, cHi, pMnemonic, usWord);
        break;
    case k6502AbsoluteY:
        _6502_Log(k6502LogTrace, "%02X %02X  %s $%04X,Y\n", cLo, cHi, pMnemonic, usWord);
        break;
    case k6502Relative:
        // The target: the address after the 2-byte branch plus the signed offset.
        _6502_Log(k6502LogTrace, "%02X     %s $%04X\n", cLo, pMnemonic,
                  uint16_t(usAddress + 2 + int8_t(cLo)));
        break;
    case k6502Indirect:
        _6502_Log(k6502LogTrace, "%02X %02X  %s ($%04X)\n", cLo, cHi, pMnemonic, usWord);
        break;
    }
}

uint16_t _6502_Disassemble(_6502_Context *pContext, uint16_t usAddress) {
    const uint8_t *pMemory = pContext->pMemory;
    uint8_t cOpcode = pMemory[usAddress];
    const _6502_CodeTableRow &row = m_a6502CodeTable[cOpcode];
    _6502_Log(k6502LogTrace, "%04X: %02X ", usAddress, cOpcode);
    _6502_PrintPlain(row.cMode, m_a6502MnemonicList[row.cInstruction], usAddress,
                     pMemory[uint16_t(usAddress + 1)], pMemory[uint16_t(usAddress + 2)]);
    return m_a6502ModeLength[row.cMode];
}

// As _6502_Disassemble, with the address the instruction would use and the
// byte of pMemory there appended for the modes that address memory.
uint16_t _6502_DisassembleLive(_6502_Context *pContext, uint16_t usAddress) {
    const uint8_t *pMemory = pContext->pMemory;
    uint8_t cOpcode = pMemory[usAddress];
    uint8_t cLo = pMemory[uint16_t(usAddress + 1)];
    uint8_t cHi = pMemory[uint16_t(usAddress + 2)];
    uint16_t usWord = uint16_t(cHi << 8 | cLo);
    const _6502_CodeTableRow &row = m_a6502CodeTable[cOpcode];
    const char *pMnemonic = m_a6502MnemonicList[row.cInstruction];
    uint16_t usTarget;

    _6502_Log(k6502LogTrace, "%04X: %02X ", usAddress, cOpcode);
    switch (row.cMode) {
    case k6502Absolute:
        _6502_Log(k6502LogTrace, "%02X %02X  %s $%04X   ($%02X)\n", cLo, cHi, pMnemonic, usWord,
                  pMemory[usWord]);
        break;
    case k6502ZeroPage:
        _6502_Log(k6502LogTrace, "%02X     %s $%02X     ($%02X)\n", cLo, pMnemonic, cLo,
                  pMemory[cLo]);
        break;
    case k6502IndexedIndirect: {
        // The pointer's high byte is read at z + 1 without the page-0 wrap
        // that the executed instruction applies, so a pointer at $FF shows
        // its high byte from $0100.
        unsigned uZ = uint8_t(cLo + pContext->cX);
        usTarget = uint16_t(pMemory[uZ] | pMemory[uZ + 1] << 8);
        _6502_Log(k6502LogTrace, "%02X     %s ($%02X,X) ($%04X:$%02X)\n", cLo, pMnemonic, cLo,
                  usTarget, pMemory[usTarget]);
        break;
    }
    case k6502IndirectIndexed:
        usTarget = uint16_t((pMemory[cLo] | pMemory[unsigned(cLo) + 1] << 8) + pContext->cY);
        _6502_Log(k6502LogTrace, "%02X     %s ($%02X),Y ($%04X:$%02X)\n", cLo, pMnemonic, cLo,
                  usTarget, pMemory[usTarget]);
        break;
    case k6502ZeroPageX:
        usTarget = uint8_t(cLo + pContext->cX);
        _6502_Log(k6502LogTrace, "%02X     %s $%02X,X   ($%04X:$%02X)\n", cLo, pMnemonic, cLo,
                  usTarget, pMemory[usTarget]);
        break;
    case k6502ZeroPageY:
        usTarget = uint8_t(cLo + pContext->cY);
        _6502_Log(k6502LogTrace, "%02X     %s $%02X,Y   ($%04X:$%02X)\n", cLo, pMnemonic, cLo,
                  usTarget, pMemory[usTarget]);
        break;
    case k6502AbsoluteX:
        usTarget = uint16_t(usWord + pContext->cX);
        _6502_Log(k6502LogTrace, "%02X %02X  %s $%02X%02X,X ($%04X:$%02X)\n", cLo, cHi, pMnemonic,
                  cHi, cLo, usTarget, pMemory[usTarget]);
        break;
    case k6502AbsoluteY:
        usTarget = uint16_t(usWord + pContext->cY);
        _6502_Log(k6502LogTrace, "%02X %02X  %s $%02X%02X,Y ($%04X:$%02X)\n", cLo, cHi, pMnemonic,
                  cHi, cLo, usTarget, pMemory[usTarget]);
        break;
    default:
        // Immediate, Accumulator, Implicit, Relative, Indirect: the plain line.
        _6502_PrintPlain(row.cMode, pMnemonic, usAddress, cLo, cHi);
        break;
    }
    return m_a6502ModeLength[row.cMode];
}

// One line without a line break: registers, the packed status byte and the
// flags as letters, capital when set ("nv_bdizc").
void _6502_Status(_6502_Context *pContext) {
    _6502_Log(k6502LogTrace, "PC:%04X A:%02X X:%02X Y:%02X SP:1%02X PS:%02X (", pContext->usPC,
              pContext->cA, pContext->cX, pContext->cY, pContext->cS, _6502_StatusByte(pContext));
    char aFlags[] = "nv_bdizc";
    const uint8_t aSet[8] = {pContext->cN, pContext->cV, 0,           pContext->cB, pContext->cD,
                             pContext->cI, pContext->cZ, pContext->cC};
    for (int i = 0; i < 8; i++)
        if (aSet[i]) aFlags[i] = char(aFlags[i] - 'a' + 'A');
    _6502_Log(k6502LogTrace, "%s)", aFlags);
}
