// The full machine's drive reading a disk as its head sees it (an ATX or a
// protected PRO image, media/atx_image.h): the disk turns with the machine
// clock, and a read waits for the sector to come round under the head.
// The serial drive (chips/sio.cpp) asks it from its read and status
// commands while such a disk is in; everything else stays the drive's.
//
// A read of sector s, at machine cycle t of the command frame's end:
//   - the head steps to the sector's track (kAtxStepCycles a track);
//   - of the copies of s's number on the track, the next to reach the head
//     is read: the answer's COMPLETE (or ERROR) waits until its bytes have
//     passed (8 us a byte in single density, 4 in the MFM densities);
//   - a number the track lacks, or whose only copies have no data, is
//     given up after kAtxGiveUpRevolutions turns: ERROR, status "record
//     not found";
//   - a copy with a checksum error or lost data (a long sector) answers
//     ERROR with its bytes; weak bytes read at random each time
//     (AtariRandomByte: the machine's seed fixes them);
//   - the status command then reports the controller's status of that read
//     (byte 1, inverted) and byte 0 bit 2 when it failed.
// The angle under the head at cycle t is t over the machine's cycles per
// 8 us (its standard's clock, PAL or NTSC) modulo kAtxAnglesPerRevolution:
// the disk never stops.
#ifndef KORVEX_CHIPS_ATX_DRIVE_H
#define KORVEX_CHIPS_ATX_DRIVE_H

#include <cstdint>

#include "cpu/6502.h"
#include "media/atx_image.h"

// The disk in drive 1 as its head sees it (a copy is kept), or, with null,
// none: the drive reads its plain image again. The full machine only.
void AtxDrive_Insert(_6502_Context *pContext, const AtariAtxDisk *pDisk);

// True while such a disk is in the drive.
bool AtxDrive_Present(const _6502_Context *pContext);

// What a read found.
struct AtxDriveRead {
    bool bError;          // the drive answers ERROR (the bytes still follow)
    uint64_t llComplete;  // machine cycle from which its COMPLETE or ERROR may go
};

// Reads sector lSector (1-based) into pData (lBytes: 128 for sectors 1-3,
// else the disk's sector size); false when the disk has no such sector
// (the drive refuses it).
bool AtxDrive_Read(_6502_Context *pContext, uint32_t lSector, uint8_t *pData, uint32_t lBytes,
                   AtxDriveRead *pRead);

// The status command's bytes 0 and 1 after the last read: cDrive with bit 2
// set when it failed, cController the controller's status inverted.
void AtxDrive_Status(const _6502_Context *pContext, uint8_t *pDrive, uint8_t *pController);

#endif
