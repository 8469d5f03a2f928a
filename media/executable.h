// Executable files in the DOS binary-load format ("XEX", "COM"), and the boot
// disk built in memory to run one.
//
// Format: $FF $FF, then segments: start address, end address (inclusive,
// both little-endian), end - start + 1 data bytes. $FF $FF may stand again
// before any segment header. A segment that writes the word at INITAD
// ($02E2) asks for a call of that address as soon as it is loaded; one that
// writes RUNAD ($02E0) gives the address called after the whole file.
//
// The machine runs an executable from a disk of its own: the loader of
// rom/exe_loader.s in sectors 1-2 and the file from sector 3 on, booted by
// the operating system's standard boot protocol, so the file runs with any
// operating system. The loader occupies $0700-$087F while it loads;
// segments that would land there are refused here.
#ifndef KORVEX_MEDIA_EXECUTABLE_H
#define KORVEX_MEDIA_EXECUTABLE_H

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

struct AtariExecutableSegment {
    uint16_t usStart;  // first address loaded
    uint16_t usEnd;    // last address loaded (inclusive)
    size_t lOffset;    // offset of the data bytes in the file
};

struct AtariExecutable {
    std::vector<AtariExecutableSegment> aSegments;  // in file order, at least one
    uint32_t lInitCalls;                            // segments that set INITAD
    bool bRunAddressGiven;                          // some segment set RUNAD
    uint16_t usRunAddress;  // the last RUNAD written, else the first segment's start
};

// True when the bytes start like an executable ($FF $FF).
bool Atari_LooksLikeExecutable(const uint8_t *pData, size_t lSize);

// Checks and indexes an executable. On a fault returns false with one line
// in *pError (without the file's name): no segment, a header or data running
// past the end of the file, an end address before the start address, a
// segment over the loader's memory.
bool Atari_ParseExecutable(const uint8_t *pData, size_t lSize, AtariExecutable *pExecutable,
                           std::string *pError);

// The boot disk for a parsed executable: an ATR image of 128-byte sectors
// with the loader in sectors 1-2 and the file from sector 3 on. Returns
// false with *pError when the file does not fit a disk (more than 65 535
// sectors or segments).
bool Atari_BuildExecutableDisk(const uint8_t *pData, size_t lSize,
                               const AtariExecutable &executable, std::vector<uint8_t> *pImage,
                               std::string *pError);

#endif
