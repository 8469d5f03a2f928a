// Command-line reading and the choice of video mode.
#include "frontend/korvex/command_line.h"

#include <SDL.h>

#include <cstring>

#include "chips/extended_memory.h"
#include "machine/atari.h"

namespace {

// The picture's size at scale 1 (present.h's kPictureWidth x kPictureHeight).
constexpr int kWindowWidth = 336;
constexpr int kWindowHeight = 240;

void ApplyScale(const char *pValue, KorvexOptions *pOptions) {
    if (strlen(pValue) != 1 || pValue[0] < '1' || pValue[0] > '0' + kKorvexMaxScale) {
        pOptions->sError = "--scale wants a whole number from 1 to " +
                           std::to_string(kKorvexMaxScale) + ", got '" + pValue + "'";
        return;
    }
    pOptions->lScale = pValue[0] - '0';
}

void ApplyRomFolder(const char *pValue, KorvexOptions *pOptions) {
    if (pValue[0] == '\0') {
        pOptions->sError = "--rom-folder needs a folder";
        return;
    }
    pOptions->sRomFolder = pValue;
}

void ApplyMemory(const char *pValue, KorvexOptions *pOptions) {
    if (!ExtendedMemory_Parse(pValue, &pOptions->memoryLayout)) {
        pOptions->sError = std::string("--memory wants ") + kExtendedMemoryChoices +
                           " (KiB), got '" + pValue + "'";
        return;
    }
    pOptions->bMemoryGiven = true;
}

void ApplyArtifact(const char *pValue, KorvexOptions *pOptions) {
    if (pValue == nullptr) {  // without a model: the machine's own standard's
        pOptions->bArtifactOfStandard = true;
        return;
    }
    if (!AtariArtifact_FromName(pValue, &pOptions->eArtifact)) {
        pOptions->sError = std::string("--artifact wants ntsc, pal or none, got '") + pValue + "'";
        return;
    }
    pOptions->bArtifactOfStandard = false;
}

// --d2, --d3, --d4, --printer: the file of a device on the full machine's
// serial bus.
template <int kDevice>
void ApplyBusFile(const char *pValue, KorvexOptions *pOptions) {
    if (pValue[0] == '\0') {
        pOptions->sError = "a drive or printer option needs a file";
        return;
    }
    if (kDevice < 3) {
        pOptions->peripherals.apDrives[kDevice] = pValue;
    } else {
        pOptions->peripherals.pPrinter = pValue;
    }
}

enum class KorvexValue : uint8_t { kNone, kRequired, kOptional };

// The long options, in the order of the usage in the README. A value follows
// as the next word or after '=' (kRequired), only after '=' (kOptional).
struct KorvexLongOption {
    const char *pName;
    KorvexValue eValue;
    void (*pfnApply)(const char *pValue, KorvexOptions *pOptions);  // pValue null: none given
    const char *pMissing = nullptr;  // kRequired: the message when no value follows
};

// clang-format off
const KorvexLongOption m_aLongOptions[] = {
    {"scale",         KorvexValue::kRequired, ApplyScale, "--scale needs a value"},
    {"rom-folder",    KorvexValue::kRequired, ApplyRomFolder, "--rom-folder needs a folder"},
    {"mouse-paddles", KorvexValue::kNone,     [](const char *, KorvexOptions *p) { p->bMousePaddles = true; }},
    {"no-config",     KorvexValue::kNone,     [](const char *, KorvexOptions *) {}},  // settings.h
    {"ntsc",          KorvexValue::kNone,     [](const char *, KorvexOptions *p) { p->bNtsc = true; }},
    {"stereo",        KorvexValue::kNone,     [](const char *, KorvexOptions *p) { p->bStereo = true; }},
    {"memory",        KorvexValue::kRequired, ApplyMemory, "--memory needs a value"},
    {"cassette",      KorvexValue::kRequired, [](const char *v, KorvexOptions *p) { p->pCassettePath = v; }, "--cassette needs a file"},
    {"artifact",      KorvexValue::kOptional, ApplyArtifact},
    {"d2",            KorvexValue::kRequired, ApplyBusFile<0>, "--d2 needs a disk image or a folder"},
    {"d3",            KorvexValue::kRequired, ApplyBusFile<1>, "--d3 needs a disk image or a folder"},
    {"d4",            KorvexValue::kRequired, ApplyBusFile<2>, "--d4 needs a disk image or a folder"},
    {"printer",       KorvexValue::kRequired, ApplyBusFile<3>, "--printer needs a file"},
    {"debug",         KorvexValue::kNone,     [](const char *, KorvexOptions *p) { p->bDebug = true; }},
    {"symbols",       KorvexValue::kRequired, [](const char *v, KorvexOptions *p) { p->aSymbolPaths.push_back(v); },
     "--symbols needs a file"},
};
// clang-format on

// Reads the long option at argv[*pI] ("--name", "--name=value", or "--name
// value"); *pI moves past what was taken. An unknown one is passed over.
void ReadLongOption(int argc, char *const argv[], int *pI, KorvexOptions *pOptions) {
    const char *pWord = argv[*pI] + 2;
    const char *pEquals = strchr(pWord, '=');
    const size_t lName = pEquals ? size_t(pEquals - pWord) : strlen(pWord);
    for (const KorvexLongOption &option : m_aLongOptions) {
        if (strlen(option.pName) != lName || strncmp(pWord, option.pName, lName) != 0) continue;
        const char *pValue = pEquals ? pEquals + 1 : nullptr;
        if (option.eValue == KorvexValue::kRequired && pValue == nullptr) {
            if (*pI + 1 >= argc) {
                pOptions->sError = option.pMissing;
                return;
            }
            pValue = argv[++*pI];
        }
        if (option.eValue == KorvexValue::kNone && pValue != nullptr) {
            pOptions->sError = std::string("--") + option.pName + " takes no value";
            return;
        }
        option.pfnApply(pValue, pOptions);
        return;
    }
}

}  // namespace

