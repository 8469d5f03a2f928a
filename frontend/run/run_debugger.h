// korvex-run's debugger and profiler (--symbols, --debug, --profile): the
// symbols read before the run, the debugger's commands read from standard
// input and its text on standard output, the profile written after the run.
#ifndef KORVEX_FRONTEND_RUN_RUN_DEBUGGER_H
#define KORVEX_FRONTEND_RUN_RUN_DEBUGGER_H

#include <string>

#include "debug/debugger.h"
#include "frontend/run/run_options.h"

struct KorvexRunDebugger {
    DebugSymbols symbols;
    Debugger debugger;
    DebugProfile profile;
    bool bAttached = false;  // --debug or --profile: frames run under the debugger
};

// Reads the symbol files and attaches the debugger when asked. False with a
// one-line *pError when a symbol file is refused.
bool KorvexRunDebugger_Open(KorvexRunDebugger *pRun, _6502_Context *pContext,
                            const KorvexRunOptions &options, std::string *pError);
// One frame: under the debugger while it is attached and active, else the
// fast frame (or the traced one, with cVerbose).
void KorvexRunDebugger_Frame(KorvexRunDebugger *pRun, _6502_Context *pContext, uint8_t cVerbose);
// The debugger's q: the run ends after this frame.
bool KorvexRunDebugger_Quit(const KorvexRunDebugger &run);
// Writes the profile (--profile). False with a one-line *pError.
bool KorvexRunDebugger_Finish(KorvexRunDebugger *pRun, const KorvexRunOptions &options,
                              std::string *pError);

#endif
