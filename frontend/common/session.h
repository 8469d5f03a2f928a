// Machine start-up and shut-down shared by both front ends, so that the window
// program and the headless runner bring the machine up in the same order:
//
//   start: _6502_Init (opcode table), _6502_Open (context, memory bus),
//          AtariOpen (frame surface, machine state, ROM images, registers,
//          disk image), _6502_Reset (processor enters through $FFFC);
//   stop:  the disk's last changes written back, AtariClose (frame surface,
//          disk image and ROM buffers), _6502_Close (machine state record,
//          access table, write shadow, memory image, context).
//
// With AtariOpen (the default) the machine draws into an SDL surface, and SDL
// must be initialised before KorvexStartMachine; a program without a window
// passes KorvexOpenWithoutWindow, which needs no SDL at all (the machine
// draws into pixels of its own). ROM images are read from the working
// directory.
#ifndef KORVEX_FRONTEND_COMMON_SESSION_H
#define KORVEX_FRONTEND_COMMON_SESSION_H

#include <string>

#include "cpu/6502.h"
#include "frontend/common/sdl_machine.h"

// Disk image attached as drive 1 when none is named.
inline constexpr const char *kDefaultDiskPath = "d1.atr";

// lFlags are AtariOpen's (BASIC, full machine); pPath names the file to
// start (null: none): a disk image, an executable or a cartridge
// (devices/program_file.h), inserted before the reset. bNamed: the user
// named it, so a missing file is reported; otherwise (the default d1.atr) a
// missing file is silently an empty drive. What the file is goes to
// standard output as one line; a file refused (one line on standard error)
// sets *pRefused, and the machine then starts without it. Returns the
// processor context, owned by the caller until
// KorvexStopMachine. When no context can be created it prints
// "_6502_Open() failed!" on standard output and returns null; the caller then
// ends with exit status -1. Failures inside AtariOpen (frame surface) end the
// process there, as AtariOpen documents.
// pOpen builds the machine (AtariOpen's arguments).
using KorvexOpenFunction = void (*)(_6502_Context *pContext, int lFlags, const char *pDiskPath);
_6502_Context *KorvexStartMachine(int lFlags, const char *pPath, bool bNamed = false,
                                  bool *pRefused = nullptr, KorvexOpenFunction pOpen = AtariOpen);

// AtariOpen without a frame surface: the machine on pixels of its own
// (AtariOpenOnFrame), the drive's caption shown nowhere.
void KorvexOpenWithoutWindow(_6502_Context *pContext, int lFlags, const char *pDiskPath);

// Puts the CAS tape pPath in a full machine's cassette recorder
// (devices/cassette.h) and says so in one line on standard output; false,
// with one line on standard error, when the file is refused.
bool KorvexInsertCassette(_6502_Context *pContext, const char *pPath);

// What the full machine's bus has beyond drive 1, as the command line
// names it (--d2, --d3, --d4, --printer).
struct KorvexPeripherals {
    const char *apDrives[3] = {nullptr, nullptr, nullptr};  // drives 2-4: an image or a folder
    const char *pPrinter = nullptr;                         // the printer's file
};

// The first option of peripherals that needs the full machine ("--d2" ...
// "--printer"), or null for none: the front end then turns the full machine
// on and says so in one line on standard output (KorvexFullMachineLine).
const char *KorvexFullMachineOption(const KorvexPeripherals &peripherals);
std::string KorvexFullMachineLine(const char *pOption);

// Puts drives 2-4's disks or folders in (each said in one line, as drive 1's
// is) and the printer on the bus. False when one is refused (one line on
// standard error each); the machine then goes on without it.
bool KorvexAttachPeripherals(_6502_Context *pContext, const KorvexPeripherals &peripherals);

// Orderly shut-down of a context from KorvexStartMachine; null is ignored.
// Returns false when changes to a disk were lost: a write-back of a drive
// failed, during the run or at this last one, or the printer's file could
// not be written, or a write of the tape failed (each reported on standard error as it happened), for the
// front end's exit status.
bool KorvexStopMachine(_6502_Context *pContext);

#endif
