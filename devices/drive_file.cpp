// The host file behind a drive's image (see drive_file.h).
#include "devices/drive_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "chips/atari_state.h"
#include "chips/sio.h"
#include "media/disk_image.h"
#include "media/input_file.h"
#include "media/safe_file.h"

// The machine's record of the file (AtariState.pDriveFile), made by
// AtariDriveFile_Open and freed by AtariDriveFile_Close.
struct AtariDriveFile {
    std::string sPath;   // the file written (resolved); empty: the image has no file
    std::string sShown;  // the name as the user gave it, for messages
    bool bXfd = false;
    int lFd = -1;                 // the file open and locked while it may be written
    SafeFileIdentity identity;    // of the file as read or last written
    bool bFailed = false;         // a write-back failed: write-protected from then on
    bool bChanged = false;        // the image owes its file a change
    uint64_t llChangedSince = 0;  // machine clock of the first unwritten change
    bool bLost = false;           // some write-back of this machine failed (kept by Atari_Forget)
};

namespace {

std::string Atari_FolderOf(const std::string &sPath) {
    const size_t lSlash = sPath.rfind('/');
    if (lSlash == std::string::npos) return ".";
    if (lSlash == 0) return "/";
    return sPath.substr(0, lSlash);
}

void Atari_LetGo(AtariDriveFile *pFile) {
    if (pFile->lFd >= 0) close(pFile->lFd);
    pFile->lFd = -1;
}

// Takes the lock on the open file lFd as the file's writer; its identity
// is recorded. Returns 0 or an errno value (EWOULDBLOCK: another holds it).
int Atari_Hold(AtariDriveFile *pFile, int lFd) {
    int lError = SafeFile_TryLock(lFd);
    if (lError == 0) lError = SafeFile_Identify(lFd, &pFile->identity);
    if (lError != 0) {
        close(lFd);
        return lError;
    }
    Atari_LetGo(pFile);
    pFile->lFd = lFd;
    return 0;
}

// The file changed behind the machine's back: the image goes to a new
// file beside it, which is the file from now on.
int Atari_WriteBeside(_6502_Context *pContext, uint32_t lUnit, AtariDriveFile *pFile,
                      const uint8_t *pData, size_t lBytes) {
    std::string sBeside;
    const int lError = SafeFile_WriteBeside(pFile->sPath.c_str(), pData, lBytes, &sBeside);
    if (lError != 0) return lError;
    _6502_Log(k6502LogError,
              "%s: changed by another program since it was read, so not overwritten; the disk's "
              "changes are in %s from now on\n",
              Atari_QuoteForMessage(pFile->sShown).c_str(), Atari_QuoteForMessage(sBeside).c_str());
    pFile->sPath = sBeside;
    pFile->sShown = sBeside;
    // The copy is new and only this process knows its name yet; should it
    // not be held, nothing more is written to it.
    const int lFd = open(sBeside.c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC);
    if (lFd < 0 || Atari_Hold(pFile, lFd) != 0) {
        Atari_LetGo(pFile);
        pFile->bFailed = true;
        Sio_SetWriteProtected(pContext, true, lUnit);
    }
    return 0;
}

// The whole image to its file; 0 or an errno value.
int Atari_WriteImage(_6502_Context *pContext, uint32_t lUnit) {
    const AtariDisk disk = AtariDiskOf(pContext->pAtari, lUnit);
    AtariDriveFile &file = *disk.pFile;
    if (!AtariDriveFile_MayWrite(pContext, lUnit)) return EACCES;
    const uint32_t lSkip = file.bXfd ? kAtrHeaderSize : 0;
    const uint32_t lSize = *disk.pImageSize;
    if (lSize < lSkip) return EINVAL;
    const uint8_t *pData = disk.pImage + lSkip;
    const size_t lBytes = lSize - lSkip;
    // An XFD file holds only an XFD's sizes: a disk formatted to another
    // density (double) is not written over it.
    if (file.bXfd && !Atari_LooksLikeXfd(lBytes)) return EINVAL;
    SafeFileIdentity now;
    if (SafeFile_IdentifyAt(AT_FDCWD, file.sPath.c_str(), &now) != 0 || now != file.identity)
        return Atari_WriteBeside(pContext, lUnit, &file, pData, lBytes);
    // Write permission taken away during the run is honoured too.
    if (!AtariDriveFile_Writable(file.sPath.c_str())) return EACCES;
    int lNewFd = -1;
    const int lError = SafeFile_Write(file.sPath.c_str(), pData, lBytes, &lNewFd);
    if (lError != 0) return lError;
    // The new file came locked: the name was never without its writer.
    Atari_LetGo(&file);
    file.lFd = lNewFd;
    SafeFile_Identify(lNewFd, &file.identity);
    return 0;
}

// Forgets the file (its lock let go), not what was lost.
void Atari_Forget(_6502_Context *pContext, uint32_t lUnit) {
    AtariDriveFile &file = *AtariDiskOf(pContext->pAtari, lUnit).pFile;
    Atari_LetGo(&file);
    const bool bLost = file.bLost;
    file = AtariDriveFile{};
    file.bLost = bLost;
}

bool Atari_WriteBack(_6502_Context *pContext, uint32_t lUnit) {
    AtariDriveFile &file = *AtariDiskOf(pContext->pAtari, lUnit).pFile;
    if (!file.bChanged) return true;
    file.bChanged = false;
    if (file.sPath.empty()) return true;
    const int lError = Atari_WriteImage(pContext, lUnit);
    if (lError == 0) return true;
    _6502_Log(
        k6502LogError,
        "%s: the disk's changes were not written back (%s); the drive is write-protected now\n",
        Atari_QuoteForMessage(file.sShown).c_str(), strerror(lError));
    file.bFailed = true;
    file.bLost = true;
    Sio_SetWriteProtected(pContext, true, lUnit);
    return false;
}

}  // namespace

