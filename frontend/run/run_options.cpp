// Command line of korvex-run (see run_options.h), read with getopt_long.
#include "frontend/run/run_options.h"

#include <getopt.h>

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstring>
#include <utility>

#include "chips/extended_memory.h"
#include "chips/pokey_sound.h"
#include "frontend/common/video_file.h"
#include "frontend/run/key_names.h"
#include "machine/keyboard.h"
#include "media/input_file.h"
#include "media/output_file.h"

namespace {

// Frame numbers and counts: plain decimal, up to this value.
constexpr uint64_t kMaxFrameNumber = 1000000000;

// The usage's first lines; the options' lines follow from the table.
const char m_aUsageHead[] =
    "usage: korvex-run [options] [file]\n"
    "Runs the machine without a window, as fast as the host allows. The file: a disk\n"
    "image (ATR, XFD), an executable, a cartridge, or a folder served as D:.\n";

// The usage shows an option's name and value in the first column, its help
// from this column on.
constexpr size_t kUsageHelpColumn = 25;

// Strict decimal: a sign, a space or an empty text is refused, and *pValue is left alone on
// failure, so callers may pass a field of the options directly. Ten digits at most keep the sum
// below 10^10, so it cannot overflow before the test against llMax. Leading zeros count towards
// the ten.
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
    // The first colon splits, so the rest may hold colons of its own: "100:a:b" gives frame 100
    // and "a:b". The rest may also be empty; callers decide whether that is an error.
    const size_t lColon = sValue.find(':');
    if (lColon == std::string::npos) return false;
    if (!ParseNumber(sValue.substr(0, lColon), kMaxFrameNumber, pFrame)) return false;
    *pRest = sValue.substr(lColon + 1);
    return true;
}

// Events are appended in the order of the calls, not of their frames: --key adds its pair while
// the options are read, --type after all of them.
void AddKey(KorvexRunOptions *pOptions, uint64_t llFrame, SDLKey eSym, bool bDown) {
    pOptions->aKeyEvents.push_back({llFrame, eSym, bDown});
}

// One --type value, its characters as the keys that type them.
struct TypedText {
    // The earliest frame for the first key; AddTypedTexts moves the start back when an earlier
    // text still occupies it.
    uint64_t llFrame;
    std::vector<std::pair<SDLKey, bool>> aKeys;  // key, with shift
};

// "FRAME:..." given: a frame number of digits before the first colon.
bool HasFrame(const std::string &sValue) {
    // This looks at the form and leaves the range to SplitFrame. So "99999999999:A" counts as
    // framed and is then refused as too large, instead of being typed as it stands, while
    // "HELLO:1" is a text without a frame.
    const size_t lColon = sValue.find(':');
    // With nothing before the colon there is no frame: --type ":X" types both characters.
    if (lColon == std::string::npos || lColon == 0) return false;
    for (size_t i = 0; i < lColon; i++) {
        if (sValue[i] < '0' || sValue[i] > '9') return false;
    }
    return true;
}

// The keys that type sText, its escapes read.
bool TextKeys(const std::string &sText, std::vector<std::pair<SDLKey, bool>> *pKeys,
              std::string *pError) {
    // Keys are appended as they are found, so after a failure *pKeys holds those before the bad
    // character; ParseType then drops the whole text.
    for (size_t i = 0; i < sText.size(); i++) {
        char c = sText[i];
        if (c == '\\') {
            // A backslash at the very end gives '\0', which falls to the default case; the message
            // then shows the backslash with nothing after it.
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
            // This passes the escape's second character and the loop's own step the first, so the
            // four characters A, backslash, n, B give three keys.
            i++;
        }
        SDLKey eSym;
        bool bShift;
        if (!KorvexKeyForChar(c, &eSym, &bShift)) {
            char aCode[8];
            // Without the cast a byte from $80 up could be negative and print as eight digits,
            // which do not fit aCode; with it $C3 prints as "$C3".
            snprintf(aCode, sizeof aCode, "$%02X", static_cast<unsigned char>(c));
            *pError =
                std::string("--type: the machine's keyboard has no key for character ") + aCode;
            return false;
        }
        pKeys->push_back({eSym, bShift});
    }
    return true;
}

// --type FRAME:TEXT becomes a timed text, --type TEXT a waiting input.
bool ParseType(const std::string &sValue, std::vector<TypedText> *pTexts,
               KorvexRunOptions *pOptions, std::string *pError) {
    // The two forms are stored differently. A waiting text goes into the options at once, in
    // command line order, next to the waiting joystick inputs. A framed one is kept in pTexts,
    // because its key events depend on the other framed texts.
    if (!HasFrame(sValue)) {
        KorvexRunWaitingInput input{};
        input.bJoystick = false;
        if (sValue.empty()) {
            *pError = "--type wants a text";
            return false;
        }
        if (!TextKeys(sValue, &input.aKeys, pError)) return false;
        pOptions->aWaitingInputs.push_back(std::move(input));
        return true;
    }
    TypedText text;
    std::string sText;
    // HasFrame has already seen digits and a colon, so this fails just for a frame number that is
    // too long or above kMaxFrameNumber.
    if (!SplitFrame(sValue, &text.llFrame, &sText)) {
        *pError = "--type wants [FRAME:]TEXT, got '" + Atari_QuoteForMessage(sValue) + "'";
        return false;
    }
    if (!TextKeys(sText, &text.aKeys, pError)) return false;
    pTexts->push_back(std::move(text));
    return true;
}

