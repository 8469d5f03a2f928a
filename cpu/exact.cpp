// The exact NMOS 6502 (_6502_SetExact, cpu/6502.h): every bus cycle of every
// one of the 256 opcodes, in the order the NMOS part makes them.
//
// What is modelled:
// - The bus. Each cycle is one access through the access table at its
//   address: opcode and operand fetches, the dummy reads of implied,
//   indexed and stack modes (the uncorrected address of an indexed access,
//   the byte after the opcode, the stack byte before a pull), the
//   read-modify-write's write of the old value before the new one, stack
//   pushes and pulls, vector fetches. While an access function runs, llCycle
//   is the cycle of that access (the instruction's first cycle plus its
//   position, from 0), usAddress its address and pAccess its function;
//   after the step llCycle is the first cycle + the instruction's length.
// - Timing in cycles: the documented counts, +1 for an indexed read that
//   crosses a page, stores and read-modify-writes always in the long form,
//   branches 2 / 3 (taken) / 4 (taken to another page than the next
//   instruction's), BRK and the interrupt sequences 7, reset 7.
// - Flags: there is no B latch (cB is left as it stands); PHP and BRK push
//   bits 5 and 4 set, IRQ and NMI push bit 5 set and bit 4 clear; PLP and RTI
//   ignore both. BRK, IRQ and NMI set I after the pushes (sources differ on
//   NMI: chosen as the simulation-derived one, TODO(verify)); nothing clears
//   D. Decimal ADC and SBC follow the NMOS rules for any operand, invalid BCD
//   included (Z from the binary sum, N and V from the intermediate sum for
//   ADC, the binary flags for SBC).
// - Interrupts. NMI is an edge, latched whenever it comes; IRQ is a level, a
//   wired-OR of sources (_6502_IrqLine) plus the one-off request of
//   _6502_Irq. Both are sampled at the end of an instruction's next-to-last
//   cycle; one seen then is taken after the instruction. A taken branch that
//   stays on its page samples only at its second cycle; CLI, SEI and PLP
//   change I after the sample, RTI before it. The interrupt sequences and
//   BRK do not sample; an NMI arriving up to the sequence's fourth cycle
//   takes the vector fetch over ($FFFA) after the pushes of a BRK or IRQ.
//   NMI wins over IRQ at the same sample (TODO(verify): not measured).
//   Requests carry their cycle in the processor's own count of executed
//   cycles (llExactCycles), which stalls and stolen cycles do not advance,
//   so a driver that moves llCycle between steps sees the same polling.
// - Undocumented opcodes: the stable ones exactly, ANE and LXA with the
//   magic constant $EE (TODO(verify) on this processor), SHA / SHX / SHY /
//   TAS storing the register AND (high byte of the base + 1) and, on a page
//   crossing, writing to the page named by the stored value; their drop-out
//   of the AND term under DMA is not modelled. The 12 JAM opcodes stop the
//   processor: each later step is one idle cycle, interrupts are ignored,
//   and only _6502_Reset starts it again. Nothing is printed, nothing halts.
// - Reset: the 7-cycle sequence with the stack writes turned into reads (S
//   drops by 3), I set, PC from $FFFC (TODO(verify): that this processor
//   suppresses the writes). While jammed the processor makes no bus access
//   (TODO(verify): what the buses show then).
// - A stall (_6502_Stall) holds the processor between instructions, one
//   cycle a step, as on the design's processor.
//
// The engine is one template over a bus: ContextBus, for _6502_Execute,
// goes through the access table and keeps llCycle; BlockBus, for
// _6502_RunBlock, serves plain memory only and gives up the moment an access
// would need the table (or a watched page, for a write), after which the
// instruction is undone (registers and written bytes) and left to
// _6502_Execute. So both run the same instruction code.
#include <array>
#include <cstddef>
#include <utility>

#include "cpu/6502_internal.h"

