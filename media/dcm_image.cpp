// DCM archives decoded into ATR images (see dcm_image.h).
#include "media/dcm_image.h"

#include <cstdio>
#include <cstring>
#include <utility>

namespace {

// Decodes a DCM archive into a complete ATR image in memory. Atari_BuildDcmDisk sizes a zeroed
// image from the first pass byte, then goes through the passes block by block: Dcm_DecodeBlock
// changes one shared sector buffer, and the result is copied to the sector's place. Input that
// runs out is not reported by the reader itself; it sets a flag that the loops test after their
// reads. The outputs are cleared at the start and filled only when the last pass has ended.
constexpr uint8_t kDcmSingleFile = 0xFA;
constexpr uint8_t kDcmMultiFile = 0xF9;
constexpr uint8_t kPassLast = 0x80;
constexpr uint8_t kPassNumber = 0x1F;
constexpr uint8_t kBlockSequential = 0x80;
constexpr uint32_t kBootSectors = 3;
constexpr uint32_t kBootSectorBytes = 128;

enum DcmBlock : uint8_t {
    kDcmChangeStart = 0x41,
    kDcmFill = 0x42,
    kDcmCompressed = 0x43,
    kDcmChangeEnd = 0x44,
    kDcmPassEnd = 0x45,
    kDcmSame = 0x46,
    kDcmWhole = 0x47,
};

struct DcmDensity {
    uint32_t lSectors;
    uint32_t lSectorSize;
    const char *pName;
};

// By the pass byte's bits 6-5 (3: none).
constexpr DcmDensity m_aDcmDensities[3] = {
    {720, 128, "single"},
    {720, 256, "double"},
    {1040, 128, "enhanced"},
};

// Can give 3, which has no entry in m_aDcmDensities, so rule that out before indexing. Pass byte
// $A1 gives 1: double density, pass 1, the last.
uint32_t Dcm_DensityOf(uint8_t cPass) { return (cPass >> 5) & 3; }

// The bytes read in order; a read past the end sets bShort and gives 0.
struct DcmReader {
    const uint8_t *pData;
    size_t lSize;
    size_t lAt;
    bool bShort;
    uint8_t Byte() {
        // bShort is never cleared, so one test after several reads covers them all.
        if (lAt >= lSize) {
            bShort = true;
            return 0;
        }
        return pData[lAt++];
    }
    uint32_t Word() {
        // The low byte needs its own statement, because C++ does not fix which operand of | is
        // evaluated first.
        const uint32_t lLow = Byte();
        return lLow | uint32_t(Byte()) << 8;
    }
};

std::string Dcm_At(const DcmReader &in) { return " at byte " + std::to_string(in.lAt); }

// One block's bytes into aSector (lSize bytes, holding the sector decoded
// before). False with *pError on a fault.
bool Dcm_DecodeBlock(DcmReader &in, uint8_t cKind, uint8_t *aSector, uint32_t lSize,
                     std::string *pError) {
    switch (cKind) {
    case kDcmChangeStart: {
        const uint32_t lLast = in.Byte();
        // The limit is this sector's size, not the buffer's: in a 128-byte sector n = 200 leaves
        // the switch for the error at the end.
        if (lLast >= lSize) break;
        // Counts down without an unsigned wrap: for n = 2 it writes bytes 2, 1, 0 and stops.
        for (uint32_t i = lLast + 1; i-- > 0;) aSector[i] = in.Byte();
        return true;
    }
    case kDcmFill: memset(aSector, in.Byte(), lSize); return true;
    case kDcmCompressed: {
        // In a 128-byte sector the data 2, A, B, 128, 0 puts A and B in bytes 0 and 1, then fills
        // bytes 2 to 127 with 0.
        uint32_t i = 0;
        // An offset of 0 past the sector's start stands for 256.
        const auto End = [&]() {
            const uint32_t l = in.Byte();
            return l == 0 && i > 0 ? 256u : l;
        };
        while (i < lSize && !in.bShort) {
            const uint32_t lLiteralEnd = End();
            // An end equal to i is an empty stretch, such as a sector that opens with a run. This
            // break leaves only the while loop, not the switch.
            if (lLiteralEnd < i || lLiteralEnd > lSize) break;
            while (i < lLiteralEnd) aSector[i++] = in.Byte();
            if (i == lSize) return true;
            const uint32_t lRunEnd = End();
            if (lRunEnd < i || lRunEnd > lSize) break;
            const uint8_t c = in.Byte();
            while (i < lRunEnd) aSector[i++] = c;
        }
        // Running out of input returns true here so that the caller's bShort test reports a cut
        // archive, not a bad offset.
        if (in.bShort || i == lSize) return true;
        *pError = "DCM compressed sector has an offset past its end" + Dcm_At(in);
        return false;
    }
    case kDcmChangeEnd: {
        const uint32_t lFirst = in.Byte();
        if (lFirst >= lSize) break;
        for (uint32_t i = lFirst; i < lSize; i++) aSector[i] = in.Byte();
        return true;
    }
    case kDcmSame: return true;
    case kDcmWhole:
        for (uint32_t i = 0; i < lSize; i++) aSector[i] = in.Byte();
        return true;
    default: {
        char aType[8];
        snprintf(aType, sizeof aType, "$%02X", unsigned(cKind));
        *pError = std::string("DCM block of unknown type ") + aType + Dcm_At(in);
        return false;
    }
    }
    *pError = "DCM block changes bytes past the sector's end" + Dcm_At(in);
    return false;
}

// lSector counts from 1; 0 would wrap, so the caller checks the range first. With 256-byte
// sectors, sector 4 is at 16 + 384 = 400 and sector 5 at 656.
uint64_t Dcm_SectorOffset(uint32_t lSector, uint32_t lSectorSize) {
    if (lSector <= kBootSectors) return kAtrHeaderSize + uint64_t(lSector - 1) * kBootSectorBytes;
    return kAtrHeaderSize + kBootSectors * kBootSectorBytes +
           uint64_t(lSector - kBootSectors - 1) * lSectorSize;
}

}  // namespace

