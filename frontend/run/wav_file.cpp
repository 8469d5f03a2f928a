// WAV files streamed through libsndfile (see wav_file.h).
//
// libsndfile is loaded at the first WAV file, not linked: it brings its
// codecs' libraries with it (FLAC, Vorbis, Opus, MP3), and loading them at
// every start would cost a short run more than its frames.
#include "frontend/run/wav_file.h"

#include <dlfcn.h>

#include <cstring>

namespace {

// Streams 16-bit samples into a WAV or RF64 file through function pointers looked up in libsndfile
// at run time. Opening picks the file's form from the most samples expected, begins an output
// stream and hands its descriptor to the encoder. Appending counts samples against what that form
// holds, and finishing closes the encoder before committing the stream. A non-null pSound marks a
// recording as open, and the later calls rely on it to know that the library is loaded.
constexpr const char *kSndfileLibrary = "libsndfile.so.1";

// The libsndfile calls the writer makes.
struct Sndfile {
    // Each pointer type must match libsndfile's own declaration: the casts from dlsym let a wrong
    // signature through the compiler.
    SNDFILE *(*pOpenFd)(int, int, SF_INFO *, int);
    sf_count_t (*pWriteShort)(SNDFILE *, const short *, sf_count_t);
    int (*pClose)(SNDFILE *);
    const char *(*pStrError)(SNDFILE *);
    const char *(*pErrorNumber)(int);
};

// libsndfile's calls, loaded once; null (and *pError why) when it cannot be.
const Sndfile *Wav_Library(std::string *pError) {
    static Sndfile s_library;
    static bool s_bTried = false;
    static std::string s_sError;
    // One attempt serves the whole process: a failure is kept in s_sError and given again to every
    // later caller, without another dlopen.
    if (!s_bTried) {
        s_bTried = true;
        void *pLibrary = dlopen(kSndfileLibrary, RTLD_NOW | RTLD_LOCAL);
        if (pLibrary == nullptr) {
            s_sError = std::string("no WAV encoder: ") + dlerror();
        } else {
            s_library.pOpenFd =
                reinterpret_cast<decltype(s_library.pOpenFd)>(dlsym(pLibrary, "sf_open_fd"));
            s_library.pWriteShort = reinterpret_cast<decltype(s_library.pWriteShort)>(
                dlsym(pLibrary, "sf_write_short"));
            s_library.pClose =
                reinterpret_cast<decltype(s_library.pClose)>(dlsym(pLibrary, "sf_close"));
            s_library.pStrError =
                reinterpret_cast<decltype(s_library.pStrError)>(dlsym(pLibrary, "sf_strerror"));
            s_library.pErrorNumber = reinterpret_cast<decltype(s_library.pErrorNumber)>(
                dlsym(pLibrary, "sf_error_number"));
            if (!s_library.pOpenFd || !s_library.pWriteShort || !s_library.pClose ||
                !s_library.pStrError || !s_library.pErrorNumber) {
                s_sError = std::string("no WAV encoder: ") + kSndfileLibrary + " lacks a call";
            }
        }
    }
    if (!s_sError.empty()) {
        *pError = s_sError;
        return nullptr;
    }
    return &s_library;
}

// The calls once a file is open (so the library is loaded).
const Sndfile &Wav_Loaded() {
    std::string sUnused;
    // The dereference needs an earlier successful Wav_Library call; callers ensure it by testing
    // pSound first.
    return *Wav_Library(&sUnused);
}

constexpr uint64_t kWavSampleBytes = 2;  // 16-bit mono

// Always returns false, so that a caller can return its result directly; sPath must already be
// set.
bool Wav_Fail(KorvexWavWriter *pWav, const std::string &sWhy, std::string *pError) {
    *pError = "cannot write " + pWav->sPath + ": " + sWhy;
    return false;
}

}  // namespace

