// The executable loader: two 128-byte boot sectors of our own (assembled
// from rom/exe_loader.s at build time) that load a binary-load file stored
// on the same disk from sector 3 on. The host patches two words into the
// image: the number of segments and the run address used when the file
// sets none.
#ifndef KORVEX_ROM_EXE_LOADER_H
#define KORVEX_ROM_EXE_LOADER_H

#include <cstdint>

constexpr uint32_t kExecutableLoaderBytes = 256;       // sectors 1 and 2
constexpr uint32_t kExecutableLoaderSegmentCount = 9;  // offset of the segment count word
constexpr uint32_t kExecutableLoaderDefaultRun = 11;   // offset of the default run address
constexpr uint32_t kExecutableFirstSector = 3;         // the file starts here
// Memory the loader occupies while it runs: code, parameters and its sector
// buffer. MEMLO is set to the byte after it.
constexpr uint16_t kExecutableLoaderFirst = 0x0700;
constexpr uint16_t kExecutableLoaderLast = 0x087F;

// The 256 bytes of the image; valid for the whole run.
const uint8_t *AtariExecutableLoader();

#endif
