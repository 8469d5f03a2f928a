// The video encoder: the one part of Korvex that uses FFmpeg's libraries,
// built as a module of its own (korvex_video.so beside the programs) that
// korvex and korvex-run load only when a recording is asked for, so that a
// run without one neither loads FFmpeg nor pays for its start-up.
//
// The module exports one C function, KorvexVideoEncoder_Api, giving the
// table below. The file itself is the caller's (frontend/common/video_file.h
// opens it by the output rule and hands in a descriptor that can seek); the
// encoder writes the container into it through its own I/O callbacks.
//
// Containers and codecs, by the name's extension:
//   .mp4, .mov  H.264 (libx264) with AAC sound; MPEG-4 part 2 where no
//               H.264 encoder is there
//   .mkv        H.264 (or MPEG-4 part 2) with FLAC sound
//   .webm       VP8 (libvpx) with Vorbis sound
// Pictures come as RGB, 3 bytes a pixel; they are doubled in both directions
// (a nearest-neighbour scale) before the 4:2:0 colour subsampling, so that
// the colour of every high-resolution pixel survives it. Sound comes as
// signed 16-bit samples, mono or interleaved stereo.
#ifndef KORVEX_FRONTEND_RECORDER_VIDEO_ENCODER_H
#define KORVEX_FRONTEND_RECORDER_VIDEO_ENCODER_H

#include <cstddef>
#include <cstdint>

struct KorvexVideoEncoderSettings {
    int lFd;                 // where the container goes; must seek
    const char *pExtension;  // "mp4", "mov", "mkv" or "webm", lower case
    uint32_t lWidth;         // picture, in pixels
    uint32_t lHeight;        // (each doubled in the file)
    uint32_t lFrameRateNum;  // frames a second, as a fraction:
    uint32_t lFrameRateDen;  //   the machine's clock over its cycles per frame
    uint32_t lSampleRate;    // sound samples a second; 0: no sound track
    uint32_t lChannels;      // 1 or 2 (interleaved left, right)
};

// Every function reports an error as false (or null) with one line in
// pError (lErrorBytes long, always terminated).
struct KorvexVideoEncoderApi {
    uint32_t lVersion;  // kKorvexVideoEncoderVersion
    void *(*pOpen)(const KorvexVideoEncoderSettings *pSettings, char *pError, size_t lErrorBytes);
    bool (*pFrame)(void *pEncoder, const uint8_t *pRgb, char *pError, size_t lErrorBytes);
    bool (*pSound)(void *pEncoder, const int16_t *pSamples, size_t lCount, char *pError,
                   size_t lErrorBytes);
    // Drains the encoders, writes the container's end and frees the encoder.
    bool (*pFinish)(void *pEncoder, char *pError, size_t lErrorBytes);
    // Frees the encoder without finishing the file.
    void (*pAbandon)(void *pEncoder);
};

constexpr uint32_t kKorvexVideoEncoderVersion = 2;
constexpr const char *kKorvexVideoEncoderModule = "korvex_video.so";
constexpr const char *kKorvexVideoEncoderSymbol = "KorvexVideoEncoder_Api";

extern "C" const KorvexVideoEncoderApi *KorvexVideoEncoder_Api();

#endif