bool KorvexWav_Open(KorvexWavWriter *pWav, const char *pPath, uint32_t lRate,
                    uint64_t llMostSamples, std::string *pError, uint64_t llRiffLimit,
                    uint32_t lChannels) {
    *pWav = KorvexWavWriter{};
    pWav->sPath = pPath;
    pWav->lRate = lRate;
    pWav->lChannels = lChannels;
    // With the default limit this is (4294967295 - 36) / 2 = 2147483629 samples, counted over all
    // channels. The test keeps the unsigned subtraction from wrapping when the limit is below the
    // header's 36 bytes.
    const uint64_t llPlainSamples = llRiffLimit > kWavRiffHeaderBytes
                                        ? (llRiffLimit - kWavRiffHeaderBytes) / kWavSampleBytes
                                        : 0;
    pWav->bRf64 = llMostSamples > llPlainSamples;
    // RF64 sizes are 64-bit: nothing a run can make passes them.
    pWav->llMostSamples = pWav->bRf64 ? ~uint64_t(0) : llPlainSamples;
    std::string sWhy;
    const Sndfile *pLibrary = Wav_Library(&sWhy);
    // The library comes before the output stream, so a missing encoder leaves no stream to
    // abandon.
    if (pLibrary == nullptr) return Wav_Fail(pWav, sWhy, pError);
    if (!OutputFile_Begin(pPath, &pWav->stream, &sWhy)) return Wav_Fail(pWav, sWhy, pError);
    SF_INFO info;
    memset(&info, 0, sizeof info);
    info.samplerate = int(lRate);
    info.channels = int(lChannels);
    info.format = (pWav->bRf64 ? SF_FORMAT_RF64 : SF_FORMAT_WAV) | SF_FORMAT_PCM_16;
    // SF_FALSE keeps sf_close from closing the descriptor, which the stream still needs for its
    // commit or abandon.
    pWav->pSound = pLibrary->pOpenFd(pWav->stream.lFd, SFM_WRITE, &info, SF_FALSE);
    if (pWav->pSound == nullptr) {
        // There is no handle to ask after a failed open; sf_strerror takes null for that case.
        const std::string sLibrary = pLibrary->pStrError(nullptr);
        OutputFile_Abandon(&pWav->stream);
        return Wav_Fail(pWav, "WAV encoder: " + sLibrary, pError);
    }
    return true;
}

bool KorvexWav_Append(KorvexWavWriter *pWav, const int16_t *pSamples, size_t lCount,
                      std::string *pError) {
    if (pWav->pSound == nullptr || pWav->bFull) return false;
    uint64_t llTaken = lCount;
    // Comparing with the room left avoids a sum that could overflow, as the RF64 limit is the
    // largest 64-bit value. If 32 samples fit and 30 are written, a call with 5 writes 2, sets
    // bFull and then reports failure; a call with exactly 2 succeeds.
    if (llTaken > pWav->llMostSamples - pWav->llSamples) {
        llTaken = pWav->llMostSamples - pWav->llSamples;
        pWav->bFull = true;
    }
    if (llTaken > 0 && Wav_Loaded().pWriteShort(pWav->pSound, pSamples, sf_count_t(llTaken)) !=
                           sf_count_t(llTaken))
        return Wav_Fail(pWav, std::string("WAV encoder: ") + Wav_Loaded().pStrError(pWav->pSound),
                        pError);
    pWav->llSamples += llTaken;
    if (pWav->bFull) {
        char aSeconds[32];
        // Samples count each channel, so 88200 stereo samples at 44100 are 88200 / 2 / 44100 = 1.0
        // s.
        snprintf(aSeconds, sizeof aSeconds, "%.1f",
                 double(pWav->llSamples) / pWav->lChannels / pWav->lRate);
        return Wav_Fail(pWav,
                        std::string("the sound passes the 4 GiB a WAV file can hold; the file "
                                    "ends after ") +
                            aSeconds + " s",
                        pError);
    }
    return true;
}

bool KorvexWav_Finish(KorvexWavWriter *pWav, std::string *pError) {
    if (pWav->pSound == nullptr) return Wav_Fail(pWav, "not open", pError);
    // sf_close writes the header's sizes; the descriptor stays the stream's.
    const int lClosed = Wav_Loaded().pClose(pWav->pSound);
    // Cleared even when the close failed, as the handle is gone: a later KorvexWav_Abandon must
    // not close it again.
    pWav->pSound = nullptr;
    if (lClosed != 0) {
        OutputFile_Abandon(&pWav->stream);
        return Wav_Fail(pWav, std::string("WAV encoder: ") + Wav_Loaded().pErrorNumber(lClosed),
                        pError);
    }
    std::string sWhy;
    if (!OutputFile_Commit(&pWav->stream, &sWhy)) return Wav_Fail(pWav, sWhy, pError);
    return true;
}

void KorvexWav_Abandon(KorvexWavWriter *pWav) {
    // The encoder closes first, while the stream's descriptor is still there for its last writes.
    if (pWav->pSound != nullptr) Wav_Loaded().pClose(pWav->pSound);
    pWav->pSound = nullptr;
    OutputFile_Abandon(&pWav->stream);
}
