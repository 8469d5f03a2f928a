// D:, the disk file device of the built-in system ROM, carried out in the
// host: the ROM's handler (rom/dos.s) stores to a trap address and the
// access function here does the work before that instruction ends. With the
// machine's own OS ROM nothing is installed: files come from the DOS the
// user boots.
//
// What D: serves:
// Each drive, D1: (D:) to D4:, serves on its own:
//   - a host folder, when one is set (a folder named on the command line,
//     or for drive 1 the folder of the executable that was started): its
//     regular files under their DOS names (media/host_folder.h);
//   - otherwise the DOS 2 file system of the disk in the drive
//     (media/dos2.h), changed in the drive's image in memory (which the
//     serial drive then reads too) and written back whole to the image's
//     file by the drive's file (devices/drive_file.h: its lock, its check
//     that the file is still the one read) when a file written to is closed
//     and after every rename, delete, lock, unlock and format.
// Drives 2-4 are the full machine's, when a disk or folder was given for
// them; any other drive, and D5: to D8:, answer 160 (drive number error),
// so that a program writing to "another" drive learns it is not there
// rather than overwriting the first.
//
// Writing never loses data: nothing reaches the host before the CLOSE (or
// the XIO) and then a whole new file replaces the old one; a file or image
// whose write-permission bits are all off, an image without a file of
// its own, or one that another program holds locked, answers 144 (write
// protected) to every write and reads as before; a host write that fails
// answers 162 (host disk full) or 163, and the drive's image in memory goes
// back to what its file holds, so the machine never reads what did not
// reach the disk (a file still open for writing on the image is lost with
// it: its writes and CLOSE answer 163). A
// damaged DOS 2 file system (media/dos2.h, Dos2_Check) is read with every
// step checked and never written (163).
//
// A file of a disk open for writing on one channel answers 167 to a
// write, rename or delete through another (its sectors are in use).
//
// CIO as DOS 2 gives it: OPEN 4 read, 6 directory, 8 write, 9 append, 12
// update (13 is taken as append); GET/PUT bytes and records (whole blocks at
// once inside CIO's transfer loops); STATUS (1; 170 missing, 167 locked);
// XIO 32 rename, 33 delete, 35 lock, 36 unlock, 37 POINT, 38 NOTE, 253 and
// 254 format (a disk keeps its density), 40 binary load and run. A host
// folder has NOTE positions of its own: sector = offset / 125 + 1, byte =
// offset % 125; lock there takes the file's write bits away.
//
// A host folder's files and other programs: a file the machine opens for
// writing, appending or update is locked (flock) while the channel is open;
// one that another program holds answers 144 at OPEN, one that another
// channel writes 167. The channel remembers the host name it opened or will
// create, and its CLOSE writes exactly that name, and only when it is still
// the file that was opened (device, inode, size, modification time; a new
// file: still absent) and no other host name has come to give the same DOS
// name: otherwise the machine's version goes to a new file beside it
// (safe_file.h, SafeFile_WriteBeside), a line on standard error says where,
// and the CLOSE answers 144. Files with more than one hard link and DOS
// names that several host files give are read only (host_folder.h): 144 to
// every change.
//
// The record below is plain data (no pointers into the machine), so it can
// be saved with the machine; the only handle, a channel's lock, is never
// saved: a resumed channel takes its own.
#ifndef KORVEX_DEVICES_DISK_DEVICE_H
#define KORVEX_DEVICES_DISK_DEVICE_H

#include <cstdint>
#include <string>
#include <vector>

#include "cpu/6502.h"
#include "media/safe_file.h"
#include "rom/shared_equates.h"

// Stores to kDosTrapFirst + n from the ROM's D: code (rom/dos.s): n = one
// of the requests kDosTrapOpen ... kDosTrapLoadEnd, kDosTrapCount of them,
// numbered in rom/shared_equates.def for both.
constexpr uint32_t kDosChannels = 8;
constexpr uint32_t kDosMaxLoads = 8;  // binary loads in progress (nested by INIT code)
constexpr uint32_t kDosDrives = 4;    // D1: to D4: (chips/atari_state.h, kAtariDrives)

