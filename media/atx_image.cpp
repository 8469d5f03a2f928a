// ATX images: the reader and the plain-image rendering (see atx_image.h).
#include "media/atx_image.h"

#include <cstring>
#include <utility>

namespace {

// Turns an ATX image into per-track sector lists plus one shared pool of sector bytes, and
// flattens that into a plain ATR image. The parser checks the file header, fixes the geometry from
// the density byte, then walks the records and hands each track record to the track reader. That
// reader depends on the geometry being set first, and appends to the pool that each sector's lData
// indexes. The ATR rendering and the timing check work only on the parsed disk, and rely on the
// number ranges the reader enforces.
constexpr size_t kAtxHeaderBytes = 48;
constexpr size_t kAtxRecordHeaderBytes = 8;
constexpr size_t kAtxTrackHeaderBytes = 24;  // after the record header
constexpr size_t kAtxChunkHeaderBytes = 8;
constexpr size_t kAtxListEntryBytes = 8;
constexpr uint16_t kAtxRecordTrack = 0x0000;
constexpr uint8_t kAtxChunkData = 0x00;
constexpr uint8_t kAtxChunkList = 0x01;
constexpr uint8_t kAtxChunkWeak = 0x10;
constexpr uint8_t kAtxChunkExtended = 0x11;
constexpr uint32_t kBootSectors = 3;
constexpr uint32_t kBootSectorBytes = 128;

struct AtxDensity {
    uint32_t lSectorsPerTrack, lSectorSize;
    bool bMfm;
};
// Indexed directly by the header's density byte, so the order of the rows is part of the file
// format.
constexpr AtxDensity m_aAtxDensities[3] = {{18, 128, false}, {26, 128, true}, {18, 256, true}};

// The cast widens the high byte before the shift; bytes $12 $34 give $3412.
uint32_t Atx_U16(const uint8_t *p) { return p[0] | uint32_t(p[1]) << 8; }
uint32_t Atx_U32(const uint8_t *p) { return Atx_U16(p) | Atx_U16(p + 2) << 16; }

std::string Atx_Track(uint32_t lTrack) { return "ATX track " + std::to_string(lTrack); }

// One track record's sectors (its lLength bytes at pRecord) into
// pDisk->aTracks[track].
bool Atx_ReadTrack(const uint8_t *pRecord, size_t lLength, AtariAtxDisk *pDisk,
                   std::string *pError) {
    // The smallest track record is 8 + 24 = 32 bytes; this makes the fixed-offset header reads
    // below stay inside it.
    if (lLength < kAtxRecordHeaderBytes + kAtxTrackHeaderBytes) {
        *pError = "ATX track record of " + std::to_string(lLength) + " bytes is cut short";
        return false;
    }
    const uint8_t *pHeader = pRecord + kAtxRecordHeaderBytes;
    const uint32_t lTrack = pHeader[0];
    const uint32_t lCount = Atx_U16(pHeader + 2);
    const size_t lFirstChunk = Atx_U32(pHeader + 12);
    if (lTrack >= kAtxTracks) {
        *pError = Atx_Track(lTrack) + " is past the disk's last, 39";
        return false;
    }
    AtariAtxTrack &track = pDisk->aTracks[lTrack];
    if (!track.aSectors.empty()) {
        *pError = Atx_Track(lTrack) + " is in the image twice";
        return false;
    }
    size_t lAt = lFirstChunk;
    bool bList = false;
    std::vector<AtariAtxSector> aSectors;
    // Runs parallel to aSectors: entry i is where sector i's bytes start within the record. It is
    // needed only until the bytes are copied.
    std::vector<uint32_t> aOffsets;
    // Each chunk moves on by at least its header: the loop ends.
    while (lAt + kAtxChunkHeaderBytes <= lLength) {
        const uint8_t *pChunk = pRecord + lAt;
        const size_t lChunk = Atx_U32(pChunk);
        if (lChunk == 0) break;
        // The loop condition guarantees lAt is below lLength, so the subtraction cannot wrap. The
        // lower bound keeps a length of 1 to 7 from moving into the middle of a chunk header.
        if (lChunk < kAtxChunkHeaderBytes || lChunk > lLength - lAt) {
            *pError = Atx_Track(lTrack) + " has a chunk that runs past its record";
            return false;
        }
        const uint8_t cType = pChunk[4];
        const uint32_t lIndex = pChunk[5];
        const uint32_t lValue = Atx_U16(pChunk + 6);
        if (cType == kAtxChunkList) {
            // The list must hold the count given in the track header: 18 sectors need at least 8 +
            // 18 * 8 = 152 bytes. A longer chunk is accepted and its tail ignored.
            if (bList || lChunk < kAtxChunkHeaderBytes + size_t(lCount) * kAtxListEntryBytes) {
                *pError = Atx_Track(lTrack) + "'s sector list is cut short or given twice";
                return false;
            }
            bList = true;
            for (uint32_t i = 0; i < lCount; i++) {
                const uint8_t *pEntry = pChunk + kAtxChunkHeaderBytes + i * kAtxListEntryBytes;
                AtariAtxSector sector{};
                sector.cNumber = pEntry[0];
                sector.cStatus = pEntry[1];
                sector.usPosition = uint16_t(Atx_U16(pEntry + 2));
                // Zero is a valid start for weak bytes, meaning the whole sector, so "none" needs
                // the -1.
                sector.lWeakFirst = -1;
                // Later code relies on these limits: the ATR offsets need a number from 1 to the
                // track's sector count, and the duplicate check indexes an array with it.
                if (sector.cNumber == 0 || sector.cNumber > pDisk->lSectorsPerTrack ||
                    sector.usPosition >= kAtxAnglesPerRevolution) {
                    *pError = Atx_Track(lTrack) + " lists a sector numbered " +
                              std::to_string(sector.cNumber) + " at angle " +
                              std::to_string(sector.usPosition) + ": outside the track";
                    return false;
                }
                const uint32_t lOffset = Atx_U32(pEntry + 4);
                const uint32_t lSize = pDisk->lSectorSize;
                // The offset is compared first so that lLength - lOffset cannot wrap. A sector
                // without data skips the check, as its offset is never used.
                if (!(sector.cStatus & kAtxNotFound) &&
                    (lOffset > lLength || lSize > lLength - lOffset)) {
                    *pError = Atx_Track(lTrack) + "'s sector " + std::to_string(sector.cNumber) +
                              " has its data outside the record";
                    return false;
                }
                aSectors.push_back(sector);
                aOffsets.push_back(lOffset);
            }
        } else if (cType == kAtxChunkWeak || cType == kAtxChunkExtended) {
            // The index is the zero-based place in the sector list, not the sector number, so
            // copies of one number can be told apart. It also means the list has to come before
            // these chunks.
            if (!bList || lIndex >= aSectors.size()) {
                *pError = Atx_Track(lTrack) + " has a chunk for sector index " +
                          std::to_string(lIndex) + ", which its list does not have";
                return false;
            }
            if (cType == kAtxChunkWeak) {
                if (lValue >= pDisk->lSectorSize) {
                    *pError = Atx_Track(lTrack) + "'s weak bytes start past the sector's end";
                    return false;
                }
                aSectors[lIndex].lWeakFirst = int32_t(lValue);
            } else {
                if (lValue > 3) {
                    *pError = Atx_Track(lTrack) + " gives a sector size code of " +
                              std::to_string(lValue) + " (0-3 expected)";
                    return false;
                }
                aSectors[lIndex].cSizeCode = uint8_t(lValue);
            }
        } else if (cType != kAtxChunkData) {
            // Other chunks carry nothing the drive needs.
        }
        lAt += lChunk;
    }
    if (lCount != 0 && !bList) {
        *pError = Atx_Track(lTrack) + " has " + std::to_string(lCount) + " sectors but no list";
        return false;
    }
    // Copying waits until every chunk has been checked. Sectors with no data keep the lData of 0
    // they were given, which points at nothing of theirs.
    for (size_t i = 0; i < aSectors.size(); i++) {
        AtariAtxSector &sector = aSectors[i];
        if (sector.cStatus & kAtxNotFound) continue;
        // Taken before the insert, so it is the offset at which this sector's bytes begin.
        sector.lData = uint32_t(pDisk->aData.size());
        const uint32_t lSize = pDisk->lSectorSize;  // the boot sectors' too: the drive sends 128
        pDisk->aData.insert(pDisk->aData.end(), pRecord + aOffsets[i],
                            pRecord + aOffsets[i] + lSize);
    }
    track.aSectors = std::move(aSectors);
    return true;
}

}  // namespace

