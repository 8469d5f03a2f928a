// The DOS 2 file system on an ATR image in memory (see dos2.h).
#include "media/dos2.h"

#include <cstdio>
#include <cstring>

#include "media/disk_image.h"

namespace {

constexpr uint8_t kEol = 0x9B;
constexpr uint8_t kDosCode = 2;
constexpr uint32_t kSingleUsable = 707;     // 720 bits less 0, 1-3, 360-368
constexpr uint32_t kEnhancedUsable = 1010;  // 1-1023 less 1-3, 360-368, 720
constexpr uint32_t kBitmapOffset = 10;      // VTOC byte of sectors 0-7
constexpr uint32_t kVtocBitmapSectors = 720;
// TODO(verify): VTOC2's layout (bytes 0-83 repeating the VTOC's bits of
// 48-719, 84-121 those of 720-1023) and sector 720 kept in use on an
// enhanced disk; closed files get flag $42 there too, not DOS 2.5's $03.
constexpr uint32_t kVtoc2FirstSector = 48;  // VTOC2 byte 0 holds sectors 48-55
constexpr uint32_t kVtoc2FreeOffset = 122;
constexpr uint32_t kEntryBytes = 16;
constexpr uint32_t kEntriesPerSector = 8;
constexpr uint32_t kLastEnhancedData = 1023;
constexpr uint32_t kLastSingleData = 719;
constexpr uint32_t kEnhancedGap = 720;  // marked in use, never given out
constexpr uint32_t kBootSectors = 3;

// Boot sector of a blank disk: one sector loaded at $0700 whose code says
// "no boot" (carry set), as a disk without DOS files does.
// clang-format off
constexpr uint8_t m_aBlankBootTable[8] = {
    0x00, 0x01, 0x00, 0x07, 0x06, 0x07,  // flags, 1 sector, load $0700, init $0706
    0x38, 0x60,                          // SEC, RTS
};
// clang-format on

uint32_t Word(const uint8_t *p) { return p[0] | uint32_t(p[1]) << 8; }
void SetWord(uint8_t *p, uint32_t l) {
    p[0] = uint8_t(l);
    p[1] = uint8_t(l >> 8);
}

bool Enhanced(const Dos2Image &image) { return image.lSectors == kDos2EnhancedSectors; }
uint32_t LastDataSector(const Dos2Image &image) {
    return Enhanced(image) ? kLastEnhancedData : kLastSingleData;
}

uint8_t *Vtoc(const Dos2Image &image) { return Dos2_Sector(image, kDos2VtocSector); }
uint8_t *Vtoc2(const Dos2Image &image) {
    return Enhanced(image) ? Dos2_Sector(image, kDos2Vtoc2Sector) : nullptr;
}

// The bitmap byte and bit of lSector (0-1023), null when it has none.
uint8_t *BitmapByte(const Dos2Image &image, uint32_t lSector, uint8_t *pBit) {
    *pBit = uint8_t(0x80 >> (lSector & 7));
    if (lSector < kVtocBitmapSectors) return Vtoc(image) + kBitmapOffset + lSector / 8;
    if (Enhanced(image) && lSector <= kLastEnhancedData)
        return Vtoc2(image) + (lSector - kVtoc2FirstSector) / 8;
    return nullptr;
}

bool IsFree(const Dos2Image &image, uint32_t lSector) {
    uint8_t cBit;
    const uint8_t *p = BitmapByte(image, lSector, &cBit);
    return p && (*p & cBit);
}

// Sets lSector free or in use in the bitmap (and VTOC2's copy of 48-719)
// and moves the matching free count by one.
void MarkFree(const Dos2Image &image, uint32_t lSector, bool bFree) {
    uint8_t cBit;
    uint8_t *p = BitmapByte(image, lSector, &cBit);
    if (!p || bool(*p & cBit) == bFree) return;
    *p = bFree ? uint8_t(*p | cBit) : uint8_t(*p & ~cBit);
    uint8_t *pCount = Vtoc(image) + 3;
    if (Enhanced(image)) {
        if (lSector >= kVtocBitmapSectors) {
            pCount = Vtoc2(image) + kVtoc2FreeOffset;
        } else if (lSector >= kVtoc2FirstSector) {
            uint8_t *pCopy = Vtoc2(image) + (lSector - kVtoc2FirstSector) / 8;
            *pCopy = bFree ? uint8_t(*pCopy | cBit) : uint8_t(*pCopy & ~cBit);
        }
    }
    SetWord(pCount, bFree ? Word(pCount) + 1 : Word(pCount) - 1);
}

// Whether an entry's flags are ones DOS 2.0S and 2.5 write: $00 never
// used, $80 deleted, $42 a file, $43 open for output, $62 locked, $63
// locked while open for output (a lock reaches an open file too).
// TODO(verify): $03, which DOS 2.5 is said to give files on an enhanced
// disk that may use sectors above 719; taken as a file that owns its chain.
constexpr uint8_t kEnhancedFileFlags = kDos2FlagDos2 | kDos2FlagOpenOutput;
bool KnownFlags(uint8_t cFlags) {
    switch (cFlags) {
    case 0x00:
    case kDos2FlagDeleted:
    case kDos2FlagInUse | kDos2FlagDos2:
    case kDos2FlagInUse | kDos2FlagDos2 | kDos2FlagOpenOutput:
    case kDos2FlagInUse | kDos2FlagDos2 | kDos2FlagLocked:
    case kDos2FlagInUse | kDos2FlagDos2 | kDos2FlagLocked | kDos2FlagOpenOutput:
    case kEnhancedFileFlags: return true;
    default: return false;
    }
}

// Whether the entry's sectors are a file's (in use, or DOS 2.5's $03).
bool OwnsChain(uint8_t cFlags) {
    return ((cFlags & kDos2FlagInUse) && !(cFlags & kDos2FlagDeleted)) ||
           cFlags == kEnhancedFileFlags;
}

// Follows file lIndex's chain from its entry to lTarget, every step
// checked: kDos2Ok there, kDos2PointInvalid when the chain ends first,
// kDos2SystemData for a sector out of range or one met twice (a loop),
// kDos2FileNumber for a sector of another file. *pSeen marks the sectors
// passed, lTarget among them; at most the disk's sectors are visited.
uint8_t WalkTo(const Dos2Image &image, uint32_t lIndex, uint32_t lTarget,
               std::vector<bool> *pSeen) {
    pSeen->assign(image.lSectors + 1, false);
    uint32_t lSector = Word(Dos2_Entry(image, lIndex) + 3);
    for (;;) {
        if (lSector == 0) return kDos2PointInvalid;
        if (!Dos2_IsDataSector(image, lSector) || (*pSeen)[lSector]) return kDos2SystemData;
        (*pSeen)[lSector] = true;
        const uint8_t *pTail = Dos2_Tail(image, Dos2_Sector(image, lSector));
        if (Dos2_FileNumber(pTail) != lIndex) return kDos2FileNumber;
        if (lSector == lTarget) return kDos2Ok;
        lSector = Dos2_Next(pTail);
    }
}

}  // namespace

