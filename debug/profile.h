// The profiler: where the processor's cycles go, per routine.
//
// Fed by the debugger's run loop (debug/debugger.h) after every step. A
// routine is the symbol a PC lies in (DebugSymbols_RoutineOf) or, without
// one, its 256-byte block ($C000-$C0FF). Per routine: the cycles of its own
// instructions, the cycles taken from the processor while it ran (ANTIC's
// display-list, screen and player fetches and the refresh cycles, stolen
// between its instructions), the cycles it waited on WSYNC, its
// instructions, and its calls (JSRs to its entry or into it). An interrupt
// entry's 7 cycles are a row of their own.
#ifndef KORVEX_DEBUG_PROFILE_H
#define KORVEX_DEBUG_PROFILE_H

#include <cstdint>
#include <string>
#include <vector>

#include "debug/symbols.h"

struct DebugProfileRow {
    uint64_t llCycles = 0;  // its instructions' own cycles
    uint64_t llStolen = 0;  // taken by the display between them
    uint64_t llWaited = 0;  // held by WSYNC
    uint64_t llInstructions = 0;
    uint64_t llCalls = 0;
};

// Row kInterruptRow is the interrupts' entries; the others are routines.
struct DebugProfile {
    std::vector<uint32_t> aRowOf;  // 65 536: the row of each address
    std::vector<std::string> aNames;
    std::vector<DebugProfileRow> aRows;
};
constexpr uint32_t kDebugProfileInterruptRow = 0;

// Lays out the rows for the symbols (empty: 256-byte blocks).
void DebugProfile_Open(DebugProfile *pProfile, const DebugSymbols &symbols);
// The table, sorted by cycles (own + stolen + waited), most first.
std::string DebugProfile_Table(const DebugProfile &profile);

#endif