struct AtariDosChannel {
    uint8_t cMode;      // 0 closed, else the OPEN's ICAX1 (4, 6, 8, 9, 12)
    uint8_t cUnit = 1;  // the drive, 1-4 (the OPEN's "Dn:")
    bool bFolder;       // a host-folder file (else the drive's image)
    // A file of the image: directory entry, current sector, next byte there.
    uint8_t cFile;
    uint16_t usSector;
    uint8_t cByte;
    // A listing or a host-folder file: all its bytes, the position.
    std::vector<uint8_t> aData;
    uint32_t lPosition;
    bool bChanged;  // a folder file written to: replaced at CLOSE
    // A folder file: its DOS name (8 + 3 space padded, as the OPEN named
    // it), the host name it was opened or is to be created as, whether it
    // existed then and, if so, what it was and the descriptor holding its
    // lock (output modes only; -1 none).
    uint8_t aName[11] = {};
    std::string sHostName;
    bool bExisted = false;
    SafeFileIdentity identity;
    int lLockFd = -1;
};

struct AtariDosLoad {
    std::vector<uint8_t> aFile;  // the executable
    uint32_t lPosition;          // next byte to load
    uint8_t aCioState[16];       // $20-$2F as CIO had them
    uint8_t cStatus;             // the load's result so far
    bool bRun;                   // some segment wrote RUNAD
};

struct AtariDosDevice {
    bool bInstalled;      // the built-in ROM runs: the traps answer
    std::string sFolder;  // D: serves this folder when not empty
    // The drive image as its file holds it, kept from D:'s first change
    // after the file was read or written until the change is saved; a failed
    // save puts it back (empty: memory and file agree). Not part of a state.
    std::vector<uint8_t> aImageOnDisk;
    // Drives 2-4 of the full machine: the folder each serves, and what each
    // image's file holds, as sFolder and aImageOnDisk for drive 1.
    std::string asMoreFolders[kDosDrives - 1];
    std::vector<uint8_t> aaMoreImagesOnDisk[kDosDrives - 1];
    uint8_t cUnit = 1;  // the drive of the request being served (not part of a state)
    AtariDosChannel aChannels[kDosChannels];
    std::vector<AtariDosLoad> aLoads;
};

// Creates the device record; with bBuiltinRom the trap addresses answer.
void AtariDos_Open(_6502_Context *pContext, bool bBuiltinRom);
void AtariDos_Close(_6502_Context *pContext);

// Drive lUnit's D: serves the host folder pPath (null or "": the drive's
// image again). Its open files are forgotten (drive 1: every open file).
void AtariSetHostFolder(_6502_Context *pContext, const char *pPath, uint32_t lUnit = 1);

// Save states (machine/save_state.h): the device's channels and loads. The
// folder served and the image's file are the running program's, never the
// state's (a state is a file like any other: it names no host path to use).
// A folder file's channel is saved with its DOS name, never a host name; on
// loading, the name goes through the checks and the host-name mapping of a
// program's OPEN in the folder D: serves now (AtariDos_ResolveState), and a
// state whose names do not pass there is refused whole. The resumed disk
// has no file of its own.
struct StateReader;
struct StateWriter;
void AtariDos_SaveState(const _6502_Context *pContext, StateWriter &out);
// Reads and checks the device into *pSaved (its paths left empty); false
// for a mode, file number, position or name no channel can have. lVersion:
// the state's format version (version 1 saved host names).
bool AtariDos_ReadState(StateReader &in, uint32_t lVersion, AtariDosDevice *pSaved);
// The folder files of *pSaved looked up in the folder pContext's D: serves,
// as an OPEN of the channel's mode there does, each given its host name and
// lock. false (nothing held, *pError one line) when one does not pass.
bool AtariDos_ResolveState(_6502_Context *pContext, AtariDosDevice *pSaved, std::string *pError);
// Puts the saved channels and loads in place; the locks that
// AtariDos_ResolveState took go over to the machine (the channels it had
// are closed without writing).
void AtariDos_RestoreState(_6502_Context *pContext, const AtariDosDevice &saved);

#endif
