// Private parts of the 6502 core shared by its source files: the opcode
// table, the three access functions of the core and the small stack and flag
// helpers. The addressing-mode and instruction functions are inline, in
// cpu/addressing.h, cpu/instructions.h and cpu/undocumented.h, which build on
// this header and which cpu/6502.cpp includes after it.
//
// The stack is page 1 of pMemory and is reached directly, never through the
// access table; cS wraps within 8 bits so no push or pull leaves page 1.
// Vectors are read from pMemory directly as well.
#ifndef KORVEX_CPU_6502_INTERNAL_H
#define KORVEX_CPU_6502_INTERNAL_H

#include "cpu/6502.h"

typedef void (*_6502_Function)(_6502_Context *pContext);

// Addressing-mode numbers, the index into m_a6502AddressTypeFunctionList.
enum : uint8_t {
    k6502Immediate = 0,
    k6502Absolute = 1,
    k6502ZeroPage = 2,
    k6502Accumulator = 3,
    k6502Implicit = 4,
    k6502IndexedIndirect = 5,
    k6502IndirectIndexed = 6,
    k6502ZeroPageX = 7,
    k6502ZeroPageY = 8,
    k6502AbsoluteX = 9,
    k6502AbsoluteY = 10,
    k6502Relative = 11,
    k6502Indirect = 12,
    k6502ModeCount = 13,
};

// Instruction numbers, the index into m_a6502OpcodeFunctionList and
// m_a6502MnemonicList. 0-55 documented, 56 the halt handler, 57-68 the
// undocumented instructions that have a function of their own.
// clang-format off
enum : uint8_t {
    k6502LDA, k6502LDX, k6502LDY, k6502STA, k6502STX, k6502STY,
    k6502TAX, k6502TAY, k6502TSX, k6502TXA, k6502TXS, k6502TYA,
    k6502ADC, k6502AND, k6502EOR, k6502ORA, k6502SBC,
    k6502DEC, k6502DEX, k6502DEY, k6502INC, k6502INX, k6502INY,
    k6502ASL, k6502LSR, k6502ROL, k6502ROR, k6502BIT,
    k6502CMP, k6502CPX, k6502CPY,
    k6502BCC, k6502BCS, k6502BEQ, k6502BMI, k6502BNE, k6502BPL, k6502BVC, k6502BVS,
    k6502BRK, k6502JMP, k6502JSR, k6502NOP, k6502RTI, k6502RTS,
    k6502CLC, k6502CLD, k6502CLI, k6502CLV, k6502SEC, k6502SED, k6502SEI,
    k6502PHA, k6502PHP, k6502PLA, k6502PLP,
    k6502XXX,
    k6502LAX, k6502SLO, k6502ATX, k6502AAX, k6502DOP, k6502TOP, k6502ASR,
    k6502ISC, k6502SRE, k6502RLA, k6502AAC, k6502XAA,
    k6502InstructionCount,
};
// clang-format on

// One row of the static opcode list, in this column order.
struct _6502_CodeListRow {
    uint8_t cOpcode;
    uint8_t cInstruction;
    uint8_t cCycles;
    uint8_t cMode;
};

// One row of the opcode table built by _6502_Init, indexed by opcode.
struct _6502_CodeTableRow {
    uint8_t cInstruction;
    uint8_t cMode;
    uint8_t cCycles;
};

constexpr int k6502CodeListRows = 221;

#include "cpu/opcode_list.h"

extern _6502_CodeTableRow m_a6502CodeTable[256];
extern const _6502_Function m_a6502AddressTypeFunctionList[k6502ModeCount];
extern const _6502_Function m_a6502OpcodeFunctionList[k6502InstructionCount];
extern const char *const m_a6502MnemonicList[k6502InstructionCount];

// Decimal mode: two BCD digits to 0-99 (0 for an invalid digit), 0-99 to BCD
// (cpu/decimal_tables.cpp).
extern const uint8_t m_aBcdToBinTable[256];
extern const uint8_t m_aBinToBcdTable[128];

// The core's access functions, inline so that an instruction can do the RAM
// and ROM cases without a call (see _6502_Access in cpu/instructions.h).
inline uint8_t *_6502_RamAccess(_6502_Context *pContext, uint8_t *pValue) {
    uint8_t *pByte = &pContext->pMemory[pContext->usAddress];
    if (pValue) *pByte = *pValue;
    return pByte;
}

