// Command-line reading and the choice of video mode.
#include "frontend/korvex/command_line.h"

#include <SDL.h>

#include <cstring>

KorvexOptions KorvexReadCommandLine(int argc, char *const argv[]) {
    KorvexOptions options = {kDefaultDiskPath, 0, 0, 0, 0, nullptr};
    for (int i = 1; i < argc; i++) {
        const char *pArgument = argv[i];
        if (pArgument[0] != '-') {
            options.pDiskPath = pArgument;
            continue;
        }
        if (strcmp(pArgument, "--cassette") == 0 && i + 1 < argc) {
            options.pCassettePath = argv[++i];
            options.cFullMachine = 1;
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
    if (options.cOpenGl) {
        return {1024, 768, options.lVideoFlags | SDL_OPENGL};
    }
    // The full-screen mode drops 8 border columns on each side to fit 320.
    const bool bFullScreen = (options.lVideoFlags & SDL_FULLSCREEN) != 0;
    return {bFullScreen ? 320 : 336, 240, options.lVideoFlags | SDL_HWSURFACE | SDL_DOUBLEBUF};
}
