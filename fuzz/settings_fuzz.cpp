// Fuzz target: the settings file's text (frontend/common/settings.h), as a
// user's korvex.conf could hold it.
//
// Properties: the parse ends; a failed parse has one message, which names
// the file and a line within the text ("korvex.conf:N: ..."); every warning
// names a line within the text; the settings read hold only values the
// programs accept (a scale of 0-8, a dead zone of 0-32766, button and axis
// uses of their enumerations).
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "frontend/common/settings.h"

namespace {

// "korvex.conf:N: " with N from 1 to the text's line count.
bool NamesALine(const std::string &sMessage, size_t lLines) {
    const std::string sPrefix = "korvex.conf:";
    if (sMessage.compare(0, sPrefix.size(), sPrefix) != 0) return false;
    size_t i = sPrefix.size();
    size_t lLine = 0;
    while (i < sMessage.size() && sMessage[i] >= '0' && sMessage[i] <= '9') {
        lLine = lLine * 10 + size_t(sMessage[i] - '0');
        if (lLine > lLines) return false;
        i++;
    }
    return lLine >= 1 && sMessage.compare(i, 2, ": ") == 0;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *pData, size_t lSize) {
    const std::string sText(reinterpret_cast<const char *>(pData), lSize);
    size_t lLines = 1;
    for (size_t i = 0; i + 1 < sText.size(); i++)
        if (sText[i] == '\n') lLines++;

    KorvexSettings settings;
    std::vector<std::string> aWarnings;
    std::string sError;
    const bool bRead = KorvexParseSettings(sText, "korvex.conf", &settings, &aWarnings, &sError);
    if (!bRead && !NamesALine(sError, lLines)) abort();
    if (bRead && !sError.empty()) abort();
    for (const std::string &sWarning : aWarnings)
        if (!NamesALine(sWarning, lLines)) abort();
    if (settings.lScale < 0 || settings.lScale > kKorvexMaxScale) abort();
    const KorvexControllerSettings &c = settings.controllers;
    if (c.lDeadZone < 0 || c.lDeadZone > 32766) abort();
    for (int lStick = 0; lStick < kKorvexSticks; lStick++) {
        for (KorvexButtonAction eAction : c.aaButtons[lStick])
            if (eAction > kKorvexButtonPaddle3) abort();
        for (KorvexAxisUse eUse : c.aaAxes[lStick])
            if (eUse > kKorvexAxisPaddle3) abort();
    }
    return 0;
}
