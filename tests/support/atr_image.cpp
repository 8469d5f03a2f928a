// ATR disk images (see atr_image.h).
#include "support/atr_image.h"

#include <algorithm>

namespace korvex_atr {

namespace {

// Builds ATR images in memory as a header followed by sector data, zero wherever nothing was
// given. SectorBytes supplies both the total length and the offset of a sector, so the shorter
// boot sectors are counted in one place. Input that does not fit gives an empty vector.
constexpr uint8_t kMagic0 = 0x96;
constexpr uint8_t kMagic1 = 0x02;
constexpr size_t kParagraphBytes = 16;

size_t SectorSize(uint32_t lSector, uint16_t usSectorSize) {
    return lSector <= kBootSectors ? kSingleDensityBytes : usSectorSize;
}

}  // namespace

size_t SectorBytes(uint32_t lSectors, uint16_t usSectorSize) {
    // The minimum keeps lSectors - lBoot from wrapping on a disk shorter than the boot area.
    const uint32_t lBoot = std::min(lSectors, kBootSectors);
    return size_t(lBoot) * kSingleDensityBytes + size_t(lSectors - lBoot) * usSectorSize;
}

uint32_t SectorsFor(size_t lBytes) {
    return uint32_t((lBytes + kSingleDensityBytes - 1) / kSingleDensityBytes);
}

std::vector<uint8_t> Image(const std::vector<uint8_t> &aData, uint32_t lSectors,
                           uint16_t usSectorSize) {
    const size_t lDataBytes = SectorBytes(lSectors, usSectorSize);
    if (aData.size() > lDataBytes) return {};
    // The header counts 16-byte paragraphs, split over bytes 2, 3 and 6: 92160 data bytes are 5760
    // paragraphs ($1680), stored as $80, $16 and 0.
    const size_t lParagraphs = lDataBytes / kParagraphBytes;
    std::vector<uint8_t> aImage(kHeaderBytes + lDataBytes, 0);
    aImage[0] = kMagic0;
    aImage[1] = kMagic1;
    aImage[2] = uint8_t(lParagraphs);
    aImage[3] = uint8_t(lParagraphs >> 8);
    aImage[4] = uint8_t(usSectorSize);
    aImage[5] = uint8_t(usSectorSize >> 8);
    aImage[6] = uint8_t(lParagraphs >> 16);
    std::copy(aData.begin(), aData.end(), aImage.begin() + kHeaderBytes);
    return aImage;
}

std::vector<uint8_t> ImageOfSectors(const std::vector<std::vector<uint8_t>> &aSectors,
                                    uint32_t lSectors, uint16_t usSectorSize) {
    if (aSectors.size() > lSectors) return {};
    std::vector<uint8_t> aImage = Image({}, lSectors, usSectorSize);
    for (size_t s = 0; s < aSectors.size(); s++) {
        const uint32_t lSector = uint32_t(s + 1);
        if (aSectors[s].size() > SectorSize(lSector, usSectorSize)) return {};
        std::copy(aSectors[s].begin(), aSectors[s].end(),
                  aImage.begin() + kHeaderBytes + SectorBytes(lSector - 1, usSectorSize));
    }
    return aImage;
}

}  // namespace korvex_atr