bool Atari_LooksLikeAtx(const uint8_t *pData, size_t lSize) {
    return lSize >= 4 && memcmp(pData, "AT8X", 4) == 0;
}

// The disk is cleared first, but on a later failure it keeps the geometry and tracks read so far;
// use it only when the result is true.
bool Atari_ParseAtx(const uint8_t *pData, size_t lSize, AtariAtxDisk *pDisk, std::string *pError) {
    *pDisk = AtariAtxDisk{};
    if (!Atari_LooksLikeAtx(pData, lSize)) {
        *pError = "is not an ATX image: it does not start with AT8X";
        return false;
    }
    if (lSize < kAtxHeaderBytes) {
        *pError = "ATX header cut short: " + std::to_string(lSize) + " of 48 bytes";
        return false;
    }
    const uint32_t lDensity = pData[18];
    if (lDensity >= 3) {
        *pError = "ATX density " + std::to_string(lDensity) + " is none of 0-2";
        return false;
    }
    pDisk->lSectorsPerTrack = m_aAtxDensities[lDensity].lSectorsPerTrack;
    pDisk->lSectorSize = m_aAtxDensities[lDensity].lSectorSize;
    pDisk->bMfm = m_aAtxDensities[lDensity].bMfm;
    size_t lAt = Atx_U32(pData + 28);
    // An offset that points into the header, 0 included, is moved to byte 48, where the shortest
    // header ends.
    if (lAt < kAtxHeaderBytes) lAt = kAtxHeaderBytes;
    // Each record moves on by at least its header: the loop ends.
    while (lAt < lSize) {
        if (lSize - lAt < kAtxRecordHeaderBytes) {
            *pError = "ATX record header cut short at byte " + std::to_string(lAt);
            return false;
        }
        const uint8_t *pRecord = pData + lAt;
        const size_t lLength = Atx_U32(pRecord);
        if (lLength == 0) break;  // what follows is no record
        if (lLength < kAtxRecordHeaderBytes || lLength > lSize - lAt) {
            *pError = "ATX record at byte " + std::to_string(lAt) + " runs past the file's end";
            return false;
        }
        // Records of other types are stepped over by their length alone.
        if (Atx_U16(pRecord + 4) == kAtxRecordTrack &&
            !Atx_ReadTrack(pRecord, lLength, pDisk, pError)) {
            return false;
        }
        lAt += lLength;
    }
    return true;
}

