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

// How a cartridge maps its banks: one row each in the scheme table
// (machine/cartridge.cpp), which chips/cartridge.cpp follows. Save states
// hold the number, so a new scheme takes the next one.
enum AtariCartridgeScheme {
    kCartNotBuilt,  // a known type this machine does not run yet (no row)
    kCartStandard8,
    kCartStandard16,
    kCartXegs,
    kCartXegsSwitchable,
    kCartAtarimax128,
    kCartAtarimax1M,
    kCartAtarimax1MBank0,
    kCartOss034M,
    kCartOss043M,
    kCartOssM091,
    kCartWilliams,
    kCartExpress,
    kCartDiamond,
    kCartSpartaDosX64,
    kCartSpartaDosX128,
    kCartSic,
    kCartTurbosoft,
    kCartBlizzard,
    kCartPhoenix,
};

struct AtariCartridgeType {
    uint32_t lType;       // CAR type number
    uint32_t lKilobytes;  // image size
    const char *pName;    // as the type list names it
    AtariCartridgeScheme eScheme;
};

// What selects a bank in the control area $D500-$D5FF.
enum AtariCartridgeSelect {
    kCartSelectNone,          // nothing: the area keeps its plain access
    kCartSelectWrite,         // a write; the value written chooses (reads do nothing)
    kCartSelectAccess,        // any access, read or write; the address - usFirst chooses
    kCartSelectWriteAddress,  // a write; the address - usFirst chooses (reads do nothing)
    kCartSelectSic,           // SIC!: a write sets the register (below), a read returns it
};

enum AtariCartridgeWindow {
    kCartWindow8000,  // $8000-$9FFF
    kCartWindowA000,  // $A000-$BFFF
};

// A choice's bank through a map (below): kCartMapOff switches off.
constexpr int8_t kCartMapOff = -1;
constexpr size_t kCartMapEntries = 32;
using AtariCartridgeMap = int8_t[kCartMapEntries];

// The bank-write rule: an access that selects (eSelect, at usFirst-usLast)
// makes a choice of 8 bits. With any of cOff's bits set it switches both
// windows off (the machine's RAM or BASIC shows, TRIG3 reads 0); otherwise
// it switches them on and puts bank (choice AND cBank AND (banks - 1)) in
// eWindow, so that no choice reaches past the ROM. With pMap the choice
// (AND 31) looks its bank up there instead, kCartMapOff for off.
//
// SIC! (kCartSelectSic) has a register of its own: bits 0-4 a 16 KiB bank
// (AND its banks - 1) whose halves show at $8000 and $A000, bit 5 = 1 shows
// $8000-$9FFF, bit 6 = 1 hides $A000-$BFFF, bit 7 the flash's write enable
// (kept, not used: the image is ROM here).
struct AtariCartridgeBankRule {
    AtariCartridgeSelect eSelect;
    uint16_t usFirst;
    uint16_t usLast;
    uint8_t cOff;
    uint8_t cBank;
    AtariCartridgeWindow eWindow;
    const int8_t *pMap;
};

// A power-on bank: a bank number, or one of these.
constexpr int kCartNoBank = -1;    // the window is not the cartridge's
constexpr int kCartLastBank = -2;  // the ROM's last bank

constexpr size_t kCartSchemeTypes = 6;  // CAR types of one scheme at most

struct AtariCartridgeTypeRow {
    uint32_t lType;       // CAR type number (0: the row's list ends)
    uint32_t lKilobytes;  // image size
    const char *pName;
};

// Cartridges of 4 KiB banks (OSS): $A000-$AFFF shows the chosen 4 KiB
// bank, $B000-$BFFF one fixed 4 KiB bank. The slot keeps them as 8 KiB
// banks, bank n = 4 KiB bank n then the fixed one, so that the slot's banks
// are 8 KiB for every scheme.
constexpr int kCartNoFixedHalf = -1;  // the ROM is 8 KiB banks as it stands

// One scheme: its CAR types and their sizes, the windows it shows with the
// bank each shows at power-on (kCartNoBank: not shown), its rule, and for
// 4 KiB banks the fixed one (kCartNoFixedHalf: none).
struct AtariCartridgeSchemeRow {
    AtariCartridgeScheme eScheme;
    const char *pName;
    AtariCartridgeTypeRow aTypes[kCartSchemeTypes];
    int lPowerOn8000;
    int lPowerOnA000;
    AtariCartridgeBankRule rule;
    int lFixedHalf;
};

// The bytes the slot holds for a ROM of lRomBytes of the scheme: the same,
// or twice as many for 4 KiB banks.
constexpr size_t Atari_CartridgeSlotBytes(const AtariCartridgeSchemeRow &scheme, size_t lRomBytes) {
    return scheme.lFixedHalf == kCartNoFixedHalf ? lRomBytes : lRomBytes * 2;
}

// The row of a scheme number (as a state holds it), or null for
// kCartNotBuilt and numbers of no scheme.
const AtariCartridgeSchemeRow *Atari_CartridgeScheme(uint32_t lScheme);

// True when one of the scheme's CAR types has a ROM whose slot holds lBytes
// (Atari_CartridgeSlotBytes).
bool Atari_CartridgeSchemeHolds(const AtariCartridgeSchemeRow &scheme, size_t lBytes);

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
