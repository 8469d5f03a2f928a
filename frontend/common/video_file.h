// A recording of the machine's picture (and with the full machine its
// sound) as a video file, for korvex-run's --video and the window's
// recording key.
//
// Every frame the machine draws is one frame of the video, at the rate the
// machine is paced at (50 a second, 60 for NTSC: the rate the window shows
// and the sound is made at, so picture and sound stay together however long
// the run),
// the picture as the window shows it (336 x 240, through the artifact
// colours chosen), doubled in both directions in the file. The encoding is
// FFmpeg's, in a module loaded only now (frontend/recorder/video_encoder.h:
// the containers and codecs by the name's extension), so that a run without
// a recording never loads FFmpeg.
//
// The file is written by the output rule (media/output_file.h) as it goes:
// into a temporary file beside a regular file, renamed over the name when
// the recording ends, so memory stays the same however long the recording
// and a failed or abandoned one leaves the old file as it was.
#ifndef KORVEX_FRONTEND_COMMON_VIDEO_FILE_H
#define KORVEX_FRONTEND_COMMON_VIDEO_FILE_H

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "chips/atari_state.h"
#include "frontend/recorder/video_encoder.h"
#include "media/output_file.h"
#include "video/artifact.h"

constexpr uint32_t kVideoWidth = 336;  // the window's picture
constexpr uint32_t kVideoHeight = 240;
constexpr uint32_t kVideoLeft = 88;  // its first column and row in the frame
constexpr uint32_t kVideoTop = 8;

struct KorvexVideoWriter {
    OutputFileStream stream;
    const KorvexVideoEncoderApi *pApi = nullptr;
    void *pEncoder = nullptr;
    AtariArtifact eArtifact = AtariArtifact::kNone;
    std::vector<uint8_t> aRgb;
    uint64_t llFrames = 0;
    bool bOpen = false;
};

// Whether pPath's extension names a container the encoder writes; false
// with a one-line *pWhy when not.
bool KorvexVideo_IsVideoName(const char *pPath, std::string *pWhy);

// Starts a recording into pPath of lFramesPerSecond frames a second (the
// machine's paced rate, chips/description.h), with a sound track of
// lSampleRate samples a second (0: none) in lChannels channels (1 or 2). False with a one-line *pError.
bool KorvexVideo_Open(KorvexVideoWriter *pVideo, const char *pPath, uint32_t lFramesPerSecond,
                      uint32_t lSampleRate, uint32_t lChannels, AtariArtifact eArtifact,
                      std::string *pError);

// Adds the frame the machine has just drawn.
bool KorvexVideo_AddFrame(KorvexVideoWriter *pVideo, const AtariState *pAtari, std::string *pError);

// Adds sound samples (16-bit, interleaved in the channels given to Open).
bool KorvexVideo_AddSound(KorvexVideoWriter *pVideo, const int16_t *pSamples, size_t lCount,
                          std::string *pError);

// Ends the file and puts it in place. False with *pError (the old file, if
// any, then stays).
bool KorvexVideo_Finish(KorvexVideoWriter *pVideo, std::string *pError);

// Drops the recording: a file being replaced stays as it was.
void KorvexVideo_Abandon(KorvexVideoWriter *pVideo);

#endif
