/* The debugger as C functions, for a library that wraps the machine: one
 * debugger per machine, breakpoints and watchpoints set and cleared by
 * address, stops handed to a function of the caller's (called from inside
 * the frame, before the instruction at PC runs; the machine goes on when it
 * returns), single steps, and the history read back.
 *
 * Typical use, on a machine the caller opened (machine/atari.h):
 *
 *   KorvexDebugger *pDebugger = KorvexDebugger_Open(pContext);
 *   KorvexDebugger_SetStopFunction(pDebugger, OnStop, pUser);
 *   KorvexDebugger_SetBreakpoint(pDebugger, 0x2000);
 *   KorvexDebugger_RunFrame(pDebugger);       // in place of AtariExecuteOneFrame
 *   ...
 *   KorvexDebugger_Close(pDebugger);          // before the machine is closed
 *
 * In the stop function the caller may read the machine, call
 * KorvexDebugger_Step to stop again after N instructions, run any command
 * with KorvexDebugger_Command, and read the history. Nothing here is
 * shared between debuggers: machines in one process are debugged apart. */
#ifndef KORVEX_DEBUG_DEBUG_API_H
#define KORVEX_DEBUG_DEBUG_API_H

#include <stddef.h>
#include <stdint.h>

#ifdef __cplusplus
struct _6502_Context;
extern "C" {
#else
typedef struct _6502_Context _6502_Context;
#endif

typedef struct KorvexDebugger KorvexDebugger;

/* Why the machine stopped: the values of DebuggerStop (debug/debugger.h). */
typedef void (*KorvexDebuggerStopFunction)(void *pUser, int lWhy);

/* One executed instruction: where, when (processor and machine clocks as it
 * began), its bytes, and the registers before it ran. */
typedef struct {
    uint64_t llCycle;
    uint64_t llClock;
    uint16_t usPC;
    uint8_t aBytes[3];
    uint8_t cA, cX, cY, cS, cP;
} KorvexDebuggerHistoryEntry;

KorvexDebugger *KorvexDebugger_Open(struct _6502_Context *pContext);
void KorvexDebugger_Close(KorvexDebugger *pDebugger);
/* Reads a symbol file (ld65 -Ln or --dbgfile, MADS -t); 0 when refused. */
int KorvexDebugger_LoadSymbols(KorvexDebugger *pDebugger, const char *pPath);
void KorvexDebugger_SetStopFunction(KorvexDebugger *pDebugger, KorvexDebuggerStopFunction pStop,
                                    void *pUser);
/* Where the text of commands goes (null: nowhere). */
void KorvexDebugger_SetOutput(KorvexDebugger *pDebugger, void (*pOutput)(void *, const char *),
                              void *pUser);

/* Returns the id (never 0). */
uint32_t KorvexDebugger_SetBreakpoint(KorvexDebugger *pDebugger, uint16_t usAddress);
/* A watchpoint on reads and/or writes of usFirst..usLast; 0 when refused. */
uint32_t KorvexDebugger_SetWatchpoint(KorvexDebugger *pDebugger, uint16_t usFirst, uint16_t usLast,
                                      int bRead, int bWrite);
/* 0 when there is no such id. */
int KorvexDebugger_Clear(KorvexDebugger *pDebugger, uint32_t lId);

/* Stop before the next instruction / after lCount more instructions. */
void KorvexDebugger_RequestStop(KorvexDebugger *pDebugger);
void KorvexDebugger_Step(KorvexDebugger *pDebugger, uint32_t lCount);
/* A command line as the front ends take it; 1 when it resumes the machine. */
int KorvexDebugger_Command(KorvexDebugger *pDebugger, const char *pLine);

/* One frame under the debugger. */
void KorvexDebugger_RunFrame(KorvexDebugger *pDebugger);

/* Copies the last lCount instructions executed (at most the ring's 4096),
 * oldest first, into pEntries; returns how many. */
size_t KorvexDebugger_History(const KorvexDebugger *pDebugger, KorvexDebuggerHistoryEntry *pEntries,
                              size_t lCount);

#ifdef __cplusplus
}
#endif

#endif