bool Dos2_Attach(uint8_t *pBytes, size_t lBytes, Dos2Image *pImage) {
    return Dos2_Layout(pBytes, lBytes, pImage) == kDos2LayoutReadable;
}

Dos2Layout Dos2_Layout(uint8_t *pBytes, size_t lBytes, Dos2Image *pImage) {
    if (pBytes == nullptr || lBytes < kDos2AtrHeaderBytes || pBytes[0] != 0x96 || pBytes[1] != 0x02)
        return kDos2LayoutNotAtr;
    const uint32_t lSectorBytes = Word(pBytes + 4);
    const uint64_t llImageBytes = (Word(pBytes + 2) | uint64_t(pBytes[6]) << 16) * 16;
    uint64_t llSectors = 0;
    if (lSectorBytes == kDos2SectorBytes) {
        llSectors = llImageBytes / kDos2SectorBytes;
        if (llSectors != kDos2SingleSectors && llSectors != kDos2EnhancedSectors)
            return kDos2LayoutOtherSize;
    } else if (lSectorBytes == kDos2DoubleSectorBytes) {
        // Sectors 1-3 of 128 bytes, as the ATR holds them; an image that
        // keeps them in whole 256-byte sectors is another layout.
        if (llImageBytes == uint64_t(kDos2SingleSectors) * kDos2DoubleSectorBytes)
            return kDos2LayoutFullBootSectors;
        if (llImageBytes !=
            kBootSectors * kDos2SectorBytes +
                uint64_t(kDos2SingleSectors - kBootSectors) * kDos2DoubleSectorBytes)
            return kDos2LayoutOtherSize;
        llSectors = kDos2SingleSectors;
    } else {
        return kDos2LayoutOtherSize;
    }
    if (lBytes < kDos2AtrHeaderBytes + llImageBytes) return kDos2LayoutCutShort;
    pImage->pBytes = pBytes;
    pImage->lSectors = uint32_t(llSectors);
    pImage->lSectorBytes = lSectorBytes;
    return kDos2LayoutReadable;
}

