// A host folder seen as a disk of DOS files, for the D: device and for
// korvex-disk's host-side names.
//
// Names: a host file shows as a DOS name when its name, upper-cased, is one
// by the folder's rule (kFolderNameRule, the later DOSes' characters): 1-8
// of A-Z, 0-9 and '_', optionally "." and 1-3 more of them; any of them may
// come first. "atr8.tgi" and "ATR8.TGI" are both ATR8.TGI, "en_us.dic" is
// EN_US.DIC, "1942.xex" is 1942.XEX. Other names are not shown. A program
// names files there by the same rule (D:MY_FILE.DAT); a DOS 2 disk keeps
// DOS 2's rule (letters and digits, a letter first).
// When several host names give one DOS name, the first in byte order counts.
// A file created from the machine gets the lower-case host name
// ("D:SCORE.DAT" -> "score.dat").
//
// Safety: the machine's program is untrusted. It only reaches regular files
// directly inside the folder, through names that this mapping produced from
// the folder's own entries or from a checked DOS name: no path separators,
// no "..", no hidden or absolute names can arise (a name is at least one of
// those characters before any "." and holds no other). Files are opened relative to the
// folder with O_NOFOLLOW and checked to be regular files after opening, so
// neither a link (inside or out of the folder) nor a device, pipe or socket
// is ever read or written. Writing replaces a file whole (safe_file.h).
//
// Permissions: a file without any write permission bit is "locked"; a
// folder without any write permission bit (or that the process cannot
// write) is write-protected.
//
// Read-only files: a file with more than one hard link has its contents
// and permission bits shared with a name elsewhere, perhaps outside the
// folder; and a DOS name that several host names give (GAME.DAT, Game.Dat)
// cannot say which of them a change means. Both are served read only: they
// list as locked, read as any file (the ambiguous name: its first host name
// in byte order), and are never written, renamed, deleted or chmod-ed.
//
// One writer per file: the machine holds an advisory lock (flock, see
// safe_file.h) on a file it has open for writing, and does not write one
// that another program holds.
#ifndef KORVEX_MEDIA_HOST_FOLDER_H
#define KORVEX_MEDIA_HOST_FOLDER_H

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "media/safe_file.h"

// Largest file the folder hands to the machine (and takes from it).
constexpr size_t kHostFolderMaxFileBytes = 16 * 1024 * 1024;

struct HostFolderFile {
    std::string sHostName;  // the entry's own name in the folder
    uint8_t aName[11];      // the DOS name, 8 + 3 space padded
    uint64_t llBytes;
    bool bLocked;     // no write permission bit
    bool bShared;     // more than one hard link
    bool bAmbiguous;  // another host file has the same DOS name
};

// The DOS name of a host name (false when it has none).
bool HostName_ToDos(const char *pHostName, uint8_t aName[11]);
// The host name of a new file: lower case, "NAME.EXT" or "NAME".
std::string HostName_FromDos(const uint8_t aName[11]);

// The regular files of the folder open as lDirFd that have DOS names, one
// per DOS name, in DOS-name order.
std::vector<HostFolderFile> HostFolder_List(int lDirFd);
// Opens the folder for the calls below; -1 (errno set) when pPath is not a
// folder.
int HostFolder_Open(const char *pPath);
// Whether files may be created, replaced, renamed and deleted there.
bool HostFolder_Writable(int lDirFd);
// Reads a whole regular file of the folder: 0, or an errno value (ELOOP for
// a link, EINVAL for a name with "/" or "..", ENODEV for a device, pipe or
// socket, EFBIG above kHostFolderMaxFileBytes).
int HostFolder_ReadFile(int lDirFd, const std::string &sHostName, std::vector<uint8_t> *pData);

// A file of the folder taken for writing: opened as HostFolder_ReadFile
// opens it and locked, its contents read when pData is given. Returns 0
// with *pLockFd the open, locked file (the caller's to close, which ends
// the lock) and *pIdentity what it was; or an errno value as
// HostFolder_ReadFile's, EMLINK for a file with more than one hard link,
// EWOULDBLOCK when another open of it holds the lock.
int HostFolder_TakeFile(int lDirFd, const std::string &sHostName, std::vector<uint8_t> *pData,
                        int *pLockFd, SafeFileIdentity *pIdentity);

#endif
