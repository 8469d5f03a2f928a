// Recognising and inserting the file the user starts (see program_file.h).
#include "devices/program_file.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "chips/atari_state.h"
#include "chips/atx_drive.h"
#include "chips/cartridge.h"
#include "devices/disk_device.h"
#include "devices/drive_file.h"
#include "media/atx_image.h"
#include "media/car_file.h"
#include "media/dcm_image.h"
#include "media/disk_image.h"
#include "media/dos2.h"
#include "media/executable.h"
#include "media/input_file.h"
#include "media/pro_image.h"

namespace {

void Atari_SetExecutablePath(_6502_Context *pContext, const char *pPath) {
    AtariState *pAtari = pContext->pAtari;
    free(pAtari->pExecutablePath);
    pAtari->pExecutablePath = pPath ? strdup(pPath) : nullptr;
}

// Puts an ATR-form image into drive 1. Bytes past its end keep what an
// earlier image left there (the drive refuses sectors that start there).
// pPath: the file the image is written back to (bXfd: in XFD form), read
// through *pFd (handed over to the drive's file, then -1), null for an
// image without a file of its own; what the image before it still owes its
// file is written first.
void Atari_LoadDrive(_6502_Context *pContext, const std::vector<uint8_t> &aImage, const char *pPath,
                     int *pFd, bool bXfd, uint32_t lUnit) {
    if (pPath) {
        AtariDriveFile_Attach(pContext, pPath, *pFd, bXfd, lUnit);
        *pFd = -1;
    } else {
        AtariDriveFile_Detach(pContext, lUnit);
    }
    if (lUnit == 1) AtxDrive_Insert(pContext, nullptr);
    const AtariDisk disk = AtariDiskOf(pContext->pAtari, lUnit);
    memcpy(disk.pImage, aImage.data(), aImage.size());
    *disk.pImageSize = uint32_t(aImage.size());
    if (lUnit > 1) pContext->pAtari->pBus->aDrives[lUnit - 2].bPresent = true;
}

// A disk read from a converted file (DCM, ATX, PRO): the ATR form in the
// drive, write-protected, no file to write back to.
void Atari_LoadConverted(_6502_Context *pContext, const std::vector<uint8_t> &aImage, int *pFd,
                         uint32_t lUnit) {
    Atari_LoadDrive(pContext, aImage, nullptr, pFd, false, lUnit);
    if (lUnit == 1) Atari_SetExecutablePath(pContext, nullptr);
    AtariSetHostFolder(pContext, nullptr, lUnit);
}

// An ATX or PRO disk: its plain sectors in the drive and, when it needs
// them (an ATX image always: its timing) and the machine's drive can (the
// full machine), the sectors as the head finds them.
std::string Atari_LoadUnderHead(_6502_Context *pContext, const AtariAtxDisk &disk, bool bAtx,
                                int *pFd, uint32_t lUnit) {
    AtariDiskImage image;
    std::vector<uint8_t> aAtr;
    Atari_AtxToAtr(disk, &image, &aAtr);
    Atari_LoadConverted(pContext, aAtr, pFd, lUnit);
    const bool bTiming = bAtx || Atari_AtxNeedsTiming(disk);
    if (bTiming && lUnit == 1 && pContext->pAtari->drive.bWritable)
        AtxDrive_Insert(pContext, &disk);
    std::string s = std::to_string(kAtxTracks) + " tracks of " +
                    std::to_string(disk.lSectorsPerTrack) + " sectors of " +
                    std::to_string(disk.lSectorSize) + " bytes";
    if (!bTiming) return s + ", no protection (read-only)";
    if (lUnit != 1) return s + ", its timing served in drive 1 only (read-only)";
    if (!pContext->pAtari->drive.bWritable) return s + ", its timing lost without -x (read-only)";
    return s + ", served as the drive's head finds them (read-only)";
}

std::string Atari_Hex4(uint32_t l) {
    char a[8];
    snprintf(a, sizeof a, "$%04X", unsigned(l & 0xFFFF));
    return a;
}

std::string Atari_Plural(uint32_t l, const char *pOne, const char *pMany) {
    return std::to_string(l) + " " + (l == 1 ? pOne : pMany);
}

std::string Atari_DescribeDisk(const char *pKind, const AtariDiskImage &disk) {
    std::string s = std::string(pKind) + " disk image, " +
                    Atari_Plural(disk.lSectors, "sector", "sectors") + " of " +
                    std::to_string(disk.lSectorSize) + " bytes";
    if (disk.lMissingBytes) {
        s += " (the last " + std::to_string(disk.lMissingBytes) +
             " bytes the header gives are missing)";
    }
    return s;
}

bool Atari_InsertCartridge(_6502_Context *pContext, const uint8_t *p, size_t lSize, int lOptions,
                           std::string *pText) {
    AtariCartridgeImage image;
    if (!Atari_ParseCartridge(p, lSize, &image, pText)) return false;
    if (lOptions & kInsertDriveOnly) {
        *pText = "is a cartridge image: cartridges are put in at start-up, on the command line";
        return false;
    }
    Cartridge_Insert(pContext, image);
    Atari_SetExecutablePath(pContext, nullptr);
    *pText = "cartridge, " + Atari_DescribeCartridgeType(*image.pType) +
             (image.bRaw ? ", a raw dump without a header" : "");
    return true;
}

// Recognises and inserts the bytes, read through *pFd (taken by a disk
// image, then -1); *pText is the description or the fault.
bool Atari_InsertBytes(_6502_Context *pContext, const char *pPath,
                       const std::vector<uint8_t> &aBytes, int *pFd, int lOptions, uint32_t lUnit,
                       std::string *pText) {
    const uint8_t *p = aBytes.data();
    const size_t lSize = aBytes.size();
    if (Atari_LooksLikeAtr(p, lSize)) {
        AtariDiskImage disk;
        if (!Atari_ParseAtr(p, lSize, &disk, pText)) return false;
        Atari_LoadDrive(pContext, aBytes, pPath, pFd, false, lUnit);
        if (lUnit == 1) Atari_SetExecutablePath(pContext, nullptr);
        AtariSetHostFolder(pContext, nullptr, lUnit);  // open files forgotten too
        *pText = Atari_DescribeDisk("ATR", disk);
        return true;
    }
    if (Atari_LooksLikeAtx(p, lSize)) {
        AtariAtxDisk disk;
        if (!Atari_ParseAtx(p, lSize, &disk, pText)) return false;
        *pText = "ATX disk image, " + Atari_LoadUnderHead(pContext, disk, true, pFd, lUnit);
        return true;
    }
    if (Atari_LooksLikePro(p, lSize)) {
        AtariAtxDisk disk;
        if (!Atari_ParsePro(p, lSize, &disk, pText)) return false;
        *pText = "PRO disk image, " + Atari_LoadUnderHead(pContext, disk, false, pFd, lUnit);
        return true;
    }
    // A DCM archive of a raw cartridge's size is taken as an archive when
    // it decodes as one.
    if (Atari_LooksLikeDcm(p, lSize)) {
        AtariDiskImage disk;
        std::vector<uint8_t> aDisk;
        std::string sDcmError;
        if (Atari_BuildDcmDisk(p, lSize, &disk, &aDisk, &sDcmError)) {
            Atari_LoadConverted(pContext, aDisk, pFd, lUnit);
            *pText = Atari_DescribeDisk("DCM", disk) + " (read-only)";
            return true;
        }
        if (!Atari_LooksLikeRawCartridge(lSize)) {
            *pText = sDcmError;
            return false;
        }
    }
    // A raw 8 or 16 KiB cartridge dump may start with $FF $FF too: it is
    // taken as a cartridge when it is no valid executable.
    AtariExecutable executable;
    std::string sExecutableError;
    if (lUnit != 1 && !Atari_LooksLikeXfd(lSize)) {
        *pText = "is not a disk image (ATR, XFD, ATX, DCM, PRO): drives 2-4 take disks and folders";
        return false;
    }
    if (lUnit == 1 && Atari_LooksLikeExecutable(p, lSize) && Atari_LooksLikeRawCartridge(lSize) &&
        !Atari_ParseExecutable(p, lSize, &executable, &sExecutableError)) {
        return Atari_InsertCartridge(pContext, p, lSize, lOptions, pText);
    }
    if (lUnit == 1 && Atari_LooksLikeExecutable(p, lSize)) {
        std::vector<uint8_t> aDisk;
        if (!Atari_ParseExecutable(p, lSize, &executable, pText)) return false;
        if (!Atari_BuildExecutableDisk(p, lSize, executable, &aDisk, pText)) return false;
        Atari_LoadDrive(pContext, aDisk, nullptr, pFd, false, lUnit);
        Atari_SetExecutablePath(pContext, pPath);
        // D: serves the files beside it (drivers, data), as a DOS would.
        AtariSetHostFolder(pContext, AtariExecutableFolder(pContext).c_str());
        *pText = "executable, " +
                 Atari_Plural(uint32_t(executable.aSegments.size()), "segment", "segments") + ", " +
                 Atari_Plural(executable.lInitCalls, "init call", "init calls") + ", run address " +
                 Atari_Hex4(executable.usRunAddress) +
                 (executable.bRunAddressGiven ? "" : " (the first segment's start)");
        return true;
    }
    if (lUnit == 1 && (Atari_LooksLikeCar(p, lSize) || Atari_LooksLikeRawCartridge(lSize))) {
        return Atari_InsertCartridge(pContext, p, lSize, lOptions, pText);
    }
    if (Atari_LooksLikeXfd(lSize)) {
        AtariDiskImage disk;
        std::vector<uint8_t> aDisk;
        if (!Atari_BuildXfdDisk(p, lSize, &disk, &aDisk, pText)) return false;
        Atari_LoadDrive(pContext, aDisk, pPath, pFd, true, lUnit);
        if (lUnit == 1) Atari_SetExecutablePath(pContext, nullptr);
        AtariSetHostFolder(pContext, nullptr, lUnit);
        *pText = Atari_DescribeDisk("XFD", disk);
        return true;
    }
    *pText = "is not a disk image (ATR, XFD, ATX, DCM, PRO), an executable or a cartridge image (" +
             Atari_Plural(uint32_t(lSize), "byte", "bytes") + ")";
    return false;
}

}  // namespace

