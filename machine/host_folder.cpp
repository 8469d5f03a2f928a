// A host folder seen as a disk of DOS files (see host_folder.h).
#include "machine/host_folder.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

#include "machine/dos2.h"

namespace {

// Any one of the three bits counts: mode 0644 is writable, 0444 is locked.
constexpr mode_t kAnyWrite = S_IWUSR | S_IWGRP | S_IWOTH;

bool PlainName(const std::string &s) {
    return !s.empty() && s != "." && s != ".." && s.find('/') == std::string::npos;
}

}  // namespace

// Twelve characters is the longest form, 8 + "." + 3. aName is written only on success, so a false
// return leaves it as it was.
bool HostName_ToDos(const char *pHostName, uint8_t aName[11]) {
    const size_t lLength = strlen(pHostName);
    if (lLength == 0 || lLength > 12) return false;
    uint8_t aUpper[12];
    for (size_t i = 0; i < lLength; i++) {
        const char c = pHostName[i];
        if (c == ' ') return false;  // DOS names end at a space; host names keep it
        aUpper[i] = uint8_t(c >= 'a' && c <= 'z' ? c - 'a' + 'A' : c);
    }
    // A trailing "." (an empty extension) has no DOS form of its own.
    if (aUpper[lLength - 1] == '.') return false;
    Dos2Name name;
    size_t lUsed = 0;
    if (Dos2_ParseName(aUpper, lLength, false, &name, &lUsed) != kDos2Ok) return false;
    // The parser must have used the whole name; otherwise a host name with leftover text would
    // pass under the DOS name of its beginning.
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
    // The mode bits are tested separately because the access check below succeeds for root even on
    // a folder of mode 0555.
    if (fstat(lDirFd, &st) != 0 || !(st.st_mode & kAnyWrite)) return false;
    // Changing a folder's entries takes search permission as well as write permission.
    return faccessat(lDirFd, ".", W_OK | X_OK, 0) == 0;
}

// A failure to open the listing gives an empty list, the same as a folder without matching files.
std::vector<HostFolderFile> HostFolder_List(int lDirFd) {
    std::vector<HostFolderFile> aFiles;
    // closedir closes the descriptor given to fdopendir, so it gets a duplicate and the caller's
    // lDirFd stays open.
    const int lCopy = dup(lDirFd);
    if (lCopy < 0) return aFiles;
    DIR *pDir = fdopendir(lCopy);
    if (pDir == nullptr) {
        close(lCopy);
        return aFiles;
    }
    // The duplicate shares its read position with lDirFd; without the rewind a second listing
    // would start where the last one ended.
    rewinddir(pDir);
    while (const dirent *pEntry = readdir(pDir)) {
        HostFolderFile file;
        if (!HostName_ToDos(pEntry->d_name, file.aName)) continue;
        struct stat st;
        if (fstatat(lDirFd, pEntry->d_name, &st, AT_SYMLINK_NOFOLLOW) != 0) continue;
        if (!S_ISREG(st.st_mode)) continue;
        file.sHostName = pEntry->d_name;
        file.llBytes = uint64_t(st.st_size);
        file.bLocked = !(st.st_mode & kAnyWrite);
        aFiles.push_back(file);
    }
    closedir(pDir);
    // Ties on the DOS name fall back to the host name's bytes: "ATR8.TGI" sorts before "atr8.tgi"
    // ('A' is $41, 'a' is $61).
    std::sort(aFiles.begin(), aFiles.end(), [](const HostFolderFile &a, const HostFolderFile &b) {
        const int l = memcmp(a.aName, b.aName, 11);
        return l != 0 ? l < 0 : a.sHostName < b.sHostName;
    });
    // unique drops only adjacent duplicates and keeps the first, so it relies on the sort above.
    aFiles.erase(std::unique(aFiles.begin(), aFiles.end(),
                             [](const HostFolderFile &a, const HostFolderFile &b) {
                                 return memcmp(a.aName, b.aName, 11) == 0;
                             }),
                 aFiles.end());
    return aFiles;
}

int HostFolder_ReadFile(int lDirFd, const std::string &sHostName, std::vector<uint8_t> *pData) {
    pData->clear();
    if (!PlainName(sHostName)) return EINVAL;
    // Looked at before opening: opening a device can already do something.
    struct stat before;
    if (fstatat(lDirFd, sHostName.c_str(), &before, AT_SYMLINK_NOFOLLOW) != 0) return errno;
    if (S_ISLNK(before.st_mode)) return ELOOP;
    if (!S_ISREG(before.st_mode)) return ENODEV;
    // The entry may be replaced after the check above, so the open itself refuses links and does
    // not wait on a FIFO, and fstat then repeats the checks on what was really opened.
    const int lFd =
        openat(lDirFd, sHostName.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
    if (lFd < 0) return errno;
    struct stat st;
    int lError = 0;
    if (fstat(lFd, &st) != 0) {
        lError = errno;
    } else if (!S_ISREG(st.st_mode)) {
        lError = ENODEV;
    } else if (uint64_t(st.st_size) > kHostFolderMaxFileBytes) {
        lError = EFBIG;
    }
    if (lError == 0) {
        // The size is fixed here, within the limit; bytes appended to the file later are not read.
        pData->resize(size_t(st.st_size));
        size_t lDone = 0;
        while (lDone < pData->size()) {
            const ssize_t n = read(lFd, pData->data() + lDone, pData->size() - lDone);
            if (n < 0 && errno == EINTR) continue;
            if (n < 0) {
                lError = errno;
                break;
            }
            if (n == 0) break;  // shorter than it was: what is there
            lDone += size_t(n);
        }
        pData->resize(lDone);
    }
    close(lFd);
    // A read that fails midway hands out no partial data.
    if (lError) pData->clear();
    return lError;
}