// --joy [FRAME:]DIRS[:N]: DIRS are up, down, left, right and fire joined by
// '+', N the frames they are held (default 3).
bool ParseJoystick(const std::string &sValue, KorvexRunOptions *pOptions, std::string *pError) {
    // Built ahead because each failure below reports this same message.
    const std::string sWants =
        "--joy wants [FRAME:]DIRS[:N] (DIRS: up, down, left, right, fire "
        "joined by '+'), got '" +
        Atari_QuoteForMessage(sValue) + "'";
    KorvexRunJoystick joystick{0, 0, false, kDefaultKeyHoldFrames};
    std::string sRest = sValue;
    // Whether a frame is given must be settled first, since both ends of the value use a colon:
    // "10:up:5" is frame 10 with a hold of 5, "up:5" has no frame and the same hold.
    const bool bFramed = HasFrame(sValue);
    if (bFramed && !SplitFrame(sValue, &joystick.llFrame, &sRest)) {
        *pError = sWants;
        return false;
    }
    // With the frame gone, the first colon starts the hold time. In "up:5:6" the rest "5:6" is not
    // a number, so the value is refused, as is a hold of 0.
    const size_t lColon = sRest.find(':');
    if (lColon != std::string::npos) {
        if (!ParseNumber(sRest.substr(lColon + 1), kMaxFrameNumber, &joystick.llHold) ||
            joystick.llHold == 0) {
            *pError = sWants;
            return false;
        }
        // Cuts the hold time off, so that the loop over the names sees DIRS alone.
        sRest.resize(lColon);
    }
    // The trigger is not a direction bit, so "fire" carries mask 0 and the loop sets bFire for it
    // instead. A new direction therefore needs a mask other than 0.
    static constexpr struct {
        const char *pName;
        uint8_t cMask;
    } m_aDirections[] = {{"up", kAtariJoystickUp},
                         {"down", kAtariJoystickDown},
                         {"left", kAtariJoystickLeft},
                         {"right", kAtariJoystickRight},
                         {"fire", 0}};
    size_t lStart = 0;
    // Takes one name per round: "up+left" gives "up", then "left", and their masks are joined. A
    // name given twice changes nothing. An empty name, from an empty DIRS or a '+' at either end,
    // matches no row and is refused.
    for (;;) {
        const size_t lPlus = sRest.find('+', lStart);
        const std::string sName =
            sRest.substr(lStart, lPlus == std::string::npos ? std::string::npos : lPlus - lStart);
        bool bKnown = false;
        for (const auto &direction : m_aDirections) {
            if (sName != direction.pName) continue;
            bKnown = true;
            joystick.cMask |= direction.cMask;
            if (direction.cMask == 0) joystick.bFire = true;
        }
        if (!bKnown) {
            *pError = sWants;
            return false;
        }
        if (lPlus == std::string::npos) break;
        lStart = lPlus + 1;
    }
    // A framed input stands on its own in aJoystick. One without a frame joins the list that
    // --type TEXT fills, which keeps the order of the two options among each other.
    if (bFramed) {
        pOptions->aJoystick.push_back(joystick);
    } else {
        KorvexRunWaitingInput input{};
        input.bJoystick = true;
        input.joystick = joystick;
        pOptions->aWaitingInputs.push_back(std::move(input));
    }
    return true;
}

// An address option's value: $hex or decimal, or a symbol of a --symbols
// file given before it (maybe +N or -N).
bool ParseAddressOrSymbol(const std::string &sText, const KorvexRunOptions &options,
                          uint16_t *pAddress) {
    // A number wins over a symbol. Text that is no valid address, such as "70000", is still looked
    // up when symbols are loaded. The symbol parser's own reason in sWhy is dropped, since the
    // callers report what their option wants.
    if (KorvexParseAddress(sText, pAddress)) return true;
    std::string sWhy;
    return !options.symbols.aSymbols.empty() &&
           DebugSymbols_ParseAddress(options.symbols, sText, pAddress, &sWhy);
}

// --peek ADDR[:LEN], LEN 1-65536 bytes inside the address space. The length
// follows the last colon that is not part of a scoped name ("proc::label").
bool ParsePeek(const std::string &sValue, KorvexRunOptions *pOptions, std::string *pError) {
    // "$600:16" splits into "$600" and 16. In "main::loop" the last colon follows another one, so
    // the whole value is the address. "main::loop:4" still splits, before the 4. The test for
    // lColon > 0 keeps the look at the character before it inside the text.
    size_t lColon = sValue.rfind(':');
    if (lColon != std::string::npos && lColon > 0 && sValue[lColon - 1] == ':')
        lColon = std::string::npos;
    KorvexRunPeek peek{0, 1};
    uint64_t llLength = 1;
    // Without a length lColon is npos, and substr then takes the whole value. The address has to
    // be parsed before the last test uses it. That sum is taken in 64 bits and cannot wrap:
    // "$FFFF:1" gives 65536 and passes, "$FFFF:2" gives 65537 and is refused.
    if (!ParseAddressOrSymbol(sValue.substr(0, lColon), *pOptions, &peek.usAddress) ||
        (lColon != std::string::npos &&
         (!ParseNumber(sValue.substr(lColon + 1), 65536, &llLength) || llLength == 0)) ||
        peek.usAddress + llLength > 65536) {
        *pError = "--peek wants ADDR[:LEN] ($hex or decimal, inside $0000-$FFFF), got '" +
                  Atari_QuoteForMessage(sValue) + "'";
        return false;
    }
    // 32 bits, as the largest length, 65536, does not fit in 16.
    peek.lLength = uint32_t(llLength);
    pOptions->aPeeks.push_back(peek);
    return true;
}

