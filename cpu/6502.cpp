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

#include "cpu/addressing.h"
#include "cpu/instructions.h"
#include "cpu/undocumented.h"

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

// What a page's accesses need, from the functions installed there.
static uint8_t _6502_FunctionFlags(_6502_AccessFunction pFunction) {
    if (pFunction == _6502_RamAccess) return 0;
    if (pFunction == _6502_RomAccess) return k6502PageWriteThroughTable;
    return k6502PageWriteThroughTable | k6502PageReadThroughTable;
}

// The table bits of every page from lFirst to lLast again (the watch bit
// stays); a page the range covers whole takes its function's bits at once.
static void _6502_UpdatePageFlags(_6502_Context *pContext, uint32_t lFirst, uint32_t lLast) {
    for (uint32_t lPage = lFirst >> 8; lPage <= lLast >> 8; lPage++) {
        uint32_t lStart = lPage << 8;
        uint8_t cFlags = 0;
        if (lFirst <= lStart && lStart + 0xFF <= lLast) {
            cFlags = _6502_FunctionFlags(pContext->pAccessTable[lStart]);
        } else {
            for (uint32_t l = lStart; l <= lStart + 0xFF; l++)
                cFlags |= _6502_FunctionFlags(pContext->pAccessTable[l]);
        }
        uint8_t &cPage = pContext->aPageFlags[lPage];
        cPage = uint8_t((cPage & k6502PageWatched) | cFlags);
    }
}

// Counted in 32 bits so that a range ending at $FFFF stops there.
static inline void _6502_EndQuietRead(_6502_Context *pContext, uint32_t lAddress) {
    pContext->aQuietReads[lAddress >> 3] &= uint8_t(~(1u << (lAddress & 7)));
    pContext->aPlainReads[lAddress >> 3] &= uint8_t(~(1u << (lAddress & 7)));
    pContext->aLoggedWrites[lAddress >> 3] &= uint8_t(~(1u << (lAddress & 7)));
}

static void _6502_SetRange(_6502_Context *pContext, uint16_t usFirst, uint16_t usLast,
                           _6502_AccessFunction pFunction) {
    for (uint32_t l = usFirst; l <= usLast; l++) {
        pContext->pAccessTable[l] = pFunction;
        _6502_EndQuietRead(pContext, l);
    }
    if (usFirst <= usLast) _6502_UpdatePageFlags(pContext, usFirst, usLast);
}

void _6502_SetRom(_6502_Context *pContext, uint16_t usFirst, uint16_t usLast) {
    _6502_SetRange(pContext, usFirst, usLast, _6502_RomAccess);
}

void _6502_SetRam(_6502_Context *pContext, uint16_t usFirst, uint16_t usLast) {
    _6502_SetRange(pContext, usFirst, usLast, _6502_RamAccess);
}

void _6502_SetIo(_6502_Context *pContext, uint16_t usAddress, _6502_AccessFunction pFunction) {
    pContext->pAccessTable[usAddress] = pFunction;
    _6502_EndQuietRead(pContext, usAddress);
    // A chip register sets both table bits, whatever else is on the page.
    const uint8_t cFlags = _6502_FunctionFlags(pFunction);
    if (cFlags == (k6502PageWriteThroughTable | k6502PageReadThroughTable))
        pContext->aPageFlags[usAddress >> 8] |= cFlags;
    else
        _6502_UpdatePageFlags(pContext, usAddress, usAddress);
}

void _6502_SetQuietRead(_6502_Context *pContext, uint16_t usAddress, bool bPlain) {
    pContext->aQuietReads[usAddress >> 3] |= uint8_t(1u << (usAddress & 7));
    if (bPlain) pContext->aPlainReads[usAddress >> 3] |= uint8_t(1u << (usAddress & 7));
}

void _6502_SetLoggedWrite(_6502_Context *pContext, uint16_t usAddress, bool bLogged) {
    const uint8_t cBit = uint8_t(1u << (usAddress & 7));
    if (bLogged)
        pContext->aLoggedWrites[usAddress >> 3] |= cBit;
    else
        pContext->aLoggedWrites[usAddress >> 3] &= uint8_t(~cBit);
}