bool Atari_LooksLikeDcm(const uint8_t *pData, size_t lSize) {
    return lSize >= 2 && (pData[0] == kDcmSingleFile || pData[0] == kDcmMultiFile) &&
           (pData[1] & kPassNumber) == 1 && Dcm_DensityOf(pData[1]) < 3;
}

bool Atari_BuildDcmDisk(const uint8_t *pData, size_t lSize, AtariDiskImage *pDisk,
                        std::vector<uint8_t> *pImage, std::string *pError) {
    *pDisk = AtariDiskImage{};
    pImage->clear();
    if (!Atari_LooksLikeDcm(pData, lSize)) {
        *pError = "is not a DCM archive: it does not start with $FA or $F9 and pass 1";
        return false;
    }
    const DcmDensity &density = m_aDcmDensities[Dcm_DensityOf(pData[1])];
    const uint32_t lSectorSize = density.lSectorSize;
    // The end of the last sector less the header: 183,936 bytes for double density.
    const uint32_t lImageBytes =
        uint32_t(Dcm_SectorOffset(density.lSectors, lSectorSize) + lSectorSize - kAtrHeaderSize);
    std::vector<uint8_t> aImage(kAtrHeaderSize + lImageBytes, 0);
    Atari_WriteAtrHeader(aImage.data(), lImageBytes, lSectorSize);

    DcmReader in{pData, lSize, 0, false};
    // Lives across blocks and passes because $41, $44 and $46 build on the sector decoded before.
    // Before the first block it is all zeros.
    uint8_t aSector[256] = {};
    uint32_t lPass = 1;
    for (;;) {
        const uint8_t cArchive = in.Byte();
        const uint8_t cPass = in.Byte();
        uint32_t lSector = in.Word();
        if (in.bShort) {
            *pError = lPass == 1 || pData[0] != kDcmMultiFile
                          ? "DCM archive cut short in the header of pass " + std::to_string(lPass)
                          : "DCM archive of several files: pass " + std::to_string(lPass) +
                                " is in a later file (join the parts into one)";
            return false;
        }
        // The density must stay that of the first pass, which sized the image. The pass number has
        // 5 bits, so 31 is the highest that can match.
        if ((cArchive != kDcmSingleFile && cArchive != kDcmMultiFile) ||
            (cPass & kPassNumber) != lPass || Dcm_DensityOf(cPass) != Dcm_DensityOf(pData[1])) {
            *pError = "DCM pass " + std::to_string(lPass) +
                      " does not follow the one before (archive type, pass number or density)" +
                      Dcm_At(in);
            return false;
        }
        for (;;) {
            const uint8_t cType = in.Byte();
            const uint8_t cKind = cType & uint8_t(~kBlockSequential);
            if (in.bShort) break;
            // Tested before the sector range: after a sequential block for the disk's last sector,
            // lSector is already one past the end, which is fine if the pass stops here.
            if (cKind == kDcmPassEnd) break;
            if (lSector == 0 || lSector > density.lSectors) {
                *pError = "DCM sector " + std::to_string(lSector) + " is outside the " +
                          std::to_string(density.lSectors) + "-sector " + density.pName +
                          "-density disk" + Dcm_At(in);
                return false;
            }
            const uint32_t lBytes = lSector <= kBootSectors ? kBootSectorBytes : lSectorSize;
            if (!Dcm_DecodeBlock(in, cKind, aSector, lBytes, pError)) return false;
            if (in.bShort) break;
            memcpy(&aImage[Dcm_SectorOffset(lSector, lSectorSize)], aSector, lBytes);
            // The number comes after the block's data, so it can be read only once the block is
            // decoded. If it is cut short, the test after the next type byte catches it.
            lSector = (cType & kBlockSequential) ? lSector + 1 : in.Word();
        }
        if (in.bShort) {
            *pError = "DCM archive cut short in pass " + std::to_string(lPass);
            return false;
        }
        // Bytes after the last pass are not looked at.
        if (cPass & kPassLast) break;
        lPass++;
    }
    pDisk->lSectorSize = lSectorSize;
    pDisk->lSectors = density.lSectors;
    pDisk->lImageBytes = lImageBytes;
    *pImage = std::move(aImage);
    return true;
}
