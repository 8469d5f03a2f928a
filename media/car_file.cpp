// Cartridge images: the type list and the checks (see car_file.h).
#include "media/car_file.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstdio>
#include <iterator>

namespace {

// Maps of the schemes whose choice is no plain bit field: the choice (the
// address - the rule's first) AND 31 gives the bank or kCartMapOff.
constexpr int8_t kOff = kCartMapOff;
// OSS, 4 KiB banks (the slot's banks, see car_file.h) from address bits
// A0-A3 of a write to $D5xx; A3 with A0 clear switches off ($D508).
// 034M: chips A (4 KiB banks 0, 1) and B (2, 3); $B000 shows A's upper
// half; A0 chooses A's lower half, else A1 chip B with A2 its half.
// TODO(verify): the full 034M map, what a write with A0-A2 clear chooses,
// and 043M's map, taken here as 034M's with the two chips swapped.
constexpr AtariCartridgeMap m_aOss034MMap = {
    0, 0, 2, 0, 0, 0, 3, 0, kOff, kOff, kOff, kOff, kOff, kOff, kOff, kOff,
    0, 0, 2, 0, 0, 0, 3, 0, kOff, kOff, kOff, kOff, kOff, kOff, kOff, kOff};
constexpr AtariCartridgeMap m_aOss043MMap = {
    2, 2, 0, 2, 2, 2, 1, 2, kOff, kOff, kOff, kOff, kOff, kOff, kOff, kOff,
    2, 2, 0, 2, 2, 2, 1, 2, kOff, kOff, kOff, kOff, kOff, kOff, kOff, kOff};
// M091: one chip of banks A-D (0-3), A fixed at $B000; only A0 and A3
// count: $D500 B, $D501 D, $D509 C, $D508 off.
constexpr AtariCartridgeMap m_aOssM091Map = {1, 3,    1,    3,    1,    3, 1,    3, kOff, 2, kOff,
                                             2, kOff, 2,    kOff, 2,    1, 3,    1, 3,    1, 3,
                                             1, 3,    kOff, 2,    kOff, 2, kOff, 2, kOff, 2};
// SpartaDOS X 128 KB: $D5E0-$D5E7 banks 0-7, $D5F0-$D5F7 banks 8-15, the
// addresses between off. TODO(verify): the second group's addresses.
constexpr AtariCartridgeMap m_aSdx128Map = {
    0, 1, 2,  3,  4,  5,  6,  7,  kOff, kOff, kOff, kOff, kOff, kOff, kOff, kOff,
    8, 9, 10, 11, 12, 13, 14, 15, kOff, kOff, kOff, kOff, kOff, kOff, kOff, kOff};
// Blizzard and Phoenix: any access to $D500-$D5FF switches them off, and
// nothing on again but a power-on (the cartridge sees no RESET).
constexpr AtariCartridgeMap m_aAllOffMap = {
    kOff, kOff, kOff, kOff, kOff, kOff, kOff, kOff, kOff, kOff, kOff, kOff, kOff, kOff, kOff, kOff,
    kOff, kOff, kOff, kOff, kOff, kOff, kOff, kOff, kOff, kOff, kOff, kOff, kOff, kOff, kOff, kOff};

// The schemes this machine runs, by their first CAR type. Power-on banks and
// control addresses as chips/cartridge.h describes them. TODO(verify): the
// power-on banks of the XEGS and Atarimax schemes, and type 75, come from
// one list only; so do the power-on banks of OSS, Williams, Express,
// Diamond, SpartaDOS X, SIC! and Turbosoft (bank 0, or for OSS the bank a
// write to $D500 chooses), the type numbers 45 and 50-56, and the bank
// order of Express, Diamond and SpartaDOS X images (taken as address
// order: $D5x0 + n shows bank n).
// clang-format off
constexpr AtariCartridgeSchemeRow m_aCartridgeSchemeTable[] = {
    // scheme, name,
    // {CAR type, KB, name}...,
    // power-on $8000-$9FFF, $A000-$BFFF,
    // {selected by, from, to, off bits, bank bits, the window it banks, map},
    // fixed 4 KiB bank at $B000
    {kCartStandard8, "standard 8 KB",
     {{1, 8, "standard 8 KB"}},
     kCartNoBank, 0,
     {kCartSelectNone, 0, 0, 0x00, 0x00, kCartWindowA000, nullptr}, kCartNoFixedHalf},
    {kCartStandard16, "standard 16 KB",
     {{2, 16, "standard 16 KB"}},
     0, 1,
     {kCartSelectNone, 0, 0, 0x00, 0x00, kCartWindowA000, nullptr}, kCartNoFixedHalf},
    {kCartXegs, "XEGS",
     {{12, 32, "XEGS 32 KB"}, {13, 64, "XEGS 64 KB"}, {14, 128, "XEGS 128 KB"},
      {23, 256, "XEGS 256 KB"}, {24, 512, "XEGS 512 KB"}, {25, 1024, "XEGS 1 MB"}},
     0, kCartLastBank,
     {kCartSelectWrite, 0xD500, 0xD5FF, 0x00, 0xFF, kCartWindow8000, nullptr}, kCartNoFixedHalf},
    {kCartXegsSwitchable, "switchable XEGS",
     {{33, 32, "switchable XEGS 32 KB"}, {34, 64, "switchable XEGS 64 KB"},
      {35, 128, "switchable XEGS 128 KB"}, {36, 256, "switchable XEGS 256 KB"},
      {37, 512, "switchable XEGS 512 KB"}, {38, 1024, "switchable XEGS 1 MB"}},
     0, kCartLastBank,
     {kCartSelectWrite, 0xD500, 0xD5FF, 0x80, 0x7F, kCartWindow8000, nullptr}, kCartNoFixedHalf},
    {kCartAtarimax128, "Atarimax (MaxFlash) 1 Mbit",
     {{41, 128, "Atarimax 128 KB Flash"}},
     kCartNoBank, 0,
     {kCartSelectAccess, 0xD500, 0xD51F, 0x10, 0x0F, kCartWindowA000, nullptr}, kCartNoFixedHalf},
    {kCartAtarimax1M, "Atarimax (MaxFlash) 8 Mbit",
     {{42, 1024, "Atarimax 1 MB Flash"}},
     kCartNoBank, kCartLastBank,
     {kCartSelectAccess, 0xD500, 0xD5FF, 0x80, 0x7F, kCartWindowA000, nullptr}, kCartNoFixedHalf},
    {kCartAtarimax1MBank0, "Atarimax (MaxFlash) 8 Mbit, bank 0 first",
     {{75, 1024, "Atarimax 1 MB Flash (new)"}},
     kCartNoBank, 0,
     {kCartSelectAccess, 0xD500, 0xD5FF, 0x80, 0x7F, kCartWindowA000, nullptr}, kCartNoFixedHalf},
    {kCartOss034M, "OSS 034M",
     {{3, 16, "OSS two chip 16 KB (034M)"}},
     kCartNoBank, 0,
     {kCartSelectWriteAddress, 0xD500, 0xD5FF, 0, 0, kCartWindowA000, m_aOss034MMap}, 1},
    {kCartOss043M, "OSS 043M",
     {{45, 16, "OSS two chip 16 KB (043M)"}},
     kCartNoBank, 2,
     {kCartSelectWriteAddress, 0xD500, 0xD5FF, 0, 0, kCartWindowA000, m_aOss043MMap}, 3},
    {kCartOssM091, "OSS M091",
     {{15, 16, "OSS one chip 16 KB (M091)"}},
     kCartNoBank, 1,
     {kCartSelectWriteAddress, 0xD500, 0xD5FF, 0, 0, kCartWindowA000, m_aOssM091Map}, 0},
    {kCartWilliams, "Williams",
     {{22, 32, "Williams 32 KB"}, {8, 64, "Williams 64 KB"}},
     kCartNoBank, 0,
     {kCartSelectAccess, 0xD500, 0xD50F, 0x08, 0x07, kCartWindowA000, nullptr}, kCartNoFixedHalf},
    {kCartExpress, "Express",
     {{9, 64, "Express 64 KB"}},
     kCartNoBank, 0,
     {kCartSelectAccess, 0xD570, 0xD57F, 0x08, 0x07, kCartWindowA000, nullptr}, kCartNoFixedHalf},
    {kCartDiamond, "Diamond",
     {{10, 64, "Diamond 64 KB"}},
     kCartNoBank, 0,
     {kCartSelectAccess, 0xD5D0, 0xD5DF, 0x08, 0x07, kCartWindowA000, nullptr}, kCartNoFixedHalf},
    {kCartSpartaDosX64, "SpartaDOS X 64 KB",
     {{11, 64, "SpartaDOS X 64 KB"}},
     kCartNoBank, 0,
     {kCartSelectAccess, 0xD5E0, 0xD5EF, 0x08, 0x07, kCartWindowA000, nullptr}, kCartNoFixedHalf},
    {kCartSpartaDosX128, "SpartaDOS X 128 KB",
     {{43, 128, "SpartaDOS X 128 KB"}},
     kCartNoBank, 0,
     {kCartSelectAccess, 0xD5E0, 0xD5FF, 0, 0, kCartWindowA000, m_aSdx128Map}, kCartNoFixedHalf},
    {kCartSic, "SIC!",
     {{54, 128, "SIC! 128 KB"}, {55, 256, "SIC! 256 KB"}, {56, 512, "SIC! 512 KB"}},
     kCartNoBank, 1,
     {kCartSelectSic, 0xD500, 0xD51F, 0, 0, kCartWindowA000, nullptr}, kCartNoFixedHalf},
    {kCartTurbosoft, "Turbosoft",
     {{50, 64, "Turbosoft 64 KB"}, {51, 128, "Turbosoft 128 KB"}},
     kCartNoBank, 0,
     {kCartSelectAccess, 0xD500, 0xD51F, 0x10, 0x0F, kCartWindowA000, nullptr}, kCartNoFixedHalf},
    {kCartBlizzard, "Blizzard",
     {{40, 16, "Blizzard 16 KB"}},
     0, 1,
     {kCartSelectAccess, 0xD500, 0xD5FF, 0, 0, kCartWindowA000, m_aAllOffMap}, kCartNoFixedHalf},
    {kCartPhoenix, "Phoenix",
     {{39, 8, "Phoenix 8 KB"}},
     kCartNoBank, 0,
     {kCartSelectAccess, 0xD500, 0xD5FF, 0, 0, kCartWindowA000, m_aAllOffMap}, kCartNoFixedHalf},
};

// The computer's other cartridge types (the console's omitted), known so
// that an image of one is named as not run yet. 67 comes from one list only.
constexpr AtariCartridgeTypeRow m_aNotBuiltTypes[] = {
    { 5,   32, "DB 32 KB"},
    {17,  128, "Atrax 128 KB"},
    {18,   40, "Bounty Bob Strikes Back 40 KB"},
    {21,    8, "right slot 8 KB"},
    {26,   16, "MegaCart 16 KB"},
    {27,   32, "MegaCart 32 KB"},
    {28,   64, "MegaCart 64 KB"},
    {29,  128, "MegaCart 128 KB"},
    {30,  256, "MegaCart 256 KB"},
    {31,  512, "MegaCart 512 KB"},
    {32, 1024, "MegaCart 1 MB"},
    {67,   64, "XEGS 64 KB (banks 8-15)"},
};
// clang-format on

constexpr size_t Atari_CountTypes() {
    size_t l = std::size(m_aNotBuiltTypes);
    for (const AtariCartridgeSchemeRow &scheme : m_aCartridgeSchemeTable) {
        for (const AtariCartridgeTypeRow &type : scheme.aTypes) l += type.lType != 0;
    }
    return l;
}

// The type list the parser looks numbers up in: every type of the two
// tables above with its scheme.
constexpr std::array<AtariCartridgeType, Atari_CountTypes()> Atari_TypeList() {
    std::array<AtariCartridgeType, Atari_CountTypes()> aList{};
    size_t l = 0;
    for (const AtariCartridgeSchemeRow &scheme : m_aCartridgeSchemeTable) {
        for (const AtariCartridgeTypeRow &type : scheme.aTypes) {
            if (type.lType) aList[l++] = {type.lType, type.lKilobytes, type.pName, scheme.eScheme};
        }
    }
    for (const AtariCartridgeTypeRow &type : m_aNotBuiltTypes) {
        aList[l++] = {type.lType, type.lKilobytes, type.pName, kCartNotBuilt};
    }
    return aList;
}

constexpr std::array<AtariCartridgeType, Atari_CountTypes()> m_aCartridgeTypeTable =
    Atari_TypeList();

// Each row is checked as the machine will use it: a type number once, a
// ROM of whole 8 KiB banks, a power-on bank inside the smallest ROM of its
// scheme, a rule whose selecting addresses lie in the control area.
constexpr bool Atari_TablesAgree() {
    for (size_t i = 0; i < m_aCartridgeTypeTable.size(); i++) {
        const AtariCartridgeType &type = m_aCartridgeTypeTable[i];
        if (type.lType == 0 || type.lKilobytes == 0 || type.lKilobytes % 8 != 0) return false;
        for (size_t j = 0; j < i; j++) {
            if (m_aCartridgeTypeTable[j].lType == type.lType) return false;
        }
    }
    for (const AtariCartridgeSchemeRow &scheme : m_aCartridgeSchemeTable) {
        if (scheme.eScheme == kCartNotBuilt || scheme.aTypes[0].lType == 0) return false;
        uint32_t lBanks = UINT32_MAX;
        for (const AtariCartridgeTypeRow &type : scheme.aTypes) {
            if (type.lType) {
                const size_t lSlot = Atari_CartridgeSlotBytes(scheme, type.lKilobytes * 1024);
                lBanks = std::min(lBanks, uint32_t(lSlot / 8192));
            }
        }
        if (scheme.lFixedHalf != kCartNoFixedHalf &&
            (scheme.lFixedHalf < 0 || uint32_t(scheme.lFixedHalf) >= lBanks)) {
            return false;
        }
        for (const int lBank : {scheme.lPowerOn8000, scheme.lPowerOnA000}) {
            if (lBank != kCartNoBank && lBank != kCartLastBank &&
                (lBank < 0 || uint32_t(lBank) >= lBanks)) {
                return false;
            }
        }
        const AtariCartridgeBankRule &rule = scheme.rule;
        if (rule.eSelect != kCartSelectNone &&
            (rule.usFirst < 0xD500 || rule.usLast > 0xD5FF || rule.usFirst > rule.usLast)) {
            return false;
        }
    }
    return true;
}
static_assert(Atari_TablesAgree(), "the cartridge tables disagree with themselves");

}  // namespace

