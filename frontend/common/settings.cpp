// The settings file (see settings.h), parsed by inih.
#include "frontend/common/settings.h"

#include "chips/extended_memory.h"

#include <ini.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "media/input_file.h"

namespace {

// Turns the settings file into a KorvexSettings record. KorvexLoadSettings finds the path,
// KorvexReadSettingsFile reads the bytes, and KorvexParseSettings runs inih over them with
// ReadLine as its source and Handle as its receiver. Both callbacks work on one SettingsParse, so
// Handle can name the line ReadLine has just given out. Handle passes each pair to Apply and turns
// the result into a stored value, a warning or the one error that is kept.
constexpr uint64_t kMaxSettingsBytes = 64 * 1024;

// The text handed to inih a line at a time, so that the line of each name is
// known: inih calls the reader once per line and the handler right after.
struct SettingsReader {
    const std::string *pText;
    size_t lOffset;
    int lLine;  // the line last handed out, from 1
};

// Stands in for fgets: it copies one line with its newline and returns null at the end. For
// "a=1\nb=2" the first call copies 4 characters and moves lOffset to 4, the second copies 3 and
// moves it to 7, and the third finds 7 >= 7 and stops.
char *ReadLine(char *pLine, int lSize, void *pStream) {
    SettingsReader *pReader = static_cast<SettingsReader *>(pStream);
    const std::string &sText = *pReader->pText;
    // With fewer than 2 bytes there is no room for a character and the terminator, so no progress
    // could be made.
    if (pReader->lOffset >= sText.size() || lSize < 2) return nullptr;
    size_t lEnd = sText.find('\n', pReader->lOffset);
    lEnd = lEnd == std::string::npos ? sText.size() : lEnd + 1;
    // A longer line is cut, so that it still counts as one line; inih's own
    // buffer is the limit.
    const size_t lLength = std::min(lEnd - pReader->lOffset, size_t(lSize - 1));
    memcpy(pLine, sText.data() + pReader->lOffset, lLength);
    pLine[lLength] = '\0';
    // Moves past the whole line even when the copy was cut, so the rest is not read as a line of
    // its own.
    pReader->lOffset = lEnd;
    pReader->lLine++;
    return pLine;
}

struct SettingsParse {
    KorvexSettings *pSettings;
    std::vector<std::string> *pWarnings;
    SettingsReader reader;
    std::string sFileName;
    std::string sError;  // the first error; empty: none yet
};

// Builds the "FILE:LINE: " prefix from the reader's current line, so it must be called while that
// line is still the one being handled.
std::string Where(const SettingsParse &parse) {
    return Atari_QuoteForMessage(parse.sFileName) + ":" + std::to_string(parse.reader.lLine) + ": ";
}

// The words are compared exactly, so "On" is refused. *pOn is written only on success, which
// leaves the earlier setting in place after a bad value.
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

// Returns the result for one name and value; *pError for a bad value.
KorvexSettingResult Apply(KorvexSettings *pSettings, const std::string &sName,
                          const std::string &sValue, std::string *pError) {
    // A new on/off setting needs just one more row here; a name that matches no row leaves pSwitch
    // null and falls through to the tests below.
    bool *pSwitch = sName == "full_machine" ? &pSettings->bFullMachine
                    : sName == "basic"      ? &pSettings->bBasic
                    : sName == "ntsc"       ? &pSettings->bNtsc
                    : sName == "stereo"     ? &pSettings->bStereo
                    : sName == "opengl"     ? &pSettings->bOpenGl
                    : sName == "fullscreen" ? &pSettings->bFullScreen
                                            : nullptr;
    if (pSwitch != nullptr) {
        if (ParseSwitch(sValue, pSwitch)) return KorvexSettingResult::kTaken;
        *pError = sName + " wants on or off";
        return KorvexSettingResult::kBadValue;
    }
    if (sName == "scale") {
        // Exactly one digit from '1' to '8' passes, so "0", "08" and "10" are all refused. The
        // value 0 is kept for a scale that was not set.
        if (sValue.size() == 1 && sValue[0] >= '1' && sValue[0] <= '0' + kKorvexMaxScale) {
            pSettings->lScale = sValue[0] - '0';
            return KorvexSettingResult::kTaken;
        }
        *pError = "scale wants a whole number from 1 to " + std::to_string(kKorvexMaxScale);
        return KorvexSettingResult::kBadValue;
    }
    if (sName == "memory") {
        // The accepted words are decided by ExtendedMemory_Parse; the message below lists them by
        // hand and must be kept in step with it.
        if (ExtendedMemory_Parse(sValue.c_str(), &pSettings->memoryLayout))
            return KorvexSettingResult::kTaken;
        *pError = "memory wants 64, 128, 320, 320c, 576 or 1088";
        return KorvexSettingResult::kBadValue;
    }
    if (sName == "rom_folder") {
        // An empty sRomFolder already means the working directory, so an empty value is an error
        // and not a choice.
        if (sValue.empty()) {
            *pError = "rom_folder wants a folder";
            return KorvexSettingResult::kBadValue;
        }
        pSettings->sRomFolder = sValue;
        return KorvexSettingResult::kTaken;
    }
    // Names not matched above are left to the controllers, and only their answer can make a name
    // unknown.
    return KorvexControllerSetting(&pSettings->controllers, sName, sValue, pError);
}

// Called by inih for each pair: 1 accepts it, 0 makes inih report the line as an error.
int Handle(void *pUser, const char *pSection, const char *pName, const char *pValue) {
    SettingsParse &parse = *static_cast<SettingsParse *>(pUser);
    // inih can go on calling after a 0; this keeps the first error and stops later lines from
    // changing the settings.
    if (!parse.sError.empty()) return 0;
    if (pSection[0] != '\0') {
        parse.sError = Where(parse) + "sections are not used; write name = value lines only";
        return 0;
    }
    if (pValue == nullptr) return 0;  // a name alone (not allowed by default)
    std::string sWhy;
    switch (Apply(parse.pSettings, pName, pValue, &sWhy)) {
    case KorvexSettingResult::kTaken: return 1;
    case KorvexSettingResult::kUnknownName:
        parse.pWarnings->push_back(Where(parse) + "unknown setting '" +
                                   Atari_QuoteForMessage(pName) + "', ignored");
        // An unknown name counts as handled, so the rest of the file is still read without an
        // error.
        return 1;
    case KorvexSettingResult::kBadValue:
        parse.sError = Where(parse) + "'" + Atari_QuoteForMessage(pValue) + "': " + sWhy;
        return 0;
    }
    return 0;
}

}  // namespace

