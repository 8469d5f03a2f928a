// The debugger: breakpoints, watchpoints, stepping, history and views of the
// chips, over the machine's stepped frame (machine/atari.h,
// AtariExecuteOneFrameStepped). Both front ends run the same commands; the
// README lists them.
//
// Cost: none while no debugger is attached, since the front end then runs
// the fast frame. Attached, each frame runs cycle by cycle with the checks
// before and after every step (Debugger_RunFrame); the machine runs exactly
// as the fast frame runs it.
//
// Stops happen inside the frame, before the instruction at PC runs (a
// watchpoint: right after the instruction that made the access, before the
// next). At a stop the debugger reads commands from its input until one
// resumes the machine (c, s, n, fin, line, q); at the end of its input it
// stops no more. Everything it shows is read without side effects: memory
// from the read side (pMemory), a chip register's read side as it was last
// latched and its write side (pWriteShadow) as the program last wrote it;
// no access function runs.
#ifndef KORVEX_DEBUG_DEBUGGER_H
#define KORVEX_DEBUG_DEBUGGER_H

#include <cstdint>
#include <string>
#include <vector>

#include "cpu/6502.h"
#include "debug/profile.h"
#include "debug/symbols.h"

// Where the debugger's text goes, and where its commands come from (one line
// each, no line break; false at the end of the input).
typedef void (*DebuggerOutputFunction)(void *pUser, const char *pText);
typedef bool (*DebuggerInputFunction)(void *pUser, std::string *pLine);

// A condition on a register or a memory byte: "a == $10", "[$0600] != 0".
enum DebuggerOperand : uint8_t {
    kDebuggerA,
    kDebuggerX,
    kDebuggerY,
    kDebuggerS,
    kDebuggerP,
    kDebuggerPC,
    kDebuggerMemory
};
enum DebuggerCompare : uint8_t {
    kDebuggerEq,
    kDebuggerNe,
    kDebuggerLt,
    kDebuggerGt,
    kDebuggerLe,
    kDebuggerGe
};
struct DebuggerCondition {
    bool bPresent = false;
    DebuggerOperand eOperand = kDebuggerA;
    uint16_t usAddress = 0;  // kDebuggerMemory
    DebuggerCompare eCompare = kDebuggerEq;
    uint32_t lValue = 0;
};

struct DebuggerBreakpoint {
    uint32_t lId = 0;
    uint16_t usAddress = 0;
    DebuggerCondition condition;
    uint64_t llHits = 0;
};

struct DebuggerWatchpoint {
    uint32_t lId = 0;
    uint16_t usFirst = 0;
    uint16_t usLast = 0;
    bool bRead = false;
    bool bWrite = false;
};

// One executed instruction, as the history keeps it.
struct DebuggerHistoryEntry {
    uint64_t llCycle = 0;  // processor clock as it began
    uint64_t llClock = 0;  // machine clock as it began
    uint16_t usPC = 0;
    uint8_t aBytes[3] = {};
    uint8_t cA = 0, cX = 0, cY = 0, cS = 0, cP = 0;
};

// Why the machine stopped.
enum DebuggerStop : uint8_t {
    kDebuggerStopNone,
    kDebuggerStopRequest,  // attached with --debug, the Pause key, Debugger_RequestStop
    kDebuggerStopStep,
    kDebuggerStopNext,
    kDebuggerStopFinish,
    kDebuggerStopBreakpoint,
    kDebuggerStopWatch,
    kDebuggerStopBrk,
    kDebuggerStopJam,
    kDebuggerStopLine,
};

// At a stop, in place of the command loop (for a program that drives the
// debugger through its C functions): returns when the machine may go on.
typedef void (*DebuggerStopFunction)(void *pUser, DebuggerStop eWhy);

constexpr size_t kDebuggerHistorySize = 4096;

