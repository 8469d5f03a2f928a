// The one rule for every file Korvex writes because a user named it: save
// states (korvex-run --save-state, the window's F9), WAV files and
// screenshots of korvex-run, and the files korvex-disk makes. What the name
// is decides how it is written:
//
//   - a new name in an existing folder, or an existing regular file: written
//     whole (media/safe_file.h: a temporary file beside it, flushed, then
//     renamed over the name), so a failed write leaves the old file as it
//     was;
//   - a symbolic link to a regular file: the link's target is replaced whole
//     in the same way and the link stays a link (the chain of links is
//     followed to the file it ends at);
//   - an existing FIFO or character device: opened without creating or
//     replacing anything and written in place, so that a pipe, a terminal
//     or the null device takes the bytes; a FIFO that no program reads is
//     reported at once (the open does not wait for a reader);
//   - a Unix socket: connected to as a stream socket and written, as a FIFO;
//   - anything else is refused: a folder, a block device (a disk would be
//     overwritten in place), a name in a missing folder, a link to nothing,
//     a loop of links.
//
// Who runs the program changes nothing of this: root gets no replaced
// device. A write error (a full disk, a device answering ENOSPC, a reader
// gone) is reported, never taken as success; a reader that goes away does not
// end the process with SIGPIPE.
#ifndef KORVEX_MEDIA_OUTPUT_FILE_H
#define KORVEX_MEDIA_OUTPUT_FILE_H

#include <cstddef>
#include <cstdint>
#include <string>

#include "media/safe_file.h"

enum OutputFileKind {
    kOutputFileWhole,    // a regular file or a new one, replaced whole
    kOutputFileInPlace,  // a FIFO or a character device
    kOutputFileSocket,   // a Unix socket
};

// Where a name leads. sPath is relative to lDirFd as given (AT_FDCWD: the
// working directory); for a link to a regular file it names the file the
// links end at.
struct OutputFileTarget {
    OutputFileKind eKind = kOutputFileWhole;
    std::string sPath;
};

// Follows pPath (relative to the folder open as lDirFd, or AT_FDCWD) and
// tells how it would be written; refuses it with a one-line *pWhy that does
// not repeat the name. Opens nothing, so it can check an output before a
// long run without disturbing a FIFO's reader.
bool OutputFile_Resolve(int lDirFd, const char *pPath, OutputFileTarget *pTarget,
                        std::string *pWhy);
bool OutputFile_Check(const char *pPath, std::string *pWhy);

// Writes lBytes as pPath by the rule above; false with a one-line *pWhy.
bool OutputFile_WriteAt(int lDirFd, const char *pPath, const uint8_t *pData, size_t lBytes,
                        std::string *pWhy);
bool OutputFile_Write(const char *pPath, const uint8_t *pData, size_t lBytes, std::string *pWhy);

// An output written piece by piece (a long recording) into lFd, which can
// seek: the temporary file beside a regular file (renamed over it at the
// commit), or for a FIFO, device or socket an unnamed temporary file in
// $TMPDIR (or /tmp) that the commit copies to it whole, so that a header
// fixed up at the end is already true when the first byte reaches the
// reader. Memory stays the same however long the recording.
struct OutputFileStream {
    OutputFileTarget target;
    SafeFileStream whole;
    int lFd = -1;
};
bool OutputFile_Begin(const char *pPath, OutputFileStream *pStream, std::string *pWhy);
bool OutputFile_Commit(OutputFileStream *pStream, std::string *pWhy);
void OutputFile_Abandon(OutputFileStream *pStream);

#endif