AtariInsertResult AtariInsertFile(_6502_Context *pContext, const char *pPath, int lOptions,
                                  std::string *pLine, uint32_t lUnit) {
    const std::string sName = Atari_QuoteForMessage(pPath);
    if (!AtariDiskOf(pContext->pAtari, lUnit).pImage) {
        *pLine = sName + ": drive " + std::to_string(lUnit) + " needs the full machine (-x)";
        return kInsertRefused;
    }
    // What the image in the drive owes its file goes there before anything
    // is read: F11 may read the same file again.
    AtariDriveFile_Flush(pContext);
    struct stat info;
    if (stat(pPath, &info) == 0 && S_ISDIR(info.st_mode)) {
        // A folder is a disk of its files: D: serves it, the drive is empty.
        AtariDriveFile_Detach(pContext, lUnit);
        if (lUnit == 1) AtxDrive_Insert(pContext, nullptr);
        const AtariDisk disk = AtariDiskOf(pContext->pAtari, lUnit);
        memset(disk.pImage, 0, kDos2AtrHeaderBytes);
        *disk.pImageSize = 0;
        AtariSetHostFolder(pContext, pPath, lUnit);
        if (lUnit == 1) {
            Atari_SetExecutablePath(pContext, nullptr);
            *pLine = sName + ": a folder, served as D:";
        } else {
            pContext->pAtari->pBus->aDrives[lUnit - 2].bPresent = true;
            *pLine = sName + ": a folder, served as D" + std::to_string(lUnit) + ":";
        }
        return kInsertDone;
    }
    std::vector<uint8_t> aBytes;
    std::string sText;
    int lFd = -1;
    switch (Atari_ReadInputFile(pPath, kDiskImageBytes, true, &aBytes, &sText, &lFd)) {
    case kInputFileMissing:
        if (lOptions & kInsertMissingIsEmpty) return kInsertMissing;
        *pLine = sName + ": not found";
        return kInsertRefused;
    case kInputFileRefused: *pLine = sName + ": " + sText; return kInsertRefused;
    case kInputFileRead: break;
    }
    const bool bDone = Atari_InsertBytes(pContext, pPath, aBytes, &lFd, lOptions, lUnit, &sText);
    if (lFd >= 0) close(lFd);  // not a disk image: nothing to write
    // Descriptions start with the kind, faults with a verb ("is ...") or a
    // part of the file ("segment 2 ..."): both read well after a colon.
    *pLine = sName + ": " + sText;
    return bDone ? kInsertDone : kInsertRefused;
}

