// The debugger's C functions (debug/debug_api.h) over debug/debugger.h.
#include "debug/debug_api.h"

#include <string>

#include "debug/debugger.h"

// Puts a C interface over one debugger and its symbol table, both held in a single heap object
// behind an opaque handle. Opening wires the inner debugger to that object: its symbol pointer and
// the user pointer of its stop callback both point back into it, so the object must not be copied
// or moved. A stop inside a frame arrives in OnStop, which passes it to the caller's function, and
// the machine goes on when that returns.
struct KorvexDebugger {
    DebugSymbols symbols;
    Debugger debugger;
    KorvexDebuggerStopFunction pStop = nullptr;
    void *pStopUser = nullptr;
};

namespace {

void OnStop(void *pUser, DebuggerStop eWhy) {
    KorvexDebugger *pDebugger = static_cast<KorvexDebugger *>(pUser);
    // Until the caller sets a function, a stop just prints its text and the machine goes on.
    if (pDebugger->pStop) pDebugger->pStop(pDebugger->pStopUser, int(eWhy));
}

}  // namespace

extern "C" {

KorvexDebugger *KorvexDebugger_Open(_6502_Context *pContext) {
    KorvexDebugger *pDebugger = new KorvexDebugger;
    // No input function is needed: with pStop set, Stop returns after the callback and does not
    // reach its command loop.
    Debugger_Open(&pDebugger->debugger, pContext, &pDebugger->symbols, nullptr, nullptr, nullptr,
                  nullptr);
    pDebugger->debugger.pStop = OnStop;
    pDebugger->debugger.pStopUser = pDebugger;
    return pDebugger;
}

void KorvexDebugger_Close(KorvexDebugger *pDebugger) { delete pDebugger; }

int KorvexDebugger_LoadSymbols(KorvexDebugger *pDebugger, const char *pPath) {
    std::string sError;
    // The reason for a refusal stays in sError and ends with this call; the caller learns only
    // success or failure.
    return DebugSymbols_Load(&pDebugger->symbols, pPath, &sError) ? 1 : 0;
}

void KorvexDebugger_SetStopFunction(KorvexDebugger *pDebugger, KorvexDebuggerStopFunction pStop,
                                    void *pUser) {
    pDebugger->pStop = pStop;
    pDebugger->pStopUser = pUser;
}

void KorvexDebugger_SetOutput(KorvexDebugger *pDebugger, void (*pOutput)(void *, const char *),
                              void *pUser) {
    pDebugger->debugger.pOutput = pOutput;
    pDebugger->debugger.pOutputUser = pUser;
}

uint32_t KorvexDebugger_SetBreakpoint(KorvexDebugger *pDebugger, uint16_t usAddress) {
    return Debugger_AddBreakpoint(&pDebugger->debugger, usAddress, DebuggerCondition{});
}

uint32_t KorvexDebugger_SetWatchpoint(KorvexDebugger *pDebugger, uint16_t usFirst, uint16_t usLast,
                                      int bRead, int bWrite) {
    return Debugger_AddWatchpoint(&pDebugger->debugger, usFirst, usLast, bRead != 0, bWrite != 0);
}

int KorvexDebugger_Clear(KorvexDebugger *pDebugger, uint32_t lId) {
    return Debugger_Delete(&pDebugger->debugger, lId) ? 1 : 0;
}

void KorvexDebugger_RequestStop(KorvexDebugger *pDebugger) {
    Debugger_RequestStop(&pDebugger->debugger);
}

void KorvexDebugger_Step(KorvexDebugger *pDebugger, uint32_t lCount) {
    // Set from inside the stop function, 1 runs the instruction at PC and stops before the next; 0
    // drops a count still running.
    pDebugger->debugger.lStepsLeft = lCount;
}

int KorvexDebugger_Command(KorvexDebugger *pDebugger, const char *pLine) {
    return Debugger_Command(&pDebugger->debugger, pLine) ? 1 : 0;
}

void KorvexDebugger_RunFrame(KorvexDebugger *pDebugger) { Debugger_RunFrame(&pDebugger->debugger); }

size_t KorvexDebugger_History(const KorvexDebugger *pDebugger, KorvexDebuggerHistoryEntry *pEntries,
                              size_t lCount) {
    const std::vector<DebuggerHistoryEntry> aHistory =
        Debugger_History(&pDebugger->debugger, lCount);
    // pEntries needs room for the smaller of lCount and the ring's size, the most that
    // Debugger_History returns.
    for (size_t i = 0; i < aHistory.size(); i++) {
        const DebuggerHistoryEntry &entry = aHistory[i];
        KorvexDebuggerHistoryEntry &out = pEntries[i];
        out.llCycle = entry.llCycle;
        out.llClock = entry.llClock;
        out.usPC = entry.usPC;
        for (int j = 0; j < 3; j++) out.aBytes[j] = entry.aBytes[j];
        out.cA = entry.cA;
        out.cX = entry.cX;
        out.cY = entry.cY;
        out.cS = entry.cS;
        out.cP = entry.cP;
    }
    return aHistory.size();
}

}  // extern "C"
