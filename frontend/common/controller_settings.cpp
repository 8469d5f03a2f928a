// The settings file's controller settings (see controllers.h): the button
// and axis mappings by name, the dead zone and the two switches. Apart from
// the controllers themselves, so that a program that only reads settings
// (korvex-run) links nothing of SDL's joysticks.
#include <cstdlib>
#include <string>

#include "frontend/common/controllers.h"

namespace {

// Text pairs of name and value become fields of KorvexControllerSettings.
// KorvexDefaultControllerSettings fills a whole record, and each call of KorvexControllerSetting
// then changes at most one entry, trying the name as a button, an axis, the dead zone and last a
// switch. The two name tables serve both the lookup and the list in the error message, so a new
// row is accepted and listed together. A value is stored only after it has been accepted, so a
// refused one leaves the earlier setting standing.
struct NamedAction {
    const char *pName;
    KorvexButtonAction eAction;
};

// Values are compared exactly, so "Trigger" is refused. The order of the rows matters only for the
// error message.
const NamedAction m_aActions[] = {
    {"none", kKorvexButtonNone},       {"trigger", kKorvexButtonTrigger},
    {"up", kKorvexButtonUp},           {"down", kKorvexButtonDown},
    {"left", kKorvexButtonLeft},       {"right", kKorvexButtonRight},
    {"option", kKorvexButtonOption},   {"select", kKorvexButtonSelect},
    {"start", kKorvexButtonStart},     {"space", kKorvexButtonSpace},
    {"escape", kKorvexButtonEscape},   {"return", kKorvexButtonReturn},
    {"help", kKorvexButtonHelp},       {"break", kKorvexButtonBreak},
    {"reset", kKorvexButtonReset},     {"paddle0", kKorvexButtonPaddle0},
    {"paddle1", kKorvexButtonPaddle1}, {"paddle2", kKorvexButtonPaddle2},
    {"paddle3", kKorvexButtonPaddle3},
};

struct NamedAxis {
    const char *pName;
    KorvexAxisUse eUse;
};

const NamedAxis m_aAxisUses[] = {
    {"none", kKorvexAxisNone},
    {"x", kKorvexAxisX},
    {"y", kKorvexAxisY},
    {"paddle0", kKorvexAxisPaddle0},
    {"paddle1", kKorvexAxisPaddle1},
    {"paddle2", kKorvexAxisPaddle2},
    {"paddle3", kKorvexAxisPaddle3},
};

// "joyN_KINDM" -> N and M, with N below kKorvexSticks and M below lCount.
bool ParseIndexedName(const std::string &sName, const char *pKind, int lCount, int *pStick,
                      int *pIndex) {
    // With pKind "button", "joy1_button12" has the stick digit at 3, "_button" from 4 and the
    // index "12" from 11.
    const std::string sKind = std::string("_") + pKind;
    // The shortest name is "joy", one stick digit, sKind and one index digit; this check keeps the
    // fixed positions read below inside the string.
    if (sName.size() < 5 + sKind.size() || sName.compare(0, 3, "joy") != 0) return false;
    const char cStick = sName[3];
    if (cStick < '0' || cStick >= char('0' + kKorvexSticks)) return false;
    if (sName.compare(4, sKind.size(), sKind) != 0) return false;
    const std::string sIndex = sName.substr(4 + sKind.size());
    // At most two digits, so lIndex stays below 100 and cannot overflow.
    if (sIndex.empty() || sIndex.size() > 2) return false;
    int lIndex = 0;
    for (char c : sIndex) {
        if (c < '0' || c > '9') return false;
        lIndex = lIndex * 10 + (c - '0');
    }
    // A leading zero is refused, "07" but not "0", so each index has one spelling. The outputs are
    // written only after this last check.
    if (lIndex >= lCount || (sIndex.size() == 2 && sIndex[0] == '0')) return false;
    *pStick = cStick - '0';
    *pIndex = lIndex;
    return true;
}

std::string ActionNames() {
    std::string s;
    for (const NamedAction &row : m_aActions) s += std::string(s.empty() ? "" : " ") + row.pName;
    return s;
}

std::string AxisNames() {
    std::string s;
    for (const NamedAxis &row : m_aAxisUses) s += std::string(s.empty() ? "" : " ") + row.pName;
    return s;
}

// On false *pOn is left as it was, which lets the caller pass a settings field directly.
bool ParseSwitch(const std::string &sValue, bool *pOn) {
    if (sValue == "on" || sValue == "yes" || sValue == "true" || sValue == "1") {
        *pOn = true;
        return true;
    }
    if (sValue == "off" || sValue == "no" || sValue == "false" || sValue == "0") {
        *pOn = false;
        return true;
    }
    return false;
}

}  // namespace

