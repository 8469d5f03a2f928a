// The core's one way to print: _6502_Log formats the text and hands it to the
// log hook (see 6502.h), whose default prints it where the core always has.
#include <cstdarg>
#include <cstdio>
#include <vector>

#include "cpu/6502.h"

namespace {

void _6502_DefaultLog(_6502_LogKind eKind, const char *pText) {
    if (eKind == k6502LogError) {
        fputs(pText, stderr);
        return;
    }
    fputs(pText, stdout);
    if (eKind == k6502LogMessage) fflush(stdout);
}

_6502_LogHook m_pLogHook = _6502_DefaultLog;

}  // namespace

void _6502_SetLogHook(_6502_LogHook pHook) { m_pLogHook = pHook ? pHook : _6502_DefaultLog; }

void _6502_Log(_6502_LogKind eKind, const char *pFormat, ...) {
    // A trace line fits the buffer; a message naming a long host path may
    // not, and is formatted again at its length.
    char aText[256];
    va_list args;
    va_start(args, pFormat);
    const int lLength = vsnprintf(aText, sizeof aText, pFormat, args);
    va_end(args);
    if (lLength < 0) return;
    if (size_t(lLength) < sizeof aText) {
        m_pLogHook(eKind, aText);
        return;
    }
    std::vector<char> aLong(size_t(lLength) + 1);
    va_start(args, pFormat);
    vsnprintf(aLong.data(), aLong.size(), pFormat, args);
    va_end(args);
    m_pLogHook(eKind, aLong.data());
}

void _6502_LogMnemonic(const char *pMnemonic) {
    char aLine[8];
    snprintf(aLine, sizeof aLine, "%s\n", pMnemonic);
    m_pLogHook(k6502LogTrace, aLine);
}
