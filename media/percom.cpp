// The drive's configuration block (see percom.h).
#include "media/percom.h"

namespace korvex_percom {

namespace {

constexpr uint8_t kDensityFm = 0;
constexpr uint8_t kDensityMfm = 4;
constexpr uint32_t kBootSectors = 3;
constexpr uint32_t kBootBytes = 128;
constexpr uint32_t kTracks = 40;
constexpr uint32_t kSingleSectorsPerTrack = 18;
constexpr uint32_t kEnhancedSectorsPerTrack = 26;
// Byte 1, the step rate, and byte 8, "drive present": values of the
// drive's own; TODO(verify) what a real drive reports in them.
constexpr uint8_t kStepRate = 1;
constexpr uint8_t kDrivePresent = 0xFF;

}  // namespace

bool Parse(const uint8_t *pBlock, size_t lBytes, Geometry *pGeometry) {
    if (lBytes != kBlockBytes) return false;
    const uint32_t lTracks = pBlock[0];
    const uint32_t lPerTrack = uint32_t(pBlock[2]) << 8 | pBlock[3];
    const uint32_t lHeads = uint32_t(pBlock[4]) + 1;
    const uint32_t lSectorBytes = uint32_t(pBlock[6]) << 8 | pBlock[7];
    if (lSectorBytes != 128 && lSectorBytes != 256) return false;
    const uint64_t llSectors = uint64_t(lTracks) * lPerTrack * lHeads;
    if (llSectors == 0 || llSectors > kMaxSectors) return false;
    pGeometry->lSectors = uint32_t(llSectors);
    pGeometry->lSectorBytes = lSectorBytes;
    return true;
}

void Build(uint32_t lSectors, uint32_t lSectorBytes, uint8_t *pBlock) {
    uint32_t lTracks = 1, lPerTrack = lSectors, lHeads = 1;
    if (lSectors == kTracks * kSingleSectorsPerTrack) {
        lTracks = kTracks;
        lPerTrack = kSingleSectorsPerTrack;
    } else if (lSectors == kTracks * kEnhancedSectorsPerTrack && lSectorBytes == 128) {
        lTracks = kTracks;
        lPerTrack = kEnhancedSectorsPerTrack;
    } else if (lSectors == 2 * kTracks * kSingleSectorsPerTrack) {
        lTracks = kTracks;
        lPerTrack = kSingleSectorsPerTrack;
        lHeads = 2;
    }
    const bool bMfm = lSectorBytes != 128 || lPerTrack == kEnhancedSectorsPerTrack;
    pBlock[0] = uint8_t(lTracks);
    pBlock[1] = kStepRate;
    pBlock[2] = uint8_t(lPerTrack >> 8);
    pBlock[3] = uint8_t(lPerTrack);
    pBlock[4] = uint8_t(lHeads - 1);
    pBlock[5] = bMfm ? kDensityMfm : kDensityFm;
    pBlock[6] = uint8_t(lSectorBytes >> 8);
    pBlock[7] = uint8_t(lSectorBytes);
    pBlock[8] = kDrivePresent;
    pBlock[9] = 0;
    pBlock[10] = 0;
    pBlock[11] = 0;
}

uint32_t SectorsOf(uint32_t lBytes, uint32_t lSectorBytes) {
    if (lSectorBytes <= kBootBytes || lBytes <= kBootSectors * kBootBytes)
        return lBytes / kBootBytes;
    return kBootSectors + (lBytes - kBootSectors * kBootBytes) / lSectorBytes;
}

uint32_t ImageBytes(uint32_t lSectors, uint32_t lSectorBytes) {
    if (lSectors <= kBootSectors) return lSectors * kBootBytes;
    return kBootSectors * kBootBytes + (lSectors - kBootSectors) * lSectorBytes;
}

}  // namespace korvex_percom
