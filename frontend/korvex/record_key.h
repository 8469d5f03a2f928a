// The window's recording key: Shift+F9 starts a video of what the window
// shows (the picture with the colours chosen, and the full machine's sound)
// and a second press ends it. The file goes to the working directory, named
// after the file the program was started with and the first number free:
// "demo.atr-1.mp4", "demo.atr-2.mp4" ... ("korvex-1.mp4" with no file), and
// is written as korvex-run's --video writes (frontend/common/video_file.h):
// every frame the machine runs, at its paced rate, whatever the window shows
// meanwhile (loading fast included). Quitting ends a recording first.
#ifndef KORVEX_FRONTEND_KORVEX_RECORD_KEY_H
#define KORVEX_FRONTEND_KORVEX_RECORD_KEY_H

#include <SDL.h>

#include <string>

#include "frontend/common/video_file.h"

struct KorvexRecorder {
    KorvexVideoWriter video;
    bool bRecording = false;
    std::string sPath;
    uint32_t lChannels = 0;
};

// The first free recording name for the file pPath (null: none) in the
// working directory.
std::string KorvexRecordingName(const char *pPath);

// Handles a press of Shift+F9 (returns true; other events: false, nothing
// done): starts or ends the recording. *pMessage says what happened, for
// the caption ("recording to demo.atr-1.mp4", "recording saved to ...", or
// the reason it could not), which a failure also writes to standard error.
bool KorvexHandleRecordKey(_6502_Context *pContext, const SDL_Event *pEvent,
                           KorvexRecorder *pRecorder, const char *pStartedPath,
                           uint32_t lSampleRate, AtariArtifact eArtifact, std::string *pMessage);

// After each frame: its picture and its lValues sound values (interleaved,
// as AtariReadSound gives them). A failed write ends the recording (said on
// standard error, the old file kept).
void KorvexRecorder_Frame(KorvexRecorder *pRecorder, const AtariState *pAtari,
                          const int16_t *pSamples, uint32_t lValues);

// Ends a recording under way; true when there was none or it was written.
bool KorvexRecorder_Stop(KorvexRecorder *pRecorder, std::string *pMessage);

#endif
