// Outputs by what their names are (see output_file.h).
#include "media/output_file.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

namespace {

// The kernel's own limit on the links one name may pass through.
constexpr int kMostLinks = 40;
constexpr size_t kCopyBytes = 64 * 1024;

bool Output_Fail(int lErrno, std::string *pWhy) {
    *pWhy = strerror(lErrno);
    return false;
}

// "a/b/c" -> "a/b/" (what a relative link in it is relative to), "c" -> "".
std::string Output_FolderPrefix(const std::string &sPath) {
    const size_t lSlash = sPath.rfind('/');
    return lSlash == std::string::npos ? std::string() : sPath.substr(0, lSlash + 1);
}

std::string Output_FolderOf(const std::string &sPath) {
    const std::string sPrefix = Output_FolderPrefix(sPath);
    return sPrefix.empty() ? std::string(".") : sPrefix;
}

// SIGPIPE held back while writing to a FIFO or socket, so that a reader
// that leaves gives EPIPE here instead of ending the process; a signal the
// writes raised is taken before the old mask comes back.
struct PipeSignalHold {
    sigset_t pipe;
    sigset_t old;
};

void Output_HoldPipeSignal(PipeSignalHold *pHold) {
    sigemptyset(&pHold->pipe);
    sigaddset(&pHold->pipe, SIGPIPE);
    pthread_sigmask(SIG_BLOCK, &pHold->pipe, &pHold->old);
}

void Output_ReleasePipeSignal(PipeSignalHold *pHold) {
    if (!sigismember(&pHold->old, SIGPIPE)) {
        const timespec zero = {0, 0};
        while (sigtimedwait(&pHold->pipe, nullptr, &zero) > 0) {}
    }
    pthread_sigmask(SIG_SETMASK, &pHold->old, nullptr);
}

// Every byte written, retrying short writes and interruptions; 0 or errno.
int Output_WriteAll(int lFd, const uint8_t *pData, size_t lBytes) {
    PipeSignalHold hold;
    Output_HoldPipeSignal(&hold);
    int lError = 0;
    while (lBytes > 0) {
        const ssize_t lDone = write(lFd, pData, lBytes);
        if (lDone < 0) {
            if (errno == EINTR) continue;
            lError = errno;
            break;
        }
        if (lDone == 0) {
            lError = EIO;
            break;
        }
        pData += lDone;
        lBytes -= size_t(lDone);
    }
    Output_ReleasePipeSignal(&hold);
    return lError;
}

// Opens a FIFO, character device or socket target for writing; -1 with
// *pWhy set.
int Output_OpenInPlace(int lDirFd, const OutputFileTarget &target, std::string *pWhy) {
    if (target.eKind == kOutputFileSocket) {
        // A socket's name goes to connect() whole; a name relative to a
        // folder descriptor goes through the process's view of it.
        std::string sName = target.sPath;
        if (lDirFd != AT_FDCWD && sName[0] != '/')
            sName = "/proc/self/fd/" + std::to_string(lDirFd) + "/" + sName;
        sockaddr_un address;
        memset(&address, 0, sizeof address);
        address.sun_family = AF_UNIX;
        if (sName.size() >= sizeof address.sun_path) {
            *pWhy = "a socket whose name is too long to connect to";
            return -1;
        }
        memcpy(address.sun_path, sName.c_str(), sName.size());
        const int lFd = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
        if (lFd < 0) return Output_Fail(errno, pWhy), -1;
        if (connect(lFd, reinterpret_cast<const sockaddr *>(&address), sizeof address) != 0) {
            const int lError = errno;
            close(lFd);
            *pWhy = std::string("a socket that takes no connection (") + strerror(lError) + ")";
            return -1;
        }
        return lFd;
    }
    // Non-blocking, so that a FIFO with no reader answers at once (ENXIO)
    // instead of waiting for one; the writes then wait as usual.
    const int lFd =
        openat(lDirFd, target.sPath.c_str(), O_WRONLY | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
    if (lFd < 0) {
        if (errno == ENXIO) {
            *pWhy = "a FIFO that no program reads";
        } else {
            Output_Fail(errno, pWhy);
        }
        return -1;
    }
    struct stat st;
    if (fstat(lFd, &st) != 0 || !(S_ISFIFO(st.st_mode) || S_ISCHR(st.st_mode))) {
        close(lFd);
        *pWhy = "was replaced by another kind of file meanwhile";
        return -1;
    }
    const int lFlags = fcntl(lFd, F_GETFL);
    if (lFlags < 0 || fcntl(lFd, F_SETFL, lFlags & ~O_NONBLOCK) != 0) {
        Output_Fail(errno, pWhy);
        close(lFd);
        return -1;
    }
    return lFd;
}

// Closes a written descriptor; a close can report a failed write too.
bool Output_Close(int lFd, int lError, std::string *pWhy) {
    if (close(lFd) != 0 && lError == 0 && errno != EINTR) lError = errno;
    if (lError != 0) return Output_Fail(lError, pWhy);
    return true;
}

// An unnamed file for a recording that goes to a FIFO, device or socket.
int Output_UnnamedTemporary() {
    const char *pFolder = getenv("TMPDIR");
    if (pFolder == nullptr || pFolder[0] == 0) pFolder = "/tmp";
    int lFd = open(pFolder, O_TMPFILE | O_RDWR | O_CLOEXEC, 0600);
    if (lFd >= 0 || (errno != EOPNOTSUPP && errno != EISDIR)) return lFd;
    // A file system without O_TMPFILE: a fresh name, removed at once.
    std::string sName = std::string(pFolder) + "/.korvex-XXXXXX";
    lFd = mkostemp(sName.data(), O_CLOEXEC);
    if (lFd >= 0) unlink(sName.c_str());
    return lFd;
}

}  // namespace

bool OutputFile_Resolve(int lDirFd, const char *pPath, OutputFileTarget *pTarget,
                        std::string *pWhy) {
    if (pPath == nullptr || pPath[0] == 0) {
        *pWhy = "no name given";
        return false;
    }
    std::string sPath = pPath;
    for (int lLinks = 0; lLinks <= kMostLinks; lLinks++) {
        struct stat st;
        if (fstatat(lDirFd, sPath.c_str(), &st, AT_SYMLINK_NOFOLLOW) != 0) {
            if (errno != ENOENT) return Output_Fail(errno, pWhy);
            if (lLinks > 0) {
                *pWhy = "a symbolic link to a missing file";
                return false;
            }
            if (sPath.back() == '/') return Output_Fail(EISDIR, pWhy);
            struct stat folder;
            if (fstatat(lDirFd, Output_FolderOf(sPath).c_str(), &folder, 0) != 0)
                return Output_Fail(errno, pWhy);
            if (!S_ISDIR(folder.st_mode)) return Output_Fail(ENOTDIR, pWhy);
            *pTarget = {kOutputFileWhole, sPath};
            return true;
        }
        if (S_ISLNK(st.st_mode)) {
            char aLink[4096];
            const ssize_t lLength = readlinkat(lDirFd, sPath.c_str(), aLink, sizeof aLink);
            if (lLength < 0) return Output_Fail(errno, pWhy);
            if (size_t(lLength) >= sizeof aLink || lLength == 0)
                return Output_Fail(ENAMETOOLONG, pWhy);
            const std::string sLink(aLink, size_t(lLength));
            sPath = sLink[0] == '/' ? sLink : Output_FolderPrefix(sPath) + sLink;
            continue;
        }
        if (S_ISREG(st.st_mode)) {
            *pTarget = {kOutputFileWhole, sPath};
            return true;
        }
        if (S_ISFIFO(st.st_mode) || S_ISCHR(st.st_mode)) {
            *pTarget = {kOutputFileInPlace, sPath};
            return true;
        }
        if (S_ISSOCK(st.st_mode)) {
            *pTarget = {kOutputFileSocket, sPath};
            return true;
        }
        *pWhy = S_ISDIR(st.st_mode) ? "a folder, not a file"
                : S_ISBLK(st.st_mode)
                    ? "a block device, which is never written (a disk would be overwritten)"
                    : "not a file that can be written";
        return false;
    }
    return Output_Fail(ELOOP, pWhy);
}

bool OutputFile_Check(const char *pPath, std::string *pWhy) {
    OutputFileTarget target;
    if (!OutputFile_Resolve(AT_FDCWD, pPath, &target, pWhy)) return false;
    // A file replaced whole needs its folder writable; one written in place
    // needs only itself.
    const std::string sCheck =
        target.eKind == kOutputFileWhole ? Output_FolderOf(target.sPath) : target.sPath;
    if (faccessat(AT_FDCWD, sCheck.c_str(), W_OK, AT_EACCESS) != 0) return Output_Fail(errno, pWhy);
    return true;
}

bool OutputFile_WriteAt(int lDirFd, const char *pPath, const uint8_t *pData, size_t lBytes,
                        std::string *pWhy) {
    OutputFileTarget target;
    if (!OutputFile_Resolve(lDirFd, pPath, &target, pWhy)) return false;
    if (target.eKind != kOutputFileWhole) {
        const int lFd = Output_OpenInPlace(lDirFd, target, pWhy);
        if (lFd < 0) return false;
        return Output_Close(lFd, Output_WriteAll(lFd, pData, lBytes), pWhy);
    }
    const std::string sFolder = Output_FolderOf(target.sPath);
    const size_t lSlash = target.sPath.rfind('/');
    const std::string sName =
        lSlash == std::string::npos ? target.sPath : target.sPath.substr(lSlash + 1);
    const int lFolderFd = openat(lDirFd, sFolder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (lFolderFd < 0) return Output_Fail(errno, pWhy);
    const int lError = SafeFile_WriteAt(lFolderFd, sName.c_str(), pData, lBytes);
    close(lFolderFd);
    if (lError != 0) return Output_Fail(lError, pWhy);
    return true;
}

bool OutputFile_Write(const char *pPath, const uint8_t *pData, size_t lBytes, std::string *pWhy) {
    return OutputFile_WriteAt(AT_FDCWD, pPath, pData, lBytes, pWhy);
}

bool OutputFile_Begin(const char *pPath, OutputFileStream *pStream, std::string *pWhy) {
    *pStream = OutputFileStream{};
    if (!OutputFile_Resolve(AT_FDCWD, pPath, &pStream->target, pWhy)) return false;
    if (pStream->target.eKind == kOutputFileWhole) {
        const int lError = SafeFile_Begin(pStream->target.sPath.c_str(), &pStream->whole);
        if (lError != 0) return Output_Fail(lError, pWhy);
        pStream->lFd = pStream->whole.lFd;
        return true;
    }
    // A FIFO's reader or a device sees nothing until the commit, but the
    // open is tried now, so that one that cannot be written is told at the
    // start.
    const int lProbe = Output_OpenInPlace(AT_FDCWD, pStream->target, pWhy);
    if (lProbe < 0) return false;
    close(lProbe);
    pStream->lFd = Output_UnnamedTemporary();
    if (pStream->lFd < 0) {
        *pWhy = std::string("no temporary file for the recording (") + strerror(errno) + ")";
        return false;
    }
    return true;
}

bool OutputFile_Commit(OutputFileStream *pStream, std::string *pWhy) {
    if (pStream->lFd < 0) return Output_Fail(EBADF, pWhy);
    if (pStream->target.eKind == kOutputFileWhole) {
        pStream->lFd = -1;
        const int lError = SafeFile_Commit(&pStream->whole);
        *pStream = OutputFileStream{};
        if (lError != 0) return Output_Fail(lError, pWhy);
        return true;
    }
    const int lSource = pStream->lFd;
    const OutputFileTarget target = pStream->target;
    *pStream = OutputFileStream{};
    if (lseek(lSource, 0, SEEK_SET) != 0) {
        Output_Fail(errno, pWhy);
        close(lSource);
        return false;
    }
    const int lFd = Output_OpenInPlace(AT_FDCWD, target, pWhy);
    if (lFd < 0) {
        close(lSource);
        return false;
    }
    int lError = 0;
    std::vector<uint8_t> aCopy(kCopyBytes);
    for (;;) {
        const ssize_t lRead = read(lSource, aCopy.data(), aCopy.size());
        if (lRead < 0 && errno == EINTR) continue;
        if (lRead < 0) lError = errno;
        if (lRead <= 0) break;
        lError = Output_WriteAll(lFd, aCopy.data(), size_t(lRead));
        if (lError != 0) break;
    }
    close(lSource);
    return Output_Close(lFd, lError, pWhy);
}

void OutputFile_Abandon(OutputFileStream *pStream) {
    if (pStream->target.eKind == kOutputFileWhole) {
        SafeFile_Abandon(&pStream->whole);
    } else if (pStream->lFd >= 0) {
        close(pStream->lFd);
    }
    *pStream = OutputFileStream{};
}
