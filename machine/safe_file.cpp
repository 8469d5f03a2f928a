// Whole-file replacement: temporary file, flush, rename (see safe_file.h).
#include "machine/safe_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <string>

namespace {

constexpr int kTemporaryNameTries = 100;

// Creates an unused temporary name beside pName; returns its descriptor
// (or -1 with errno set) and the name in sTemporary.
int SafeFile_CreateTemporary(int lDirFd, const char *pName, std::string *pTemporary) {
    static unsigned long s_lCounter = 0;
    for (int i = 0; i < kTemporaryNameTries; i++) {
        char aSuffix[48];
        // The counter grows with each try, so a retry gets a new name: for "a.atr" in process 321,
        // the first one is ".a.atr.321.1.5f.tmp" when the time mix comes to 5f.
        snprintf(aSuffix, sizeof aSuffix, ".%ld.%lu.%lx.tmp", long(getpid()), ++s_lCounter,
                 (unsigned long)(time(nullptr)) ^ (unsigned long)(clock()));
        *pTemporary = std::string(".") + pName + aSuffix;
        // O_EXCL refuses a name that exists, even as a link, so no other file is opened and
        // overwritten here.
        const int lFd = openat(lDirFd, pTemporary->c_str(),
                               O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0666);
        // Just EEXIST is worth another name; other failures go back at once with errno as openat
        // left it.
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
        // No progress without an error would keep this loop running forever, so it counts as an
        // I/O error.
        if (lDone == 0) return EIO;
        pData += lDone;
        lBytes -= size_t(lDone);
    }
    return 0;
}

}  // namespace

int SafeFile_WriteAt(int lDirFd, const char *pName, const uint8_t *pData, size_t lBytes) {
    if (pName == nullptr || pName[0] == 0 || strchr(pName, '/') != nullptr) return EINVAL;

    // A new file is created 0666 less the umask; an old one's bits are kept.
    bool bKeepMode = false;
    mode_t lMode = 0;
    struct stat old;
    // A link is looked at itself, not its target: it is no regular file, so bKeepMode stays false
    // and the new file gets the default bits.
    if (fstatat(lDirFd, pName, &old, AT_SYMLINK_NOFOLLOW) == 0) {
        if (S_ISDIR(old.st_mode)) return EISDIR;
        bKeepMode = S_ISREG(old.st_mode);
        lMode = old.st_mode & 07777;
    } else if (errno != ENOENT) {
        return errno;
    }

    std::string sTemporary;
    const int lFd = SafeFile_CreateTemporary(lDirFd, pName, &sTemporary);
    if (lFd < 0) return errno;
    int lError = SafeFile_WriteAll(lFd, pData, lBytes);
    // fchmod ignores the umask, which openat applied, and comes after the writes because these can
    // clear set-user-ID bits.
    if (lError == 0 && bKeepMode && fchmod(lFd, lMode) != 0) lError = errno;
    if (lError == 0 && fsync(lFd) != 0) lError = errno;
    // The descriptor is closed after a failure too, but an earlier error is the one reported.
    if (close(lFd) != 0 && lError == 0) lError = errno;
    if (lError == 0 && renameat(lDirFd, sTemporary.c_str(), lDirFd, pName) != 0) lError = errno;
    if (lError != 0) {
        unlinkat(lDirFd, sTemporary.c_str(), 0);
        return lError;
    }
    // The rename itself reaches the disk with the directory.
    fsync(lDirFd);
    return 0;
}

int SafeFile_Write(const char *pPath, const uint8_t *pData, size_t lBytes) {
    if (pPath == nullptr || pPath[0] == 0) return EINVAL;
    const std::string sPath = pPath;
    const size_t lSlash = sPath.rfind('/');
    const std::string sDir = lSlash == std::string::npos ? "."
                             : lSlash == 0               ? "/"
                                                         : sPath.substr(0, lSlash);
    // "d/a" gives folder "d", "/a" gives "/" and "a" gives "."; "d/" leaves an empty name, which
    // SafeFile_WriteAt refuses.
    const std::string sName = lSlash == std::string::npos ? sPath : sPath.substr(lSlash + 1);
    const int lDirFd = open(sDir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (lDirFd < 0) return errno;
    const int lError = SafeFile_WriteAt(lDirFd, sName.c_str(), pData, lBytes);
    close(lDirFd);
    return lError;
}
