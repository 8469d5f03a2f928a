// Cartridge images: the type list and the checks (see car_file.h).
#include "media/car_file.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstdio>
#include <iterator>

namespace {

// The schemes this machine runs, by their first CAR type. Power-on banks and
// control addresses as chips/cartridge.h describes them. TODO(verify): the
// power-on banks of the XEGS and Atarimax schemes, and type 75, come from
// one list only.
// clang-format off
constexpr AtariCartridgeSchemeRow m_aCartridgeSchemeTable[] = {
    // scheme, name,
    // {CAR type, KB, name}...,
    // power-on $8000-$9FFF, $A000-$BFFF,
    // {selected by, $D500 to, off bits, bank bits, the window it banks}
    {kCartStandard8, "standard 8 KB",
     {{1, 8, "standard 8 KB"}},
     kCartNoBank, 0,
     {kCartSelectNone, 0, 0x00, 0x00, kCartWindowA000}},
    {kCartStandard16, "standard 16 KB",
     {{2, 16, "standard 16 KB"}},
     0, 1,
     {kCartSelectNone, 0, 0x00, 0x00, kCartWindowA000}},
    {kCartXegs, "XEGS",
     {{12, 32, "XEGS 32 KB"}, {13, 64, "XEGS 64 KB"}, {14, 128, "XEGS 128 KB"},
      {23, 256, "XEGS 256 KB"}, {24, 512, "XEGS 512 KB"}, {25, 1024, "XEGS 1 MB"}},
     0, kCartLastBank,
     {kCartSelectWrite, 0xD5FF, 0x00, 0xFF, kCartWindow8000}},
    {kCartXegsSwitchable, "switchable XEGS",
     {{33, 32, "switchable XEGS 32 KB"}, {34, 64, "switchable XEGS 64 KB"},
      {35, 128, "switchable XEGS 128 KB"}, {36, 256, "switchable XEGS 256 KB"},
      {37, 512, "switchable XEGS 512 KB"}, {38, 1024, "switchable XEGS 1 MB"}},
     0, kCartLastBank,
     {kCartSelectWrite, 0xD5FF, 0x80, 0x7F, kCartWindow8000}},
    {kCartAtarimax128, "Atarimax 128 KB",
     {{41, 128, "Atarimax 128 KB Flash"}},
     kCartNoBank, 0,
     {kCartSelectAccess, 0xD51F, 0x10, 0x0F, kCartWindowA000}},
    {kCartAtarimax1M, "Atarimax 1 MB",
     {{42, 1024, "Atarimax 1 MB Flash"}},
     kCartNoBank, kCartLastBank,
     {kCartSelectAccess, 0xD5FF, 0x80, 0x7F, kCartWindowA000}},
    {kCartAtarimax1MBank0, "Atarimax 1 MB, bank 0 first",
     {{75, 1024, "Atarimax 1 MB Flash (new)"}},
     kCartNoBank, 0,
     {kCartSelectAccess, 0xD5FF, 0x80, 0x7F, kCartWindowA000}},
};

// The computer's other cartridge types (the console's omitted), known so
// that an image of one is named as not run yet. 67 comes from one list only.
constexpr AtariCartridgeTypeRow m_aNotBuiltTypes[] = {
    { 3,   16, "OSS two chip 16 KB"},
    { 5,   32, "DB 32 KB"},
    { 8,   64, "Williams 64 KB"},
    { 9,   64, "Express 64 KB"},
    {10,   64, "Diamond 64 KB"},
    {11,   64, "SpartaDOS X 64 KB"},
    {15,   16, "OSS one chip 16 KB"},
    {17,  128, "Atrax 128 KB"},
    {18,   40, "Bounty Bob Strikes Back 40 KB"},
    {21,    8, "right slot 8 KB"},
    {22,   32, "Williams 32 KB"},
    {26,   16, "MegaCart 16 KB"},
    {27,   32, "MegaCart 32 KB"},
    {28,   64, "MegaCart 64 KB"},
    {29,  128, "MegaCart 128 KB"},
    {30,  256, "MegaCart 256 KB"},
    {31,  512, "MegaCart 512 KB"},
    {32, 1024, "MegaCart 1 MB"},
    {39,    8, "Phoenix 8 KB"},
    {40,   16, "Blizzard 16 KB"},
    {43,  128, "SpartaDOS X 128 KB"},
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
            if (type.lType) lBanks = std::min(lBanks, type.lKilobytes / 8);
        }
        for (const int lBank : {scheme.lPowerOn8000, scheme.lPowerOnA000}) {
            if (lBank != kCartNoBank && lBank != kCartLastBank &&
                (lBank < 0 || uint32_t(lBank) >= lBanks)) {
                return false;
            }
        }
        const AtariCartridgeBankRule &rule = scheme.rule;
        if (rule.eSelect != kCartSelectNone && (rule.usLast < 0xD500 || rule.usLast > 0xD5FF)) {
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
        if (type.lType && size_t(type.lKilobytes) * 1024 == lBytes) return true;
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
