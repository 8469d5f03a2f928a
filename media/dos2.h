// The DOS 2 file system (DOS 2.0S single density, DOS 2.5 enhanced
// density, and the double-density layout of 720 sectors of 256 bytes) on
// an ATR image held in memory: the one implementation that the D: device
// and korvex-disk share.
//
// Double density: the single-density layout with 256-byte sectors (sectors
// 1-3 of 128 bytes, as the ATR holds them). Data sectors hold 253 bytes and
// keep the three link bytes below in their last three bytes; the VTOC and
// the directory use the first 128 bytes of theirs. TODO(verify): that a
// double-density DOS 2 keeps its VTOC and directory so (the link bytes at
// the sector's end are the facts sheet's).
//
// Layout (128-byte sectors, numbered from 1):
//   1-3        boot sectors
//   360        VTOC: byte 0 DOS code 2, 1-2 usable sectors (707 single, 1010
//              enhanced), 3-4 free sectors (enhanced: among 1-719 only),
//              10-99 bitmap of sectors 0-719, sector n in byte 10 + n / 8,
//              bit 7 - n % 8, 1 = free
//   361-368    directory: 64 entries of 16 bytes (flags, sector count,
//              first sector, 8 + 3 name characters); the entry's index is
//              the file number
//   1024       enhanced only, VTOC2: bytes 0-121 bitmap of sectors 48-1023
//              (sector n in byte (n - 48) / 8, the same bit order; bytes
//              0-83 repeat the VTOC's bits for 48-719), 122-123 free
//              sectors among 720-1023
//   data       125 bytes, then byte 125 = file number x 4 + next sector bits
//              9-8, byte 126 next sector bits 7-0 (0 ends the file), byte
//              127 the bytes used (0-125)
// Files live in sectors 4-719 (single) or 4-1023 less 720 (enhanced), never
// in the VTOC, the directory or 720. Directory scans stop at the first
// entry whose flags are 0.
//
// Every access checks its sector number, and chains are followed with a
// record of the sectors already seen, so a damaged image is read safely: a
// loop, a sector out of range or of another file ends the walk with an
// error. Dos2_Check tells whether an image is sound enough to be written.
#ifndef KORVEX_MEDIA_DOS2_H
#define KORVEX_MEDIA_DOS2_H

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

constexpr uint32_t kDos2SectorBytes = 128;
constexpr uint32_t kDos2DataBytes = 125;          // of a 128-byte sector
constexpr uint32_t kDos2DoubleSectorBytes = 256;  // a double-density disk's
constexpr uint32_t kDos2DoubleDataBytes = 253;
constexpr uint32_t kDos2SingleSectors = 720;
constexpr uint32_t kDos2EnhancedSectors = 1040;
constexpr uint32_t kDos2AtrHeaderBytes = 16;
constexpr uint32_t kDos2Files = 64;
constexpr uint32_t kDos2VtocSector = 360;
constexpr uint32_t kDos2FirstDirectorySector = 361;
constexpr uint32_t kDos2DirectorySectors = 8;
constexpr uint32_t kDos2Vtoc2Sector = 1024;

// Directory entry flags.
constexpr uint8_t kDos2FlagOpenOutput = 0x01;
constexpr uint8_t kDos2FlagDos2 = 0x02;
constexpr uint8_t kDos2FlagLocked = 0x20;
constexpr uint8_t kDos2FlagInUse = 0x40;
constexpr uint8_t kDos2FlagDeleted = 0x80;

// Status numbers, as DOS gives them in the IOCB and in Y.
constexpr uint8_t kDos2Ok = 1;
constexpr uint8_t kDos2EndOfFile = 136;
constexpr uint8_t kDos2NoAnswer = 138;
constexpr uint8_t kDos2WriteProtected = 144;
constexpr uint8_t kDos2NotImplemented = 146;
constexpr uint8_t kDos2DriveNumber = 160;
constexpr uint8_t kDos2DiskFull = 162;
constexpr uint8_t kDos2SystemData = 163;
constexpr uint8_t kDos2FileNumber = 164;
constexpr uint8_t kDos2BadName = 165;
constexpr uint8_t kDos2PointLength = 166;
constexpr uint8_t kDos2Locked = 167;
constexpr uint8_t kDos2BadCommand = 168;
constexpr uint8_t kDos2DirectoryFull = 169;
constexpr uint8_t kDos2NotFound = 170;
constexpr uint8_t kDos2PointInvalid = 171;