// The texts in the order of their frames, each typed from its frame on or,
// when an earlier text is still being typed then, right after it: two texts
// never mix their keys.
void AddTypedTexts(std::vector<TypedText> *pTexts, KorvexRunOptions *pOptions) {
    // The sort is stable, so texts for the same frame are typed in the order in which they were
    // given.
    std::stable_sort(pTexts->begin(), pTexts->end(),
                     [](const TypedText &a, const TypedText &b) { return a.llFrame < b.llFrame; });
    uint64_t llFree = 0;  // the first frame after the last text typed so far
    for (const TypedText &text : *pTexts) {
        // Each key takes kTypeHoldFrames + kTypeGapFrames. A text of two keys at frame 100 thus
        // leaves frame 100 + 2 * (hold + gap) as the first free one, and a second text asked for
        // at frame 101 starts there.
        uint64_t llFrame = std::max(text.llFrame, llFree);
        for (const auto &[eSym, bShift] : text.aKeys) {
            // Shift is queued before its key on the way down and after it on the way up, so in
            // list order the key is not down without it.
            if (bShift) AddKey(pOptions, llFrame, SDLK_LSHIFT, true);
            AddKey(pOptions, llFrame, eSym, true);
            AddKey(pOptions, llFrame + kTypeHoldFrames, eSym, false);
            if (bShift) AddKey(pOptions, llFrame + kTypeHoldFrames, SDLK_LSHIFT, false);
            llFrame += kTypeHoldFrames + kTypeGapFrames;
        }
        // The gap after the last key is included, so the next text's first key does not follow
        // directly on this one's release.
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
    // The whole rest is the name until the split below proves itself, so a value that does not
    // split is reported in full.
    std::string sName = sRest;
    SDLKey eSym;
    // "100:f2:5" leaves "f2:5": "f2" is a key and 5 a number, so the hold is 5. "100::" leaves
    // ":", whose colon stands at position 0, so it is not split and is looked up as the name.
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
    // sName is settled just here. This lookup therefore decides eSym, whatever the trial lookup of
    // the prefix has left in it.
    if (!KorvexKeyFromName(sName.c_str(), &eSym)) {
        *pError = "--key: unknown key name '" + Atari_QuoteForMessage(sName) + "'";
        return false;
    }
    // Tested after the name, so that "f2:0" is told about the hold time and not about an unknown
    // key.
    if (llHold == 0) {
        *pError = "--key: the key must be held for at least 1 frame";
        return false;
    }
    // For "100:f2:5" the key goes down at frame 100 and up at 105. Both numbers are at most
    // kMaxFrameNumber, so the sum is far from overflowing.
    AddKey(pOptions, llFrame, eSym, true);
    AddKey(pOptions, llFrame + llHold, eSym, false);
    return true;
}

}  // namespace

// The parse under way: the options and the --type texts, which are turned
// into key events at the end (their order depends on all of them).
struct KorvexRunParse {
    // Borrowed from the caller of KorvexParseRunOptions. Most options write to it directly, so
    // after a failed parse it keeps what was read before the error.
    KorvexRunOptions *pOptions;
    std::vector<TypedText> aTexts;
};

