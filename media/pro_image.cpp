// PRO images read into the drive's view of a disk (see pro_image.h).
#include "media/pro_image.h"

#include <algorithm>

namespace {

constexpr size_t kProHeaderBytes = 16;
constexpr size_t kProEntryHeaderBytes = 12;
constexpr size_t kProSectorBytes = 128;
constexpr size_t kProEntryBytes = kProEntryHeaderBytes + kProSectorBytes;
constexpr uint32_t kProSectors = 720;
constexpr uint32_t kProSectorsPerTrack = 18;
constexpr uint32_t kProMostPhantoms = 5;
// The controller's error bits (media/atx_image.h) a status frame carries.
constexpr uint8_t kProStatusBits = kAtxLostData | kAtxCrcError | kAtxNotFound | kAtxDeleted;

uint32_t Pro_Entries(const uint8_t *pData) { return uint32_t(pData[0]) << 8 | pData[1]; }

}  // namespace

bool Atari_LooksLikePro(const uint8_t *pData, size_t lSize) {
    return lSize >= kProHeaderBytes && pData[2] == 'P' && (pData[3] == '2' || pData[3] == '3') &&
           (lSize - kProHeaderBytes) % kProEntryBytes == 0;
}

bool Atari_ParsePro(const uint8_t *pData, size_t lSize, AtariAtxDisk *pDisk, std::string *pError) {
    *pDisk = AtariAtxDisk{};
    if (lSize < kProHeaderBytes || pData[2] != 'P' || (pData[3] != '2' && pData[3] != '3')) {
        *pError = "is not a PRO image: its header has no P2 or P3";
        return false;
    }
    const uint32_t lEntries = Pro_Entries(pData);
    if (lSize != kProHeaderBytes + size_t(lEntries) * kProEntryBytes) {
        *pError = "PRO image of " + std::to_string(lEntries) + " entries should be " +
                  std::to_string(kProHeaderBytes + size_t(lEntries) * kProEntryBytes) +
                  " bytes, not " + std::to_string(lSize);
        return false;
    }
    if (lEntries < kProSectors) {
        *pError = "PRO image holds " + std::to_string(lEntries) + " entries, fewer than its " +
                  std::to_string(kProSectors) + " sectors";
        return false;
    }
    pDisk->lSectorSize = kProSectorBytes;
    pDisk->lSectorsPerTrack = kProSectorsPerTrack;
    pDisk->bMfm = false;
    const uint32_t lSpacing = kAtxAnglesPerRevolution / kProSectorsPerTrack;
    // One copy: the entry's bytes and status at an angle of the track.
    const auto Copy = [&](uint32_t lEntry, uint32_t lNumber, uint32_t lAngle) {
        const uint8_t *pEntry = pData + kProHeaderBytes + size_t(lEntry) * kProEntryBytes;
        AtariAtxSector sector{};
        sector.cNumber = uint8_t(lNumber);
        sector.cStatus = uint8_t(~pEntry[1] & kProStatusBits);
        sector.usPosition = uint16_t(lAngle % kAtxAnglesPerRevolution);
        sector.lWeakFirst = -1;
        if (!(sector.cStatus & kAtxNotFound)) {
            sector.lData = uint32_t(pDisk->aData.size());
            pDisk->aData.insert(pDisk->aData.end(), pEntry + kProEntryHeaderBytes,
                                pEntry + kProEntryBytes);
        }
        return sector;
    };
    for (uint32_t lSector = 0; lSector < kProSectors; lSector++) {
        const uint8_t *pEntry = pData + kProHeaderBytes + size_t(lSector) * kProEntryBytes;
        const uint32_t lNumber = lSector % kProSectorsPerTrack + 1;
        const uint32_t lAngle = (lNumber - 1) * lSpacing;
        std::vector<AtariAtxSector> &aTrack =
            pDisk->aTracks[lSector / kProSectorsPerTrack].aSectors;
        const uint32_t lPhantoms = pEntry[5];
        if (lPhantoms > kProMostPhantoms) {
            *pError = "PRO sector " + std::to_string(lSector + 1) + " has " +
                      std::to_string(lPhantoms) + " phantoms (at most 5)";
            return false;
        }
        aTrack.push_back(Copy(lSector, lNumber, lAngle));
        for (uint32_t i = 0; i < lPhantoms; i++) {
            // Phantom n is entry 720 + n (1-based).
            const uint32_t lPhantom = pEntry[7 + i] == 0 ? 0 : kProSectors + pEntry[7 + i];
            if (lPhantom == 0 || lPhantom > lEntries) {
                *pError = "PRO sector " + std::to_string(lSector + 1) + "'s phantom " +
                          std::to_string(i + 1) + " is entry " + std::to_string(lPhantom) +
                          ", outside the file";
                return false;
            }
            const uint32_t lAt = lAngle + (i + 1) * kAtxAnglesPerRevolution / (lPhantoms + 1);
            aTrack.push_back(Copy(lPhantom - 1, lNumber, lAt));
        }
    }
    // In the order the copies pass the head.
    for (AtariAtxTrack &track : pDisk->aTracks) {
        std::stable_sort(track.aSectors.begin(), track.aSectors.end(),
                         [](const AtariAtxSector &a, const AtariAtxSector &b) {
                             return a.usPosition < b.usPosition;
                         });
    }
    return true;
}
