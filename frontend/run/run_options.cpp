// Command line of korvex-run (see run_options.h), read with getopt_long.
#include "frontend/run/run_options.h"

#include <getopt.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <utility>

#include "chips/pokey_sound.h"
#include "frontend/run/key_names.h"
#include "machine/input_file.h"
#include "machine/output_file.h"

namespace {

// Frame numbers and counts: plain decimal, up to this value.
constexpr uint64_t kMaxFrameNumber = 1000000000;

const char m_aUsage[] =
    "usage: korvex-run [options] [file]\n"
    "Runs the machine without a window, as fast as the host allows. The file: a disk\n"
    "image (ATR, XFD), an executable, a cartridge, or a folder served as D:.\n"
    "  -b                     BASIC on (as in korvex)\n"
    "  -x                     the full machine (as in korvex): players and missiles,\n"
    "                         collisions, CHACTL, POKEY sound and timers, a\n"
    "                         writable drive\n"
    "  --frames N             run N frames, then stop (default 250)\n"
    "  --until-text TEXT      stop with status 0 once the screen text contains TEXT;\n"
    "                         status 1 when the frames run out first\n"
    "  --type FRAME:TEXT      type TEXT from frame FRAME on (\\n RETURN, \\t TAB,\n"
    "                         \\e ESC, \\b DELETE, \\\\ backslash), or after the\n"
    "                         text before it when that is still being typed\n"
    "  --key FRAME:NAME[:N]   press host key NAME (SDL name: f2, return, left, space,\n"
    "                         a, \"left shift\", ...) at frame FRAME for N frames (3);\n"
    "                         escape ends the run, f12 starts tracing, as in korvex\n"
    "  --screenshot FILE.png  after the run, write the picture (336 x 240)\n"
    "  --full                 with --screenshot: the whole 456 x 312 surface\n"
    "  --screen-text          after the run, print the text of the screen\n"
    "  --wav FILE             with -x: write the run's sound to FILE (16-bit mono WAV)\n"
    "  --wav-rate N           samples per second for --wav, 8000-192000 (default 44100)\n"
    "  --seed N               RANDOM's seed, 0-4294967295 (default: the time), so that\n"
    "                         runs with the same input are the same\n"
    "  --load-state FILE      start from the save state FILE instead of a cold start\n"
    "                         (-x as when it was saved); --frames counts from there\n"
    "  --save-state FILE      after the run, save the machine's state to FILE\n"
    "  --trace                trace every instruction from the first frame on\n"
    "  --bench                after the run, print frames, seconds and speed\n"
    "  --help                 print this help\n";

bool ParseNumber(const std::string &sText, uint64_t llMax, uint64_t *pValue) {
    if (sText.empty() || sText.size() > 10) return false;
    uint64_t llValue = 0;
    for (char c : sText) {
        if (c < '0' || c > '9') return false;
        llValue = llValue * 10 + uint64_t(c - '0');
    }
    if (llValue > llMax) return false;
    *pValue = llValue;
    return true;
}

// "FRAME:REST" -> frame number and rest.
bool SplitFrame(const std::string &sValue, uint64_t *pFrame, std::string *pRest) {
    const size_t lColon = sValue.find(':');
    if (lColon == std::string::npos) return false;
    if (!ParseNumber(sValue.substr(0, lColon), kMaxFrameNumber, pFrame)) return false;
    *pRest = sValue.substr(lColon + 1);
    return true;
}

void AddKey(KorvexRunOptions *pOptions, uint64_t llFrame, SDLKey eSym, bool bDown) {
    pOptions->aKeyEvents.push_back({llFrame, eSym, bDown});
}

// One --type value, its characters as the keys that type them.
struct TypedText {
    uint64_t llFrame;
    std::vector<std::pair<SDLKey, bool>> aKeys;  // key, with shift
};

bool ParseType(const std::string &sValue, std::vector<TypedText> *pTexts, std::string *pError) {
    TypedText text;
    std::string sText;
    if (!SplitFrame(sValue, &text.llFrame, &sText)) {
        *pError = "--type wants FRAME:TEXT, got '" + Atari_QuoteForMessage(sValue) + "'";
        return false;
    }
    for (size_t i = 0; i < sText.size(); i++) {
        char c = sText[i];
        if (c == '\\') {
            const char cNext = i + 1 < sText.size() ? sText[i + 1] : '\0';
            switch (cNext) {
            case 'n': c = '\n'; break;
            case 't': c = '\t'; break;
            case 'e': c = '\x1B'; break;
            case 'b': c = '\b'; break;
            case '\\': c = '\\'; break;
            default:
                *pError = "--type: unknown escape '\\" + std::string(cNext ? 1 : 0, cNext) +
                          "' (known: \\n \\t \\e \\b \\\\)";
                return false;
            }
            i++;
        }
        SDLKey eSym;
        bool bShift;
        if (!KorvexKeyForChar(c, &eSym, &bShift)) {
            char aCode[8];
            snprintf(aCode, sizeof aCode, "$%02X", static_cast<unsigned char>(c));
            *pError =
                std::string("--type: the machine's keyboard has no key for character ") + aCode;
            return false;
        }
        text.aKeys.push_back({eSym, bShift});
    }
    pTexts->push_back(std::move(text));
    return true;
}

// The texts in the order of their frames, each typed from its frame on or,
// when an earlier text is still being typed then, right after it: two texts
// never mix their keys.
void AddTypedTexts(std::vector<TypedText> *pTexts, KorvexRunOptions *pOptions) {
    std::stable_sort(pTexts->begin(), pTexts->end(),
                     [](const TypedText &a, const TypedText &b) { return a.llFrame < b.llFrame; });
    uint64_t llFree = 0;  // the first frame after the last text typed so far
    for (const TypedText &text : *pTexts) {
        uint64_t llFrame = std::max(text.llFrame, llFree);
        for (const auto &[eSym, bShift] : text.aKeys) {
            if (bShift) AddKey(pOptions, llFrame, SDLK_LSHIFT, true);
            AddKey(pOptions, llFrame, eSym, true);
            AddKey(pOptions, llFrame + kTypeHoldFrames, eSym, false);
            if (bShift) AddKey(pOptions, llFrame + kTypeHoldFrames, SDLK_LSHIFT, false);
            llFrame += kTypeHoldFrames + kTypeGapFrames;
        }
        llFree = llFrame;
    }
}

bool ParseKey(const std::string &sValue, KorvexRunOptions *pOptions, std::string *pError) {
    uint64_t llFrame = 0;
    std::string sRest;
    if (!SplitFrame(sValue, &llFrame, &sRest)) {
        *pError = "--key wants FRAME:NAME[:FRAMES], got '" + Atari_QuoteForMessage(sValue) + "'";
        return false;
    }
    // The name may itself be ":" or end in digits, so a trailing ":N" counts
    // as the hold time only when what stands before it names a key.
    uint64_t llHold = kDefaultKeyHoldFrames;
    std::string sName = sRest;
    SDLKey eSym;
    const size_t lColon = sRest.rfind(':');
    if (lColon != std::string::npos && lColon > 0) {
        uint64_t llValue = 0;
        const std::string sPrefix = sRest.substr(0, lColon);
        if (ParseNumber(sRest.substr(lColon + 1), kMaxFrameNumber, &llValue) &&
            KorvexKeyFromName(sPrefix.c_str(), &eSym)) {
            sName = sPrefix;
            llHold = llValue;
        }
    }
    if (!KorvexKeyFromName(sName.c_str(), &eSym)) {
        *pError = "--key: unknown key name '" + Atari_QuoteForMessage(sName) + "'";
        return false;
    }
    if (llHold == 0) {
        *pError = "--key: the key must be held for at least 1 frame";
        return false;
    }
    AddKey(pOptions, llFrame, eSym, true);
    AddKey(pOptions, llFrame + llHold, eSym, false);
    return true;
}

// The options for getopt_long. A leading '-' hands every word that is not
// an option back in its place (code 1), so the disk image may stand anywhere
// and a second one is refused where it stands; ':' reports a missing value.
constexpr char m_aShortOptions[] = "-:bBxX";

enum : int {
    kOptionFrames = 256,
    kOptionUntilText,
    kOptionType,
    kOptionKey,
    kOptionScreenshot,
    kOptionFull,
    kOptionScreenText,
    kOptionTrace,
    kOptionBench,
    kOptionHelp,
    kOptionWav,
    kOptionWavRate,
    kOptionSeed,
    kOptionSaveState,
    kOptionLoadState,
};

// clang-format off
constexpr option m_aLongOptions[] = {
    {"frames", required_argument, nullptr, kOptionFrames},
    {"until-text", required_argument, nullptr, kOptionUntilText},
    {"type", required_argument, nullptr, kOptionType},
    {"key", required_argument, nullptr, kOptionKey},
    {"screenshot", required_argument, nullptr, kOptionScreenshot},
    {"full", no_argument, nullptr, kOptionFull},
    {"screen-text", no_argument, nullptr, kOptionScreenText},
    {"trace", no_argument, nullptr, kOptionTrace},
    {"bench", no_argument, nullptr, kOptionBench},
    {"help", no_argument, nullptr, kOptionHelp},
    {"wav", required_argument, nullptr, kOptionWav},
    {"wav-rate", required_argument, nullptr, kOptionWavRate},
    {"seed", required_argument, nullptr, kOptionSeed},
    {"save-state", required_argument, nullptr, kOptionSaveState},
    {"load-state", required_argument, nullptr, kOptionLoadState},
    {nullptr, 0, nullptr, 0},
};
// clang-format on

// "--name" of a long option's code.
std::string LongName(int lCode) {
    for (const option &o : m_aLongOptions) {
        if (o.name != nullptr && o.val == lCode) return std::string("--") + o.name;
    }
    return "?";
}

// getopt_long would also take an abbreviated name ("--fr"), "--" as the end
// of the options, a lone "-" as a disk image and bundled flags ("-bx");
// korvex-run takes none of them. So every word that starts with '-' must be
// one of the flags or name a long option in full (a value may follow '=');
// otherwise *pName is what to report: the word, up to any '=' after "--".
bool IsKnownWord(const char *pWord, std::string *pName) {
    static constexpr const char *m_aFlags[] = {"-b", "-B", "-x", "-X"};
    for (const char *pFlag : m_aFlags) {
        if (strcmp(pWord, pFlag) == 0) return true;
    }
    *pName = pWord;
    if (strncmp(pWord, "--", 2) != 0) return false;
    pName->resize(pName->find('=') == std::string::npos ? pName->size() : pName->find('='));
    for (const option &o : m_aLongOptions) {
        if (o.name != nullptr && pName->compare(2, std::string::npos, o.name) == 0) return true;
    }
    return false;
}

}  // namespace

