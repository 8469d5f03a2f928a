// The opcode list of the 6502 core: every opcode with a function of its own,
// its instruction, base cycles and addressing mode. Kept in a header of its
// own as a constant expression, so that both the opcode table built by
// _6502_Init (cpu/6502.cpp) and the block runner (cpu/run_block.cpp) compile
// their code from the same rows. Included by cpu/6502_internal.h.
#ifndef KORVEX_CPU_OPCODE_LIST_H
#define KORVEX_CPU_OPCODE_LIST_H

// Every opcode with a function of its own, grouped by instruction:
// opcode, instruction, base cycles, addressing mode. The 35 opcodes missing
// here keep the halt handler's default row (see _6502_Init).
// clang-format off
#define ROW(op, ins, cyc, mode) {op, k6502##ins, cyc, k6502##mode}
// Each row ties an opcode byte to the operation it performs, the cycles it always costs and the
// way its operand is found. The block runner looks rows up by opcode during compilation, so the
// table must stay a constant expression; row order is free as long as no opcode appears twice,
// because the first match wins. For example, 0xBD selects LDA with AbsoluteX: the step takes a
// two-byte operand, adds X, moves the program counter by 3 and charges 4 cycles. Cycles that
// depend on the outcome stay out of the rows: BNE is listed with 2, and a taken branch adds 1
// itself, making 3.
inline constexpr _6502_CodeListRow m_a6502CodeList[] = {
    ROW(0xA9, LDA, 2, Immediate), ROW(0xAD, LDA, 4, Absolute), ROW(0xA5, LDA, 3, ZeroPage),
    ROW(0xA1, LDA, 6, IndexedIndirect), ROW(0xB1, LDA, 5, IndirectIndexed),
    ROW(0xB5, LDA, 4, ZeroPageX), ROW(0xBD, LDA, 4, AbsoluteX), ROW(0xB9, LDA, 4, AbsoluteY),

    ROW(0xA2, LDX, 2, Immediate), ROW(0xAE, LDX, 4, Absolute), ROW(0xA6, LDX, 3, ZeroPage),
    ROW(0xB6, LDX, 4, ZeroPageY), ROW(0xBE, LDX, 4, AbsoluteY),

    ROW(0xA0, LDY, 2, Immediate), ROW(0xAC, LDY, 4, Absolute), ROW(0xA4, LDY, 3, ZeroPage),
    ROW(0xB4, LDY, 4, ZeroPageX), ROW(0xBC, LDY, 4, AbsoluteX),

    ROW(0x8D, STA, 4, Absolute), ROW(0x85, STA, 3, ZeroPage),
    ROW(0x81, STA, 6, IndexedIndirect), ROW(0x91, STA, 6, IndirectIndexed),
    ROW(0x95, STA, 4, ZeroPageX), ROW(0x9D, STA, 5, AbsoluteX), ROW(0x99, STA, 5, AbsoluteY),

    ROW(0x8E, STX, 4, Absolute), ROW(0x86, STX, 3, ZeroPage), ROW(0x96, STX, 4, ZeroPageY),

    ROW(0x8C, STY, 4, Absolute), ROW(0x84, STY, 3, ZeroPage), ROW(0x94, STY, 4, ZeroPageX),

    ROW(0xAA, TAX, 2, Implicit), ROW(0xA8, TAY, 2, Implicit), ROW(0xBA, TSX, 2, Implicit),
    ROW(0x8A, TXA, 2, Implicit), ROW(0x9A, TXS, 2, Implicit), ROW(0x98, TYA, 2, Implicit),

    ROW(0x69, ADC, 2, Immediate), ROW(0x6D, ADC, 4, Absolute), ROW(0x65, ADC, 3, ZeroPage),
    ROW(0x61, ADC, 6, IndexedIndirect), ROW(0x71, ADC, 5, IndirectIndexed),
    ROW(0x75, ADC, 4, ZeroPageX), ROW(0x7D, ADC, 4, AbsoluteX), ROW(0x79, ADC, 4, AbsoluteY),

    ROW(0x29, AND, 2, Immediate), ROW(0x2D, AND, 4, Absolute), ROW(0x25, AND, 3, ZeroPage),
    ROW(0x21, AND, 6, IndexedIndirect), ROW(0x31, AND, 5, IndirectIndexed),
    ROW(0x35, AND, 4, ZeroPageX), ROW(0x3D, AND, 4, AbsoluteX), ROW(0x39, AND, 4, AbsoluteY),

    ROW(0x49, EOR, 2, Immediate), ROW(0x4D, EOR, 4, Absolute), ROW(0x45, EOR, 3, ZeroPage),
    ROW(0x41, EOR, 6, IndexedIndirect), ROW(0x51, EOR, 5, IndirectIndexed),
    ROW(0x55, EOR, 4, ZeroPageX), ROW(0x5D, EOR, 4, AbsoluteX), ROW(0x59, EOR, 4, AbsoluteY),

    ROW(0x09, ORA, 2, Immediate), ROW(0x0D, ORA, 4, Absolute), ROW(0x05, ORA, 3, ZeroPage),
    ROW(0x01, ORA, 6, IndexedIndirect), ROW(0x11, ORA, 5, IndirectIndexed),
    ROW(0x15, ORA, 4, ZeroPageX), ROW(0x1D, ORA, 4, AbsoluteX), ROW(0x19, ORA, 4, AbsoluteY),

    ROW(0xE9, SBC, 2, Immediate), ROW(0xED, SBC, 4, Absolute), ROW(0xE5, SBC, 3, ZeroPage),
    ROW(0xE1, SBC, 6, IndexedIndirect), ROW(0xF1, SBC, 5, IndirectIndexed),
    ROW(0xF5, SBC, 4, ZeroPageX), ROW(0xFD, SBC, 4, AbsoluteX), ROW(0xF9, SBC, 4, AbsoluteY),

    ROW(0xCE, DEC, 6, Absolute), ROW(0xC6, DEC, 5, ZeroPage), ROW(0xD6, DEC, 6, ZeroPageX),
    ROW(0xDE, DEC, 7, AbsoluteX),
    ROW(0xCA, DEX, 2, Implicit), ROW(0x88, DEY, 2, Implicit),

    ROW(0xEE, INC, 6, Absolute), ROW(0xE6, INC, 5, ZeroPage), ROW(0xF6, INC, 6, ZeroPageX),
    ROW(0xFE, INC, 7, AbsoluteX),
    ROW(0xE8, INX, 2, Implicit), ROW(0xC8, INY, 2, Implicit),

    ROW(0x0E, ASL, 6, Absolute), ROW(0x06, ASL, 5, ZeroPage), ROW(0x0A, ASL, 2, Accumulator),
    ROW(0x16, ASL, 6, ZeroPageX), ROW(0x1E, ASL, 7, AbsoluteX),

    ROW(0x4E, LSR, 6, Absolute), ROW(0x46, LSR, 5, ZeroPage), ROW(0x4A, LSR, 2, Accumulator),
    ROW(0x56, LSR, 6, ZeroPageX), ROW(0x5E, LSR, 7, AbsoluteX),

    ROW(0x2E, ROL, 6, Absolute), ROW(0x26, ROL, 5, ZeroPage), ROW(0x2A, ROL, 2, Accumulator),
    ROW(0x36, ROL, 6, ZeroPageX), ROW(0x3E, ROL, 7, AbsoluteX),

    ROW(0x6E, ROR, 6, Absolute), ROW(0x66, ROR, 5, ZeroPage), ROW(0x6A, ROR, 2, Accumulator),
    ROW(0x76, ROR, 6, ZeroPageX), ROW(0x7E, ROR, 7, AbsoluteX),

    ROW(0x2C, BIT, 4, Absolute), ROW(0x24, BIT, 3, ZeroPage),

    ROW(0xC9, CMP, 2, Immediate), ROW(0xCD, CMP, 4, Absolute), ROW(0xC5, CMP, 3, ZeroPage),
    ROW(0xC1, CMP, 6, IndexedIndirect), ROW(0xD1, CMP, 5, IndirectIndexed),
    ROW(0xD5, CMP, 4, ZeroPageX), ROW(0xDD, CMP, 4, AbsoluteX), ROW(0xD9, CMP, 4, AbsoluteY),

    ROW(0xE0, CPX, 2, Immediate), ROW(0xEC, CPX, 4, Absolute), ROW(0xE4, CPX, 3, ZeroPage),
    ROW(0xC0, CPY, 2, Immediate), ROW(0xCC, CPY, 4, Absolute), ROW(0xC4, CPY, 3, ZeroPage),

    ROW(0x90, BCC, 2, Relative), ROW(0xB0, BCS, 2, Relative), ROW(0xF0, BEQ, 2, Relative),
    ROW(0x30, BMI, 2, Relative), ROW(0xD0, BNE, 2, Relative), ROW(0x10, BPL, 2, Relative),
    ROW(0x50, BVC, 2, Relative), ROW(0x70, BVS, 2, Relative),

    ROW(0x00, BRK, 7, Implicit),
    ROW(0x4C, JMP, 3, Absolute), ROW(0x6C, JMP, 5, Indirect),
    ROW(0x20, JSR, 6, Absolute),

    ROW(0xEA, NOP, 2, Implicit), ROW(0x1A, NOP, 2, Implicit), ROW(0x3A, NOP, 2, Implicit),
    ROW(0x5A, NOP, 2, Implicit), ROW(0x7A, NOP, 2, Implicit), ROW(0xDA, NOP, 2, Implicit),
    ROW(0xFA, NOP, 2, Implicit),

    ROW(0x40, RTI, 6, Implicit), ROW(0x60, RTS, 6, Implicit),

    ROW(0x18, CLC, 2, Implicit), ROW(0xD8, CLD, 2, Implicit), ROW(0x58, CLI, 2, Implicit),
    ROW(0xB8, CLV, 2, Implicit), ROW(0x38, SEC, 2, Implicit), ROW(0xF8, SED, 2, Implicit),
    ROW(0x78, SEI, 2, Implicit),

    ROW(0x48, PHA, 3, Implicit), ROW(0x08, PHP, 3, Implicit), ROW(0x68, PLA, 4, Implicit),
    ROW(0x28, PLP, 4, Implicit),

    // Undocumented instructions with a function of their own.
    ROW(0xA7, LAX, 3, ZeroPage), ROW(0xB7, LAX, 4, ZeroPageY), ROW(0xAF, LAX, 4, Absolute),
    ROW(0xBF, LAX, 4, AbsoluteY), ROW(0xA3, LAX, 6, IndexedIndirect),
    ROW(0xB3, LAX, 5, IndirectIndexed),

    ROW(0x07, SLO, 5, ZeroPage), ROW(0x17, SLO, 6, ZeroPageX), ROW(0x0F, SLO, 6, Absolute),
    ROW(0x1F, SLO, 7, AbsoluteX), ROW(0x1B, SLO, 7, AbsoluteY),
    ROW(0x03, SLO, 8, IndexedIndirect), ROW(0x13, SLO, 8, IndirectIndexed),

    ROW(0xAB, ATX, 2, Immediate),

    ROW(0x87, AAX, 3, ZeroPage), ROW(0x97, AAX, 4, ZeroPageY),
    ROW(0x83, AAX, 6, IndexedIndirect), ROW(0x8F, AAX, 4, Absolute),

    ROW(0x04, DOP, 3, ZeroPage), ROW(0x14, DOP, 4, ZeroPageX), ROW(0x34, DOP, 4, ZeroPageX),
    ROW(0x44, DOP, 3, ZeroPage), ROW(0x54, DOP, 4, ZeroPageX), ROW(0x64, DOP, 3, ZeroPage),
    ROW(0x74, DOP, 4, ZeroPageX), ROW(0x80, DOP, 2, Immediate), ROW(0x82, DOP, 2, Immediate),
    ROW(0x89, DOP, 2, Immediate), ROW(0xC2, DOP, 2, Immediate), ROW(0xD4, DOP, 4, ZeroPageX),
    ROW(0xE2, DOP, 2, Immediate), ROW(0xF4, DOP, 4, ZeroPageX),

    ROW(0x0C, TOP, 4, Absolute), ROW(0x1C, TOP, 4, AbsoluteX), ROW(0x3C, TOP, 4, AbsoluteX),
    ROW(0x5C, TOP, 4, AbsoluteX), ROW(0x7C, TOP, 4, AbsoluteX), ROW(0xDC, TOP, 4, AbsoluteX),
    ROW(0xFC, TOP, 4, AbsoluteX),

    ROW(0x4B, ASR, 2, Immediate),

    ROW(0xE7, ISC, 5, ZeroPage), ROW(0xF7, ISC, 6, ZeroPageX), ROW(0xEF, ISC, 6, Absolute),
    ROW(0xFF, ISC, 7, AbsoluteX), ROW(0xFB, ISC, 7, AbsoluteY),
    ROW(0xE3, ISC, 8, IndexedIndirect), ROW(0xF3, ISC, 8, IndirectIndexed),

    ROW(0x47, SRE, 5, ZeroPage), ROW(0x57, SRE, 6, ZeroPageX), ROW(0x4F, SRE, 6, Absolute),
    ROW(0x5F, SRE, 7, AbsoluteX), ROW(0x5B, SRE, 7, AbsoluteY),
    ROW(0x43, SRE, 8, IndexedIndirect), ROW(0x53, SRE, 8, IndirectIndexed),

    ROW(0x27, RLA, 5, ZeroPage), ROW(0x37, RLA, 6, ZeroPageX), ROW(0x2F, RLA, 6, Absolute),
    ROW(0x3F, RLA, 7, AbsoluteX), ROW(0x3B, RLA, 7, AbsoluteY),
    ROW(0x23, RLA, 8, IndexedIndirect), ROW(0x33, RLA, 8, IndirectIndexed),

    ROW(0x0B, AAC, 2, Immediate), ROW(0x2B, AAC, 2, Immediate),

    ROW(0x8B, XAA, 2, Immediate),
};
// clang-format on
#undef ROW
// Dividing the array's size by the size of one row gives the number of rows, which must equal the
// constant declared outside this header, so adding or removing a row means changing that constant
// too, or the build stops here. Only the count is compared: a row that repeats an opcode in place
// of another still passes. The lookup in the block runner would then use the first of the two
// rows, and the opcode that lost its row would fall back to k6502XXX with 2 cycles, which the
// block leaves to _6502_Execute.
static_assert(sizeof(m_a6502CodeList) / sizeof(m_a6502CodeList[0]) == k6502CodeListRows);

#endif
