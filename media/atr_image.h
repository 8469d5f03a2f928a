// ATR disk images, built in memory: the one builder of the demo disk, the
// tests and the test kit's tool, on the machine's own header writer
// (Atari_WriteAtrHeader in media/disk_image.h).
//
// Layout: a 16-byte header, then the sectors one after another. Header: magic
// $96 $02; the size of the sectors (the image without its header) in 16-byte
// paragraphs, low 16 bits at bytes 2-3 and bits 16-23 at byte 6; the sector
// size at bytes 4-5; the other bytes zero. Sectors 1-3, the boot sectors, are
// 128 bytes whatever the sector size; the others have the sector size.
#ifndef KORVEX_MEDIA_ATR_IMAGE_H
#define KORVEX_MEDIA_ATR_IMAGE_H

#include <cstddef>
#include <cstdint>
#include <vector>

namespace korvex_atr {

constexpr size_t kHeaderBytes = 16;
constexpr uint16_t kSingleDensityBytes = 128;
constexpr uint32_t kSingleDensitySectors = 720;  // a standard single-density disk
constexpr uint32_t kBootSectors = 3;

// Bytes of sectors 1..lSectors.
size_t SectorBytes(uint32_t lSectors, uint16_t usSectorSize = kSingleDensityBytes);

// Sectors of 128 bytes that lBytes fill (the last one perhaps in part).
uint32_t SectorsFor(size_t lBytes);

// An image of lSectors sectors holding aData from sector 1 on, zero after
// it; empty when aData does not fit.
std::vector<uint8_t> Image(const std::vector<uint8_t> &aData, uint32_t lSectors,
                           uint16_t usSectorSize = kSingleDensityBytes);

// A header with the given fields, right or wrong (a paragraph count that
// does not match the data, a sector size the drive refuses), and lDataBytes
// zero bytes after it: for tests of how images are checked.
std::vector<uint8_t> ImageWithHeader(uint32_t lSectorSize, uint32_t lParagraphs, size_t lDataBytes);

// An image of lSectors sectors whose first sectors hold aSectors, one entry
// a sector (shorter entries padded with zeros); empty when an entry is longer
// than its sector or there are more entries than sectors.
std::vector<uint8_t> ImageOfSectors(const std::vector<std::vector<uint8_t>> &aSectors,
                                    uint32_t lSectors, uint16_t usSectorSize = kSingleDensityBytes);

}  // namespace korvex_atr

#endif
