// The debugger's run loop, its stops and its commands (debug/debugger.h).
//
// The two step hooks of the stepped frame do all the work: before a step,
// whether to stop (and then the command loop); after it, the watchpoints,
// finish, the history and the profile. The opcodes' modes and data accesses
// are the debugger's own table (debug/opcodes.h).
#include "debug/debugger.h"

#include <cinttypes>
#include <cstdarg>
#include <cstdio>
#include <cstring>

#include "chips/registers.h"
#include "debug/opcodes.h"
#include "machine/atari.h"

namespace {

// Runs the emulated machine a frame at a time with a hook before and after each step, and turns
// what the hooks see into stops, a trace, an instruction history and a profile. Debugger_Before
// classes the step as an instruction, a stall or an interrupt entry, and stops only ahead of an
// instruction. Debugger_After finds watchpoint hits and finished routines and leaves them pending
// for the next Debugger_Before. Stop clears the run requests, then calls the stop function or
// reads commands until Debugger_Command returns true. The hooks share their state through the
// Debugger struct, which Debugger_Open must have set up first.
enum : uint8_t { kStepInstruction, kStepStall, kStepInterrupt };

// The cycles of an interrupt's entry (the pushes and the vector).
constexpr uint64_t kInterruptEntryCycles = 7;

// Packs the separately held flags into the 6502's P layout. A flag field counts as set when it is
// nonzero, whatever the value, so each is tested rather than shifted. Bit 5 has no field and reads
// as 1: with only N and C set the result is $A1.
uint8_t StatusByte(const _6502_Context *pContext) {
    return uint8_t((pContext->cN ? 0x80 : 0) | (pContext->cV ? 0x40 : 0) | 0x20 |
                   (pContext->cB ? 0x10 : 0) | (pContext->cD ? 0x08 : 0) |
                   (pContext->cI ? 0x04 : 0) | (pContext->cZ ? 0x02 : 0) |
                   (pContext->cC ? 0x01 : 0));
}

// Shows a set flag as a capital. Index 0 is bit 7, so the mask moves right with i; index 2 is the
// dash for bit 5 and is left alone. $A1 gives "Nv-bdizC".
std::string FlagLetters(uint8_t cP) {
    std::string sFlags = "nv-bdizc";
    for (int i = 0; i < 8; i++) {
        if (i != 2 && (cP & (0x80 >> i))) sFlags[size_t(i)] = char(sFlags[size_t(i)] - 'a' + 'A');
    }
    return sFlags;
}

// The attribute makes the compiler check the arguments against the format string, which a variadic
// function does not get by itself.
std::string Format(const char *pFormat, ...) __attribute__((format(printf, 1, 2)));
std::string Format(const char *pFormat, ...) {
    char aText[512];
    va_list args;
    va_start(args, pFormat);
    // The text is cut at 511 characters. Long or unbounded parts, such as symbol names and file
    // names, are therefore joined to the result as strings instead of being passed through here.
    vsnprintf(aText, sizeof aText, pFormat, args);
    va_end(args);
    return aText;
}

void Print(const Debugger *pDebugger, const std::string &sText) {
    // Without an output function the text is dropped, so commands still work for a caller that
    // wants no text.
    if (pDebugger->pOutput) pDebugger->pOutput(pDebugger->pOutputUser, sText.c_str());
}

// Splits at blanks and tabs. An empty or blank line gives an empty vector, so callers must test
// the size before they use word 0.
std::vector<std::string> Words(const std::string &sLine) {
    std::vector<std::string> aWords;
    size_t i = 0;
    while (i < sLine.size()) {
        while (i < sLine.size() && (sLine[i] == ' ' || sLine[i] == '\t')) i++;
        size_t lStart = i;
        while (i < sLine.size() && sLine[i] != ' ' && sLine[i] != '\t') i++;
        // Blanks at the end of the line leave an empty span here, which must not become a word.
        if (i > lStart) aWords.push_back(sLine.substr(lStart, i - lStart));
    }
    return aWords;
}

uint32_t Register(const _6502_Context *pContext, DebuggerOperand eOperand) {
    switch (eOperand) {
    case kDebuggerA: return pContext->cA;
    case kDebuggerX: return pContext->cX;
    case kDebuggerY: return pContext->cY;
    case kDebuggerS: return pContext->cS;
    case kDebuggerP: return StatusByte(pContext);
    case kDebuggerPC: return pContext->usPC;
    // Memory is no register; Holds reads it itself before it would come here. The case is present
    // so that the switch covers the whole enumeration.
    case kDebuggerMemory: return 0;
    }
    return 0;
}

// Tells whether a breakpoint's condition lets it stop. The left side is a register or one byte of
// memory and the comparison is unsigned, so a byte compared with a value above $FF is never equal
// and always less.
bool Holds(const _6502_Context *pContext, const DebuggerCondition &condition) {
    // A breakpoint without a condition stops every time its address is reached.
    if (!condition.bPresent) return true;
    const uint32_t lLeft = condition.eOperand == kDebuggerMemory
                               ? pContext->pMemory[condition.usAddress]
                               : Register(pContext, condition.eOperand);
    switch (condition.eCompare) {
    case kDebuggerEq: return lLeft == condition.lValue;
    case kDebuggerNe: return lLeft != condition.lValue;
    case kDebuggerLt: return lLeft < condition.lValue;
    case kDebuggerGt: return lLeft > condition.lValue;
    case kDebuggerLe: return lLeft <= condition.lValue;
    case kDebuggerGe: return lLeft >= condition.lValue;
    }
    return false;
}

// Matches register names without regard to case. On a miss *pOperand is left as it was; the
// [address] form is the business of Debugger_ParseCondition.
bool ParseOperand(const std::string &sName, DebuggerOperand *pOperand) {
    static constexpr struct {
        const char *pName;
        DebuggerOperand eOperand;
    } m_aRegisters[] = {{"a", kDebuggerA}, {"x", kDebuggerX}, {"y", kDebuggerY},
                        {"s", kDebuggerS}, {"p", kDebuggerP}, {"pc", kDebuggerPC}};
    for (const auto &reg : m_aRegisters) {
        if (strcasecmp(sName.c_str(), reg.pName) == 0) {
            *pOperand = reg.eOperand;
            return true;
        }
    }
    return false;
}

// Gives an empty table when the debugger has no symbols, so that callers can look up names without
// testing for null.
const DebugSymbols &SymbolsOf(const Debugger *pDebugger) {
    static const DebugSymbols m_noSymbols;
    return pDebugger->pSymbols ? *pDebugger->pSymbols : m_noSymbols;
}

// " <name>" for an operand that names a symbol's address exactly.
std::string OperandName(const Debugger *pDebugger, uint16_t usAddress) {
    const DebugSymbol *pSymbol = DebugSymbols_At(SymbolsOf(pDebugger), usAddress);
    // Names that begin with two underscores are left out of operands, as is an address with no
    // symbol exactly on it.
    if (pSymbol == nullptr || pSymbol->sName.compare(0, 2, "__") == 0) return "";
    return " <" + pSymbol->sName + ">";
}

// The beam: frame, scan line and cycle in the line of a machine clock,
// counted from the machine's opening (frame 0, line 0, cycle 0).
std::string BeamAt(uint64_t llClock) {
    // A clock before the start counts as the start; the unsigned subtraction would otherwise wrap
    // to a huge frame number.
    const uint64_t llSinceStart = llClock >= kAtariStartClock ? llClock - kAtariStartClock : 0;
    const uint64_t llFrame = llSinceStart / kCyclesPerFrame;
    const uint64_t llInFrame = llSinceStart % kCyclesPerFrame;
    return Format("frame %" PRIu64 ", scan line %" PRIu64 ", cycle %" PRIu64, llFrame,
                  llInFrame / kCyclesPerLine, llInFrame % kCyclesPerLine);
}

// Formats one history entry as beam position, address, bytes and the registers before the
// instruction ran. The bytes are those recorded at the time, not what memory holds now.
std::string HistoryLine(const Debugger *pDebugger, const DebuggerHistoryEntry &entry) {
    // The entry holds three bytes whatever the instruction's length. Those past the length are
    // shown as blanks, which keeps the register columns in line.
    const uint8_t cLength = DebugOpcode_Length(DebugOpcode_Of(entry.aBytes[0]).eMode);
    std::string sBytes;
    for (uint8_t i = 0; i < 3; i++)
        sBytes += i < cLength ? Format("%02X ", entry.aBytes[i]) : std::string("   ");
    const uint64_t llSinceStart =
        entry.llClock >= kAtariStartClock ? entry.llClock - kAtariStartClock : 0;
    const uint64_t llInFrame = llSinceStart % kCyclesPerFrame;
    (void)pDebugger;
    return Format("%6" PRIu64 ":%03" PRIu64 ":%03" PRIu64
                  "  %04X  %s A=%02X X=%02X Y=%02X S=%02X P=%s",
                  llSinceStart / kCyclesPerFrame, llInFrame / kCyclesPerLine,
                  llInFrame % kCyclesPerLine, entry.usPC, sBytes.c_str(), entry.cA, entry.cX,
                  entry.cY, entry.cS, FlagLetters(entry.cP).c_str());
}

// Drops every one-time run request and the pending stop, so that a stop for one reason does not
// leave, say, an old step count to fire later. Breakpoints, watchpoints, the catch switches and
// the trace are lasting settings and stay.
void ClearRun(Debugger *pDebugger) {
    pDebugger->bStopRequested = false;
    pDebugger->lStepsLeft = 0;
    pDebugger->bNext = false;
    pDebugger->bFinish = false;
    pDebugger->bRunToLine = false;
    pDebugger->ePending = kDebuggerStopNone;
}

// Carries out a stop from inside the frame: reports it, then lets the stop function or the command
// loop decide how to go on. The machine stands still until this returns, and the instruction at PC
// has not run yet.
void Stop(Debugger *pDebugger, DebuggerStop eWhy, const std::string &sWhy) {
    // This must come before the callback and the commands: they set new requests, such as a step
    // count, which a later clearing would wipe out.
    ClearRun(pDebugger);
    uint16_t usLength;
    Print(pDebugger, "stopped: " + sWhy + "\n");
    Print(pDebugger,
          Debugger_DisassembleLine(pDebugger, pDebugger->pContext->usPC, &usLength) + "\n");
    // A stop function takes the place of the command loop; the input function is not asked when
    // both are set.
    if (pDebugger->pStop) {
        pDebugger->pStop(pDebugger->pStopUser, eWhy);
        return;
    }
    for (;;) {
        if (pDebugger->pPrompt) Print(pDebugger, pDebugger->pPrompt);
        std::string sLine;
        if (pDebugger->pInput == nullptr || !pDebugger->pInput(pDebugger->pInputUser, &sLine)) {
            pDebugger->bInteractive = false;  // no more commands: no more stops
            return;
        }
        // False means the command was carried out or refused and the machine stays stopped, so the
        // next line is read. True resumes.
        if (Debugger_Command(pDebugger, sLine)) return;
    }
}

// Before a step: the stops, then the step's start for the history.
void Debugger_Before(_6502_Context *pContext, void *pUser) {
    Debugger *pDebugger = static_cast<Debugger *>(pUser);
    AtariState *pAtari = pContext->pAtari;
    DebugProfile *pProfile = pDebugger->pProfile;
    // The gap is measured only between the end of one step and the start of the next, so the very
    // first step, which has no predecessor, is left out.
    if (pProfile && !pDebugger->bInStep && pDebugger->bStepEnded) {
        // What the processor lost since the last step ended: the display's
        // fetches and, when PC moved meanwhile, an NMI's entry.
        uint64_t llGap = pContext->llCycle - pDebugger->llStepEnd;
        // A moved PC and a gap of at least seven cycles are taken as an interrupt entry. A gap of
        // 10 then gives 7 to the interrupt row and 3 to the stolen cycles; with PC unmoved all 10
        // are stolen.
        if (pContext->usPC != pDebugger->usStepEndPC && llGap >= kInterruptEntryCycles) {
            pProfile->aRows[kDebugProfileInterruptRow].llCycles += kInterruptEntryCycles;
            llGap -= kInterruptEntryCycles;
        }
        // Stolen cycles are charged to the routine of the step just ended, not to the one PC
        // points at now.
        pProfile->aRows[pProfile->aRowOf[pDebugger->usStepRoutinePC]].llStolen += llGap;
    }

    uint8_t cKind = kStepInstruction;
    if (pContext->llStallCycle > pContext->llCycle)
        cKind = kStepStall;
    else if (pContext->cIrqPending && !pContext->cI)
        cKind = kStepInterrupt;

    // The trace line comes ahead of the stop checks, so it shows the registers before any command
    // changes them, and it is printed even when the machine then stops here.
    if (cKind == kStepInstruction && pDebugger->bTrace) {
        uint16_t usLength;
        const uint8_t cP = StatusByte(pContext);
        Print(pDebugger, Format("PC:%04X A:%02X X:%02X Y:%02X SP:1%02X PS:%02X (%s) ",
                                pContext->usPC, pContext->cA, pContext->cX, pContext->cY,
                                pContext->cS, cP, FlagLetters(cP).c_str()) +
                             Debugger_DisassembleLine(pDebugger, pContext->usPC, &usLength) + "\n");
    }
    // Stops are considered only when someone can take them, at the prompt or in the stop function.
    // A debugger that only traces or profiles runs through its breakpoints.
    if (cKind == kStepInstruction && (pDebugger->bInteractive || pDebugger->pStop)) {
        const uint16_t usPC = pContext->usPC;
        const uint8_t cOpcode = pContext->pMemory[usPC];
        // The checks below run in order of precedence and the first reason found is the one
        // reported. Each later check tests that no reason has been found yet.
        DebuggerStop eWhy = kDebuggerStopNone;
        std::string sWhy;
        // Found by Debugger_After in an earlier step, with the text made up there while the
        // details were at hand.
        if (pDebugger->ePending != kDebuggerStopNone) {
            eWhy = pDebugger->ePending;
            sWhy = pDebugger->sPendingText;
        } else if (pDebugger->bStopRequested) {
            eWhy = kDebuggerStopRequest;
            sWhy = "at " + BeamAt(pAtari->llClock);
        } else if (pDebugger->lStepsLeft > 0 && --pDebugger->lStepsLeft == 0) {
            // The count drops by one ahead of each instruction. After "s 2" at A, A runs, the
            // count goes to 1 ahead of B, B runs, and it reaches 0 ahead of C, where the machine
            // stops: two instructions have run.
            eWhy = kDebuggerStopStep;
            sWhy = "step";
        } else if (pDebugger->bNext && usPC == pDebugger->usNextReturn &&
                   pContext->cS == pDebugger->cNextStack) {
            // The stack pointer must match as well as the address. A recursive call that comes
            // back to the same place deeper in the stack has a lower S and does not end the
            // "next".
            eWhy = kDebuggerStopNext;
            sWhy = "next";
        }
        if (eWhy == kDebuggerStopNone && pDebugger->bRunToLine) {
            if (pAtari->lScanline != pDebugger->lTargetLine) {
                pDebugger->bLeftLine = true;
            } else if (pDebugger->bLeftLine) {
                eWhy = kDebuggerStopLine;
                sWhy = "scan line " + std::to_string(pDebugger->lTargetLine);
            }
        }
        // The first breakpoint that matches ends the search, so of two at one address only the
        // earlier counts a hit. Nothing is counted when another reason has already stopped the
        // machine.
        if (eWhy == kDebuggerStopNone) {
            for (DebuggerBreakpoint &breakpoint : pDebugger->aBreakpoints) {
                if (breakpoint.usAddress == usPC && Holds(pContext, breakpoint.condition)) {
                    breakpoint.llHits++;
                    eWhy = kDebuggerStopBreakpoint;
                    sWhy = Format("breakpoint %u at $%04X", breakpoint.lId, usPC);
                    break;
                }
            }
        }
        // BRK and halting opcodes come last, so a breakpoint on the same instruction is reported
        // as a breakpoint.
        if (eWhy == kDebuggerStopNone && cOpcode == kDebugOpcodeBrk && pDebugger->bCatchBrk) {
            eWhy = kDebuggerStopBrk;
            sWhy = Format("BRK at $%04X", usPC);
        }
        if (eWhy == kDebuggerStopNone && pDebugger->bCatchJam && _6502_OpcodeHalts(cOpcode)) {
            eWhy = kDebuggerStopJam;
            sWhy = Format("the processor halts on opcode $%02X at $%04X", cOpcode, usPC);
        }
        // The checks are made once per step, so on return the instruction at PC runs without
        // meeting its own breakpoint again. If a command moved PC, the new address is not checked
        // in this step either.
        if (eWhy != kDebuggerStopNone) Stop(pDebugger, eWhy, sWhy);
    }

    // The step's start (read again: a command may have changed memory).
    DebuggerHistoryEntry &entry = pDebugger->current;
    // Debugger_After reads this record to know what ran and when it began; the registers may have
    // changed completely by then.
    entry.llCycle = pContext->llCycle;
    entry.llClock = pAtari->llClock;
    entry.usPC = pContext->usPC;
    // The cast wraps the address, so an instruction at $FFFF takes its other bytes from $0000 and
    // $0001. Reading the array directly gives no chip a read to react to.
    for (uint16_t i = 0; i < 3; i++) entry.aBytes[i] = pContext->pMemory[uint16_t(entry.usPC + i)];
    entry.cA = pContext->cA;
    entry.cX = pContext->cX;
    entry.cY = pContext->cY;
    entry.cS = pContext->cS;
    entry.cP = StatusByte(pContext);
    pDebugger->cStepKind = cKind;
    // Pairs this call with Debugger_After, which does nothing unless a step was begun here.
    pDebugger->bInStep = true;
    if (cKind == kStepInstruction) {
        // llHistoryCount counts all instructions since opening and its remainder is the slot, so
        // the oldest entry is overwritten once the ring is full. The entry goes in before the
        // instruction runs; at a stop the newest entry is thus the instruction before the one at
        // PC.
        pDebugger->aHistory[pDebugger->llHistoryCount % kDebuggerHistorySize] = entry;
        pDebugger->llHistoryCount++;
    }
}

// After a step: watchpoints, finish, the profile.
void Debugger_After(_6502_Context *pContext, void *pUser) {
    Debugger *pDebugger = static_cast<Debugger *>(pUser);
    // Without a begun step there is no start to measure from.
    if (!pDebugger->bInStep) return;
    pDebugger->bInStep = false;
    DebuggerHistoryEntry &entry = pDebugger->current;
    // The processor cycles of the step itself; what passes between steps is counted by the next
    // Debugger_Before.
    const uint64_t llOwn = pContext->llCycle - entry.llCycle;
    DebugProfile *pProfile = pDebugger->pProfile;
    const uint16_t usStepPC = entry.usPC;

    if (pDebugger->cStepKind == kStepInstruction) {
        // The opcode is taken from the record made before the step, so code that overwrites itself
        // is still judged by the instruction that ran.
        const uint8_t cOpcode = entry.aBytes[0];
        const DebugAccess eAccess = DebugOpcode_Of(cOpcode).eAccess;
        // The access table is asked first: for an instruction without a data access the context's
        // address says nothing about this step.
        if (!pDebugger->aWatchpoints.empty() && eAccess != kDebugAccessNone) {
            // The instruction's effective address, as the processor left it.
            const uint16_t usAddress = pContext->usAddress;
            for (const DebuggerWatchpoint &watch : pDebugger->aWatchpoints) {
                // Both ends belong to the range. Only the one effective address is compared, so
                // the pointer bytes fetched by an indirect mode do not set off a watchpoint.
                if (usAddress < watch.usFirst || usAddress > watch.usLast) continue;
                // A read-modify-write instruction counts as both, so INC on a watched address
                // stops a read watchpoint as well as a write one, and is reported as a write.
                const bool bWrites = eAccess == kDebugAccessWrite || eAccess == kDebugAccessModify;
                const bool bReads = eAccess == kDebugAccessRead || eAccess == kDebugAccessModify;
                if (!((bWrites && watch.bWrite) || (bReads && watch.bRead))) continue;
                // The byte written: the write side for a chip register or
                // RAM under ROM, memory for RAM; the byte read: the read side.
                uint8_t cValue = pContext->pMemory[usAddress];
                if (bWrites && _6502_AccessKind(pContext, usAddress) != k6502AccessRam)
                    cValue = pContext->pWriteShadow[usAddress];
                // The access has already happened, so the stop is left for the next instruction
                // step. The text names the instruction and beam position of the access, since PC
                // will have moved on by then.
                pDebugger->ePending = kDebuggerStopWatch;
                pDebugger->lPendingId = watch.lId;
                pDebugger->sPendingText = Format("watchpoint %u: %s $%04X = $%02X by $%04X at %s",
                                                 watch.lId, bWrites ? "write" : "read", usAddress,
                                                 cValue, usStepPC, BeamAt(entry.llClock).c_str());
                // One access makes one stop; further watchpoints over the same address are not
                // looked at.
                break;
            }
        }
        // A return counts only when it leaves S above its value at the "finish". With S=$F0 then,
        // an inner call's RTS comes back to $F0, difference 0, and is passed over; the routine's
        // own RTS leaves $F2, difference 2. The signed byte keeps this right across the wrap from
        // $FF to $01. A watchpoint hit in the same step has precedence.
        if (pDebugger->bFinish && (cOpcode == kDebugOpcodeRts || cOpcode == kDebugOpcodeRti) &&
            int8_t(pContext->cS - pDebugger->cFinishStack) > 0 &&
            pDebugger->ePending == kDebuggerStopNone) {
            pDebugger->ePending = kDebuggerStopFinish;
            pDebugger->sPendingText = Format("finish: returned from $%04X", usStepPC);
        }
        if (pProfile) {
            // aRowOf maps an address to the row of its routine, so the cycles go to the routine
            // that holds the instruction.
            DebugProfileRow &routine = pProfile->aRows[pProfile->aRowOf[usStepPC]];
            routine.llCycles += llOwn;
            routine.llInstructions++;
            // After a JSR the PC stands on the called routine's first instruction, so the call is
            // counted for the callee, while the cycles of the JSR stay with the caller.
            if (cOpcode == kDebugOpcodeJsr)
                pProfile->aRows[pProfile->aRowOf[pContext->usPC]].llCalls++;
        }
    } else if (pProfile) {
        // A stall is charged as waiting to the routine at PC; the cycles of an interrupt step go
        // to the interrupt row, whatever was interrupted.
        if (pDebugger->cStepKind == kStepStall)
            pProfile->aRows[pProfile->aRowOf[usStepPC]].llWaited += llOwn;
        else
            pProfile->aRows[kDebugProfileInterruptRow].llCycles += llOwn;
    }
    // Where the next gap is counted from.
    pDebugger->bStepEnded = true;
    pDebugger->llStepEnd = pContext->llCycle;
    pDebugger->usStepEndPC = pContext->usPC;
    // Kept apart from usStepEndPC: after a jump the two differ, and the gap belongs to the routine
    // that made it.
    pDebugger->usStepRoutinePC = usStepPC;
}

// Walks the display list from the address last written to DLIST and puts one instruction on each
// line. The start comes from the write shadow, because DLIST is set by writing; the instructions
// themselves come from memory.
std::string DisplayList(const Debugger *pDebugger) {
    const uint8_t *pMemory = pDebugger->pContext->pMemory;
    const uint8_t *pShadow = pDebugger->pContext->pWriteShadow;
    uint16_t usAddress = uint16_t(pShadow[kDLISTL] | pShadow[kDLISTH] << 8);
    std::string sText = Format("display list at $%04X (DLIST)\n", usAddress);
    // The counter steps within its 1 KiB block.
    auto next = [](uint16_t usAt) { return uint16_t((usAt & 0xFC00) | ((usAt + 1) & 0x03FF)); };
    // A list whose JMPs form a loop without a JVB would go on for good; after 256 instructions the
    // listing ends.
    for (int i = 0; i < 256; i++) {
        const uint16_t usAt = usAddress;
        const uint8_t cByte = pMemory[usAt];
        // The address steps past the instruction byte here, so the branches below find their
        // operand at usAddress. The step wraps in its block: after $23FF comes $2000.
        usAddress = next(usAddress);
        const uint8_t cMode = cByte & 0x0F;
        std::string sLine = Format("%04X: %02X  ", usAt, cByte);
        if (cMode == 0) {
            // Bits 4 to 6 hold the number of blank lines less one: $70 gives 7 + 1 = 8.
            sLine += Format("blank %d", ((cByte >> 4) & 7) + 1);
            if (cByte & 0x80) sLine += " DLI";
        } else if (cMode == 1) {
            // The low byte comes first, and the high byte is fetched through next() because an
            // operand may itself straddle the end of the block.
            const uint16_t usTarget = uint16_t(pMemory[usAddress] | pMemory[next(usAddress)] << 8);
            sLine += Format("%s $%04X", (cByte & 0x40) ? "JVB" : "JMP", usTarget);
            if (cByte & 0x80) sLine += " DLI";
            sText += sLine + "\n";
            // JVB ($41) ends the list; JMP ($01) goes on at its target, which may lie in another
            // block.
            if (cByte & 0x40) break;
            usAddress = usTarget;
            continue;
        } else {
            sLine += Format("mode %X", cMode);
            if (cByte & 0x40) {
                const uint16_t usScan =
                    uint16_t(pMemory[usAddress] | pMemory[next(usAddress)] << 8);
                // The two address bytes of an LMS must be skipped, or they would be listed as
                // instructions.
                usAddress = next(next(usAddress));
                sLine += Format(" LMS $%04X", usScan);
            }
            if (cByte & 0x80) sLine += " DLI";
            if (cByte & 0x20) sLine += " VSCROL";
            if (cByte & 0x10) sLine += " HSCROL";
        }
        sText += sLine + "\n";
    }
    return sText;
}

// Hex bytes, each with a blank in front so that the result can follow a label directly. The
// address wraps from $FFFF to $0000.
std::string Bytes(const uint8_t *pSide, uint16_t usFirst, uint16_t usCount) {
    std::string sText;
    for (uint16_t i = 0; i < usCount; i++) sText += Format(" %02X", pSide[uint16_t(usFirst + i)]);
    return sText;
}

// Written and read values come from different arrays, because one chip address can stand for one
// register when written and another when read. The counters come from the machine's own state and
// show where the display has got to, which may differ from the DLIST written.
std::string AnticView(const Debugger *pDebugger) {
    const _6502_Context *pContext = pDebugger->pContext;
    const uint8_t *w = pContext->pWriteShadow;
    const uint8_t *r = pContext->pMemory;
    const AtariState *pAtari = pContext->pAtari;
    return Format(
        "written: DMACTL=%02X CHACTL=%02X DLIST=%02X%02X HSCROL=%02X VSCROL=%02X "
        "PMBASE=%02X CHBASE=%02X NMIEN=%02X\n"
        "read:    VCOUNT=%02X PENH=%02X PENV=%02X NMIST=%02X\n"
        "counters: display list $%04X, memory scan $%04X; scan line %u\n",
        w[kDMACTL], w[kCHACTL], w[kDLISTH], w[kDLISTL], w[kHSCROL], w[kVSCROL], w[kPMBASE],
        w[kCHBASE], w[kNMIEN], r[kVCOUNT], r[kPENH], r[kPENV], r[kNMIST],
        pAtari->usDisplayListAddress, pAtari->usScanAddress, pAtari->lScanline);
}

// The written side gives positions, sizes, graphics and colours; collisions, triggers and PAL
// exist on the read side. CONSOL is shown from both, as the two values mean different things.
std::string GtiaView(const Debugger *pDebugger) {
    const uint8_t *w = pDebugger->pContext->pWriteShadow;
    const uint8_t *r = pDebugger->pContext->pMemory;
    std::string sText;
    for (int i = 0; i < 4; i++) {
        sText += Format(
            "player %d: HPOS=%02X SIZE=%02X GRAF=%02X COLPM=%02X   missile %d: HPOS=%02X\n", i,
            w[kHPOSP0 + i], w[kSIZEP0 + i], w[kGRAFP0 + i], w[kCOLPM0 + i], i, w[kHPOSM0 + i]);
    }
    sText += Format("missiles: SIZEM=%02X GRAFM=%02X\n", w[kSIZEM], w[kGRAFM]);
    sText += Format(
        "COLPF0-3=%02X %02X %02X %02X COLBK=%02X PRIOR=%02X VDELAY=%02X GRACTL=%02X "
        "CONSOL=%02X (written)\n",
        w[kCOLPF0], w[kCOLPF1], w[kCOLPF2], w[kCOLPF3], w[kCOLBK], w[kPRIOR], w[kVDELAY],
        w[kGRACTL], w[kCONSOL]);
    sText += "collisions: M0PF-M3PF" + Bytes(r, kM0PF, 4) + "  P0PF-P3PF" + Bytes(r, kP0PF, 4) +
             "\n            M0PL-M3PL" + Bytes(r, kM0PL, 4) + "  P0PL-P3PL" + Bytes(r, kP0PL, 4) +
             "\n";
    sText += "TRIG0-3" + Bytes(r, kTRIG0, 4) +
             Format("  PAL=%02X CONSOL=%02X (read)\n", r[kPAL], r[kCONSOL]);
    return sText;
}

std::string PokeyView(const Debugger *pDebugger) {
    const uint8_t *w = pDebugger->pContext->pWriteShadow;
    const uint8_t *r = pDebugger->pContext->pMemory;
    std::string sText;
    // AUDF and AUDC of a channel are neighbours, so each channel lies two addresses after the
    // last. Channels are numbered from 1 in the text.
    for (int i = 0; i < 4; i++)
        sText += Format("channel %d: AUDF=%02X AUDC=%02X\n", i + 1, w[kAUDF1 + 2 * i],
                        w[kAUDC1 + 2 * i]);
    sText +=
        Format("AUDCTL=%02X IRQEN=%02X SKCTL=%02X (written)\n", w[kAUDCTL], w[kIRQEN], w[kSKCTL]);
    sText += Format("KBCODE=%02X IRQST=%02X SKSTAT=%02X RANDOM=%02X ALLPOT=%02X POT0-7", r[kKBCODE],
                    r[kIRQST], r[kSKSTAT], r[kRANDOM], r[kALLPOT]) +
             Bytes(r, kPOT0, 8) + " (read)\n";
    return sText;
}

// The direction registers share the addresses of the ports, so they cannot be seen in either
// memory array; they are taken from the machine's state.
std::string PiaView(const Debugger *pDebugger) {
    const _6502_Context *pContext = pDebugger->pContext;
    const uint8_t *w = pContext->pWriteShadow;
    const uint8_t *r = pContext->pMemory;
    return Format(
        "PORTA read %02X written %02X direction %02X  PACTL %02X\n"
        "PORTB read %02X written %02X direction %02X  PBCTL %02X\n",
        r[kPORTA], w[kPORTA], pContext->pAtari->cPortADirection, w[kPACTL], r[kPORTB], w[kPORTB],
        pContext->pAtari->cPortBDirection, w[kPBCTL]);
}

// Counts in brackets are the defaults set in Debugger_Command and must be changed together with
// them. The text is printed directly, since Format would cut it at 511 characters.
constexpr const char *kHelp =
    "c                  continue\n"
    "s [N]              step N instructions (1)\n"
    "n                  next: step over a JSR\n"
    "fin                finish: run until this routine returns\n"
    "line N             run to scan line N\n"
    "b ADDR [if COND]   breakpoint (COND: a|x|y|s|p|pc|[ADDR] ==|!=|<|>|<=|>= VALUE)\n"
    "w ADDR[-LAST|:LEN] [r|w|rw]  watchpoint on reads and/or writes (w)\n"
    "del ID|all         delete a breakpoint or watchpoint\n"
    "info               list breakpoints and watchpoints\n"
    "catch brk|jam [off]  stop before BRK / before a halting opcode (jam: on)\n"
    "r [REG VALUE]      registers and flags; set one\n"
    "m ADDR [LEN]       memory dump (64)\n"
    "e ADDR BYTE...     write bytes to memory\n"
    "d [ADDR [N]]       disassemble N instructions (8) from ADDR (PC)\n"
    "hist [N]           the last N instructions executed (16)\n"
    "where              the beam: frame, scan line, cycle\n"
    "sym NAME|ADDR      a symbol's address, an address's name and source line\n"
    "dlist antic gtia pokey pia   views of the display list and the chips\n"
    "trace [off]        a trace line before every instruction, with names\n"
    "q                  quit\n";

}  // namespace

