// Fuzz target: disk images (media/disk_image): the ATR header checks and
// the XFD conversion. An input with the ATR magic is an ATR file; any other
// is XFD material: byte 0 bit 1 picks the size, bit 2 pads the rest to it
// (else the rest is converted as it is, usually refused).
//
// Properties: a refusal is one line; an accepted ATR has a sector size of
// 128, 256 or 512, a non-zero image size and a shortfall that is what the
// file lacks; an XFD becomes its sectors behind a header that gives them.
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "media/disk_image.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *pData, size_t lSize) {
    if (lSize == 0) return 0;
    std::string sError;
    AtariDiskImage disk;
    if (Atari_LooksLikeAtr(pData, lSize)) {
        const std::vector<uint8_t> aFile(pData, pData + lSize);
        if (!Atari_ParseAtr(aFile.data(), aFile.size(), &disk, &sError)) {
            if (sError.empty() || sError.find('\n') != std::string::npos) abort();
            return 0;
        }
        if (disk.lSectorSize != 128 && disk.lSectorSize != 256 && disk.lSectorSize != 512) abort();
        if (disk.lImageBytes == 0 || disk.lImageBytes % 16 != 0) abort();
        const size_t lHeld = aFile.size() - kAtrHeaderSize;
        const size_t lMissing = lHeld < disk.lImageBytes ? disk.lImageBytes - lHeld : 0;
        if (disk.lMissingBytes != lMissing) abort();
        return 0;
    }
    const size_t lXfd = (pData[0] & 2) ? kXfdEnhancedDensityBytes : kXfdSingleDensityBytes;
    std::vector<uint8_t> aFile(pData + 1, pData + lSize);
    aFile.resize((pData[0] & 4) ? lXfd : std::min(aFile.size(), lXfd), 0);
    std::vector<uint8_t> aImage;
    if (!Atari_BuildXfdDisk(aFile.data(), aFile.size(), &disk, &aImage, &sError)) {
        if (aFile.size() == lXfd || sError.empty()) abort();
        return 0;
    }
    if (aFile.size() != lXfd || aImage.size() != kAtrHeaderSize + lXfd) abort();
    if (disk.lSectors != lXfd / 128 || disk.lSectorSize != 128) abort();
    AtariDiskImage again;
    if (!Atari_ParseAtr(aImage.data(), aImage.size(), &again, &sError)) abort();
    if (again.lSectors != disk.lSectors || again.lMissingBytes != 0) abort();
    if (memcmp(aImage.data() + kAtrHeaderSize, aFile.data(), lXfd) != 0) abort();
    return 0;
}
