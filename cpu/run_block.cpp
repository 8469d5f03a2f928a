// _6502_RunBlock (see cpu/6502.h) for the design's processor: the documented instructions of
// m_a6502CodeList compiled a second time, for a processor whose registers sit
// in locals while a run of instructions goes on, so that a step costs what
// the instruction does: no context loads and stores, no access-function call
// for RAM and ROM, one indirect jump from each instruction to the next
// (direct threading through a table of label addresses with GCC and Clang, a
// switch elsewhere).
//
// Each opcode's code is Step<opcode>, built at compile time from the opcode's
// row: its mode, its instruction and its cycles. A step first works out the
// effective address from the operand bytes in pMemory (as the mode functions
// do, no side effect), then checks the page flags of what it is about to
// touch; if the block may not do that access itself, it returns before
// changing anything and the caller runs the step with _6502_Execute. So the
// instruction semantics here are those of cpu/instructions.h written for
// the local registers, flag bytes included (N is the masked bit, Z and C are
// 0 or 1, and so on), and the proof is the comparison against _6502_Execute
// in tests/cpu/run_block_test.cpp.
#include "cpu/6502_internal.h"

namespace {

// The registers the instructions use most, in locals; S, V, B, D and I stay
// in the context (few instructions touch them, and fewer values in registers
// leave the host registers to the rest: the memory pointer must not be
// spilled). llBudget counts down from llUntil - llCycle - 1, so that one
// value serves as clock and limit and the sign of the subtraction itself says
// when the limit is reached (llCycle >= llUntil exactly when llBudget < 0).
struct Registers {
    uint8_t cA, cX, cY, cN, cZ, cC;
    uint16_t usPC;
    int64_t llBudget;
    _6502_Context *p;
};

enum : int { kGo = 0, kStop = 1 };

constexpr _6502_CodeListRow RowOf(uint8_t cOpcode) {
    for (const _6502_CodeListRow &row : m_a6502CodeList)
        if (row.cOpcode == cOpcode) return row;
    return {cOpcode, k6502XXX, 2, k6502Implicit};
}

// BRK, the halt handler and the undocumented instructions are left to
// _6502_Execute: BRK changes the waiting IRQ count, the others print.
constexpr bool InBlock(uint8_t cInstruction) {
    return cInstruction < k6502XXX && cInstruction != k6502BRK;
}

constexpr bool Reads(uint8_t i) {
    return i == k6502LDA || i == k6502LDX || i == k6502LDY || i == k6502ADC || i == k6502AND ||
           i == k6502EOR || i == k6502ORA || i == k6502SBC || i == k6502BIT || i == k6502CMP ||
           i == k6502CPX || i == k6502CPY || i == k6502JMP || i == k6502JSR;
}

constexpr bool Writes(uint8_t i) { return i == k6502STA || i == k6502STX || i == k6502STY; }

constexpr bool Modifies(uint8_t i) {
    return i == k6502INC || i == k6502DEC || i == k6502ASL || i == k6502LSR || i == k6502ROL ||
           i == k6502ROR;
}

constexpr bool Branches(uint8_t i) { return i >= k6502BCC && i <= k6502BVS; }

constexpr bool Pushes(uint8_t i) { return i == k6502PHA || i == k6502PHP || i == k6502JSR; }

// CLI, PLP and RTI can clear I and so let a waiting IRQ in after them.
constexpr bool MayClearI(uint8_t i) { return i == k6502CLI || i == k6502PLP || i == k6502RTI; }

inline __attribute__((always_inline)) void SetNZ(Registers &r, uint8_t cValue) {
    r.cN = cValue & k6502FlagN;
    r.cZ = cValue == 0;
}

inline __attribute__((always_inline)) uint8_t StatusByte(const Registers &r) {
    return uint8_t((r.cN ? k6502FlagN : 0) | (r.p->cV ? k6502FlagV : 0) | k6502FlagUnused |
                   (r.p->cB ? k6502FlagB : 0) | (r.p->cD ? k6502FlagD : 0) |
                   (r.p->cI ? k6502FlagI : 0) | (r.cZ ? k6502FlagZ : 0) | (r.cC ? k6502FlagC : 0));
}

inline __attribute__((always_inline)) void SetStatusByte(Registers &r, uint8_t cStatus) {
    r.cN = cStatus & k6502FlagN;
    r.p->cV = cStatus & k6502FlagV;
    r.p->cB = cStatus & k6502FlagB;
    r.p->cD = cStatus & k6502FlagD;
    r.p->cI = cStatus & k6502FlagI;
    r.cZ = cStatus & k6502FlagZ;
    r.cC = cStatus & k6502FlagC;
}

inline __attribute__((always_inline)) void Push(Registers &r, uint8_t *pM, uint8_t cValue) {
    const uint8_t cS = r.p->cS;
    r.p->cS = uint8_t(cS - 1);
    pM[k6502StackPage + cS] = cValue;
}

inline __attribute__((always_inline)) uint8_t Pull(Registers &r, const uint8_t *pM) {
    const uint8_t cS = uint8_t(r.p->cS + 1);
    r.p->cS = cS;
    return pM[k6502StackPage + cS];
}

inline __attribute__((always_inline)) void AddBinary(Registers &r, uint8_t cM) {
    uint32_t lSum = uint32_t(r.cA) + cM + (r.cC ? 1 : 0);
    uint8_t cResult = uint8_t(lSum);
    r.p->cV = !((r.cA ^ cM) & 0x80) && ((r.cA ^ cResult) & 0x80);
    r.cA = cResult;
    r.cZ = cResult == 0;
    r.cC = uint8_t(lSum >> 8);
    r.cN = uint8_t(lSum & 0x80);
}

inline __attribute__((always_inline)) void Compare(Registers &r, uint8_t cRegister, uint8_t cM) {
    r.cZ = cRegister == cM;
    r.cN = uint8_t(cRegister - cM) & 0x80;
    r.cC = cRegister >= cM;
}

template <uint8_t kInstruction>
constexpr bool BranchTaken(const Registers &r) {
    if constexpr (kInstruction == k6502BCC) return !r.cC;
    if constexpr (kInstruction == k6502BCS) return r.cC;
    if constexpr (kInstruction == k6502BEQ) return r.cZ;
    if constexpr (kInstruction == k6502BMI) return r.cN;
    if constexpr (kInstruction == k6502BNE) return !r.cZ;
    if constexpr (kInstruction == k6502BPL) return !r.cN;
    if constexpr (kInstruction == k6502BVC) return !r.p->cV;
    if constexpr (kInstruction == k6502BVS) return r.p->cV;
    return false;
}

// The read-modify-write instructions: the new byte from the old one.
template <uint8_t kInstruction>
inline __attribute__((always_inline)) uint8_t Modify(Registers &r, uint8_t cM) {
    if constexpr (kInstruction == k6502INC) return uint8_t(cM + 1);
    if constexpr (kInstruction == k6502DEC) return uint8_t(cM - 1);
    if constexpr (kInstruction == k6502ASL) {
        r.cC = cM & 0x80;
        return uint8_t(cM << 1);
    }
    if constexpr (kInstruction == k6502LSR) {
        r.cC = cM & 0x01;
        return uint8_t(cM >> 1);
    }
    if constexpr (kInstruction == k6502ROL) {
        uint8_t cCarryIn = r.cC ? 0x01 : 0;
        r.cC = cM & 0x80;
        return uint8_t(cM << 1 | cCarryIn);
    }
    if constexpr (kInstruction == k6502ROR) {
        uint8_t cCarryIn = r.cC ? 0x80 : 0;
        r.cC = cM & 0x01;
        return uint8_t(cM >> 1 | cCarryIn);
    }
    return cM;
}

// A read the block may take itself (_6502_SetQuietRead; never a jump's,
// whose operand is code): the access function puts the value in pMemory (a
// plain one has it there already), where the instruction then reads it.
// False: the step stops, nothing done. A plain one is looked up in line,
// the rest out of line, so that the block's hot path keeps its registers.
__attribute__((noinline, cold)) bool QuietReadTaken(_6502_Context *p, uint32_t lAddress) {
    if ((p->aPlainReads[lAddress >> 3] >> (lAddress & 7)) & 1) return true;
    if (!((p->aQuietReads[lAddress >> 3] >> (lAddress & 7)) & 1)) return false;
    p->pAccessTable[lAddress](p, nullptr);
    return true;
}

template <uint8_t kInstruction>
inline __attribute__((always_inline)) bool QuietRead(_6502_Context *p, uint16_t usAddress) {
    if constexpr (kInstruction == k6502JMP || kInstruction == k6502JSR) {
        return false;
    } else {
        return QuietReadTaken(p, usAddress);
    }
}

// A store the block may log rather than stop for (_6502_SetLoggedWrite),
// out of line like the quiet reads. False: the step stops, nothing done.
__attribute__((noinline, cold)) bool LoggedWriteTaken(_6502_Context *p, uint32_t lAddress,
                                                      uint8_t cValue, int64_t llBudget) {
    _6502_WriteLog &log = p->writeLog;
    if (log.lCount >= log.lRoom) return false;
    if (!((p->aLoggedWrites[lAddress >> 3] >> (lAddress & 7)) & 1)) return false;
    log.aWrite[log.lCount++] = {uint64_t(int64_t(log.llEnd) - llBudget), uint16_t(lAddress),
                                cValue};
    return true;
}

template <uint8_t kInstruction>
constexpr uint8_t Stored(const Registers &r) {
    if constexpr (kInstruction == k6502STX) return r.cX;
    if constexpr (kInstruction == k6502STY) return r.cY;
    return r.cA;
}

// One instruction at r.usPC (its opcode byte is kOpcode). kStop: nothing
// changed, the step is the caller's; or (after CLI, PLP, RTI) the instruction
// ran and a waiting IRQ may now enter.
template <uint8_t kOpcode>
inline __attribute__((always_inline)) int Step(Registers &r, uint8_t *pM) {
    const uint8_t *const pFlags = r.p->aPageFlags;
    constexpr _6502_CodeListRow kRow = RowOf(kOpcode);
    constexpr uint8_t kIns = kRow.cInstruction;
    constexpr uint8_t kMode = kRow.cMode;
    if constexpr (!InBlock(kIns)) {
        return kStop;
    } else {
        const uint16_t usPC = r.usPC;
        uint16_t usNext = uint16_t(usPC + 1);
        uint16_t usAddress = 0;

        // --- effective address, from pMemory as the mode functions read it
        if constexpr (kMode == k6502Immediate || kMode == k6502Relative) {
            usAddress = usNext;
            usNext = uint16_t(usPC + 2);
        } else if constexpr (kMode == k6502Absolute || kMode == k6502AbsoluteX ||
                             kMode == k6502AbsoluteY || kMode == k6502Indirect) {
            const uint16_t usWord = uint16_t(pM[uint16_t(usPC + 2)] << 8 | pM[usNext]);
            usNext = uint16_t(usPC + 3);
            if constexpr (kMode == k6502Absolute) usAddress = usWord;
            if constexpr (kMode == k6502AbsoluteX) usAddress = uint16_t(usWord + r.cX);
            if constexpr (kMode == k6502AbsoluteY) usAddress = uint16_t(usWord + r.cY);
            if constexpr (kMode == k6502Indirect) {
                const uint16_t usHigh = uint16_t((usWord & 0xFF00) | uint8_t(usWord + 1));
                usAddress = uint16_t(pM[usHigh] << 8 | pM[usWord]);
            }
        } else if constexpr (kMode == k6502ZeroPage || kMode == k6502ZeroPageX ||
                             kMode == k6502ZeroPageY || kMode == k6502IndexedIndirect ||
                             kMode == k6502IndirectIndexed) {
            const uint8_t cOperand = pM[usNext];
            usNext = uint16_t(usPC + 2);
            if constexpr (kMode == k6502ZeroPage) usAddress = cOperand;
            if constexpr (kMode == k6502ZeroPageX) usAddress = uint8_t(cOperand + r.cX);
            if constexpr (kMode == k6502ZeroPageY) usAddress = uint8_t(cOperand + r.cY);
            if constexpr (kMode == k6502IndexedIndirect) {
                const uint8_t cPointer = uint8_t(cOperand + r.cX);
                usAddress = uint16_t(pM[uint8_t(cPointer + 1)] << 8 | pM[cPointer]);
            }
            if constexpr (kMode == k6502IndirectIndexed)
                usAddress = uint16_t((pM[uint8_t(cOperand + 1)] << 8 | pM[cOperand]) + r.cY);
        }

        // --- may the block do the access itself?
        constexpr bool kMemory = kMode != k6502Accumulator && kMode != k6502Implicit;
        const uint8_t cPage = pFlags[usAddress >> 8];
        if constexpr (kMemory && Reads(kIns))
            if (__builtin_expect(cPage & k6502PageReadThroughTable, 0))
                if (!QuietRead<kIns>(r.p, usAddress)) return kStop;
        if constexpr (kMemory && Writes(kIns))
            if (__builtin_expect(cPage & (k6502PageWriteThroughTable | k6502PageWatched), 0)) {
                // Logged: the store is done but for the register itself.
                if (!(cPage & k6502PageWatched) &&
                    LoggedWriteTaken(r.p, usAddress, Stored<kIns>(r), r.llBudget)) {
                    r.usPC = usNext;
                    r.llBudget -= kRow.cCycles;
                    return kGo;
                }
                return kStop;
            }
        if constexpr (kMemory && Modifies(kIns))
            if (cPage & (k6502PageReadThroughTable | k6502PageWriteThroughTable | k6502PageWatched))
                return kStop;
        if constexpr (Pushes(kIns))
            if (pFlags[k6502StackPage >> 8] & k6502PageWatched) return kStop;
        bool bTaken = false;
        if constexpr (Branches(kIns)) {
            bTaken = BranchTaken<kIns>(r);
            if (bTaken && (cPage & k6502PageReadThroughTable)) return kStop;
        }

        // --- the instruction
        r.usPC = usNext;
        if constexpr (kIns == k6502LDA) r.cA = pM[usAddress], SetNZ(r, r.cA);
        if constexpr (kIns == k6502LDX) r.cX = pM[usAddress], SetNZ(r, r.cX);
        if constexpr (kIns == k6502LDY) r.cY = pM[usAddress], SetNZ(r, r.cY);
        if constexpr (kIns == k6502STA) pM[usAddress] = r.cA;
        if constexpr (kIns == k6502STX) pM[usAddress] = r.cX;
        if constexpr (kIns == k6502STY) pM[usAddress] = r.cY;
        if constexpr (kIns == k6502TAX) r.cX = r.cA, SetNZ(r, r.cX);
        if constexpr (kIns == k6502TAY) r.cY = r.cA, SetNZ(r, r.cY);
        if constexpr (kIns == k6502TSX) r.cX = r.p->cS, SetNZ(r, r.cX);
        if constexpr (kIns == k6502TXA) r.cA = r.cX, SetNZ(r, r.cA);
        if constexpr (kIns == k6502TXS) r.p->cS = r.cX;
        if constexpr (kIns == k6502TYA) r.cA = r.cY, SetNZ(r, r.cA);
        if constexpr (kIns == k6502ADC) {
            const uint8_t cM = pM[usAddress];
            if (r.p->cD) {
                uint32_t lSum =
                    uint32_t(m_aBcdToBinTable[r.cA]) + m_aBcdToBinTable[cM] + (r.cC ? 1 : 0);
                r.cA = m_aBinToBcdTable[lSum % 100];
                r.cC = lSum > 99;
            } else {
                AddBinary(r, cM);
            }
        }
        if constexpr (kIns == k6502SBC) {
            const uint8_t cM = pM[usAddress];
            if (r.p->cD) {
                uint32_t lDifference =
                    uint32_t(m_aBcdToBinTable[r.cA]) + 100 - m_aBcdToBinTable[cM] - (r.cC ? 0 : 1);
                r.cA = m_aBinToBcdTable[lDifference % 100];
                r.cC = lDifference > 99;
            } else {
                AddBinary(r, uint8_t(cM ^ 0xFF));
            }
        }
        if constexpr (kIns == k6502AND) r.cA &= pM[usAddress], SetNZ(r, r.cA);
        if constexpr (kIns == k6502EOR) r.cA ^= pM[usAddress], SetNZ(r, r.cA);
        if constexpr (kIns == k6502ORA) r.cA |= pM[usAddress], SetNZ(r, r.cA);
        if constexpr (kIns == k6502BIT) {
            const uint8_t cM = pM[usAddress];
            r.cZ = (r.cA & cM) == 0;
            r.p->cV = cM & 0x40;
            r.cN = cM & 0x80;
        }
        if constexpr (kIns == k6502CMP) Compare(r, r.cA, pM[usAddress]);
        if constexpr (kIns == k6502CPX) Compare(r, r.cX, pM[usAddress]);
        if constexpr (kIns == k6502CPY) Compare(r, r.cY, pM[usAddress]);
        if constexpr (Modifies(kIns)) {
            if constexpr (kMode == k6502Accumulator) {
                r.cA = Modify<kIns>(r, r.cA);
                SetNZ(r, r.cA);
            } else {
                const uint8_t cNew = Modify<kIns>(r, pM[usAddress]);
                pM[usAddress] = cNew;
                SetNZ(r, cNew);
            }
        }
        if constexpr (kIns == k6502INX) SetNZ(r, ++r.cX);
        if constexpr (kIns == k6502INY) SetNZ(r, ++r.cY);
        if constexpr (kIns == k6502DEX) SetNZ(r, --r.cX);
        if constexpr (kIns == k6502DEY) SetNZ(r, --r.cY);
        if constexpr (Branches(kIns)) {
            if (bTaken) {
                r.usPC = uint16_t(r.usPC + int8_t(pM[usAddress]));
                r.llBudget--;
            }
        }
        if constexpr (kIns == k6502JMP) r.usPC = usAddress;
        if constexpr (kIns == k6502JSR) {
            const uint16_t usReturn = uint16_t(usNext - 1);
            Push(r, pM, uint8_t(usReturn >> 8));
            Push(r, pM, uint8_t(usReturn));
            r.usPC = usAddress;
        }
        if constexpr (kIns == k6502RTS) {
            const uint8_t cLow = Pull(r, pM);
            const uint8_t cHigh = Pull(r, pM);
            r.usPC = uint16_t((cHigh << 8 | cLow) + 1);
        }
        if constexpr (kIns == k6502RTI) {
            SetStatusByte(r, Pull(r, pM));
            const uint8_t cLow = Pull(r, pM);
            const uint8_t cHigh = Pull(r, pM);
            r.usPC = uint16_t(cHigh << 8 | cLow);
        }
        if constexpr (kIns == k6502CLC) r.cC = 0;
        if constexpr (kIns == k6502CLD) r.p->cD = 0;
        if constexpr (kIns == k6502CLI) r.p->cI = 0;
        if constexpr (kIns == k6502CLV) r.p->cV = 0;
        if constexpr (kIns == k6502SEC) r.cC = 1;
        if constexpr (kIns == k6502SED) r.p->cD = 1;
        if constexpr (kIns == k6502SEI) r.p->cI = 1;
        if constexpr (kIns == k6502PHA) Push(r, pM, r.cA);
        if constexpr (kIns == k6502PHP) Push(r, pM, StatusByte(r));
        if constexpr (kIns == k6502PLA) r.cA = Pull(r, pM), SetNZ(r, r.cA);
        if constexpr (kIns == k6502PLP) SetStatusByte(r, Pull(r, pM));
        r.llBudget -= kRow.cCycles;
        if constexpr (MayClearI(kIns))
            if (r.p->cIrqPending && !r.p->cI) return kStop;
        return kGo;
    }
}

}  // namespace