// A view of an ATR image in memory with the DOS 2 geometry.
struct Dos2Image {
    uint8_t *pBytes;        // the whole file, 16-byte header first
    uint32_t lSectors;      // 720 or 1040
    uint32_t lSectorBytes;  // 128, or 256 (double density, 720 sectors)
};

// What an ATR image is to the DOS 2 reader: readable, or why not.
enum Dos2Layout {
    kDos2LayoutReadable,
    kDos2LayoutNotAtr,           // no ATR header
    kDos2LayoutOtherSize,        // a sector count or size DOS 2 has no layout for
    kDos2LayoutFullBootSectors,  // double density with sectors 1-3 kept as 256 bytes
    kDos2LayoutCutShort,         // the file holds less than its header gives
};

// Dos2_Attach's test, with the reason an image is not readable.
Dos2Layout Dos2_Layout(uint8_t *pBytes, size_t lBytes, Dos2Image *pImage);

// The bytes at the end of a data sector as if it were 128 bytes long, so
// that Dos2_Next, Dos2_FileNumber, Dos2_SetLink and byte 127 (the count)
// read a sector of either size: a 256-byte sector keeps its three link
// bytes in its last three bytes. A pointer into the sector, 128 bytes
// before its end.
inline uint8_t *Dos2_Tail(const Dos2Image &image, uint8_t *pSector) {
    return pSector + (image.lSectorBytes - kDos2SectorBytes);
}
inline const uint8_t *Dos2_Tail(const Dos2Image &image, const uint8_t *pSector) {
    return pSector + (image.lSectorBytes - kDos2SectorBytes);
}
// Data bytes a sector of the image holds: 125, or 253.
inline uint32_t Dos2_DataBytes(const Dos2Image &image) { return image.lSectorBytes - 3; }

// An 8 + 3 name, space padded; '?' matches any one character.
struct Dos2Name {
    char aName[11];
};

// --- the image -----------------------------------------------------------
// True when lBytes of pBytes are an ATR (magic $0296) of 720 or 1040
// sectors of 128 bytes, or of 720 of 256 (double density, sectors 1-3 of
// 128 bytes), all present; pImage then views it. The file system itself is
// not looked at.
bool Dos2_Attach(uint8_t *pBytes, size_t lBytes, Dos2Image *pImage);
// VTOC byte 0 is DOS 2's code.
bool Dos2_HasFileSystem(const Dos2Image &image);
// "" for a sound file system, else what is wrong, in one line: the VTOC's
// totals against its bitmap, reserved sectors marked free, entry flags DOS
// 2 never writes, every file's chain (in range, no loop, no sector in two
// files or marked free, the file number in each sector, the entry's count),
// also of in-use entries after the directory's end, which the next new file
// would bring into view, and data sectors in use that no file owns (leaked).
std::string Dos2_Check(const Dos2Image &image);
// A blank formatted image of 720 or 1040 sectors (lSectorBytes 256: 720
// double-density sectors), ATR header included.
std::vector<uint8_t> Dos2_BlankImage(uint32_t lSectors, uint32_t lSectorBytes = kDos2SectorBytes);
// Formats the image in place: boot sectors, VTOC(s), empty directory; the
// file sectors are zeroed.
void Dos2_Format(const Dos2Image &image);

// Sector lSector (1-based), null outside the image.
uint8_t *Dos2_Sector(const Dos2Image &image, uint32_t lSector);
// Whether a file may use lSector.
bool Dos2_IsDataSector(const Dos2Image &image, uint32_t lSector);
// Directory entry lIndex (0-63), 16 bytes.
uint8_t *Dos2_Entry(const Dos2Image &image, uint32_t lIndex);
// The VTOC's free count (with VTOC2's on an enhanced disk).
uint32_t Dos2_FreeSectors(const Dos2Image &image);
// Takes the lowest free data sector (zeroed), or returns 0 when the disk is
// full; the counts follow.
uint32_t Dos2_Allocate(const Dos2Image &image);
// Marks a data sector free again (nothing for another sector or a free one).
void Dos2_Release(const Dos2Image &image, uint32_t lSector);

// Link bytes of a data sector.
inline uint32_t Dos2_Next(const uint8_t *pSector) {
    return uint32_t(pSector[125] & 3) << 8 | pSector[126];
}
inline uint32_t Dos2_FileNumber(const uint8_t *pSector) { return pSector[125] >> 2; }
inline void Dos2_SetLink(uint8_t *pSector, uint32_t lFile, uint32_t lNext) {
    pSector[125] = uint8_t(lFile << 2 | (lNext >> 8 & 3));
    pSector[126] = uint8_t(lNext);
}

