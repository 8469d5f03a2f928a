// The window's recording key (see record_key.h).
#include "frontend/korvex/record_key.h"

#include <unistd.h>

#include <cstdio>

#include "machine/atari.h"

// Makes one key the switch for a video recording, with bRecording deciding what a press means.
// KorvexHandleRecordKey opens the writer under a free name, KorvexRecorder_Frame feeds it after
// each machine frame, and KorvexRecorder_Stop finishes the file. A failed write abandons the video
// and clears the flag, so the next press starts a new one.
std::string KorvexRecordingName(const char *pPath) {
    std::string sName = pPath ? pPath : "";
    const size_t lSlash = sName.rfind('/');
    if (lSlash != std::string::npos) sName = sName.substr(lSlash + 1);
    // A path ending in a slash leaves an empty name here, just as a null path does.
    if (sName.empty() || sName == "." || sName == "..") sName = "korvex";
    for (uint32_t n = 1;; n++) {
        const std::string sCandidate = sName + "-" + std::to_string(n) + ".mp4";
        if (access(sCandidate.c_str(), F_OK) != 0) return sCandidate;
    }
}

bool KorvexHandleRecordKey(_6502_Context *pContext, const SDL_Event *pEvent,
                           KorvexRecorder *pRecorder, const char *pStartedPath,
                           uint32_t lSampleRate, AtariArtifact eArtifact, std::string *pMessage) {
    // KorvexHandleStateKey does not look at modifiers, so this handler has to see the event first,
    // or Shift+F9 would be taken as a save.
    if (pEvent->type != SDL_KEYDOWN || pEvent->key.keysym.sym != SDLK_F9 ||
        !(pEvent->key.keysym.mod & KMOD_SHIFT))
        return false;
    if (pRecorder->bRecording) {
        KorvexRecorder_Stop(pRecorder, pMessage);
        return true;
    }
    const std::string sPath = KorvexRecordingName(pStartedPath);
    const AtariState *pAtari = pContext->pAtari;
    // Fixed for the whole recording: with 0 channels the video is opened without sound and
    // KorvexRecorder_Frame adds none.
    pRecorder->lChannels = AtariSoundChannels(pContext);
    std::string sError;
    if (!KorvexVideo_Open(&pRecorder->video, sPath.c_str(),
                          AtariFramesPerSecond(pAtari->description.videoStandard),
                          pRecorder->lChannels ? lSampleRate : 0, pRecorder->lChannels, eArtifact,
                          &sError)) {
        *pMessage = "not recording: " + sError;
        fprintf(stderr, "korvex: %s\n", pMessage->c_str());
        return true;
    }
    pRecorder->bRecording = true;
    pRecorder->sPath = sPath;
    *pMessage = "recording to " + sPath;
    return true;
}

void KorvexRecorder_Frame(KorvexRecorder *pRecorder, const AtariState *pAtari,
                          const int16_t *pSamples, uint32_t lValues) {
    if (!pRecorder->bRecording) return;
    std::string sError;
    // Sound is added only once the picture is written; a failure of either one leads to the lines
    // below.
    if (KorvexVideo_AddFrame(&pRecorder->video, pAtari, &sError) &&
        (pRecorder->lChannels == 0 ||
         KorvexVideo_AddSound(&pRecorder->video, pSamples, lValues, &sError)))
        return;
    fprintf(stderr, "korvex: %s: %s; the recording ends\n", pRecorder->sPath.c_str(),
            sError.c_str());
    KorvexVideo_Abandon(&pRecorder->video);
    pRecorder->bRecording = false;
}

bool KorvexRecorder_Stop(KorvexRecorder *pRecorder, std::string *pMessage) {
    if (!pRecorder->bRecording) return true;
    // Cleared before finishing, so the recorder is idle again even when the file cannot be
    // written.
    pRecorder->bRecording = false;
    std::string sError;
    if (KorvexVideo_Finish(&pRecorder->video, &sError)) {
        *pMessage = "recording saved to " + pRecorder->sPath;
        return true;
    }
    *pMessage = "recording not saved: " + sError;
    fprintf(stderr, "korvex: %s: %s\n", pRecorder->sPath.c_str(), pMessage->c_str());
    return false;
}