namespace {

constexpr uint8_t kExactIrqRequest = 0x80;  // _6502_Irq's one-off request

// Addressing modes of the opcode matrix.
enum Mode : uint8_t { IMP, ACC, IMM, ZP, ZPX, ZPY, ABS, ABX, ABY, IZX, IZY, REL, SPECIAL };

// Operations.
// clang-format off
enum Op : uint8_t {
    // reads
    LDA, LDX, LDY, LAX, LAS, ORA, AND, EOR, ADC, SBC, CMP, CPX, CPY, BIT, NOP,
    ANC, ALR, ARR, SBX, ANE, LXA,
    // stores
    STA, STX, STY, SAX, SHA, SHX, SHY, TAS,
    // read-modify-writes
    ASL, LSR, ROL, ROR, INC, DEC, SLO, RLA, SRE, RRA, DCP, ISC,
    // implied
    TAX, TAY, TSX, TXA, TXS, TYA, INX, INY, DEX, DEY,
    CLC, CLD, CLI, CLV, SEC, SED, SEI,
    // branches
    BPL, BMI, BVC, BVS, BCC, BCS, BNE, BEQ,
    // the rest, each its own sequence
    BRK, JSR, RTI, RTS, JMP, JMI, PHA, PHP, PLA, PLP, JAM,
};
// clang-format on

constexpr bool IsRead(Op o) { return o <= LXA; }
constexpr bool IsStore(Op o) { return o >= STA && o <= TAS; }
constexpr bool IsModify(Op o) { return o >= ASL && o <= ISC; }
constexpr bool IsBranch(Op o) { return o >= BPL && o <= BEQ; }

struct Entry {
    Op op;
    Mode mode;
};

// clang-format off
constexpr Entry m_aExactTable[256] = {
    // 0x00
    {BRK,SPECIAL},{ORA,IZX},{JAM,SPECIAL},{SLO,IZX},{NOP,ZP},{ORA,ZP},{ASL,ZP},{SLO,ZP},
    {PHP,SPECIAL},{ORA,IMM},{ASL,ACC},{ANC,IMM},{NOP,ABS},{ORA,ABS},{ASL,ABS},{SLO,ABS},
    // 0x10
    {BPL,REL},{ORA,IZY},{JAM,SPECIAL},{SLO,IZY},{NOP,ZPX},{ORA,ZPX},{ASL,ZPX},{SLO,ZPX},
    {CLC,IMP},{ORA,ABY},{NOP,IMP},{SLO,ABY},{NOP,ABX},{ORA,ABX},{ASL,ABX},{SLO,ABX},
    // 0x20
    {JSR,SPECIAL},{AND,IZX},{JAM,SPECIAL},{RLA,IZX},{BIT,ZP},{AND,ZP},{ROL,ZP},{RLA,ZP},
    {PLP,SPECIAL},{AND,IMM},{ROL,ACC},{ANC,IMM},{BIT,ABS},{AND,ABS},{ROL,ABS},{RLA,ABS},
    // 0x30
    {BMI,REL},{AND,IZY},{JAM,SPECIAL},{RLA,IZY},{NOP,ZPX},{AND,ZPX},{ROL,ZPX},{RLA,ZPX},
    {SEC,IMP},{AND,ABY},{NOP,IMP},{RLA,ABY},{NOP,ABX},{AND,ABX},{ROL,ABX},{RLA,ABX},
    // 0x40
    {RTI,SPECIAL},{EOR,IZX},{JAM,SPECIAL},{SRE,IZX},{NOP,ZP},{EOR,ZP},{LSR,ZP},{SRE,ZP},
    {PHA,SPECIAL},{EOR,IMM},{LSR,ACC},{ALR,IMM},{JMP,SPECIAL},{EOR,ABS},{LSR,ABS},{SRE,ABS},
    // 0x50
    {BVC,REL},{EOR,IZY},{JAM,SPECIAL},{SRE,IZY},{NOP,ZPX},{EOR,ZPX},{LSR,ZPX},{SRE,ZPX},
    {CLI,IMP},{EOR,ABY},{NOP,IMP},{SRE,ABY},{NOP,ABX},{EOR,ABX},{LSR,ABX},{SRE,ABX},
    // 0x60
    {RTS,SPECIAL},{ADC,IZX},{JAM,SPECIAL},{RRA,IZX},{NOP,ZP},{ADC,ZP},{ROR,ZP},{RRA,ZP},
    {PLA,SPECIAL},{ADC,IMM},{ROR,ACC},{ARR,IMM},{JMI,SPECIAL},{ADC,ABS},{ROR,ABS},{RRA,ABS},
    // 0x70
    {BVS,REL},{ADC,IZY},{JAM,SPECIAL},{RRA,IZY},{NOP,ZPX},{ADC,ZPX},{ROR,ZPX},{RRA,ZPX},
    {SEI,IMP},{ADC,ABY},{NOP,IMP},{RRA,ABY},{NOP,ABX},{ADC,ABX},{ROR,ABX},{RRA,ABX},
    // 0x80
    {NOP,IMM},{STA,IZX},{NOP,IMM},{SAX,IZX},{STY,ZP},{STA,ZP},{STX,ZP},{SAX,ZP},
    {DEY,IMP},{NOP,IMM},{TXA,IMP},{ANE,IMM},{STY,ABS},{STA,ABS},{STX,ABS},{SAX,ABS},
    // 0x90
    {BCC,REL},{STA,IZY},{JAM,SPECIAL},{SHA,IZY},{STY,ZPX},{STA,ZPX},{STX,ZPY},{SAX,ZPY},
    {TYA,IMP},{STA,ABY},{TXS,IMP},{TAS,ABY},{SHY,ABX},{STA,ABX},{SHX,ABY},{SHA,ABY},
    // 0xA0
    {LDY,IMM},{LDA,IZX},{LDX,IMM},{LAX,IZX},{LDY,ZP},{LDA,ZP},{LDX,ZP},{LAX,ZP},
    {TAY,IMP},{LDA,IMM},{TAX,IMP},{LXA,IMM},{LDY,ABS},{LDA,ABS},{LDX,ABS},{LAX,ABS},
    // 0xB0
    {BCS,REL},{LDA,IZY},{JAM,SPECIAL},{LAX,IZY},{LDY,ZPX},{LDA,ZPX},{LDX,ZPY},{LAX,ZPY},
    {CLV,IMP},{LDA,ABY},{TSX,IMP},{LAS,ABY},{LDY,ABX},{LDA,ABX},{LDX,ABY},{LAX,ABY},
    // 0xC0
    {CPY,IMM},{CMP,IZX},{NOP,IMM},{DCP,IZX},{CPY,ZP},{CMP,ZP},{DEC,ZP},{DCP,ZP},
    {INY,IMP},{CMP,IMM},{DEX,IMP},{SBX,IMM},{CPY,ABS},{CMP,ABS},{DEC,ABS},{DCP,ABS},
    // 0xD0
    {BNE,REL},{CMP,IZY},{JAM,SPECIAL},{DCP,IZY},{NOP,ZPX},{CMP,ZPX},{DEC,ZPX},{DCP,ZPX},
    {CLD,IMP},{CMP,ABY},{NOP,IMP},{DCP,ABY},{NOP,ABX},{CMP,ABX},{DEC,ABX},{DCP,ABX},
    // 0xE0
    {CPX,IMM},{SBC,IZX},{NOP,IMM},{ISC,IZX},{CPX,ZP},{SBC,ZP},{INC,ZP},{ISC,ZP},
    {INX,IMP},{SBC,IMM},{NOP,IMP},{SBC,IMM},{CPX,ABS},{SBC,ABS},{INC,ABS},{ISC,ABS},
    // 0xF0
    {BEQ,REL},{SBC,IZY},{JAM,SPECIAL},{ISC,IZY},{NOP,ZPX},{SBC,ZPX},{INC,ZPX},{ISC,ZPX},
    {SED,IMP},{SBC,ABY},{NOP,IMP},{ISC,ABY},{NOP,ABX},{SBC,ABX},{INC,ABX},{ISC,ABX},
};
// clang-format on

// ANE's and LXA's "magic" constant. TODO(verify): not known for this
// processor; $EE is the value most often reported for the NMOS part.
constexpr uint8_t kMagic = 0xEE;

// --- buses -------------------------------------------------------------------

// Every access through the access table, at its cycle.
struct ContextBus {
    _6502_Context *p;
    uint64_t llStart;
    uint32_t n;  // accesses so far
    uint8_t Access(uint16_t usAddress, uint8_t *pValue) {
        p->llCycle = llStart + n++;
        p->usAddress = usAddress;
        const _6502_AccessFunction pFunction = p->pAccessTable[usAddress];
        p->pAccess = pFunction;
        if (pFunction == _6502_RamAccess) {
            if (pValue) p->pMemory[usAddress] = *pValue;
            return p->pMemory[usAddress];
        }
        if (pFunction == _6502_RomAccess) return p->pMemory[usAddress];
        return *pFunction(p, pValue);
    }
    uint8_t Read(uint16_t usAddress) { return Access(usAddress, nullptr); }
    void Write(uint16_t usAddress, uint8_t cValue) { Access(usAddress, &cValue); }
    bool Failed() const { return false; }
};

// Plain memory only. The first access that needs more sets bFailed; from then
// on reads give 0 and writes are dropped, and the caller undoes the rest.
struct BlockBus {
    _6502_Context *p;
    uint32_t n;
    bool bFailed;
    uint8_t cWrites;
    uint16_t aWriteAddress[4];
    uint8_t aWriteOld[4];
    uint8_t Read(uint16_t usAddress) {
        n++;
        if (bFailed || (p->aPageFlags[usAddress >> 8] & k6502PageReadThroughTable)) {
            bFailed = true;
            return 0;
        }
        return p->pMemory[usAddress];
    }
    void Write(uint16_t usAddress, uint8_t cValue) {
        n++;
        if (bFailed || cWrites == 4 ||
            (p->aPageFlags[usAddress >> 8] & (k6502PageWriteThroughTable | k6502PageWatched))) {
            bFailed = true;
            return;
        }
        aWriteAddress[cWrites] = usAddress;
        aWriteOld[cWrites] = p->pMemory[usAddress];
        cWrites++;
        p->pMemory[usAddress] = cValue;
    }
    bool Failed() const { return bFailed; }
    void Undo() {
        while (cWrites) {
            cWrites--;
            p->pMemory[aWriteAddress[cWrites]] = aWriteOld[cWrites];
        }
    }
};

// --- flags and arithmetic ------------------------------------------------------

inline void SetNZ(_6502_Context *p, uint8_t c) {
    p->cN = c & 0x80;
    p->cZ = c == 0;
}

inline uint8_t PushedStatus(const _6502_Context *p, bool bBreak) {
    return uint8_t((p->cN ? k6502FlagN : 0) | (p->cV ? k6502FlagV : 0) | k6502FlagUnused |
                   (bBreak ? k6502FlagB : 0) | (p->cD ? k6502FlagD : 0) | (p->cI ? k6502FlagI : 0) |
                   (p->cZ ? k6502FlagZ : 0) | (p->cC ? k6502FlagC : 0));
}

// PLP and RTI: bits 5 and 4 ignored, cB left alone.
inline void PullStatus(_6502_Context *p, uint8_t c) {
    p->cN = c & k6502FlagN;
    p->cV = c & k6502FlagV;
    p->cD = c & k6502FlagD;
    p->cI = c & k6502FlagI;
    p->cZ = c & k6502FlagZ;
    p->cC = c & k6502FlagC;
}

inline void AddBinary(_6502_Context *p, uint8_t cM) {
    const uint32_t lSum = uint32_t(p->cA) + cM + (p->cC ? 1 : 0);
    const uint8_t cResult = uint8_t(lSum);
    p->cV = (~(p->cA ^ cM) & (p->cA ^ cResult) & 0x80) != 0;
    p->cC = lSum > 0xFF;
    p->cA = cResult;
    SetNZ(p, cResult);
}

// Decimal ADC of the NMOS part, any operands.
inline void AddDecimal(_6502_Context *p, uint8_t cM) {
    const uint8_t cA = p->cA;
    const int lCarry = p->cC ? 1 : 0;
    int lLow = (cA & 0x0F) + (cM & 0x0F) + lCarry;
    if (lLow >= 0x0A) lLow = ((lLow + 0x06) & 0x0F) + 0x10;
    int lSum = (cA & 0xF0) + (cM & 0xF0) + lLow;
    const int lSigned = int(int8_t(cA & 0xF0)) + int(int8_t(cM & 0xF0)) + lLow;
    p->cN = uint8_t(lSum & 0x80);
    p->cV = lSigned < -128 || lSigned > 127;
    p->cZ = uint8_t(cA + cM + lCarry) == 0;
    if (lSum >= 0xA0) lSum += 0x60;
    p->cA = uint8_t(lSum);
    p->cC = lSum >= 0x100;
}

inline void Add(_6502_Context *p, uint8_t cM) {
    if (p->cD)
        AddDecimal(p, cM);
    else
        AddBinary(p, cM);
}

// SBC: the binary flags always; decimal mode changes only A.
inline void Subtract(_6502_Context *p, uint8_t cM) {
    const uint8_t cA = p->cA;
    const int lCarry = p->cC ? 1 : 0;
    AddBinary(p, uint8_t(~cM));
    if (!p->cD) return;
    int lLow = (cA & 0x0F) - (cM & 0x0F) + lCarry - 1;
    if (lLow < 0) lLow = ((lLow - 0x06) & 0x0F) - 0x10;
    int lResult = (cA & 0xF0) - (cM & 0xF0) + lLow;
    if (lResult < 0) lResult -= 0x60;
    p->cA = uint8_t(lResult);
}

inline void Compare(_6502_Context *p, uint8_t cRegister, uint8_t cM) {
    p->cC = cRegister >= cM;
    SetNZ(p, uint8_t(cRegister - cM));
}

// ARR: AND, then ROR through C, with the binary or decimal flag rules.
inline void Arr(_6502_Context *p, uint8_t cM) {
    const uint8_t t = p->cA & cM;
    const uint8_t cResult = uint8_t(t >> 1 | (p->cC ? 0x80 : 0));
    if (!p->cD) {
        p->cA = cResult;
        SetNZ(p, cResult);
        p->cC = cResult & 0x40;
        p->cV = ((cResult >> 6) ^ (cResult >> 5)) & 1;
        return;
    }
    uint8_t cA = cResult;
    p->cN = p->cC ? 0x80 : 0;
    p->cZ = cResult == 0;
    p->cV = ((t ^ cResult) & 0x40) != 0;
    if ((t & 0x0F) + (t & 0x01) > 5) cA = uint8_t((cA & 0xF0) | ((cA + 0x06) & 0x0F));
    if ((t >> 4) + ((t >> 4) & 0x01) > 5) {
        cA = uint8_t(cA + 0x60);
        p->cC = 1;
    } else {
        p->cC = 0;
    }
    p->cA = cA;
}

template <Op kOp>
inline void DoRead(_6502_Context *p, uint8_t cM) {
    if constexpr (kOp == LDA) p->cA = cM, SetNZ(p, cM);
    if constexpr (kOp == LDX) p->cX = cM, SetNZ(p, cM);
    if constexpr (kOp == LDY) p->cY = cM, SetNZ(p, cM);
    if constexpr (kOp == LAX) p->cA = p->cX = cM, SetNZ(p, cM);
    if constexpr (kOp == LAS) p->cA = p->cX = p->cS = uint8_t(cM & p->cS), SetNZ(p, p->cA);
    if constexpr (kOp == ORA) p->cA |= cM, SetNZ(p, p->cA);
    if constexpr (kOp == AND) p->cA &= cM, SetNZ(p, p->cA);
    if constexpr (kOp == EOR) p->cA ^= cM, SetNZ(p, p->cA);
    if constexpr (kOp == ADC) Add(p, cM);
    if constexpr (kOp == SBC) Subtract(p, cM);
    if constexpr (kOp == CMP) Compare(p, p->cA, cM);
    if constexpr (kOp == CPX) Compare(p, p->cX, cM);
    if constexpr (kOp == CPY) Compare(p, p->cY, cM);
    if constexpr (kOp == BIT) {
        p->cZ = (p->cA & cM) == 0;
        p->cN = cM & 0x80;
        p->cV = cM & 0x40;
    }
    if constexpr (kOp == ANC) p->cA &= cM, SetNZ(p, p->cA), p->cC = p->cA & 0x80;
    if constexpr (kOp == ALR) {
        const uint8_t t = p->cA & cM;
        p->cC = t & 0x01;
        p->cA = uint8_t(t >> 1);
        SetNZ(p, p->cA);
    }
    if constexpr (kOp == ARR) Arr(p, cM);
    if constexpr (kOp == SBX) {
        const uint8_t t = p->cA & p->cX;
        p->cC = t >= cM;
        p->cX = uint8_t(t - cM);
        SetNZ(p, p->cX);
    }
    if constexpr (kOp == ANE) p->cA = uint8_t((p->cA | kMagic) & p->cX & cM), SetNZ(p, p->cA);
    if constexpr (kOp == LXA) p->cA = p->cX = uint8_t((p->cA | kMagic) & cM), SetNZ(p, p->cA);
}

// The new byte of a read-modify-write, and what the combined ones do with A.
template <Op kOp>
inline uint8_t DoModify(_6502_Context *p, uint8_t cM) {
    uint8_t cNew = cM;
    if constexpr (kOp == ASL || kOp == SLO) p->cC = cM & 0x80, cNew = uint8_t(cM << 1);
    if constexpr (kOp == LSR || kOp == SRE) p->cC = cM & 0x01, cNew = uint8_t(cM >> 1);
    if constexpr (kOp == ROL || kOp == RLA) {
        cNew = uint8_t(cM << 1 | (p->cC ? 1 : 0));
        p->cC = cM & 0x80;
    }
    if constexpr (kOp == ROR || kOp == RRA) {
        cNew = uint8_t(cM >> 1 | (p->cC ? 0x80 : 0));
        p->cC = cM & 0x01;
    }
    if constexpr (kOp == INC || kOp == ISC) cNew = uint8_t(cM + 1);
    if constexpr (kOp == DEC || kOp == DCP) cNew = uint8_t(cM - 1);
    if constexpr (kOp <= DEC) SetNZ(p, cNew);
    if constexpr (kOp == SLO) p->cA |= cNew, SetNZ(p, p->cA);
    if constexpr (kOp == RLA) p->cA &= cNew, SetNZ(p, p->cA);
    if constexpr (kOp == SRE) p->cA ^= cNew, SetNZ(p, p->cA);
    if constexpr (kOp == RRA) Add(p, cNew);
    if constexpr (kOp == DCP) Compare(p, p->cA, cNew);
    if constexpr (kOp == ISC) Subtract(p, cNew);
    return cNew;
}

template <Op kOp>
inline void DoImplied(_6502_Context *p) {
    if constexpr (kOp == TAX) p->cX = p->cA, SetNZ(p, p->cX);
    if constexpr (kOp == TAY) p->cY = p->cA, SetNZ(p, p->cY);
    if constexpr (kOp == TSX) p->cX = p->cS, SetNZ(p, p->cX);
    if constexpr (kOp == TXA) p->cA = p->cX, SetNZ(p, p->cA);
    if constexpr (kOp == TXS) p->cS = p->cX;
    if constexpr (kOp == TYA) p->cA = p->cY, SetNZ(p, p->cA);
    if constexpr (kOp == INX) SetNZ(p, ++p->cX);
    if constexpr (kOp == INY) SetNZ(p, ++p->cY);
    if constexpr (kOp == DEX) SetNZ(p, --p->cX);
    if constexpr (kOp == DEY) SetNZ(p, --p->cY);
    if constexpr (kOp == CLC) p->cC = 0;
    if constexpr (kOp == CLD) p->cD = 0;
    if constexpr (kOp == CLI) p->cI = 0;
    if constexpr (kOp == CLV) p->cV = 0;
    if constexpr (kOp == SEC) p->cC = 1;
    if constexpr (kOp == SED) p->cD = 1;
    if constexpr (kOp == SEI) p->cI = 1;
}

template <Op kOp>
inline bool Taken(const _6502_Context *p) {
    if constexpr (kOp == BPL) return !p->cN;
    if constexpr (kOp == BMI) return p->cN;
    if constexpr (kOp == BVC) return !p->cV;
    if constexpr (kOp == BVS) return p->cV;
    if constexpr (kOp == BCC) return !p->cC;
    if constexpr (kOp == BCS) return p->cC;
    if constexpr (kOp == BNE) return !p->cZ;
    return p->cZ;
}

// --- the instructions ----------------------------------------------------------

// What an instruction tells the step: the cycle (from its first, 0) at whose
// end it samples the interrupt lines (kNoSample: none), and I as sampled.
constexpr int kNoSample = -1000;
struct Outcome {
    int lSample;
    uint8_t cSampledI;
};

template <class Bus>
inline uint8_t Fetch(_6502_Context *p, Bus &bus) {
    return bus.Read(p->usPC++);
}

// The effective address of a memory mode, with every access before the data
// access. For indexed modes kOp decides: a read pays the fix-up only on a page
// crossing; a store or read-modify-write always reads the uncorrected address
// first. usBase is the unindexed address (for SHA and friends).
template <Mode kMode, Op kOp, class Bus>
inline uint16_t Address(_6502_Context *p, Bus &bus, uint16_t &usBase) {
    if constexpr (kMode == IMM) {
        return p->usPC++;
    } else if constexpr (kMode == ZP) {
        return Fetch(p, bus);
    } else if constexpr (kMode == ZPX || kMode == ZPY) {
        const uint8_t cBase = Fetch(p, bus);
        bus.Read(cBase);
        return uint8_t(cBase + (kMode == ZPX ? p->cX : p->cY));
    } else if constexpr (kMode == ABS) {
        const uint8_t cLow = Fetch(p, bus);
        return uint16_t(Fetch(p, bus) << 8 | cLow);
    } else if constexpr (kMode == IZX) {
        const uint8_t cPointer = Fetch(p, bus);
        bus.Read(cPointer);
        const uint8_t cAt = uint8_t(cPointer + p->cX);
        const uint8_t cLow = bus.Read(cAt);
        return uint16_t(bus.Read(uint8_t(cAt + 1)) << 8 | cLow);
    } else {
        static_assert(kMode == ABX || kMode == ABY || kMode == IZY);
        if constexpr (kMode == IZY) {
            const uint8_t cPointer = Fetch(p, bus);
            const uint8_t cLow = bus.Read(cPointer);
            usBase = uint16_t(bus.Read(uint8_t(cPointer + 1)) << 8 | cLow);
        } else {
            const uint8_t cLow = Fetch(p, bus);
            usBase = uint16_t(Fetch(p, bus) << 8 | cLow);
        }
        const uint8_t cIndex = kMode == ABX ? p->cX : p->cY;
        const uint16_t usAddress = uint16_t(usBase + cIndex);
        const uint16_t usUncorrected = uint16_t((usBase & 0xFF00) | (usAddress & 0x00FF));
        if (!IsRead(kOp) || usUncorrected != usAddress) bus.Read(usUncorrected);
        return usAddress;
    }
}

template <Op kOp, Mode kMode, class Bus>
inline Outcome Instruction(_6502_Context *p, Bus &bus) {
    const uint8_t cOldI = p->cI;
    if constexpr (kMode == IMP || kMode == ACC) {
        bus.Read(p->usPC);
        if constexpr (kMode == ACC) p->cA = DoModify<kOp>(p, p->cA);
        if constexpr (kOp != NOP) DoImplied<kOp>(p);
        const bool bOldI = kOp == CLI || kOp == SEI;
        return {0, bOldI ? cOldI : p->cI};
    } else if constexpr (IsRead(kOp)) {
        uint16_t usBase = 0;
        const uint16_t usAddress = Address<kMode, kOp>(p, bus, usBase);
        DoRead<kOp>(p, bus.Read(usAddress));
    } else if constexpr (IsStore(kOp)) {
        uint16_t usBase = 0;
        uint16_t usAddress = Address<kMode, kOp>(p, bus, usBase);
        uint8_t cValue = 0;
        if constexpr (kOp == STA) cValue = p->cA;
        if constexpr (kOp == STX) cValue = p->cX;
        if constexpr (kOp == STY) cValue = p->cY;
        if constexpr (kOp == SAX) cValue = p->cA & p->cX;
        if constexpr (kOp == SHA || kOp == SHX || kOp == SHY || kOp == TAS) {
            uint8_t cRegister = 0;
            if constexpr (kOp == SHA) cRegister = p->cA & p->cX;
            if constexpr (kOp == SHX) cRegister = p->cX;
            if constexpr (kOp == SHY) cRegister = p->cY;
            if constexpr (kOp == TAS) p->cS = p->cA & p->cX, cRegister = p->cS;
            cValue = uint8_t(cRegister & ((usBase >> 8) + 1));
            if ((usBase ^ usAddress) & 0xFF00)
                usAddress = uint16_t(cValue << 8 | (usAddress & 0x00FF));
        }
        bus.Write(usAddress, cValue);
    } else if constexpr (IsModify(kOp)) {
        uint16_t usBase = 0;
        const uint16_t usAddress = Address<kMode, kOp>(p, bus, usBase);
        const uint8_t cOld = bus.Read(usAddress);
        bus.Write(usAddress, cOld);
        bus.Write(usAddress, DoModify<kOp>(p, cOld));
    } else if constexpr (IsBranch(kOp)) {
        const uint8_t cOffset = Fetch(p, bus);
        if (!Taken<kOp>(p)) return {0, p->cI};
        bus.Read(p->usPC);
        const uint16_t usTarget = uint16_t(p->usPC + int8_t(cOffset));
        if (!((usTarget ^ p->usPC) & 0xFF00)) {
            p->usPC = usTarget;
            return {0, p->cI};  // the sample of the untaken branch only
        }
        bus.Read(uint16_t((p->usPC & 0xFF00) | (usTarget & 0x00FF)));
        p->usPC = usTarget;
        return {2, p->cI};
    } else if constexpr (kOp == JSR) {
        const uint8_t cLow = Fetch(p, bus);
        bus.Read(uint16_t(k6502StackPage + p->cS));
        bus.Write(uint16_t(k6502StackPage + p->cS--), uint8_t(p->usPC >> 8));
        bus.Write(uint16_t(k6502StackPage + p->cS--), uint8_t(p->usPC));
        p->usPC = uint16_t(bus.Read(p->usPC) << 8 | cLow);
    } else if constexpr (kOp == RTS) {
        bus.Read(p->usPC);
        bus.Read(uint16_t(k6502StackPage + p->cS));
        const uint8_t cLow = bus.Read(uint16_t(k6502StackPage + ++p->cS));
        p->usPC = uint16_t(bus.Read(uint16_t(k6502StackPage + ++p->cS)) << 8 | cLow);
        bus.Read(p->usPC++);
    } else if constexpr (kOp == RTI) {
        bus.Read(p->usPC);
        bus.Read(uint16_t(k6502StackPage + p->cS));
        PullStatus(p, bus.Read(uint16_t(k6502StackPage + ++p->cS)));
        const uint8_t cLow = bus.Read(uint16_t(k6502StackPage + ++p->cS));
        p->usPC = uint16_t(bus.Read(uint16_t(k6502StackPage + ++p->cS)) << 8 | cLow);
    } else if constexpr (kOp == JMP) {
        const uint8_t cLow = Fetch(p, bus);
        p->usPC = uint16_t(bus.Read(p->usPC) << 8 | cLow);
    } else if constexpr (kOp == JMI) {
        const uint8_t cLow = Fetch(p, bus);
        const uint16_t usPointer = uint16_t(Fetch(p, bus) << 8 | cLow);
        const uint8_t cTargetLow = bus.Read(usPointer);
        p->usPC = uint16_t(bus.Read(uint16_t((usPointer & 0xFF00) | uint8_t(usPointer + 1))) << 8 |
                           cTargetLow);
    } else if constexpr (kOp == PHA || kOp == PHP) {
        bus.Read(p->usPC);
        bus.Write(uint16_t(k6502StackPage + p->cS--), kOp == PHA ? p->cA : PushedStatus(p, true));
    } else if constexpr (kOp == PLA || kOp == PLP) {
        bus.Read(p->usPC);
        bus.Read(uint16_t(k6502StackPage + p->cS));
        const uint8_t c = bus.Read(uint16_t(k6502StackPage + ++p->cS));
        if constexpr (kOp == PLA) p->cA = c, SetNZ(p, c);
        if constexpr (kOp == PLP) {
            PullStatus(p, c);
            return {int(bus.n) - 2, cOldI};
        }
    } else if constexpr (kOp == BRK) {
        Fetch(p, bus);
        return {kNoSample, p->cI};  // the sequence is the step's (Sequence)
    } else if constexpr (kOp == JAM) {
        return {kNoSample, p->cI};
    }
    return {int(bus.n) - 2, p->cI};
}

template <class Bus>
using InstructionFunction = Outcome (*)(_6502_Context *, Bus &);

template <class Bus, std::size_t... k>
constexpr std::array<InstructionFunction<Bus>, 256> MakeTable(std::index_sequence<k...>) {
    return {Instruction<m_aExactTable[k].op, m_aExactTable[k].mode, Bus>...};
}

const std::array<InstructionFunction<ContextBus>, 256> m_aContextTable =
    MakeTable<ContextBus>(std::make_index_sequence<256>());
const std::array<InstructionFunction<BlockBus>, 256> m_aBlockTable =
    MakeTable<BlockBus>(std::make_index_sequence<256>());

// --- interrupts ----------------------------------------------------------------

// The sample at the end of an instruction's cycle lSample (from its first,
// which was llExactCycles = llFirst).
inline void Sample(_6502_Context *p, int64_t llFirst, const Outcome &outcome) {
    if (outcome.lSample == kNoSample) return;
    const int64_t llAt = llFirst + outcome.lSample;
    p->llExactSample = llAt;
    p->cExactSampledI = outcome.cSampledI;
    if (p->cNmiLatched && p->llNmiAt <= llAt) p->cNmiDue = 1;
    if (p->cIrqLines && p->llIrqAt <= llAt && !outcome.cSampledI) p->cIrqDue = 1;
}

// The BRK / IRQ / NMI sequence from its third cycle (the first two are the
// caller's): three pushes, I set, the vector, which an NMI latched by the
// fourth cycle turns into the NMI's.
template <class Bus>
inline void Sequence(_6502_Context *p, Bus &bus, int64_t llFirst, uint16_t usVector, bool bBreak) {
    bus.Write(uint16_t(k6502StackPage + p->cS--), uint8_t(p->usPC >> 8));
    bus.Write(uint16_t(k6502StackPage + p->cS--), uint8_t(p->usPC));
    bus.Write(uint16_t(k6502StackPage + p->cS--), PushedStatus(p, bBreak));
    if (p->cNmiLatched && p->llNmiAt <= llFirst + 3) {
        usVector = k6502NmiVector;
        p->cNmiLatched = 0;
        p->cNmiDue = 0;
    }
    p->cI = 1;
    const uint8_t cLow = bus.Read(usVector);
    p->usPC = uint16_t(bus.Read(uint16_t(usVector + 1)) << 8 | cLow);
}

// What an instruction may change in the context, for BlockBus's undo.
struct Registers {
    uint8_t cA, cX, cY, cS, cN, cV, cD, cI, cZ, cC;
    uint16_t usPC;
};

inline Registers Save(const _6502_Context *p) {
    return {p->cA, p->cX, p->cY, p->cS, p->cN, p->cV, p->cD, p->cI, p->cZ, p->cC, p->usPC};
}

inline void Restore(_6502_Context *p, const Registers &r) {
    p->cA = r.cA, p->cX = r.cX, p->cY = r.cY, p->cS = r.cS, p->cN = r.cN;
    p->cV = r.cV, p->cD = r.cD, p->cI = r.cI, p->cZ = r.cZ, p->cC = r.cC, p->usPC = r.usPC;
}

}  // namespace