// --- names -----------------------------------------------------------------
// The characters a name may have. A DOS 2 disk keeps DOS 2's rule; a host
// folder takes names as the later DOSes (SpartaDOS, MyDOS) do, so a program
// written for one finds its EN_US.DIC there.
enum Dos2NameRule {
    kDos2NameRule,    // A-Z and 0-9, the name's first character a letter
    kFolderNameRule,  // A-Z, 0-9 and '_', in any place
};
// Parses NAME[.EXT] from pText (at most lMax bytes, ended by EOL $9B, 0, a
// comma or the end): 1-8 characters of the rule, an extension of 0-3; with
// bWildcards also '?' and '*' (the rest of the name or extension). Trailing
// spaces are allowed. Returns kDos2Ok or kDos2BadName; *pUsed = bytes taken
// (up to the ending byte).
uint8_t Dos2_ParseName(const uint8_t *pText, size_t lMax, bool bWildcards, Dos2Name *pName,
                       size_t *pUsed, Dos2NameRule eRule = kDos2NameRule);
// Whether c may be in a name under the rule (bFirst: as its first character).
bool Dos2_NameCharacter(uint8_t c, bool bFirst, Dos2NameRule eRule);
bool Dos2_HasWildcard(const Dos2Name &name);
bool Dos2_Matches(const Dos2Name &pattern, const uint8_t *pEntryName);
// "NAME.EXT" (or "NAME") from 11 entry characters.
std::string Dos2_NameText(const uint8_t *pEntryName);
// The name a rename gives: '?' keeps the old character, others replace it.
Dos2Name Dos2_RenamedName(const Dos2Name &newPattern, const uint8_t *pOldName);

// --- directory ---------------------------------------------------------------
// First entry from lFrom on that is in use and matches; -1 when none.
int Dos2_Find(const Dos2Image &image, const Dos2Name &pattern, int lFrom = 0);
// First never-used ($00) or deleted ($80) entry; -1 when the directory is
// full.
int Dos2_FreeEntry(const Dos2Image &image);
// The listing lines of OPEN mode 6 (without EOL): "* NAME     EXT 012" for
// each match, then "592 FREE SECTORS".
std::vector<std::string> Dos2_Listing(const Dos2Image &image, const Dos2Name &pattern);
// Numbers of at least three digits, as the listing shows them.
std::string Dos2_ListingLine(bool bLocked, const uint8_t *pEntryName, uint32_t lSectors);
std::string Dos2_FreeLine(uint32_t lFree);

// --- whole files -------------------------------------------------------------
// The bytes of file lIndex; kDos2Ok, kDos2FileNumber (a sector of another
// file) or kDos2SystemData (a chain out of range or looping).
uint8_t Dos2_ReadFile(const Dos2Image &image, uint32_t lIndex, std::vector<uint8_t> *pData);
// The data sectors of file lIndex in order (bounded like Dos2_ReadFile).
uint8_t Dos2_Chain(const Dos2Image &image, uint32_t lIndex, std::vector<uint32_t> *pSectors);
// Whether lSector is in file lIndex's chain, followed from its entry with
// every step checked: kDos2Ok, kDos2PointInvalid when the chain ends before
// it, kDos2FileNumber or kDos2SystemData (out of range, or a loop) when the
// chain breaks before it.
uint8_t Dos2_ChainFind(const Dos2Image &image, uint32_t lIndex, uint32_t lSector);
// The sector after lSector in file lIndex (*pNext, 0 at the end), lSector
// reached from the entry and the step checked like Dos2_ChainFind; a step
// back to a sector already passed is a loop (kDos2SystemData), and so is a
// lSector the chain does not reach. What a reader that moves one sector at
// a time asks, so that a looping chain ends within the disk's sectors.
uint8_t Dos2_ChainNext(const Dos2Image &image, uint32_t lIndex, uint32_t lSector, uint32_t *pNext);
// Frees the file's sectors and marks the entry deleted.
void Dos2_Delete(const Dos2Image &image, uint32_t lIndex);
// Writes a whole file under a name without wildcards, replacing an unlocked
// file of that name: kDos2Ok, kDos2Locked, kDos2DiskFull or
// kDos2DirectoryFull (the image is unchanged on every error).
uint8_t Dos2_WriteFile(const Dos2Image &image, const Dos2Name &name, const uint8_t *pData,
                       size_t lBytes);

#endif
