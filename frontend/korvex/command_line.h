// Command line and video mode of the window program.
//
// Arguments after the program name are read left to right: a word that does
// not begin with "-" becomes the disk image path (the last one counts); for a
// word beginning with "-" only the character right after the dash is looked
// at, case-insensitively: b = BASIC, f = full screen, o = OpenGL, x = the
// full machine (POKEY sound, free-running timers and the other hardware
// beyond the default machine); any other
// letter and a lone "-" are ignored without a message. "--cassette FILE"
// puts a CAS tape in the cassette recorder (and implies -x).
#ifndef KORVEX_FRONTEND_KORVEX_COMMAND_LINE_H
#define KORVEX_FRONTEND_KORVEX_COMMAND_LINE_H

#include <cstdint>

#include "frontend/common/session.h"

struct KorvexOptions {
    const char *pDiskPath;      // drive-1 image, points into argv or kDefaultDiskPath
    int lBasicFlag;             // 0 or 1: AtariOpen flags, bit 0 = BASIC on
    uint8_t cOpenGl;            // 0 or 1: present through an OpenGL texture
    uint32_t lVideoFlags;       // SDL_FULLSCREEN when full screen was asked for
    uint8_t cFullMachine;       // 0 or 1: AtariOpen's kAtariFlagFullMachine
    const char *pCassettePath;  // --cassette FILE: the CAS tape (implies -x), or null
};

struct KorvexVideoMode {
    int lWidth;  // window size passed to SDL_SetVideoMode
    int lHeight;
    uint32_t lFlags;  // SDL video-mode flags
};

KorvexOptions KorvexReadCommandLine(int argc, char *const argv[]);

// The four modes: plain 336 x 240 (320 x 240 full screen) with a hardware
// double-buffered surface, or an OpenGL 1024 x 768 window or screen.
KorvexVideoMode KorvexChooseVideoMode(const KorvexOptions &options);

#endif
