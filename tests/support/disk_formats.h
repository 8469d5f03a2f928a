// Writers of the disk formats the machine only reads, for tests: DCM
// archives made from an ATR image (every kind of block the reader knows),
// PRO images from sectors with their status and phantoms, and ATX images
// from tracks of physical sectors. Each writes the layout media/dcm_image.h,
// media/pro_image.h and media/atx_image.h describe.
#ifndef KORVEX_TESTS_SUPPORT_DISK_FORMATS_H
#define KORVEX_TESTS_SUPPORT_DISK_FORMATS_H

#include <cstdint>
#include <vector>

namespace korvex_test {

// An ATR image (single, enhanced or double density, whole) as a DCM
// archive: lPasses passes (sectors split evenly), each sector as the first
// of these that fits: skipped (all zero), the same as the one before, one
// byte repeated, its start or end changed from the one before, compressed
// (runs), whole.
std::vector<uint8_t> DcmArchive(const std::vector<uint8_t> &aAtr, uint32_t lPasses = 2);

struct ProSector {
    std::vector<uint8_t> aData;                   // up to 128 bytes (zeros after)
    uint8_t cController = 0xFF;                   // the status frame's byte 1
    std::vector<std::vector<uint8_t>> aPhantoms;  // copies stored after sector 720
};

// A PRO image of 720 sectors; aSectors[i] is sector i + 1 (missing ones are
// zero and good).
std::vector<uint8_t> ProImage(const std::vector<ProSector> &aSectors);

struct AtxSector {
    uint8_t cNumber;
    uint8_t cStatus;
    uint16_t usPosition;
    std::vector<uint8_t> aData;  // the sector's bytes (zeros to its size)
    int lWeakFirst = -1;         // a weak chunk from this byte
    int lSizeCode = -1;          // an extended chunk with this code
};

// An ATX image of the given density (0-2) whose track t holds aTracks[t]
// (tracks past the vector are empty).
std::vector<uint8_t> AtxImage(uint8_t cDensity, const std::vector<std::vector<AtxSector>> &aTracks);

}  // namespace korvex_test

#endif
