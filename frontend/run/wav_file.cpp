// WAV files streamed through libsndfile (see wav_file.h).
#include "frontend/run/wav_file.h"

#include <cstring>

namespace {

constexpr uint64_t kWavSampleBytes = 2;  // 16-bit mono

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
    const uint64_t llPlainSamples = llRiffLimit > kWavRiffHeaderBytes
                                        ? (llRiffLimit - kWavRiffHeaderBytes) / kWavSampleBytes
                                        : 0;
    pWav->bRf64 = llMostSamples > llPlainSamples;
    // RF64 sizes are 64-bit: nothing a run can make passes them.
    pWav->llMostSamples = pWav->bRf64 ? ~uint64_t(0) : llPlainSamples;
    std::string sWhy;
    if (!OutputFile_Begin(pPath, &pWav->stream, &sWhy)) return Wav_Fail(pWav, sWhy, pError);
    SF_INFO info;
    memset(&info, 0, sizeof info);
    info.samplerate = int(lRate);
    info.channels = int(lChannels);
    info.format = (pWav->bRf64 ? SF_FORMAT_RF64 : SF_FORMAT_WAV) | SF_FORMAT_PCM_16;
    pWav->pSound = sf_open_fd(pWav->stream.lFd, SFM_WRITE, &info, SF_FALSE);
    if (pWav->pSound == nullptr) {
        const std::string sLibrary = sf_strerror(nullptr);
        OutputFile_Abandon(&pWav->stream);
        return Wav_Fail(pWav, "WAV encoder: " + sLibrary, pError);
    }
    return true;
}

bool KorvexWav_Append(KorvexWavWriter *pWav, const int16_t *pSamples, size_t lCount,
                      std::string *pError) {
    if (pWav->pSound == nullptr || pWav->bFull) return false;
    uint64_t llTaken = lCount;
    if (llTaken > pWav->llMostSamples - pWav->llSamples) {
        llTaken = pWav->llMostSamples - pWav->llSamples;
        pWav->bFull = true;
    }
    if (llTaken > 0 &&
        sf_write_short(pWav->pSound, pSamples, sf_count_t(llTaken)) != sf_count_t(llTaken))
        return Wav_Fail(pWav, std::string("WAV encoder: ") + sf_strerror(pWav->pSound), pError);
    pWav->llSamples += llTaken;
    if (pWav->bFull) {
        char aSeconds[32];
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
    const int lClosed = sf_close(pWav->pSound);
    pWav->pSound = nullptr;
    if (lClosed != 0) {
        OutputFile_Abandon(&pWav->stream);
        return Wav_Fail(pWav, std::string("WAV encoder: ") + sf_error_number(lClosed), pError);
    }
    std::string sWhy;
    if (!OutputFile_Commit(&pWav->stream, &sWhy)) return Wav_Fail(pWav, sWhy, pError);
    return true;
}

void KorvexWav_Abandon(KorvexWavWriter *pWav) {
    if (pWav->pSound != nullptr) sf_close(pWav->pSound);
    pWav->pSound = nullptr;
    OutputFile_Abandon(&pWav->stream);
}
