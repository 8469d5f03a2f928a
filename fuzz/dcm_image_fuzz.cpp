// Fuzz target: DCM archives (media/dcm_image) decoded into ATR images.
//
// Properties: a refusal is one line and leaves no image; an accepted
// archive is an ATR of the whole disk its first pass names (720 or 1 040
// sectors), which the ATR checks take as it is.
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "media/dcm_image.h"

namespace {

void Check(bool b) {
    if (!b) abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *pData, size_t lSize) {
    const std::vector<uint8_t> aFile(pData, pData + lSize);
    AtariDiskImage disk;
    std::vector<uint8_t> aImage;
    std::string sError;
    if (!Atari_BuildDcmDisk(aFile.data(), aFile.size(), &disk, &aImage, &sError)) {
        Check(!sError.empty() && sError.find('\n') == std::string::npos && aImage.empty());
        return 0;
    }
    Check(Atari_LooksLikeDcm(aFile.data(), aFile.size()));
    Check(disk.lSectors == 720 || disk.lSectors == 1040);
    Check(aImage.size() == kAtrHeaderSize + disk.lImageBytes);
    AtariDiskImage again;
    Check(Atari_ParseAtr(aImage.data(), aImage.size(), &again, &sError));
    Check(again.lSectors == disk.lSectors && again.lSectorSize == disk.lSectorSize);
    Check(again.lMissingBytes == 0);
    return 0;
}
