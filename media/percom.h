// The configuration block of the double-density drives (the "PERCOM"
// block): 12 bytes a program reads with command $4E and writes with $4F to
// learn or set the drive's density.
//
//   0     tracks
//   1     step rate (drive's own)
//   2-3   sectors a track, high byte first
//   4     heads less one
//   5     density: 0 FM (single), 4 MFM (double or enhanced)
//   6-7   bytes a sector, high byte first
//   8     drive present
//   9     serial rate control (drive's own)
//   10-11 reserved
//
// The usual blocks: single density 40 tracks of 18 sectors of 128 bytes,
// FM; enhanced 40 x 26 x 128, MFM; double 40 x 18 x 256, MFM; double-sided
// double 40 x 18 x 256 on two heads (1 440 sectors).
#ifndef KORVEX_MEDIA_PERCOM_H
#define KORVEX_MEDIA_PERCOM_H

#include <cstddef>
#include <cstdint>

namespace korvex_percom {

constexpr size_t kBlockBytes = 12;
constexpr uint32_t kEnhancedSectors = 1040;
// The largest disk a block may ask for: what an ATR's 16 MiB buffer holds
// of 256-byte sectors, rounded down to the 16-bit sector numbers a command
// frame carries.
constexpr uint32_t kMaxSectors = 65535;

struct Geometry {
    uint32_t lSectors;      // tracks x sectors a track x heads
    uint32_t lSectorBytes;  // 128 or 256
};

// Reads a block written by a program (lBytes of untrusted data). False
// unless it is kBlockBytes long, gives 128 or 256 bytes a sector, and its
// tracks, sectors a track and heads make 1 to kMaxSectors sectors.
bool Parse(const uint8_t *pBlock, size_t lBytes, Geometry *pGeometry);

// The block of a disk of lSectors sectors of lSectorBytes bytes, into
// pBlock (kBlockBytes): the usual tracks and sectors for the four standard
// disks, else one track of lSectors sectors.
void Build(uint32_t lSectors, uint32_t lSectorBytes, uint8_t *pBlock);

// Sectors in lBytes of an ATR's sector data (sectors 1-3 are 128 bytes).
uint32_t SectorsOf(uint32_t lBytes, uint32_t lSectorBytes);

// Bytes of sector data of lSectors sectors (sectors 1-3 are 128 bytes).
uint32_t ImageBytes(uint32_t lSectors, uint32_t lSectorBytes);

}  // namespace korvex_percom

#endif