KorvexControllerSettings KorvexDefaultControllerSettings() {
    // Zeroed first: axes after the first two keep that zero value, as the loop sets only 0 and 1.
    KorvexControllerSettings settings = {};
    for (int lStick = 0; lStick < kKorvexSticks; lStick++) {
        for (KorvexButtonAction &eAction : settings.aaButtons[lStick]) {
            eAction = kKorvexButtonTrigger;
        }
        settings.aaAxes[lStick][0] = kKorvexAxisX;
        settings.aaAxes[lStick][1] = kKorvexAxisY;
    }
    settings.lDeadZone = kKorvexDefaultDeadZone;
    settings.bKeypadStick = true;
    settings.bMousePaddles = false;
    return settings;
}

KorvexSettingResult KorvexControllerSetting(KorvexControllerSettings *pSettings,
                                            const std::string &sName, const std::string &sValue,
                                            std::string *pError) {
    int lStick = 0;
    int lIndex = 0;
    // False here is no error yet: a name with an index out of range, or with a stick that does not
    // exist, falls through every test and ends as kUnknownName, not kBadValue.
    if (ParseIndexedName(sName, "button", kKorvexButtons, &lStick, &lIndex)) {
        for (const NamedAction &row : m_aActions) {
            if (sValue == row.pName) {
                pSettings->aaButtons[lStick][lIndex] = row.eAction;
                return KorvexSettingResult::kTaken;
            }
        }
        *pError = sName + " wants one of: " + ActionNames();
        return KorvexSettingResult::kBadValue;
    }
    if (ParseIndexedName(sName, "axis", kKorvexAxes, &lStick, &lIndex)) {
        for (const NamedAxis &row : m_aAxisUses) {
            if (sValue == row.pName) {
                pSettings->aaAxes[lStick][lIndex] = row.eUse;
                return KorvexSettingResult::kTaken;
            }
        }
        *pError = sName + " wants one of: " + AxisNames();
        return KorvexSettingResult::kBadValue;
    }
    if (sName == "dead_zone") {
        char *pEnd = nullptr;
        // strtol is not called for an empty value, and pEnd then stays null, so the empty test
        // must come before *pEnd is read. "12x" stops at the x and is refused; a number too large
        // for long comes back as LONG_MAX and fails the upper limit.
        const long lValue = sValue.empty() ? -1 : strtol(sValue.c_str(), &pEnd, 10);
        if (sValue.empty() || *pEnd != '\0' || lValue < 0 || lValue > 32766) {
            *pError = "dead_zone wants a number from 0 to 32766";
            return KorvexSettingResult::kBadValue;
        }
        pSettings->lDeadZone = int32_t(lValue);
        return KorvexSettingResult::kTaken;
    }
    bool *pSwitch = sName == "keypad_stick"    ? &pSettings->bKeypadStick
                    : sName == "mouse_paddles" ? &pSettings->bMousePaddles
                                               : nullptr;
    // Nothing is written to *pError here, so the caller has to word the message for an unknown
    // name itself.
    if (pSwitch == nullptr) return KorvexSettingResult::kUnknownName;
    if (!ParseSwitch(sValue, pSwitch)) {
        *pError = sName + " wants on or off";
        return KorvexSettingResult::kBadValue;
    }
    return KorvexSettingResult::kTaken;
}