inline uint8_t *_6502_RomAccess(_6502_Context *pContext, uint8_t *) {
    return &pContext->pMemory[pContext->usAddress];
}

inline uint8_t *_6502_AccumulatorAccess(_6502_Context *pContext, uint8_t *pValue) {
    if (pValue) pContext->cA = *pValue;
    return &pContext->cA;
}

// The halt handler, the row of every opcode without a function of its own
// (cpu/halt.cpp).
void _6502_XXX(_6502_Context *pContext);

// Interrupt entry common to NMI, IRQ, reset and the pending IRQ: push PC and
// the status byte, set cI, load PC from the vector, 7 cycles.
void _6502_InterruptEntry(_6502_Context *pContext, uint16_t usVector);

// The design's block (cpu/run_block.cpp), which _6502_RunBlock runs for a
// context that is not exact. A function of its own, in a file of its own, so
// that the test in front of it leaves its code as it was.
uint64_t _6502_RunDesignBlock(_6502_Context *pContext, uint64_t llUntil);

// The exact processor (cpu/exact.cpp): a step, a block, the requests and the
// reset, called by the public functions on a context with cExact set.
void _6502_ExactExecute(_6502_Context *pContext);
uint64_t _6502_ExactRunBlock(_6502_Context *pContext, uint64_t llUntil);
void _6502_ExactNmiAt(_6502_Context *pContext, uint64_t llCycle);
void _6502_ExactIrqLineAt(_6502_Context *pContext, uint8_t cSource, bool bAsserted,
                          uint64_t llCycle);
void _6502_ExactIrqRequest(_6502_Context *pContext);
void _6502_ExactReset(_6502_Context *pContext);

constexpr uint16_t k6502StackPage = 0x0100;
constexpr uint16_t k6502NmiVector = 0xFFFA;
constexpr uint16_t k6502ResetVector = 0xFFFC;
constexpr uint16_t k6502IrqVector = 0xFFFE;
constexpr uint64_t k6502InterruptCycles = 7;

// Status-byte bits; bit 5 is always 1 when pushed and ignored when pulled.
constexpr uint8_t k6502FlagN = 0x80;
constexpr uint8_t k6502FlagV = 0x40;
constexpr uint8_t k6502FlagUnused = 0x20;
constexpr uint8_t k6502FlagB = 0x10;
constexpr uint8_t k6502FlagD = 0x08;
constexpr uint8_t k6502FlagI = 0x04;
constexpr uint8_t k6502FlagZ = 0x02;
constexpr uint8_t k6502FlagC = 0x01;

static inline void _6502_Push(_6502_Context *pContext, uint8_t cValue) {
    pContext->pMemory[k6502StackPage + pContext->cS] = cValue;
    pContext->cS--;
}

static inline uint8_t _6502_Pull(_6502_Context *pContext) {
    pContext->cS++;
    return pContext->pMemory[k6502StackPage + pContext->cS];
}

// The flags packed as they are pushed: bit 5 set, bit 4 the current cB.
static inline uint8_t _6502_StatusByte(const _6502_Context *pContext) {
    return uint8_t((pContext->cN ? k6502FlagN : 0) | (pContext->cV ? k6502FlagV : 0) |
                   k6502FlagUnused | (pContext->cB ? k6502FlagB : 0) |
                   (pContext->cD ? k6502FlagD : 0) | (pContext->cI ? k6502FlagI : 0) |
                   (pContext->cZ ? k6502FlagZ : 0) | (pContext->cC ? k6502FlagC : 0));
}

// A pulled status byte: every flag takes its masked bit, cB included.
static inline void _6502_SetStatusByte(_6502_Context *pContext, uint8_t cStatus) {
    pContext->cN = cStatus & k6502FlagN;
    pContext->cV = cStatus & k6502FlagV;
    pContext->cB = cStatus & k6502FlagB;
    pContext->cD = cStatus & k6502FlagD;
    pContext->cI = cStatus & k6502FlagI;
    pContext->cZ = cStatus & k6502FlagZ;
    pContext->cC = cStatus & k6502FlagC;
}

static inline void _6502_SetNZ(_6502_Context *pContext, uint8_t cValue) {
    pContext->cN = cValue & k6502FlagN;
    pContext->cZ = cValue == 0;
}

static inline uint16_t _6502_ReadWord(const _6502_Context *pContext, uint16_t usAddress) {
    return uint16_t(pContext->pMemory[usAddress] |
                    (pContext->pMemory[uint16_t(usAddress + 1)] << 8));
}

#endif
