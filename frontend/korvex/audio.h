// The window program's sound (the full machine): each frame's samples from
// the sound generator go through a FIFO to SDL 1.2's audio callback.
//
// Two clocks meet here: the frames come at the pacing's 50 Hz (60 Hz for
// NTSC; the host's millisecond clock), the device takes samples at its own
// rate. A sample here is one of each channel: mono, or left and right for a
// stereo machine (the device opened with as many channels). The FIFO
// keeps about three frames waiting (60 ms): when it holds more than
// kAudioSlackSamples above that, the next frame's samples are stretched
// shorter, when it holds that much less, longer, by one sample for every
// kAudioSlackSamples off, at most kAudioMaxStretch (linear interpolation;
// one sample is 0.1 % of pitch for that frame), so over a long run the lag
// neither grows nor shrinks and nothing is cut.
// After a stall (a frame far late or far early) it starts again from the
// target: samples beyond kAudioMaxSamples are dropped, an empty FIFO gives
// the last sample again (a held level, no click). Muting (fast-forward)
// empties the FIFO and gives silence at the last level until unmuted.
#ifndef KORVEX_FRONTEND_KORVEX_AUDIO_H
#define KORVEX_FRONTEND_KORVEX_AUDIO_H

#include <cstdint>

constexpr uint32_t kAudioRates[] = {44100, 48000};  // asked for in this order
constexpr uint32_t kAudioRingSamples = 16384;       // power of two
constexpr uint32_t kAudioDeviceSamples = 1024;      // SDL's callback size
constexpr uint32_t kAudioTargetFrames = 3;
constexpr uint32_t kAudioSlackSamples = 128;
constexpr int32_t kAudioMaxStretch = 16;

// One sample of every channel (mono: left only).
struct KorvexAudioSample {
    int16_t l, r;
};

// The FIFO and its drift control, plain data (the callback and the main
// loop share it under SDL_LockAudio).
struct KorvexAudioFifo {
    KorvexAudioSample aRing[kAudioRingSamples];
    uint32_t lChannels;       // 1 or 2: what Push takes and Pull gives per sample
    uint64_t llWritten;       // samples ever put in
    uint64_t llRead;          // samples ever taken out
    uint32_t lTarget;         // samples to keep waiting
    uint32_t lMax;            // most samples ever waiting
    KorvexAudioSample sLast;  // the last sample taken (repeated when empty)
    bool bMuted;
    uint64_t llUnderruns;  // samples given while empty
    uint64_t llDropped;    // samples dropped because too many waited
};

// An empty FIFO for lRate samples per second of lChannels channels, frames
// coming lFramesPerSecond a second (target: three frames).
void KorvexAudioFifo_Init(KorvexAudioFifo *pFifo, uint32_t lRate, uint32_t lChannels = 1,
                          uint32_t lFramesPerSecond = 50);

// Puts one frame's lCount samples in (lCount x channels values,
// interleaved), stretched by one sample as the fill asks (see above).
void KorvexAudioFifo_Push(KorvexAudioFifo *pFifo, const int16_t *pSamples, uint32_t lCount);

// Takes lCount samples out for the device (lCount x channels values).
void KorvexAudioFifo_Pull(KorvexAudioFifo *pFifo, int16_t *pSamples, uint32_t lCount);

// Muted: pushes are ignored and the FIFO is emptied.
void KorvexAudioFifo_SetMuted(KorvexAudioFifo *pFifo, bool bMuted);

inline uint32_t KorvexAudioFifo_Fill(const KorvexAudioFifo *pFifo) {
    return uint32_t(pFifo->llWritten - pFifo->llRead);
}

struct KorvexAudio {
    bool bOpen;
    uint32_t lRate;
    KorvexAudioFifo fifo;
};

// Opens SDL's audio at 44 100 Hz (or 48 000), 16-bit, lChannels channels
// (1, or 2 for a stereo machine), for frames lFramesPerSecond a second, and
// starts it.
// Without a device (no sound card, a server, CI) prints one line on
// standard output and returns false: the machine then runs silent.
bool KorvexAudio_Open(KorvexAudio *pAudio, uint32_t lChannels = 1, uint32_t lFramesPerSecond = 50);

// One frame's lCount samples (of every channel, interleaved) into the FIFO
// (nothing when not open).
void KorvexAudio_Push(KorvexAudio *pAudio, const int16_t *pSamples, uint32_t lCount);

// Fast-forward mutes; nothing when not open.
void KorvexAudio_SetMuted(KorvexAudio *pAudio, bool bMuted);

void KorvexAudio_Close(KorvexAudio *pAudio);

#endif
