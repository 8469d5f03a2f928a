// korvex-disk: DOS 2 disk images (ATR, or XFD kept as XFD) from the host's
// command line, in exactly the format the D: device reads and writes
// (media/dos2.h, media/disk_image.h).
//
//   korvex-disk create IMAGE [--enhanced | --double]
//                                             blank DOS 2.0S disk (720 sectors),
//                                             DOS 2.5 enhanced (1040), or 720
//                                             double-density sectors of 256 bytes
//   korvex-disk list IMAGE [PATTERN]          the directory, as D: lists it
//   korvex-disk add IMAGE FILE... [--as NAME] host files in (names below)
//   korvex-disk extract IMAGE [PATTERN...] [--to FOLDER]
//                                             files out, lower-case host names;
//                                             FOLDER made when missing
//   korvex-disk delete IMAGE PATTERN...
//   korvex-disk check IMAGE                   status 0 when the file system is sound
//
// list, extract and check also read ATX, DCM and PRO images (read-only:
// the commands that write refuse them), as their plain sectors.
//
// An image, and every host file add takes in, is read as the machine reads
// the files it is given (a regular file, opened without waiting: a FIFO or
// a device is refused at once). An image is written whole
// (media/safe_file.h), to the file a symbolic link names (the link
// stays), while holding the lock that every writer of an image takes (the
// machine's drive, another korvex-disk): an image another program holds is
// refused, and so is one that changed between reading and writing. It is
// written only when its file system passes Dos2_Check: a
// damaged one (the VTOC disagreeing with the chains, a sector in use that
// no file owns, entry flags DOS 2 never writes, a loop, a sector outside
// the disk) is refused with a message and left untouched. list and
// extract read a damaged image with a warning.
// The files extract writes and a new image of create go by the output rule
// (media/output_file.h): a link's target replaced whole, a FIFO or device
// written in place, a folder refused.
//
// Names on an image are untrusted bytes. Shown (list, messages), a byte
// outside $20-$7E and the backslash appear as \xHH, so no escape sequence
// reaches the terminal. Taken out, a name becomes a safe host name: NAME
// and EXT without their padding, A-Z in lower case, joined by a dot; each
// control byte, byte above $7E, space, '/', '\', '*' and '?' becomes '_', a
// leading '.' becomes '_' (no hidden files), an empty name is "_"; a name
// another entry of the same extract already took gets "-2", "-3", ...
// before its extension. Every name so changed is printed as
// "NAME -> host name".
//
// Names going in: a host name that is a DOS 2 name in any case is that
// name (atr8.tgi -> ATR8.TGI) and replaces an unlocked file of that name,
// as D: does. Any other name is mapped: the part before its last "." gives
// its first 8 letters and digits, the part after it the first 3 (upper
// case, every other byte dropped; a name that would begin with a digit gets
// an 'X' in front: 1942.xex -> X1942.XEX). When that name is on the image
// already (or an earlier file of the same add took it) the last character
// makes room for a number, counting from 1: MANDELBR.XEX, MANDELB1.XEX,
// ... MANDEL10.XEX (a shorter name gets the number appended: MYGAME1.XEX).
// A mapped file never replaces one. Each mapping is printed, once the
// image is written, as "host name -> NAME.EXT". A name with no letter or
// digit before its extension is refused; --as NAME names one file as
// chosen (a DOS 2 name: letters and digits, a letter first).
//
// extract --to FOLDER makes FOLDER (one level, as mkdir) when it does not
// exist; a FOLDER that exists and is not a folder is refused.
//
// Exit status: 0 done, 1 refused or failed (message on standard error),
// 2 bad command line.
#include <fcntl.h>
#include <getopt.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <string>
#include <vector>

#include "media/atx_image.h"
#include "media/dcm_image.h"
#include "media/disk_image.h"
#include "media/dos2.h"
#include "media/host_folder.h"
#include "media/input_file.h"
#include "media/output_file.h"
#include "media/pro_image.h"
#include "media/safe_file.h"