// Ties the debugger to a machine and empties its history. The context, symbols and user pointers
// are kept, not copied, so they must outlive the debugger's use. Breakpoints, switches, the stop
// function and the prompt are not touched here.
void Debugger_Open(Debugger *pDebugger, _6502_Context *pContext, const DebugSymbols *pSymbols,
                   DebuggerOutputFunction pOutput, void *pOutputUser, DebuggerInputFunction pInput,
                   void *pInputUser) {
    pDebugger->pContext = pContext;
    pDebugger->pSymbols = pSymbols;
    pDebugger->pOutput = pOutput;
    pDebugger->pOutputUser = pOutputUser;
    pDebugger->pInput = pInput;
    pDebugger->pInputUser = pInputUser;
    // The ring gets its full size at once, because Debugger_Before writes to slots by index
    // without growing it.
    pDebugger->aHistory.assign(kDebuggerHistorySize, DebuggerHistoryEntry{});
    pDebugger->llHistoryCount = 0;
    pDebugger->current = DebuggerHistoryEntry{};
}

// Stops are handled inside this call: it does not return while the prompt is waiting or the stop
// function is running.
void Debugger_RunFrame(Debugger *pDebugger) {
    AtariStepHooks hooks;
    hooks.pBefore = Debugger_Before;
    hooks.pAfter = Debugger_After;
    hooks.pUser = pDebugger;
    AtariExecuteOneFrameStepped(pDebugger->pContext, hooks);
}