// --- the step ------------------------------------------------------------------

void _6502_ExactExecute(_6502_Context *pContext) {
    _6502_Context *p = pContext;
    if (p->llStallCycle > p->llCycle || p->cJammed) {
        p->llCycle++;
        return;
    }
    ContextBus bus = {p, p->llCycle, 0};
    const int64_t llFirst = p->llExactCycles;
    if (p->cNmiDue || p->cIrqDue) {
        // The interrupt sequence: the opcode fetch discarded, the byte read again.
        const bool bNmi = p->cNmiDue;
        bus.Read(p->usPC);
        bus.Read(p->usPC);
        if (bNmi) {
            // An IRQ seen with it waits: the sequence sets I, and the line is
            // sampled again after the handler's instructions.
            p->cNmiLatched = 0;
            p->cNmiDue = 0;
            p->cIrqDue = 0;
        } else {
            p->cIrqDue = 0;
            p->cIrqLines &= uint8_t(~kExactIrqRequest);
        }
        Sequence(p, bus, llFirst, bNmi ? k6502NmiVector : k6502IrqVector, false);
    } else {
        const uint8_t cOpcode = bus.Read(p->usPC++);
        const Outcome outcome = m_aContextTable[cOpcode](p, bus);
        if (cOpcode == 0x00) {
            Sequence(p, bus, llFirst, k6502IrqVector, true);
        } else if (m_aExactTable[cOpcode].op == JAM) {
            p->cJammed = 1;
            p->usPC--;
        }
        Sample(p, llFirst, outcome);
    }
    p->llExactCycles = llFirst + bus.n;
    p->llCycle = bus.llStart + bus.n;
}