uint8_t *Dos2_Sector(const Dos2Image &image, uint32_t lSector) {
    if (lSector == 0 || lSector > image.lSectors) return nullptr;
    if (lSector <= kBootSectors)
        return image.pBytes + kDos2AtrHeaderBytes + (lSector - 1) * kDos2SectorBytes;
    return image.pBytes + kDos2AtrHeaderBytes + kBootSectors * kDos2SectorBytes +
           (lSector - kBootSectors - 1) * image.lSectorBytes;
}

bool Dos2_HasFileSystem(const Dos2Image &image) { return Vtoc(image)[0] == kDosCode; }

bool Dos2_IsDataSector(const Dos2Image &image, uint32_t lSector) {
    if (lSector <= kBootSectors || lSector > LastDataSector(image)) return false;
    if (lSector >= kDos2VtocSector && lSector < kDos2FirstDirectorySector + kDos2DirectorySectors)
        return false;
    return !(Enhanced(image) && lSector == kEnhancedGap);
}

uint8_t *Dos2_Entry(const Dos2Image &image, uint32_t lIndex) {
    return Dos2_Sector(image, kDos2FirstDirectorySector + lIndex / kEntriesPerSector) +
           (lIndex % kEntriesPerSector) * kEntryBytes;
}

uint32_t Dos2_FreeSectors(const Dos2Image &image) {
    uint32_t lFree = Word(Vtoc(image) + 3);
    if (Enhanced(image)) lFree += Word(Vtoc2(image) + kVtoc2FreeOffset);
    return lFree;
}

uint32_t Dos2_Allocate(const Dos2Image &image) {
    for (uint32_t s = 1; s <= LastDataSector(image); s++) {
        if (Dos2_IsDataSector(image, s) && IsFree(image, s)) {
            MarkFree(image, s, false);
            memset(Dos2_Sector(image, s), 0, image.lSectorBytes);
            return s;
        }
    }
    return 0;
}

void Dos2_Release(const Dos2Image &image, uint32_t lSector) {
    if (Dos2_IsDataSector(image, lSector)) MarkFree(image, lSector, true);
}

void Dos2_Format(const Dos2Image &image) {
    memset(Dos2_Sector(image, 1), 0,
           kBootSectors * kDos2SectorBytes +
               size_t(image.lSectors - kBootSectors) * image.lSectorBytes);
    memcpy(Dos2_Sector(image, 1), m_aBlankBootTable, sizeof m_aBlankBootTable);
    uint8_t *pVtoc = Vtoc(image);
    pVtoc[0] = kDosCode;
    SetWord(pVtoc + 1, Enhanced(image) ? kEnhancedUsable : kSingleUsable);
    // Every data sector free; the counts go up from 0 as the bits are set.
    for (uint32_t s = 1; s <= LastDataSector(image); s++) {
        if (Dos2_IsDataSector(image, s)) MarkFree(image, s, true);
    }
}

std::vector<uint8_t> Dos2_BlankImage(uint32_t lSectors, uint32_t lSectorBytes) {
    const size_t lData =
        lSectors <= kBootSectors
            ? lSectors * kDos2SectorBytes
            : kBootSectors * kDos2SectorBytes + size_t(lSectors - kBootSectors) * lSectorBytes;
    std::vector<uint8_t> a(kDos2AtrHeaderBytes + lData, 0);
    Atari_WriteAtrHeader(a.data(), uint32_t(lData), lSectorBytes);
    Dos2Image image;
    if (Dos2_Attach(a.data(), a.size(), &image)) Dos2_Format(image);
    return a;
}

