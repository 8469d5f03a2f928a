// A host folder seen as a disk of DOS files (see host_folder.h).
#include "media/host_folder.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

#include "media/dos2.h"

namespace {

constexpr mode_t kAnyWrite = S_IWUSR | S_IWGRP | S_IWOTH;

// Guards the two functions that take a host name from a caller. A "/" or ".." would let the *at()
// calls below step outside the folder, and "." would name the folder itself.
bool PlainName(const std::string &s) {
    return !s.empty() && s != "." && s != ".." && s.find('/') == std::string::npos;
}

}  // namespace

bool HostName_ToDos(const char *pHostName, uint8_t aName[11]) {
    const size_t lLength = strlen(pHostName);
    // The longest 8.3 name is 8 + 1 + 3 = 12 characters, so this test also keeps the loop inside
    // aUpper.
    if (lLength == 0 || lLength > 12) return false;
    uint8_t aUpper[12];
    for (size_t i = 0; i < lLength; i++) {
        const char c = pHostName[i];
        if (c == ' ') return false;  // DOS names end at a space; host names keep it
        // Folds ASCII letters only, whatever the locale; other bytes go unchanged to
        // Dos2_ParseName, which decides on them.
        aUpper[i] = uint8_t(c >= 'a' && c <= 'z' ? c - 'a' + 'A' : c);
    }
    // A trailing "." (an empty extension) has no DOS form of its own.
    if (aUpper[lLength - 1] == '.') return false;
    Dos2Name name;
    size_t lUsed = 0;
    if (Dos2_ParseName(aUpper, lLength, false, &name, &lUsed, kFolderNameRule) != kDos2Ok)
        return false;
    // The parser may accept just the front of the text, so a name counts only when all of it was
    // used.
    if (lUsed != lLength) return false;
    memcpy(aName, name.aName, 11);
    return true;
}

std::string HostName_FromDos(const uint8_t aName[11]) {
    std::string s = Dos2_NameText(aName);
    for (char &c : s) {
        if (c >= 'A' && c <= 'Z') c = char(c - 'A' + 'a');
    }
    return s;
}

int HostFolder_Open(const char *pPath) { return open(pPath, O_RDONLY | O_DIRECTORY | O_CLOEXEC); }

bool HostFolder_Writable(int lDirFd) {
    struct stat st;
    // The mode bits are tested separately because root passes the access check even on a folder
    // with no write bit.
    if (fstat(lDirFd, &st) != 0 || !(st.st_mode & kAnyWrite)) return false;
    return faccessat(lDirFd, ".", W_OK | X_OK, 0) == 0;
}

std::vector<HostFolderFile> HostFolder_List(int lDirFd) {
    std::vector<HostFolderFile> aFiles;
    // closedir() closes the descriptor that fdopendir() took over, so a duplicate is given up and
    // lDirFd stays open for the caller.
    const int lCopy = dup(lDirFd);
    if (lCopy < 0) return aFiles;
    DIR *pDir = fdopendir(lCopy);
    if (pDir == nullptr) {
        close(lCopy);
        return aFiles;
    }
    // A duplicate shares its read position with lDirFd. Without the rewind, a second listing would
    // start where the previous one ended and find nothing.
    rewinddir(pDir);
    while (const dirent *pEntry = readdir(pDir)) {
        HostFolderFile file;
        if (!HostName_ToDos(pEntry->d_name, file.aName)) continue;
        struct stat st;
        // Not following links makes a link fail the regular-file test below. An entry deleted
        // since readdir() is skipped.
        if (fstatat(lDirFd, pEntry->d_name, &st, AT_SYMLINK_NOFOLLOW) != 0) continue;
        if (!S_ISREG(st.st_mode)) continue;
        file.sHostName = pEntry->d_name;
        file.llBytes = uint64_t(st.st_size);
        file.bLocked = !(st.st_mode & kAnyWrite);
        file.bShared = st.st_nlink > 1;
        file.bAmbiguous = false;
        aFiles.push_back(file);
    }
    closedir(pDir);
    std::sort(aFiles.begin(), aFiles.end(), [](const HostFolderFile &a, const HostFolderFile &b) {
        // The host name breaks ties, which settles the entry that survives: "GAME.DAT" sorts
        // before "game.dat", as 'G' is 0x47 and 'g' 0x67.
        const int l = memcmp(a.aName, b.aName, 11);
        return l != 0 ? l < 0 : a.sHostName < b.sHostName;
    });
    // Names sorted together: each run of one DOS name but the first is
    // marked on the first, which stays.
    for (size_t i = 1; i < aFiles.size(); i++) {
        if (memcmp(aFiles[i].aName, aFiles[i - 1].aName, 11) == 0) {
            aFiles[i].bAmbiguous = aFiles[i - 1].bAmbiguous = true;
        }
    }
    // Keeps the first of each run. This must follow the marking, since afterwards no duplicates
    // are left to detect.
    aFiles.erase(std::unique(aFiles.begin(), aFiles.end(),
                             [](const HostFolderFile &a, const HostFolderFile &b) {
                                 return memcmp(a.aName, b.aName, 11) == 0;
                             }),
                 aFiles.end());
    return aFiles;
}