// True when a frame needs the hooks at all. Breakpoints alone do not count, because
// Debugger_Before looks at them only when there is a prompt or a stop function.
bool Debugger_Active(const Debugger *pDebugger) {
    return pDebugger->bInteractive || pDebugger->pStop != nullptr || pDebugger->bTrace ||
           pDebugger->pProfile != nullptr;
}

void Debugger_RequestStop(Debugger *pDebugger) {
    // The end of the input turns bInteractive off; a request has to turn it on again or, with no
    // stop function, it would not be looked at.
    pDebugger->bInteractive = true;
    pDebugger->bStopRequested = true;
}

// Gives one instruction as text without a line end, and its length through pLength, which must not
// be null. Callers step through code by adding that length.
std::string Debugger_DisassembleLine(const Debugger *pDebugger, uint16_t usAddress,
                                     uint16_t *pLength) {
    const uint8_t *pMemory = pDebugger->pContext->pMemory;
    const uint8_t cOpcode = pMemory[usAddress];
    // Both operand bytes are read whatever the instruction's length, with the address wrapped at
    // $FFFF; the mode decides below which of them are used.
    const uint8_t cLo = pMemory[uint16_t(usAddress + 1)];
    const uint8_t cHi = pMemory[uint16_t(usAddress + 2)];
    const uint16_t usWord = uint16_t(cHi << 8 | cLo);
    const DebugOpcode &opcode = DebugOpcode_Of(cOpcode);
    const uint8_t cLength = DebugOpcode_Length(opcode.eMode);
    *pLength = cLength;
    std::string sOperand;
    switch (opcode.eMode) {
    case kDebugImplied: break;
    case kDebugAccumulator: sOperand = "A"; break;
    case kDebugImmediate: sOperand = Format("#$%02X", cLo); break;
    case kDebugZeroPage: sOperand = Format("$%02X", cLo) + OperandName(pDebugger, cLo); break;
    // Indexed zero page operands and the indirect ones through zero page are shown without a
    // symbol name.
    case kDebugZeroPageX: sOperand = Format("$%02X,X", cLo); break;
    case kDebugZeroPageY: sOperand = Format("$%02X,Y", cLo); break;
    case kDebugAbsolute: sOperand = Format("$%04X", usWord) + OperandName(pDebugger, usWord); break;
    case kDebugAbsoluteX:
        sOperand = Format("$%04X,X", usWord) + OperandName(pDebugger, usWord);
        break;
    case kDebugAbsoluteY:
        sOperand = Format("$%04X,Y", usWord) + OperandName(pDebugger, usWord);
        break;
    case kDebugIndirect:
        sOperand = Format("($%04X)", usWord) + OperandName(pDebugger, usWord);
        break;
    case kDebugIndexedIndirect: sOperand = Format("($%02X,X)", cLo); break;
    case kDebugIndirectIndexed: sOperand = Format("($%02X),Y", cLo); break;
    case kDebugRelative: {
        // The signed offset counts from the instruction after the branch. At $2010 an offset of
        // $F0 is -16, so the target is $2012 - 16 = $2002.
        const uint16_t usTarget = uint16_t(usAddress + 2 + int8_t(cLo));
        sOperand = Format("$%04X", usTarget) + OperandName(pDebugger, usTarget);
        break;
    }
    }
    std::string sBytes;
    for (uint8_t i = 0; i < 3; i++)
        sBytes +=
            i < cLength ? Format("%02X ", pMemory[uint16_t(usAddress + i)]) : std::string("   ");
    // The mnemonic must begin at column 16: 4 for the address, 2 blanks, 9 for the bytes, 1 blank.
    // The "hist" command cuts the line there.
    std::string sLine = Format("%04X  %s %s", usAddress, sBytes.c_str(), opcode.pMnemonic);
    if (!sOperand.empty()) sLine += " " + sOperand;
    const DebugSymbols &symbols = SymbolsOf(pDebugger);
    std::string sName = DebugSymbols_Describe(symbols, usAddress);
    const DebugSourceLine *pSource = DebugSymbols_LineAt(symbols, usAddress);
    if (!sName.empty() || pSource) {
        // Comments line up at column 40; a longer line still gets one blank ahead of its
        // semicolon.
        sLine.resize(std::max<size_t>(sLine.size() + 1, 40), ' ');
        sLine += "; " + sName;
        if (pSource)
            sLine += (sName.empty() ? "" : "  ") + symbols.aFiles[pSource->lFile] + ":" +
                     std::to_string(pSource->lLine);
    }
    return sLine;
}