std::string Dos2_Check(const Dos2Image &image) {
    char aText[160];
    const uint8_t *pVtoc = Vtoc(image);
    if (pVtoc[0] != kDosCode) {
        snprintf(aText, sizeof aText, "no DOS 2 file system (VTOC byte 0 is %u, not 2)", pVtoc[0]);
        return aText;
    }
    const uint32_t lUsable = Enhanced(image) ? kEnhancedUsable : kSingleUsable;
    if (Word(pVtoc + 1) != lUsable) {
        snprintf(aText, sizeof aText, "the VTOC counts %u usable sectors, not %u", Word(pVtoc + 1),
                 lUsable);
        return aText;
    }
    // Reserved sectors must be in use; the free counts must match the bits.
    uint32_t lFreeLow = 0, lFreeHigh = 0;
    const uint32_t lBitmapEnd = Enhanced(image) ? kLastEnhancedData + 1 : kVtocBitmapSectors;
    for (uint32_t s = 0; s < lBitmapEnd; s++) {
        if (!IsFree(image, s)) continue;
        if (!Dos2_IsDataSector(image, s)) {
            snprintf(aText, sizeof aText, "the VTOC marks reserved sector %u free", s);
            return aText;
        }
        (s < kVtocBitmapSectors ? lFreeLow : lFreeHigh)++;
    }
    if (Word(pVtoc + 3) != lFreeLow) {
        snprintf(aText, sizeof aText, "the VTOC counts %u free sectors, its bitmap %u",
                 Word(pVtoc + 3), lFreeLow);
        return aText;
    }
    if (Enhanced(image) && Word(Vtoc2(image) + kVtoc2FreeOffset) != lFreeHigh) {
        snprintf(aText, sizeof aText, "VTOC2 counts %u free sectors, its bitmap %u",
                 Word(Vtoc2(image) + kVtoc2FreeOffset), lFreeHigh);
        return aText;
    }
    std::vector<int> aOwner(image.lSectors + 1, -1);
    for (uint32_t i = 0; i < kDos2Files; i++) {
        // Past the first never-used entry too: a new file takes that entry
        // and the ones after it come into view.
        const uint8_t *pEntry = Dos2_Entry(image, i);
        const std::string sName = Dos2_NameText(pEntry + 5);
        if (!KnownFlags(pEntry[0])) {
            snprintf(aText, sizeof aText, "%s (file %u): flags $%02X, which DOS 2 never writes",
                     sName.c_str(), i, pEntry[0]);
            return aText;
        }
        if (!OwnsChain(pEntry[0])) continue;
        uint32_t lSector = Word(pEntry + 3), lCount = 0;
        while (lSector != 0) {
            if (!Dos2_IsDataSector(image, lSector)) {
                snprintf(aText, sizeof aText, "%s (file %u) points to sector %u, outside the files",
                         sName.c_str(), i, lSector);
                return aText;
            }
            if (aOwner[lSector] >= 0) {
                snprintf(aText, sizeof aText, "%s (file %u): sector %u %s", sName.c_str(), i,
                         lSector,
                         uint32_t(aOwner[lSector]) == i ? "comes twice (a loop in the chain)"
                                                        : "also belongs to another file");
                return aText;
            }
            aOwner[lSector] = int(i);
            const uint8_t *pTail = Dos2_Tail(image, Dos2_Sector(image, lSector));
            if (Dos2_FileNumber(pTail) != i) {
                snprintf(aText, sizeof aText, "%s (file %u): sector %u carries file number %u",
                         sName.c_str(), i, lSector, Dos2_FileNumber(pTail));
                return aText;
            }
            if (pTail[127] > Dos2_DataBytes(image)) {
                snprintf(aText, sizeof aText, "%s: sector %u claims %u bytes", sName.c_str(),
                         lSector, pTail[127]);
                return aText;
            }
            if (IsFree(image, lSector)) {
                snprintf(aText, sizeof aText, "the VTOC marks sector %u of %s free", lSector,
                         sName.c_str());
                return aText;
            }
            lCount++;
            lSector = Dos2_Next(pTail);
        }
        if (lCount != Word(pEntry + 1)) {
            snprintf(aText, sizeof aText, "%s: the directory counts %u sectors, the chain has %u",
                     sName.c_str(), Word(pEntry + 1), lCount);
            return aText;
        }
    }
    // A data sector in use that no file owns is lost to every file (a
    // deleted entry's sectors not given back, a VTOC that took one), and a
    // write would keep it lost.
    for (uint32_t s = 1; s < lBitmapEnd; s++) {
        if (Dos2_IsDataSector(image, s) && !IsFree(image, s) && aOwner[s] < 0) {
            snprintf(aText, sizeof aText,
                     "the VTOC marks sector %u in use, but no file owns it (a leaked sector)", s);
            return aText;
        }
    }
    return "";
}

