// ATR disk images (see atr_image.h).
#include "media/atr_image.h"

#include <algorithm>

#include "media/disk_image.h"

namespace korvex_atr {

namespace {

// Sector numbers start at 1, so sector 3 still gives 128 bytes and sector 4 is the first to give
// usSectorSize.
size_t SectorSize(uint32_t lSector, uint16_t usSectorSize) {
    return lSector <= kBootSectors ? kSingleDensityBytes : usSectorSize;
}

}  // namespace

size_t SectorBytes(uint32_t lSectors, uint16_t usSectorSize) {
    // The minimum keeps lSectors - lBoot from wrapping below zero on images of fewer than three
    // sectors.
    const uint32_t lBoot = std::min(lSectors, kBootSectors);
    return size_t(lBoot) * kSingleDensityBytes + size_t(lSectors - lBoot) * usSectorSize;
}

uint32_t SectorsFor(size_t lBytes) {
    // Rounds up: 129 bytes give (129 + 127) / 128 = 2 sectors, and 0 bytes give 0.
    return uint32_t((lBytes + kSingleDensityBytes - 1) / kSingleDensityBytes);
}

std::vector<uint8_t> Image(const std::vector<uint8_t> &aData, uint32_t lSectors,
                           uint16_t usSectorSize) {
    const size_t lDataBytes = SectorBytes(lSectors, usSectorSize);
    // Must come before the copy below, which would otherwise run past the end of aImage.
    if (aData.size() > lDataBytes) return {};
    std::vector<uint8_t> aImage(kHeaderBytes + lDataBytes, 0);
    Atari_WriteAtrHeader(aImage.data(), uint32_t(lDataBytes), usSectorSize);
    std::copy(aData.begin(), aData.end(), aImage.begin() + kHeaderBytes);
    return aImage;
}

std::vector<uint8_t> ImageWithHeader(uint32_t lSectorSize, uint32_t lParagraphs,
                                     size_t lDataBytes) {
    std::vector<uint8_t> aImage(kHeaderBytes + lDataBytes, 0);
    Atari_WriteAtrHeader(aImage.data(), lParagraphs * 16, lSectorSize);
    return aImage;
}

std::vector<uint8_t> ImageOfSectors(const std::vector<std::vector<uint8_t>> &aSectors,
                                    uint32_t lSectors, uint16_t usSectorSize) {
    if (aSectors.size() > lSectors) return {};
    // Empty data always fits, so this is a full-size image whose zeros pad the short entries.
    std::vector<uint8_t> aImage = Image({}, lSectors, usSectorSize);
    for (size_t s = 0; s < aSectors.size(); s++) {
        const uint32_t lSector = uint32_t(s + 1);
        if (aSectors[s].size() > SectorSize(lSector, usSectorSize)) return {};
        // The sectors before this one give its offset: with 256-byte sectors, sector 5 starts at
        // 16 + 3 * 128 + 256 = 656.
        std::copy(aSectors[s].begin(), aSectors[s].end(),
                  aImage.begin() + kHeaderBytes + SectorBytes(lSector - 1, usSectorSize));
    }
    return aImage;
}

}  // namespace korvex_atr
