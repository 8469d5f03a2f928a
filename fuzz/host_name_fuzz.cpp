// Fuzz target: the names a program or a host folder can give. The input is
// split at its first 0 byte: before it a host file name, after it the text
// a program passes as a D: name.
//
// Properties: a host name that maps to a DOS name is a plain name (no "/",
// not "." or "..", not hidden, no space or control byte) whose upper-case
// form is that DOS name, of the folder's characters, and the host name made
// for a new file of that DOS name maps back to it; a parsed program name
// holds only the characters of its rule (DOS 2's: letters and digits, a
// letter first; a folder's: also '_', anywhere), '?' and spaces, in the two
// fields' places, and never reads past the text.
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "media/dos2.h"
#include "media/host_folder.h"

namespace {

bool ValidField(const char *p, size_t n, bool bName, bool bWildcards, Dos2NameRule eRule) {
    bool bSpace = false;
    for (size_t i = 0; i < n; i++) {
        const char c = p[i];
        if (c == ' ') {
            bSpace = true;
            continue;
        }
        if (bSpace) return false;  // a gap inside a field
        const bool bLetter = c >= 'A' && c <= 'Z', bDigit = c >= '0' && c <= '9';
        const bool bUnderscore = eRule == kFolderNameRule && c == '_';
        if (!(bLetter || bDigit || bUnderscore || (bWildcards && c == '?'))) return false;
        if (eRule == kDos2NameRule && bName && i == 0 && bDigit) return false;
    }
    return !bName || p[0] != ' ';
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *pData, size_t lSize) {
    const uint8_t *pZero = static_cast<const uint8_t *>(memchr(pData, 0, lSize));
    const size_t lHost = pZero ? size_t(pZero - pData) : lSize;
    const std::string sHost(reinterpret_cast<const char *>(pData), lHost);

    uint8_t aName[11];
    if (HostName_ToDos(sHost.c_str(), aName)) {
        if (sHost.empty() || sHost[0] == '.' || sHost.find('/') != std::string::npos) abort();
        for (char c : sHost) {
            if (uint8_t(c) <= ' ' || uint8_t(c) >= 0x7F) abort();
        }
        if (!ValidField(reinterpret_cast<const char *>(aName), 8, true, false, kFolderNameRule) ||
            !ValidField(reinterpret_cast<const char *>(aName) + 8, 3, false, false,
                        kFolderNameRule))
            abort();
        std::string sUpper = sHost;
        for (char &c : sUpper) {
            if (c >= 'a' && c <= 'z') c = char(c - 'a' + 'A');
        }
        if (sUpper != Dos2_NameText(aName)) abort();
        uint8_t aBack[11];
        const std::string sNew = HostName_FromDos(aName);
        if (!HostName_ToDos(sNew.c_str(), aBack) || memcmp(aBack, aName, 11) != 0) abort();
    }

    // The program's text, in a buffer of exactly its size.
    const size_t lText = pZero ? lSize - lHost - 1 : 0;
    std::vector<uint8_t> aText(pZero ? pZero + 1 : pData, pZero ? pData + lSize : pData);
    for (Dos2NameRule eRule : {kDos2NameRule, kFolderNameRule}) {
        for (bool bWildcards : {false, true}) {
            Dos2Name name;
            size_t lUsed = 0;
            if (Dos2_ParseName(aText.data(), lText, bWildcards, &name, &lUsed, eRule) == kDos2Ok) {
                if (lUsed > lText) abort();
                if (!ValidField(name.aName, 8, true, bWildcards, eRule) ||
                    !ValidField(name.aName + 8, 3, false, bWildcards, eRule))
                    abort();
                if (!bWildcards && Dos2_HasWildcard(name)) abort();
            }
        }
    }
    return 0;
}