std::string Debugger_Registers(const Debugger *pDebugger) {
    const _6502_Context *pContext = pDebugger->pContext;
    const uint8_t cP = StatusByte(pContext);
    return Format("PC=%04X A=%02X X=%02X Y=%02X S=%02X P=%02X %s  cycle %" PRIu64, pContext->usPC,
                  pContext->cA, pContext->cX, pContext->cY, pContext->cS, cP,
                  FlagLetters(cP).c_str(), pContext->llCycle);
}

std::string Debugger_Beam(const Debugger *pDebugger) {
    const _6502_Context *pContext = pDebugger->pContext;
    // The machine clock and the processor clock are separate counters; the beam is worked out from
    // the machine's.
    return BeamAt(pContext->pAtari->llClock) + Format(" (machine clock %" PRIu64
                                                      ", processor clock %" PRIu64 ")",
                                                      pContext->pAtari->llClock, pContext->llCycle);
}

// Returns copies, oldest first, of at most the entries held. With 5000 instructions run, a ring of
// 4096 and a count of 3, i goes from 4997 to 4999, which are slots 901 to 903.
std::vector<DebuggerHistoryEntry> Debugger_History(const Debugger *pDebugger, size_t lCount) {
    const uint64_t llHave = std::min<uint64_t>(pDebugger->llHistoryCount, kDebuggerHistorySize);
    if (lCount > llHave) lCount = size_t(llHave);
    std::vector<DebuggerHistoryEntry> aEntries;
    for (uint64_t i = pDebugger->llHistoryCount - lCount; i < pDebugger->llHistoryCount; i++)
        aEntries.push_back(pDebugger->aHistory[i % kDebuggerHistorySize]);
    return aEntries;
}

