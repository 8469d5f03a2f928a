// ATR header checks and the XFD-to-ATR conversion (see disk_image.h).
#include "media/disk_image.h"

namespace {

// Writes and checks ATR headers, and puts one in front of a bare XFD image. Atari_ParseAtr reads
// back the fields that Atari_WriteAtrHeader lays out, so the two must agree on the byte positions.
// Parsing looks at the header and the file's length, not at the sectors. Both it and the XFD
// conversion reset *pDisk first, so a failure leaves it zeroed.
constexpr uint32_t kBootSectors = 3;  // always 128 bytes, whatever the sector size
constexpr uint32_t kBootSectorBytes = 128;
constexpr uint8_t kAtrMagic0 = 0x96;
constexpr uint8_t kAtrMagic1 = 0x02;
constexpr uint32_t kAtrParagraphBytes = 16;

uint32_t Atari_SectorsIn(uint32_t lImageBytes, uint32_t lSectorSize) {
    if (lSectorSize == kBootSectorBytes) return lImageBytes / kBootSectorBytes;
    const uint32_t lBoot = kBootSectors * kBootSectorBytes;
    // Keeps the subtraction below from wrapping for an image no longer than the boot sectors: 300
    // bytes count as 2 sectors.
    if (lImageBytes <= lBoot) return lImageBytes / kBootSectorBytes;
    // A partial last sector is dropped. 183,936 bytes of 256-byte sectors give 3 + 183,552 / 256 =
    // 720.
    return kBootSectors + (lImageBytes - lBoot) / lSectorSize;
}

}  // namespace

void Atari_WriteAtrHeader(uint8_t *pHeader, uint32_t lImageBytes, uint32_t lSectorSize) {
    // Rounds down to whole paragraphs. 92,160 bytes are 5,760, or $1680: byte 2 gets $80, byte 3
    // $16, byte 6 0.
    const uint32_t lParagraphs = lImageBytes / kAtrParagraphBytes;
    for (uint32_t i = 0; i < kAtrHeaderSize; i++) pHeader[i] = 0;
    pHeader[0] = kAtrMagic0;
    pHeader[1] = kAtrMagic1;
    pHeader[2] = uint8_t(lParagraphs);
    pHeader[3] = uint8_t(lParagraphs >> 8);
    pHeader[4] = uint8_t(lSectorSize);
    pHeader[5] = uint8_t(lSectorSize >> 8);
    pHeader[6] = uint8_t(lParagraphs >> 16);
}

bool Atari_LooksLikeAtr(const uint8_t *pData, size_t lSize) {
    return lSize >= 2 && pData[0] == kAtrMagic0 && pData[1] == kAtrMagic1;
}

bool Atari_LooksLikeXfd(size_t lSize) {
    // An XFD has no magic, so its length is all there is to go by.
    return lSize == kXfdSingleDensityBytes || lSize == kXfdEnhancedDensityBytes;
}

bool Atari_ParseAtr(const uint8_t *pData, size_t lSize, AtariDiskImage *pDisk,
                    std::string *pError) {
    *pDisk = AtariDiskImage{};
    if (!Atari_LooksLikeAtr(pData, lSize)) {
        *pError = "is not an ATR image: it does not start with $96 $02";
        return false;
    }
    // The magic test needs only 2 bytes, so this must come before bytes 4 to 6 are read.
    if (lSize < kAtrHeaderSize) {
        *pError = "ATR header cut short: " + std::to_string(lSize) + " of 16 bytes";
        return false;
    }
    const uint32_t lSectorSize = pData[4] | (uint32_t(pData[5]) << 8);
    if (lSectorSize != 128 && lSectorSize != 256 && lSectorSize != 512) {
        *pError = "ATR header gives a sector size of " + std::to_string(lSectorSize) +
                  " bytes (128, 256 or 512 expected)";
        return false;
    }
    const uint32_t lParagraphs = pData[2] | (uint32_t(pData[3]) << 8) | (uint32_t(pData[6]) << 16);
    // The count has 24 bits, so the product stays below 2^28 and fits.
    const uint32_t lImageBytes = lParagraphs * 16;
    if (lImageBytes == 0) {
        *pError = "ATR header gives an image size of 0 bytes";
        return false;
    }
    pDisk->lSectorSize = lSectorSize;
    pDisk->lImageBytes = lImageBytes;
    pDisk->lSectors = Atari_SectorsIn(lImageBytes, lSectorSize);
    const size_t lHeld = lSize - kAtrHeaderSize;
    // Extra bytes after the image are ignored. A header giving 92,160 with 92,000 held reports 160
    // missing.
    pDisk->lMissingBytes = lHeld < lImageBytes ? uint32_t(lImageBytes - lHeld) : 0;
    return true;
}

bool Atari_BuildXfdDisk(const uint8_t *pData, size_t lSize, AtariDiskImage *pDisk,
                        std::vector<uint8_t> *pImage, std::string *pError) {
    *pDisk = AtariDiskImage{};
    if (!Atari_LooksLikeXfd(lSize)) {
        *pError = "is not an XFD image: " + std::to_string(lSize) + " bytes (" +
                  std::to_string(kXfdSingleDensityBytes) + " or " +
                  std::to_string(kXfdEnhancedDensityBytes) + " expected)";
        return false;
    }
    // Reached only for a valid size, so a refused image leaves *pImage as it was.
    pImage->assign(kAtrHeaderSize + lSize, 0);
    uint8_t *p = pImage->data();
    Atari_WriteAtrHeader(p, uint32_t(lSize), kBootSectorBytes);
    for (size_t i = 0; i < lSize; i++) p[kAtrHeaderSize + i] = pData[i];
    pDisk->lSectorSize = kBootSectorBytes;
    pDisk->lImageBytes = uint32_t(lSize);
    pDisk->lSectors = uint32_t(lSize / kBootSectorBytes);
    return true;
}
