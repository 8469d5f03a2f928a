// DCM archives (a whole disk compressed by the Disk Communicator program),
// recognised by their content and turned into the ATR form the drive reads,
// as XFD images are. Read-only: the drive serves the converted sectors, and
// nothing is written back to the archive.
//
// An archive is one or more passes. Each pass starts with three fields:
//   archive type  $FA (one file) or $F9 (one part of several files)
//   pass byte     bit 7 = 1 the last pass; bits 6-5 the density (0 single:
//                 720 sectors of 128 bytes, 1 double: 720 of 256, 2
//                 enhanced: 1 040 of 128); bits 4-0 the pass number, from 1
//   first sector  16 bits, low byte first
// then blocks, one per sector, each a type byte and its data:
//   $41 change the start: n, then bytes n down to 0 of the sector
//   $42 one byte that fills the whole sector
//   $43 compressed: runs to the sector's end, each an end offset and that
//       many literal bytes, then an end offset and the byte repeated to it
//       (an offset of 0 stands for 256)
//   $44 change the end: n, then bytes n to the sector's end
//   $45 the pass ends (no sector)
//   $46 the same bytes as the sector before
//   $47 the whole sector as it is
// A block's sector is the one before plus one when bit 7 of its type byte
// is set; otherwise a 16-bit sector number (low byte first) follows the
// block. Sectors a pass does not name stay zero. The sector a "change" block
// starts from is the last one decoded. Sectors 1-3 are 128 bytes in every
// density. TODO(verify): the layout is as remembered of the program's
// published description (see the hardware facts' DCM section), not checked
// against it: block $42's data, the compressed block's offsets and the
// boot sectors' size in double density most of all.
#ifndef KORVEX_MEDIA_DCM_IMAGE_H
#define KORVEX_MEDIA_DCM_IMAGE_H

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "media/disk_image.h"

// True when the bytes start like a DCM archive's first pass (an archive
// type byte, a pass byte of pass 1 with a known density).
bool Atari_LooksLikeDcm(const uint8_t *pData, size_t lSize);

// Decodes the archive into an ATR image (the header, then every sector).
// Returns false with one line in *pError for an archive cut short, a block
// of an unknown type, a sector number outside the disk, an offset past the
// sector's end, passes out of order or of another density, or a multi-file
// archive whose later parts are not in these bytes.
bool Atari_BuildDcmDisk(const uint8_t *pData, size_t lSize, AtariDiskImage *pDisk,
                        std::vector<uint8_t> *pImage, std::string *pError);

#endif
