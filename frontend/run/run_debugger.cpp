// korvex-run's debugger and profiler (frontend/run/run_debugger.h).
#include "frontend/run/run_debugger.h"

#include <cstdio>

#include "machine/atari.h"
#include "media/output_file.h"

namespace {

// The flush makes text without a line break appear before ReadStdinLine blocks on the input, also
// when standard output is a pipe and so fully buffered.
void PrintToStdout(void *, const char *pText) {
    fputs(pText, stdout);
    fflush(stdout);
}

// One line of standard input, without its line break.
bool ReadStdinLine(void *, std::string *pLine) {
    pLine->clear();
    // An int, since a char could not tell EOF from the byte $FF.
    int c;
    while ((c = fgetc(stdin)) != EOF && c != '\n') *pLine += char(c);
    if (!pLine->empty() && pLine->back() == '\r') pLine->pop_back();
    // An empty line returns true with an empty *pLine. A last line without a line break still
    // counts; false means the input ended with nothing to hand over.
    return c != EOF || !pLine->empty();
}

}  // namespace

bool KorvexRunDebugger_Open(KorvexRunDebugger *pRun, _6502_Context *pContext,
                            const KorvexRunOptions &options, std::string *pError) {
    for (const std::string &sPath : options.aSymbolPaths) {
        if (!DebugSymbols_Load(&pRun->symbols, sPath.c_str(), pError)) {
            *pError += " (--symbols)";
            return false;
        }
    }
    // Without --debug and --profile, bAttached stays false and KorvexRunDebugger_Frame runs the
    // plain frames.
    if (!options.bDebug && options.sProfilePath.empty()) return true;
    pRun->bAttached = true;
    Debugger_Open(&pRun->debugger, pContext, &pRun->symbols, PrintToStdout, nullptr, ReadStdinLine,
                  nullptr);
    if (options.bDebug) {
        Debugger_RequestStop(&pRun->debugger);
    } else {
        // With --profile alone the debugger runs just to collect cycles, so it must not wait for
        // commands.
        pRun->debugger.bInteractive = false;
    }
    // This follows the symbol loop because the profile is opened with the symbols read there.
    if (!options.sProfilePath.empty()) {
        DebugProfile_Open(&pRun->profile, pRun->symbols);
        pRun->debugger.pProfile = &pRun->profile;
    }
    return true;
}

void KorvexRunDebugger_Frame(KorvexRunDebugger *pRun, _6502_Context *pContext, uint8_t cVerbose) {
    // bAttached is tested first: without it the debugger was never opened.
    if (pRun->bAttached && Debugger_Active(&pRun->debugger)) {
        Debugger_RunFrame(&pRun->debugger);
    } else if (cVerbose) {
        AtariExecuteOneFrameVerbose(pContext);
    } else {
        AtariExecuteOneFrame(pContext);
    }
}

bool KorvexRunDebugger_Quit(const KorvexRunDebugger &run) {
    return run.bAttached && run.debugger.bQuit;
}

bool KorvexRunDebugger_Finish(KorvexRunDebugger *pRun, const KorvexRunOptions &options,
                              std::string *pError) {
    if (options.sProfilePath.empty()) return true;
    const std::string sTable = DebugProfile_Table(pRun->profile);
    std::string sWhy;
    if (!OutputFile_Write(options.sProfilePath.c_str(),
                          reinterpret_cast<const uint8_t *>(sTable.data()), sTable.size(), &sWhy)) {
        *pError = "cannot write " + options.sProfilePath + ": " + sWhy + " (--profile)";
        return false;
    }
    return true;
}
