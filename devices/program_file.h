// The file the user starts: recognised by its content, whatever its name,
// and put where the machine finds it.
//
//   ATR disk image ($96 $02 header)        -> drive 1 (or the drive named)
//   XFD disk image (92 160 or 133 120 bytes) -> drive 1, in ATR form
//   ATX disk image ("AT8X" header)         -> drive 1, read-only: in ATR form and,
//                                             on the full machine, as the head
//                                             finds it (chips/atx_drive.h)
//   PRO disk image ('P', '2' or '3' at 2-3) -> the same
//   DCM archive ($FA or $F9, pass 1)       -> drive 1, read-only, in ATR form
//   executable ($FF $FF header)            -> drive 1, as a boot disk of its own
//                                             (media/executable.h)
//   cartridge image ("CART" header, or a raw 8 or 16 KiB dump)
//                                          -> the cartridge slot (media/car_file.h)
//
// Every outcome is one line that names the file: what it is, or what is
// wrong with it. A refused file leaves the machine as it was.
#ifndef KORVEX_DEVICES_PROGRAM_FILE_H
#define KORVEX_DEVICES_PROGRAM_FILE_H

#include <string>

#include "cpu/6502.h"

enum AtariInsertResult {
    kInsertDone,     // *pLine says what the file is
    kInsertMissing,  // no such file, and bMissingIsEmpty: nothing changed, no line
    kInsertRefused,  // *pLine says what is wrong; nothing changed
};

// Options of AtariInsertFile.
constexpr int kInsertMissingIsEmpty = 1;  // a missing file is an empty drive, silently
constexpr int kInsertDriveOnly = 2;       // the machine runs: refuse cartridges

// Reads pPath (at most 16 MiB, see media/input_file.h), recognises it and
// inserts it. Call between AtariOpen and the processor reset for a
// cartridge to be seen at start-up.
// lUnit: the drive (1-4) a disk image or folder goes into; drives 2-4 take
// only those, and only on the full machine (its bus has them).
AtariInsertResult AtariInsertFile(_6502_Context *pContext, const char *pPath, int lOptions,
                                  std::string *pLine, uint32_t lUnit = 1);

// AtariInsertFile, with the line printed: standard output for what the file
// is, standard error for a refusal. Returns the result.
AtariInsertResult AtariInsertFileAndSay(_6502_Context *pContext, const char *pPath, int lOptions,
                                        uint32_t lUnit = 1);

// True when pPath is a disk only the full machine's drive serves as it is
// (an ATX image with protection, a PRO image with phantom or bad sectors);
// *pLine is then the one line that says it runs as -x. Files that cannot be
// read or are no such disk give false (AtariInsertFile says what they are).
bool AtariFileNeedsFullMachine(const char *pPath, std::string *pLine);

// Path of the executable last started (as it was named), or null when the
// machine runs none; its folder ("." for a bare file name).
const char *AtariExecutablePath(const _6502_Context *pContext);
std::string AtariExecutableFolder(const _6502_Context *pContext);

#endif
