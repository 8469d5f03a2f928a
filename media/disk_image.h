// Disk images: ATR (a 16-byte header, then the sectors) and XFD (the
// sectors alone), both turned into the ATR form the drive reads.
//
// ATR header: $96 $02; image size in 16-byte paragraphs (bytes 2-3 low
// word, byte 6 high byte); sector size (bytes 4-5: 128, 256 or 512).
// Sectors 1-3 are always 128 bytes, the rest have the header's size. XFD:
// 92 160 bytes (720 single-density sectors) or 133 120 bytes (1 040
// sectors of enhanced density), 128 bytes a sector.
#ifndef KORVEX_MEDIA_DISK_IMAGE_H
#define KORVEX_MEDIA_DISK_IMAGE_H

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

constexpr uint32_t kAtrHeaderSize = 16;
constexpr size_t kXfdSingleDensityBytes = 92160;     // 720 x 128
constexpr size_t kXfdEnhancedDensityBytes = 133120;  // 1 040 x 128

struct AtariDiskImage {
    uint32_t lSectorSize;    // 128, 256 or 512
    uint32_t lSectors;       // whole sectors the header's size holds
    uint32_t lImageBytes;    // sector bytes the header gives
    uint32_t lMissingBytes;  // of those, how many the file lacks (0: complete)
};

// Writes the kAtrHeaderSize bytes of an ATR header at pHeader for
// lImageBytes bytes of sectors (the paragraph count is lImageBytes / 16) of
// lSectorSize bytes: the one writer of ATR headers, in the machine and in the
// tests' disk builder.
void Atari_WriteAtrHeader(uint8_t *pHeader, uint32_t lImageBytes, uint32_t lSectorSize);

// True when the bytes start with the ATR magic $96 $02.
bool Atari_LooksLikeAtr(const uint8_t *pData, size_t lSize);

// True for the two sizes of a raw XFD image.
bool Atari_LooksLikeXfd(size_t lSize);

// Checks an ATR header. A file shorter than its header says is accepted
// (the drive refuses the sectors that are not there) and the shortfall
// reported in lMissingBytes. On a fault (header cut short, a sector size
// other than 128, 256, 512, an image size of 0) returns false with one line
// in *pError.
bool Atari_ParseAtr(const uint8_t *pData, size_t lSize, AtariDiskImage *pDisk, std::string *pError);

// An XFD image in ATR form: the 16-byte header in front of the sectors.
// Returns false with *pError unless the size is one of the XFD sizes.
bool Atari_BuildXfdDisk(const uint8_t *pData, size_t lSize, AtariDiskImage *pDisk,
                        std::vector<uint8_t> *pImage, std::string *pError);

#endif
