// The debugger of both programs on the terminal they were started from: the
// symbols of --symbols read before the run, the debugger's commands read
// from standard input (with a prompt when it is a terminal) and its text on
// standard output; korvex-run's profile (--profile) written after the run.
// Until a debugger is attached (--debug, --profile, korvex's Pause key),
// frames run exactly as without one.
#ifndef KORVEX_FRONTEND_COMMON_DEBUG_SESSION_H
#define KORVEX_FRONTEND_COMMON_DEBUG_SESSION_H

#include <string>
#include <vector>

#include "debug/debugger.h"

struct KorvexDebugSession {
    DebugSymbols symbols;
    Debugger debugger;
    DebugProfile profile;
    bool bAttached = false;  // frames run under the debugger while it is active
    bool bProfile = false;
};

// Reads the symbol files. False with a one-line *pError when one is refused.
bool KorvexDebugSession_LoadSymbols(KorvexDebugSession *pSession,
                                    const std::vector<std::string> &aPaths, std::string *pError);
// Attaches the debugger (once) and stops the machine before its next
// instruction: --debug at the start, korvex's Pause key.
void KorvexDebugSession_Stop(KorvexDebugSession *pSession, _6502_Context *pContext);
// Attaches the debugger, if it is not, to keep the profile only.
void KorvexDebugSession_Profile(KorvexDebugSession *pSession, _6502_Context *pContext);
// Whether the next frame runs under the debugger (Debugger_RunFrame): it is
// attached and active, or cVerbose asks for a trace and symbols were read
// (then it attaches, for the trace with names). Else the caller's own frame.
bool KorvexDebugSession_Takes(KorvexDebugSession *pSession, _6502_Context *pContext,
                              uint8_t cVerbose);
// One frame: under the debugger while it is attached and active, else the
// fast frame (or the traced one, with cVerbose: with symbols read, the
// debugger's trace, which gives each address its name).
void KorvexDebugSession_Frame(KorvexDebugSession *pSession, _6502_Context *pContext,
                              uint8_t cVerbose);
// The debugger's q: the program ends after this frame.
bool KorvexDebugSession_Quit(const KorvexDebugSession &session);
// The profile's table into the file (output_file's rule). False with a
// one-line *pError.
bool KorvexDebugSession_WriteProfile(const KorvexDebugSession &session, const std::string &sPath,
                                     std::string *pError);

#endif