namespace {

// A value that names a file must not be empty.
bool TakePath(const std::string &sValue, const char *pOption, std::string *pPath,
              std::string *pError) {
    // An empty path means "not given" to the checks after the parse and to the code that uses the
    // options, so an empty value would silently switch the option off. The file itself is not
    // looked at here. When an option is repeated, the last path stays.
    if (sValue.empty()) {
        *pError = std::string(pOption) + " wants a file name";
        return false;
    }
    *pPath = sValue;
    return true;
}

bool TakeAddress(const std::string &sValue, const char *pOption, bool *pGiven, uint16_t *pAddress,
                 const KorvexRunOptions &options, std::string *pError) {
    // *pGiven is a flag of its own because each 16-bit value, 0 included, is a usable address and
    // none is left to mean "not given". The options are passed in for their symbols.
    if (!ParseAddressOrSymbol(sValue, options, pAddress)) {
        *pError = std::string(pOption) + " wants an address ($hex or decimal, 0-65535), got '" +
                  Atari_QuoteForMessage(sValue) + "'";
        return false;
    }
    *pGiven = true;
    return true;
}

bool ApplyFrames(const std::string &sValue, KorvexRunParse *pParse, std::string *pError) {
    uint64_t llFrames = 0;
    if (!ParseNumber(sValue, kMaxFrameNumber, &llFrames)) {
        *pError = "--frames wants a number of frames from 0 to 1000000000, got '" +
                  Atari_QuoteForMessage(sValue) + "'";
        return false;
    }
    // The parsed value is at most 1000000000, so it fits in 32 bits. 0 is accepted.
    pParse->pOptions->lFrames = uint32_t(llFrames);
    return true;
}

bool ApplyUntilText(const std::string &sValue, KorvexRunParse *pParse, std::string *pError) {
    // Any screen contains the empty text, so it could not serve as a condition to wait for.
    if (sValue.empty()) {
        *pError = "--until-text wants a non-empty text";
        return false;
    }
    pParse->pOptions->bUntilText = true;
    pParse->pOptions->sUntilText = sValue;
    return true;
}

bool ApplySeed(const std::string &sValue, KorvexRunParse *pParse, std::string *pError) {
    // ParseNumber writes nothing on failure, so it may store into the options directly.
    if (!ParseNumber(sValue, 0xFFFFFFFFull, &pParse->pOptions->llSeed)) {
        *pError = "--seed wants a number from 0 to 4294967295, got '" +
                  Atari_QuoteForMessage(sValue) + "'";
        return false;
    }
    // 0 is a valid seed, so the value alone could not show that one was given; the check against
    // --load-state needs to know.
    pParse->pOptions->bSeedGiven = true;
    return true;
}

bool ApplyWavRate(const std::string &sValue, KorvexRunParse *pParse, std::string *pError) {
    uint64_t llRate = 0;
    // The message spells the bounds out, so a change of kPokeyMinRate or kPokeyMaxRate has to be
    // made there as well.
    if (!ParseNumber(sValue, kPokeyMaxRate, &llRate) || llRate < kPokeyMinRate) {
        *pError = "--wav-rate wants samples per second from 8000 to 192000, got '" +
                  Atari_QuoteForMessage(sValue) + "'";
        return false;
    }
    pParse->pOptions->lWavRate = uint32_t(llRate);
    // Remembered apart from the rate, so that --wav-rate without --wav or --video can be refused
    // even when it repeats the default.
    pParse->pOptions->bWavRateGiven = true;
    return true;
}

// --memory N: the memory, and the full machine with it.
bool ApplyMemory(const std::string &sValue, KorvexRunParse *pParse, std::string *pError) {
    if (!ExtendedMemory_Parse(sValue.c_str(), &pParse->pOptions->memoryLayout)) {
        *pError = std::string("--memory wants ") + kExtendedMemoryChoices + " (KiB), got '" +
                  Atari_QuoteForMessage(sValue) + "'";
        return false;
    }
    // Set while the options are read, so the loop over the bus options later finds the full
    // machine on and leaves sFullMachineBy alone.
    pParse->pOptions->bFullMachine = true;
    return true;
}

bool ApplyArtifact(const std::string &sValue, KorvexRunParse *pParse, std::string *pError) {
    // Without a model: the machine's own standard's (PAL).
    if (sValue.empty()) {
        // The value is empty both for "--artifact" and for "--artifact=", as a missing value
        // reaches the row as an empty string.
        pParse->pOptions->eArtifact = AtariArtifact::kPal;
        return true;
    }
    if (!AtariArtifact_FromName(sValue.c_str(), &pParse->pOptions->eArtifact)) {
        *pError = "--artifact wants ntsc, pal or none, got '" + Atari_QuoteForMessage(sValue) + "'";
        return false;
    }
    return true;
}

// A flag without a value: sets one field of the options.
template <auto pField>
bool ApplyFlag(const std::string &, KorvexRunParse *pParse, std::string *) {
    // The field is a template argument, so each instance is a plain function that fits pfnApply,
    // and a new flag needs no code beyond its row.
    pParse->pOptions->*pField = true;
    return true;
}

// clang-format off
constexpr KorvexRunOptionRow m_aRunOptions[] = {
    {"b", nullptr,
     [](const std::string &, KorvexRunParse *pParse, std::string *) {
         // -B comes here too, since RowOfCode folds the case of a flag.
         pParse->pOptions->lBasicFlag = 1;
         return true;
     },
     "BASIC on (as in korvex)"},
    {"x", nullptr, ApplyFlag<&KorvexRunOptions::bFullMachine>,
     "the full machine (as in korvex): players and missiles,\n"
     "collisions, CHACTL, POKEY sound and timers, a\n"
     "writable drive"},
    {"ntsc", nullptr, ApplyFlag<&KorvexRunOptions::bNtsc>,
     "the full machine as NTSC: 262 lines, 60 frames a\n"
     "second, NTSC colours, POKEY on the NTSC clock"},
    {"stereo", nullptr, ApplyFlag<&KorvexRunOptions::bStereo>,
     "the full machine with a second POKEY at $D210: stereo\n"
     "sound, a two-channel WAV and video"},
    {"d2", "FILE",
     [](const std::string &sValue, KorvexRunParse *pParse, std::string *pError) {
         // Drive N is kept at index N - 2. The full machine is switched on after all options are
         // read, not here.
         return TakePath(sValue, "--d2", &pParse->pOptions->asDrivePaths[0], pError);
     },
     "drive 2: a disk image or a folder served as D2:\n"
     "(the full machine's bus: implies -x)"},
    {"d3", "FILE",
     [](const std::string &sValue, KorvexRunParse *pParse, std::string *pError) {
         return TakePath(sValue, "--d3", &pParse->pOptions->asDrivePaths[1], pError);
     },
     "drive 3, as --d2"},
    {"d4", "FILE",
     [](const std::string &sValue, KorvexRunParse *pParse, std::string *pError) {
         return TakePath(sValue, "--d4", &pParse->pOptions->asDrivePaths[2], pError);
     },
     "drive 4, as --d2"},
    {"printer", "FILE",
     [](const std::string &sValue, KorvexRunParse *pParse, std::string *pError) {
         return TakePath(sValue, "--printer", &pParse->pOptions->sPrinterPath, pError);
     },
     "append what the printer (P:) prints to FILE\n"
     "(implies -x)"},
    {"memory", "N", ApplyMemory,
     "the full machine (-x) with N KiB: 64, 128 (130XE),\n"
     "320 (Rambo), 320c (Compy-Shop), 576 or 1088; the\n"
     "banks show at $4000-$7FFF"},
    {"cassette", "FILE",
     [](const std::string &sValue, KorvexRunParse *pParse, std::string *pError) {
         return TakePath(sValue, "--cassette", &pParse->pOptions->sCassettePath, pError);
     },
     "the full machine with the CAS tape FILE in the cassette\n"
     "recorder (C:, CLOAD, CSAVE); a\n"
     "recording goes back into FILE"},
    {"frames", "N", ApplyFrames, "run N frames, then stop (default 250)"},
    {"until-text", "TEXT", ApplyUntilText,
     "stop with status 0 once the screen text contains TEXT;\n"
     "status 1 when the frames run out first"},
    {"type", "[FRAME:]TEXT",
     [](const std::string &sValue, KorvexRunParse *pParse, std::string *pError) {
         // Hands over both targets: framed texts wait in aTexts, the others go to the options.
         return ParseType(sValue, &pParse->aTexts, pParse->pOptions, pError);
     },
     "type TEXT from frame FRAME on (\\n RETURN, \\t TAB,\n"
     "\\e ESC, \\b DELETE, \\\\ backslash), or after the\n"
     "text before it when that is still being typed;\n"
     "without FRAME: when the program first waits for a\n"
     "key, each later one when it next waits"},
    {"joy", "[FRAME:]DIRS[:N]",
     [](const std::string &sValue, KorvexRunParse *pParse, std::string *pError) {
         return ParseJoystick(sValue, pParse->pOptions, pError);
     },
     "hold joystick 0 (DIRS: up, down, left, right, fire,\n"
     "joined by '+') N frames (3) from frame FRAME, or\n"
     "without FRAME as --type TEXT"},
    {"key", "FRAME:NAME[:N]",
     [](const std::string &sValue, KorvexRunParse *pParse, std::string *pError) {
         return ParseKey(sValue, pParse->pOptions, pError);
     },
     "press host key NAME (SDL name: f2, return, left, space,\n"
     "a, \"left shift\", ...) at frame FRAME for N frames (3);\n"
     "escape ends the run, f12 starts tracing, as in korvex"},
    {"exit-on-write", "ADDR",
     [](const std::string &sValue, KorvexRunParse *pParse, std::string *pError) {
         return TakeAddress(sValue, "--exit-on-write", &pParse->pOptions->bExitOnWrite,
                            &pParse->pOptions->usExitAddress, *pParse->pOptions, pError);
     },
     "stop when the program writes ADDR ($hex or decimal)\n"
     "and exit with the value written (writes count from\n"
     "the program's start, or from --arm-at); status 1\n"
     "when the frames run out first"},
    {"arm-at", "ADDR",
     [](const std::string &sValue, KorvexRunParse *pParse, std::string *pError) {
         // Accepted here even without --exit-on-write. The pair is checked after the last option,
         // so the two may come in either order.
         return TakeAddress(sValue, "--arm-at", &pParse->pOptions->bArmAt,
                            &pParse->pOptions->usArmAt, *pParse->pOptions, pError);
     },
     "with --exit-on-write: writes count from the first time\n"
     "the processor reaches ADDR"},
    {"until-pc", "ADDR",
     [](const std::string &sValue, KorvexRunParse *pParse, std::string *pError) {
         return TakeAddress(sValue, "--until-pc", &pParse->pOptions->bUntilPc,
                            &pParse->pOptions->usUntilPc, *pParse->pOptions, pError);
     },
     "stop with status 0 when the processor reaches ADDR;\n"
     "status 1 when the frames run out first"},
    {"peek", "ADDR[:LEN]",
     [](const std::string &sValue, KorvexRunParse *pParse, std::string *pError) {
         return ParsePeek(sValue, pParse->pOptions, pError);
     },
     "after the run, print LEN bytes (1) from ADDR as\n"
     "\"$ADDR: XX XX ...\" lines, 16 a line (repeatable)"},
    {"print", nullptr, ApplyFlag<&KorvexRunOptions::bPrint>,
     "what the program writes to E: through CIO, to standard\n"
     "output as it is written (the machine's own lines go\n"
     "to standard error then)"},
    {"report", "FILE",
     [](const std::string &sValue, KorvexRunParse *pParse, std::string *pError) {
         return TakePath(sValue, "--report", &pParse->pOptions->sReportPath, pError);
     },
     "after the run, a JSON summary: frames, cycles, why it\n"
     "stopped, registers, status"},
    {"screenshot", "FILE.png",
     [](const std::string &sValue, KorvexRunParse *pParse, std::string *pError) {
         return TakePath(sValue, "--screenshot", &pParse->pOptions->sScreenshotPath, pError);
     },
     "after the run, write the picture (336 x 240)"},
    {"artifact", "[=MODEL]", ApplyArtifact,
     "screenshots and video in a television's colours: ntsc\n"
     "(high-resolution pixels give artifact colours) or pal\n"
     "(each line's colour blended with the line above's);\n"
     "without MODEL the machine's own standard, pal"},
    {"video", "FILE",
     [](const std::string &sValue, KorvexRunParse *pParse, std::string *pError) {
         // The name's ending is not judged here but in KorvexCheckRunOutputs.
         return TakePath(sValue, "--video", &pParse->pOptions->sVideoPath, pError);
     },
     "write the run as a video, 50 frames a second, with its\n"
     "sound under -x: .mp4 or .mov (H.264, AAC), .mkv (H.264,\n"
     "FLAC), .webm (VP8, Vorbis)"},
    {"full", nullptr, ApplyFlag<&KorvexRunOptions::bFullScreenshot>,
     "with --screenshot: the whole 456 x 312 surface"},
    {"screen-text", nullptr, ApplyFlag<&KorvexRunOptions::bScreenText>,
     "after the run, print the text of the screen"},
    {"wav", "FILE",
     [](const std::string &sValue, KorvexRunParse *pParse, std::string *pError) {
         return TakePath(sValue, "--wav", &pParse->pOptions->sWavPath, pError);
     },
     "with -x: write the run's sound to FILE (16-bit mono WAV)"},
    {"wav-rate", "N", ApplyWavRate,
     "samples per second for --wav and --video's sound,\n"
     "8000-192000 (default 44100)"},
    {"seed", "N", ApplySeed,
     "RANDOM's seed, 0-4294967295 (default: the time), so that\n"
     "runs with the same input are the same"},
    {"load-state", "FILE",
     [](const std::string &sValue, KorvexRunParse *pParse, std::string *pError) {
         return TakePath(sValue, "--load-state", &pParse->pOptions->sLoadStatePath, pError);
     },
     "start from the save state FILE instead of a cold start\n"
     "(-x as when it was saved); --frames counts from there"},
    {"save-state", "FILE",
     [](const std::string &sValue, KorvexRunParse *pParse, std::string *pError) {
         return TakePath(sValue, "--save-state", &pParse->pOptions->sSaveStatePath, pError);
     },
     "after the run, save the machine's state to FILE"},
    {"trace", nullptr, ApplyFlag<&KorvexRunOptions::bTrace>,
     "trace every instruction from the first frame on"},
    {"symbols", "FILE",
     [](const std::string &sValue, KorvexRunParse *pParse, std::string *pError) {
         std::string sPath, sWhy;
         // The path is read into a local string and recorded once the file has loaded, so
         // aSymbolPaths holds no file that was refused.
         if (!TakePath(sValue, "--symbols", &sPath, pError)) return false;
         // Loaded at once, not after the parse, because later address options look names up in
         // these symbols; one given before --symbols cannot use them. KorvexRunDebugger_Open reads
         // the recorded files again into the debugger's own symbols.
         if (!DebugSymbols_Load(&pParse->pOptions->symbols, sPath.c_str(), &sWhy)) {
             *pError = "--symbols: " + sWhy;
             return false;
         }
         pParse->pOptions->aSymbolPaths.push_back(sPath);
         return true;
     },
     "read symbols (ld65 -Ln or --dbgfile, MADS -t) for the\n"
     "debugger, the profile and the address options after it;\n"
     "repeatable"},
    {"debug", nullptr, ApplyFlag<&KorvexRunOptions::bDebug>,
     "stop before the first instruction and read debugger\n"
     "commands from standard input, one a line"},
    {"profile", "FILE",
     [](const std::string &sValue, KorvexRunParse *pParse, std::string *pError) {
         // A path here also makes KorvexRunDebugger_Open attach the debugger, without commands
         // unless --debug is given.
         return TakePath(sValue, "--profile", &pParse->pOptions->sProfilePath, pError);
     },
     "after the run, write the cycles per routine to FILE"},
    {"bench", nullptr, ApplyFlag<&KorvexRunOptions::bBench>,
     "after the run, print frames, seconds and speed"},
    {"rom-folder", "DIR",
     [](const std::string &sValue, KorvexRunParse *pParse, std::string *pError) {
         return TakePath(sValue, "--rom-folder", &pParse->pOptions->sRomFolder, pError);
     },
     "read ATARIXL.ROM and ATARIBAS.ROM from DIR"},
    {"no-config", nullptr, ApplyFlag<&KorvexRunOptions::bNoConfig>,
     "do not read the settings file (korvex.conf)"},
    {"help", nullptr, ApplyFlag<&KorvexRunOptions::bHelp>, "print this help"},
};
// clang-format on

constexpr size_t kRunOptionCount = sizeof m_aRunOptions / sizeof m_aRunOptions[0];

// getopt_long's code of a row: past every character, so that no code of a
// long option is taken for a short one.
constexpr int kFirstRowCode = 256;

// "[=MODEL]": a value only after '=' ("[FRAME:]TEXT" is a value that must
// be there, its first part optional).
constexpr bool IsOptionalValue(const KorvexRunOptionRow &row) {
    // Needs a row with a value name, so callers test pValueName for nullptr first. getopt_long
    // takes an optional value just from the same word: in "--artifact ntsc" the word ntsc is not
    // the model but is handed back as the file to run.
    return row.pValueName[0] == '[' && row.pValueName[1] == '=';
}

// A name of one character makes a short flag. Getopt adds no ':' for such a row, so it cannot take
// a value; "d2" has two characters and is a long option.
constexpr bool IsFlagRow(const KorvexRunOptionRow &row) {
    return row.pName[0] != '\0' && row.pName[1] == '\0';
}

// What getopt_long needs, made once from the table.
struct GetoptTables {
    // A leading '-' hands every word that is not an option back in its place
    // (code 1), so the disk image may stand anywhere and a second one is
    // refused where it stands; ':' reports a missing value.
    std::string sShort = "-:";
    // The name pointers in it are those of m_aRunOptions, which lives as long as the program.
    std::vector<option> aLong;
    std::vector<std::string> aFlagWords;  // "-b", "-B", ...
};

const GetoptTables &Getopt() {
    // Built on the first call and not changed afterwards, so the pointers from c_str() and data()
    // that are handed to getopt_long stay valid.
    static const GetoptTables tables = [] {
        GetoptTables t;
        for (size_t i = 0; i < kRunOptionCount; i++) {
            const KorvexRunOptionRow &row = m_aRunOptions[i];
            if (IsFlagRow(row)) {
                // toupper is undefined for negative values other than EOF, hence the cast.
                const char cUpper = char(toupper(static_cast<unsigned char>(row.pName[0])));
                t.sShort += row.pName[0];
                t.sShort += cUpper;
                t.aFlagWords.push_back(std::string("-") + row.pName[0]);
                t.aFlagWords.push_back(std::string("-") + cUpper);
            } else {
                const int lHas = row.pValueName == nullptr ? no_argument
                                 : IsOptionalValue(row)    ? optional_argument
                                                           : required_argument;
                // With nullptr as the flag pointer getopt_long returns the code instead of storing
                // it. The code is the row's index past 256: "ntsc" is row 2 and gets 258, from
                // which RowOfCode finds the row again.
                t.aLong.push_back({row.pName, lHas, nullptr, kFirstRowCode + int(i)});
            }
        }
        // getopt_long finds the end of its table by an entry of zeros.
        t.aLong.push_back({nullptr, 0, nullptr, 0});
        return t;
    }();
    return tables;
}

// The row of getopt_long's code, nullptr for none.
const KorvexRunOptionRow *RowOfCode(int lCode) {
    // Codes of long options lead straight to their row; the upper bound keeps a stray code from
    // reading past the table.
    if (lCode >= kFirstRowCode && size_t(lCode - kFirstRowCode) < kRunOptionCount) {
        return &m_aRunOptions[lCode - kFirstRowCode];
    }
    for (const KorvexRunOptionRow &row : m_aRunOptions) {
        // tolower lets -X find row "x". Without the test for a flag, the code 'd' would match "d2"
        // by its first letter.
        if (IsFlagRow(row) && tolower(lCode) == row.pName[0]) return &row;
    }
    return nullptr;
}

// "--name" of a long option's code.
std::string LongName(int lCode) {
    // For a long option getopt_long leaves the row's code in optopt, so 260 gives "--d2". A code
    // that leads to no row or to a flag gives "?".
    const KorvexRunOptionRow *pRow = RowOfCode(lCode);
    return pRow != nullptr && !IsFlagRow(*pRow) ? std::string("--") + pRow->pName : "?";
}

// getopt_long would also take an abbreviated name ("--fr"), "--" as the end
// of the options, a lone "-" as a disk image and bundled flags ("-bx");
// korvex-run takes none of them. So every word that starts with '-' must be
// one of the flags or name a long option in full (a value may follow '=');
// otherwise *pName is what to report: the word, up to any '=' after "--".
bool IsKnownWord(const char *pWord, std::string *pName) {
    // Flags are compared as whole words, which is what refuses "-bx".
    for (const std::string &sFlag : Getopt().aFlagWords) {
        if (sFlag == pWord) return true;
    }
    *pName = pWord;
    // A lone "-" and unknown short words end here, reported in full, with any '=' they contain.
    if (strncmp(pWord, "--", 2) != 0) return false;
    // "--frames=5" becomes "--frames" for the comparison and the message.
    pName->resize(pName->find('=') == std::string::npos ? pName->size() : pName->find('='));
    for (const KorvexRunOptionRow &row : m_aRunOptions) {
        // The comparison skips the two dashes and takes the whole name, so "--fr" does not match
        // "frames", and "--" leaves an empty name that no row has. Flags are left out: "--b" is
        // not a spelling of -b.
        if (!IsFlagRow(row) && pName->compare(2, std::string::npos, row.pName) == 0) return true;
    }
    return false;
}

std::string MakeUsage() {
    std::string sUsage = m_aUsageHead;
    for (const KorvexRunOptionRow &row : m_aRunOptions) {
        std::string sLine = std::string(IsFlagRow(row) ? "  -" : "  --") + row.pName;
        // An optional value brings its own '=' in the text, so no space goes before it:
        // "--artifact[=MODEL]".
        if (row.pValueName != nullptr)
            sLine += std::string(IsOptionalValue(row) ? "" : " ") + row.pValueName;
        // At least two spaces follow the name. "  --frames N" has 12 characters and is filled up
        // to 25; "  --joy [FRAME:]DIRS[:N]" has 24, so its help starts at 26 instead of running
        // into it.
        sLine.resize(std::max(sLine.size() + 2, kUsageHelpColumn), ' ');
        for (const char *p = row.pHelp; *p != '\0'; p++) {
            sLine += *p;
            // A help text holds its own line breaks, and each is followed by the indent, so the
            // rows in the table need no leading spaces.
            if (*p == '\n') sLine.append(kUsageHelpColumn, ' ');
        }
        sUsage += sLine + "\n";
    }
    return sUsage;
}

}  // namespace