struct Debugger {
    _6502_Context *pContext = nullptr;
    const DebugSymbols *pSymbols = nullptr;
    DebuggerOutputFunction pOutput = nullptr;
    void *pOutputUser = nullptr;
    DebuggerInputFunction pInput = nullptr;
    void *pInputUser = nullptr;
    const char *pPrompt = nullptr;  // printed before each command read (a terminal's)
    DebuggerStopFunction pStop = nullptr;
    void *pStopUser = nullptr;

    std::vector<DebuggerBreakpoint> aBreakpoints;
    std::vector<DebuggerWatchpoint> aWatchpoints;
    uint32_t lNextId = 1;
    bool bCatchBrk = false;
    bool bCatchJam = true;
    bool bTrace = false;  // a trace line before every instruction, with names

    // What the next stop waits for.
    bool bInteractive = true;  // false once the input ended: no more stops
    bool bStopRequested = false;
    uint32_t lStepsLeft = 0;
    bool bNext = false;
    uint16_t usNextReturn = 0;
    uint8_t cNextStack = 0;
    bool bFinish = false;
    uint8_t cFinishStack = 0;
    bool bRunToLine = false;
    uint32_t lTargetLine = 0;
    bool bLeftLine = false;
    bool bQuit = false;

    // Set by the after-step check, taken by the next before-step check.
    DebuggerStop ePending = kDebuggerStopNone;
    std::string sPendingText;
    uint32_t lPendingId = 0;

    // The step running: its start, for the history and the profile.
    bool bInStep = false;
    DebuggerHistoryEntry current;
    uint8_t cStepKind = 0;
    // The last step's end: the gap to the next step is cycles taken from
    // the processor (the profile's stolen cycles).
    bool bStepEnded = false;
    uint64_t llStepEnd = 0;
    uint16_t usStepEndPC = 0;
    uint16_t usStepRoutinePC = 0;

    std::vector<DebuggerHistoryEntry> aHistory;  // ring of kDebuggerHistorySize
    uint64_t llHistoryCount = 0;

    DebugProfile *pProfile = nullptr;
};

// Attaches a debugger to the machine (it keeps the symbols' address, which
// must outlive it). Commands go to pOutput; pInput supplies them at a stop.
void Debugger_Open(Debugger *pDebugger, _6502_Context *pContext, const DebugSymbols *pSymbols,
                   DebuggerOutputFunction pOutput, void *pOutputUser, DebuggerInputFunction pInput,
                   void *pInputUser);

// One frame under the debugger (and the profiler, when one is set).
void Debugger_RunFrame(Debugger *pDebugger);
// Whether frames still need the debugger's run loop: it can stop, it
// traces, or a profile is kept. When not, the front end may run the fast frame.
bool Debugger_Active(const Debugger *pDebugger);

// Stop before the next instruction (the Pause key, --debug at the start).
void Debugger_RequestStop(Debugger *pDebugger);

// Runs one command line; returns true when it resumes the machine. Its
// output goes to the output function.
bool Debugger_Command(Debugger *pDebugger, const std::string &sLine);

// The pieces the commands show, for other front ends.
std::string Debugger_DisassembleLine(const Debugger *pDebugger, uint16_t usAddress,
                                     uint16_t *pLength);
std::string Debugger_Registers(const Debugger *pDebugger);
std::string Debugger_Beam(const Debugger *pDebugger);
// The last lCount instructions executed, oldest first.
std::vector<DebuggerHistoryEntry> Debugger_History(const Debugger *pDebugger, size_t lCount);

// Breakpoints and watchpoints by hand; each returns its id (0: refused).
uint32_t Debugger_AddBreakpoint(Debugger *pDebugger, uint16_t usAddress,
                                const DebuggerCondition &condition);
uint32_t Debugger_AddWatchpoint(Debugger *pDebugger, uint16_t usFirst, uint16_t usLast, bool bRead,
                                bool bWrite);
bool Debugger_Delete(Debugger *pDebugger, uint32_t lId);

// Parses "REG OP VALUE" or "[ADDR] OP VALUE" (OP: == != < > <= >=).
bool Debugger_ParseCondition(const Debugger *pDebugger, const std::string &sText,
                             DebuggerCondition *pCondition, std::string *pError);

#endif