std::string KorvexSettingsPath() {
    const char *pConfig = getenv("XDG_CONFIG_HOME");
    // An empty variable is treated like an unset one; otherwise the path would start at "/korvex".
    if (pConfig != nullptr && pConfig[0] != '\0') {
        return std::string(pConfig) + "/korvex/korvex.conf";
    }
    const char *pHome = getenv("HOME");
    if (pHome != nullptr && pHome[0] != '\0') {
        return std::string(pHome) + "/.config/korvex/korvex.conf";
    }
    return std::string();
}

bool KorvexWantsNoConfig(int argc, char *const argv[]) {
    for (int i = 1; i < argc; i++)
        if (strcmp(argv[i], "--no-config") == 0) return true;
    return false;
}

bool KorvexParseSettings(const std::string &sText, const std::string &sFileName,
                         KorvexSettings *pSettings, std::vector<std::string> *pWarnings,
                         std::string *pError) {
    SettingsParse parse{pSettings, pWarnings, {&sText, 0, 0}, sFileName, {}};
    const int lResult = ini_parse_stream(ReadLine, &parse.reader, Handle, &parse);
    // Tested before lResult, since a 0 from Handle also gives a positive result, and sError has
    // the more exact message.
    if (!parse.sError.empty()) {
        *pError = parse.sError;
        return false;
    }
    if (lResult > 0) {  // inih's own error: the line it could not read
        // The reader may have gone on past the faulty line, so its number is replaced by inih's
        // before Where uses it.
        parse.reader.lLine = lResult;
        *pError = Where(parse) + "not a 'name = value' line";
        return false;
    }
    if (lResult < 0) {
        *pError = Atari_QuoteForMessage(sFileName) + ": could not be read";
        return false;
    }
    return true;
}

bool KorvexReadSettingsFile(const std::string &sPath, KorvexSettings *pSettings,
                            std::vector<std::string> *pWarnings, std::string *pError) {
    std::vector<uint8_t> aBytes;
    std::string sWhy;
    switch (Atari_ReadInputFile(sPath.c_str(), kMaxSettingsBytes, false, &aBytes, &sWhy)) {
    case kInputFileMissing: return true;
    case kInputFileRefused: *pError = Atari_QuoteForMessage(sPath) + ": " + sWhy; return false;
    case kInputFileRead: break;
    }
    const std::string sText(aBytes.begin(), aBytes.end());
    return KorvexParseSettings(sText, sPath, pSettings, pWarnings, pError);
}

bool KorvexLoadSettings(const char *pProgram, int argc, char *const argv[],
                        KorvexSettings *pSettings) {
    // Checked before the path is even worked out, so a broken settings file cannot stop a program
    // started with --no-config.
    if (KorvexWantsNoConfig(argc, argv)) return true;
    const std::string sPath = KorvexSettingsPath();
    if (sPath.empty()) return true;
    std::vector<std::string> aWarnings;
    std::string sError;
    const bool bRead = KorvexReadSettingsFile(sPath, pSettings, &aWarnings, &sError);
    // Warnings are printed whether or not the read succeeded, as they are gathered before an error
    // is known.
    for (const std::string &sWarning : aWarnings)
        fprintf(stderr, "%s: %s\n", pProgram, sWarning.c_str());
    if (!bRead) fprintf(stderr, "%s: %s\n", pProgram, sError.c_str());
    return bRead;
}