bool AtariDriveFile_Writable(const char *pPath) {
    struct stat st;
    if (stat(pPath, &st) != 0 || !S_ISREG(st.st_mode)) return false;
    if (!(st.st_mode & (S_IWUSR | S_IWGRP | S_IWOTH))) return false;
    if (access(pPath, W_OK) != 0) return false;
    return access(Atari_FolderOf(pPath).c_str(), W_OK | X_OK) == 0;
}

void AtariDriveFile_Attach(_6502_Context *pContext, const char *pPath, int lFd, bool bXfd,
                           uint32_t lUnit) {
    Atari_WriteBack(pContext, lUnit);
    Atari_Forget(pContext, lUnit);
    AtariDriveFile &file = *AtariDiskOf(pContext->pAtari, lUnit).pFile;
    file.sShown = pPath;
    file.bXfd = bXfd;
    char *pReal = realpath(pPath, nullptr);
    file.sPath = pReal ? pReal : pPath;
    free(pReal);
    if (lFd < 0) lFd = open(file.sPath.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (lFd >= 0 && AtariDriveFile_Writable(file.sPath.c_str())) {
        const int lError = Atari_Hold(&file, lFd);
        if (lError == EWOULDBLOCK) {
            _6502_Log(k6502LogError,
                      "%s: another program is writing this image (it holds the lock); the disk is "
                      "write-protected here\n",
                      Atari_QuoteForMessage(file.sShown).c_str());
        } else if (lError != 0) {
            _6502_Log(k6502LogError,
                      "%s: cannot be locked for writing (%s); the disk is write-protected\n",
                      Atari_QuoteForMessage(file.sShown).c_str(), strerror(lError));
        }
    } else if (lFd >= 0) {
        close(lFd);
    }
    Sio_SetWriteProtected(pContext, !AtariDriveFile_MayWrite(pContext, lUnit), lUnit);
}

void AtariDriveFile_Detach(_6502_Context *pContext, uint32_t lUnit) {
    Atari_WriteBack(pContext, lUnit);
    Atari_Forget(pContext, lUnit);
    Sio_SetWriteProtected(pContext, true, lUnit);
}

void AtariDriveFile_Changed(_6502_Context *pContext, uint32_t lUnit) {
    AtariDriveFile &file = *AtariDiskOf(pContext->pAtari, lUnit).pFile;
    if (file.bChanged) return;
    file.bChanged = true;
    file.llChangedSince = pContext->pAtari->llClock;
}

void AtariDriveFile_FrameEnd(_6502_Context *pContext, uint64_t llClock) {
    for (uint32_t lUnit = 1; lUnit <= kAtariDrives; lUnit++) {
        const AtariDriveFile *pFile = AtariDiskOf(pContext->pAtari, lUnit).pFile;
        if (pFile && pFile->bChanged && llClock - pFile->llChangedSince >= kDriveWriteBackCycles)
            Atari_WriteBack(pContext, lUnit);
    }
}

bool AtariDriveFile_MayWrite(const _6502_Context *pContext, uint32_t lUnit) {
    const AtariDriveFile *pFile = AtariDiskOf(pContext->pAtari, lUnit).pFile;
    return pFile && !pFile->sPath.empty() && pFile->lFd >= 0 && !pFile->bFailed;
}

int AtariDriveFile_WriteNow(_6502_Context *pContext, uint32_t lUnit) {
    const int lError = Atari_WriteImage(pContext, lUnit);
    if (lError == 0) AtariDiskOf(pContext->pAtari, lUnit).pFile->bChanged = false;
    return lError;
}

bool AtariDriveFile_Lost(const _6502_Context *pContext) {
    for (uint32_t lUnit = 1; lUnit <= kAtariDrives; lUnit++) {
        const AtariDriveFile *pFile = AtariDiskOf(pContext->pAtari, lUnit).pFile;
        if (pFile && pFile->bLost) return true;
    }
    return false;
}

void AtariDriveFile_Open(_6502_Context *pContext, uint32_t lUnit) {
    AtariState *pAtari = pContext->pAtari;
    if (lUnit == 1) {
        pAtari->pDriveFile = new AtariDriveFile;
    } else if (pAtari->pBus && lUnit <= kAtariDrives) {
        pAtari->pBus->aDrives[lUnit - 2].pFile = new AtariDriveFile;
    }
}

void AtariDriveFile_Close(_6502_Context *pContext) {
    AtariState *pAtari = pContext->pAtari;
    if (pAtari->pBus) {
        for (AtariBusDrive &drive : pAtari->pBus->aDrives) {
            if (!drive.pFile) continue;
            Atari_LetGo(drive.pFile);
            delete drive.pFile;
            drive.pFile = nullptr;
        }
    }
    if (!pAtari->pDriveFile) return;
    Atari_LetGo(pAtari->pDriveFile);
    delete pAtari->pDriveFile;
    pAtari->pDriveFile = nullptr;
}

bool AtariDriveFile_Flush(_6502_Context *pContext) {
    bool bKept = true;
    for (uint32_t lUnit = 1; lUnit <= kAtariDrives; lUnit++) {
        if (AtariDiskOf(pContext->pAtari, lUnit).pFile && !Atari_WriteBack(pContext, lUnit))
            bKept = false;
    }
    return bKept;
}