KorvexOptions KorvexReadCommandLine(int argc, char *const argv[], const KorvexSettings *pSettings) {
    KorvexOptions options;
    options.pDiskPath = kDefaultDiskPath;
    if (pSettings != nullptr) {
        options.lBasicFlag = pSettings->bBasic ? 1 : 0;
        options.cOpenGl = pSettings->bOpenGl ? 1 : 0;
        options.lVideoFlags = pSettings->bFullScreen ? SDL_FULLSCREEN : 0;
        options.cFullMachine = pSettings->bFullMachine ? 1 : 0;
        options.lScale = pSettings->lScale;
        options.bMousePaddles = pSettings->controllers.bMousePaddles;
        options.sRomFolder = pSettings->sRomFolder;
        options.bNtsc = pSettings->bNtsc;
        options.memoryLayout = pSettings->memoryLayout;
        options.bStereo = pSettings->bStereo;
    }
    for (int i = 1; i < argc && options.sError.empty(); i++) {
        const char *pArgument = argv[i];
        if (strncmp(pArgument, "--", 2) == 0 && pArgument[2] != '\0') {
            ReadLongOption(argc, argv, &i, &options);
            continue;
        }
        if (pArgument[0] != '-') {
            options.pDiskPath = pArgument;
            continue;
        }
        // Only the letter after the dash counts: "-basic" is "-b".
        switch (pArgument[1]) {
        case 'b':
        case 'B': options.lBasicFlag = 1; break;
        case 'f':
        case 'F': options.lVideoFlags |= SDL_FULLSCREEN; break;
        case 'o':
        case 'O': options.cOpenGl = 1; break;
        case 'x':
        case 'X': options.cFullMachine = 1; break;
        default:  // other letters and a lone "-"
            break;
        }
    }
    // Drives 2-4 and the printer are on the full machine's bus: said in one
    // line when they turn it on.
    options.pFullMachineBy = KorvexFullMachineOption(options.peripherals);
    if (options.pFullMachineBy && (options.cFullMachine || options.bNtsc || options.bStereo))
        options.pFullMachineBy = nullptr;
    if (options.pFullMachineBy) options.cFullMachine = 1;
    // Each machine option gives the full machine.
    if (options.bNtsc || options.bStereo || options.bMemoryGiven || options.pCassettePath)
        options.cFullMachine = 1;
    if (options.bArtifactOfStandard)
        options.eArtifact = options.bNtsc ? AtariArtifact::kNtsc : AtariArtifact::kPal;
    return options;
}

int KorvexMachineFlags(const KorvexOptions &options) {
    return options.lBasicFlag | (options.cFullMachine ? kAtariFlagFullMachine : 0) |
           (options.bNtsc ? kAtariFlagNtsc : 0) | (options.bStereo ? kAtariFlagStereo : 0) |
           AtariMemoryFlag(options.memoryLayout);
}

KorvexVideoMode KorvexChooseVideoMode(const KorvexOptions &options) {
    if (options.lScale > 0) {
        const uint32_t lKind = options.cOpenGl ? SDL_OPENGL : SDL_HWSURFACE | SDL_DOUBLEBUF;
        if (options.lVideoFlags & SDL_FULLSCREEN) return {0, 0, lKind | SDL_FULLSCREEN, true};
        return {kWindowWidth * options.lScale, kWindowHeight * options.lScale,
                lKind | SDL_RESIZABLE, true};
    }
    if (options.cOpenGl) {
        return {1024, 768, options.lVideoFlags | SDL_OPENGL};
    }
    // The full-screen mode drops 8 border columns on each side to fit 320.
    const bool bFullScreen = (options.lVideoFlags & SDL_FULLSCREEN) != 0;
    return {bFullScreen ? 320 : 336, 240, options.lVideoFlags | SDL_HWSURFACE | SDL_DOUBLEBUF};
}