uint32_t Debugger_AddBreakpoint(Debugger *pDebugger, uint16_t usAddress,
                                const DebuggerCondition &condition) {
    DebuggerBreakpoint breakpoint;
    // Breakpoints and watchpoints draw from one counter, so an id names one or the other and
    // Debugger_Delete needs no kind. Deleting does not give an id back.
    breakpoint.lId = pDebugger->lNextId++;
    breakpoint.usAddress = usAddress;
    breakpoint.condition = condition;
    // A second breakpoint at the same address is accepted; both stay in the list and each needs
    // its own delete.
    pDebugger->aBreakpoints.push_back(breakpoint);
    return breakpoint.lId;
}

uint32_t Debugger_AddWatchpoint(Debugger *pDebugger, uint16_t usFirst, uint16_t usLast, bool bRead,
                                bool bWrite) {
    // Refused before an id is taken. Equal ends are fine and watch a single byte.
    if (usLast < usFirst || !(bRead || bWrite)) return 0;
    DebuggerWatchpoint watch;
    watch.lId = pDebugger->lNextId++;
    watch.usFirst = usFirst;
    watch.usLast = usLast;
    watch.bRead = bRead;
    watch.bWrite = bWrite;
    pDebugger->aWatchpoints.push_back(watch);
    return watch.lId;
}

