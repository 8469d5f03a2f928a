// PRO images: single-density disks with their sectors' drive status and
// "phantom" copies, as a copy-protection tool of a commercial peripheral
// package writes them. Read-only. Never documented by its makers; the
// layout here follows one reverse-engineered description (the hardware
// facts' PRO section), and where that is silent this reader chooses,
// marked TODO(verify).
//
// File: a 16-byte header, then entries of 140 bytes (a 12-byte header and
// 128 data bytes).
//   header   bytes 0-1 the entry count, high byte first; byte 2 'P';
//            byte 3 the version, '2' or '3'; byte 4 the phantom mode (0-9)
//   entry    bytes 0-3 the status frame the drive answers for the sector
//            (byte 1 the controller's status, inverted: $FF nothing wrong);
//            byte 5 the count of phantom copies (0-5); bytes 7-11 their
//            numbers: phantom n (1-based) is entry 720 + n
// Entries 1-720 are sectors 1-720; later entries are only phantoms.
// TODO(verify): the entry header's fields, that every PRO image is single
// density, and the phantom modes: every mode is served as the copies'
// places on the track make them come (the first copy at the sector's own
// place, the others evenly round the track), as a disk with duplicate
// sectors reads.
#ifndef KORVEX_MEDIA_PRO_IMAGE_H
#define KORVEX_MEDIA_PRO_IMAGE_H

#include <cstddef>
#include <cstdint>
#include <string>

#include "media/atx_image.h"

// True when the header's bytes 2-3 are 'P' and '2' or '3' and whole entries
// fill the rest of the file.
bool Atari_LooksLikePro(const uint8_t *pData, size_t lSize);

// Reads a PRO image as the drive's head would find the disk (media/
// atx_image.h): each sector at its place on its track with its status, the
// phantoms as more copies. Returns false with one line in *pError for a
// file cut short, fewer entries than sectors, a phantom count above 5 or a
// phantom entry outside the file.
bool Atari_ParsePro(const uint8_t *pData, size_t lSize, AtariAtxDisk *pDisk, std::string *pError);

#endif