const AtariCartridgeType *Atari_CartridgeType(uint32_t lType) {
    for (const AtariCartridgeType &type : m_aCartridgeTypeTable) {
        if (type.lType == lType) return &type;
    }
    return nullptr;
}

const AtariCartridgeSchemeRow *Atari_CartridgeScheme(uint32_t lScheme) {
    for (const AtariCartridgeSchemeRow &scheme : m_aCartridgeSchemeTable) {
        if (uint32_t(scheme.eScheme) == lScheme) return &scheme;
    }
    return nullptr;
}

bool Atari_CartridgeSchemeHolds(const AtariCartridgeSchemeRow &scheme, size_t lBytes) {
    for (const AtariCartridgeTypeRow &type : scheme.aTypes) {
        if (type.lType &&
            Atari_CartridgeSlotBytes(scheme, size_t(type.lKilobytes) * 1024) == lBytes) {
            return true;
        }
    }
    return false;
}

bool Atari_LooksLikeCar(const uint8_t *pData, size_t lSize) {
    return lSize >= 4 && pData[0] == 'C' && pData[1] == 'A' && pData[2] == 'R' && pData[3] == 'T';
}

bool Atari_LooksLikeRawCartridge(size_t lSize) { return lSize == 8192 || lSize == 16384; }

std::string Atari_DescribeCartridgeType(const AtariCartridgeType &type) {
    return "type " + std::to_string(type.lType) + " (" + type.pName + ")";
}

