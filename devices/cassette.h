// The cassette recorder (full machine): a CAS tape (media/cas_file.h) in a
// deck wired to POKEY's serial port and to the PIA's motor line.
//
// Playing: while the motor runs (PACTL bit 3 = 0, the CA2 line low), the
// tape moves: each record's gap passes as silence, then its bytes arrive at
// the record's baud rate as a serial receiver gets them, one every 10 bit
// times (start bit, 8 data bits, stop bit): the byte in SERIN and the
// serial-input-ready interrupt (IRQ $20) when IRQEN enables it. When the
// motor stops the tape stops with it, and a byte not yet whole comes again
// from its start. SKSTAT bit 4 shows the serial input line bit by bit
// (mark in the gaps), so a program that times the speed bytes can.
//
// Recording: while the motor runs and SKCTL's two-tone bit (3) is set,
// every SEROUT byte goes onto the tape instead of to the disk drive, and
// the serial-output-needed interrupt follows it 10 bit times later at 600
// baud. The motor's stopping ends the record; its gap is the time the motor
// ran before its first byte. A recording replaces the tape from where it
// is on, and the tape goes back to its file (media/safe_file.h, written
// whole) when the recording stops and at shut-down; a failed write is said
// on standard error and Cassette_Flush answers false.
//
// The motor is looked at once a frame (the frame driver) and at each serial
// event, so it starts and stops within a frame of PACTL's change.
#ifndef KORVEX_DEVICES_CASSETTE_H
#define KORVEX_DEVICES_CASSETTE_H

#include <string>

#include "cpu/6502.h"

struct AtariCassette;

// Puts the tape of the CAS file pPath in the deck at its start (a missing
// file is a blank tape that a recording creates). False, with one line in
// *pError, when the file is not a CAS file or cannot be read.
bool Cassette_Insert(_6502_Context *pContext, const char *pPath, std::string *pError);
// Records on the tape.
size_t Cassette_Records(const _6502_Context *pContext);
// Back to the start of the tape (the motor keeps its state).
void Cassette_Rewind(_6502_Context *pContext);
// Writes a recorded tape not yet written, and takes the tape out.
void Cassette_Remove(_6502_Context *pContext);
// Ends a recording and writes the tape if it changed; false once a write of
// the tape to its file has failed (now or before). True without a tape.
bool Cassette_Flush(_6502_Context *pContext);

// The machine's hooks: once a frame; after POKEY's serial events at
// llClock; a SEROUT write (true when the tape took the byte). Insert puts
// the deck's own handlers over POKEY's at SEROUT and SKSTAT (and their
// mirrors), Remove puts POKEY's back.
void Cassette_Frame(_6502_Context *pContext);
void Cassette_SerialEvent(_6502_Context *pContext);
bool Cassette_Serout(_6502_Context *pContext, uint8_t cValue);

#endif
