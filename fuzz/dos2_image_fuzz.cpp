// Fuzz target: the DOS 2 reader on damaged images. The input is an ATR
// image, or, when it is not one of the DOS 2 geometries, the sectors of a
// 720- or 1040-sector image or a 720-sector double-density one (header
// made, the rest zero), so that most
// inputs reach the file system. The image lives in a buffer of exactly its
// size: any access outside it is a sanitizer error.
//
// Properties: reading (check, listing, every file and chain) never leaves
// the image; an image Dos2_Check calls sound stays sound after a file is
// written, read back byte for byte, and deleted.
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "media/dos2.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *pData, size_t lSize) {
    std::vector<uint8_t> aImage(pData, pData + lSize);
    Dos2Image image;
    if (!Dos2_Attach(aImage.data(), aImage.size(), &image)) {
        // Byte 0: bit 0 enhanced density, else bit 1 double density.
        const bool bEnhanced = lSize > 0 && (pData[0] & 1);
        const bool bDouble = !bEnhanced && lSize > 0 && (pData[0] & 2);
        aImage = Dos2_BlankImage(bEnhanced ? kDos2EnhancedSectors : kDos2SingleSectors,
                                 bDouble ? kDos2DoubleSectorBytes : kDos2SectorBytes);
        const size_t lCopy = std::min(lSize, aImage.size() - kDos2AtrHeaderBytes);
        if (lCopy) memcpy(aImage.data() + kDos2AtrHeaderBytes, pData, lCopy);
        aImage.shrink_to_fit();
        if (!Dos2_Attach(aImage.data(), aImage.size(), &image)) abort();
    }
    const std::string sDamage = Dos2_Check(image);
    Dos2Name all;
    memset(all.aName, '?', sizeof all.aName);
    const std::vector<std::string> aLines = Dos2_Listing(image, all);
    if (aLines.empty()) abort();  // the free line is always there
    std::vector<uint8_t> aFile;
    std::vector<uint32_t> aChain;
    for (uint32_t i = 0; i < kDos2Files; i++) {
        Dos2_ReadFile(image, i, &aFile);
        Dos2_Chain(image, i, &aChain);
        if (aChain.size() > image.lSectors) abort();
        if (aFile.size() > aChain.size() * Dos2_DataBytes(image)) abort();
    }
    if (!sDamage.empty()) return 0;

    // A sound image: write, read back, delete, and it must still be sound.
    Dos2Name name;
    memcpy(name.aName, "FUZZED  DAT", 11);
    const size_t lBytes = lSize % 700;
    const uint8_t cStatus = Dos2_WriteFile(image, name, pData, lBytes);
    if (cStatus == kDos2Ok) {
        const int lIndex = Dos2_Find(image, name);
        if (lIndex < 0) abort();
        if (Dos2_ReadFile(image, uint32_t(lIndex), &aFile) != kDos2Ok) abort();
        if (aFile.size() != lBytes || (lBytes && memcmp(aFile.data(), pData, lBytes) != 0)) abort();
        if (!Dos2_Check(image).empty()) abort();
        Dos2_Delete(image, uint32_t(lIndex));
    } else if (cStatus != kDos2DiskFull && cStatus != kDos2DirectoryFull &&
               cStatus != kDos2Locked) {
        abort();
    }
    if (!Dos2_Check(image).empty()) abort();
    return 0;
}
