// WAV files through libsndfile's virtual I/O into memory (see wav_file.h).
#include "frontend/run/wav_file.h"

#include <sndfile.h>

#include <cstring>

#include "machine/safe_file.h"

namespace {

// A growing byte buffer behind libsndfile's virtual file calls.
struct MemoryFile {
    // Owned by the caller of KorvexEncodeWav; its size is the file's length.
    std::vector<uint8_t> *pBytes;
    // Shared by reads and writes, and may lie beyond the end after a seek.
    sf_count_t llPosition;
};

sf_count_t Memory_Length(void *pUser) {
    return sf_count_t(static_cast<MemoryFile *>(pUser)->pBytes->size());
}

// SEEK_SET keeps the base at 0. With 100 bytes held, offset -4 from SEEK_END gives 96. A negative
// target returns -1 and leaves the position alone.
sf_count_t Memory_Seek(sf_count_t llOffset, int lWhence, void *pUser) {
    MemoryFile *pFile = static_cast<MemoryFile *>(pUser);
    sf_count_t llBase = 0;
    if (lWhence == SEEK_CUR) llBase = pFile->llPosition;
    if (lWhence == SEEK_END) llBase = sf_count_t(pFile->pBytes->size());
    const sf_count_t llTarget = llBase + llOffset;
    if (llTarget < 0) return -1;
    pFile->llPosition = llTarget;
    return llTarget;
}

sf_count_t Memory_Read(void *pData, sf_count_t llCount, void *pUser) {
    MemoryFile *pFile = static_cast<MemoryFile *>(pUser);
    const sf_count_t llSize = sf_count_t(pFile->pBytes->size());
    // A position at or past the end reads as end of file, which also keeps the subtraction below
    // positive.
    if (llCount <= 0 || pFile->llPosition >= llSize) return 0;
    const sf_count_t llTaken = std::min(llCount, llSize - pFile->llPosition);
    memcpy(pData, pFile->pBytes->data() + pFile->llPosition, size_t(llTaken));
    pFile->llPosition += llTaken;
    return llTaken;
}

sf_count_t Memory_Write(const void *pData, sf_count_t llCount, void *pUser) {
    MemoryFile *pFile = static_cast<MemoryFile *>(pUser);
    if (llCount <= 0) return 0;
    const size_t lEnd = size_t(pFile->llPosition + llCount);
    // Grows but never shrinks, so earlier bytes can be overwritten in place: 4 bytes at position
    // 40 of a 100-byte buffer end at 44 and leave the size at 100. A gap left by a seek is filled
    // with zeros.
    if (lEnd > pFile->pBytes->size()) pFile->pBytes->resize(lEnd);
    memcpy(pFile->pBytes->data() + pFile->llPosition, pData, size_t(llCount));
    pFile->llPosition += llCount;
    return llCount;
}

sf_count_t Memory_Tell(void *pUser) { return static_cast<MemoryFile *>(pUser)->llPosition; }

}  // namespace

bool KorvexEncodeWav(const int16_t *pSamples, size_t lCount, uint32_t lRate,
                     std::vector<uint8_t> *pFile, std::string *pError) {
    pFile->clear();
    MemoryFile file = {pFile, 0};
    // The initialisers are positional and must keep libsndfile's order: length, seek, read, write,
    // tell.
    SF_VIRTUAL_IO io = {Memory_Length, Memory_Seek, Memory_Read, Memory_Write, Memory_Tell};
    SF_INFO info;
    memset(&info, 0, sizeof info);
    info.samplerate = int(lRate);
    info.channels = 1;
    info.format = SF_FORMAT_WAV | SF_FORMAT_PCM_16;
    SNDFILE *pSound = sf_open_virtual(&io, SFM_WRITE, &info, &file);
    // With no handle to ask, sf_strerror(nullptr) gives the reason for the failed open.
    if (pSound == nullptr) {
        *pError = std::string("WAV encoder: ") + sf_strerror(nullptr);
        return false;
    }
    // Counts single samples, which equal frames because the file is mono.
    const sf_count_t llWritten = sf_write_short(pSound, pSamples, sf_count_t(lCount));
    const bool bWhole = llWritten == sf_count_t(lCount);
    if (!bWhole) *pError = std::string("WAV encoder: ") + sf_strerror(pSound);
    // Closing completes the header through the callbacks, so pFile is a finished WAV only
    // afterwards, and file must still be alive. It runs after a short write too, but then the
    // first error message is kept.
    if (sf_close(pSound) != 0 && bWhole) {
        *pError = "WAV encoder: the file could not be finished";
        return false;
    }
    return bWhole;
}

bool KorvexWriteWav(const char *pPath, const int16_t *pSamples, size_t lCount, uint32_t lRate,
                    std::string *pError) {
    std::vector<uint8_t> aFile;
    // An encoding failure returns before pPath is touched.
    if (!KorvexEncodeWav(pSamples, lCount, lRate, &aFile, pError)) return false;
    // The result is itself an error number, 0 for success, so strerror takes it rather than errno.
    const int lErrno = SafeFile_Write(pPath, aFile.data(), aFile.size());
    if (lErrno != 0) {
        *pError = std::string("cannot write ") + pPath + ": " + strerror(lErrno);
        return false;
    }
    return true;
}
