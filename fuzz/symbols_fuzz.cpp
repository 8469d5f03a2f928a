// Fuzz target: a symbol file (ld65's label file or debug information, a
// MADS label table: the parser tells them apart by content), then each of
// its first lines as an address expression against the symbols read.
//
// Properties: a refused file adds nothing; every source line names a file
// that was read; every symbol's name, parsed as an address expression,
// gives an address (its own, or that of an earlier symbol of the same
// name); the lookups of every address stay inside the tables.
#include <cstdint>
#include <cstdlib>
#include <string>

#include "debug/symbols.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *pData, size_t lSize) {
    const std::string sText(reinterpret_cast<const char *>(pData), lSize);
    DebugSymbols symbols;
    std::string sError;
    if (!DebugSymbols_Parse(&symbols, sText, &sError)) {
        if (!symbols.aSymbols.empty() || !symbols.aLines.empty() || sError.empty()) abort();
    }
    for (const DebugSourceLine &line : symbols.aLines) {
        if (line.lFile >= symbols.aFiles.size() || line.lSize == 0 || line.lSize > 0x10000) abort();
    }
    for (const DebugSymbol &symbol : symbols.aSymbols) {
        uint16_t usAddress;
        const DebugSymbol *pFound = DebugSymbols_Find(symbols, symbol.sName);
        if (pFound == nullptr) abort();
        // A name that reads as a number or has a sign in it is an expression of its own.
        if (symbol.sName.find_first_of("+-$0123456789") != std::string::npos) continue;
        if (!DebugSymbols_ParseAddress(symbols, symbol.sName, &usAddress, &sError) ||
            usAddress != pFound->usAddress)
            abort();
    }
    for (uint32_t lAddress = 0; lAddress < 0x10000; lAddress += 251) {
        const uint16_t usAddress = uint16_t(lAddress);
        DebugSymbols_Describe(symbols, usAddress);
        if (const DebugSymbol *pRoutine = DebugSymbols_RoutineOf(symbols, usAddress)) {
            if (!pRoutine->bRoutine || pRoutine->usAddress > usAddress) abort();
        }
        if (const DebugSourceLine *pLine = DebugSymbols_LineAt(symbols, usAddress)) {
            if (uint16_t(usAddress - pLine->usFirst) >= pLine->lSize) abort();
        }
    }
    size_t lStart = 0;
    for (int i = 0; i < 8 && lStart < sText.size(); i++) {
        size_t lEnd = sText.find('\n', lStart);
        if (lEnd == std::string::npos) lEnd = sText.size();
        uint16_t usAddress;
        DebugSymbols_ParseAddress(symbols, sText.substr(lStart, lEnd - lStart), &usAddress,
                                  &sError);
        lStart = lEnd + 1;
    }
    return 0;
}
