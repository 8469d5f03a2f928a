// The serial disk drive behind SEROUT/SERIN (sio.cpp): its state as one
// plain record, for save states, and its write protection.
//
// One drive per process: the record lives in sio.cpp; Pokey_SioReset
// (chips/pokey.h) puts it back to its start-up state.
#ifndef KORVEX_CHIPS_SIO_H
#define KORVEX_CHIPS_SIO_H

#include <cstdint>

constexpr uint32_t kSioBufferBytes = 1024;

struct SioDriveState {
    uint8_t aBuffer[kSioBufferBytes];  // command frame, response, data frame
    uint16_t usOutIndex;               // command-frame bytes received; 0 = waiting
    uint16_t usInIndex;                // next response byte for SERIN
    uint16_t usInSize;                 // response bytes still to deliver
    // Full machine: the data frame of a write command being received.
    uint16_t usDataIndex;     // data-frame bytes received
    uint16_t usDataSize;      // data-frame bytes expected with the checksum; 0 = none
    uint32_t lDataOffset;     // image offset of the sector written
    bool bWriteProtected;     // full machine: writes and formats answer ERROR
    uint64_t llLastActivity;  // machine clock of the last byte in or out (Pokey_SioLastActivity)
};

// Called once by AtariOpen with the machine's part of its description
// (machine/description.h): bWritable, the drive takes write, put and format
// commands and its status reports write protection (else it reads only, as
// the design's drive); pCaption, the window caption that the drive's sector
// number follows (a string that outlives the machine).
void Sio_Install(bool bWritable, const char *pCaption);

// The drive's state, and putting one back (after Sio_StateValid).
void Sio_GetState(SioDriveState *pState);
void Sio_SetState(const SioDriveState &state);
// True when the indices of state lie inside its buffer, as the drive keeps
// them: what it would deliver or receive stays inside aBuffer.
bool Sio_StateValid(const SioDriveState &state);

// Full machine: the disk's write protection (the drive's status reports it;
// writes and formats answer ERROR). Set by devices/drive_file.h from the
// image's host file.
void Sio_SetWriteProtected(bool bProtected);
bool Sio_WriteProtected();

#endif
