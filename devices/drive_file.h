// The host file behind a drive's image: which file the image came from,
// whether the host lets it be written, and when the changed image goes back
// to it. The record is the machine's (AtariState.pDriveFile), so two
// machines in one process each have their own; drives 2-4 of the full
// machine have one each in the bus (AtariBusDrive.pFile), and every call
// below takes the drive's number, lUnit (1-4). It is the one owner of that file: the full machine's serial drive
// and D: (devices/disk_device.h) both write the image through it, with one
// lock and one record of the file's identity.
//
// The name: resolved once, when the image is put in the drive (realpath), so
// that a symbolic link to an image stays a link: every write replaces the
// file the link names, and the drive and D: write the same file.
//
// Writable: a regular file that the process may write (access W_OK), with
// at least one write-permission bit set (so that a read-only file stays
// read-only even for the superuser), in a folder the process may write (the
// new file is made beside the old one). Anything else, and an image without
// a file of its own (an executable's boot disk, a resumed save state), is
// write-protected.
//
// One writer: a writable file is locked (media/safe_file.h, flock) from
// the moment it is put in the drive until it leaves it or the machine shuts
// down; each write hands the lock on to the new file before it takes the
// name. When another program holds the lock, the image is used
// write-protected (the drive and D: answer 144), and standard error says
// so in one line.
//
// Writing back: the image in memory is the drive's disk; a change is
// written to the file whole (new file, flush, rename) one second of machine
// time after the first change not yet written, at once for each change D:
// makes, and on AtariDriveFile_Flush (machine shut-down, another file
// inserted). So a crash loses at most the last second's writes and never
// leaves a torn image: the file always holds one whole image, as long as
// before. An ATR file gets the image as the drive holds it; an XFD file the
// sectors without the ATR header in front, and only in an XFD's sizes (a
// disk formatted to double density fails to be written back there).
//
// Before each write the file is checked to be the one read or last written
// (device, inode, size, modification time). When it changed behind the
// machine's back (another program that takes no lock), it is left alone:
// the image goes to a new file beside it (NAME.korvex-N.EXT), standard
// error says where, and every later write goes to that file (locked in
// turn). A failed write-back of the drive is reported on standard error,
// the image is write-protected from then on, and AtariDriveFile_Lost tells
// the front end (its exit status); a failed write of D: is D:'s status to
// the program (162, 163).
#ifndef KORVEX_DEVICES_DRIVE_FILE_H
#define KORVEX_DEVICES_DRIVE_FILE_H

#include <cstdint>

#include "cpu/6502.h"

// Machine cycles from the first unwritten change to the write-back: one
// second of machine time (50 frames of 35 568 cycles).
constexpr uint64_t kDriveWriteBackCycles = 50 * 35568;

// The image now in the drive came from pPath (bXfd: an XFD file, without
// the header), read through lFd (media/input_file.h), which is handed
// over: kept, locked, while the drive may write the file, and closed when
// the image leaves; -1 to have the file opened here. Writes back what the
// image before it still owes first. Sets the drive's write protection from
// the file and the lock.
void AtariDriveFile_Attach(_6502_Context *pContext, const char *pPath, int lFd, bool bXfd,
                           uint32_t lUnit = 1);

// The image now in the drive has no file of its own (write-protected).
// Writes back what the image before it still owes first.
void AtariDriveFile_Detach(_6502_Context *pContext, uint32_t lUnit = 1);

// The image in memory no longer matches its file, since the machine clock
// llClock now (the drive wrote or formatted: the drive's pChanged,
// chips/sio.h, which AtariOpen points here).
void AtariDriveFile_Changed(_6502_Context *pContext, uint32_t lUnit);

// End of a frame at llClock: writes back each drive whose first unwritten
// change is kDriveWriteBackCycles old.
void AtariDriveFile_FrameEnd(_6502_Context *pContext, uint64_t llClock);

// Writes back now every drive's image that owes its file a change. Returns
// false when one of those writes failed (reported on standard error).
bool AtariDriveFile_Flush(_6502_Context *pContext);

// True when the image may be written: it has a file that the host let be
// written (AtariDriveFile_Writable) when it was put in, this process holds
// its lock and no write-back has failed. (A write also finds the file's
// write permission taken away since: EACCES.)
bool AtariDriveFile_MayWrite(const _6502_Context *pContext, uint32_t lUnit = 1);

// D:'s write: the whole image to its file now (the same checks and the
// same file as a write-back). 0, or an errno value (EACCES when it may not
// be written); nothing is reported, the status is D:'s answer.
int AtariDriveFile_WriteNow(_6502_Context *pContext, uint32_t lUnit = 1);

// True when a write-back of a drive failed since the machine started:
// changes the program made were lost without its knowing.
bool AtariDriveFile_Lost(const _6502_Context *pContext);

// The machine's record of the file (AtariState.pDriveFile; drives 2-4:
// their AtariBusDrive.pFile): made empty by AtariOpen (no file, nothing
// lost); AtariClose, after its flush, forgets every drive's file without
// writing anything, lets the locks go and frees the records.
void AtariDriveFile_Open(_6502_Context *pContext, uint32_t lUnit = 1);
void AtariDriveFile_Close(_6502_Context *pContext);

// True when the host lets the file at pPath be written as the drive would
// write it (see above).
bool AtariDriveFile_Writable(const char *pPath);

#endif
