// The host file behind drive 1's image, for the full machine's writable
// drive: which file the image came from, whether the host lets it be
// written, and when the changed image goes back to it.
//
// Writable: a regular file that the process may write (access W_OK), with
// at least one write-permission bit set (so that a read-only file stays
// read-only even for the superuser), in a folder the process may write (the
// new file is made beside the old one). Anything else, and an image without
// a file of its own (an executable's boot disk, a resumed save state), is
// write-protected.
//
// Writing back: the image in memory is the drive's disk; a change is
// written to the file whole (machine/safe_file.h: new file, flush, rename)
// one second of machine time after the first change not yet written, and on
// AtariDriveFile_Flush (machine shut-down, another file inserted). So a
// crash loses at most the last second's writes and never leaves a torn
// image: the file always holds one whole image, as long as before. An ATR
// file gets the image as the drive holds it; an XFD file the sectors
// without the ATR header in front. A failed write is reported on standard
// error, and the drive is write-protected from then on.
#ifndef KORVEX_MACHINE_DRIVE_FILE_H
#define KORVEX_MACHINE_DRIVE_FILE_H

#include <cstdint>

#include "cpu/6502.h"

// Machine cycles from the first unwritten change to the write-back: one
// second of machine time (50 frames of 35 568 cycles).
constexpr uint64_t kDriveWriteBackCycles = 50 * 35568;

// The image now in the drive came from pPath (bXfd: an XFD file, without
// the header). Writes back what the image before it still owes first.
// Sets the drive's write protection from the file.
void AtariDriveFile_Attach(_6502_Context *pContext, const char *pPath, bool bXfd);

// The image now in the drive has no file of its own (write-protected).
// Writes back what the image before it still owes first.
void AtariDriveFile_Detach(_6502_Context *pContext);

// The image in memory no longer matches its file, since the machine clock
// llClock (the drive wrote or formatted).
void AtariDriveFile_Changed(uint64_t llClock);

// End of a frame at llClock: writes back when the first unwritten change is
// kDriveWriteBackCycles old.
void AtariDriveFile_FrameEnd(_6502_Context *pContext, uint64_t llClock);

// Writes back now when the image owes its file a change. Returns false
// when that write failed (reported on standard error).
bool AtariDriveFile_Flush(_6502_Context *pContext);

// Forgets the file without writing anything (a new machine starts; the
// last one was shut down with its flush).
void AtariDriveFile_Reset();

// True when the host lets the file at pPath be written as the drive would
// write it (see above).
bool AtariDriveFile_Writable(const char *pPath);

#endif
