// Command-line reading and the choice of video mode.
#include "frontend/korvex/command_line.h"

#include <SDL.h>

#include <cstring>

namespace {

// The picture's size at scale 1 (present.h's kPictureWidth x kPictureHeight).
constexpr int kWindowWidth = 336;
constexpr int kWindowHeight = 240;

// "--scale" with its value from the word itself ("--scale=3") or the next
// word; *pI moves past what was taken.
void ReadScale(int argc, char *const argv[], int *pI, KorvexOptions *pOptions) {
    const char *pWord = argv[*pI];
    const char *pValue = nullptr;
    if (pWord[7] == '=') {
        pValue = pWord + 8;
    } else if (*pI + 1 < argc) {
        pValue = argv[++*pI];
    }
    if (pValue == nullptr) {
        pOptions->sError = "--scale needs a value";
        return;
    }
    if (strlen(pValue) != 1 || pValue[0] < '1' || pValue[0] > '0' + kKorvexMaxScale) {
        pOptions->sError = "--scale wants a whole number from 1 to " +
                           std::to_string(kKorvexMaxScale) + ", got '" + pValue + "'";
        return;
    }
    pOptions->lScale = pValue[0] - '0';
}

}  // namespace

KorvexOptions KorvexReadCommandLine(int argc, char *const argv[], const KorvexSettings *pSettings) {
    KorvexOptions options = {kDefaultDiskPath, 0, 0, 0, 0, 0, false, {}, {}};
    if (pSettings != nullptr) {
        options.lBasicFlag = pSettings->bBasic ? 1 : 0;
        options.cOpenGl = pSettings->bOpenGl ? 1 : 0;
        options.lVideoFlags = pSettings->bFullScreen ? SDL_FULLSCREEN : 0;
        options.cFullMachine = pSettings->bFullMachine ? 1 : 0;
        options.lScale = pSettings->lScale;
        options.bMousePaddles = pSettings->controllers.bMousePaddles;
        options.sRomFolder = pSettings->sRomFolder;
    }
    for (int i = 1; i < argc; i++) {
        const char *pArgument = argv[i];
        if (strcmp(pArgument, "--scale") == 0 || strncmp(pArgument, "--scale=", 8) == 0) {
            ReadScale(argc, argv, &i, &options);
            continue;
        }
        if (strcmp(pArgument, "--rom-folder") == 0 ||
            strncmp(pArgument, "--rom-folder=", 13) == 0) {
            const char *pValue = pArgument[12] == '=' ? pArgument + 13
                                 : i + 1 < argc       ? argv[++i]
                                                      : "";
            if (pValue[0] == '\0') {
                options.sError = "--rom-folder needs a folder";
            } else {
                options.sRomFolder = pValue;
            }
            continue;
        }
        if (strcmp(pArgument, "--mouse-paddles") == 0) {
            options.bMousePaddles = true;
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
    return options;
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
