// The host file behind drive 1's image (see drive_file.h).
#include "machine/drive_file.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <string>

#include "chips/sio.h"
#include "machine/atari.h"
#include "machine/disk_image.h"
#include "machine/input_file.h"
#include "machine/safe_file.h"

namespace {

// One drive per process, as the drive itself (chips/sio.h).
struct AtariDriveFile {
    std::string sPath;  // empty: the image has no file
    bool bXfd;
    bool bChanged;            // the image owes its file a change
    uint64_t llChangedSince;  // machine clock of the first unwritten change
};

AtariDriveFile m_driveFile;

// Gives the folder part of a path: "a.atr" gives ".", "/a.atr" gives "/" and "/d/a.atr" gives
// "/d".
std::string Atari_FolderOf(const std::string &sPath) {
    const size_t lSlash = sPath.rfind('/');
    if (lSlash == std::string::npos) return ".";
    if (lSlash == 0) return "/";
    return sPath.substr(0, lSlash);
}

// Returns false only when a write was tried and failed; with nothing owed, or no file to owe it
// to, the result is true.
bool Atari_WriteBack(_6502_Context *pContext) {
    AtariDriveFile &file = m_driveFile;
    if (!file.bChanged) return true;
    // Cleared before the write, so that a failed write is not tried again at every frame end.
    file.bChanged = false;
    if (file.sPath.empty()) return true;
    const AtariState *pAtari = pContext->pAtari;
    const uint32_t lSkip = file.bXfd ? kAtrHeaderSize : 0;
    const uint32_t lSize = pAtari->lDiskImageSize;
    // An image shorter than the skipped header would make lSize - lSkip wrap round to a huge
    // length, so it counts as an error instead.
    const int lError = lSize < lSkip ? EINVAL
                                     : SafeFile_Write(file.sPath.c_str(),
                                                      pAtari->pDiskImage + lSkip, lSize - lSkip);
    if (lError == 0) return true;
    fprintf(stderr,
            "%s: the disk's changes were not written back (%s); the drive is write-protected now\n",
            Atari_QuoteForMessage(file.sPath).c_str(), strerror(lError));
    Sio_SetWriteProtected(true);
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

void AtariDriveFile_Attach(_6502_Context *pContext, const char *pPath, bool bXfd) {
    // Must come before m_driveFile is replaced, because the write-back takes its path and format
    // from there. The protection is set last, so that a failed write-back of the old file does not
    // leave the new one protected.
    Atari_WriteBack(pContext);
    m_driveFile = AtariDriveFile{pPath, bXfd, false, 0};
    Sio_SetWriteProtected(!AtariDriveFile_Writable(pPath));
}

void AtariDriveFile_Detach(_6502_Context *pContext) {
    Atari_WriteBack(pContext);
    m_driveFile = AtariDriveFile{};
    Sio_SetWriteProtected(true);
}

void AtariDriveFile_Changed(uint64_t llClock) {
    // Later changes keep the first one's clock, so a steady run of writes cannot put off the
    // write-back.
    if (m_driveFile.bChanged) return;
    m_driveFile.bChanged = true;
    m_driveFile.llChangedSince = llClock;
}

void AtariDriveFile_FrameEnd(_6502_Context *pContext, uint64_t llClock) {
    // A change at cycle 1,000,000 is written at the first frame end at or after 2,778,400.
    if (m_driveFile.bChanged && llClock - m_driveFile.llChangedSince >= kDriveWriteBackCycles)
        Atari_WriteBack(pContext);
}

void AtariDriveFile_Reset() { m_driveFile = AtariDriveFile{}; }

bool AtariDriveFile_Flush(_6502_Context *pContext) { return Atari_WriteBack(pContext); }
