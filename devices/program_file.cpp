// Recognising and inserting the file the user starts (see program_file.h).
#include "devices/program_file.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "chips/atari_state.h"
#include "chips/cartridge.h"
#include "devices/disk_device.h"
#include "devices/drive_file.h"
#include "media/car_file.h"
#include "media/disk_image.h"
#include "media/dos2.h"
#include "media/executable.h"
#include "media/input_file.h"

namespace {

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
    const AtariDisk disk = AtariDiskOf(pContext->pAtari, lUnit);
    memcpy(disk.pImage, aImage.data(), aImage.size());
    *disk.pImageSize = uint32_t(aImage.size());
    if (lUnit > 1) pContext->pAtari->pBus->aDrives[lUnit - 2].bPresent = true;
}

void Atari_SetExecutablePath(_6502_Context *pContext, const char *pPath) {
    AtariState *pAtari = pContext->pAtari;
    free(pAtari->pExecutablePath);
    pAtari->pExecutablePath = pPath ? strdup(pPath) : nullptr;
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
    // A raw 8 or 16 KiB cartridge dump may start with $FF $FF too: it is
    // taken as a cartridge when it is no valid executable.
    AtariExecutable executable;
    std::string sExecutableError;
    if (lUnit != 1) {
        *pText = "is not a disk image (ATR, XFD): drives 2-4 take disks and folders";
        return false;
    }
    if (Atari_LooksLikeExecutable(p, lSize) && Atari_LooksLikeRawCartridge(lSize) &&
        !Atari_ParseExecutable(p, lSize, &executable, &sExecutableError)) {
        return Atari_InsertCartridge(pContext, p, lSize, lOptions, pText);
    }
    if (Atari_LooksLikeExecutable(p, lSize)) {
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
    if (Atari_LooksLikeCar(p, lSize) || Atari_LooksLikeRawCartridge(lSize)) {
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
    *pText = "is not a disk image (ATR, XFD), an executable or a cartridge image (" +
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
