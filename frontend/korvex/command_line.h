// Command line and video mode of the window program.
//
// Arguments after the program name are read left to right: a word that does
// not begin with "-" becomes the disk image path (the last one counts); for a
// word beginning with "-" only the character right after the dash is looked
// at, case-insensitively: b = BASIC, f = full screen, o = OpenGL, x = the
// full machine (POKEY sound, free-running timers and the other hardware
// beyond the default machine); any other
// letter and a lone "-" are ignored without a message. Words beginning with
// "--" are the long options, one table (command_line.cpp): "--scale N" (or
// "--scale=N", N from 1 to 8), "--rom-folder DIR", "--mouse-paddles",
// "--no-config" (frontend/common/settings.h), the machine options "--ntsc"
// and "--stereo" and "--memory N" (each gives the full machine),
// "--artifact[=MODEL]" (video/artifact.h), "--d2 FILE", "--d3 FILE", "--d4
// FILE" (drives 2-4: a disk image or a folder) and "--printer FILE", "--cassette FILE" (a CAS tape in
// the recorder) (each
// gives the full machine, whose serial bus has them), "--debug" (the
// debugger opens on the terminal before the first instruction) and
// "--symbols FILE" (symbols for the debugger, repeatable); any other "--"
// word is ignored as before.
//
// The settings file, when given, sets the starting values; the command line
// only adds to them (switches on, the scale replaced).
#ifndef KORVEX_FRONTEND_KORVEX_COMMAND_LINE_H
#define KORVEX_FRONTEND_KORVEX_COMMAND_LINE_H

#include <cstdint>

#include <string>
#include <vector>

#include "chips/description.h"
#include "frontend/common/session.h"
#include "frontend/common/settings.h"
#include "video/artifact.h"

struct KorvexOptions {
    const char *pDiskPath = nullptr;  // drive-1 image, points into argv or kDefaultDiskPath
    int lBasicFlag = 0;               // 0 or 1: AtariOpen flags, bit 0 = BASIC on
    uint8_t cOpenGl = 0;              // 0 or 1: present through an OpenGL texture
    uint32_t lVideoFlags = 0;         // SDL_FULLSCREEN when full screen was asked for
    uint8_t cFullMachine = 0;         // 0 or 1: AtariOpen's kAtariFlagFullMachine
    int lScale = 0;                   // --scale: 1-8; 0: the design's window
    bool bMousePaddles = false;
    std::string sRomFolder;  // --rom-folder; empty: the working directory
    bool bNtsc = false;      // --ntsc: kAtariFlagNtsc
    bool bStereo = false;    // --stereo: kAtariFlagStereo
    AtariMemoryLayout memoryLayout = AtariMemoryLayout::kXl;  // --memory: AtariMemoryFlag
    bool bMemoryGiven = false;
    const char *pCassettePath = nullptr;             // --cassette FILE: the CAS tape, or null
    AtariArtifact eArtifact = AtariArtifact::kNone;  // --artifact: the window's colours
    bool bArtifactOfStandard = false;                // --artifact without a model
    std::string sError;             // a bad long option's value: the program stops (status 2)
    KorvexPeripherals peripherals;  // --d2, --d3, --d4, --printer (into argv)
    const char *pFullMachineBy = nullptr;   // the option that turned cFullMachine on, or null
    bool bDebug = false;                    // --debug: the debugger before the first instruction
    std::vector<std::string> aSymbolPaths;  // --symbols FILE, in order
};

struct KorvexVideoMode {
    int lWidth;  // window size passed to SDL_SetVideoMode
    int lHeight;
    uint32_t lFlags;       // SDL video-mode flags
    bool bFitted = false;  // the picture placed by KorvexFitPicture (present.h)
};

KorvexOptions KorvexReadCommandLine(int argc, char *const argv[],
                                    const KorvexSettings *pSettings = nullptr);

// AtariOpen's flags for the options: BASIC, the full machine and the
// machine options.
int KorvexMachineFlags(const KorvexOptions &options);

// Without a scale, the design's four modes: plain 336 x 240 (320 x 240 full
// screen) with a hardware double-buffered surface, or an OpenGL 1024 x 768
// window or screen. With a scale N: a resizable window of 336 N x 240 N
// (plain or OpenGL), or full screen at the desktop's size (0 x 0 to SDL),
// the picture fitted in either.
KorvexVideoMode KorvexChooseVideoMode(const KorvexOptions &options);

#endif
