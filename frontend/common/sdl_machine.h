// The machine on an SDL 1.2 surface: AtariOpen and AtariOpenMachine create
// the 456 x 312 8-bit frame surface with the machine's palette, keep it in
// AtariState::pSurface and open the machine (machine/atari.h) drawing into
// its pixels, with the surface locked around every frame. AtariClose frees
// the surface. The machine itself needs no SDL: a program without a window
// calls AtariOpenOnFrame.
#ifndef KORVEX_FRONTEND_COMMON_SDL_MACHINE_H
#define KORVEX_FRONTEND_COMMON_SDL_MACHINE_H

#include "cpu/6502.h"
#include "machine/atari.h"

// Builds the machine on a fresh context. lFlags: kAtariFlagBasic requests
// BASIC, kAtariFlagFullMachine the full machine. pDiskPath names the file to
// start (devices/program_file.h: a disk image, an executable or a
// cartridge); it may be null (no disk), and a missing file is an empty
// drive. What the file is, or why it is refused, is printed as one line.
// When the surface cannot be made, "SDL_CreateRGBSurface() failed!" on
// standard output and exit status -1, before anything of the machine exists.
void AtariOpen(_6502_Context *pContext, int lFlags, const char *pDiskPath);
// AtariOpen with the machine given as a record: AtariOpen(p, f, d) is
// AtariOpenMachine(p, AtariDescribe(f), f, d). Of lFlags only
// kAtariFlagBasic counts here.
void AtariOpenMachine(_6502_Context *pContext, const AtariDescription &description, int lFlags,
                      const char *pDiskPath);

#endif
