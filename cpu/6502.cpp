// 6502 context, memory bus, opcode table, execution step and interrupts.
//
// One _6502_Execute step is a stall cycle (1 cycle), a waiting IRQ entered
// (7 cycles, no instruction) or one whole instruction: opcode fetch, the
// addressing-mode function, one access-table lookup for the effective
// address, the instruction function, then the opcode row's base cycles.
// Taken branches and BRK add their extra cycles themselves; page crossings
// cost nothing. Interrupt entries push PC and the status byte (bit 4 is the
// cB register bit as it stands) and cost 7 cycles.
//
// Dispatch: m_a6502CodeList names each opcode's instruction, cycles and mode;
// _6502_Init builds from it m_a6502CodeTable (the row per opcode, read by the
// disassembler) and beside it m_a6502FusedTable, one fused function per
// opcode. A fused function is _6502_Fused instantiated for one row: the
// row's mode function, the access-table lookup, the instruction function and
// the cycle count, with mode and instruction compiled into it (both are
// inline). A step thus costs one indirect call instead of two, and the mode
// code runs without a call of its own; what it does is exactly what calling
// the row's two functions one after the other does.
#include "cpu/6502_internal.h"

#include <array>
#include <cstdlib>
#include <cstring>
#include <utility>

// --- context and bus ---------------------------------------------------------

constexpr size_t k6502AddressSpace = 65536;

_6502_Context *_6502_Open() {
    _6502_Context *pContext = static_cast<_6502_Context *>(malloc(sizeof(_6502_Context)));
    if (!pContext) return nullptr;
    memset(pContext, 0, sizeof(_6502_Context));
    pContext->pMemory = static_cast<uint8_t *>(calloc(k6502AddressSpace, 1));
    if (!pContext->pMemory) {
        free(pContext);
        return nullptr;
    }
    pContext->pWriteShadow = static_cast<uint8_t *>(calloc(k6502AddressSpace, 1));
    if (!pContext->pWriteShadow) {
        free(pContext->pMemory);
        free(pContext);
        return nullptr;
    }
    pContext->pAccessTable = static_cast<_6502_AccessFunction *>(
        malloc(k6502AddressSpace * sizeof(_6502_AccessFunction)));
    if (!pContext->pAccessTable) {
        free(pContext->pWriteShadow);
        free(pContext->pMemory);
        free(pContext);
        return nullptr;
    }
    for (size_t i = 0; i < k6502AddressSpace; i++) pContext->pAccessTable[i] = _6502_RamAccess;
    return pContext;
}

// The machine core frees the buffers inside pAtari beforehand; the record
// itself belongs to the context.
void _6502_Close(_6502_Context *pContext) {
    if (pContext->pAtari) free(pContext->pAtari);
    free(pContext->pAccessTable);
    free(pContext->pWriteShadow);
    free(pContext->pMemory);
    free(pContext);
}

// Counted in 32 bits so that a range ending at $FFFF stops there.
static void _6502_SetRange(_6502_Context *pContext, uint16_t usFirst, uint16_t usLast,
                           _6502_AccessFunction pFunction) {
    for (uint32_t l = usFirst; l <= usLast; l++) pContext->pAccessTable[l] = pFunction;
}

void _6502_SetRom(_6502_Context *pContext, uint16_t usFirst, uint16_t usLast) {
    _6502_SetRange(pContext, usFirst, usLast, _6502_RomAccess);
}

void _6502_SetRam(_6502_Context *pContext, uint16_t usFirst, uint16_t usLast) {
    _6502_SetRange(pContext, usFirst, usLast, _6502_RamAccess);
}

void _6502_SetIo(_6502_Context *pContext, uint16_t usAddress, _6502_AccessFunction pFunction) {
    pContext->pAccessTable[usAddress] = pFunction;
}

// --- opcode table ------------------------------------------------------------

// clang-format off
constexpr _6502_Function m_a6502AddressTypeFunctionList[k6502ModeCount] = {
    _6502_Immediate,       // 0
    _6502_Absolute,        // 1
    _6502_ZeroPage,        // 2
    _6502_Accumulator,     // 3
    _6502_Implicit,        // 4
    _6502_IndexedIndirect, // 5
    _6502_IndirectIndexed, // 6
    _6502_ZeroPageX,       // 7
    _6502_ZeroPageY,       // 8
    _6502_AbsoluteX,       // 9
    _6502_AbsoluteY,       // 10
    _6502_Relative,        // 11
    _6502_Indirect,        // 12
};
// clang-format on

