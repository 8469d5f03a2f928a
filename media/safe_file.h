// Whole-file replacement that never leaves a torn file: the new contents go
// to a fresh temporary file beside the old one, which is flushed to the disk
// and then renamed over the old name in one step. A crash, a full host disk
// or any failed call before the rename leaves the old file exactly as it
// was (the temporary file is removed again); after the rename the new file
// is complete. Every failure is reported.
//
// An existing file keeps its permission bits; a new one gets 0666 less the
// process's umask. The name is replaced as a directory entry: a symbolic
// link of that name is replaced by the regular file, never followed (callers
// that serve a link's target resolve the name once, before the first
// write).
//
// Temporary files are named ".NAME.PID.N.X.tmp" (PID the writing process).
// One that a killed process left behind is removed by the next write of the
// same NAME, once no process of that PID runs any more; so beside a file
// there is at most the temporary file of the one writer at work.
//
// One writer at a time: a writer holds an advisory lock (flock, exclusive)
// on the file for as long as it may write it. SafeFile_WriteAt can hand back
// the new file open and already locked, taken before the rename, so that the
// lock goes over to the new file with no moment in which the name is
// unlocked. A file's identity (device, inode, size, modification time) tells
// a writer whether the file is still the one it read.
#ifndef KORVEX_MEDIA_SAFE_FILE_H
#define KORVEX_MEDIA_SAFE_FILE_H

#include <cstddef>
#include <cstdint>
#include <string>

// What SafeFile_WriteAt does with a name that is taken: kSafeFileReplace
// replaces it; kSafeFileNewOnly leaves whatever has the name (a file, a
// link, a folder that came since the caller looked) and answers EEXIST. The
// name is taken in the same step that would otherwise replace it (rename
// with RENAME_NOREPLACE, or a hard link where the file system has no such
// rename), so nothing that comes in between is overwritten.
enum SafeFileTarget { kSafeFileReplace, kSafeFileNewOnly };

// Writes lBytes from pData as the file pName inside the directory open as
// lDirFd. pName must be a plain name (no "/"). Returns 0, or the errno value
// of the first call that failed (EINVAL for a name with a "/" or an empty
// one, EISDIR when pName is a directory, EEXIST for a taken name with
// kSafeFileNewOnly). With pLockedFd, on success *pLockedFd is the new file,
// open for reading and locked (SafeFile_TryLock), for the caller to keep and
// close; on failure it is -1.
int SafeFile_WriteAt(int lDirFd, const char *pName, const uint8_t *pData, size_t lBytes,
                     int *pLockedFd = nullptr, SafeFileTarget eTarget = kSafeFileReplace);

// The same for a path: the file's directory is opened and the last part of
// the path is the name.
int SafeFile_Write(const char *pPath, const uint8_t *pData, size_t lBytes,
                   int *pLockedFd = nullptr);

// A whole file written piece by piece (a long recording): SafeFile_Begin
// creates the temporary file beside pPath and gives its descriptor in
// lFd, for the caller to write; SafeFile_Commit flushes it and renames it
// over pPath (the same rules as SafeFile_Write); SafeFile_Abandon removes
// it. Each returns 0 or an errno value; after Commit or Abandon the record
// holds nothing (lFd -1), whatever the result.
struct SafeFileStream {
    int lDirFd = -1;
    int lFd = -1;
    std::string sName;
    std::string sTemporary;
    bool bKeepMode = false;
    unsigned lMode = 0;
};
int SafeFile_Begin(const char *pPath, SafeFileStream *pStream);
int SafeFile_Commit(SafeFileStream *pStream);
void SafeFile_Abandon(SafeFileStream *pStream);

// Takes the exclusive advisory lock on the open file lFd without waiting:
// 0, or EWOULDBLOCK when another open file description (another process, or
// another open of the same file) holds it, or another errno value.
int SafeFile_TryLock(int lFd);

// What tells one version of a file from another.
struct SafeFileIdentity {
    uint64_t llDevice = 0;
    uint64_t llInode = 0;
    uint64_t llSize = 0;
    int64_t llModifiedSeconds = 0;
    int64_t llModifiedNanoseconds = 0;
};
bool operator==(const SafeFileIdentity &a, const SafeFileIdentity &b);
inline bool operator!=(const SafeFileIdentity &a, const SafeFileIdentity &b) { return !(a == b); }
// The identity of the open file lFd, or of pName in lDirFd (a link not
// followed); 0 or an errno value.
int SafeFile_Identify(int lFd, SafeFileIdentity *pIdentity);
int SafeFile_IdentifyAt(int lDirFd, const char *pName, SafeFileIdentity *pIdentity);

// Writes lBytes as a new file beside pPath that did not exist before:
// "<folder>/<stem>.korvex-N<.ext>" for the lowest free N from 1 (the stem
// and extension split at pPath's last '.'), written whole (a temporary
// file, flushed, then the name taken only while it is free: kSafeFileNewOnly).
// Returns 0 and the new path in *pWritten, or an errno value.
int SafeFile_WriteBeside(const char *pPath, const uint8_t *pData, size_t lBytes,
                         std::string *pWritten);

// Removes the temporary files beside pName in lDirFd that no running
// process writes any more (see above). Called by every write; public for
// the tests.
void SafeFile_RemoveStaleTemporaries(int lDirFd, const char *pName);

#endif
