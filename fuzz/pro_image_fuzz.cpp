// Fuzz target: PRO images (media/pro_image). A PRO image holds at least
// 720 entries of 140 bytes, so the input is a file cut short: byte 0 bit 0
// set pads the rest with zeros to the size its header's entry count gives
// (at most 4 000 entries); clear takes the rest as it is.
//
// Properties: a refusal is one line; an accepted image is single density,
// each track's copies in the order they pass the head with their bytes
// inside the disk's data, and its plain image an ATR of 720 sectors.
#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "media/pro_image.h"

namespace {

void Check(bool b) {
    if (!b) abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *pData, size_t lSize) {
    if (lSize == 0) return 0;
    std::vector<uint8_t> aFile(pData + 1, pData + lSize);
    if ((pData[0] & 1) && aFile.size() >= 2) {
        const size_t lEntries = std::min<size_t>(size_t(aFile[0]) << 8 | aFile[1], 4000);
        aFile.resize(std::max(aFile.size(), 16 + 140 * lEntries), 0);
    }
    AtariAtxDisk disk;
    std::string sError;
    if (!Atari_ParsePro(aFile.data(), aFile.size(), &disk, &sError)) {
        Check(!sError.empty() && sError.find('\n') == std::string::npos);
        return 0;
    }
    Check(disk.lSectorSize == 128 && disk.lSectorsPerTrack == 18 && !disk.bMfm);
    for (const AtariAtxTrack &track : disk.aTracks) {
        uint16_t usLast = 0;
        for (const AtariAtxSector &sector : track.aSectors) {
            Check(sector.usPosition >= usLast && sector.usPosition < kAtxAnglesPerRevolution);
            usLast = sector.usPosition;
            Check(sector.cNumber >= 1 && sector.cNumber <= 18);
            if (!(sector.cStatus & kAtxNotFound)) {
                Check(size_t(sector.lData) + 128 <= disk.aData.size());
            }
        }
    }
    AtariDiskImage image;
    std::vector<uint8_t> aAtr;
    Atari_AtxToAtr(disk, &image, &aAtr);
    Check(image.lSectors == 720 && aAtr.size() == 16 + 720 * 128);
    return 0;
}