bool Dos2_NameCharacter(uint8_t c, bool bFirst, Dos2NameRule eRule) {
    if (c >= 'A' && c <= 'Z') return true;
    if (eRule == kFolderNameRule) return (c >= '0' && c <= '9') || c == '_';
    return !bFirst && c >= '0' && c <= '9';
}

uint8_t Dos2_ParseName(const uint8_t *pText, size_t lMax, bool bWildcards, Dos2Name *pName,
                       size_t *pUsed, Dos2NameRule eRule) {
    memset(pName->aName, ' ', sizeof pName->aName);
    size_t i = 0;
    auto End = [&](size_t j) {
        return j >= lMax || pText[j] == kEol || pText[j] == 0 || pText[j] == ',';
    };
    // One field: lWidth characters at most into aName + lOffset.
    auto Field = [&](uint32_t lOffset, uint32_t lWidth, bool bName) -> bool {
        uint32_t n = 0;
        while (!End(i) && pText[i] != '.' && pText[i] != ' ') {
            const uint8_t c = pText[i];
            if (bWildcards && c == '*') {
                for (; n < lWidth; n++) pName->aName[lOffset + n] = '?';
                i++;
                continue;
            }
            if (n >= lWidth) return false;
            if (!(bWildcards && c == '?') && !Dos2_NameCharacter(c, bName && n == 0, eRule))
                return false;
            pName->aName[lOffset + n++] = char(c);
            i++;
        }
        return !bName || n > 0;
    };
    uint8_t cStatus = kDos2BadName;
    if (Field(0, 8, true)) {
        bool bGood = true;
        if (!End(i) && pText[i] == '.') {
            i++;
            bGood = Field(8, 3, false);
        }
        while (bGood && !End(i) && pText[i] == ' ') i++;
        if (bGood && End(i)) cStatus = kDos2Ok;
    }
    if (pUsed) *pUsed = i;
    return cStatus;
}

bool Dos2_HasWildcard(const Dos2Name &name) {
    return memchr(name.aName, '?', sizeof name.aName) != nullptr;
}

bool Dos2_Matches(const Dos2Name &pattern, const uint8_t *pEntryName) {
    for (int i = 0; i < 11; i++) {
        if (pattern.aName[i] != '?' && uint8_t(pattern.aName[i]) != pEntryName[i]) return false;
    }
    return true;
}

std::string Dos2_NameText(const uint8_t *pEntryName) {
    std::string s;
    for (int i = 0; i < 8 && pEntryName[i] != ' '; i++) s += char(pEntryName[i]);
    if (pEntryName[8] != ' ') {
        s += '.';
        for (int i = 8; i < 11 && pEntryName[i] != ' '; i++) s += char(pEntryName[i]);
    }
    return s;
}

Dos2Name Dos2_RenamedName(const Dos2Name &newPattern, const uint8_t *pOldName) {
    Dos2Name name;
    for (int i = 0; i < 11; i++)
        name.aName[i] = newPattern.aName[i] == '?' ? char(pOldName[i]) : newPattern.aName[i];
    // A kept character may have left a gap ("AB" renamed with "?X?" -> "AX ")
    // only inside a field; spaces after it are what the name has anyway.
    return name;
}

