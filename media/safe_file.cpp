// Whole-file replacement: temporary file, flush, rename (see safe_file.h).
#include "media/safe_file.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cctype>
#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <vector>

namespace {

constexpr int kTemporaryNameTries = 100;
constexpr int kBesideNameTries = 1000;
constexpr const char *kTemporaryEnd = ".tmp";

// Creates an unused temporary name beside pName; returns its descriptor
// (or -1 with errno set) and the name in sTemporary.
int SafeFile_CreateTemporary(int lDirFd, const char *pName, std::string *pTemporary) {
    static unsigned long s_lCounter = 0;
    SafeFile_RemoveStaleTemporaries(lDirFd, pName);
    for (int i = 0; i < kTemporaryNameTries; i++) {
        char aSuffix[48];
        snprintf(aSuffix, sizeof aSuffix, ".%ld.%lu.%lx%s", long(getpid()), ++s_lCounter,
                 (unsigned long)(time(nullptr)) ^ (unsigned long)(clock()), kTemporaryEnd);
        *pTemporary = std::string(".") + pName + aSuffix;
        const int lFd = openat(lDirFd, pTemporary->c_str(),
                               O_RDWR | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0666);
        if (lFd >= 0 || errno != EEXIST) return lFd;
    }
    errno = EEXIST;
    return -1;
}

// Every byte written, retrying short writes and interruptions.
int SafeFile_WriteAll(int lFd, const uint8_t *pData, size_t lBytes) {
    while (lBytes > 0) {
        const ssize_t lDone = write(lFd, pData, lBytes);
        if (lDone < 0) {
            if (errno == EINTR) continue;
            return errno;
        }
        if (lDone == 0) return EIO;
        pData += lDone;
        lBytes -= size_t(lDone);
    }
    return 0;
}

// The mode rule of the header: 0 to go on (with *pKeepMode and *pMode set),
// or an errno value.
int SafeFile_OldMode(int lDirFd, const char *pName, bool *pKeepMode, unsigned *pMode) {
    *pKeepMode = false;
    *pMode = 0;
    struct stat old;
    if (fstatat(lDirFd, pName, &old, AT_SYMLINK_NOFOLLOW) == 0) {
        if (S_ISDIR(old.st_mode)) return EISDIR;
        *pKeepMode = S_ISREG(old.st_mode);
        *pMode = old.st_mode & 07777;
        return 0;
    }
    return errno == ENOENT ? 0 : errno;
}

// Gives the temporary file the name pName only when no directory entry has
// it: 0, EEXIST, or another errno value. Where the file system does not
// know RENAME_NOREPLACE (EINVAL, or ENOSYS from an old kernel), a hard link
// takes the name just as atomically and the temporary name is let go after.
int SafeFile_TakeNewName(int lDirFd, const char *pTemporary, const char *pName) {
#ifdef RENAME_NOREPLACE
    if (renameat2(lDirFd, pTemporary, lDirFd, pName, RENAME_NOREPLACE) == 0) return 0;
    if (errno != EINVAL && errno != ENOSYS) return errno;
#endif
    if (linkat(lDirFd, pTemporary, lDirFd, pName, 0) != 0) return errno;
    unlinkat(lDirFd, pTemporary, 0);
    return 0;
}

// Splits a path into its folder (opened) and its last part.
int SafeFile_OpenFolderOf(const char *pPath, std::string *pName) {
    if (pPath == nullptr || pPath[0] == 0) {
        errno = EINVAL;
        return -1;
    }
    const std::string sPath = pPath;
    const size_t lSlash = sPath.rfind('/');
    const std::string sDir = lSlash == std::string::npos ? "."
                             : lSlash == 0               ? "/"
                                                         : sPath.substr(0, lSlash);
    *pName = lSlash == std::string::npos ? sPath : sPath.substr(lSlash + 1);
    return open(sDir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
}

// The digits of a decimal or hexadecimal run at *pp, ended by '.'.
bool SafeFile_SkipField(const char **pp, bool bHex, long *pValue) {
    const char *p = *pp;
    const char *pStart = p;
    while (*p != 0 && *p != '.' && (bHex ? isxdigit(uint8_t(*p)) : isdigit(uint8_t(*p)))) p++;
    if (p == pStart || *p != '.' || p - pStart > 20) return false;
    if (pValue != nullptr) *pValue = strtol(pStart, nullptr, 10);
    *pp = p + 1;
    return true;
}

// The PID in a temporary name of pName's (".NAME.PID.N.X.tmp"), or 0.
long SafeFile_TemporaryOwner(const char *pEntry, const std::string &sName) {
    const size_t lEntry = strlen(pEntry);
    const size_t lEnd = strlen(kTemporaryEnd);
    if (lEntry < sName.size() + 2 + lEnd || pEntry[0] != '.' ||
        strncmp(pEntry + 1, sName.c_str(), sName.size()) != 0 || pEntry[1 + sName.size()] != '.' ||
        strcmp(pEntry + lEntry - lEnd, kTemporaryEnd) != 0)
        return 0;
    const std::string sFields(pEntry + 2 + sName.size(), lEntry - 2 - sName.size() - lEnd + 1);
    const char *p = sFields.c_str();  // "PID.N.X." with the final dot of ".tmp"
    long lPid = 0;
    if (!SafeFile_SkipField(&p, false, &lPid) || !SafeFile_SkipField(&p, false, nullptr) ||
        !SafeFile_SkipField(&p, true, nullptr) || *p != 0)
        return 0;
    return lPid;
}

}  // namespace

void SafeFile_RemoveStaleTemporaries(int lDirFd, const char *pName) {
    const int lListFd = openat(lDirFd, ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (lListFd < 0) return;
    DIR *pDir = fdopendir(lListFd);
    if (pDir == nullptr) {
        close(lListFd);
        return;
    }
    const std::string sName = pName;
    std::vector<std::string> aStale;
    while (const dirent *pEntry = readdir(pDir)) {
        const long lPid = SafeFile_TemporaryOwner(pEntry->d_name, sName);
        if (lPid <= 0 || lPid == long(getpid())) continue;
        // ESRCH: no such process. EPERM means one runs (another user's).
        if (kill(pid_t(lPid), 0) != 0 && errno == ESRCH) aStale.emplace_back(pEntry->d_name);
    }
    closedir(pDir);
    for (const std::string &sStale : aStale) {
        struct stat st;
        if (fstatat(lDirFd, sStale.c_str(), &st, AT_SYMLINK_NOFOLLOW) == 0 && S_ISREG(st.st_mode))
            unlinkat(lDirFd, sStale.c_str(), 0);
    }
}

int SafeFile_WriteAt(int lDirFd, const char *pName, const uint8_t *pData, size_t lBytes,
                     int *pLockedFd, SafeFileTarget eTarget) {
    if (pLockedFd != nullptr) *pLockedFd = -1;
    if (pName == nullptr || pName[0] == 0 || strchr(pName, '/') != nullptr) return EINVAL;

    // A new file is created 0666 less the umask; an old one's bits are kept.
    // A file that must be new has no old one to take them from: whether the
    // name is free is the final step's answer alone.
    bool bKeepMode = false;
    unsigned lMode = 0;
    if (eTarget == kSafeFileReplace) {
        if (const int lError = SafeFile_OldMode(lDirFd, pName, &bKeepMode, &lMode)) return lError;
    }

    std::string sTemporary;
    const int lFd = SafeFile_CreateTemporary(lDirFd, pName, &sTemporary);
    if (lFd < 0) return errno;
    int lError = SafeFile_WriteAll(lFd, pData, lBytes);
    if (lError == 0 && bKeepMode && fchmod(lFd, mode_t(lMode)) != 0) lError = errno;
    if (lError == 0 && fsync(lFd) != 0) lError = errno;
    // The lock is taken on the new file before it gets the name; without a
    // lock to hand back, the file is closed first, since a close can report
    // a failed write too.
    bool bOpen = true;
    if (lError == 0 && pLockedFd != nullptr) lError = SafeFile_TryLock(lFd);
    if (pLockedFd == nullptr) {
        bOpen = false;
        if (close(lFd) != 0 && lError == 0) lError = errno;
    }
    if (lError == 0) {
        lError = eTarget == kSafeFileReplace
                     ? (renameat(lDirFd, sTemporary.c_str(), lDirFd, pName) == 0 ? 0 : errno)
                     : SafeFile_TakeNewName(lDirFd, sTemporary.c_str(), pName);
    }
    if (lError != 0) {
        unlinkat(lDirFd, sTemporary.c_str(), 0);
        if (bOpen) close(lFd);
        return lError;
    }
    // The rename itself reaches the disk with the directory.
    fsync(lDirFd);
    if (pLockedFd != nullptr) *pLockedFd = lFd;
    return 0;
}

int SafeFile_Write(const char *pPath, const uint8_t *pData, size_t lBytes, int *pLockedFd) {
    if (pLockedFd != nullptr) *pLockedFd = -1;
    std::string sName;
    const int lDirFd = SafeFile_OpenFolderOf(pPath, &sName);
    if (lDirFd < 0) return errno;
    const int lError = SafeFile_WriteAt(lDirFd, sName.c_str(), pData, lBytes, pLockedFd);
    close(lDirFd);
    return lError;
}

int SafeFile_Begin(const char *pPath, SafeFileStream *pStream) {
    *pStream = SafeFileStream{};
    std::string sName;
    const int lDirFd = SafeFile_OpenFolderOf(pPath, &sName);
    if (lDirFd < 0) return errno;
    if (sName.empty()) {
        close(lDirFd);
        return EINVAL;
    }
    bool bKeepMode = false;
    unsigned lMode = 0;
    if (const int lError = SafeFile_OldMode(lDirFd, sName.c_str(), &bKeepMode, &lMode)) {
        close(lDirFd);
        return lError;
    }
    std::string sTemporary;
    const int lFd = SafeFile_CreateTemporary(lDirFd, sName.c_str(), &sTemporary);
    if (lFd < 0) {
        const int lError = errno;
        close(lDirFd);
        return lError;
    }
    pStream->lDirFd = lDirFd;
    pStream->lFd = lFd;
    pStream->sName = sName;
    pStream->sTemporary = sTemporary;
    pStream->bKeepMode = bKeepMode;
    pStream->lMode = lMode;
    return 0;
}

int SafeFile_Commit(SafeFileStream *pStream) {
    if (pStream->lFd < 0) return EBADF;
    int lError = 0;
    if (pStream->bKeepMode && fchmod(pStream->lFd, mode_t(pStream->lMode)) != 0) lError = errno;
    if (lError == 0 && fsync(pStream->lFd) != 0) lError = errno;
    if (close(pStream->lFd) != 0 && lError == 0) lError = errno;
    pStream->lFd = -1;
    if (lError == 0 && renameat(pStream->lDirFd, pStream->sTemporary.c_str(), pStream->lDirFd,
                                pStream->sName.c_str()) != 0)
        lError = errno;
    if (lError != 0) {
        unlinkat(pStream->lDirFd, pStream->sTemporary.c_str(), 0);
    } else {
        fsync(pStream->lDirFd);
    }
    close(pStream->lDirFd);
    *pStream = SafeFileStream{};
    return lError;
}

void SafeFile_Abandon(SafeFileStream *pStream) {
    if (pStream->lFd >= 0) close(pStream->lFd);
    if (pStream->lDirFd >= 0) {
        if (!pStream->sTemporary.empty()) unlinkat(pStream->lDirFd, pStream->sTemporary.c_str(), 0);
        close(pStream->lDirFd);
    }
    *pStream = SafeFileStream{};
}

int SafeFile_TryLock(int lFd) {
    for (;;) {
        if (flock(lFd, LOCK_EX | LOCK_NB) == 0) return 0;
        if (errno != EINTR) return errno == EAGAIN ? EWOULDBLOCK : errno;
    }
}

bool operator==(const SafeFileIdentity &a, const SafeFileIdentity &b) {
    return a.llDevice == b.llDevice && a.llInode == b.llInode && a.llSize == b.llSize &&
           a.llModifiedSeconds == b.llModifiedSeconds &&
           a.llModifiedNanoseconds == b.llModifiedNanoseconds;
}

namespace {
void SafeFile_FromStat(const struct stat &st, SafeFileIdentity *pIdentity) {
    pIdentity->llDevice = uint64_t(st.st_dev);
    pIdentity->llInode = uint64_t(st.st_ino);
    pIdentity->llSize = uint64_t(st.st_size);
    pIdentity->llModifiedSeconds = int64_t(st.st_mtim.tv_sec);
    pIdentity->llModifiedNanoseconds = int64_t(st.st_mtim.tv_nsec);
}
}  // namespace

int SafeFile_Identify(int lFd, SafeFileIdentity *pIdentity) {
    struct stat st;
    if (fstat(lFd, &st) != 0) return errno;
    SafeFile_FromStat(st, pIdentity);
    return 0;
}

int SafeFile_IdentifyAt(int lDirFd, const char *pName, SafeFileIdentity *pIdentity) {
    struct stat st;
    if (fstatat(lDirFd, pName, &st, AT_SYMLINK_NOFOLLOW) != 0) return errno;
    SafeFile_FromStat(st, pIdentity);
    return 0;
}

int SafeFile_WriteBeside(const char *pPath, const uint8_t *pData, size_t lBytes,
                         std::string *pWritten) {
    std::string sName;
    const int lDirFd = SafeFile_OpenFolderOf(pPath, &sName);
    if (lDirFd < 0) return errno;
    const std::string sPath = pPath;
    const std::string sFolderPart = sPath.substr(0, sPath.size() - sName.size());
    const size_t lDot = sName.rfind('.');
    const bool bExtension = lDot != std::string::npos && lDot > 0;
    const std::string sStem = bExtension ? sName.substr(0, lDot) : sName;
    const std::string sExtension = bExtension ? sName.substr(lDot) : "";
    // Written whole as every file is (temporary file, flush, then the name
    // taken only while it is free), so a killed writer leaves no torn copy.
    int lError = EEXIST;
    for (int n = 1; n <= kBesideNameTries && lError == EEXIST; n++) {
        const std::string sNew = sStem + ".korvex-" + std::to_string(n) + sExtension;
        struct stat st;
        if (fstatat(lDirFd, sNew.c_str(), &st, AT_SYMLINK_NOFOLLOW) == 0) continue;
        lError = SafeFile_WriteAt(lDirFd, sNew.c_str(), pData, lBytes, nullptr, kSafeFileNewOnly);
        if (lError == 0) *pWritten = sFolderPart + sNew;
    }
    close(lDirFd);
    return lError;
}
