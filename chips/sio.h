// The serial bus behind SEROUT/SERIN (sio.cpp): drive 1, and on the full
// machine drives 2-4 and the printer; the drive's state as one plain
// record, for save states, and the drives' write protection.
//
// The drive is the machine's: its record, SioDrive, is AtariState's drive
// (chips/atari_state.h), so two machines in one process have a drive each.
// Pokey_SioReset (chips/pokey.h) puts it back to its start-up state.
#ifndef KORVEX_CHIPS_SIO_H
#define KORVEX_CHIPS_SIO_H

#include <cstdint>

#include "chips/atari_state.h"
#include "cpu/6502.h"

// The drive's records, SioDriveState and SioDrive, are in chips/atari_state.h
// with the machine's record they are part of.

// Called once by AtariOpen with the machine's part of its description
// (chips/description.h): bWritable, the drive takes write, put and format
// commands and its status reports write protection (else it reads only, as
// the design's drive); pCaption, the window caption that the drive's sector
// number follows (a string that outlives the machine).
// pSetCaption and pChanged as above.
void Sio_Install(_6502_Context *pContext, bool bWritable, const char *pCaption,
                 SioCaptionFunction pSetCaption, SioChangedFunction pChanged);

// The drive's state, and putting one back (after Sio_StateValid).
void Sio_GetState(const _6502_Context *pContext, SioDriveState *pState);
void Sio_SetState(_6502_Context *pContext, const SioDriveState &state);
// True when the indices of state lie inside its buffer, as the drive keeps
// them: what it would deliver or receive stays inside aBuffer.
bool Sio_StateValid(const SioDriveState &state);

// Full machine: drive lUnit's write protection (the drive's status reports
// it; writes and formats answer ERROR). Set by devices/drive_file.h from the
// image's host file. A drive the machine does not have reads as protected.
void Sio_SetWriteProtected(_6502_Context *pContext, bool bProtected, uint32_t lUnit = 1);
bool Sio_WriteProtected(const _6502_Context *pContext, uint32_t lUnit = 1);

// Full machine: the bus beyond drive 1 (AtariState.pBus), made by AtariOpen:
// drives 2-4, each with an empty image buffer and no disk until one is put
// in (AtariHasDrive false: the drive does not answer), and no printer.
// Sio_CloseBus frees it (after the drives' files are closed).
void Sio_OpenBus(_6502_Context *pContext);
void Sio_CloseBus(_6502_Context *pContext);

#endif