// Whole instructions of plain memory while llCycle < llUntil; stops before
// a stall, a due interrupt, a jam, BRK, or an instruction that needs the
// access table (undone and left to _6502_ExactExecute).
uint64_t _6502_ExactRunBlock(_6502_Context *pContext, uint64_t llUntil) {
    _6502_Context *p = pContext;
    if (p->llStallCycle > p->llCycle) return p->llCycle;
    while (p->llCycle < llUntil && !p->cJammed && !p->cNmiDue && !p->cIrqDue) {
        const uint16_t usPC = p->usPC;
        if (p->aPageFlags[usPC >> 8] & k6502PageReadThroughTable) break;
        const uint8_t cOpcode = p->pMemory[usPC];
        if (cOpcode == 0x00 || m_aExactTable[cOpcode].op == JAM) break;
        const Registers saved = Save(p);
        BlockBus bus = {p, 1, false, 0, {}, {}};
        p->usPC++;
        const Outcome outcome = m_aBlockTable[cOpcode](p, bus);
        if (bus.Failed()) {
            bus.Undo();
            Restore(p, saved);
            break;
        }
        const int64_t llFirst = p->llExactCycles;
        Sample(p, llFirst, outcome);
        p->llExactCycles = llFirst + bus.n;
        p->llCycle += bus.n;
    }
    return p->llCycle;
}