uint8_t _6502_AccessKind(const _6502_Context *pContext, uint16_t usAddress) {
    const _6502_AccessFunction pFunction = pContext->pAccessTable[usAddress];
    if (pFunction == _6502_RamAccess) return k6502AccessRam;
    if (pFunction == _6502_RomAccess) return k6502AccessRom;
    return k6502AccessOther;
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

// Indexed by list row rather than by a reference to the row: a reference to an
// array element is not a valid template argument before C++20's relaxed rules,
// which not every compiler implements yet.
template <size_t kRow>
constexpr _6502_Function k6502FusedRow =
    _6502_Fused<m_a6502AddressTypeFunctionList[m_a6502CodeList[kRow].cMode],
                m_a6502OpcodeFunctionList[m_a6502CodeList[kRow].cInstruction],
                m_a6502CodeList[kRow].cCycles>;

// The fused function of every m_a6502CodeList row, in list order.
template <size_t... kRow>
static constexpr std::array<_6502_Function, sizeof...(kRow)> _6502_FusedList(
    std::index_sequence<kRow...>) {
    return {k6502FusedRow<kRow>...};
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
// An exact context holds cIrqPending at 1, so that its steps leave on the
// test the design's already makes, and the design pays nothing for it.
static inline __attribute__((always_inline)) void _6502_Step(_6502_Context *pContext) {
    if (__builtin_expect(pContext->cIrqPending != 0, 0)) {
        if (pContext->cExact) {
            _6502_ExactExecute(pContext);
            return;
        }
        if (!pContext->cI) {
            pContext->cIrqPending--;
            _6502_InterruptEntry(pContext, k6502IrqVector);
            return;
        }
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

// An exact context holds cIrqPending at 1, so the design's block costs one
// more test of a byte it reads anyway.
uint64_t _6502_RunBlock(_6502_Context *pContext, uint64_t llUntil) {
    if (__builtin_expect(pContext->cIrqPending != 0, 0) && pContext->cExact)
        return _6502_ExactRunBlock(pContext, llUntil);
    return _6502_RunDesignBlock(pContext, llUntil);
}

void _6502_Stall(_6502_Context *pContext, uint64_t llCycles) {
    pContext->llStallCycle = pContext->llCycle + llCycles;
}

void _6502_Nmi(_6502_Context *pContext) {
    if (pContext->cExact) {
        _6502_ExactNmiAt(pContext, pContext->llCycle);
        return;
    }
    _6502_InterruptEntry(pContext, k6502NmiVector);
}

void _6502_NmiAt(_6502_Context *pContext, uint64_t llCycle) {
    if (pContext->cExact) {
        _6502_ExactNmiAt(pContext, llCycle);
        return;
    }
    _6502_InterruptEntry(pContext, k6502NmiVector);
}

void _6502_IrqLine(_6502_Context *pContext, uint8_t cSource, bool bAsserted, uint64_t llCycle) {
    if (pContext->cExact) _6502_ExactIrqLineAt(pContext, cSource, bAsserted, llCycle);
}

// With cI clear, this request and one waiting request share one entry. The
// exact processor takes it as a line held until its IRQ sequence begins.
void _6502_Irq(_6502_Context *pContext) {
    if (pContext->cExact) {
        _6502_ExactIrqRequest(pContext);
        return;
    }
    if (pContext->cI) {
        pContext->cIrqPending++;
        return;
    }
    if (pContext->cIrqPending) pContext->cIrqPending--;
    _6502_InterruptEntry(pContext, k6502IrqVector);
}

void _6502_Reset(_6502_Context *pContext) {
    if (pContext->cExact) {
        _6502_ExactReset(pContext);
        return;
    }
    _6502_InterruptEntry(pContext, k6502ResetVector);
}

void _6502_SetExact(_6502_Context *pContext, bool bExact) {
    pContext->cExact = bExact;
    pContext->cIrqPending = bExact ? 1 : 0;
    pContext->cJammed = 0;
    pContext->cNmiLatched = pContext->cNmiDue = 0;
    pContext->cIrqLines = pContext->cIrqDue = 0;
    pContext->cExactSampledI = 1;
    pContext->llExactCycles = 0;
    pContext->llExactSample = -1;
    pContext->llNmiAt = pContext->llIrqAt = 0;
}
