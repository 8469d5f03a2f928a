// The emulated Atari XL machine: the operations that the front ends call. The
// machine state record and its timing are in chips/atari_state.h, under the
// chips.
#ifndef KORVEX_MACHINE_ATARI_H
#define KORVEX_MACHINE_ATARI_H

#include "chips/atari_state.h"

// AtariOpen flags.
constexpr int kAtariFlagBasic = 1;        // BASIC on
constexpr int kAtariFlagFullMachine = 2;  // the full machine (-x): players and missiles, sound...

// Window caption, and the same with the full machine on; the drive adds the
// sector it reads. KORVEX_VERSION is the project's version, handed in by the
// build (CMakeLists.txt).
#ifndef KORVEX_VERSION
#error "KORVEX_VERSION is defined by the build: project(Korvex VERSION ...) in CMakeLists.txt"
#endif
constexpr const char *kAtariCaption = "Korvex " KORVEX_VERSION;
constexpr const char *kAtariCaptionFullMachine = "Korvex " KORVEX_VERSION " (full machine)";

// The machine AtariOpen builds for lFlags: the full machine with
// kAtariFlagFullMachine, else the design's.
inline AtariDescription AtariDescribe(int lFlags) {
    return (lFlags & kAtariFlagFullMachine) ? kAtariFullMachine : kAtariDefaultMachine;
}

// Builds the machine on a fresh context. lFlags: kAtariFlagBasic requests
// BASIC, kAtariFlagFullMachine the full machine. pDiskPath names the file to
// start (devices/program_file.h: a disk image, an executable or a
// cartridge); it may be null (no disk), and a missing file is an empty
// drive. What the file is, or why it is refused, is printed as one line.
void AtariOpen(_6502_Context *pContext, int lFlags, const char *pDiskPath);
// AtariOpen with the machine given as a record: AtariOpen(p, f, d) is
// AtariOpenMachine(p, AtariDescribe(f), f, d). Of lFlags only
// kAtariFlagBasic counts here.
void AtariOpenMachine(_6502_Context *pContext, const AtariDescription &description, int lFlags,
                      const char *pDiskPath);
// Frees what AtariOpen made (the frame surface and every buffer in the
// record) and writes back a changed drive file; _6502_Close frees the record.
void AtariClose(_6502_Context *pContext);

// One whole frame; the verbose form also traces every instruction.
void AtariExecuteOneFrame(_6502_Context *pContext);
void AtariExecuteOneFrameVerbose(_6502_Context *pContext);

// RANDOM's generator on the default machine (the full machine reads POKEY's
// polynomial counter instead): a generator of our own whose whole state is
// llRandomState, so a save state carries it and a seed fixes every byte.
// AtariOpen seeds it from the time; AtariSetRandomSeed fixes the seed, so
// that two runs with the same seed and the same input are the same.
void AtariSetRandomSeed(_6502_Context *pContext, uint64_t llSeed);
// (AtariRandomByte, the next byte, is in chips/atari_state.h.)

// Host key presses and releases; other event types are ignored.
void AtariKeyboardEvent(_6502_Context *pContext, SDL_Event *pEvent);

#endif
