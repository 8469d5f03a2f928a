// Whole-file replacement that never leaves a torn file: the new contents go
// to a fresh temporary file beside the old one, which is flushed to the disk
// and then renamed over the old name in one step. A crash, a full host disk
// or any failed call before the rename leaves the old file exactly as it
// was (the temporary file is removed again); after the rename the new file
// is complete. Every failure is reported.
//
// An existing file keeps its permission bits; a new one gets 0666 less the
// process's umask. The name is replaced as a directory entry: a symbolic
// link of that name is replaced by the regular file, never followed.
#ifndef KORVEX_MACHINE_SAFE_FILE_H
#define KORVEX_MACHINE_SAFE_FILE_H

#include <cstddef>
#include <cstdint>

// Writes lBytes from pData as the file pName inside the directory open as
// lDirFd. pName must be a plain name (no "/"). Returns 0, or the errno value
// of the first call that failed (EINVAL for a name with a "/" or an empty
// one, EISDIR when pName is a directory).
int SafeFile_WriteAt(int lDirFd, const char *pName, const uint8_t *pData, size_t lBytes);

// The same for a path: the file's directory is opened and the last part of
// the path is the name.
int SafeFile_Write(const char *pPath, const uint8_t *pData, size_t lBytes);

#endif