// Commands may delete while the machine is stopped, because Debugger_Before has finished its loop
// over the breakpoints before it calls Stop.
bool Debugger_Delete(Debugger *pDebugger, uint32_t lId) {
    for (auto it = pDebugger->aBreakpoints.begin(); it != pDebugger->aBreakpoints.end(); ++it) {
        if (it->lId == lId) {
            pDebugger->aBreakpoints.erase(it);
            // Erasing makes the iterator invalid, so the loop must be left here.
            return true;
        }
    }
    for (auto it = pDebugger->aWatchpoints.begin(); it != pDebugger->aWatchpoints.end(); ++it) {
        if (it->lId == lId) {
            pDebugger->aWatchpoints.erase(it);
            return true;
        }
    }
    return false;
}

// Splits the text at the comparison and reads one word on each side. *pCondition is written only
// on success; on failure *pError is set.
bool Debugger_ParseCondition(const Debugger *pDebugger, const std::string &sText,
                             DebuggerCondition *pCondition, std::string *pError) {
    // The comparison may stand with or without blanks round it.
    static constexpr struct {
        const char *pText;
        DebuggerCompare eCompare;
    } m_aCompares[] = {{"==", kDebuggerEq}, {"!=", kDebuggerNe}, {"<=", kDebuggerLe},
                       {">=", kDebuggerGe}, {"<", kDebuggerLt},  {">", kDebuggerGt},
                       {"=", kDebuggerEq}};
    // The order of the table matters: two-character signs are tried before one-character ones. In
    // "a<=5" a search for "<" would come first otherwise and leave "=5" as the value.
    for (const auto &compare : m_aCompares) {
        const size_t lAt = sText.find(compare.pText);
        if (lAt == std::string::npos) continue;
        std::vector<std::string> aLeft = Words(sText.substr(0, lAt));
        std::vector<std::string> aRight = Words(sText.substr(lAt + strlen(compare.pText)));
        // Both sides must be exactly one word; anything else drops to the general error below.
        if (aLeft.size() != 1 || aRight.size() != 1) break;
        DebuggerCondition condition;
        condition.bPresent = true;
        condition.eCompare = compare.eCompare;
        const std::string &sLeft = aLeft[0];
        // The length test sends an empty "[]" to the register branch, where it is refused.
        if (sLeft.size() > 2 && sLeft.front() == '[' && sLeft.back() == ']') {
            condition.eOperand = kDebuggerMemory;
            if (!DebugSymbols_ParseAddress(SymbolsOf(pDebugger), sLeft.substr(1, sLeft.size() - 2),
                                           &condition.usAddress, pError))
                return false;
        } else if (!ParseOperand(sLeft, &condition.eOperand)) {
            *pError = "not a register or [address]: " + sLeft;
            return false;
        }
        // The value goes through the same parser as an address, so it is limited to 16 bits.
        uint16_t usValue;
        if (!DebugSymbols_ParseAddress(SymbolsOf(pDebugger), aRight[0], &usValue, pError))
            return false;
        condition.lValue = usValue;
        *pCondition = condition;
        return true;
    }
    *pError = "not a condition: " + sText;
    return false;
}