// Hex digits may be in either case. *pAddress is written on success alone, so ParseAddressOrSymbol
// can go on to the symbols after a failure.
bool KorvexParseAddress(const std::string &sText, uint16_t *pAddress) {
    uint64_t llValue = 0;
    if (!sText.empty() && sText[0] == '$') {
        // One to four digits follow the '$', so the value cannot exceed $FFFF and needs no range
        // test. "$" alone is refused.
        if (sText.size() < 2 || sText.size() > 5) return false;
        for (size_t i = 1; i < sText.size(); i++) {
            const char c = char(tolower(static_cast<unsigned char>(sText[i])));
            const int lDigit = c >= '0' && c <= '9'   ? c - '0'
                               : c >= 'a' && c <= 'f' ? c - 'a' + 10
                                                      : -1;
            if (lDigit < 0) return false;
            // "$2F0" runs through 2, then 2 * 16 + 15 = 47, then 47 * 16 + 0 = 752.
            llValue = llValue * 16 + uint64_t(lDigit);
        }
    } else if (!ParseNumber(sText, 0xFFFF, &llValue)) {
        return false;
    }
    *pAddress = uint16_t(llValue);
    return true;
}

// The rows are static and stay owned by this module; the caller just reads them.
const KorvexRunOptionRow *KorvexRunOptionTable(size_t *pCount) {
    *pCount = kRunOptionCount;
    return m_aRunOptions;
}