AtariInsertResult AtariInsertFileAndSay(_6502_Context *pContext, const char *pPath, int lOptions,
                                        uint32_t lUnit) {
    std::string sLine;
    const AtariInsertResult eResult = AtariInsertFile(pContext, pPath, lOptions, &sLine, lUnit);
    if (eResult == kInsertDone) {
        _6502_Log(k6502LogMessage, "%s\n", sLine.c_str());
    } else if (eResult == kInsertRefused) {
        _6502_Log(k6502LogError, "%s\n", sLine.c_str());
    }
    return eResult;
}

bool AtariFileNeedsFullMachine(const char *pPath, std::string *pLine) {
    std::vector<uint8_t> aBytes;
    std::string sText;
    if (Atari_ReadInputFile(pPath, kDiskImageBytes, true, &aBytes, &sText) != kInputFileRead) {
        return false;
    }
    const uint8_t *p = aBytes.data();
    const size_t lSize = aBytes.size();
    AtariAtxDisk disk;
    const char *pKind = nullptr;
    if (Atari_LooksLikeAtx(p, lSize) && Atari_ParseAtx(p, lSize, &disk, &sText)) {
        pKind = "an ATX image";
    } else if (Atari_LooksLikePro(p, lSize) && Atari_ParsePro(p, lSize, &disk, &sText) &&
               Atari_AtxNeedsTiming(disk)) {
        pKind = "a PRO image with phantom or bad sectors";
    }
    if (!pKind) return false;
    *pLine = Atari_QuoteForMessage(pPath) + ": " + pKind +
             " needs the full machine's drive timing: running as -x";
    return true;
}

const char *AtariExecutablePath(const _6502_Context *pContext) {
    return pContext->pAtari->pExecutablePath;
}

std::string AtariExecutableFolder(const _6502_Context *pContext) {
    const char *pPath = AtariExecutablePath(pContext);
    if (!pPath) return std::string();
    const std::string sPath = pPath;
    const size_t lSlash = sPath.find_last_of('/');
    if (lSlash == std::string::npos) return ".";
    if (lSlash == 0) return "/";
    return sPath.substr(0, lSlash);
}
