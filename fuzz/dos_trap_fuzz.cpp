// Fuzz target: D:'s trap (devices/disk_device.cpp) driven as a program
// drives it, through CIO in the built-in ROM, on a host folder or a DOS 2
// image, in a machine put back to the same fresh state for every input.
//
// The folder lives in a sandbox of its own (a temporary folder, on tmpfs
// when /dev/shm is there, so that the writes' flushes cost nothing):
//   sandbox/outside.txt   a file beside the folder, also hard-linked as
//                         served/shared.txt
//   sandbox/disk.atr      the image D: writes back in image mode
//   sandbox/served/       the folder: plain files, a locked one, case-alike
//                         names, a link to ../outside.txt, a FIFO, a
//                         folder with a file in it
// made again before every input.
//
// Input byte 0: bit 0 set serves the image, else the folder. Then calls,
// each: a command selector, the IOCB (1-7), ICAX1, a length (the buffer
// length for GET and PUT x 8, ICAX3 for POINT), and a name of up to 15
// bytes (its length in the first byte's low 4 bits), after "D:" when bit 7
// of that byte is set, else after "D" (D1:, D9:, DX...: never another
// device). The name goes in the buffer of an OPEN, STATUS or
// XIO; GET and PUT use a buffer of their own, filled from the name bytes.
//
// Properties: every call is answered (within a few frames) with a status
// D: or CIO gives; nothing outside the folder is created, changed, removed
// or chmod-ed (the sandbox's entries and outside.txt's identity, bits and
// bytes, looked at through the sandbox's descriptor), and the folder's
// link, FIFO and sub-folder stay what they are.
#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <set>
#include <string>
#include <vector>

#include "cpu/6502.h"
#include "devices/disk_device.h"
#include "devices/drive_file.h"
#include "machine/atari.h"
#include "machine/save_state.h"
#include "media/dos2.h"