const char *KorvexRunUsage() {
    // Built once and kept, so the returned pointer stays valid until the program ends.
    static const std::string sUsage = MakeUsage();
    return sUsage.c_str();
}

// Three stages in a fixed order: the words one by one, then the rules between options, then the
// typed texts. getopt keeps its state in globals, so two parses must not run at the same time.
bool KorvexParseRunOptions(int argc, char *const argv[], KorvexRunOptions *pOptions,
                           std::string *pError) {
    opterr = 0;  // the messages are korvex-run's own
    optind = 0;  // GNU getopt: start afresh, the parser may run more than once
    const GetoptTables &getopt = Getopt();
    KorvexRunParse parse{pOptions, {}};
    for (;;) {
        // The next word is checked before getopt_long sees it. optind names that word because the
        // leading '-' in sShort stops getopt from reordering the words, and because bundled flags
        // are refused; before the first call it is 0, which stands for word 1. A value in a word
        // of its own is consumed with its option and not checked here, so --type "-x" works.
        const int lWord = optind < 1 ? 1 : optind;
        std::string sWord;
        if (lWord < argc && argv[lWord][0] == '-' && !IsKnownWord(argv[lWord], &sWord)) {
            *pError = "unknown option '" + Atari_QuoteForMessage(sWord) + "'";
            return false;
        }
        const int lCode =
            getopt_long(argc, argv, getopt.sShort.c_str(), getopt.aLong.data(), nullptr);
        if (lCode == -1) break;
        // optarg is null when the option has no value; the rows then see an empty string.
        const std::string sValue = optarg ? optarg : "";
        if (lCode == 1) {  // a word that is not an option: the disk image
            // The flag is tested, not the path, so an empty word also counts as the one file
            // allowed.
            if (pOptions->bDiskPathGiven) {
                *pError = "more than one disk image: '" +
                          Atari_QuoteForMessage(pOptions->sDiskPath) + "' and '" +
                          Atari_QuoteForMessage(sValue) + "'";
                return false;
            }
            pOptions->sDiskPath = sValue;
            pOptions->bDiskPathGiven = true;
            continue;
        }
        // A required value is missing at the end of the line, as in a last word "--frames".
        if (lCode == ':') {
            *pError = "option '" + LongName(optopt) + "' needs a value";
            return false;
        }
        // Unknown names were refused above, so what is left for '?' is a value given to an option
        // that takes none, such as "--full=1".
        if (lCode == '?') {
            *pError = "option '" + LongName(optopt) + "' takes no value";
            return false;
        }
        // The row's function checks the value and writes its own message, so the first bad option
        // ends the parse.
        const KorvexRunOptionRow *pRow = RowOfCode(lCode);
        if (pRow != nullptr && !pRow->pfnApply(sValue, &parse, pError)) return false;
    }
    // Drives 2-4 and the printer are on the full machine's bus.
    static const char *const apBusOptions[] = {"--d2", "--d3", "--d4", "--printer"};
    // In the same order as apBusOptions, since one index serves both.
    const std::string *apBusPaths[] = {&pOptions->asDrivePaths[0], &pOptions->asDrivePaths[1],
                                       &pOptions->asDrivePaths[2], &pOptions->sPrinterPath};
    // The first bus option found switches the full machine on, which also ends the loop, so
    // sFullMachineBy names one option: with --d3 and --printer it is "--d3". When the full machine
    // was already asked for, the loop does not run.
    for (size_t i = 0; i < 4 && !pOptions->bFullMachine; i++) {
        if (apBusPaths[i]->empty()) continue;
        pOptions->bFullMachine = true;
        pOptions->sFullMachineBy = apBusOptions[i];
    }
    if (pOptions->bFullScreenshot && pOptions->sScreenshotPath.empty()) {
        *pError = "--full needs --screenshot FILE.png";
        return false;
    }
    // This has to come before the test of --wav, so that --wav together with --ntsc, --stereo or
    // --cassette passes without -x.
    if (pOptions->bNtsc || pOptions->bStereo || !pOptions->sCassettePath.empty())
        pOptions->bFullMachine = true;
    if (!pOptions->sWavPath.empty() && !pOptions->bFullMachine) {
        *pError = "--wav needs -x: only the full machine makes sound";
        return false;
    }
    if (pOptions->bSeedGiven && !pOptions->sLoadStatePath.empty()) {
        *pError = "--seed does not go with --load-state: the state carries RANDOM's generator";
        return false;
    }
    // The rate serves the WAV file and the video's sound, so either of them is enough.
    if (pOptions->bWavRateGiven && pOptions->sWavPath.empty() && pOptions->sVideoPath.empty()) {
        *pError = "--wav-rate needs --wav FILE or --video FILE";
        return false;
    }
    if (pOptions->bArmAt && !pOptions->bExitOnWrite) {
        *pError = "--arm-at needs --exit-on-write ADDR";
        return false;
    }
    // Done last, when all texts are known. The events go behind those of --key in the list,
    // whatever their frames.
    AddTypedTexts(&parse.aTexts, pOptions);
    return true;
}

