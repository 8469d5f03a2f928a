// D: carried out in the host (see disk_device.h and rom/dos.s).
#include "devices/disk_device.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>

#include "chips/atari_state.h"
#include "devices/drive_file.h"
#include "machine/state_io.h"
#include "media/dos2.h"
#include "media/host_folder.h"
#include "media/input_file.h"
#include "media/safe_file.h"

namespace {

// The zero-page IOCB CIO works on, and CIO's own bytes.
constexpr uint16_t kIchidz = 0x20, kIcdnoz = 0x21, kIccomz = 0x22, kIcbalz = 0x24;
constexpr uint16_t kIcbllz = 0x28, kIcax1z = 0x2A, kIcidno = 0x2E, kCiochr = 0x2F;
constexpr uint16_t kCioStateFirst = 0x20;
constexpr uint16_t kIocbFirst = 0x0340;  // IOCB n at $0340 + 16 n
constexpr uint16_t kIcax3 = 12, kIcax4 = 13, kIcax5 = 14;
// kCioCount (CIOCNT, the bytes moved by this CIO call) and kCioBlock
// (CIOBLK, non-zero inside CIO's transfer loops) are the ROM's own bytes:
// rom/shared_equates.def.
constexpr uint16_t kPortB = 0xD301;
constexpr uint16_t kRunad = 0x02E0, kInitad = 0x02E2;

constexpr uint8_t kOpcodeStaAbsolute = 0x8D;
constexpr uint8_t kEol = 0x9B;
constexpr uint8_t kFreeChannel = 0xFF;

constexpr uint8_t kCmdGetRecord = 5, kCmdGetChars = 7, kCmdPutRecord = 9, kCmdPutChars = 11;
constexpr uint8_t kXioRename = 32, kXioDelete = 33, kXioLock = 35, kXioUnlock = 36;
constexpr uint8_t kXioPoint = 37, kXioNote = 38, kXioFormatSingle = 253, kXioFormat = 254;

constexpr uint8_t kModeRead = 4, kModeDirectory = 6, kModeWrite = 8, kModeAppend = 9;
constexpr uint8_t kModeUpdate = 12, kModeUpdateAppend = 13;

constexpr uint8_t kStatusNotOpen = 133;
// A file that does not start with $FF $FF, or a segment whose end comes
// before its start. TODO(verify): the number DOS 2 reports; 180 is what
// later DOSes give for "not a binary file".
constexpr uint8_t kStatusNotBinary = 180;

constexpr size_t kNameBytesMax = 64;
constexpr uint32_t kFolderFreeMax = 999;

AtariDosDevice *Dos(_6502_Context *pContext) { return pContext->pAtari->pDosDevice; }

// The drive of the request being served (AtariDosDevice.cUnit): its folder,
// its image and what its file holds.
uint32_t Unit(const _6502_Context *pContext) { return pContext->pAtari->pDosDevice->cUnit; }
std::string &Folder(_6502_Context *pContext) {
    AtariDosDevice *pDos = Dos(pContext);
    return pDos->cUnit <= 1 ? pDos->sFolder : pDos->asMoreFolders[pDos->cUnit - 2];
}
std::vector<uint8_t> &ImageOnDisk(_6502_Context *pContext) {
    AtariDosDevice *pDos = Dos(pContext);
    return pDos->cUnit <= 1 ? pDos->aImageOnDisk : pDos->aaMoreImagesOnDisk[pDos->cUnit - 2];
}
AtariDisk Disk(_6502_Context *pContext) { return AtariDiskOf(pContext->pAtari, Unit(pContext)); }

// Selects the drive a request names (CIO's ICDNOZ, from "Dn:"): false
// (160) for a drive the machine does not have.
bool SelectUnit(_6502_Context *pContext, uint8_t cUnit) {
    if (!AtariHasDrive(pContext->pAtari, cUnit)) return false;
    Dos(pContext)->cUnit = cUnit;
    return true;
}

uint16_t Word(const uint8_t *p) { return uint16_t(p[0] | p[1] << 8); }

// --- memory, as the processor sees it -------------------------------------

// A store through the access table, as an instruction's would be: RAM
// takes it, ROM drops it, a chip register does what it does.
void StoreByte(_6502_Context *pContext, uint16_t usAddress, uint8_t cValue) {
    const uint16_t usSaved = pContext->usAddress;
    _6502_AccessFunction pSaved = pContext->pAccess;
    pContext->usAddress = usAddress;
    pContext->pAccess = pContext->pAccessTable[usAddress];
    pContext->pAccess(pContext, &cValue);
    pContext->usAddress = usSaved;
    pContext->pAccess = pSaved;
}

uint8_t LoadByte(_6502_Context *pContext, uint16_t usAddress) {
    return pContext->pMemory[usAddress];
}

void AdvanceCioBlock(_6502_Context *pContext, uint32_t lBytes) {
    uint8_t *m = pContext->pMemory;
    const uint16_t usBuffer = uint16_t(Word(m + kIcbalz) + lBytes);
    m[kIcbalz] = uint8_t(usBuffer);
    m[kIcbalz + 1] = uint8_t(usBuffer >> 8);
    const uint16_t usLength = uint16_t(Word(m + kIcbllz) - lBytes);
    m[kIcbllz] = uint8_t(usLength);
    m[kIcbllz + 1] = uint8_t(usLength >> 8);
    const uint16_t usCount = uint16_t(Word(m + kCioCount) + lBytes);
    m[kCioCount] = uint8_t(usCount);
    m[kCioCount + 1] = uint8_t(usCount >> 8);
}

// --- names ------------------------------------------------------------------

// The name text at ICBALZ, up to its EOL or 0.
std::vector<uint8_t> ReadName(_6502_Context *pContext) {
    std::vector<uint8_t> a;
    const uint16_t usName = Word(pContext->pMemory + kIcbalz);
    for (size_t i = 0; i < kNameBytesMax; i++) {
        const uint8_t c = LoadByte(pContext, uint16_t(usName + i));
        if (c == kEol || c == 0) break;
        a.push_back(c);
    }
    return a;
}

// The names D: takes: a host folder's rule for a folder, DOS 2's for a disk.
Dos2NameRule NameRule(_6502_Context *pContext) {
    return Folder(pContext).empty() ? kDos2NameRule : kFolderNameRule;
}

// Offset of the file name after "D:" or "Dn:"; false when there is no colon.
bool SkipDevice(const std::vector<uint8_t> &aText, size_t *pOffset) {
    size_t i = 1;
    if (i < aText.size() && aText[i] >= '1' && aText[i] <= '9') i++;
    if (i >= aText.size() || aText[i] != ':') return false;
    *pOffset = i + 1;
    return true;
}

// The pattern of an OPEN, STATUS or XIO; an empty one is "*.*" when
// bEmptyIsAll. *pRest = offset after it (at a comma for a rename).
uint8_t ParseRequestName(const std::vector<uint8_t> &aText, bool bWildcards, bool bEmptyIsAll,
                         Dos2NameRule eRule, Dos2Name *pName, size_t *pRest = nullptr) {
    size_t lOffset;
    if (!SkipDevice(aText, &lOffset)) return kDos2BadName;
    if (bEmptyIsAll && lOffset == aText.size()) {
        memset(pName->aName, '?', sizeof pName->aName);
        if (pRest) *pRest = lOffset;
        return kDos2Ok;
    }
    size_t lUsed = 0;
    const uint8_t cStatus = Dos2_ParseName(aText.data() + lOffset, aText.size() - lOffset,
                                           bWildcards, pName, &lUsed, eRule);
    if (pRest) *pRest = lOffset + lUsed;
    return cStatus;
}

// A rename's "D:OLD,NEW": the old name runs up to the first character that
// cannot be in a name, then come a comma or spaces (cc65's rename() gives
// "D:OLD NEW"), and the new name, which may have its own "D:" or "Dn:" and
// may keep characters with '?' and '*'. TODO(verify): DOS 2's exact set of
// separators; a comma and spaces around it are what is taken here.
bool ParseRenameNames(const std::vector<uint8_t> &aText, Dos2NameRule eRule, Dos2Name *pOld,
                      Dos2Name *pNew) {
    size_t lOffset;
    if (!SkipDevice(aText, &lOffset)) return false;
    size_t lEnd = lOffset;
    auto InName = [eRule](uint8_t c) {
        return Dos2_NameCharacter(c, false, eRule) || c == '.' || c == '?' || c == '*';
    };
    while (lEnd < aText.size() && InName(aText[lEnd])) lEnd++;
    size_t lUsed;
    if (Dos2_ParseName(aText.data() + lOffset, lEnd - lOffset, true, pOld, &lUsed, eRule) !=
            kDos2Ok ||
        lOffset + lUsed != lEnd)
        return false;
    size_t i = lEnd;
    while (i < aText.size() && aText[i] == ' ') i++;
    if (i < aText.size() && aText[i] == ',') {
        i++;
        while (i < aText.size() && aText[i] == ' ') i++;
    }
    if (i == lEnd || i >= aText.size()) return false;
    // the new name's own device: 'D', a drive digit or none, ':'
    size_t j = i + 1;
    if (j < aText.size() && aText[j] >= '1' && aText[j] <= '9') j++;
    if (aText[i] == 'D' && j < aText.size() && aText[j] == ':') i = j + 1;
    return Dos2_ParseName(aText.data() + i, aText.size() - i, true, pNew, &lUsed, eRule) ==
               kDos2Ok &&
           i + lUsed == aText.size();
}

// --- the backends -------------------------------------------------------------

uint8_t HostWriteStatus(int lError) {
    switch (lError) {
    case 0: return kDos2Ok;
    case EACCES:
    case EPERM:
    case EROFS: return kDos2WriteProtected;
    case ENOSPC:
    case EDQUOT:
    case EFBIG: return kDos2DiskFull;
    default: return kDos2SystemData;
    }
}

// The drive's image as a DOS 2 disk: 138 with no disk, 163 when it is not
// one (another size, or no DOS 2 VTOC) unless bFormatting.
uint8_t AttachImage(_6502_Context *pContext, Dos2Image *pImage, bool bFormatting = false) {
    const AtariDisk disk = Disk(pContext);
    if (*disk.pImageSize == 0 || disk.pImage[0] == 0) return kDos2NoAnswer;
    if (!Dos2_Attach(disk.pImage, *disk.pImageSize, pImage)) return kDos2SystemData;
    if (!bFormatting && !Dos2_HasFileSystem(*pImage)) return kDos2SystemData;
    return kDos2Ok;
}

// Whether the image may be written: its file writable and held by this
// process (144 otherwise) and its file system sound (163).
uint8_t ImageWritable(_6502_Context *pContext, const Dos2Image &image, bool bFormatting = false) {
    // The drive's file decides (devices/drive_file.h), so that D: and the
    // full machine's writable drive agree on what is write-protected.
    if (!AtariDriveFile_MayWrite(pContext, Unit(pContext))) return kDos2WriteProtected;
    if (!bFormatting && !Dos2_Check(image).empty()) return kDos2SystemData;
    return kDos2Ok;
}

// Writes the whole drive image back to its file, through the drive's file:
// one lock, one record of what the file is, whoever writes.
uint8_t SaveImage(_6502_Context *pContext) {
    return HostWriteStatus(AtariDriveFile_WriteNow(pContext, Unit(pContext)));
}

// The folder, open for one request; -1 with *pStatus set when it is gone.
int OpenFolder(_6502_Context *pContext, uint8_t *pStatus) {
    const int lFd = HostFolder_Open(Folder(pContext).c_str());
    if (lFd < 0) *pStatus = kDos2NoAnswer;
    return lFd;
}

struct FolderGuard {
    int lFd;
    ~FolderGuard() {
        if (lFd >= 0) close(lFd);
    }
};

// The folder's files matching pattern.
std::vector<HostFolderFile> FolderMatches(int lDirFd, const Dos2Name &pattern) {
    std::vector<HostFolderFile> aFiles = HostFolder_List(lDirFd);
    aFiles.erase(
        std::remove_if(aFiles.begin(), aFiles.end(),
                       [&](const HostFolderFile &f) { return !Dos2_Matches(pattern, f.aName); }),
        aFiles.end());
    return aFiles;
}

uint8_t FolderReadStatus(int lError) {
    switch (lError) {
    case 0: return kDos2Ok;
    case EFBIG: return kDos2SystemData;
    default: return kDos2NotFound;  // gone, a link, a device: not a file of the disk
    }
}

// A file the folder serves read only (host_folder.h): one whose contents
// another name shares, or one of several host files of one DOS name.
bool FolderReadOnly(const HostFolderFile &f) { return f.bShared || f.bAmbiguous; }

bool FolderShowsLocked(const HostFolderFile &f) { return f.bLocked || FolderReadOnly(f); }

uint32_t FolderFreeSectors(int lDirFd) {
    struct statvfs st;
    if (fstatvfs(lDirFd, &st) != 0) return 0;
    const uint64_t llSectors = uint64_t(st.f_bavail) * st.f_frsize / kDos2DataBytes;
    return uint32_t(std::min<uint64_t>(llSectors, kFolderFreeMax));
}

uint32_t FolderSectors(uint64_t llBytes) {
    return llBytes == 0 ? 1 : uint32_t((llBytes + kDos2DataBytes - 1) / kDos2DataBytes);
}

void AddLine(std::vector<uint8_t> *pData, const std::string &s) {
    pData->insert(pData->end(), s.begin(), s.end());
    pData->push_back(kEol);
}

// --- channels -----------------------------------------------------------------

void ResetChannel(AtariDosChannel *pChannel) {
    pChannel->cMode = 0;
    pChannel->cUnit = 1;
    pChannel->bFolder = false;
    pChannel->cFile = 0;
    pChannel->usSector = 0;
    pChannel->cByte = 0;
    std::vector<uint8_t>().swap(pChannel->aData);
    pChannel->lPosition = 0;
    pChannel->bChanged = false;
    memset(pChannel->aName, 0, sizeof pChannel->aName);
    pChannel->sHostName.clear();
    pChannel->bExisted = false;
    pChannel->identity = SafeFileIdentity{};
    if (pChannel->lLockFd >= 0) close(pChannel->lLockFd);
    pChannel->lLockFd = -1;
}

void ResetAll(AtariDosDevice *pDos) {
    for (AtariDosChannel &c : pDos->aChannels) ResetChannel(&c);
    pDos->aLoads.clear();
    std::vector<uint8_t>().swap(pDos->aImageOnDisk);
    for (std::vector<uint8_t> &a : pDos->aaMoreImagesOnDisk) std::vector<uint8_t>().swap(a);
}

bool IsOutput(uint8_t cMode) {
    return cMode == kModeWrite || cMode == kModeAppend || cMode == kModeUpdate ||
           cMode == kModeUpdateAppend;
}

// Whether a file of the image is open for output on a channel other than
// pExcept: its sectors are being written, so it may not be written, renamed
// or deleted through another.
// A channel whose IOCB CIO has freed (a RESET frees them all) no longer
// counts.
bool OpenForOutput(_6502_Context *pContext, uint8_t cFile, const AtariDosChannel *pExcept) {
    const AtariDosDevice *pDos = Dos(pContext);
    for (uint32_t i = 0; i < kDosChannels; i++) {
        const AtariDosChannel &c = pDos->aChannels[i];
        if (pContext->pMemory[kIocbFirst + 16 * i] == kFreeChannel) continue;
        if (&c != pExcept && !c.bFolder && c.cUnit == pDos->cUnit && IsOutput(c.cMode) &&
            c.usSector != 0 && c.cFile == cFile)
            return true;
    }
    return false;
}

// An image file open for writing on a channel other than pExcept, its
// file not lost (a lost one has sector 0).
bool WritingImageFiles(const AtariDosDevice *pDos, const AtariDosChannel *pExcept) {
    for (const AtariDosChannel &c : pDos->aChannels) {
        if (&c != pExcept && !c.bFolder && c.cUnit == pDos->cUnit && IsOutput(c.cMode) &&
            c.usSector != 0)
            return true;
    }
    return false;
}

// Before D: changes the drive's image: the bytes its file holds, once.
void KeepImageOnDisk(_6502_Context *pContext) {
    std::vector<uint8_t> &aOnDisk = ImageOnDisk(pContext);
    const AtariDisk disk = Disk(pContext);
    if (aOnDisk.empty()) aOnDisk.assign(disk.pImage, disk.pImage + *disk.pImageSize);
}

// Saves the image after a change (pClosing: the channel whose CLOSE it is),
// when its file system is still sound. Saved, the file holds memory's
// bytes, kept again while another file is still being written. Not saved,
// memory goes back to what the file holds, so that the machine reads what
// is on disk: the change is undone, and a file still open for writing
// loses its sectors with it, so its channel gets sector 0, which answers
// 163 to its writes and to its CLOSE.
uint8_t CommitImage(_6502_Context *pContext, const Dos2Image &image,
                    const AtariDosChannel *pClosing) {
    AtariDosDevice *pDos = Dos(pContext);
    std::vector<uint8_t> &aOnDisk = ImageOnDisk(pContext);
    const AtariDisk disk = Disk(pContext);
    // Sound when the change began (ImageWritable), and D:'s own steps keep
    // it so; damage made meanwhile by other writers of the drive's memory
    // is not written either.
    const uint8_t cStatus = Dos2_Check(image).empty() ? SaveImage(pContext) : kDos2SystemData;
    if (cStatus == kDos2Ok) {
        if (WritingImageFiles(pDos, pClosing)) {
            aOnDisk.assign(disk.pImage, disk.pImage + *disk.pImageSize);
        } else {
            std::vector<uint8_t>().swap(aOnDisk);
        }
        return cStatus;
    }
    if (aOnDisk.size() == *disk.pImageSize) memcpy(disk.pImage, aOnDisk.data(), aOnDisk.size());
    std::vector<uint8_t>().swap(aOnDisk);
    for (AtariDosChannel &c : pDos->aChannels) {
        if (&c != pClosing && !c.bFolder && c.cUnit == pDos->cUnit && IsOutput(c.cMode)) {
            c.usSector = 0;
            c.cByte = 0;
        }
    }
    return cStatus;
}

// Moves the channel on to the start of its file's next sector, each step
// checked from the entry on (a chain that comes back to a sector it passed
// ends here, not after the disk's sectors): kDos2Ok, kDos2EndOfFile at the
// chain's end, or the chain's error (163, 164).
uint8_t StepToNextSector(const Dos2Image &image, AtariDosChannel *pChannel) {
    uint32_t lNext;
    const uint8_t cStatus = Dos2_ChainNext(image, pChannel->cFile, pChannel->usSector, &lNext);
    if (cStatus != kDos2Ok) return cStatus;
    if (lNext == 0) return kDos2EndOfFile;
    pChannel->usSector = uint16_t(lNext);
    pChannel->cByte = 0;
    return kDos2Ok;
}

// One byte of an image file; kDos2EndOfFile past its end.
uint8_t ImageRead(_6502_Context *pContext, AtariDosChannel *pChannel, uint8_t *pByte) {
    Dos2Image image;
    uint8_t cStatus = AttachImage(pContext, &image);
    if (cStatus != kDos2Ok) return cStatus;
    for (uint32_t lSteps = 0; lSteps <= image.lSectors; lSteps++) {
        const uint8_t *pSector = Dos2_Sector(image, pChannel->usSector);
        if (!pSector || !Dos2_IsDataSector(image, pChannel->usSector)) return kDos2SystemData;
        const uint8_t cUsed =
            uint8_t(std::min<uint32_t>(Dos2_Tail(image, pSector)[127], Dos2_DataBytes(image)));
        if (pChannel->cByte < cUsed) {
            *pByte = pSector[pChannel->cByte++];
            return kDos2Ok;
        }
        cStatus = StepToNextSector(image, pChannel);
        if (cStatus != kDos2Ok) return cStatus;
    }
    return kDos2SystemData;
}

// Appends a sector to the file when the current one is full.
uint8_t ImageGrow(const Dos2Image &image, AtariDosChannel *pChannel) {
    const uint32_t lNew = Dos2_Allocate(image);
    if (lNew == 0) return kDos2DiskFull;
    Dos2_SetLink(Dos2_Tail(image, Dos2_Sector(image, lNew)), pChannel->cFile, 0);
    Dos2_SetLink(Dos2_Tail(image, Dos2_Sector(image, pChannel->usSector)), pChannel->cFile, lNew);
    uint8_t *pEntry = Dos2_Entry(image, pChannel->cFile);
    const uint16_t usCount = uint16_t(Word(pEntry + 1) + 1);
    pEntry[1] = uint8_t(usCount);
    pEntry[2] = uint8_t(usCount >> 8);
    pChannel->usSector = uint16_t(lNew);
    pChannel->cByte = 0;
    return kDos2Ok;
}

// A channel at the end of a full sector goes on into the file's next
// sector where there is one (a POINT went back), else into a new one: a
// later part of the file is overwritten, never cut off and lost.
uint8_t NextWriteSector(const Dos2Image &image, AtariDosChannel *pChannel) {
    const uint8_t cStatus = StepToNextSector(image, pChannel);
    return cStatus == kDos2EndOfFile ? ImageGrow(image, pChannel) : cStatus;
}

uint8_t ImageWrite(_6502_Context *pContext, AtariDosChannel *pChannel, uint8_t cByte) {
    Dos2Image image;
    uint8_t cStatus = AttachImage(pContext, &image);
    if (cStatus != kDos2Ok) return cStatus;
    for (uint32_t lSteps = 0; lSteps <= image.lSectors; lSteps++) {
        uint8_t *pSector = Dos2_Sector(image, pChannel->usSector);
        if (!pSector || !Dos2_IsDataSector(image, pChannel->usSector)) return kDos2SystemData;
        const uint8_t cUsed =
            uint8_t(std::min<uint32_t>(Dos2_Tail(image, pSector)[127], Dos2_DataBytes(image)));
        if (pChannel->cMode == kModeUpdate) {
            // Within the file only: DOS 2's update mode does not extend it.
            // TODO(verify): the status DOS 2 gives a write past the end.
            if (pChannel->cByte < cUsed) {
                pSector[pChannel->cByte++] = cByte;
                return kDos2Ok;
            }
            cStatus = StepToNextSector(image, pChannel);
            if (cStatus != kDos2Ok) return cStatus;
            continue;
        }
        if (pChannel->cByte >= Dos2_DataBytes(image)) {
            cStatus = NextWriteSector(image, pChannel);
            if (cStatus != kDos2Ok) return cStatus;
            continue;
        }
        pSector[pChannel->cByte++] = cByte;
        uint8_t *pTail = Dos2_Tail(image, pSector);
        if (pTail[127] < pChannel->cByte) pTail[127] = pChannel->cByte;
        return kDos2Ok;
    }
    return kDos2SystemData;
}

uint8_t ChannelRead(_6502_Context *pContext, AtariDosChannel *pChannel, uint8_t *pByte) {
    if (pChannel->cMode == kModeDirectory || pChannel->bFolder) {
        if (pChannel->lPosition >= pChannel->aData.size()) return kDos2EndOfFile;
        *pByte = pChannel->aData[pChannel->lPosition++];
        return kDos2Ok;
    }
    return ImageRead(pContext, pChannel, pByte);
}

uint8_t ChannelWrite(_6502_Context *pContext, AtariDosChannel *pChannel, uint8_t cByte) {
    if (!pChannel->bFolder) return ImageWrite(pContext, pChannel, cByte);
    if (pChannel->lPosition < pChannel->aData.size()) {
        pChannel->aData[pChannel->lPosition++] = cByte;
    } else if (pChannel->cMode == kModeUpdate) {
        return kDos2EndOfFile;  // as on a disk: update mode does not extend
    } else if (pChannel->aData.size() >= kHostFolderMaxFileBytes) {
        return kDos2DiskFull;
    } else {
        pChannel->aData.push_back(cByte);
        pChannel->lPosition++;
    }
    pChannel->bChanged = true;
    return kDos2Ok;
}

// --- requests -------------------------------------------------------------------

struct Answer {
    uint8_t cStatus;
    uint8_t cData;
};

Answer OpenDirectory(_6502_Context *pContext, AtariDosChannel *pChannel, const Dos2Name &pattern) {
    std::vector<uint8_t> aData;
    if (!Folder(pContext).empty()) {
        uint8_t cStatus;
        FolderGuard dir{OpenFolder(pContext, &cStatus)};
        if (dir.lFd < 0) return {cStatus, 0};
        for (const HostFolderFile &f : FolderMatches(dir.lFd, pattern))
            AddLine(&aData,
                    Dos2_ListingLine(FolderShowsLocked(f), f.aName, FolderSectors(f.llBytes)));
        AddLine(&aData, Dos2_FreeLine(FolderFreeSectors(dir.lFd)));
    } else {
        Dos2Image image;
        const uint8_t cStatus = AttachImage(pContext, &image);
        if (cStatus != kDos2Ok) return {cStatus, 0};
        for (const std::string &s : Dos2_Listing(image, pattern)) AddLine(&aData, s);
    }
    pChannel->cMode = kModeDirectory;
    pChannel->aData = std::move(aData);
    return {kDos2Ok, 0};
}

// The channel of pDos other than pExcept that holds the lock of the file
// with identity's device and inode, or null.
AtariDosChannel *FolderLockHolder(AtariDosDevice *pDos, const SafeFileIdentity &identity,
                                  const AtariDosChannel *pExcept) {
    for (AtariDosChannel &c : pDos->aChannels) {
        if (&c != pExcept && c.lLockFd >= 0 && c.identity.llDevice == identity.llDevice &&
            c.identity.llInode == identity.llInode)
            return &c;
    }
    return nullptr;
}

// The folder file an OPEN of cMode names, taken for pChannel: its DOS and
// host names, and for output to an existing file its lock and identity; for
// the modes that read, its contents in *pData (null: not read, a resumed
// channel's). pResumed: the channel comes from a state, whose channels
// these are; a lock held by the machine's present channels (which the
// state replaces) is shared, one held by another of the state's is not.
uint8_t FolderTake(_6502_Context *pContext, int lDirFd, uint8_t cMode, const Dos2Name &name,
                   AtariDosChannel *pChannel, std::vector<uint8_t> *pData,
                   AtariDosDevice *pResumed = nullptr) {
    AtariDosDevice *pDos = Dos(pContext);
    const std::vector<HostFolderFile> aFiles = FolderMatches(lDirFd, name);
    const bool bExists = !aFiles.empty();
    if (cMode != kModeWrite && !bExists) return kDos2NotFound;
    if (IsOutput(cMode)) {
        if (!HostFolder_Writable(lDirFd)) return kDos2WriteProtected;
        if (bExists && FolderReadOnly(aFiles[0])) return kDos2WriteProtected;
        if (bExists && aFiles[0].bLocked) return kDos2Locked;
    }
    pChannel->bExisted = bExists;
    if (!bExists) {
        // A new file: its lower-case name must not be taken by anything
        // that is not a plain file (a folder, a link, a device).
        memcpy(pChannel->aName, name.aName, sizeof pChannel->aName);
        pChannel->sHostName = HostName_FromDos(pChannel->aName);
        struct stat st;
        if (fstatat(lDirFd, pChannel->sHostName.c_str(), &st, AT_SYMLINK_NOFOLLOW) == 0)
            return kDos2BadName;
        return kDos2Ok;
    }
    memcpy(pChannel->aName, aFiles[0].aName, sizeof pChannel->aName);
    pChannel->sHostName = aFiles[0].sHostName;
    const std::string &sHost = pChannel->sHostName;
    if (!IsOutput(cMode)) {
        return pData ? FolderReadStatus(HostFolder_ReadFile(lDirFd, sHost, pData)) : kDos2Ok;
    }
    std::vector<uint8_t> *pRead = cMode == kModeWrite ? nullptr : pData;
    for (int lTry = 0; lTry < 2; lTry++) {
        const int lError =
            HostFolder_TakeFile(lDirFd, sHost, pRead, &pChannel->lLockFd, &pChannel->identity);
        if (lError == 0) break;
        if (lError == EMLINK) return kDos2WriteProtected;
        if (lError != EWOULDBLOCK) return FolderReadStatus(lError);
        // Locked: by a channel of this machine, or by another program.
        SafeFileIdentity now;
        if (SafeFile_IdentifyAt(lDirFd, sHost.c_str(), &now) != 0) return kDos2NotFound;
        if (pResumed) {
            if (FolderLockHolder(pResumed, now, pChannel)) return kDos2Locked;
            const AtariDosChannel *pHolder = FolderLockHolder(pDos, now, nullptr);
            if (!pHolder) return kDos2WriteProtected;
            // The present channel goes when the state is put in place;
            // the lock stays with this one.
            pChannel->lLockFd = fcntl(pHolder->lLockFd, F_DUPFD_CLOEXEC, 0);
            if (pChannel->lLockFd < 0 ||
                SafeFile_Identify(pChannel->lLockFd, &pChannel->identity) != 0)
                return kDos2SystemData;
            break;
        }
        AtariDosChannel *pHolder = FolderLockHolder(pDos, now, pChannel);
        if (!pHolder) return kDos2WriteProtected;
        // A channel whose IOCB CIO has freed (a RESET frees them all) is
        // abandoned: its lock goes, as its file was never written.
        const uint32_t lHolder = uint32_t(pHolder - pDos->aChannels);
        if (lTry > 0 || pContext->pMemory[kIocbFirst + 16 * lHolder] != kFreeChannel)
            return kDos2Locked;
        ResetChannel(pHolder);
    }
    return kDos2Ok;
}

Answer OpenFolderFile(_6502_Context *pContext, AtariDosChannel *pChannel, uint8_t cMode,
                      const Dos2Name &name) {
    uint8_t cStatus;
    FolderGuard dir{OpenFolder(pContext, &cStatus)};
    if (dir.lFd < 0) return {cStatus, 0};
    std::vector<uint8_t> aData;
    cStatus = FolderTake(pContext, dir.lFd, cMode, name, pChannel, &aData);
    if (cStatus != kDos2Ok) return {cStatus, 0};
    pChannel->cMode = cMode;
    pChannel->bFolder = true;
    pChannel->aData = std::move(aData);
    pChannel->lPosition =
        (cMode == kModeAppend || cMode == kModeUpdateAppend) ? uint32_t(pChannel->aData.size()) : 0;
    pChannel->bChanged = cMode == kModeWrite;  // even an empty new file is made
    return {kDos2Ok, 0};
}

Answer OpenImageFile(_6502_Context *pContext, AtariDosChannel *pChannel, uint8_t cMode,
                     const Dos2Name &name) {
    Dos2Image image;
    uint8_t cStatus = AttachImage(pContext, &image);
    if (cStatus != kDos2Ok) return {cStatus, 0};
    const int lIndex = Dos2_Find(image, name);
    if (cMode != kModeWrite && lIndex < 0) return {kDos2NotFound, 0};
    if (IsOutput(cMode)) {
        cStatus = ImageWritable(pContext, image);
        if (cStatus != kDos2Ok) return {cStatus, 0};
        if (lIndex >= 0 && (Dos2_Entry(image, uint32_t(lIndex))[0] & kDos2FlagLocked))
            return {kDos2Locked, 0};
        // TODO(verify): what DOS 2 answers; 167 as for a locked file.
        if (lIndex >= 0 && OpenForOutput(pContext, uint8_t(lIndex), pChannel))
            return {kDos2Locked, 0};
    }
    pChannel->cMode = cMode;
    pChannel->bFolder = false;
    if (cMode == kModeWrite) {
        // As DOS 2 does: the old file goes at once, the new one starts with
        // one empty sector and is marked open until its CLOSE.
        if (lIndex < 0 && Dos2_FreeEntry(image) < 0) return {kDos2DirectoryFull, 0};
        if (lIndex < 0 && Dos2_FreeSectors(image) == 0) return {kDos2DiskFull, 0};
        KeepImageOnDisk(pContext);
        if (lIndex >= 0) Dos2_Delete(image, uint32_t(lIndex));
        const uint32_t lFile = uint32_t(Dos2_FreeEntry(image));
        const uint32_t lSector = Dos2_Allocate(image);
        Dos2_SetLink(Dos2_Tail(image, Dos2_Sector(image, lSector)), lFile, 0);
        uint8_t *pEntry = Dos2_Entry(image, lFile);
        pEntry[0] = kDos2FlagInUse | kDos2FlagDos2 | kDos2FlagOpenOutput;
        pEntry[1] = 1;
        pEntry[2] = 0;
        pEntry[3] = uint8_t(lSector);
        pEntry[4] = uint8_t(lSector >> 8);
        memcpy(pEntry + 5, name.aName, sizeof name.aName);
        pChannel->cFile = uint8_t(lFile);
        pChannel->usSector = uint16_t(lSector);
        pChannel->cByte = 0;
        return {kDos2Ok, 0};
    }
    uint8_t *pEntry = Dos2_Entry(image, uint32_t(lIndex));
    pChannel->cFile = uint8_t(lIndex);
    pChannel->usSector = Word(pEntry + 3);
    pChannel->cByte = 0;
    if (cMode == kModeAppend || cMode == kModeUpdateAppend) {
        std::vector<uint32_t> aChain;
        cStatus = Dos2_Chain(image, uint32_t(lIndex), &aChain);
        if (cStatus != kDos2Ok) return {cStatus, 0};
        if (aChain.empty()) return {kDos2SystemData, 0};
        pChannel->usSector = uint16_t(aChain.back());
        pChannel->cByte = uint8_t(std::min<uint32_t>(
            Dos2_Tail(image, Dos2_Sector(image, aChain.back()))[127], Dos2_DataBytes(image)));
    }
    if (IsOutput(cMode)) {
        KeepImageOnDisk(pContext);
        pEntry[0] |= kDos2FlagOpenOutput;
    }
    return {kDos2Ok, 0};
}

Answer Open(_6502_Context *pContext, AtariDosChannel *pChannel) {
    const uint8_t *m = pContext->pMemory;
    ResetChannel(pChannel);
    if (!SelectUnit(pContext, m[kIcdnoz])) return {kDos2DriveNumber, 0};
    pChannel->cUnit = uint8_t(Unit(pContext));
    const uint8_t cMode = m[kIcax1z] & 0x0F;
    const std::vector<uint8_t> aText = ReadName(pContext);
    Dos2Name name;
    if (cMode == kModeDirectory) {
        if (ParseRequestName(aText, true, true, NameRule(pContext), &name) != kDos2Ok)
            return {kDos2BadName, 0};
        return OpenDirectory(pContext, pChannel, name);
    }
    if (cMode != kModeRead && !IsOutput(cMode)) return {kDos2BadCommand, 0};
    // Wildcards only for reading: the first match.
    if (ParseRequestName(aText, cMode == kModeRead, false, NameRule(pContext), &name) != kDos2Ok)
        return {kDos2BadName, 0};
    if (Folder(pContext).empty() && *Disk(pContext).pImageSize == 0) return {kDos2NoAnswer, 0};
    const Answer answer = Folder(pContext).empty()
                              ? OpenImageFile(pContext, pChannel, cMode, name)
                              : OpenFolderFile(pContext, pChannel, cMode, name);
    if (answer.cStatus >= 0x80) ResetChannel(pChannel);
    return answer;
}

// A folder file written back at its CLOSE: under the host name the channel
// opened or made, when that is still the file it opened (a new one: still
// absent, up to the moment it takes the name) and no other host file has
// come to give its DOS name; otherwise in a new file beside it, with a line
// on standard error, and 144: the program's file is not under its name, and
// nobody else's is overwritten.
uint8_t FolderWriteBack(_6502_Context *pContext, const AtariDosChannel *pChannel) {
    uint8_t cStatus;
    FolderGuard dir{OpenFolder(pContext, &cStatus)};
    if (dir.lFd < 0) return cStatus;
    if (!HostFolder_Writable(dir.lFd)) return kDos2WriteProtected;
    const char *pHost = pChannel->sHostName.c_str();
    SafeFileIdentity now;
    const int lError = SafeFile_IdentifyAt(dir.lFd, pHost, &now);
    bool bSame = pChannel->bExisted ? lError == 0 && now == pChannel->identity : lError == ENOENT;
    for (const HostFolderFile &f : HostFolder_List(dir.lFd)) {
        if (memcmp(f.aName, pChannel->aName, sizeof f.aName) == 0)
            bSame = bSame && !f.bAmbiguous && f.sHostName == pChannel->sHostName;
    }
    const std::vector<uint8_t> &a = pChannel->aData;
    if (bSame) {
        // A new file takes its name only while nothing has it: a file
        // another program made since the check above stays, and the
        // program's version goes beside it.
        const int lWrite =
            SafeFile_WriteAt(dir.lFd, pHost, a.data(), a.size(), nullptr,
                             pChannel->bExisted ? kSafeFileReplace : kSafeFileNewOnly);
        if (lWrite != EEXIST || pChannel->bExisted) return HostWriteStatus(lWrite);
    }
    const std::string sPath = Folder(pContext) + "/" + pChannel->sHostName;
    const std::string sDos = Dos2_NameText(pChannel->aName);
    std::string sWritten;
    const int lBeside = SafeFile_WriteBeside(sPath.c_str(), a.data(), a.size(), &sWritten);
    if (lBeside != 0) {
        _6502_Log(
            k6502LogError,
            "%s: changed while D:%s was open for writing, and the program's version could not "
            "be kept beside it (%s)\n",
            Atari_QuoteForMessage(sPath).c_str(), sDos.c_str(), strerror(lBeside));
        return HostWriteStatus(lBeside);
    }
    const size_t lSlash = sWritten.rfind('/');
    _6502_Log(k6502LogError,
              "%s: changed while D:%s was open for writing; the program's version is kept beside "
              "it as %s\n",
              Atari_QuoteForMessage(sPath).c_str(), sDos.c_str(),
              sWritten.c_str() + (lSlash == std::string::npos ? 0 : lSlash + 1));
    return kDos2WriteProtected;
}

Answer Close(_6502_Context *pContext, AtariDosChannel *pChannel) {
    Answer answer = {kDos2Ok, 0};
    if (pChannel->bFolder && pChannel->bChanged && IsOutput(pChannel->cMode)) {
        answer.cStatus = FolderWriteBack(pContext, pChannel);
    } else if (!pChannel->bFolder && IsOutput(pChannel->cMode)) {
        Dos2Image image;
        answer.cStatus = AttachImage(pContext, &image);
        if (pChannel->usSector == 0) {
            answer.cStatus = kDos2SystemData;  // lost with a failed save
        } else if (answer.cStatus == kDos2Ok) {
            Dos2_Entry(image, pChannel->cFile)[0] &= uint8_t(~kDos2FlagOpenOutput);
            answer.cStatus = CommitImage(pContext, image, pChannel);
        }
    }
    ResetChannel(pChannel);
    return answer;
}

Answer Get(_6502_Context *pContext, AtariDosChannel *pChannel) {
    if (pChannel->cMode == 0) return {kStatusNotOpen, 0};
    uint8_t *m = pContext->pMemory;
    const uint8_t cCommand = m[kIccomz];
    const uint16_t usLength = Word(m + kIcbllz);
    uint8_t cByte = 0;
    uint8_t cStatus;
    if (m[kCioBlock] && usLength >= 2 && (cCommand == kCmdGetChars || cCommand == kCmdGetRecord)) {
        // All but the last byte straight into the buffer; a record stops
        // at its EOL, which goes to CIO as the last byte.
        const uint16_t usBuffer = Word(m + kIcbalz);
        uint32_t lDone = 0;
        for (;;) {
            cStatus = ChannelRead(pContext, pChannel, &cByte);
            if (cStatus != kDos2Ok) break;
            if (lDone + 1 == usLength || (cCommand == kCmdGetRecord && cByte == kEol)) break;
            StoreByte(pContext, uint16_t(usBuffer + lDone), cByte);
            lDone++;
        }
        AdvanceCioBlock(pContext, lDone);
        return {cStatus, cByte};
    }
    cStatus = ChannelRead(pContext, pChannel, &cByte);
    return {cStatus, cByte};
}

Answer Put(_6502_Context *pContext, AtariDosChannel *pChannel, uint8_t cByte) {
    if (!IsOutput(pChannel->cMode)) return {pChannel->cMode ? kDos2BadCommand : kStatusNotOpen, 0};
    uint8_t *m = pContext->pMemory;
    const uint8_t cCommand = m[kIccomz];
    const uint16_t usLength = Word(m + kIcbllz);
    if (m[kCioBlock] && usLength >= 2 && (cCommand == kCmdPutChars || cCommand == kCmdPutRecord) &&
        m[kIcidno] == pContext->cX) {
        // The whole buffer (a record: up to its EOL); CIO moves past the
        // last byte itself.
        const uint16_t usBuffer = Word(m + kIcbalz);
        uint32_t lDone = 0;
        uint8_t c = cByte;
        for (;;) {
            const uint8_t cStatus = ChannelWrite(pContext, pChannel, c);
            if (cStatus != kDos2Ok) {
                AdvanceCioBlock(pContext, lDone);
                return {cStatus, 0};
            }
            lDone++;
            if (lDone == usLength || (cCommand == kCmdPutRecord && c == kEol)) break;
            c = LoadByte(pContext, uint16_t(usBuffer + lDone));
        }
        AdvanceCioBlock(pContext, lDone - 1);
        m[kCiochr] = c;  // PUT RECORD looks at it for the EOL
        return {kDos2Ok, 0};
    }
    return {ChannelWrite(pContext, pChannel, cByte), 0};
}

Answer Status(_6502_Context *pContext, bool bOpen) {
    if (bOpen) return {kDos2Ok, 0};
    const uint8_t *m = pContext->pMemory;
    if (!SelectUnit(pContext, m[kIcdnoz])) return {kDos2DriveNumber, 0};
    Dos2Name name;
    if (ParseRequestName(ReadName(pContext), true, false, NameRule(pContext), &name) != kDos2Ok)
        return {kDos2BadName, 0};
    bool bFound = false, bLocked = false;
    if (!Folder(pContext).empty()) {
        uint8_t cStatus;
        FolderGuard dir{OpenFolder(pContext, &cStatus)};
        if (dir.lFd < 0) return {cStatus, 0};
        const std::vector<HostFolderFile> aFiles = FolderMatches(dir.lFd, name);
        bFound = !aFiles.empty();
        bLocked = bFound && FolderShowsLocked(aFiles[0]);
    } else {
        Dos2Image image;
        const uint8_t cStatus = AttachImage(pContext, &image);
        if (cStatus != kDos2Ok) return {cStatus, 0};
        const int lIndex = Dos2_Find(image, name);
        bFound = lIndex >= 0;
        bLocked = bFound && (Dos2_Entry(image, uint32_t(lIndex))[0] & kDos2FlagLocked);
    }
    // TODO(verify): DOS 2 answering 167 for a locked file's STATUS.
    if (!bFound) return {kDos2NotFound, 0};
    return {bLocked ? kDos2Locked : kDos2Ok, 0};
}

// The new name of a rename, checked to be a whole name of the rule.
bool RenamedName(const Dos2Name &newPattern, const uint8_t *pOld, Dos2NameRule eRule,
                 Dos2Name *pNew) {
    const Dos2Name renamed = Dos2_RenamedName(newPattern, pOld);
    const std::string sText = Dos2_NameText(reinterpret_cast<const uint8_t *>(renamed.aName));
    size_t lUsed;
    if (Dos2_ParseName(reinterpret_cast<const uint8_t *>(sText.data()), sText.size(), false, pNew,
                       &lUsed, eRule) != kDos2Ok)
        return false;
    return memcmp(pNew->aName, renamed.aName, sizeof renamed.aName) == 0;
}

// Rename, delete, lock, unlock on the image: all matches or none.
Answer ImageNameCommand(_6502_Context *pContext, uint8_t cCommand, const Dos2Name &pattern,
                        const Dos2Name *pNewPattern) {
    Dos2Image image;
    uint8_t cStatus = AttachImage(pContext, &image);
    if (cStatus != kDos2Ok) return {cStatus, 0};
    std::vector<int> aMatches;
    for (int i = Dos2_Find(image, pattern); i >= 0; i = Dos2_Find(image, pattern, i + 1))
        aMatches.push_back(i);
    if (aMatches.empty()) return {kDos2NotFound, 0};
    cStatus = ImageWritable(pContext, image);
    if (cStatus != kDos2Ok) return {cStatus, 0};
    std::vector<Dos2Name> aNew(aMatches.size());
    for (size_t k = 0; k < aMatches.size(); k++) {
        const uint8_t *pEntry = Dos2_Entry(image, uint32_t(aMatches[k]));
        if ((cCommand == kXioRename || cCommand == kXioDelete) &&
            ((pEntry[0] & kDos2FlagLocked) ||
             OpenForOutput(pContext, uint8_t(aMatches[k]), nullptr)))
            return {kDos2Locked, 0};
        if (cCommand != kXioRename) continue;
        if (!RenamedName(*pNewPattern, pEntry + 5, kDos2NameRule, &aNew[k]))
            return {kDos2BadName, 0};
        // No two files of one name: another file's, or two matches' alike.
        const int lOther = Dos2_Find(image, aNew[k]);
        if (lOther >= 0 && lOther != aMatches[k]) return {kDos2BadName, 0};
        for (size_t j = 0; j < k; j++) {
            if (memcmp(aNew[j].aName, aNew[k].aName, 11) == 0) return {kDos2BadName, 0};
        }
    }
    KeepImageOnDisk(pContext);
    for (size_t k = 0; k < aMatches.size(); k++) {
        uint8_t *pEntry = Dos2_Entry(image, uint32_t(aMatches[k]));
        switch (cCommand) {
        case kXioRename: memcpy(pEntry + 5, aNew[k].aName, 11); break;
        case kXioDelete: Dos2_Delete(image, uint32_t(aMatches[k])); break;
        case kXioLock: pEntry[0] |= kDos2FlagLocked; break;
        case kXioUnlock: pEntry[0] &= uint8_t(~kDos2FlagLocked); break;
        }
    }
    return {CommitImage(pContext, image, nullptr), 0};
}

// The same in the host folder.
Answer FolderNameCommand(_6502_Context *pContext, uint8_t cCommand, const Dos2Name &pattern,
                         const Dos2Name *pNewPattern) {
    uint8_t cStatus;
    FolderGuard dir{OpenFolder(pContext, &cStatus)};
    if (dir.lFd < 0) return {cStatus, 0};
    const std::vector<HostFolderFile> aMatches = FolderMatches(dir.lFd, pattern);
    if (aMatches.empty()) return {kDos2NotFound, 0};
    if (!HostFolder_Writable(dir.lFd)) return {kDos2WriteProtected, 0};
    const std::vector<HostFolderFile> aAll = HostFolder_List(dir.lFd);
    std::vector<std::string> aNewHost(aMatches.size());
    for (size_t k = 0; k < aMatches.size(); k++) {
        const HostFolderFile &f = aMatches[k];
        // Never chmod-ed either: the bits of a shared file are another
        // name's too.
        if (FolderReadOnly(f)) return {kDos2WriteProtected, 0};
        if ((cCommand == kXioRename || cCommand == kXioDelete) && f.bLocked)
            return {kDos2Locked, 0};
        // As on a disk: a file open for writing on a channel stays put.
        SafeFileIdentity id;
        if ((cCommand == kXioRename || cCommand == kXioDelete) &&
            SafeFile_IdentifyAt(dir.lFd, f.sHostName.c_str(), &id) == 0) {
            const AtariDosChannel *pHolder = FolderLockHolder(Dos(pContext), id, nullptr);
            if (pHolder &&
                pContext->pMemory[kIocbFirst + 16 * uint32_t(pHolder - Dos(pContext)->aChannels)] !=
                    kFreeChannel)
                return {kDos2Locked, 0};
        }
        if (cCommand != kXioRename) continue;
        Dos2Name newName;
        if (!RenamedName(*pNewPattern, f.aName, kFolderNameRule, &newName))
            return {kDos2BadName, 0};
        if (memcmp(newName.aName, f.aName, 11) == 0) {
            aNewHost[k] = f.sHostName;  // the same DOS name: nothing to do
            continue;
        }
        aNewHost[k] = HostName_FromDos(reinterpret_cast<const uint8_t *>(newName.aName));
        for (const HostFolderFile &g : aAll) {
            if (memcmp(g.aName, newName.aName, 11) == 0) return {kDos2BadName, 0};
        }
        struct stat st;
        if (fstatat(dir.lFd, aNewHost[k].c_str(), &st, AT_SYMLINK_NOFOLLOW) == 0)
            return {kDos2BadName, 0};
        for (size_t j = 0; j < k; j++) {
            if (aNewHost[j] == aNewHost[k]) return {kDos2BadName, 0};
        }
    }
    for (size_t k = 0; k < aMatches.size(); k++) {
        const char *pHost = aMatches[k].sHostName.c_str();
        int lError = 0;
        if (cCommand == kXioRename) {
            if (aNewHost[k] != aMatches[k].sHostName &&
                renameat2(dir.lFd, pHost, dir.lFd, aNewHost[k].c_str(), RENAME_NOREPLACE) != 0)
                lError = errno;
        } else if (cCommand == kXioDelete) {
            if (unlinkat(dir.lFd, pHost, 0) != 0) lError = errno;
        } else {
            // Through a descriptor of the file itself: a link is not followed.
            const int lFd = openat(dir.lFd, pHost, O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
            struct stat st;
            if (lFd < 0 || fstat(lFd, &st) != 0 || !S_ISREG(st.st_mode)) {
                lError = lFd < 0 ? errno : ENODEV;
            } else {
                const mode_t lMode =
                    cCommand == kXioLock
                        ? (st.st_mode & 07777 & ~mode_t(S_IWUSR | S_IWGRP | S_IWOTH))
                        : ((st.st_mode & 07777) | S_IWUSR);
                if (fchmod(lFd, lMode) != 0) lError = errno;
            }
            if (lFd >= 0) close(lFd);
        }
        if (lError != 0) return {HostWriteStatus(lError), 0};
    }
    return {kDos2Ok, 0};
}

Answer NameCommand(_6502_Context *pContext, uint8_t cCommand) {
    const uint8_t *m = pContext->pMemory;
    if (!SelectUnit(pContext, m[kIcdnoz])) return {kDos2DriveNumber, 0};
    const std::vector<uint8_t> aText = ReadName(pContext);
    Dos2Name pattern, newPattern;
    size_t lRest = 0;
    if (cCommand == kXioRename) {
        if (!ParseRenameNames(aText, NameRule(pContext), &pattern, &newPattern))
            return {kDos2BadName, 0};
    } else if (ParseRequestName(aText, true, false, NameRule(pContext), &pattern, &lRest) !=
                   kDos2Ok ||
               lRest != aText.size()) {
        return {kDos2BadName, 0};
    }
    return Folder(pContext).empty() ? ImageNameCommand(pContext, cCommand, pattern, &newPattern)
                                    : FolderNameCommand(pContext, cCommand, pattern, &newPattern);
}

Answer Note(_6502_Context *pContext, AtariDosChannel *pChannel) {
    uint32_t lSector, lByte;
    if (pChannel->bFolder) {
        lSector = pChannel->lPosition / kDos2DataBytes + 1;
        lByte = pChannel->lPosition % kDos2DataBytes;
    } else {
        Dos2Image image;
        uint8_t cStatus = AttachImage(pContext, &image);
        if (cStatus == kDos2Ok && pChannel->cByte >= Dos2_DataBytes(image) &&
            IsOutput(pChannel->cMode) && pChannel->cMode != kModeUpdate) {
            // A full sector: the next byte's place is a sector of its own.
            cStatus = NextWriteSector(image, pChannel);
        }
        if (cStatus != kDos2Ok) return {cStatus, 0};
        lSector = pChannel->usSector;
        lByte = pChannel->cByte;
    }
    uint8_t *pIocb = pContext->pMemory + kIocbFirst + (pContext->cX & 0x70);
    pIocb[kIcax3] = uint8_t(lSector);
    pIocb[kIcax4] = uint8_t(lSector >> 8);
    pIocb[kIcax5] = uint8_t(lByte);
    return {kDos2Ok, 0};
}

Answer Point(_6502_Context *pContext, AtariDosChannel *pChannel) {
    const uint8_t *pIocb = pContext->pMemory + kIocbFirst + (pContext->cX & 0x70);
    const uint32_t lSector = Word(pIocb + kIcax3), lByte = pIocb[kIcax5];
    if (pChannel->bFolder) {
        if (lByte >= kDos2DataBytes) return {kDos2PointLength, 0};
        const uint64_t llOffset = uint64_t(lSector - 1) * kDos2DataBytes + lByte;
        if (lSector == 0 || llOffset > pChannel->aData.size()) return {kDos2PointInvalid, 0};
        pChannel->lPosition = uint32_t(llOffset);
        return {kDos2Ok, 0};
    }
    Dos2Image image;
    const uint8_t cStatus = AttachImage(pContext, &image);
    if (cStatus != kDos2Ok) return {cStatus, 0};
    if (lByte >= Dos2_DataBytes(image)) return {kDos2PointLength, 0};
    // 171 for a sector the file does not reach; a chain that breaks before
    // it is the chain's error.
    const uint8_t cFound = Dos2_ChainFind(image, pChannel->cFile, lSector);
    if (cFound != kDos2Ok) return {cFound, 0};
    if (lByte > Dos2_Tail(image, Dos2_Sector(image, lSector))[127]) return {kDos2PointLength, 0};
    pChannel->usSector = uint16_t(lSector);
    pChannel->cByte = uint8_t(lByte);
    return {kDos2Ok, 0};
}

Answer Format(_6502_Context *pContext) {
    if (!SelectUnit(pContext, pContext->pMemory[kIcdnoz])) return {kDos2DriveNumber, 0};
    if (!Folder(pContext).empty()) return {kDos2BadCommand, 0};
    Dos2Image image;
    uint8_t cStatus = AttachImage(pContext, &image, true);
    if (cStatus != kDos2Ok) return {cStatus, 0};
    cStatus = ImageWritable(pContext, image, true);
    if (cStatus != kDos2Ok) return {cStatus, 0};
    // Files open on the disk are gone with it.
    for (AtariDosChannel &c : Dos(pContext)->aChannels) {
        if (!c.bFolder && c.cUnit == Unit(pContext)) ResetChannel(&c);
    }
    KeepImageOnDisk(pContext);
    Dos2_Format(image);
    return {CommitImage(pContext, image, nullptr), 0};
}

Answer Special(_6502_Context *pContext, AtariDosChannel *pChannel, bool bOpen) {
    const uint8_t cCommand = pContext->pMemory[kIccomz];
    switch (cCommand) {
    case kXioRename:
    case kXioDelete:
    case kXioLock:
    case kXioUnlock: return NameCommand(pContext, cCommand);
    case kXioPoint:
    case kXioNote:
        if (!bOpen || pChannel->cMode == 0 || pChannel->cMode == kModeDirectory)
            return {kStatusNotOpen, 0};
        return cCommand == kXioNote ? Note(pContext, pChannel) : Point(pContext, pChannel);
    case kXioFormatSingle:
    case kXioFormat: return Format(pContext);
    default: return {kDos2BadCommand, 0};
    }
}

// --- binary load -------------------------------------------------------------------

Answer LoadStart(_6502_Context *pContext) {
    AtariDosDevice *pDos = Dos(pContext);
    const uint8_t *m = pContext->pMemory;
    if (!SelectUnit(pContext, m[kIcdnoz])) return {kDos2DriveNumber, 0};
    Dos2Name name;
    if (ParseRequestName(ReadName(pContext), true, false, NameRule(pContext), &name) != kDos2Ok)
        return {kDos2BadName, 0};
    AtariDosLoad load;
    if (!Folder(pContext).empty()) {
        uint8_t cStatus;
        FolderGuard dir{OpenFolder(pContext, &cStatus)};
        if (dir.lFd < 0) return {cStatus, 0};
        const std::vector<HostFolderFile> aFiles = FolderMatches(dir.lFd, name);
        if (aFiles.empty()) return {kDos2NotFound, 0};
        cStatus = FolderReadStatus(HostFolder_ReadFile(dir.lFd, aFiles[0].sHostName, &load.aFile));
        if (cStatus != kDos2Ok) return {cStatus, 0};
    } else {
        Dos2Image image;
        uint8_t cStatus = AttachImage(pContext, &image);
        if (cStatus != kDos2Ok) return {cStatus, 0};
        const int lIndex = Dos2_Find(image, name);
        if (lIndex < 0) return {kDos2NotFound, 0};
        cStatus = Dos2_ReadFile(image, uint32_t(lIndex), &load.aFile);
        if (cStatus != kDos2Ok) return {cStatus, 0};
    }
    if (load.aFile.size() < 2 || load.aFile[0] != 0xFF || load.aFile[1] != 0xFF)
        return {kStatusNotBinary, 0};
    load.lPosition = 2;
    memcpy(load.aCioState, m + kCioStateFirst, sizeof load.aCioState);
    load.cStatus = kDos2Ok;
    load.bRun = false;
    if (pDos->aLoads.size() >= kDosMaxLoads) pDos->aLoads.erase(pDos->aLoads.begin());
    pDos->aLoads.push_back(std::move(load));
    return {kDos2Ok, 0};
}

// Segments until one sets INITAD (A = 1) or the file ends (A = 2 with a
// run address, else 0).
Answer LoadSegment(_6502_Context *pContext) {
    AtariDosDevice *pDos = Dos(pContext);
    if (pDos->aLoads.empty()) return {kDos2SystemData, 0};
    AtariDosLoad &load = pDos->aLoads.back();
    const std::vector<uint8_t> &a = load.aFile;
    for (;;) {
        size_t p = load.lPosition;
        if (p == a.size()) {
            load.cStatus = kDos2Ok;
            std::vector<uint8_t>().swap(load.aFile);
            return {kDos2Ok, uint8_t(load.bRun ? 2 : 0)};
        }
        if (p + 2 <= a.size() && a[p] == 0xFF && a[p + 1] == 0xFF) p += 2;
        if (p + 4 > a.size()) {
            load.cStatus = kDos2EndOfFile;
            return {load.cStatus, 0};
        }
        const uint16_t usStart = Word(&a[p]), usEnd = Word(&a[p + 2]);
        p += 4;
        if (usEnd < usStart) {
            load.cStatus = kStatusNotBinary;
            return {load.cStatus, 0};
        }
        const size_t lLength = size_t(usEnd) - usStart + 1;
        const size_t lThere = std::min(lLength, a.size() - p);
        for (size_t i = 0; i < lThere; i++) StoreByte(pContext, uint16_t(usStart + i), a[p + i]);
        load.lPosition = uint32_t(p + lThere);
        if (lThere < lLength) {
            load.cStatus = kDos2EndOfFile;
            return {load.cStatus, 0};
        }
        auto Covers = [&](uint16_t usWord) { return usStart <= usWord + 1 && usEnd >= usWord; };
        if (Covers(kRunad)) load.bRun = true;
        if (Covers(kInitad)) return {kDos2Ok, 1};
    }
}

Answer LoadEnd(_6502_Context *pContext) {
    AtariDosDevice *pDos = Dos(pContext);
    if (pDos->aLoads.empty()) return {kDos2SystemData, 0};
    const AtariDosLoad &load = pDos->aLoads.back();
    memcpy(pContext->pMemory + kCioStateFirst, load.aCioState, sizeof load.aCioState);
    pContext->cX = load.aCioState[kIcidno - kCioStateFirst];
    const Answer answer = {load.cStatus, load.aCioState[kCiochr - kCioStateFirst]};
    pDos->aLoads.pop_back();
    return answer;
}

// --- the trap ---------------------------------------------------------------------

// A store from the ROM's own D: code: the OS ROM is in and the instruction
// that just ran is a STA to this address inside it.
bool FromRom(_6502_Context *pContext) {
    const uint16_t usAt = uint16_t(pContext->usPC - 3);
    if (!(pContext->pWriteShadow[kPortB] & 1)) return false;
    if (!((usAt >= 0xC000 && usAt < 0xD000) || usAt >= 0xD800)) return false;
    const uint8_t *m = pContext->pMemory;
    return m[usAt] == kOpcodeStaAbsolute && Word(m + uint16_t(usAt + 1)) == pContext->usAddress;
}

uint8_t *AtariDos_Trap(_6502_Context *pContext, uint8_t *pValue) {
    uint8_t *pByte = &pContext->pMemory[pContext->usAddress];
    AtariDosDevice *pDos = Dos(pContext);
    if (!pValue || !pDos || !pDos->bInstalled || !FromRom(pContext)) return pByte;
    const uint8_t cValue = *pValue;
    const uint32_t lRequest = pContext->usAddress - kDosTrapFirst;
    const uint8_t cIocb = pContext->cX;
    AtariDosChannel *pChannel = &pDos->aChannels[(cIocb >> 4) & 7];
    const bool bOpen =
        pContext->pMemory[kIocbFirst + (cIocb & 0x70)] != kFreeChannel && pChannel->cMode != 0;
    Answer answer = {kDos2Ok, pContext->cA};
    // A request on an open channel works on the channel's drive; the others
    // select the drive they name.
    pDos->cUnit = bOpen ? pChannel->cUnit : 1;
    switch (lRequest) {
    case kDosTrapOpen: answer = Open(pContext, pChannel); break;
    case kDosTrapClose: answer = Close(pContext, pChannel); break;
    case kDosTrapGet: answer = Get(pContext, pChannel); break;
    case kDosTrapPut: answer = Put(pContext, pChannel, cValue); break;
    case kDosTrapStatus: answer = Status(pContext, bOpen); break;
    case kDosTrapSpecial: answer = Special(pContext, pChannel, bOpen); break;
    case kDosTrapLoadStart: answer = LoadStart(pContext); break;
    case kDosTrapLoadSegment: answer = LoadSegment(pContext); break;
    case kDosTrapLoadEnd: answer = LoadEnd(pContext); break;
    default: return pByte;
    }
    pContext->cA = answer.cData;
    pContext->cY = answer.cStatus;
    pContext->cN = answer.cStatus & 0x80;
    pContext->cZ = answer.cStatus == 0;
    return pByte;
}

}  // namespace

void AtariDos_Open(_6502_Context *pContext, bool bBuiltinRom) {
    AtariDosDevice *pDos = new AtariDosDevice();
    pContext->pAtari->pDosDevice = pDos;
    ResetAll(pDos);
    pDos->bInstalled = bBuiltinRom;
    if (!bBuiltinRom) return;
    for (uint16_t i = 0; i < kDosTrapCount; i++)
        _6502_SetIo(pContext, uint16_t(kDosTrapFirst + i), AtariDos_Trap);
}

void AtariDos_Close(_6502_Context *pContext) {
    if (pContext->pAtari->pDosDevice) ResetAll(pContext->pAtari->pDosDevice);
    delete pContext->pAtari->pDosDevice;
    pContext->pAtari->pDosDevice = nullptr;
}

void AtariSetHostFolder(_6502_Context *pContext, const char *pPath, uint32_t lUnit) {
    AtariDosDevice *pDos = Dos(pContext);
    if (!pDos || lUnit < 1 || lUnit > kDosDrives) return;
    if (lUnit == 1) {
        ResetAll(pDos);
    } else {
        for (AtariDosChannel &c : pDos->aChannels) {
            if (c.cUnit == lUnit) ResetChannel(&c);
        }
        std::vector<uint8_t>().swap(pDos->aaMoreImagesOnDisk[lUnit - 2]);
    }
    std::string &sFolder = lUnit == 1 ? pDos->sFolder : pDos->asMoreFolders[lUnit - 2];
    sFolder.clear();
    if (pPath && pPath[0]) {
        // Kept whole, so that no later change of directory moves it.
        char *pReal = realpath(pPath, nullptr);
        sFolder = pReal ? pReal : pPath;
        free(pReal);
    }
}

// --- save states ----------------------------------------------------------------

void AtariDos_SaveState(const _6502_Context *pContext, StateWriter &out) {
    const AtariDosDevice *pDos = pContext->pAtari->pDosDevice;
    out.Bool(pDos->bInstalled);
    for (const AtariDosChannel &c : pDos->aChannels) {
        out.U8(c.cMode);
        out.Bool(c.bFolder);
        out.U8(c.cFile);
        out.U16(c.usSector);
        out.U8(c.cByte);
        out.Block(c.aData.data(), c.aData.size());
        out.U32(c.lPosition);
        out.Bool(c.bChanged);
        out.Bytes(c.aName, sizeof c.aName);  // never the host name
        out.U8(c.cUnit);
    }
    out.U32(uint32_t(pDos->aLoads.size()));
    for (const AtariDosLoad &load : pDos->aLoads) {
        out.Block(load.aFile.data(), load.aFile.size());
        out.U32(load.lPosition);
        out.Bytes(load.aCioState, sizeof load.aCioState);
        out.U8(load.cStatus);
        out.Bool(load.bRun);
    }
}

namespace {

// A whole folder name with no wildcards, as a program's OPEN takes it.
bool PlainFolderName(const uint8_t aName[11]) {
    const std::string sText = Dos2_NameText(aName);
    Dos2Name name;
    size_t lUsed;
    return Dos2_ParseName(reinterpret_cast<const uint8_t *>(sText.data()), sText.size(), false,
                          &name, &lUsed, kFolderNameRule) == kDos2Ok &&
           lUsed == sText.size() && memcmp(name.aName, aName, sizeof name.aName) == 0;
}

}  // namespace

bool AtariDos_ReadState(StateReader &in, uint32_t lVersion, AtariDosDevice *pSaved) {
    *pSaved = AtariDosDevice{};
    pSaved->bInstalled = in.Bool();
    for (AtariDosChannel &c : pSaved->aChannels) {
        c.cMode = in.U8();
        c.bFolder = in.Bool();
        c.cFile = in.U8();
        c.usSector = in.U16();
        c.cByte = in.U8();
        in.Block(&c.aData, kDiskImageBytes);
        c.lPosition = in.U32();
        c.bChanged = in.Bool();
        if (lVersion >= 2) {
            in.Bytes(c.aName, sizeof c.aName);
        } else {
            // Version 1 saved the host name: it must give a DOS name, and
            // that name must lead back to it (AtariDos_ResolveState).
            in.Text(&c.sHostName, 255);
            if (c.bFolder && !HostName_ToDos(c.sHostName.c_str(), c.aName)) return false;
            if (!c.bFolder && !c.sHostName.empty()) return false;
        }
        c.cUnit = lVersion >= 3 ? in.U8() : 1;  // version 3: a drive of each channel
        if (in.bFailed || c.cUnit < 1 || c.cUnit > kDosDrives) return false;
        const bool bMode = c.cMode == 0 || c.cMode == kModeRead || c.cMode == kModeDirectory ||
                           c.cMode == kModeWrite || c.cMode == kModeAppend ||
                           c.cMode == kModeUpdate || c.cMode == kModeUpdateAppend;
        // A folder file is one an OPEN of a file gave, named as an OPEN
        // names one; nothing else has a name or is written back.
        bool bName;
        if (c.bFolder) {
            bName = c.cMode != 0 && c.cMode != kModeDirectory && PlainFolderName(c.aName);
        } else {
            bName =
                std::all_of(c.aName, c.aName + sizeof c.aName, [](uint8_t b) { return b == 0; });
        }
        const bool bChanged = !c.bChanged || (c.bFolder && IsOutput(c.cMode));
        if (!bMode || !bName || !bChanged || c.cFile >= kDos2Files ||
            c.cByte > kDos2DoubleDataBytes || c.lPosition > c.aData.size())
            return false;
    }
    const uint32_t lLoads = in.U32();
    if (in.bFailed || lLoads > kDosMaxLoads) return false;
    pSaved->aLoads.resize(lLoads);
    for (AtariDosLoad &load : pSaved->aLoads) {
        in.Block(&load.aFile, kDiskImageBytes);
        load.lPosition = in.U32();
        in.Bytes(load.aCioState, sizeof load.aCioState);
        load.cStatus = in.U8();
        load.bRun = in.Bool();
        if (in.bFailed || load.lPosition > load.aFile.size()) return false;
    }
    return true;
}

bool AtariDos_ResolveState(_6502_Context *pContext, AtariDosDevice *pSaved, std::string *pError) {
    AtariDosDevice *pDos = Dos(pContext);
    for (uint32_t i = 0; i < kDosChannels; i++) {
        AtariDosChannel &c = pSaved->aChannels[i];
        if (!c.bFolder) continue;
        const std::string sDos = Dos2_NameText(c.aName);
        uint8_t cStatus = kDos2NoAnswer;
        // The folder the channel's drive serves now.
        FolderGuard dir{-1};
        pDos->cUnit = c.cUnit;
        if (!Folder(pContext).empty()) dir.lFd = OpenFolder(pContext, &cStatus);
        if (dir.lFd >= 0) {
            Dos2Name name;
            memcpy(name.aName, c.aName, sizeof name.aName);
            const std::string sSaved = c.sHostName;  // a version 1 state's
            c.sHostName.clear();
            cStatus = FolderTake(pContext, dir.lFd, c.cMode, name, &c, nullptr, pSaved);
            if (cStatus == kDos2Ok && !sSaved.empty() && sSaved != c.sHostName)
                cStatus = kDos2BadName;
        }
        if (cStatus != kDos2Ok) {
            for (AtariDosChannel &d : pSaved->aChannels) {
                if (d.lLockFd >= 0) close(d.lLockFd);
                d.lLockFd = -1;
            }
            *pError = "has D" + std::to_string(c.cUnit) + ":" + sDos + " open on channel " +
                      std::to_string(i) +
                      (Folder(pContext).empty() ? ", and that drive serves no folder now"
                                                : ", which the folder D: serves cannot give as an "
                                                  "OPEN would (status " +
                                                      std::to_string(cStatus) + ")");
            return false;
        }
    }
    return true;
}

void AtariDos_RestoreState(_6502_Context *pContext, const AtariDosDevice &saved) {
    AtariDosDevice *pDos = Dos(pContext);
    if (pDos->bInstalled != saved.bInstalled) {
        for (uint16_t i = 0; i < kDosTrapCount; i++) {
            const uint16_t usAddress = uint16_t(kDosTrapFirst + i);
            if (saved.bInstalled) {
                _6502_SetIo(pContext, usAddress, AtariDos_Trap);
            } else {
                _6502_SetRom(pContext, usAddress, usAddress);
            }
        }
    }
    pDos->bInstalled = saved.bInstalled;
    // The present channels end unwritten (their locks with them); the
    // saved ones bring the locks AtariDos_ResolveState took.
    for (uint32_t i = 0; i < kDosChannels; i++) {
        ResetChannel(&pDos->aChannels[i]);
        pDos->aChannels[i] = saved.aChannels[i];
    }
    pDos->aLoads = saved.aLoads;
    // The resumed disk has no file of its own: D: writes to it answer 144,
    // as the drive's do.
    std::vector<uint8_t>().swap(pDos->aImageOnDisk);
    for (std::vector<uint8_t> &a : pDos->aaMoreImagesOnDisk) std::vector<uint8_t>().swap(a);
}