bool Atari_ParseCartridge(const uint8_t *pData, size_t lSize, AtariCartridgeImage *pImage,
                          std::string *pError) {
    *pImage = AtariCartridgeImage{};
    if (!Atari_LooksLikeCar(pData, lSize)) {
        if (!Atari_LooksLikeRawCartridge(lSize)) {
            *pError = "is not a cartridge image: no CART header, and " + std::to_string(lSize) +
                      " bytes are no raw 8 or 16 KiB dump";
            return false;
        }
        pImage->pType = Atari_CartridgeType(lSize == 8192 ? 1 : 2);
        pImage->bRaw = true;
        pImage->aRom.assign(pData, pData + lSize);
        return true;
    }
    if (lSize < kCarHeaderBytes) {
        *pError = "CAR header cut short: " + std::to_string(lSize) + " of 16 bytes";
        return false;
    }
    auto BigEndian = [&](size_t l) {
        return uint32_t(pData[l]) << 24 | uint32_t(pData[l + 1]) << 16 |
               uint32_t(pData[l + 2]) << 8 | pData[l + 3];
    };
    const uint32_t lType = BigEndian(4);
    const AtariCartridgeType *pType = Atari_CartridgeType(lType);
    if (!pType) {
        *pError = "CAR type " + std::to_string(lType) + " is not a known cartridge type";
        return false;
    }
    const size_t lRomBytes = lSize - kCarHeaderBytes;
    const size_t lWanted = size_t(pType->lKilobytes) * 1024;
    if (lRomBytes != lWanted) {
        *pError = "CAR " + Atari_DescribeCartridgeType(*pType) + " needs " +
                  std::to_string(lWanted) + " bytes of ROM, the file holds " +
                  std::to_string(lRomBytes);
        return false;
    }
    uint32_t lSum = 0;
    for (size_t i = kCarHeaderBytes; i < lSize; i++) lSum += pData[i];
    const uint32_t lChecksum = BigEndian(8);
    if (lSum != lChecksum) {
        char aText[96];
        snprintf(aText, sizeof aText, "CAR checksum is $%08X, the ROM bytes sum to $%08X",
                 unsigned(lChecksum), unsigned(lSum));
        *pError = aText;
        return false;
    }
    if (pType->eScheme == kCartNotBuilt) {
        *pError = "CAR " + Atari_DescribeCartridgeType(*pType) +
                  " is a cartridge type this machine does not run yet";
        return false;
    }
    pImage->pType = pType;
    pImage->aRom.assign(pData + kCarHeaderBytes, pData + lSize);
    return true;
}