// Carries out one command line. True means the machine should run on; false keeps it stopped,
// after errors too. Requests to run only set fields in the debugger, which the two hooks act on.
bool Debugger_Command(Debugger *pDebugger, const std::string &sCommandLine) {
    // A control byte means nothing in a command; shown as '?', it cannot cut
    // or break the line an error message quotes it in.
    std::string sLine = sCommandLine;
    for (char &c : sLine) {
        if ((uint8_t(c) < 0x20 && c != '\t') || c == 0x7F) c = '?';
    }
    std::vector<std::string> aWords = Words(sLine);
    // Blank lines and lines that begin with # do nothing, so a command script may hold comments.
    if (aWords.empty() || aWords[0][0] == '#') return false;
    const std::string &sCommand = aWords[0];
    _6502_Context *pContext = pDebugger->pContext;
    const DebugSymbols &symbols = SymbolsOf(pDebugger);
    std::string sError;
    // Reads word i as an address. It leaves its message in sError, so callers follow a false with
    // fail().
    auto address = [&](size_t i, uint16_t *pAddress) {
        if (i >= aWords.size()) {
            sError = "an address is missing";
            return false;
        }
        return DebugSymbols_ParseAddress(symbols, aWords[i], pAddress, &sError);
    };
    // Prints sError and gives false, so "return fail()" reports the error and keeps the machine
    // stopped.
    auto fail = [&]() {
        Print(pDebugger, "error: " + sError + "\n");
        return false;
    };
    uint64_t llNumber;

    if (sCommand == "c" || sCommand == "continue") return true;
    if (sCommand == "s" || sCommand == "step") {
        // Zero is refused because lStepsLeft uses 0 for "no stepping".
        uint64_t llSteps = 1;
        if (aWords.size() > 1 &&
            (!DebugSymbols_ParseNumber(aWords[1], 0xFFFFFFFF, &llSteps) || llSteps == 0)) {
            sError = "not a count: " + aWords[1];
            return fail();
        }
        pDebugger->lStepsLeft = uint32_t(llSteps);
        return true;
    }
    if (sCommand == "n" || sCommand == "next") {
        // A JSR is three bytes long: at $2000 with S=$FD the stop is set for $2003 with S=$FD. Any
        // other instruction is a plain single step.
        if (pContext->pMemory[pContext->usPC] == kDebugOpcodeJsr) {
            pDebugger->bNext = true;
            pDebugger->usNextReturn = uint16_t(pContext->usPC + 3);
            pDebugger->cNextStack = pContext->cS;
        } else {
            pDebugger->lStepsLeft = 1;
        }
        return true;
    }
    if (sCommand == "fin" || sCommand == "finish") {
        // Debugger_After compares S with this value at each RTS and RTI.
        pDebugger->bFinish = true;
        pDebugger->cFinishStack = pContext->cS;
        return true;
    }
    if (sCommand == "line") {
        if (aWords.size() < 2 ||
            !DebugSymbols_ParseNumber(aWords[1], kLinesPerFrame - 1, &llNumber)) {
            sError = "a scan line 0-" + std::to_string(kLinesPerFrame - 1) + " is needed";
            return fail();
        }
        pDebugger->bRunToLine = true;
        pDebugger->lTargetLine = uint32_t(llNumber);
        // False when the beam is on the target line already; Debugger_Before then waits until it
        // has left.
        pDebugger->bLeftLine = pContext->pAtari->lScanline != pDebugger->lTargetLine;
        return true;
    }
    if (sCommand == "trace") {
        // Any word other than "off" turns the trace on. The machine stays stopped; the lines
        // appear when it runs.
        pDebugger->bTrace = !(aWords.size() > 1 && aWords[1] == "off");
        return false;
    }
    if (sCommand == "q" || sCommand == "quit") {
        pDebugger->bQuit = true;
        // With no stop function, the rest of the frame then runs without further prompts.
        pDebugger->bInteractive = false;
        return true;
    }
    if (sCommand == "help" || sCommand == "h" || sCommand == "?") {
        Print(pDebugger, kHelp);
        return false;
    }
    if (sCommand == "b" || sCommand == "break") {
        uint16_t usAddress;
        if (!address(1, &usAddress)) return fail();
        DebuggerCondition condition;
        if (aWords.size() > 2) {
            if (aWords[2] != "if") {
                sError = "after the address: if CONDITION";
                return fail();
            }
            // The condition is cut from the line and not put together from the words, so "x==5"
            // and "x == 5" both reach the parser whole.
            const size_t lIf = sLine.find(" if ");
            if (lIf == std::string::npos ||
                !Debugger_ParseCondition(pDebugger, sLine.substr(lIf + 4), &condition, &sError))
                return fail();
        }
        const uint32_t lId = Debugger_AddBreakpoint(pDebugger, usAddress, condition);
        Print(pDebugger, Format("breakpoint %u at $%04X\n", lId, usAddress));
        return false;
    }
    if (sCommand == "w" || sCommand == "watch") {
        if (aWords.size() < 2) {
            sError = "an address or range is missing";
            return fail();
        }
        const std::string &sRange = aWords[1];
        uint16_t usFirst, usLast;
        const size_t lColon = sRange.find(':');
        // The search starts at the second character, so a leading dash is not taken for the sign
        // between two addresses.
        const size_t lDash = sRange.find('-', 1);
        if (lColon != std::string::npos) {
            if (!DebugSymbols_ParseAddress(symbols, sRange.substr(0, lColon), &usFirst, &sError))
                return fail();
            // The range may reach the top of memory but not pass it: from $FFF0 a length of 16
            // gives $FFFF as the last address, while 17 is refused. The last address is inside the
            // range, hence the minus 1.
            if (!DebugSymbols_ParseNumber(sRange.substr(lColon + 1), 0x10000, &llNumber) ||
                llNumber == 0 || usFirst + llNumber > 0x10000) {
                sError = "not a length: " + sRange.substr(lColon + 1);
                return fail();
            }
            usLast = uint16_t(usFirst + llNumber - 1);
        } else if (lDash != std::string::npos && sRange.find('-', lDash + 1) == std::string::npos &&
                   DebugSymbols_ParseAddress(symbols, sRange.substr(0, lDash), &usFirst, &sError) &&
                   DebugSymbols_ParseAddress(symbols, sRange.substr(lDash + 1), &usLast, &sError)) {
            // FIRST-LAST
        } else {
            // The whole word as one address. A word with a dash that did not read as two addresses
            // comes here too, so a name that contains a dash still gets its try.
            if (!DebugSymbols_ParseAddress(symbols, sRange, &usFirst, &sError)) return fail();
            usLast = usFirst;
        }
        // Writes alone are watched unless a third word says otherwise; that word then sets both
        // kinds by the letters in it.
        bool bRead = false, bWrite = true;
        if (aWords.size() > 2) {
            bRead = aWords[2].find('r') != std::string::npos;
            bWrite = aWords[2].find('w') != std::string::npos;
        }
        const uint32_t lId = Debugger_AddWatchpoint(pDebugger, usFirst, usLast, bRead, bWrite);
        if (lId == 0) {
            sError = "an empty range, or neither r nor w";
            return fail();
        }
        Print(pDebugger, Format("watchpoint %u on $%04X-$%04X (%s%s)\n", lId, usFirst, usLast,
                                bRead ? "r" : "", bWrite ? "w" : ""));
        return false;
    }
    if (sCommand == "del" || sCommand == "delete") {
        if (aWords.size() > 1 && aWords[1] == "all") {
            pDebugger->aBreakpoints.clear();
            pDebugger->aWatchpoints.clear();
            return false;
        }
        // The count and the number are checked first, so Debugger_Delete sees only an id that was
        // read properly.
        if (aWords.size() < 2 || !DebugSymbols_ParseNumber(aWords[1], 0xFFFFFFFF, &llNumber) ||
            !Debugger_Delete(pDebugger, uint32_t(llNumber))) {
            sError = "no such breakpoint or watchpoint";
            return fail();
        }
        return false;
    }
    if (sCommand == "info") {
        for (const DebuggerBreakpoint &breakpoint : pDebugger->aBreakpoints) {
            Print(pDebugger,
                  Format("%u: break $%04X%s, %" PRIu64 " hits\n", breakpoint.lId,
                         breakpoint.usAddress,
                         breakpoint.condition.bPresent ? " (conditional)" : "", breakpoint.llHits));
        }
        for (const DebuggerWatchpoint &watch : pDebugger->aWatchpoints) {
            Print(pDebugger, Format("%u: watch $%04X-$%04X %s%s\n", watch.lId, watch.usFirst,
                                    watch.usLast, watch.bRead ? "r" : "", watch.bWrite ? "w" : ""));
        }
        Print(pDebugger, Format("catch brk %s, jam %s\n", pDebugger->bCatchBrk ? "on" : "off",
                                pDebugger->bCatchJam ? "on" : "off"));
        return false;
    }
    if (sCommand == "catch") {
        // Without "off" the switch is turned on; "catch" does not toggle.
        const bool bOn = !(aWords.size() > 2 && aWords[2] == "off");
        if (aWords.size() > 1 && aWords[1] == "brk") {
            pDebugger->bCatchBrk = bOn;
        } else if (aWords.size() > 1 && aWords[1] == "jam") {
            pDebugger->bCatchJam = bOn;
        } else {
            sError = "catch brk or catch jam";
            return fail();
        }
        return false;
    }
    if (sCommand == "r" || sCommand == "regs") {
        // Only exactly three words set a register; any other number just prints them.
        if (aWords.size() == 3) {
            DebuggerOperand eOperand;
            uint16_t usValue;
            // P can be tested in a condition but not set here, because the flags are held in
            // separate fields.
            if (!ParseOperand(aWords[1], &eOperand) || eOperand == kDebuggerP) {
                sError = "not a register (a x y s pc): " + aWords[1];
                return fail();
            }
            if (!address(2, &usValue)) return fail();
            if (eOperand != kDebuggerPC && usValue > 0xFF) {
                sError = "a byte is needed";
                return fail();
            }
            switch (eOperand) {
            case kDebuggerA: pContext->cA = uint8_t(usValue); break;
            case kDebuggerX: pContext->cX = uint8_t(usValue); break;
            case kDebuggerY: pContext->cY = uint8_t(usValue); break;
            case kDebuggerS: pContext->cS = uint8_t(usValue); break;
            // Takes effect at once when given at a stop, since Debugger_Before reads PC again
            // after Stop returns.
            case kDebuggerPC: pContext->usPC = usValue; break;
            default: break;
            }
        }
        Print(pDebugger, Debugger_Registers(pDebugger) + "\n");
        return false;
    }
    if (sCommand == "m" || sCommand == "mem") {
        uint16_t usAddress;
        if (!address(1, &usAddress)) return fail();
        uint64_t llLength = 64;
        if (aWords.size() > 2 &&
            (!DebugSymbols_ParseNumber(aWords[2], 0x10000, &llLength) || llLength == 0)) {
            sError = "not a length: " + aWords[2];
            return fail();
        }
        // Sixteen bytes to a row, the last one shorter: a length of 70 gives four full rows and
        // one of 6. Addresses wrap past $FFFF.
        for (uint64_t i = 0; i < llLength; i += 16) {
            const uint16_t usRow = uint16_t(usAddress + i);
            const uint16_t usCount = uint16_t(std::min<uint64_t>(16, llLength - i));
            Print(pDebugger,
                  Format("$%04X:", usRow) + Bytes(pContext->pMemory, usRow, usCount) + "\n");
        }
        return false;
    }
    if (sCommand == "e" || sCommand == "edit") {
        uint16_t usAddress;
        if (!address(1, &usAddress)) return fail();
        if (aWords.size() < 3) {
            sError = "bytes are missing";
            return fail();
        }
        // All bytes are read before the first is stored, so a mistake in the list leaves memory
        // unchanged.
        std::vector<uint8_t> aBytes;
        for (size_t i = 2; i < aWords.size(); i++) {
            if (!DebugSymbols_ParseNumber(aWords[i], 0xFF, &llNumber)) {
                sError = "not a byte: " + aWords[i];
                return fail();
            }
            aBytes.push_back(uint8_t(llNumber));
        }
        // Stores directly into the memory array, so a chip register's address gets a new read
        // value but the chip sees no write.
        for (size_t i = 0; i < aBytes.size(); i++)
            pContext->pMemory[uint16_t(usAddress + i)] = aBytes[i];
        return false;
    }
    if (sCommand == "d" || sCommand == "dis") {
        uint16_t usAddress = pContext->usPC;
        if (aWords.size() > 1 && !address(1, &usAddress)) return fail();
        uint64_t llCount = 8;
        if (aWords.size() > 2 &&
            (!DebugSymbols_ParseNumber(aWords[2], 10000, &llCount) || llCount == 0)) {
            sError = "not a count: " + aWords[2];
            return fail();
        }
        for (uint64_t i = 0; i < llCount; i++) {
            uint16_t usLength;
            Print(pDebugger, Debugger_DisassembleLine(pDebugger, usAddress, &usLength) + "\n");
            // Decoding depends on the start: an address in the middle of an instruction lists its
            // operand bytes as opcodes.
            usAddress = uint16_t(usAddress + usLength);
        }
        return false;
    }
    if (sCommand == "hist") {
        uint64_t llCount = 16;
        if (aWords.size() > 1 &&
            !DebugSymbols_ParseNumber(aWords[1], kDebuggerHistorySize, &llCount)) {
            sError = "a count up to " + std::to_string(kDebuggerHistorySize) + " is needed";
            return fail();
        }
        // A count of 0 is accepted and prints nothing; a count above the entries held gives all of
        // them.
        for (const DebuggerHistoryEntry &entry : Debugger_History(pDebugger, size_t(llCount))) {
            uint16_t usLength;
            std::string sLineText = HistoryLine(pDebugger, entry);
            // The mnemonic and operand are decoded from memory as it is now, while the byte column
            // comes from the entry. The two can differ where the code has changed since it ran.
            std::string sCode = Debugger_DisassembleLine(pDebugger, entry.usPC, &usLength);
            Print(pDebugger, sLineText + "  " + sCode.substr(16) + "\n");
        }
        return false;
    }
    if (sCommand == "where") {
        Print(pDebugger, Debugger_Beam(pDebugger) + "\n");
        return false;
    }
    if (sCommand == "sym") {
        uint16_t usAddress;
        if (!address(1, &usAddress)) return fail();
        std::string sName = DebugSymbols_Describe(symbols, usAddress);
        // The name and the source line are looked up separately, so either can appear without the
        // other.
        const DebugSourceLine *pSource = DebugSymbols_LineAt(symbols, usAddress);
        std::string sText = Format("$%04X", usAddress);
        if (!sName.empty()) sText += " " + sName;
        if (pSource)
            sText += " " + symbols.aFiles[pSource->lFile] + ":" + std::to_string(pSource->lLine);
        Print(pDebugger, sText + "\n");
        return false;
    }
    if (sCommand == "dlist") {
        Print(pDebugger, DisplayList(pDebugger));
        return false;
    }
    if (sCommand == "antic") {
        Print(pDebugger, AnticView(pDebugger));
        return false;
    }
    if (sCommand == "gtia") {
        Print(pDebugger, GtiaView(pDebugger));
        return false;
    }
    if (sCommand == "pokey") {
        Print(pDebugger, PokeyView(pDebugger));
        return false;
    }
    if (sCommand == "pia") {
        Print(pDebugger, PiaView(pDebugger));
        return false;
    }
    sError = "unknown command " + sCommand + " (help lists them)";
    return fail();
}
