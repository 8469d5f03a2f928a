// Bounded, non-blocking reading of user-named files (see input_file.h).
#include "media/input_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

namespace {

constexpr size_t kMessageTextMax = 60;
constexpr size_t kMessageHead = 28;  // kept from the start of a cut text
constexpr size_t kMessageTail = 29;  // and from its end (a path's file name)

std::string Atari_DescribeError(int lErrno) {
    return std::string("cannot be read: ") + strerror(lErrno);
}

}  // namespace

AtariInputFileResult Atari_ReadInputFile(const char *pPath, uint64_t llLimit, bool bEmptyIsError,
                                         std::vector<uint8_t> *pBytes, std::string *pError,
                                         int *pFd) {
    pBytes->clear();
    if (pFd) *pFd = -1;
    // O_NONBLOCK: opening a FIFO without a writer, or a device, must not wait.
    const int lFd = open(pPath, O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    if (lFd < 0) {
        if (errno == ENOENT || errno == ENOTDIR) return kInputFileMissing;
        *pError = Atari_DescribeError(errno);
        return kInputFileRefused;
    }
    struct stat info;
    if (fstat(lFd, &info) != 0) {
        *pError = Atari_DescribeError(errno);
        close(lFd);
        return kInputFileRefused;
    }
    if (!S_ISREG(info.st_mode)) {
        *pError = S_ISDIR(info.st_mode)    ? "is a directory, not a file"
                  : S_ISFIFO(info.st_mode) ? "is a FIFO, not a regular file"
                                           : "is a device, not a regular file";
        close(lFd);
        return kInputFileRefused;
    }
    if (uint64_t(info.st_size) > llLimit) {
        *pError = "is " + std::to_string(uint64_t(info.st_size)) + " bytes, over the limit of " +
                  std::to_string(llLimit) + " bytes";
        close(lFd);
        return kInputFileRefused;
    }
    // The size read may differ from st_size when the file changes meanwhile;
    // what counts is what read() hands out, never more than the limit.
    pBytes->resize(size_t(info.st_size));
    size_t lDone = 0;
    for (;;) {
        if (lDone == pBytes->size()) {
            if (lDone >= llLimit) break;
            pBytes->resize(std::min<size_t>(size_t(llLimit), lDone + 65536));
        }
        const ssize_t lGot = read(lFd, pBytes->data() + lDone, pBytes->size() - lDone);
        if (lGot < 0) {
            if (errno == EINTR) continue;
            *pError = Atari_DescribeError(errno);
            close(lFd);
            pBytes->clear();
            return kInputFileRefused;
        }
        if (lGot == 0) break;
        lDone += size_t(lGot);
    }
    pBytes->resize(lDone);
    if (lDone == 0 && bEmptyIsError) {
        close(lFd);
        *pError = "is empty";
        return kInputFileRefused;
    }
    if (pFd) {
        *pFd = lFd;
    } else {
        close(lFd);
    }
    return kInputFileRead;
}

std::string Atari_QuoteForMessage(const std::string &sText) {
    std::string s = sText;
    if (s.size() > kMessageTextMax) {
        s = s.substr(0, kMessageHead) + "..." + s.substr(s.size() - kMessageTail);
    }
    for (char &c : s) {
        if (static_cast<unsigned char>(c) < 0x20 || c == 0x7F) c = '?';
    }
    return s;
}
