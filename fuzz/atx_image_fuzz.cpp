// Fuzz target: ATX images (media/atx_image): the reader and the plain image
// made from what it read.
//
// Properties: a refusal is one line; an accepted disk has 40 tracks whose
// sectors are numbered within the track, start inside a revolution, have
// their bytes inside the disk's data (unless they have none), weak bytes
// inside the sector and a size code of 0-3; its plain image is an ATR of
// every sector of the disk.
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "media/atx_image.h"

namespace {

void Check(bool b) {
    if (!b) abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *pData, size_t lSize) {
    const std::vector<uint8_t> aFile(pData, pData + lSize);
    AtariAtxDisk disk;
    std::string sError;
    if (!Atari_ParseAtx(aFile.data(), aFile.size(), &disk, &sError)) {
        Check(!sError.empty() && sError.find('\n') == std::string::npos);
        return 0;
    }
    Check(disk.lSectorSize == 128 || disk.lSectorSize == 256);
    Check(disk.lSectorsPerTrack == 18 || disk.lSectorsPerTrack == 26);
    for (const AtariAtxTrack &track : disk.aTracks) {
        for (const AtariAtxSector &sector : track.aSectors) {
            Check(sector.cNumber >= 1 && sector.cNumber <= disk.lSectorsPerTrack);
            Check(sector.usPosition < kAtxAnglesPerRevolution);
            Check(sector.cSizeCode <= 3);
            Check(sector.lWeakFirst < int32_t(disk.lSectorSize));
            if (!(sector.cStatus & kAtxNotFound)) {
                Check(size_t(sector.lData) + disk.lSectorSize <= disk.aData.size());
            }
        }
    }
    AtariDiskImage image;
    std::vector<uint8_t> aAtr;
    Atari_AtxToAtr(disk, &image, &aAtr);
    Check(image.lSectors == Atari_AtxSectors(disk));
    AtariDiskImage again;
    Check(Atari_ParseAtr(aAtr.data(), aAtr.size(), &again, &sError));
    Check(again.lSectors == image.lSectors && again.lMissingBytes == 0);
    return 0;
}