int Dos2_Find(const Dos2Image &image, const Dos2Name &pattern, int lFrom) {
    for (uint32_t i = uint32_t(lFrom < 0 ? 0 : lFrom); i < kDos2Files; i++) {
        const uint8_t *pEntry = Dos2_Entry(image, i);
        if (pEntry[0] == 0) break;
        if ((pEntry[0] & kDos2FlagDeleted) || !(pEntry[0] & kDos2FlagInUse)) continue;
        if (Dos2_Matches(pattern, pEntry + 5)) return int(i);
    }
    return -1;
}

int Dos2_FreeEntry(const Dos2Image &image) {
    for (uint32_t i = 0; i < kDos2Files; i++) {
        // Never one whose flags are none of DOS 2's: its sectors may be a
        // file's.
        const uint8_t cFlags = Dos2_Entry(image, i)[0];
        if (cFlags == 0 || cFlags == kDos2FlagDeleted) return int(i);
    }
    return -1;
}

// TODO(verify): the listing's exact columns, and how DOS 2.5 shows counts
// above 999 (here: all their digits).
std::string Dos2_ListingLine(bool bLocked, const uint8_t *pEntryName, uint32_t lSectors) {
    char aText[32];
    snprintf(aText, sizeof aText, "%c %.8s%.3s %03u", bLocked ? '*' : ' ',
             reinterpret_cast<const char *>(pEntryName),
             reinterpret_cast<const char *>(pEntryName + 8), lSectors);
    return aText;
}

std::string Dos2_FreeLine(uint32_t lFree) {
    char aText[32];
    snprintf(aText, sizeof aText, "%03u FREE SECTORS", lFree);
    return aText;
}

std::vector<std::string> Dos2_Listing(const Dos2Image &image, const Dos2Name &pattern) {
    std::vector<std::string> aLines;
    for (int i = Dos2_Find(image, pattern); i >= 0; i = Dos2_Find(image, pattern, i + 1)) {
        const uint8_t *pEntry = Dos2_Entry(image, uint32_t(i));
        aLines.push_back(
            Dos2_ListingLine(pEntry[0] & kDos2FlagLocked, pEntry + 5, Word(pEntry + 1)));
    }
    aLines.push_back(Dos2_FreeLine(Dos2_FreeSectors(image)));
    return aLines;
}

uint8_t Dos2_Chain(const Dos2Image &image, uint32_t lIndex, std::vector<uint32_t> *pSectors) {
    pSectors->clear();
    std::vector<bool> aSeen(image.lSectors + 1, false);
    uint32_t lSector = Word(Dos2_Entry(image, lIndex) + 3);
    while (lSector != 0) {
        if (!Dos2_IsDataSector(image, lSector) || aSeen[lSector]) return kDos2SystemData;
        aSeen[lSector] = true;
        const uint8_t *pTail = Dos2_Tail(image, Dos2_Sector(image, lSector));
        if (Dos2_FileNumber(pTail) != lIndex) return kDos2FileNumber;
        pSectors->push_back(lSector);
        lSector = Dos2_Next(pTail);
    }
    return kDos2Ok;
}

uint8_t Dos2_ChainFind(const Dos2Image &image, uint32_t lIndex, uint32_t lSector) {
    std::vector<bool> aSeen;
    return WalkTo(image, lIndex, lSector, &aSeen);
}

uint8_t Dos2_ChainNext(const Dos2Image &image, uint32_t lIndex, uint32_t lSector, uint32_t *pNext) {
    *pNext = 0;
    std::vector<bool> aSeen;
    const uint8_t cStatus = WalkTo(image, lIndex, lSector, &aSeen);
    if (cStatus != kDos2Ok) return cStatus == kDos2PointInvalid ? kDos2SystemData : cStatus;
    const uint32_t lNext = Dos2_Next(Dos2_Tail(image, Dos2_Sector(image, lSector)));
    if (lNext == 0) return kDos2Ok;
    if (!Dos2_IsDataSector(image, lNext) || aSeen[lNext]) return kDos2SystemData;
    if (Dos2_FileNumber(Dos2_Tail(image, Dos2_Sector(image, lNext))) != lIndex)
        return kDos2FileNumber;
    *pNext = lNext;
    return kDos2Ok;
}

