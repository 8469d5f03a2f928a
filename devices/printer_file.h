// The printer's host file: what the full machine's printer (device $40 on
// the serial bus, chips/sio.h) prints is appended to one file.
//
// The file is opened once, when the printer is attached (--printer FILE):
// made when missing, appended to when it is there, and locked (flock,
// media/safe_file.h) for as long as the machine runs, so that two machines
// do not print into one file line through line. A FIFO, device or folder
// is refused, as is a file another program holds locked.
//
// Each record the OS sends (40 bytes; 20 or 29 in the double-width and
// sideways modes) is written and flushed to the disk (fdatasync) before the
// printer answers COMPLETE. In a record, ATASCII's end of line ($9B) ends
// the line: it becomes a newline and the rest of the record (the OS's
// padding) is dropped. A record without one is a line's first part and is
// written whole. Every other byte is written as it is: ASCII's printable
// characters are ATASCII's, and graphics and inverse characters come
// through as their codes. A write that fails answers ERROR (the program
// sees 144), nothing more is printed, and AtariPrinter_Lost tells the front
// end (its exit status).
#ifndef KORVEX_DEVICES_PRINTER_FILE_H
#define KORVEX_DEVICES_PRINTER_FILE_H

#include <cstdint>
#include <string>

#include "cpu/6502.h"

// Puts the printer on the full machine's bus, printing into pPath. False
// with one line in *pError (naming the file) when the machine has no bus
// (the default machine) or the file cannot be opened, locked or written.
bool AtariPrinter_Attach(_6502_Context *pContext, const char *pPath, std::string *pError);

// A record from the bus (SioPrintFunction): to the file, flushed.
bool AtariPrinter_Print(_6502_Context *pContext, const uint8_t *pRecord, uint32_t lBytes);

// True when a write to the printer's file failed.
bool AtariPrinter_Lost(const _6502_Context *pContext);

// Closes the file and frees the record (AtariClose).
void AtariPrinter_Close(_6502_Context *pContext);

#endif