// Separate from the parse, which does not look at the output files. It stops at the first problem,
// with the video's name judged before the paths are tried.
bool KorvexCheckRunOutputs(const KorvexRunOptions &options, std::string *pError) {
    // The paths are held by reference, which works because the table does not outlive the options.
    const struct {
        const char *pOption;
        const std::string &sPath;
    } aOutputs[] = {
        // clang-format off
        {"--screenshot", options.sScreenshotPath},
        {"--wav", options.sWavPath},
        {"--video", options.sVideoPath},
        {"--save-state", options.sSaveStatePath},
        {"--report", options.sReportPath},
        {"--profile", options.sProfilePath},
        // clang-format on
    };
    std::string sWhy;
    if (!options.sVideoPath.empty() &&
        !KorvexVideo_IsVideoName(options.sVideoPath.c_str(), &sWhy)) {
        *pError = "cannot write " + Atari_QuoteForMessage(options.sVideoPath) + ": " + sWhy +
                  " (--video)";
        return false;
    }
    for (const auto &output : aOutputs) {
        // An empty path is an option that was not given. When OutputFile_Check refuses a path,
        // sWhy holds the reason for the message.
        if (output.sPath.empty() || OutputFile_Check(output.sPath.c_str(), &sWhy)) continue;
        *pError = "cannot write " + Atari_QuoteForMessage(output.sPath) + ": " + sWhy + " (" +
                  output.pOption + ")";
        return false;
    }
    return true;
}
