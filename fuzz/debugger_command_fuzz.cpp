// Fuzz target: debugger command lines, one a line, on a machine that runs
// the built-in ROM (a fresh one for each input), with the debugger stopped.
//
// Properties: no command but e (edit) and r with a value changes the
// machine: both memory sides and the registers are as before after every
// other line; a command that resumes the machine is just taken (nothing
// runs here); every text it prints is one or more whole lines.
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "debug/debugger.h"
#include "machine/atari.h"

namespace {

void Collect(void *pUser, const char *pText) { *static_cast<std::string *>(pUser) += pText; }
void Quiet(_6502_LogKind, const char *) {}

bool Changes(const std::string &sLine) {
    size_t i = sLine.find_first_not_of(" \t");
    if (i == std::string::npos) return false;
    const std::string sWord = sLine.substr(i, sLine.find_first_of(" \t", i) - i);
    return sWord == "e" || sWord == "edit" || sWord == "r" || sWord == "regs";
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *pData, size_t lSize) {
    static bool bInit = false;
    if (!bInit) {
        _6502_SetLogHook(Quiet);
        _6502_Init();
        bInit = true;
    }
    _6502_Context *pContext = _6502_Open();
    AtariOpenOnFrame(pContext, kAtariDefaultMachine, 0, nullptr, AtariFrameBuffer{});
    _6502_Reset(pContext);
    AtariExecuteOneFrame(pContext);

    DebugSymbols symbols;
    std::string sError;
    DebugSymbols_Parse(&symbols, "al 00C000 .start\nal 000600 .buffer\n", &sError);
    static Debugger debugger;
    debugger = Debugger{};
    std::string sOutput;
    Debugger_Open(&debugger, pContext, &symbols, Collect, &sOutput, nullptr, nullptr);

    const std::string sText(reinterpret_cast<const char *>(pData), lSize);
    size_t lStart = 0;
    int lLines = 0;
    while (lStart < sText.size() && lLines++ < 64) {
        size_t lEnd = sText.find('\n', lStart);
        if (lEnd == std::string::npos) lEnd = sText.size();
        const std::string sLine = sText.substr(lStart, lEnd - lStart);
        lStart = lEnd + 1;
        const std::vector<uint8_t> aMemory(pContext->pMemory, pContext->pMemory + 0x10000);
        const std::vector<uint8_t> aShadow(pContext->pWriteShadow,
                                           pContext->pWriteShadow + 0x10000);
        const _6502_Context before = *pContext;
        sOutput.clear();
        Debugger_Command(&debugger, sLine);
        if (!sOutput.empty() && sOutput.back() != '\n') abort();
        if (Changes(sLine)) continue;
        if (memcmp(aMemory.data(), pContext->pMemory, 0x10000) != 0 ||
            memcmp(aShadow.data(), pContext->pWriteShadow, 0x10000) != 0 ||
            before.usPC != pContext->usPC || before.cA != pContext->cA ||
            before.cX != pContext->cX || before.cY != pContext->cY || before.cS != pContext->cS ||
            before.llCycle != pContext->llCycle)
            abort();
    }
    AtariClose(pContext);
    _6502_Close(pContext);
    return 0;
}