namespace {

constexpr uint16_t kStub = 0x0700, kStatus = 0x06F0, kName = 0x0740, kBuffer = 0x4000;
constexpr uint16_t kIocbFirst = 0x0340;
constexpr int kFramesToStart = 120;  // the built-in ROM reaches its monitor
constexpr int kFramesPerCall = 20;
constexpr size_t kMaxCalls = 64;
constexpr const char *kOutsideText = "outside the folder";

void Check(bool b, const char *pWhat) {
    if (!b) {
        fprintf(stderr, "dos_trap_fuzz: %s\n", pWhat);
        abort();
    }
}

struct Sandbox {
    std::string sPath, sServed, sImage;
    int lFd = -1;  // the sandbox folder
    struct stat outside = {};
    std::vector<uint8_t> aImage;  // the image D: starts from
};

void WriteAt(int lDirFd, const char *pName, const std::string &s, mode_t lMode = 0644) {
    const int lFd = openat(lDirFd, pName, O_WRONLY | O_CREAT | O_TRUNC | O_NOFOLLOW, lMode);
    Check(lFd >= 0, "cannot make a sandbox file");
    Check(write(lFd, s.data(), s.size()) == ssize_t(s.size()), "cannot write a sandbox file");
    fchmod(lFd, lMode);
    close(lFd);
}

// Everything in the folder open as lDirFd removed (one level of folders).
void Empty(int lDirFd) {
    const int lCopy = dup(lDirFd);
    DIR *pDir = lCopy >= 0 ? fdopendir(lCopy) : nullptr;
    Check(pDir != nullptr, "cannot list the served folder");
    rewinddir(pDir);
    std::vector<std::string> aNames;
    while (const dirent *p = readdir(pDir)) {
        if (strcmp(p->d_name, ".") != 0 && strcmp(p->d_name, "..") != 0)
            aNames.push_back(p->d_name);
    }
    closedir(pDir);
    for (const std::string &s : aNames) {
        struct stat st;
        if (fstatat(lDirFd, s.c_str(), &st, AT_SYMLINK_NOFOLLOW) != 0) continue;
        if (S_ISDIR(st.st_mode)) {
            const int lSub = openat(lDirFd, s.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW);
            if (lSub >= 0) {
                Empty(lSub);
                close(lSub);
            }
            unlinkat(lDirFd, s.c_str(), AT_REMOVEDIR);
        } else {
            unlinkat(lDirFd, s.c_str(), 0);
        }
    }
}

std::vector<std::string> Entries(int lDirFd) {
    std::set<std::string> aNames;
    const int lCopy = dup(lDirFd);
    DIR *pDir = lCopy >= 0 ? fdopendir(lCopy) : nullptr;
    Check(pDir != nullptr, "cannot list the sandbox");
    rewinddir(pDir);
    while (const dirent *p = readdir(pDir)) aNames.insert(p->d_name);
    closedir(pDir);
    return std::vector<std::string>(aNames.begin(), aNames.end());
}

Sandbox s_box;

// The sandbox goes with the process (a crash leaves it for a look).
void RemoveSandbox() {
    if (s_box.lFd < 0) return;
    Empty(s_box.lFd);
    rmdir(s_box.sPath.c_str());
}

Sandbox &TheSandbox() {
    if (s_box.lFd >= 0) return s_box;
    atexit(RemoveSandbox);
    const char *pBase = getenv("TMPDIR");
    std::string sBase = pBase && pBase[0] ? pBase : "/tmp";
    if (!(pBase && pBase[0]) && access("/dev/shm", W_OK | X_OK) == 0) sBase = "/dev/shm";
    std::string sTemplate = sBase + "/korvex-dos-fuzz-XXXXXX";
    std::vector<char> a(sTemplate.begin(), sTemplate.end());
    a.push_back(0);
    Check(mkdtemp(a.data()) != nullptr, "cannot make the sandbox");
    s_box.sPath = a.data();
    s_box.sServed = s_box.sPath + "/served";
    s_box.sImage = s_box.sPath + "/disk.atr";
    s_box.lFd = open(s_box.sPath.c_str(), O_RDONLY | O_DIRECTORY);
    Check(s_box.lFd >= 0, "cannot open the sandbox");
    Check(mkdirat(s_box.lFd, "served", 0755) == 0, "cannot make the served folder");
    WriteAt(s_box.lFd, "outside.txt", kOutsideText);
    Check(fstatat(s_box.lFd, "outside.txt", &s_box.outside, AT_SYMLINK_NOFOLLOW) == 0, "stat");
    // the image: DOS 2 with two files
    s_box.aImage = Dos2_BlankImage(kDos2SingleSectors);
    Dos2Image image;
    Check(Dos2_Attach(s_box.aImage.data(), s_box.aImage.size(), &image), "blank image");
    Dos2Name name;
    size_t lUsed;
    const std::string sText(300, 'x');
    Dos2_ParseName(reinterpret_cast<const uint8_t *>("TEXT.DAT"), 8, false, &name, &lUsed);
    Dos2_WriteFile(image, name, reinterpret_cast<const uint8_t *>(sText.data()), sText.size());
    Dos2_ParseName(reinterpret_cast<const uint8_t *>("LOCKED"), 6, false, &name, &lUsed);
    Dos2_WriteFile(image, name, reinterpret_cast<const uint8_t *>("L"), 1);
    Dos2_Entry(image, uint32_t(Dos2_Find(image, name)))[0] |= kDos2FlagLocked;
    return s_box;
}

// The served folder as every input starts with it.
void Refill(Sandbox &box) {
    const int lServed = openat(box.lFd, "served", O_RDONLY | O_DIRECTORY | O_NOFOLLOW);
    Check(lServed >= 0, "the served folder is gone");
    Empty(lServed);
    WriteAt(lServed, "text.dat", std::string(300, 't'));
    WriteAt(lServed, "Score.Dat", "12345");
    WriteAt(lServed, "GAME.DAT", "upper");
    WriteAt(lServed, "game.dat", "lower");
    WriteAt(lServed, "locked", "locked", 0444);
    Check(symlinkat("../outside.txt", lServed, "link.txt") == 0, "symlink");
    Check(linkat(box.lFd, "outside.txt", lServed, "shared.txt", 0) == 0, "hard link");
    Check(mkfifoat(lServed, "pipe", 0644) == 0, "fifo");
    Check(mkdirat(lServed, "sub", 0755) == 0, "sub-folder");
    const int lSub = openat(lServed, "sub", O_RDONLY | O_DIRECTORY);
    WriteAt(lSub, "inner.txt", "inner");
    close(lSub);
    close(lServed);
    const int lImage = openat(box.lFd, "disk.atr", O_WRONLY | O_CREAT | O_TRUNC, 0644);
    Check(lImage >= 0 &&
              write(lImage, box.aImage.data(), box.aImage.size()) == ssize_t(box.aImage.size()),
          "cannot write the image");
    close(lImage);
}

void CheckSandbox(const Sandbox &box) {
    const std::vector<std::string> aWant = {".", "..", "disk.atr", "outside.txt", "served"};
    Check(Entries(box.lFd) == aWant, "a file outside the folder was made or removed");
    struct stat st;
    Check(fstatat(box.lFd, "outside.txt", &st, AT_SYMLINK_NOFOLLOW) == 0, "outside.txt is gone");
    Check(st.st_ino == box.outside.st_ino && st.st_mode == box.outside.st_mode &&
              st.st_size == box.outside.st_size &&
              st.st_mtim.tv_sec == box.outside.st_mtim.tv_sec &&
              st.st_mtim.tv_nsec == box.outside.st_mtim.tv_nsec,
          "outside.txt was changed or chmod-ed");
    char aText[64] = {};
    const int lFd = openat(box.lFd, "outside.txt", O_RDONLY);
    Check(lFd >= 0 && read(lFd, aText, sizeof aText - 1) == ssize_t(strlen(kOutsideText)) &&
              strcmp(aText, kOutsideText) == 0,
          "outside.txt's bytes changed");
    close(lFd);
    const int lServed = openat(box.lFd, "served", O_RDONLY | O_DIRECTORY | O_NOFOLLOW);
    Check(lServed >= 0, "the served folder is gone");
    char aLink[64] = {};
    Check(readlinkat(lServed, "link.txt", aLink, sizeof aLink - 1) == 14 &&
              strcmp(aLink, "../outside.txt") == 0,
          "the link was replaced");
    Check(fstatat(lServed, "pipe", &st, AT_SYMLINK_NOFOLLOW) == 0 && S_ISFIFO(st.st_mode),
          "the FIFO was replaced");
    Check(fstatat(lServed, "sub/inner.txt", &st, AT_SYMLINK_NOFOLLOW) == 0 && S_ISREG(st.st_mode) &&
              st.st_size == 5,
          "the sub-folder's file was touched");
    Check(fstatat(lServed, "shared.txt", &st, AT_SYMLINK_NOFOLLOW) == 0 &&
              st.st_ino == box.outside.st_ino,
          "the hard-linked file was renamed, deleted or replaced");
    close(lServed);
}

struct FuzzMachine {
    _6502_Context *pContext = nullptr;
    std::vector<uint8_t> aFresh;  // its state at the monitor
};

FuzzMachine &Machine(const Sandbox &box) {
    static FuzzMachine s_m;
    if (s_m.pContext) return s_m;
    _6502_Init();
    s_m.pContext = _6502_Open();
    Check(s_m.pContext != nullptr, "no machine");
    // Started in the sandbox, where there are no ROM files: the built-in ROM.
    char aHere[4096];
    Check(getcwd(aHere, sizeof aHere) != nullptr, "getcwd");
    Check(chdir(box.sPath.c_str()) == 0, "chdir");
    AtariOpenOnFrame(s_m.pContext, AtariDescribe(0), 0, nullptr, AtariFrameBuffer{});
    Check(chdir(aHere) == 0, "chdir back");
    AtariSetRandomSeed(s_m.pContext, 1);
    _6502_Reset(s_m.pContext);
    for (int i = 0; i < kFramesToStart; i++) AtariExecuteOneFrame(s_m.pContext);
    s_m.aFresh = AtariSaveState(s_m.pContext);
    return s_m;
}

// The statuses a CIO call to D: can end with: D:'s own and CIO's.
bool KnownStatus(uint8_t c) {
    static const std::set<uint8_t> s_a = {
        1,   128, 129, 130, 131, 132, 133, 134, 135, 136, 137, 138, 144,
        146, 160, 162, 163, 164, 165, 166, 167, 168, 169, 170, 171, 180,
    };
    return s_a.count(c) != 0;
}

const uint8_t kCommands[] = {3, 12, 5, 7, 9, 11, 13, 32, 33, 35, 36, 37, 38, 254, 253};

// Calls CIO for IOCB cIocb from a stub (LDX #iocb*16; JSR CIOV; STY status;
// JMP *) and runs frames until it answers or kFramesPerCall pass; the
// status is then at kStatus (0: no answer).
void CallCio(_6502_Context *pContext, uint8_t cIocb) {
    uint8_t *mem = pContext->pMemory;
    const uint8_t aStub[] = {
        0xA2, uint8_t(16 * cIocb), 0x20, 0x56, 0xE4, 0x8C, 0xF0, 0x06, 0x4C, 0x08, 0x07};
    memcpy(mem + kStub, aStub, sizeof aStub);
    mem[kStatus] = 0;
    pContext->usPC = kStub;
    for (int f = 0; f < kFramesPerCall && mem[kStatus] == 0; f++) AtariExecuteOneFrame(pContext);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *pData, size_t lSize) {
    if (lSize == 0) return 0;
    Sandbox &box = TheSandbox();
    FuzzMachine &m = Machine(box);
    _6502_Context *pContext = m.pContext;
    Refill(box);
    std::string sError;
    Check(AtariLoadState(pContext, m.aFresh.data(), m.aFresh.size(), &sError), "fresh state");
    const bool bImage = pData[0] & 1;
    AtariSetHostFolder(pContext, bImage ? nullptr : box.sServed.c_str());
    if (bImage) {
        AtariState *pAtari = pContext->pAtari;
        memcpy(pAtari->pDiskImage, box.aImage.data(), box.aImage.size());
        pAtari->lDiskImageSize = uint32_t(box.aImage.size());
        AtariDriveFile_Attach(pContext, box.sImage.c_str(), -1, false);
    }
    uint8_t *mem = pContext->pMemory;
    size_t p = 1;
    for (size_t lCall = 0; lCall < kMaxCalls && p + 5 <= lSize; lCall++) {
        const uint8_t cCommand = kCommands[pData[p] % sizeof kCommands];
        const uint8_t cIocb = uint8_t(1 + pData[p + 1] % 7);
        const uint8_t cAux1 = pData[p + 2];
        const uint8_t cLength = pData[p + 3];
        const uint8_t cNameByte = pData[p + 4];
        p += 5;
        // Always the D device: another (K:, E:) would wait for a key.
        std::vector<uint8_t> aName = {'D'};
        if (cNameByte & 0x80) aName.push_back(':');
        for (size_t i = 0; i < size_t(cNameByte & 0x0F) && p < lSize; i++)
            aName.push_back(pData[p++]);
        const bool bTransfer = cCommand >= 5 && cCommand <= 11;
        uint16_t usBuffer = kName;
        if (bTransfer) {
            usBuffer = kBuffer;
            for (size_t i = 0; i < size_t(cLength) * 8; i++)
                mem[kBuffer + i] = aName[i % aName.size()];
        } else {
            for (size_t i = 0; i < aName.size(); i++) mem[kName + i] = aName[i];
            mem[kName + aName.size()] = 0x9B;
        }
        uint8_t *pIocb = mem + kIocbFirst + 16 * cIocb;
        const uint16_t usLength = bTransfer ? uint16_t(cLength * 8) : 0;
        pIocb[2] = cCommand;
        pIocb[4] = uint8_t(usBuffer);
        pIocb[5] = uint8_t(usBuffer >> 8);
        pIocb[8] = uint8_t(usLength);
        pIocb[9] = uint8_t(usLength >> 8);
        if (cCommand == 3) pIocb[10] = cAux1;
        if (cCommand == 37) {
            pIocb[12] = cLength;
            pIocb[13] = cAux1 & 3;
            pIocb[14] = cAux1 >> 2;
        }
        CallCio(pContext, cIocb);
        Check(mem[kStatus] != 0, "a call was not answered");
        Check(KnownStatus(mem[kStatus]), "a status neither D: nor CIO gives");
    }
    // Every channel closed as a program ends: the CLOSE writes too.
    for (uint8_t cIocb = 1; cIocb < 8; cIocb++) {
        uint8_t *pIocb = mem + kIocbFirst + 16 * cIocb;
        pIocb[2] = 12;
        CallCio(pContext, cIocb);
        Check(KnownStatus(mem[kStatus]), "a CLOSE was not answered with a status");
    }
    CheckSandbox(box);
    return 0;
}
