// Save states: the whole running machine as one file, taken between two
// frames, so that a machine loaded from it in another process continues
// exactly as the saved one would have (the same trace, memory and picture).
//
// File format (version kSaveStateVersion below), every number little-endian:
//   header, 32 bytes:
//     0  8  magic "KORVEXST"
//     8  4  format version
//    12  4  machine kind: 0 the default machine, 1 the full machine (-x)
//    16  8  bytes of sections that follow the header
//    24  4  CRC-32 (IEEE, as zlib and PNG compute it) of those bytes
//    28  4  number of sections
//   sections, one after the other: a 4-character tag, a 32-bit size, that
//   many bytes. Each unit of the machine writes and reads its own section
//   (the table in save_state.cpp); every section a kind of machine has must
//   be there exactly once, and nothing else.
//
// Loading checks everything before the running machine changes: the magic,
// the version (a newer one is refused; an older one is read in its layout), the kind
// (it must be the running machine's, which the command line chose), the
// length, the checksum, then every section's size and contents (indices
// inside their buffers, values the machine can hold). A refused state
// leaves the machine exactly as it was and says why in one line.
//
// What a state holds: the processor, AtariState, both memory sides (the RAM
// under every ROM included), the memory map (RAM, ROM or chip register at
// each address), the ROM images in use, the picture, RANDOM's generator,
// the timed events, the keyboard and console (in the chip registers and
// AtariState), the drive's state and the disk in it by content (with the
// full machine drives 2-4 and theirs), the
// cartridge with its ROM and banks, the built-in ROM's D: channels, and
// with the full machine the sound generator, the players' composition, the
// whole chips' state (the PIA's latch and flags, the pots, the triggers) and
// the memory banks beyond 64 KiB.
// Host things are never taken from a state: the disk file it came from (a
// resumed disk is write-protected, as a disk without a file of its own), the
// folder D: serves, the executable's path. An executable or a cartridge
// resumes from the state alone, as a disk does.
#ifndef KORVEX_MACHINE_SAVE_STATE_H
#define KORVEX_MACHINE_SAVE_STATE_H

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "cpu/6502.h"

// Version 2: D:'s folder files by their DOS names (version 1 had host
// names; such a state loads when each names a file the folder gives that
// DOS name, see devices/disk_device.h).
// Version 3: the full machine's drives 2-4 (section BUS) and the drive of
// each D: channel (a state of before has drive 1 alone); its CHIP section
// (the PIA whole, the pots, the triggers; an older full machine's state
// resumes with the defaults Atari_ApplyChips gives), its chips mirrored over
// their pages, and the extended memory's banks (XMEM).
constexpr uint32_t kSaveStateVersion = 3;
constexpr size_t kSaveStateHeaderBytes = 32;
constexpr uint32_t kSaveStateKindDefault = 0;
constexpr uint32_t kSaveStateKindFull = 1;
// A full machine's options: its kind is kSaveStateKindFull with these bits.
constexpr uint32_t kSaveStateKindNtscBit = 0x100;    // --ntsc
constexpr uint32_t kSaveStateKindStereoBit = 0x200;  // --stereo
// --memory: the AtariMemoryLayout in these bits (0: 64 KiB).
constexpr uint32_t kSaveStateKindMemoryShift = 12;
constexpr uint32_t kSaveStateKindMemoryMask = 0xF000;
// Larger than any state: the disk buffer, a cartridge, D:'s buffers.
constexpr uint64_t kSaveStateMaxBytes = 64ull * 1024 * 1024;

// The running machine as a state (between two frames).
std::vector<uint8_t> AtariSaveState(const _6502_Context *pContext);

// Puts the machine in the state of the bytes, or refuses them with one line
// in *pError (then the machine is untouched). The pending writes of the disk
// in the drive go to its file first.
bool AtariLoadState(_6502_Context *pContext, const uint8_t *pData, size_t lSize,
                    std::string *pError);

// The same through a file: written by the output rule (media/output_file.h:
// a regular file whole, a FIFO or device in place), read with
// media/input_file.h's limits. *pError names the file.
bool AtariSaveStateFile(const _6502_Context *pContext, const char *pPath, std::string *pError);
bool AtariLoadStateFile(_6502_Context *pContext, const char *pPath, std::string *pError);

// CRC-32 (IEEE 802.3, reflected, as zlib computes it).
uint32_t AtariCrc32(const uint8_t *pData, size_t lSize);

#endif
