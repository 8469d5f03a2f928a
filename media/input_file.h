// Reading a file the user named (a disk image, an executable, a cartridge, a
// ROM image) from the host without ever blocking or reading without bound.
//
// The file is opened without blocking and refused unless it is a regular
// file, so a FIFO or a device named by mistake cannot hang the program; a
// file longer than the caller's limit is refused before anything is read.
// Every refusal is one text without the file's name ("not found", "is a
// directory", "is empty", ...), for the caller to put after the name.
#ifndef KORVEX_MEDIA_INPUT_FILE_H
#define KORVEX_MEDIA_INPUT_FILE_H

#include <cstdint>
#include <string>
#include <vector>

enum AtariInputFileResult {
    kInputFileRead,     // *pBytes holds the whole file
    kInputFileMissing,  // no such file
    kInputFileRefused,  // *pError says why (not regular, too long, unreadable, empty)
};

// Reads the whole regular file at pPath, at most llLimit bytes. An empty file
// is refused when bEmptyIsError is set, and read as no bytes otherwise.
// With pFd, a file read is handed back still open (for reading) in *pFd,
// for the caller to close, so that the caller can lock and identify the
// very file whose bytes it has; otherwise *pFd is -1.
AtariInputFileResult Atari_ReadInputFile(const char *pPath, uint64_t llLimit, bool bEmptyIsError,
                                         std::vector<uint8_t> *pBytes, std::string *pError,
                                         int *pFd = nullptr);

// A text the user gave (a path, an option's value) cut for an error message:
// at most 60 characters, the cut marked with "...", control characters shown
// as '?', so that a message stays one readable line.
std::string Atari_QuoteForMessage(const std::string &sText);

#endif
