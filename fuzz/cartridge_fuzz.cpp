// Fuzz target: cartridge images (media/car_file): CAR images and raw
// dumps.
//
// Properties: a refusal is one line; an accepted image has a type of the
// list that this machine runs, exactly the type's size of ROM, and for a CAR
// image the checksum of its header and the ROM bytes of the file.
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "media/car_file.h"

namespace {

// Input byte 0 bit 0 set: a CAR image made of the rest, so that most inputs
// reach the type, size and checksum checks and the accepted path. Byte 1 is
// the type, the ROM the bytes after it repeated to the type's size (bit 1:
// one byte short), the checksum right unless bit 2 is set.
std::vector<uint8_t> Atari_FuzzInput(const uint8_t *pData, size_t lSize) {
    if (lSize < 2 || !(pData[0] & 1)) return std::vector<uint8_t>(pData, pData + lSize);
    const uint32_t lType = pData[1];
    const AtariCartridgeType *pType = Atari_CartridgeType(lType);
    size_t lRom = pType ? size_t(pType->lKilobytes) * 1024 : lSize - 2;
    if ((pData[0] & 2) && lRom) lRom--;
    std::vector<uint8_t> a(kCarHeaderBytes + lRom, 0);
    uint32_t lSum = 0;
    for (size_t i = 0; i < lRom; i++) {
        a[kCarHeaderBytes + i] = lSize > 2 ? pData[2 + i % (lSize - 2)] : 0;
        lSum += a[kCarHeaderBytes + i];
    }
    if (pData[0] & 4) lSum++;
    const uint8_t aHeader[12] = {'C',
                                 'A',
                                 'R',
                                 'T',
                                 0,
                                 0,
                                 0,
                                 uint8_t(lType),
                                 uint8_t(lSum >> 24),
                                 uint8_t(lSum >> 16),
                                 uint8_t(lSum >> 8),
                                 uint8_t(lSum)};
    memcpy(a.data(), aHeader, sizeof aHeader);
    return a;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *pData, size_t lSize) {
    const std::vector<uint8_t> aFile = Atari_FuzzInput(pData, lSize);
    lSize = aFile.size();
    AtariCartridgeImage image;
    std::string sError;
    if (!Atari_ParseCartridge(aFile.data(), aFile.size(), &image, &sError)) {
        if (sError.empty() || sError.find('\n') != std::string::npos) abort();
        return 0;
    }
    if (!image.pType || image.pType->eScheme == kCartNotBuilt) abort();
    if (Atari_CartridgeType(image.pType->lType) != image.pType) abort();
    if (image.aRom.size() != size_t(image.pType->lKilobytes) * 1024) abort();
    const size_t lHeader = image.bRaw ? 0 : kCarHeaderBytes;
    if (lSize != lHeader + image.aRom.size()) abort();
    uint32_t lSum = 0;
    for (size_t i = 0; i < image.aRom.size(); i++) {
        if (image.aRom[i] != aFile[lHeader + i]) abort();
        lSum += image.aRom[i];
    }
    if (!image.bRaw) {
        const uint32_t lChecksum = uint32_t(aFile[8]) << 24 | uint32_t(aFile[9]) << 16 |
                                   uint32_t(aFile[10]) << 8 | aFile[11];
        if (lChecksum != lSum) abort();
    }
    return 0;
}