const char *KorvexRunUsage() { return m_aUsage; }

bool KorvexParseRunOptions(int argc, char *const argv[], KorvexRunOptions *pOptions,
                           std::string *pError) {
    opterr = 0;  // the messages are korvex-run's own
    optind = 0;  // GNU getopt: start afresh, the parser may run more than once
    std::vector<TypedText> aTexts;
    for (;;) {
        const int lWord = optind < 1 ? 1 : optind;
        std::string sWord;
        if (lWord < argc && argv[lWord][0] == '-' && !IsKnownWord(argv[lWord], &sWord)) {
            *pError = "unknown option '" + Atari_QuoteForMessage(sWord) + "'";
            return false;
        }
        const int lCode = getopt_long(argc, argv, m_aShortOptions, m_aLongOptions, nullptr);
        if (lCode == -1) break;
        const std::string sValue = optarg ? optarg : "";
        switch (lCode) {
        case 1:  // a word that is not an option: the disk image
            if (pOptions->bDiskPathGiven) {
                *pError = "more than one disk image: '" +
                          Atari_QuoteForMessage(pOptions->sDiskPath) + "' and '" +
                          Atari_QuoteForMessage(sValue) + "'";
                return false;
            }
            pOptions->sDiskPath = sValue;
            pOptions->bDiskPathGiven = true;
            break;
        case 'b':
        case 'B': pOptions->lBasicFlag = 1; break;
        case 'x':
        case 'X': pOptions->bFullMachine = true; break;
        case ':': *pError = "option '" + LongName(optopt) + "' needs a value"; return false;
        case '?': *pError = "option '" + LongName(optopt) + "' takes no value"; return false;
        case kOptionFrames: {
            uint64_t llFrames = 0;
            if (!ParseNumber(sValue, kMaxFrameNumber, &llFrames)) {
                *pError = "--frames wants a number of frames from 0 to 1000000000, got '" +
                          Atari_QuoteForMessage(sValue) + "'";
                return false;
            }
            pOptions->lFrames = uint32_t(llFrames);
            break;
        }
        case kOptionUntilText:
            if (sValue.empty()) {
                *pError = "--until-text wants a non-empty text";
                return false;
            }
            pOptions->bUntilText = true;
            pOptions->sUntilText = sValue;
            break;
        case kOptionType:
            if (!ParseType(sValue, &aTexts, pError)) return false;
            break;
        case kOptionKey:
            if (!ParseKey(sValue, pOptions, pError)) return false;
            break;
        case kOptionScreenshot:
            if (sValue.empty()) {
                *pError = "--screenshot wants a file name";
                return false;
            }
            pOptions->sScreenshotPath = sValue;
            break;
        case kOptionFull: pOptions->bFullScreenshot = true; break;
        case kOptionScreenText: pOptions->bScreenText = true; break;
        case kOptionTrace: pOptions->bTrace = true; break;
        case kOptionBench: pOptions->bBench = true; break;
        case kOptionHelp: pOptions->bHelp = true; break;
        case kOptionWav:
            if (sValue.empty()) {
                *pError = "--wav wants a file name";
                return false;
            }
            pOptions->sWavPath = sValue;
            break;
        case kOptionSeed:
            if (!ParseNumber(sValue, 0xFFFFFFFFull, &pOptions->llSeed)) {
                *pError = "--seed wants a number from 0 to 4294967295, got '" +
                          Atari_QuoteForMessage(sValue) + "'";
                return false;
            }
            pOptions->bSeedGiven = true;
            break;
        case kOptionSaveState:
        case kOptionLoadState:
            if (sValue.empty()) {
                *pError = LongName(lCode) + " wants a file name";
                return false;
            }
            (lCode == kOptionSaveState ? pOptions->sSaveStatePath : pOptions->sLoadStatePath) =
                sValue;
            break;
        case kOptionWavRate: {
            uint64_t llRate = 0;
            if (!ParseNumber(sValue, kPokeyMaxRate, &llRate) || llRate < kPokeyMinRate) {
                *pError = "--wav-rate wants samples per second from 8000 to 192000, got '" +
                          Atari_QuoteForMessage(sValue) + "'";
                return false;
            }
            pOptions->lWavRate = uint32_t(llRate);
            pOptions->bWavRateGiven = true;
            break;
        }
        }
    }
    if (pOptions->bFullScreenshot && pOptions->sScreenshotPath.empty()) {
        *pError = "--full needs --screenshot FILE.png";
        return false;
    }
    if (!pOptions->sWavPath.empty() && !pOptions->bFullMachine) {
        *pError = "--wav needs -x: only the full machine makes sound";
        return false;
    }
    if (pOptions->bSeedGiven && !pOptions->sLoadStatePath.empty()) {
        *pError = "--seed does not go with --load-state: the state carries RANDOM's generator";
        return false;
    }
    if (pOptions->bWavRateGiven && pOptions->sWavPath.empty()) {
        *pError = "--wav-rate needs --wav FILE";
        return false;
    }
    AddTypedTexts(&aTexts, pOptions);
    return true;
}

bool KorvexCheckRunOutputs(const KorvexRunOptions &options, std::string *pError) {
    const struct {
        const char *pOption;
        const std::string &sPath;
    } aOutputs[] = {
        {"--screenshot", options.sScreenshotPath},
        {"--wav", options.sWavPath},
        {"--save-state", options.sSaveStatePath},
    };
    for (const auto &output : aOutputs) {
        std::string sWhy;
        if (output.sPath.empty() || OutputFile_Check(output.sPath.c_str(), &sWhy)) continue;
        *pError = "cannot write " + Atari_QuoteForMessage(output.sPath) + ": " + sWhy + " (" +
                  output.pOption + ")";
        return false;
    }
    return true;
}
