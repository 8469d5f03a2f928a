// Cartridge images: the type list and the checks (see car_file.h).
#include "media/car_file.h"

#include <cstdio>

namespace {

// The computer's cartridge types (the console's omitted). 67 and 75 come
// from one list only. TODO(verify): types 67 and 75 and the power-on banks
// of the XEGS and Atarimax schemes are unconfirmed.
// clang-format off
constexpr AtariCartridgeType m_aCartridgeTypeTable[] = {
    { 1,    8, "standard 8 KB",                 kCartStandard8},
    { 2,   16, "standard 16 KB",                kCartStandard16},
    { 3,   16, "OSS two chip 16 KB",            kCartNotBuilt},
    { 5,   32, "DB 32 KB",                      kCartNotBuilt},
    { 8,   64, "Williams 64 KB",                kCartNotBuilt},
    { 9,   64, "Express 64 KB",                 kCartNotBuilt},
    {10,   64, "Diamond 64 KB",                 kCartNotBuilt},
    {11,   64, "SpartaDOS X 64 KB",             kCartNotBuilt},
    {12,   32, "XEGS 32 KB",                    kCartXegs},
    {13,   64, "XEGS 64 KB",                    kCartXegs},
    {14,  128, "XEGS 128 KB",                   kCartXegs},
    {15,   16, "OSS one chip 16 KB",            kCartNotBuilt},
    {17,  128, "Atrax 128 KB",                  kCartNotBuilt},
    {18,   40, "Bounty Bob Strikes Back 40 KB", kCartNotBuilt},
    {21,    8, "right slot 8 KB",               kCartNotBuilt},
    {22,   32, "Williams 32 KB",                kCartNotBuilt},
    {23,  256, "XEGS 256 KB",                   kCartXegs},
    {24,  512, "XEGS 512 KB",                   kCartXegs},
    {25, 1024, "XEGS 1 MB",                     kCartXegs},
    {26,   16, "MegaCart 16 KB",                kCartNotBuilt},
    {27,   32, "MegaCart 32 KB",                kCartNotBuilt},
    {28,   64, "MegaCart 64 KB",                kCartNotBuilt},
    {29,  128, "MegaCart 128 KB",               kCartNotBuilt},
    {30,  256, "MegaCart 256 KB",               kCartNotBuilt},
    {31,  512, "MegaCart 512 KB",               kCartNotBuilt},
    {32, 1024, "MegaCart 1 MB",                 kCartNotBuilt},
    {33,   32, "switchable XEGS 32 KB",         kCartXegsSwitchable},
    {34,   64, "switchable XEGS 64 KB",         kCartXegsSwitchable},
    {35,  128, "switchable XEGS 128 KB",        kCartXegsSwitchable},
    {36,  256, "switchable XEGS 256 KB",        kCartXegsSwitchable},
    {37,  512, "switchable XEGS 512 KB",        kCartXegsSwitchable},
    {38, 1024, "switchable XEGS 1 MB",          kCartXegsSwitchable},
    {39,    8, "Phoenix 8 KB",                  kCartNotBuilt},
    {40,   16, "Blizzard 16 KB",                kCartNotBuilt},
    {41,  128, "Atarimax 128 KB Flash",         kCartAtarimax128},
    {42, 1024, "Atarimax 1 MB Flash",           kCartAtarimax1M},
    {43,  128, "SpartaDOS X 128 KB",            kCartNotBuilt},
    {67,   64, "XEGS 64 KB (banks 8-15)",       kCartNotBuilt},
    {75, 1024, "Atarimax 1 MB Flash (new)",     kCartAtarimax1MBank0},
};
// clang-format on

}  // namespace

const AtariCartridgeType *Atari_CartridgeType(uint32_t lType) {
    for (const AtariCartridgeType &type : m_aCartridgeTypeTable) {
        if (type.lType == lType) return &type;
    }
    return nullptr;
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