void _6502_ExactNmiAt(_6502_Context *pContext, uint64_t llCycle) {
    _6502_Context *p = pContext;
    if (p->cNmiLatched) return;  // an edge while one waits is the same request
    p->cNmiLatched = 1;
    p->llNmiAt = p->llExactCycles + (int64_t(llCycle) - int64_t(p->llCycle));
    // Already seen by the last instruction's sample.
    if (p->llNmiAt <= p->llExactSample) p->cNmiDue = 1;
}

void _6502_ExactIrqLineAt(_6502_Context *pContext, uint8_t cSource, bool bAsserted,
                          uint64_t llCycle) {
    _6502_Context *p = pContext;
    const uint8_t cBefore = p->cIrqLines;
    p->cIrqLines = bAsserted ? uint8_t(cBefore | cSource) : uint8_t(cBefore & ~cSource);
    if (!p->cIrqLines) {
        p->cIrqDue = 0;
        return;
    }
    if (cBefore) return;
    p->llIrqAt = p->llExactCycles + (int64_t(llCycle) - int64_t(p->llCycle));
    if (p->llIrqAt <= p->llExactSample && !p->cExactSampledI) p->cIrqDue = 1;
}

void _6502_ExactIrqRequest(_6502_Context *pContext) {
    _6502_ExactIrqLineAt(pContext, kExactIrqRequest, true, pContext->llCycle);
}

// Reset: the sequence with its stack writes turned into reads.
void _6502_ExactReset(_6502_Context *pContext) {
    _6502_Context *p = pContext;
    ContextBus bus = {p, p->llCycle, 0};
    bus.Read(p->usPC);
    bus.Read(p->usPC);
    for (int i = 0; i < 3; i++) bus.Read(uint16_t(k6502StackPage + p->cS--));
    p->cI = 1;
    const uint8_t cLow = bus.Read(k6502ResetVector);
    p->usPC = uint16_t(bus.Read(k6502ResetVector + 1) << 8 | cLow);
    p->cJammed = 0;
    p->cNmiLatched = p->cNmiDue = p->cIrqDue = 0;
    p->cIrqLines &= uint8_t(~kExactIrqRequest);
    p->llExactCycles += bus.n;
    p->llExactSample = p->llExactCycles;  // nothing before the reset is seen
    p->llCycle = bus.llStart + bus.n;
}
