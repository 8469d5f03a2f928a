// Cartridge images: the CAR format ("CART", a type number, a checksum, the
// ROM) and raw dumps of 8 or 16 KiB, checked against the list of cartridge
// types. The slot that runs them is chips/cartridge.h.
//
// CAR header, 16 bytes: "CART"; the type, 32 bits big-endian; the checksum,
// 32 bits big-endian, the sum of every ROM byte modulo 2^32; 4 unused
// bytes. The ROM follows, bank 0 first. A type's image size is fixed; a
// raw dump carries no type and is taken as the standard cartridge of its
// size.
#ifndef KORVEX_MEDIA_CAR_FILE_H
#define KORVEX_MEDIA_CAR_FILE_H

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

constexpr size_t kCarHeaderBytes = 16;

// How a cartridge maps its banks (chips/cartridge.cpp does it).
enum AtariCartridgeScheme {
    kCartNotBuilt,         // a known type this machine does not run yet
    kCartStandard8,        // $A000-$BFFF
    kCartStandard16,       // $8000-$BFFF
    kCartXegs,             // $8000 a bank chosen by a write to $D5xx, $A000 the last bank
    kCartXegsSwitchable,   // the same; bit 7 of the value written switches both off
    kCartAtarimax128,      // $A000 a bank chosen by an access to $D500-$D50F; $D510-$D51F off
    kCartAtarimax1M,       // $A000 a bank chosen by $D500-$D57F; $D580-$D5FF off; starts in 127
    kCartAtarimax1MBank0,  // the same, starting in bank 0
};

struct AtariCartridgeType {
    uint32_t lType;       // CAR type number
    uint32_t lKilobytes;  // image size
    const char *pName;    // as the type list names it
    AtariCartridgeScheme eScheme;
};

struct AtariCartridgeImage {
    const AtariCartridgeType *pType;  // points into the type list
    bool bRaw;                        // a dump without a header
    std::vector<uint8_t> aRom;        // the ROM, bank 0 first
};

// The type list entry for a CAR type number, or null for an unknown number.
const AtariCartridgeType *Atari_CartridgeType(uint32_t lType);

// True when the bytes start with "CART".
bool Atari_LooksLikeCar(const uint8_t *pData, size_t lSize);

// True for the sizes of a raw dump: 8 KiB and 16 KiB.
bool Atari_LooksLikeRawCartridge(size_t lSize);

// Checks a CAR image or a raw dump. On a fault returns false with one line
// in *pError: a header cut short, an unknown type, a ROM whose size does not
// match its type, a wrong checksum, or a known type that is not built yet
// (the line names it).
bool Atari_ParseCartridge(const uint8_t *pData, size_t lSize, AtariCartridgeImage *pImage,
                          std::string *pError);

// "type 14 (XEGS 128 KB)", for lines about a cartridge.
std::string Atari_DescribeCartridgeType(const AtariCartridgeType &type);

#endif