constexpr _6502_Function m_a6502OpcodeFunctionList[k6502InstructionCount] = {
    _6502_LDA, _6502_LDX, _6502_LDY, _6502_STA, _6502_STX, _6502_STY,  //  0- 5
    _6502_TAX, _6502_TAY, _6502_TSX, _6502_TXA, _6502_TXS, _6502_TYA,  //  6-11
    _6502_ADC, _6502_AND, _6502_EOR, _6502_ORA, _6502_SBC,             // 12-16
    _6502_DEC, _6502_DEX, _6502_DEY, _6502_INC, _6502_INX, _6502_INY,  // 17-22
    _6502_ASL, _6502_LSR, _6502_ROL, _6502_ROR, _6502_BIT,             // 23-27
    _6502_CMP, _6502_CPX, _6502_CPY,                                   // 28-30
    _6502_BCC, _6502_BCS, _6502_BEQ, _6502_BMI,                        // 31-34
    _6502_BNE, _6502_BPL, _6502_BVC, _6502_BVS,                        // 35-38
    _6502_BRK, _6502_JMP, _6502_JSR, _6502_NOP, _6502_RTI, _6502_RTS,  // 39-44
    _6502_CLC, _6502_CLD, _6502_CLI, _6502_CLV,                        // 45-48
    _6502_SEC, _6502_SED, _6502_SEI,                                   // 49-51
    _6502_PHA, _6502_PHP, _6502_PLA, _6502_PLP,                        // 52-55
    _6502_XXX,                                                         // 56
    _6502_LAX, _6502_SLO, _6502_ATX, _6502_AAX, _6502_DOP, _6502_TOP,  // 57-62
    _6502_ASR, _6502_ISC, _6502_SRE, _6502_RLA, _6502_AAC, _6502_XAA,  // 63-68
};

const char *const m_a6502MnemonicList[k6502InstructionCount] = {
    "LDA", "LDX", "LDY", "STA", "STX", "STY",  //  0- 5
    "TAX", "TAY", "TSX", "TXA", "TXS", "TYA",  //  6-11
    "ADC", "AND", "EOR", "ORA", "SBC",         // 12-16
    "DEC", "DEX", "DEY", "INC", "INX", "INY",  // 17-22
    "ASL", "LSR", "ROL", "ROR", "BIT",         // 23-27
    "CMP", "CPX", "CPY",                       // 28-30
    "BCC", "BCS", "BEQ", "BMI",                // 31-34
    "BNE", "BPL", "BVC", "BVS",                // 35-38
    "BRK", "JMP", "JSR", "NOP", "RTI", "RTS",  // 39-44
    "CLC", "CLD", "CLI", "CLV",                // 45-48
    "SEC", "SED", "SEI",                       // 49-51
    "PHA", "PHP", "PLA", "PLP",                // 52-55
    "???",                                     // 56
    "LAX", "SLO", "ATX", "AAX", "DOP", "TOP",  // 57-62
    "ASR", "ISC", "SRE", "RLA", "AAC", "XAA",  // 63-68
};