namespace {

constexpr int kStatusDone = 0;
constexpr int kStatusFailed = 1;
constexpr int kStatusUsage = 2;
// Images are read up to the drive's 16 MiB, so that one of a layout
// korvex-disk cannot read is named as such rather than as too long.
constexpr size_t kMaxImageBytes = 16777216;
// No file on a DOS 2 disk holds more than the data bytes of each of the
// largest disk's sectors; a longer host file cannot be added anyway.
constexpr uint64_t kMaxAddedFileBytes = uint64_t(kDos2SingleSectors) * kDos2DoubleDataBytes;

const char *m_pProgram = "korvex-disk";

// The layouts of media/dos2.h, as messages name them.
constexpr const char *kReadableLayouts =
    "DOS 2.0S's 720 sectors and DOS 2.5's 1040 of 128 bytes, and 720 double-density sectors of "
    "256 bytes";

void Usage(FILE *pOut) {
    fprintf(pOut,
            "usage: korvex-disk create IMAGE [--enhanced | --double]\n"
            "       korvex-disk list IMAGE [PATTERN]\n"
            "       korvex-disk add IMAGE FILE... [--as NAME]\n"
            "       korvex-disk extract IMAGE [PATTERN...] [--to FOLDER]\n"
            "       korvex-disk delete IMAGE PATTERN...\n"
            "       korvex-disk check IMAGE\n"
            "DOS 2 disk images, ATR or XFD: 720 sectors (DOS 2.0S) or 1040 (DOS 2.5\n"
            "enhanced density) of 128 bytes, or (ATR) 720 double-density sectors of 256.\n"
            "Names are DOS names (NAME.EXT, wildcards * and ?). add takes a host name\n"
            "that is one in upper case (atr8.tgi -> ATR8.TGI) and maps any other to the\n"
            "first 8 letters and digits and 3 of the extension, a number in place of\n"
            "the last where that name is taken (mandelbrot.xex -> MANDELBR.XEX, then\n"
            "MANDELB1.XEX), printing the mapping; --as NAME chooses the name.\n"
            "extract gives files lower-case host names; --to FOLDER makes FOLDER when\n"
            "it does not exist.\n");
}

// Returns kStatusFailed, so that a command can print and leave in one statement. The attribute
// lets the compiler check the arguments against the format; host paths and names go in as %s
// arguments, never as the format itself.
__attribute__((format(printf, 1, 2))) int Fail(const char *pFormat, ...) {
    fprintf(stderr, "%s: ", m_pProgram);
    va_list args;
    va_start(args, pFormat);
    vfprintf(stderr, pFormat, args);
    va_end(args);
    fputc('\n', stderr);
    return kStatusFailed;
}

// Text from the image, fit for a terminal: bytes outside $20-$7E and the
// backslash as \xHH.
std::string Shown(const std::string &s) {
    std::string sOut;
    for (const char c : s) {
        const uint8_t b = uint8_t(c);
        if (b < 0x20 || b > 0x7E || b == '\\') {
            char aHex[8];
            snprintf(aHex, sizeof aHex, "\\x%02x", b);
            sOut += aHex;
        } else {
            sOut += c;
        }
    }
    return sOut;
}

// An entry's name as the user sees it: NAME.EXT without the padding, every
// byte kept (escaped).
std::string ShownName(const uint8_t *pEntryName) {
    auto Field = [&](int lFirst, int lWidth) {
        int lEnd = lFirst + lWidth;
        while (lEnd > lFirst && pEntryName[lEnd - 1] == ' ') lEnd--;
        return std::string(reinterpret_cast<const char *>(pEntryName) + lFirst,
                           size_t(lEnd - lFirst));
    };
    const std::string sExtension = Field(8, 3);
    return Shown(sExtension.empty() ? Field(0, 8) : Field(0, 8) + "." + sExtension);
}

// The host name an entry is taken out as (the rule at the top).
std::string SafeHostName(const uint8_t *pEntryName) {
    auto Field = [&](int lFirst, int lWidth) {
        int lEnd = lFirst + lWidth;
        while (lEnd > lFirst && pEntryName[lEnd - 1] == ' ') lEnd--;
        std::string sField;
        for (int i = lFirst; i < lEnd; i++) {
            const uint8_t c = pEntryName[i];
            const bool bUnsafe =
                c <= ' ' || c > 0x7E || c == '/' || c == '\\' || c == '*' || c == '?';
            sField += bUnsafe ? '_' : (c >= 'A' && c <= 'Z') ? char(c - 'A' + 'a') : char(c);
        }
        return sField;
    };
    std::string sHost = Field(0, 8);
    const std::string sExtension = Field(8, 3);
    if (!sExtension.empty()) sHost += "." + sExtension;
    if (sHost.empty()) sHost = "_";
    if (sHost[0] == '.') sHost[0] = '_';
    return sHost;
}

// Text for a status other than kDos2Ok; a status without a case of its own, kDos2Ok included,
// reads "error".
const char *DosMessage(uint8_t cStatus) {
    switch (cStatus) {
    case kDos2DiskFull: return "disk full";
    case kDos2DirectoryFull: return "directory full (64 files)";
    case kDos2Locked: return "file locked";
    case kDos2NotFound: return "file not found";
    case kDos2BadName: return "bad file name";
    case kDos2FileNumber: return "a sector of the file belongs to another file";
    case kDos2SystemData: return "the file's sector chain is damaged";
    default: return "error";
    }
}

// The image of a command, read and viewed. aBytes is always in ATR form;
// an XFD file (the sectors alone) is written back without the header.
struct Disk {
    std::string sName;  // as the user named it, for messages
    std::string sPath;  // the file written: a symbolic link's target, so the link stays
    std::vector<uint8_t> aBytes;
    bool bXfd = false;
    Dos2Image image;
    int lFd = -1;               // the file read, locked by a command that writes
    SafeFileIdentity identity;  // of the file read
    Disk() = default;
    Disk(const Disk &) = delete;
    Disk &operator=(const Disk &) = delete;
    ~Disk() {
        if (lFd >= 0) close(lFd);
    }
};

// Reads the image, ATR or XFD as the drive recognises them, and attaches
// its file system. It is opened as the machine opens the files it is given
// (media/input_file.h): without waiting, and only a regular file, so a
// FIFO or a device is refused at once. bLock: the command will write it, so
// it takes the lock every writer of an image takes (the machine's drive,
// another korvex-disk) and refuses an image another holds.
bool ReadDisk(const char *pPath, bool bLock, Disk *pDisk) {
    std::string sError;
    switch (
        Atari_ReadInputFile(pPath, kMaxImageBytes, false, &pDisk->aBytes, &sError, &pDisk->lFd)) {
    case kInputFileMissing: Fail("%s: %s", pPath, strerror(ENOENT)); return false;
    case kInputFileRefused: Fail("%s: %s", pPath, sError.c_str()); return false;
    case kInputFileRead: break;
    }
    if (bLock) {
        const int lError = SafeFile_TryLock(pDisk->lFd);
        if (lError == EWOULDBLOCK) {
            Fail("%s: another program is writing this image (it holds the lock); not written",
                 pPath);
            return false;
        }
        if (lError != 0) {
            Fail("%s: cannot be locked for writing: %s", pPath, strerror(lError));
            return false;
        }
    }
    if (const int lError = SafeFile_Identify(pDisk->lFd, &pDisk->identity)) {
        Fail("%s: %s", pPath, strerror(lError));
        return false;
    }
    // ATX, DCM and PRO images are read as the machine reads them: turned
    // into their plain sectors; nothing is written back to them.
    const uint8_t *p = pDisk->aBytes.data();
    const size_t lSize = pDisk->aBytes.size();
    const char *pKind = Atari_LooksLikeAtx(p, lSize)                                    ? "ATX"
                        : Atari_LooksLikePro(p, lSize)                                  ? "PRO"
                        : !Atari_LooksLikeAtr(p, lSize) && Atari_LooksLikeDcm(p, lSize) ? "DCM"
                                                                                        : nullptr;
    if (pKind) {
        if (bLock) {
            Fail("%s: %s images are read-only here: list, extract and check read them", pPath,
                 pKind);
            return false;
        }
        std::vector<uint8_t> aAtr;
        AtariDiskImage disk;
        AtariAtxDisk atx;
        bool bRead;
        if (pKind[0] == 'D') {
            bRead = Atari_BuildDcmDisk(p, lSize, &disk, &aAtr, &sError);
        } else {
            bRead = pKind[0] == 'A' ? Atari_ParseAtx(p, lSize, &atx, &sError)
                                    : Atari_ParsePro(p, lSize, &atx, &sError);
            if (bRead) Atari_AtxToAtr(atx, &disk, &aAtr);
        }
        if (!bRead) {
            Fail("%s: %s", pPath, sError.c_str());
            return false;
        }
        pDisk->aBytes = std::move(aAtr);
    }
    pDisk->sName = pPath;
    char *pReal = realpath(pPath, nullptr);
    pDisk->sPath = pReal ? pReal : pPath;
    free(pReal);
    pDisk->bXfd = !Atari_LooksLikeAtr(pDisk->aBytes.data(), pDisk->aBytes.size()) &&
                  Atari_LooksLikeXfd(pDisk->aBytes.size());
    if (pDisk->bXfd) {
        const std::vector<uint8_t> aXfd = pDisk->aBytes;
        AtariDiskImage disk;
        if (!Atari_BuildXfdDisk(aXfd.data(), aXfd.size(), &disk, &pDisk->aBytes, &sError)) {
            Fail("%s: %s", pPath, sError.c_str());
            return false;
        }
    }
    const uint8_t *pImage = pDisk->aBytes.data();
    const size_t lImageSize = pDisk->aBytes.size();
    switch (Dos2_Layout(pDisk->aBytes.data(), lImageSize, &pDisk->image)) {
    case kDos2LayoutReadable: return true;
    case kDos2LayoutNotAtr:
        Fail("%s: not an ATR or XFD image (no ATR header, nor an XFD image's size)", pPath);
        return false;
    case kDos2LayoutFullBootSectors:
        Fail(
            "%s: a double-density ATR that keeps sectors 1-3 as whole 256-byte sectors: a "
            "layout korvex-disk cannot read (it reads %s)",
            pPath, kReadableLayouts);
        return false;
    case kDos2LayoutCutShort:
        Fail("%s: cut short: the ATR header gives more sectors than the file holds", pPath);
        return false;
    case kDos2LayoutOtherSize: break;
    }
    const uint8_t *q = pImage;
    const uint32_t lSectorBytes = lImageSize >= kAtrHeaderSize ? uint32_t(q[4] | q[5] << 8) : 0;
    const uint32_t lImageBytes =
        lImageSize >= kAtrHeaderSize ? uint32_t((q[2] | q[3] << 8 | q[6] << 16) * 16) : 0;
    const uint32_t lSectors = lSectorBytes <= kDos2SectorBytes || lImageBytes <= 384
                                  ? lImageBytes / kDos2SectorBytes
                                  : 3 + (lImageBytes - 384) / lSectorBytes;
    Fail(
        "%s: an ATR of %u sectors of %u bytes: no DOS 2 layout korvex-disk can read (it reads "
        "%s)",
        pPath, lSectors, lSectorBytes, kReadableLayouts);
    return false;
}

// Reads and checks the image. bWrite: refuse a damaged one; otherwise warn.
bool OpenDisk(const char *pPath, bool bWrite, Disk *pDisk) {
    if (!ReadDisk(pPath, bWrite, pDisk)) return false;
    const std::string sDamage = Dos2_Check(pDisk->image);
    if (!sDamage.empty()) {
        if (bWrite) {
            Fail("%s: damaged, not written: %s", pPath, Shown(sDamage).c_str());
            return false;
        }
        fprintf(stderr, "%s: warning: %s: %s\n", m_pProgram, pPath, Shown(sDamage).c_str());
    }
    if (bWrite) {
        struct stat st;
        if (stat(pPath, &st) == 0 && !(st.st_mode & (S_IWUSR | S_IWGRP | S_IWOTH))) {
            Fail("%s: write protected (no write permission)", pPath);
            return false;
        }
    }
    return true;
}

// Writes the image back, still holding its lock, unless the file changed
// since it was read (a program that takes no lock): then it is left alone.
bool SaveDisk(const Disk &disk) {
    SafeFileIdentity now;
    if (SafeFile_IdentifyAt(AT_FDCWD, disk.sPath.c_str(), &now) != 0 || now != disk.identity) {
        Fail("%s: changed by another program since it was read; not written", disk.sName.c_str());
        return false;
    }
    const size_t lSkip = disk.bXfd ? kAtrHeaderSize : 0;
    const int lError =
        SafeFile_Write(disk.sPath.c_str(), disk.aBytes.data() + lSkip, disk.aBytes.size() - lSkip);
    if (lError != 0) {
        Fail("%s: not written: %s", disk.sName.c_str(), strerror(lError));
        return false;
    }
    return true;
}

// Parses a whole argument as a DOS name and prints the message itself on failure, so callers only
// return or go on. bWildcards is false for --as, which must name exactly one file.
bool ParsePattern(const char *pText, Dos2Name *pName, bool bWildcards = true) {
    size_t lUsed = 0;
    const size_t lLength = strlen(pText);
    // The parser may stop before the end of the text and still succeed; comparing lUsed with the
    // length refuses trailing characters.
    if (Dos2_ParseName(reinterpret_cast<const uint8_t *>(pText), lLength, bWildcards, pName,
                       &lUsed) != kDos2Ok ||
        lUsed != lLength) {
        Fail("%s: not a DOS file name (NAME.EXT: letters and digits, a letter first, upper case)",
             pText);
        return false;
    }
    return true;
}

int Create(const std::vector<std::string> &aArgs, bool bEnhanced, bool bDouble) {
    if (aArgs.size() != 1 || (bEnhanced && bDouble)) return Usage(stderr), kStatusUsage;
    const std::vector<uint8_t> a =
        Dos2_BlankImage(bEnhanced ? kDos2EnhancedSectors : kDos2SingleSectors,
                        bDouble ? kDos2DoubleSectorBytes : kDos2SectorBytes);
    // An image is never replaced; a FIFO or device named takes the new
    // image in place, by the output rule.
    OutputFileTarget target;
    std::string sWhy;
    if (!OutputFile_Resolve(AT_FDCWD, aArgs[0].c_str(), &target, &sWhy))
        return Fail("%s: %s", aArgs[0].c_str(), sWhy.c_str());
    struct stat st;
    if (target.eKind == kOutputFileWhole && lstat(target.sPath.c_str(), &st) == 0)
        return Fail("%s: exists, not replaced", aArgs[0].c_str());
    if (!OutputFile_Write(aArgs[0].c_str(), a.data(), a.size(), &sWhy))
        return Fail("%s: %s", aArgs[0].c_str(), sWhy.c_str());
    return kStatusDone;
}

int List(const std::vector<std::string> &aArgs) {
    if (aArgs.empty() || aArgs.size() > 2) return Usage(stderr), kStatusUsage;
    Disk disk;
    if (!OpenDisk(aArgs[0].c_str(), false, &disk)) return kStatusFailed;
    Dos2Name pattern;
    if (!ParsePattern(aArgs.size() > 1 ? aArgs[1].c_str() : "*.*", &pattern)) return kStatusFailed;
    for (const std::string &s : Dos2_Listing(disk.image, pattern)) puts(Shown(s).c_str());
    return kStatusDone;
}

// The name a host file is added under (the rule at the top); *pMapped
// when it is not the host name itself. False when the name has nothing to
// make one of.
bool AddedName(const std::string &sBase, const Dos2Image &image, Dos2Name *pName, bool *pMapped) {
    auto Upper = [](char c) { return c >= 'a' && c <= 'z' ? char(c - 'a' + 'A') : c; };
    std::string sUpper;
    for (const char c : sBase) sUpper += Upper(c);
    size_t lUsed = 0;
    *pMapped = false;
    if (Dos2_ParseName(reinterpret_cast<const uint8_t *>(sUpper.data()), sUpper.size(), false,
                       pName, &lUsed) == kDos2Ok &&
        Dos2_NameText(reinterpret_cast<const uint8_t *>(pName->aName)) == sUpper)
        return true;
    *pMapped = true;
    // ".profile" is all name: a leading "." starts no extension.
    const size_t lDot = sBase.rfind('.');
    const bool bExtension = lDot != std::string::npos && lDot > 0;
    auto Kept = [&](size_t lFrom, size_t lTo, size_t lMax) {
        std::string sKept;
        for (size_t i = lFrom; i < lTo && sKept.size() < lMax; i++) {
            const char c = Upper(sBase[i]);
            if ((c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9')) sKept += c;
        }
        return sKept;
    };
    std::string sStem = Kept(0, bExtension ? lDot : sBase.size(), 8);
    if (sStem.empty()) return false;
    if (sStem[0] >= '0' && sStem[0] <= '9') sStem = ("X" + sStem).substr(0, 8);
    const std::string sExtension = bExtension ? Kept(lDot + 1, sBase.size(), 3) : "";
    // The directory holds 64 names, so a free one comes soon; past seven
    // digits no name is left (a digit first) and the file is refused.
    for (uint32_t n = 0;; n++) {
        std::string sName = sStem;
        if (n > 0) {
            const std::string sNumber = std::to_string(n);
            sName = sStem.substr(0, std::min(sStem.size(), 8 - sNumber.size())) + sNumber;
        }
        if (!sExtension.empty()) sName += "." + sExtension;
        if (Dos2_ParseName(reinterpret_cast<const uint8_t *>(sName.data()), sName.size(), false,
                           pName, &lUsed) != kDos2Ok)
            return false;
        if (Dos2_Find(image, *pName) < 0) return true;
    }
}

int Add(const std::vector<std::string> &aArgs, const char *pAs) {
    if (aArgs.size() < 2 || (pAs && aArgs.size() != 2)) return Usage(stderr), kStatusUsage;
    Disk disk;
    if (!OpenDisk(aArgs[0].c_str(), true, &disk)) return kStatusFailed;
    std::vector<std::string> aMappings;  // printed once the image is written
    for (size_t i = 1; i < aArgs.size(); i++) {
        const std::string &sFile = aArgs[i];
        const size_t lSlash = sFile.rfind('/');
        const std::string sBase = lSlash == std::string::npos ? sFile : sFile.substr(lSlash + 1);
        Dos2Name name;
        bool bMapped = false;
        if (pAs) {
            if (!ParsePattern(pAs, &name, false)) return kStatusFailed;
        } else if (!AddedName(sBase, disk.image, &name, &bMapped)) {
            return Fail("%s: no letter or digit to make a DOS name of; use --as NAME",
                        Shown(sFile).c_str());
        }
        // Read as the image is: without waiting and only a regular file, so
        // a FIFO or a device named by mistake is refused at once.
        std::vector<uint8_t> aData;
        std::string sError;
        switch (Atari_ReadInputFile(sFile.c_str(), kMaxAddedFileBytes, false, &aData, &sError)) {
        case kInputFileMissing:
            return Fail("%s: %s (nothing written)", sFile.c_str(), strerror(ENOENT));
        case kInputFileRefused:
            return Fail("%s: %s (nothing written)", sFile.c_str(), sError.c_str());
        case kInputFileRead: break;
        }
        const uint8_t cStatus = Dos2_WriteFile(disk.image, name, aData.data(), aData.size());
        if (cStatus != kDos2Ok) {
            return Fail("%s: not added: %s (nothing written)", sFile.c_str(), DosMessage(cStatus));
        }
        if (bMapped) {
            aMappings.push_back(Shown(sFile) + " -> " +
                                Dos2_NameText(reinterpret_cast<const uint8_t *>(name.aName)));
        }
    }
    if (!SaveDisk(disk)) return kStatusFailed;
    for (const std::string &s : aMappings) puts(s.c_str());
    return kStatusDone;
}

int Extract(const std::vector<std::string> &aArgs, const char *pTo) {
    if (aArgs.empty()) return Usage(stderr), kStatusUsage;
    Disk disk;
    if (!OpenDisk(aArgs[0].c_str(), false, &disk)) return kStatusFailed;
    std::vector<std::string> aPatterns(aArgs.begin() + 1, aArgs.end());
    if (aPatterns.empty()) aPatterns.push_back("*.*");
    int lDirFd = HostFolder_Open(pTo ? pTo : ".");
    // A missing folder is made (its parent must be there); EEXIST: another
    // program made it meanwhile.
    if (lDirFd < 0 && errno == ENOENT && pTo) {
        if (mkdir(pTo, 0777) != 0 && errno != EEXIST) return Fail("%s: %s", pTo, strerror(errno));
        lDirFd = HostFolder_Open(pTo);
    }
    if (lDirFd < 0 && errno == ENOTDIR && pTo) return Fail("%s: exists and is not a folder", pTo);
    if (lDirFd < 0) return Fail("%s: %s", pTo ? pTo : ".", strerror(errno));
    int lStatus = kStatusDone;
    std::map<std::string, int> aTaken;  // host names of this extract, and whose
    for (const std::string &sPattern : aPatterns) {
        Dos2Name pattern;
        if (!ParsePattern(sPattern.c_str(), &pattern)) {
            lStatus = kStatusFailed;
            continue;
        }
        int i = Dos2_Find(disk.image, pattern);
        if (i < 0) lStatus = Fail("%s: %s", sPattern.c_str(), DosMessage(kDos2NotFound));
        for (; i >= 0; i = Dos2_Find(disk.image, pattern, i + 1)) {
            const uint8_t *pName = Dos2_Entry(disk.image, uint32_t(i)) + 5;
            std::string sHost = SafeHostName(pName);
            const auto it = aTaken.find(sHost);
            if (it != aTaken.end() && it->second == i) continue;  // named twice: done
            if (it != aTaken.end()) {
                const size_t lDot = sHost.find('.');
                const std::string sBase = sHost.substr(0, lDot);
                const std::string sExtension = lDot == std::string::npos ? "" : sHost.substr(lDot);
                for (int n = 2; aTaken.count(sHost); n++)
                    sHost = sBase + "-" + std::to_string(n) + sExtension;
            }
            aTaken[sHost] = i;
            if (sHost != HostName_FromDos(pName))
                printf("%s -> %s\n", ShownName(pName).c_str(), sHost.c_str());
            std::vector<uint8_t> aData;
            const uint8_t cStatus = Dos2_ReadFile(disk.image, uint32_t(i), &aData);
            if (cStatus != kDos2Ok) {
                lStatus = Fail("%s: %s", ShownName(pName).c_str(), DosMessage(cStatus));
                continue;
            }
            std::string sWhy;
            if (!OutputFile_WriteAt(lDirFd, sHost.c_str(), aData.data(), aData.size(), &sWhy))
                lStatus = Fail("%s: %s", sHost.c_str(), sWhy.c_str());
        }
    }
    close(lDirFd);
    return lStatus;
}

int Delete(const std::vector<std::string> &aArgs) {
    if (aArgs.size() < 2) return Usage(stderr), kStatusUsage;
    Disk disk;
    if (!OpenDisk(aArgs[0].c_str(), true, &disk)) return kStatusFailed;
    for (size_t a = 1; a < aArgs.size(); a++) {
        Dos2Name pattern;
        if (!ParsePattern(aArgs[a].c_str(), &pattern)) return kStatusFailed;
        int i = Dos2_Find(disk.image, pattern);
        if (i < 0)
            return Fail("%s: %s (nothing written)", aArgs[a].c_str(), DosMessage(kDos2NotFound));
        for (; i >= 0; i = Dos2_Find(disk.image, pattern, i + 1)) {
            const uint8_t *pEntry = Dos2_Entry(disk.image, uint32_t(i));
            if (pEntry[0] & kDos2FlagLocked) {
                return Fail("%s: %s (nothing written)", ShownName(pEntry + 5).c_str(),
                            DosMessage(kDos2Locked));
            }
            Dos2_Delete(disk.image, uint32_t(i));
        }
    }
    return SaveDisk(disk) ? kStatusDone : kStatusFailed;
}

int Check(const std::vector<std::string> &aArgs) {
    if (aArgs.size() != 1) return Usage(stderr), kStatusUsage;
    Disk disk;
    if (!ReadDisk(aArgs[0].c_str(), false, &disk)) return kStatusFailed;
    const Dos2Image &image = disk.image;
    const std::string sDamage = Dos2_Check(image);
    if (!sDamage.empty()) return Fail("%s: damaged: %s", aArgs[0].c_str(), Shown(sDamage).c_str());
    printf("%s: sound, %u sectors, %u free\n", aArgs[0].c_str(), image.lSectors,
           Dos2_FreeSectors(image));
    return kStatusDone;
}

}  // namespace

int main(int argc, char **argv) {
    enum { kOptionEnhanced = 1, kOptionDouble, kOptionAs, kOptionTo, kOptionHelp };
    static const option aOptions[] = {
        {"enhanced", no_argument, nullptr, kOptionEnhanced},
        {"double", no_argument, nullptr, kOptionDouble},
        {"as", required_argument, nullptr, kOptionAs},
        {"to", required_argument, nullptr, kOptionTo},
        {"help", no_argument, nullptr, kOptionHelp},
        {nullptr, 0, nullptr, 0},
    };
    bool bEnhanced = false, bDouble = false;
    const char *pAs = nullptr, *pTo = nullptr;
    int lOption;
    while ((lOption = getopt_long(argc, argv, "", aOptions, nullptr)) != -1) {
        switch (lOption) {
        case kOptionEnhanced: bEnhanced = true; break;
        case kOptionDouble: bDouble = true; break;
        case kOptionAs: pAs = optarg; break;
        case kOptionTo: pTo = optarg; break;
        case kOptionHelp: Usage(stdout); return kStatusDone;
        default: Usage(stderr); return kStatusUsage;
        }
    }
    if (optind >= argc) return Usage(stderr), kStatusUsage;
    const std::string sCommand = argv[optind];
    const std::vector<std::string> aArgs(argv + optind + 1, argv + argc);
    if (sCommand == "create") return Create(aArgs, bEnhanced, bDouble);
    if (sCommand == "list") return List(aArgs);
    if (sCommand == "add") return Add(aArgs, pAs);
    if (sCommand == "extract") return Extract(aArgs, pTo);
    if (sCommand == "delete") return Delete(aArgs);
    if (sCommand == "check") return Check(aArgs);
    Usage(stderr);
    return kStatusUsage;
}