// clang-format off
#define K6502_ROW(m, h) m(h##0) m(h##1) m(h##2) m(h##3) m(h##4) m(h##5) m(h##6) m(h##7) \
                        m(h##8) m(h##9) m(h##A) m(h##B) m(h##C) m(h##D) m(h##E) m(h##F)
#define K6502_ALL(m) K6502_ROW(m, 0) K6502_ROW(m, 1) K6502_ROW(m, 2) K6502_ROW(m, 3) \
                     K6502_ROW(m, 4) K6502_ROW(m, 5) K6502_ROW(m, 6) K6502_ROW(m, 7) \
                     K6502_ROW(m, 8) K6502_ROW(m, 9) K6502_ROW(m, A) K6502_ROW(m, B) \
                     K6502_ROW(m, C) K6502_ROW(m, D) K6502_ROW(m, E) K6502_ROW(m, F)
// clang-format on

// The design's processor's block (_6502_RunBlock, cpu/6502.cpp, sends an
// exact context to cpu/exact.cpp's instead).
uint64_t _6502_RunDesignBlock(_6502_Context *pContext, uint64_t llUntil) {
    if (pContext->llStallCycle > pContext->llCycle) return pContext->llCycle;
    if (pContext->cIrqPending && !pContext->cI) return pContext->llCycle;

    if (pContext->llCycle >= llUntil) return pContext->llCycle;
    Registers r = {
        pContext->cA, pContext->cX, pContext->cY,   pContext->cN,
        pContext->cZ, pContext->cC, pContext->usPC, int64_t(llUntil - pContext->llCycle) - 1,
        pContext};
    uint8_t *const pM = pContext->pMemory;
    pContext->writeLog.llEnd = llUntil - 1;

#if defined(__GNUC__)
#define K6502_LABEL(x) &&Op##x,
    static const void *const aLabels[256] = {K6502_ALL(K6502_LABEL)};
#undef K6502_LABEL
#define K6502_NEXT                 \
    if (r.llBudget < 0) goto done; \
    goto *aLabels[pM[r.usPC]];
#define K6502_CASE(x)                                 \
    Op##x : if (Step<0x##x>(r, pM) != kGo) goto done; \
    K6502_NEXT
    K6502_NEXT
    K6502_ALL(K6502_CASE)
#undef K6502_CASE
#undef K6502_NEXT
#else
#define K6502_CASE(x)                             \
    case 0x##x:                                   \
        if (Step<0x##x>(r, pM) != kGo) goto done; \
        break;
    while (r.llBudget >= 0) {
        switch (pM[r.usPC]) { K6502_ALL(K6502_CASE) }
    }
#undef K6502_CASE
#endif

done:
    pContext->cA = r.cA;
    pContext->cX = r.cX;
    pContext->cY = r.cY;
    pContext->cN = r.cN;
    pContext->cZ = r.cZ;
    pContext->cC = r.cC;
    pContext->usPC = r.usPC;
    pContext->llCycle = uint64_t(int64_t(llUntil) - 1 - r.llBudget);
    return pContext->llCycle;
}