namespace {

// Opens a regular file of the folder for reading: the descriptor, or -1
// with *pError set (see HostFolder_ReadFile).
int HostFolder_OpenRegular(int lDirFd, const std::string &sHostName, int *pError) {
    *pError = 0;
    if (!PlainName(sHostName)) {
        *pError = EINVAL;
        return -1;
    }
    // Looked at before opening: opening a device can already do something.
    struct stat before;
    if (fstatat(lDirFd, sHostName.c_str(), &before, AT_SYMLINK_NOFOLLOW) != 0) {
        *pError = errno;
        return -1;
    }
    if (S_ISLNK(before.st_mode) || !S_ISREG(before.st_mode)) {
        *pError = S_ISLNK(before.st_mode) ? ELOOP : ENODEV;
        return -1;
    }
    // The name may have changed hands since fstatat(): O_NOFOLLOW fails on a link put there, and
    // O_NONBLOCK keeps a FIFO from waiting for a writer.
    const int lFd =
        openat(lDirFd, sHostName.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
    if (lFd < 0) {
        *pError = errno;
        return -1;
    }
    // Repeats the type check on the descriptor, which stays with the opened file whatever happens
    // to its name.
    struct stat st;
    if (fstat(lFd, &st) != 0) {
        *pError = errno;
    } else if (!S_ISREG(st.st_mode)) {
        *pError = ENODEV;
    } else if (uint64_t(st.st_size) > kHostFolderMaxFileBytes) {
        *pError = EFBIG;
    }
    if (*pError != 0) {
        close(lFd);
        return -1;
    }
    return lFd;
}

// The whole open file, from its start.
int HostFolder_ReadAll(int lFd, std::vector<uint8_t> *pData) {
    struct stat st;
    if (fstat(lFd, &st) != 0) return errno;
    // Checked again because the file can grow after it was opened. Exactly 16 777 216 bytes still
    // passes.
    if (uint64_t(st.st_size) > kHostFolderMaxFileBytes) return EFBIG;
    pData->resize(size_t(st.st_size));
    size_t lDone = 0;
    while (lDone < pData->size()) {
        // Reads at explicit offsets, so the descriptor's own position neither matters nor moves.
        // Bytes appended after fstat() are not picked up.
        const ssize_t n = pread(lFd, pData->data() + lDone, pData->size() - lDone, off_t(lDone));
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) {
            pData->clear();
            return errno;
        }
        if (n == 0) break;  // shorter than it was: what is there
        lDone += size_t(n);
    }
    pData->resize(lDone);
    return 0;
}

}  // namespace

int HostFolder_ReadFile(int lDirFd, const std::string &sHostName, std::vector<uint8_t> *pData) {
    pData->clear();
    int lError;
    const int lFd = HostFolder_OpenRegular(lDirFd, sHostName, &lError);
    if (lFd < 0) return lError;
    lError = HostFolder_ReadAll(lFd, pData);
    close(lFd);
    return lError;
}

// Each step runs only if those before it succeeded, and *pLockFd stays -1 until all have. On
// failure the caller has nothing to close.
int HostFolder_TakeFile(int lDirFd, const std::string &sHostName, std::vector<uint8_t> *pData,
                        int *pLockFd, SafeFileIdentity *pIdentity) {
    *pLockFd = -1;
    if (pData) pData->clear();
    int lError;
    const int lFd = HostFolder_OpenRegular(lDirFd, sHostName, &lError);
    if (lFd < 0) return lError;
    struct stat st;
    if (fstat(lFd, &st) != 0) {
        lError = errno;
    } else if (st.st_nlink > 1) {
        // Tested before locking, so a file with several links is refused without its lock being
        // touched.
        lError = EMLINK;
    } else {
        lError = SafeFile_TryLock(lFd);
    }
    // Read after the lock: what a writer that holds it left.
    if (lError == 0 && pData) lError = HostFolder_ReadAll(lFd, pData);
    if (lError == 0) lError = SafeFile_Identify(lFd, pIdentity);
    if (lError != 0) {
        if (pData) pData->clear();
        // Also gives up the lock if it was already obtained, as this is its only descriptor here.
        close(lFd);
        return lError;
    }
    *pLockFd = lFd;
    return 0;
}