uint8_t Dos2_ReadFile(const Dos2Image &image, uint32_t lIndex, std::vector<uint8_t> *pData) {
    pData->clear();
    std::vector<uint32_t> aSectors;
    const uint8_t cStatus = Dos2_Chain(image, lIndex, &aSectors);
    if (cStatus != kDos2Ok) return cStatus;
    for (uint32_t lSector : aSectors) {
        const uint8_t *pSector = Dos2_Sector(image, lSector);
        const uint32_t lCount = Dos2_Tail(image, pSector)[127];
        const uint32_t lUsed = lCount > Dos2_DataBytes(image) ? Dos2_DataBytes(image) : lCount;
        pData->insert(pData->end(), pSector, pSector + lUsed);
    }
    return kDos2Ok;
}

void Dos2_Delete(const Dos2Image &image, uint32_t lIndex) {
    // Free what the chain reaches before any damage.
    std::vector<bool> aSeen(image.lSectors + 1, false);
    uint8_t *pEntry = Dos2_Entry(image, lIndex);
    uint32_t lSector = Word(pEntry + 3);
    while (Dos2_IsDataSector(image, lSector) && !aSeen[lSector]) {
        aSeen[lSector] = true;
        const uint8_t *pTail = Dos2_Tail(image, Dos2_Sector(image, lSector));
        if (Dos2_FileNumber(pTail) != lIndex) break;
        Dos2_Release(image, lSector);
        lSector = Dos2_Next(pTail);
    }
    pEntry[0] = kDos2FlagDeleted;
}

uint8_t Dos2_WriteFile(const Dos2Image &image, const Dos2Name &name, const uint8_t *pData,
                       size_t lBytes) {
    // TODO(verify): an empty file as one sector holding 0 bytes.
    const size_t lPerSector = Dos2_DataBytes(image);
    const size_t lNeeded = lBytes == 0 ? 1 : (lBytes + lPerSector - 1) / lPerSector;
    const int lOld = Dos2_Find(image, name);
    uint32_t lAvailable = Dos2_FreeSectors(image);
    if (lOld >= 0) {
        const uint8_t *pOld = Dos2_Entry(image, uint32_t(lOld));
        if (pOld[0] & kDos2FlagLocked) return kDos2Locked;
        std::vector<uint32_t> aOld;
        Dos2_Chain(image, uint32_t(lOld), &aOld);
        lAvailable += uint32_t(aOld.size());
    } else if (Dos2_FreeEntry(image) < 0) {
        return kDos2DirectoryFull;
    }
    if (lNeeded > lAvailable) return kDos2DiskFull;
    if (lOld >= 0) Dos2_Delete(image, uint32_t(lOld));
    const uint32_t lIndex = uint32_t(Dos2_FreeEntry(image));
    uint8_t *pEntry = Dos2_Entry(image, lIndex);
    uint32_t lPrevious = 0, lFirst = 0;
    for (size_t lDone = 0, n = 0; n < lNeeded; n++) {
        const uint32_t lSector = Dos2_Allocate(image);
        uint8_t *pSector = Dos2_Sector(image, lSector);
        const size_t lPart = lBytes - lDone < lPerSector ? lBytes - lDone : lPerSector;
        if (lPart) memcpy(pSector, pData + lDone, lPart);
        lDone += lPart;
        uint8_t *pTail = Dos2_Tail(image, pSector);
        pTail[127] = uint8_t(lPart);
        Dos2_SetLink(pTail, lIndex, 0);
        if (lPrevious) {
            Dos2_SetLink(Dos2_Tail(image, Dos2_Sector(image, lPrevious)), lIndex, lSector);
        } else {
            lFirst = lSector;
        }
        lPrevious = lSector;
    }
    pEntry[0] = kDos2FlagInUse | kDos2FlagDos2;
    SetWord(pEntry + 1, uint32_t(lNeeded));
    SetWord(pEntry + 3, lFirst);
    memcpy(pEntry + 5, name.aName, sizeof name.aName);
    return kDos2Ok;
}
