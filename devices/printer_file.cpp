// The printer's host file (see printer_file.h).
#include "devices/printer_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <vector>

#include "chips/atari_state.h"
#include "media/input_file.h"
#include "media/safe_file.h"

// Each record becomes one append and one flush on a descriptor held in the bus's pPrinter. Attach
// makes its checks on a local descriptor and replaces the bus's record only once they have passed,
// so a refused file leaves an earlier printer in place. Print cuts the record at its end of line
// and writes it; the first failure sets bFailed, which stops later prints and is what Lost
// reports. Close nulls the pointer, so calling it again, or with no bus or printer, does nothing.
struct AtariPrinter {
    int lFd = -1;
    std::string sShown;    // the name as the user gave it, for messages
    bool bFailed = false;  // a write failed: nothing more is printed
};

namespace {

constexpr uint8_t kAtasciiEol = 0x9B;

// The text of a record: up to its end of line, which becomes a newline.
std::vector<uint8_t> Printer_Text(const uint8_t *pRecord, uint32_t lBytes) {
    // The bytes $41 $42 $9B $20 become "AB" and a newline; an empty record gives an empty vector.
    std::vector<uint8_t> aText;
    for (uint32_t i = 0; i < lBytes; i++) {
        if (pRecord[i] == kAtasciiEol) {
            aText.push_back('\n');
            break;
        }
        aText.push_back(pRecord[i]);
    }
    return aText;
}

bool Printer_WriteAll(int lFd, const uint8_t *p, size_t lBytes) {
    while (lBytes > 0) {
        // write may take only part of the bytes, so the loop goes on from where it stopped; an
        // interrupted call is repeated.
        const ssize_t l = write(lFd, p, lBytes);
        if (l < 0 && errno == EINTR) continue;
        if (l <= 0) return false;
        p += l;
        lBytes -= size_t(l);
    }
    return fdatasync(lFd) == 0;
}

}  // namespace

bool AtariPrinter_Attach(_6502_Context *pContext, const char *pPath, std::string *pError) {
    AtariSerialBus *pBus = pContext->pAtari->pBus;
    const std::string sName = Atari_QuoteForMessage(pPath);
    if (!pBus) {
        *pError = sName + ": the printer needs the full machine (-x)";
        return false;
    }
    struct stat st;
    if (stat(pPath, &st) == 0 && !S_ISREG(st.st_mode)) {
        *pError = sName + ": is not a regular file, so the printer does not print into it";
        return false;
    }
    // O_NONBLOCK: a FIFO put there meanwhile is refused below rather than
    // waited on.
    const int lFd =
        open(pPath, O_WRONLY | O_APPEND | O_CREAT | O_NONBLOCK | O_CLOEXEC | O_NOCTTY, 0644);
    if (lFd < 0) {
        *pError = sName + ": cannot be opened for printing (" + strerror(errno) + ")";
        return false;
    }
    // Asked again of the descriptor itself, since the name may have come to mean another file
    // after the stat above.
    if (fstat(lFd, &st) != 0 || !S_ISREG(st.st_mode)) {
        close(lFd);
        *pError = sName + ": is not a regular file, so the printer does not print into it";
        return false;
    }
    const int lLock = SafeFile_TryLock(lFd);
    if (lLock != 0) {
        close(lFd);
        *pError = sName + (lLock == EWOULDBLOCK
                               ? ": another program is printing into it (it holds the lock)"
                               : std::string(": cannot be locked (") + strerror(lLock) + ")");
        return false;
    }
    // F_SETFL replaces the status flags: O_NONBLOCK goes, and O_APPEND must be repeated or the
    // printing would start over the file's old text.
    fcntl(lFd, F_SETFL, O_WRONLY | O_APPEND);
    // The old printer goes only now, when nothing after this can refuse the new file.
    AtariPrinter_Close(pContext);
    pBus->pPrinter = new AtariPrinter;
    pBus->pPrinter->lFd = lFd;
    pBus->pPrinter->sShown = pPath;
    return true;
}

bool AtariPrinter_Print(_6502_Context *pContext, const uint8_t *pRecord, uint32_t lBytes) {
    const AtariSerialBus *pBus = pContext->pAtari->pBus;
    AtariPrinter *pPrinter = pBus ? pBus->pPrinter : nullptr;
    if (!pPrinter || pPrinter->bFailed) return false;
    const std::vector<uint8_t> aText = Printer_Text(pRecord, lBytes);
    if (Printer_WriteAll(pPrinter->lFd, aText.data(), aText.size())) return true;
    _6502_Log(k6502LogError,
              "%s: the printer's output was not written (%s); nothing more is printed\n",
              Atari_QuoteForMessage(pPrinter->sShown).c_str(), strerror(errno));
    pPrinter->bFailed = true;
    return false;
}

bool AtariPrinter_Lost(const _6502_Context *pContext) {
    const AtariSerialBus *pBus = pContext->pAtari->pBus;
    return pBus && pBus->pPrinter && pBus->pPrinter->bFailed;
}

void AtariPrinter_Close(_6502_Context *pContext) {
    AtariSerialBus *pBus = pContext->pAtari->pBus;
    if (!pBus || !pBus->pPrinter) return;
    close(pBus->pPrinter->lFd);
    delete pBus->pPrinter;
    pBus->pPrinter = nullptr;
}
