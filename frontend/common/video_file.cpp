// Video recordings (see video_file.h).
#include "frontend/common/video_file.h"

#include <dlfcn.h>
#include <unistd.h>

#include <cctype>
#include <climits>

namespace {

// Records frames and sound into a video file through an encoder module that is loaded at run time.
// KorvexVideo_Open checks the name, loads the module, begins the output stream and gives the
// encoder its descriptor. KorvexVideo_AddFrame and KorvexVideo_AddSound then feed the encoder
// until KorvexVideo_Finish commits the stream or KorvexVideo_Abandon drops it. The writer's bOpen
// guards every step after the open, and each call into the module reports its failure through a
// text buffer of this size.
constexpr size_t kErrorBytes = 256;

// The encoder module sits beside the program that loads it.
const KorvexVideoEncoderApi *LoadEncoder(std::string *pError) {
    // Only a success is remembered, so a failed load is tried again at the next recording.
    static const KorvexVideoEncoderApi *m_pApi = nullptr;
    if (m_pApi != nullptr) return m_pApi;
    char aExe[PATH_MAX];
    const ssize_t l = readlink("/proc/self/exe", aExe, sizeof aExe - 1);
    std::string sModule = kKorvexVideoEncoderModule;
    if (l > 0) {
        // readlink writes no terminator, so the length it returned sets the string's end.
        std::string sExe(aExe, size_t(l));
        // Keeps the folder with its slash: "/usr/bin/korvex" has its last slash at 8, so the first
        // 9 characters, "/usr/bin/", go before the module's name.
        sModule = sExe.substr(0, sExe.rfind('/') + 1) + kKorvexVideoEncoderModule;
    }
    void *pModule = dlopen(sModule.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (pModule == nullptr) {
        *pError = std::string("cannot load the video encoder (") + dlerror() + ")";
        return nullptr;
    }
    using ApiFunction = const KorvexVideoEncoderApi *(*)();
    auto pFunction = reinterpret_cast<ApiFunction>(dlsym(pModule, kKorvexVideoEncoderSymbol));
    // A missing symbol gives a null pApi, so it ends in the same refusal as a wrong version.
    const KorvexVideoEncoderApi *pApi = pFunction ? pFunction() : nullptr;
    if (pApi == nullptr || pApi->lVersion != kKorvexVideoEncoderVersion) {
        *pError = "the video encoder " + sModule + " is not this program's";
        dlclose(pModule);
        return nullptr;
    }
    m_pApi = pApi;  // stays loaded for the process's life
    return m_pApi;
}

// Returns the lower-case extension without its dot: "out.MP4" gives "mp4". In "/tmp/run.1/out" the
// last dot lies before the last slash and belongs to a folder, so the result is empty.
std::string Extension(const char *pPath) {
    const std::string sPath = pPath;
    const size_t lSlash = sPath.rfind('/');
    const size_t lDot = sPath.rfind('.');
    if (lDot == std::string::npos || (lSlash != std::string::npos && lDot < lSlash)) return "";
    std::string s = sPath.substr(lDot + 1);
    for (char &c : s) c = char(tolower(static_cast<unsigned char>(c)));
    return s;
}

}  // namespace

bool KorvexVideo_IsVideoName(const char *pPath, std::string *pWhy) {
    const std::string sExtension = Extension(pPath);
    if (sExtension == "mp4" || sExtension == "mov" || sExtension == "mkv" || sExtension == "webm")
        return true;
    *pWhy = "a video is written as .mp4, .mov, .mkv or .webm";
    return false;
}

bool KorvexVideo_Open(KorvexVideoWriter *pVideo, const char *pPath, uint32_t lFramesPerSecond,
                      uint32_t lSampleRate, uint32_t lChannels, AtariArtifact eArtifact,
                      std::string *pError) {
    const std::string sExtension = Extension(pPath);
    std::string sWhy;
    if (!KorvexVideo_IsVideoName(pPath, &sWhy)) {
        *pError = std::string(pPath) + ": " + sWhy;
        return false;
    }
    const KorvexVideoEncoderApi *pApi = LoadEncoder(pError);
    if (pApi == nullptr) return false;
    // Begun only after the name and the module have passed, so those failures leave no output to
    // undo.
    if (!OutputFile_Begin(pPath, &pVideo->stream, &sWhy)) {
        *pError = std::string(pPath) + ": " + sWhy;
        return false;
    }
    // The extension pointer belongs to the local sExtension and is valid only until this function
    // returns.
    const KorvexVideoEncoderSettings settings = {
        pVideo->stream.lFd, sExtension.c_str(), kVideoWidth, kVideoHeight, lFramesPerSecond, 1,
        lSampleRate,        lChannels};
    // Zeroed so that it reads as an empty string if the module writes no message.
    char aError[kErrorBytes] = {};
    pVideo->pEncoder = pApi->pOpen(&settings, aError, sizeof aError);
    if (pVideo->pEncoder == nullptr) {
        OutputFile_Abandon(&pVideo->stream);
        *pError = std::string(pPath) + ": " + aError;
        return false;
    }
    pVideo->pApi = pApi;
    pVideo->eArtifact = eArtifact;
    // One RGB picture of 336 x 240 x 3 = 241920 bytes, allocated once and overwritten by each
    // frame.
    pVideo->aRgb.assign(size_t(kVideoWidth) * kVideoHeight * 3, 0);
    pVideo->llFrames = 0;
    // Set last, so a failed open leaves a fresh writer closed and a later Abandon on it does
    // nothing.
    pVideo->bOpen = true;
    return true;
}

bool KorvexVideo_AddFrame(KorvexVideoWriter *pVideo, const AtariState *pAtari,
                          std::string *pError) {
    if (!pVideo->bOpen) return false;
    // Cuts columns 88 to 423 and rows 8 to 247 out of the machine's frame and converts them to
    // RGB.
    AtariArtifact_Rgb(pAtari->frame.pPixels, pAtari->frame.lPitch, pAtari->pPalette, kVideoLeft,
                      kVideoTop, kVideoWidth, kVideoHeight, pVideo->eArtifact, pVideo->aRgb.data());
    char aError[kErrorBytes] = {};
    if (!pVideo->pApi->pFrame(pVideo->pEncoder, pVideo->aRgb.data(), aError, sizeof aError)) {
        *pError = aError;
        // The writer stays open after a failure, here and in KorvexVideo_AddSound, so the caller
        // still has to end or abandon it.
        return false;
    }
    pVideo->llFrames++;
    return true;
}

bool KorvexVideo_AddSound(KorvexVideoWriter *pVideo, const int16_t *pSamples, size_t lCount,
                          std::string *pError) {
    if (!pVideo->bOpen) return false;
    char aError[kErrorBytes] = {};
    if (!pVideo->pApi->pSound(pVideo->pEncoder, pSamples, lCount, aError, sizeof aError)) {
        *pError = aError;
        return false;
    }
    return true;
}

bool KorvexVideo_Finish(KorvexVideoWriter *pVideo, std::string *pError) {
    if (!pVideo->bOpen) return false;
    // Cleared before anything can fail, so an Abandon after a failed Finish does not touch the
    // encoder or the stream again.
    pVideo->bOpen = false;
    char aError[kErrorBytes] = {};
    // The encoder must finish before the commit below, because it works on the stream's
    // descriptor.
    const bool bEncoded = pVideo->pApi->pFinish(pVideo->pEncoder, aError, sizeof aError);
    pVideo->pEncoder = nullptr;
    if (!bEncoded) {
        OutputFile_Abandon(&pVideo->stream);
        *pError = aError;
        return false;
    }
    std::string sWhy;
    if (!OutputFile_Commit(&pVideo->stream, &sWhy)) {
        *pError = sWhy;
        return false;
    }
    return true;
}

void KorvexVideo_Abandon(KorvexVideoWriter *pVideo) {
    if (!pVideo->bOpen) return;
    pVideo->bOpen = false;
    // The encoder goes first, while the descriptor it was given still belongs to an open stream.
    pVideo->pApi->pAbandon(pVideo->pEncoder);
    pVideo->pEncoder = nullptr;
    OutputFile_Abandon(&pVideo->stream);
}
