// The debugger on the terminal (frontend/common/debug_session.h).
#include "frontend/common/debug_session.h"

#include <unistd.h>

#include <cstdio>

#include "machine/atari.h"
#include "media/input_file.h"
#include "media/output_file.h"

namespace {

// Flushed after each text so that it is visible before the debugger waits for a command, also when
// standard output is a pipe.
void PrintToStdout(void *, const char *pText) {
    fputs(pText, stdout);
    fflush(stdout);
}

// One line of standard input, without its line break; false at its end.
bool ReadStdinLine(void *, std::string *pLine) {
    pLine->clear();
    // An int, because EOF must stay distinct from every byte value.
    int c;
    while ((c = fgetc(stdin)) != EOF && c != '\n') *pLine += char(c);
    if (!pLine->empty() && pLine->back() == '\r') pLine->pop_back();
    // An empty line still returns true, and so does a last line without a line break; only the
    // call after it reports the end.
    return c != EOF || !pLine->empty();
}

// Opens the debugger at most once, so the public functions can call it freely. The prompt is set
// only for a terminal, which keeps it out of the output when commands are piped in.
void Attach(KorvexDebugSession *pSession, _6502_Context *pContext) {
    if (pSession->bAttached) return;
    pSession->bAttached = true;
    Debugger_Open(&pSession->debugger, pContext, &pSession->symbols, PrintToStdout, nullptr,
                  ReadStdinLine, nullptr);
    if (isatty(STDIN_FILENO)) pSession->debugger.pPrompt = "(korvex) ";
    pSession->debugger.bInteractive = false;
}

}  // namespace

bool KorvexDebugSession_LoadSymbols(KorvexDebugSession *pSession,
                                    const std::vector<std::string> &aPaths, std::string *pError) {
    for (const std::string &sPath : aPaths) {
        // Stops at the first file refused; the paths after it are not tried.
        if (!DebugSymbols_Load(&pSession->symbols, sPath.c_str(), pError)) return false;
    }
    return true;
}

void KorvexDebugSession_Stop(KorvexDebugSession *pSession, _6502_Context *pContext) {
    // The debugger must be open before a stop can be requested of it.
    Attach(pSession, pContext);
    clearerr(stdin);  // the end of a terminal's input (^D) ended only the last stop
    Debugger_RequestStop(&pSession->debugger);
}

void KorvexDebugSession_Profile(KorvexDebugSession *pSession, _6502_Context *pContext) {
    Attach(pSession, pContext);
    // A second call returns here, so a profile already being kept is not opened again. The symbols
    // are passed to DebugProfile_Open, so load them first.
    if (pSession->bProfile) return;
    pSession->bProfile = true;
    DebugProfile_Open(&pSession->profile, pSession->symbols);
    pSession->debugger.pProfile = &pSession->profile;
}

// Not a plain query: it can attach the debugger and turn its trace on, and nothing here turns the
// trace off when cVerbose goes back to 0.
bool KorvexDebugSession_Takes(KorvexDebugSession *pSession, _6502_Context *pContext,
                              uint8_t cVerbose) {
    // Tracing with symbols: the debugger's trace, which names the addresses.
    if (cVerbose && !pSession->debugger.bTrace && !pSession->symbols.aSymbols.empty()) {
        Attach(pSession, pContext);
        pSession->debugger.bTrace = true;
    }
    // bAttached is tested first, so a debugger that was never opened is not asked.
    return pSession->bAttached && Debugger_Active(&pSession->debugger);
}

void KorvexDebugSession_Frame(KorvexDebugSession *pSession, _6502_Context *pContext,
                              uint8_t cVerbose) {
    if (KorvexDebugSession_Takes(pSession, pContext, cVerbose)) {
        Debugger_RunFrame(&pSession->debugger);
    } else if (cVerbose) {
        AtariExecuteOneFrameVerbose(pContext);
    } else {
        AtariExecuteOneFrame(pContext);
    }
}

bool KorvexDebugSession_Quit(const KorvexDebugSession &session) {
    // Before attaching the answer is false, whatever the debugger holds.
    return session.bAttached && session.debugger.bQuit;
}

bool KorvexDebugSession_WriteProfile(const KorvexDebugSession &session, const std::string &sPath,
                                     std::string *pError) {
    const std::string sTable = DebugProfile_Table(session.profile);
    std::string sWhy;
    if (!OutputFile_Write(sPath.c_str(), reinterpret_cast<const uint8_t *>(sTable.data()),
                          sTable.size(), &sWhy)) {
        *pError = "cannot write " + Atari_QuoteForMessage(sPath) + ": " + sWhy + " (--profile)";
        return false;
    }
    return true;
}
