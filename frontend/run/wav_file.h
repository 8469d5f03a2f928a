// The sound of a korvex-run run as a WAV file: 16-bit PCM, mono (stereo for
// a machine with two POKEYs: left the first, right the second), at the rate
// the run was synthesised at, written by libsndfile while the run goes, so
// that memory stays the same however long it runs. The file is written by
// the output rule (media/output_file.h): a regular file goes to a
// temporary file beside it, renamed over the name at the end; a FIFO, device
// or socket gets the finished file (from an unnamed temporary file) at the
// end, so that its header is true from the first byte.
//
// The header always tells the truth. A plain RIFF WAV file says its sizes in
// 32 bits, so it holds at most 4 GiB; a run whose sound could pass that
// (about 13 hours at 44 100 samples per second) is written as RF64 from the
// start, the 64-bit form of WAV (EBU Tech 3306) that libsndfile, sox and
// ffmpeg read. Should more samples come than the chosen form holds, the
// file ends at the last that fit and the writer says so.
#ifndef KORVEX_FRONTEND_RUN_WAV_FILE_H
#define KORVEX_FRONTEND_RUN_WAV_FILE_H

#include <sndfile.h>

#include <cstddef>
#include <cstdint>
#include <string>

#include "media/output_file.h"

// What a RIFF file's size field (the file's size less 8 bytes) can say.
constexpr uint64_t kWavRiffLimitBytes = 0xFFFFFFFFull;
// The RIFF size of a plain PCM file is its data plus this: "WAVE", the fmt
// chunk (8 + 16 bytes) and the data chunk's header (8).
constexpr uint64_t kWavRiffHeaderBytes = 36;

struct KorvexWavWriter {
    OutputFileStream stream;
    SNDFILE *pSound = nullptr;
    std::string sPath;
    uint32_t lRate = 0;
    uint32_t lChannels = 1;
    bool bRf64 = false;
    bool bFull = false;          // samples came past what the file holds
    uint64_t llSamples = 0;      // written so far (for stereo: left and right each one)
    uint64_t llMostSamples = 0;  // what the file's form holds
};

// Opens pPath for a recording of at most llMostSamples samples at lRate
// in lChannels channels (RF64 when they could pass llRiffLimit, the plain
// RIFF limit but for tests). False with a one-line *pError naming the file.
bool KorvexWav_Open(KorvexWavWriter *pWav, const char *pPath, uint32_t lRate,
                    uint64_t llMostSamples, std::string *pError,
                    uint64_t llRiffLimit = kWavRiffLimitBytes, uint32_t lChannels = 1);

// Writes lCount samples (interleaved, a multiple of the channels). False with *pError when they cannot be written, or
// when they pass what the file holds (those that fit are written, the rest
// and all later ones are not).
bool KorvexWav_Append(KorvexWavWriter *pWav, const int16_t *pSamples, size_t lCount,
                      std::string *pError);

// Fixes the header and puts the file in place. False with *pError.
bool KorvexWav_Finish(KorvexWavWriter *pWav, std::string *pError);

// Drops the recording: a file being replaced stays as it was.
void KorvexWav_Abandon(KorvexWavWriter *pWav);

#endif