// Every opcode with a function of its own, grouped by instruction:
// opcode, instruction, base cycles, addressing mode. The 35 opcodes missing
// here keep the halt handler's default row (see _6502_Init).
// clang-format off
#define ROW(op, ins, cyc, mode) {op, k6502##ins, cyc, k6502##mode}
constexpr _6502_CodeListRow m_a6502CodeList[] = {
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
static_assert(sizeof(m_a6502CodeList) / sizeof(m_a6502CodeList[0]) == k6502CodeListRows);

_6502_CodeTableRow m_a6502CodeTable[256];

// The halt handler's row: every opcode that the list does not name.
constexpr _6502_CodeTableRow k6502DefaultRow = {k6502XXX, k6502Implicit, 2};

// One opcode row as a single function: the same sequence as a step through
// the row's mode and instruction functions, with both known at compile time.
template <_6502_Function pMode, _6502_Function pInstruction, uint8_t kCycles>
static void _6502_Fused(_6502_Context *pContext) {
    pContext->pAccess = nullptr;
    pMode(pContext);
    if (!pContext->pAccess) pContext->pAccess = pContext->pAccessTable[pContext->usAddress];
    pInstruction(pContext);
    pContext->llCycle += kCycles;
}

template <const _6502_CodeListRow &row>
constexpr _6502_Function k6502FusedRow =
    _6502_Fused<m_a6502AddressTypeFunctionList[row.cMode],
                m_a6502OpcodeFunctionList[row.cInstruction], row.cCycles>;

// The fused function of every m_a6502CodeList row, in list order.
template <size_t... kRow>
static constexpr std::array<_6502_Function, sizeof...(kRow)> _6502_FusedList(
    std::index_sequence<kRow...>) {
    return {k6502FusedRow<m_a6502CodeList[kRow]>...};
}

static constexpr std::array<_6502_Function, k6502CodeListRows> m_a6502FusedList =
    _6502_FusedList(std::make_index_sequence<k6502CodeListRows>());
static constexpr _6502_Function k6502FusedDefault =
    _6502_Fused<m_a6502AddressTypeFunctionList[k6502DefaultRow.cMode],
                m_a6502OpcodeFunctionList[k6502DefaultRow.cInstruction], k6502DefaultRow.cCycles>;

// Indexed by opcode, built with m_a6502CodeTable and always matching it.
static _6502_Function m_a6502FusedTable[256];

void _6502_Init() {
    for (_6502_CodeTableRow &row : m_a6502CodeTable) row = k6502DefaultRow;
    for (const _6502_CodeListRow &row : m_a6502CodeList)
        m_a6502CodeTable[row.cOpcode] = {row.cInstruction, row.cMode, row.cCycles};
    for (_6502_Function &pFused : m_a6502FusedTable) pFused = k6502FusedDefault;
    for (int i = 0; i < k6502CodeListRows; i++)
        m_a6502FusedTable[m_a6502CodeList[i].cOpcode] = m_a6502FusedList[i];
}

// --- execution ---------------------------------------------------------------

void _6502_InterruptEntry(_6502_Context *pContext, uint16_t usVector) {
    _6502_Push(pContext, uint8_t(pContext->usPC >> 8));
    _6502_Push(pContext, uint8_t(pContext->usPC));
    _6502_Push(pContext, _6502_StatusByte(pContext));
    pContext->cI = 1;
    pContext->usPC = _6502_ReadWord(pContext, usVector);
    pContext->llCycle += k6502InterruptCycles;
}

// Steps 2 to 7 of a step: a waiting IRQ, or one instruction.
static inline __attribute__((always_inline)) void _6502_Step(_6502_Context *pContext) {
    if (__builtin_expect(pContext->cIrqPending != 0, 0) && !pContext->cI) {
        pContext->cIrqPending--;
        _6502_InterruptEntry(pContext, k6502IrqVector);
        return;
    }
    uint8_t cOpcode = pContext->pMemory[pContext->usPC];
    pContext->usPC++;
    m_a6502FusedTable[cOpcode](pContext);
}

void _6502_Execute(_6502_Context *pContext) {
    if (__builtin_expect(pContext->llStallCycle > pContext->llCycle, 0)) {
        pContext->llCycle++;
        return;
    }
    _6502_Step(pContext);
}

uint64_t _6502_Run(_6502_Context *pContext, uint64_t llUntil) {
    while (pContext->llCycle < llUntil) _6502_Step(pContext);
    return pContext->llCycle;
}

void _6502_Stall(_6502_Context *pContext, uint64_t llCycles) {
    pContext->llStallCycle = pContext->llCycle + llCycles;
}

void _6502_Nmi(_6502_Context *pContext) { _6502_InterruptEntry(pContext, k6502NmiVector); }

// With cI clear, this request and one waiting request share one entry.
void _6502_Irq(_6502_Context *pContext) {
    if (pContext->cI) {
        pContext->cIrqPending++;
        return;
    }
    if (pContext->cIrqPending) pContext->cIrqPending--;
    _6502_InterruptEntry(pContext, k6502IrqVector);
}

void _6502_Reset(_6502_Context *pContext) { _6502_InterruptEntry(pContext, k6502ResetVector); }
