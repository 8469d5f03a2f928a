// The profiler's rows and its table (debug/profile.h); the counting is in
// debug/debugger.cpp's after-step check.
#include "debug/profile.h"

#include <algorithm>
#include <cinttypes>
#include <cstdio>
#include <map>

// Builds the map from address to routine that a profile is counted against, then prints the
// counts. DebugProfile_Open gives each of the 65 536 addresses a row number in aRowOf; counts go
// into aRows, and DebugProfile_Table reads them back. aNames and aRows grow in step, so one index
// serves both, with row 0 kept for interrupt entries. Open has to run before counting, and running
// it again clears the counts.
void DebugProfile_Open(DebugProfile *pProfile, const DebugSymbols &symbols) {
    pProfile->aRowOf.assign(0x10000, 0);
    pProfile->aNames.assign(1, "(interrupt entry)");
    pProfile->aRows.assign(1, DebugProfileRow{});
    // Keyed by name, so addresses that give the same name share a row: without symbols $C012 and
    // $C0FE both give "$C000-$C0FF". Row 0's name is not entered here, so no address maps to it.
    std::map<std::string, uint32_t> rowByName;
    for (uint32_t lAddress = 0; lAddress < 0x10000; lAddress++) {
        std::string sName;
        if (const DebugSymbol *pRoutine = DebugSymbols_RoutineOf(symbols, uint16_t(lAddress))) {
            sName = pRoutine->sName;
        } else {
            char aBlock[16];
            snprintf(aBlock, sizeof aBlock, "$%04X-$%04X", lAddress & 0xFF00, lAddress | 0xFF);
            sName = aBlock;
        }
        auto it = rowByName.find(sName);
        if (it == rowByName.end()) {
            it = rowByName.emplace(sName, uint32_t(pProfile->aNames.size())).first;
            pProfile->aNames.push_back(sName);
            pProfile->aRows.emplace_back();
        }
        pProfile->aRowOf[lAddress] = it->second;
    }
}

std::string DebugProfile_Table(const DebugProfile &profile) {
    std::vector<uint32_t> aOrder;
    uint64_t llTotal = 0;
    for (uint32_t i = 0; i < profile.aRows.size(); i++) {
        const DebugProfileRow &row = profile.aRows[i];
        if (row.llCycles + row.llStolen + row.llWaited + row.llCalls == 0) continue;
        aOrder.push_back(i);
        llTotal += row.llCycles + row.llStolen + row.llWaited;
    }
    auto total = [&](uint32_t i) {
        const DebugProfileRow &row = profile.aRows[i];
        return row.llCycles + row.llStolen + row.llWaited;
    };
    // Stable, so rows with equal totals stay in row order, which follows their lowest addresses.
    std::stable_sort(aOrder.begin(), aOrder.end(),
                     [&](uint32_t a, uint32_t b) { return total(a) > total(b); });
    std::string sTable;
    char aLine[256];
    snprintf(aLine, sizeof aLine, "%12s %6s %12s %12s %12s %10s %10s  %s\n", "total", "%", "cycles",
             "stolen", "wsync", "instrs", "calls", "routine");
    sTable += aLine;
    for (uint32_t i : aOrder) {
        const DebugProfileRow &row = profile.aRows[i];
        // A row with calls but no cycles is still listed, so the total can be 0 and must not be
        // divided by.
        const double dShare = llTotal ? 100.0 * double(total(i)) / double(llTotal) : 0.0;
        snprintf(aLine, sizeof aLine,
                 "%12" PRIu64 " %6.2f %12" PRIu64 " %12" PRIu64 " %12" PRIu64 " %10" PRIu64
                 " %10" PRIu64 "  %s\n",
                 total(i), dShare, row.llCycles, row.llStolen, row.llWaited, row.llInstructions,
                 row.llCalls, profile.aNames[i].c_str());
        sTable += aLine;
    }
    snprintf(aLine, sizeof aLine, "%12" PRIu64 " %6.2f  all\n", llTotal, llTotal ? 100.0 : 0.0);
    sTable += aLine;
    return sTable;
}