// Needs a successfully parsed disk: with no sectors per track, the subtraction of the three boot
// sectors below would wrap.
void Atari_AtxToAtr(const AtariAtxDisk &disk, AtariDiskImage *pImage, std::vector<uint8_t> *pAtr) {
    const uint32_t lSectors = Atari_AtxSectors(disk);
    const uint32_t lBoot = kBootSectors * kBootSectorBytes;
    // The first three sectors take 128 bytes at any density. Double density gives 40 * 18 = 720
    // sectors, so 384 + 717 * 256 = 183936 bytes.
    const uint32_t lImageBytes = lBoot + (lSectors - kBootSectors) * disk.lSectorSize;
    // The zero fill is what remains for sectors that are missing or have no data.
    pAtr->assign(kAtrHeaderSize + lImageBytes, 0);
    Atari_WriteAtrHeader(pAtr->data(), lImageBytes, disk.lSectorSize);
    for (uint32_t lTrack = 0; lTrack < kAtxTracks; lTrack++) {
        const std::vector<AtariAtxSector> &aSectors = disk.aTracks[lTrack].aSectors;
        // The first copy of each number with data, in the track's order.
        for (uint32_t i = aSectors.size(); i-- > 0;) {
            const AtariAtxSector &sector = aSectors[i];
            if (sector.cStatus & kAtxNotFound) continue;
            // Turns the number within the track into the disk-wide, 1-based sector: with 18 a
            // track, number 5 of track 1 is 23.
            const uint32_t lSector = lTrack * disk.lSectorsPerTrack + sector.cNumber;
            const uint32_t lSize = lSector <= kBootSectors ? kBootSectorBytes : disk.lSectorSize;
            // Past the boot sectors, the offset counts from sector 4: double-density sector 23
            // starts 384 + 19 * 256 = 5248 bytes after the ATR header.
            const size_t lOffset = lSector <= kBootSectors
                                       ? kAtrHeaderSize + (lSector - 1) * kBootSectorBytes
                                       : kAtrHeaderSize + lBoot +
                                             size_t(lSector - kBootSectors - 1) * disk.lSectorSize;
            memcpy(pAtr->data() + lOffset, disk.aData.data() + sector.lData, lSize);
        }
    }
    *pImage = AtariDiskImage{};
    pImage->lSectorSize = disk.lSectorSize;
    pImage->lSectors = lSectors;
    pImage->lImageBytes = lImageBytes;
}

bool Atari_AtxNeedsTiming(const AtariAtxDisk &disk) {
    for (const AtariAtxTrack &track : disk.aTracks) {
        // Reset for each track, since numbers repeat from track to track. The parser allows at
        // most 26, which fits the 32 entries.
        uint32_t lSeen[32] = {};
        for (const AtariAtxSector &sector : track.aSectors) {
            // The count goes up only for sectors with a clear status and no weak bytes; others
            // have already returned true, so a second copy of a number is still caught.
            if (sector.cStatus != 0 || sector.lWeakFirst >= 0 || ++lSeen[sector.cNumber] > 1) {
                return true;
            }
        }
    }
    return false;
}
