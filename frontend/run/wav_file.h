// The sound of a korvex-run run as a WAV file: 16-bit PCM, mono, at the rate
// the run was synthesised at. The file is encoded in memory by libsndfile
// (through its virtual I/O) and written whole: a new file beside the old
// name, flushed, then renamed over it (machine/safe_file.h), so a failed
// write leaves nothing torn and is reported.
#ifndef KORVEX_FRONTEND_RUN_WAV_FILE_H
#define KORVEX_FRONTEND_RUN_WAV_FILE_H

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

// The WAV file's bytes for lCount samples at lRate samples per second.
// Returns false with a one-line *pError when libsndfile refuses.
bool KorvexEncodeWav(const int16_t *pSamples, size_t lCount, uint32_t lRate,
                     std::vector<uint8_t> *pFile, std::string *pError);

// Encodes and writes pPath. On failure returns false and sets *pError to a
// one-line reason naming the file.
bool KorvexWriteWav(const char *pPath, const int16_t *pSamples, size_t lCount, uint32_t lRate,
                    std::string *pError);

#endif
