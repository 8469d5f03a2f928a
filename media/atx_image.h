// ATX images: a disk as the drive's head sees it, for copy-protected
// originals. Read-only. Per track the physical sectors in the order they
// pass the head, each with its place on the track (the angle where it
// starts), the status the drive's controller reports for it, and its
// bytes; a sector number may be missing from a track, or be there twice or
// more (each copy has its own place and bytes). Weak sectors read
// differently from some byte on, each time; long sectors and sectors with a
// bad checksum or no data are read with an error.
//
// File (all numbers little-endian): a header of at least 48 bytes: "AT8X",
// version (2), minimum version (2), creator (2), creator version (2), flags
// (4), image type (2), density at byte 18 (0 single: 18 sectors of 128 bytes
// a track; 1 enhanced: 26 of 128; 2 double: 18 of 256), ... the offset of
// the first record at byte 28 and the file's length at byte 32 (not relied
// on). Records follow, each: length (4, with its 8-byte header), type (2:
// 0 a track; others, such as $0100 host data, are skipped), reserved (2).
// A track record: its track number (1, 0-39), reserved (1), sector count
// (2), rate (2), reserved (2), flags (4), the offset of its first chunk
// from the record's start (4), reserved (8); then chunks, each: length (4,
// with its 8-byte header; 0 ends the track), type (1), sector index (1),
// data (2):
//   $01 sector list: 8 bytes a sector: number (1, 1-based, within the
//       track), status (1), position (2: the start angle, in 8 us units,
//       26 042 a revolution), data offset (4, from the track record's start)
//   $00 sector data: the sectors' bytes, where the list points
//   $10 weak sector: the sector index's bytes from offset data on read at
//       random
//   $11 extended sector: the sector index is longer: data = its size code
//       (0-3: 128 to 1 024 bytes)
// Every sector's data is stored at the density's sector size, the boot
// sectors' of a double-density disk too (the drive sends their first 128
// bytes). TODO(verify): how double-density ATX images store sectors 1-3.
// Status bits, as the controller sets them: $04 lost data (a long sector),
// $08 checksum (CRC) error, $10 record not found (the sector has no data),
// $20 deleted-data mark, $40 an extended chunk follows.
#ifndef KORVEX_MEDIA_ATX_IMAGE_H
#define KORVEX_MEDIA_ATX_IMAGE_H

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "media/disk_image.h"

constexpr uint32_t kAtxTracks = 40;
constexpr uint32_t kAtxAnglesPerRevolution = 26042;  // 8 us units: 208.3 ms, 288 rpm

// Controller status bits of a sector (as ATX and the drive's controller
// keep them: 1 = the condition holds).
constexpr uint8_t kAtxLostData = 0x04;
constexpr uint8_t kAtxCrcError = 0x08;
constexpr uint8_t kAtxNotFound = 0x10;
constexpr uint8_t kAtxDeleted = 0x20;
constexpr uint8_t kAtxExtended = 0x40;

struct AtariAtxSector {
    uint8_t cNumber;      // 1-based, within the track
    uint8_t cStatus;      // controller status bits above
    uint16_t usPosition;  // start angle, 0 .. kAtxAnglesPerRevolution - 1
    uint32_t lData;       // offset of its bytes in AtariAtxDisk::aData (none with kAtxNotFound)
    int32_t lWeakFirst;   // first byte read at random, -1: none
    uint8_t cSizeCode;    // 0-3: 128 << code bytes on the disk (a long sector above its size)
};

struct AtariAtxTrack {
    std::vector<AtariAtxSector> aSectors;  // in the order they pass the head
};

// The disk: lSectorsPerTrack sectors of lSectorSize bytes a track, on
// kAtxTracks tracks (sector s is number (s - 1) % lSectorsPerTrack + 1 of
// track (s - 1) / lSectorsPerTrack).
struct AtariAtxDisk {
    uint32_t lSectorSize;
    uint32_t lSectorsPerTrack;
    bool bMfm;  // enhanced and double density
    AtariAtxTrack aTracks[kAtxTracks];
    std::vector<uint8_t> aData;
};

// True when the bytes start with "AT8X".
bool Atari_LooksLikeAtx(const uint8_t *pData, size_t lSize);

// Reads an ATX image. Returns false with one line in *pError for a header
// or record cut short, a record or chunk that runs past its end, a track
// number past 39, a sector index, number or data offset outside its track,
// or a density other than 0-2.
bool Atari_ParseAtx(const uint8_t *pData, size_t lSize, AtariAtxDisk *pDisk, std::string *pError);

// The disk as a plain ATR image: each sector's first copy that has data
// (zeros where none has). Protection is lost there; it is what D:,
// korvex-disk and a save state see.
void Atari_AtxToAtr(const AtariAtxDisk &disk, AtariDiskImage *pImage, std::vector<uint8_t> *pAtr);

// Sectors of the whole disk (kAtxTracks tracks).
inline uint32_t Atari_AtxSectors(const AtariAtxDisk &disk) {
    return kAtxTracks * disk.lSectorsPerTrack;
}

// True when some sector is not one plain copy with good data: the disk
// needs the timing drive (a PRO image without such sectors is a plain one).
bool Atari_AtxNeedsTiming(const AtariAtxDisk &disk);

#endif
