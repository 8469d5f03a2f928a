// SDL 1.2 audio for the window program (see audio.h).
#include "frontend/korvex/audio.h"

#include <SDL.h>

#include <algorithm>
#include <cstdio>
#include <cstring>

namespace {

constexpr uint32_t kRingMask = kAudioRingSamples - 1;
constexpr uint32_t kMaxFrames = 8;  // more waiting than this is a stall

inline void Fifo_Put(KorvexAudioFifo *pFifo, KorvexAudioSample sSample) {
    pFifo->aRing[pFifo->llWritten & kRingMask] = sSample;
    pFifo->llWritten++;
}

// The level the device will stand at when what waits has been played.
inline KorvexAudioSample Fifo_EndLevel(const KorvexAudioFifo *pFifo) {
    if (pFifo->llWritten == pFifo->llRead) return pFifo->sLast;
    return pFifo->aRing[(pFifo->llWritten - 1) & kRingMask];
}

void Audio_Callback(void *pUser, Uint8 *pStream, int lBytes) {
    KorvexAudioFifo *pFifo = static_cast<KorvexAudioFifo *>(pUser);
    KorvexAudioFifo_Pull(pFifo, reinterpret_cast<int16_t *>(pStream),
                         uint32_t(lBytes) / uint32_t(sizeof(int16_t) * pFifo->lChannels));
}

// Sample i of a frame's interleaved values.
inline KorvexAudioSample Fifo_Sample(const int16_t *pSamples, uint32_t lChannels, uint32_t i) {
    return {pSamples[i * lChannels], pSamples[i * lChannels + lChannels - 1]};
}

inline int16_t Fifo_Between(int16_t a, int16_t b, int64_t llFraction, int64_t llDenominator) {
    return int16_t(a + int32_t((int64_t(b - a) * llFraction) / llDenominator));
}

}  // namespace

void KorvexAudioFifo_Init(KorvexAudioFifo *pFifo, uint32_t lRate, uint32_t lChannels,
                          uint32_t lFramesPerSecond) {
    memset(pFifo, 0, sizeof *pFifo);
    pFifo->lChannels = lChannels == 2 ? 2 : 1;
    const uint32_t lFrame = lRate / lFramesPerSecond;
    pFifo->lTarget = kAudioTargetFrames * lFrame;
    pFifo->lMax = kMaxFrames * lFrame;
    if (pFifo->lMax > kAudioRingSamples) pFifo->lMax = kAudioRingSamples;
}

void KorvexAudioFifo_Push(KorvexAudioFifo *pFifo, const int16_t *pSamples, uint32_t lCount) {
    if (pFifo->bMuted || lCount == 0) return;
    uint32_t lFill = KorvexAudioFifo_Fill(pFifo);
    // Far behind (the start, a stall of the device's side): back to the
    // target, padded with the level the stream stands at.
    if (lFill + lCount + kAudioSlackSamples < pFifo->lTarget) {
        const KorvexAudioSample sPad = Fifo_EndLevel(pFifo);
        while (lFill + lCount < pFifo->lTarget) {
            Fifo_Put(pFifo, sPad);
            lFill++;
        }
    }
    // Far ahead (frames faster than the device): the oldest go.
    if (lFill + lCount > pFifo->lMax) {
        const uint32_t lDrop = lFill + lCount - pFifo->lTarget;
        pFifo->llRead += lDrop < lFill ? lDrop : lFill;
        pFifo->llDropped += lDrop < lFill ? lDrop : lFill;
        lFill = KorvexAudioFifo_Fill(pFifo);
    }
    // Drift: a few samples more or less for this frame, one for each
    // kAudioSlackSamples the fill is off its target beyond the first.
    int32_t lStretch = 0;
    const int32_t lError = int32_t(lFill) - int32_t(pFifo->lTarget);
    const int32_t lSlack = int32_t(kAudioSlackSamples);
    if (lError > lSlack) lStretch = -std::min<int32_t>(kAudioMaxStretch, lError / lSlack);
    if (lError < -lSlack) lStretch = std::min<int32_t>(kAudioMaxStretch, -lError / lSlack);
    if (lStretch < 0 && uint32_t(-lStretch) >= lCount / 2) lStretch = 0;
    const uint32_t lOut = uint32_t(int32_t(lCount) + lStretch);
    const uint32_t lChannels = pFifo->lChannels;
    if (lStretch == 0 || lCount < 3) {
        for (uint32_t i = 0; i < lCount; i++) Fifo_Put(pFifo, Fifo_Sample(pSamples, lChannels, i));
        return;
    }
    // Output sample j sits at input position j (lCount - 1) / (lOut - 1):
    // the first and last samples stay, the ones between move by under one.
    const uint64_t llNumerator = lCount - 1, llDenominator = lOut - 1;
    for (uint32_t j = 0; j < lOut; j++) {
        const uint64_t llScaled = j * llNumerator;
        const uint32_t i = uint32_t(llScaled / llDenominator);
        const int64_t llFraction = int64_t(llScaled % llDenominator);
        KorvexAudioSample value = Fifo_Sample(pSamples, lChannels, i);
        if (llFraction != 0 && i + 1 < lCount) {
            const KorvexAudioSample next = Fifo_Sample(pSamples, lChannels, i + 1);
            value.l = Fifo_Between(value.l, next.l, llFraction, int64_t(llDenominator));
            value.r = Fifo_Between(value.r, next.r, llFraction, int64_t(llDenominator));
        }
        Fifo_Put(pFifo, value);
    }
}

void KorvexAudioFifo_Pull(KorvexAudioFifo *pFifo, int16_t *pSamples, uint32_t lCount) {
    const uint32_t lChannels = pFifo->lChannels;
    for (uint32_t i = 0; i < lCount; i++) {
        if (!pFifo->bMuted && pFifo->llRead < pFifo->llWritten) {
            pFifo->sLast = pFifo->aRing[pFifo->llRead & kRingMask];
            pFifo->llRead++;
        } else if (!pFifo->bMuted) {
            pFifo->llUnderruns++;
        }
        pSamples[i * lChannels] = pFifo->sLast.l;
        if (lChannels == 2) pSamples[i * lChannels + 1] = pFifo->sLast.r;
    }
}

void KorvexAudioFifo_SetMuted(KorvexAudioFifo *pFifo, bool bMuted) {
    pFifo->bMuted = bMuted;
    pFifo->llRead = pFifo->llWritten;
}

bool KorvexAudio_Open(KorvexAudio *pAudio, uint32_t lChannels, uint32_t lFramesPerSecond) {
    memset(pAudio, 0, sizeof *pAudio);
    if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
        printf("No audio device (%s): the machine runs silent\n", SDL_GetError());
        fflush(stdout);
        return false;
    }
    for (uint32_t lRate : kAudioRates) {
        KorvexAudioFifo_Init(&pAudio->fifo, lRate, lChannels, lFramesPerSecond);
        SDL_AudioSpec wanted;
        memset(&wanted, 0, sizeof wanted);
        wanted.freq = int(lRate);
        wanted.format = AUDIO_S16SYS;
        wanted.channels = Uint8(pAudio->fifo.lChannels);
        wanted.samples = kAudioDeviceSamples;
        wanted.callback = Audio_Callback;
        wanted.userdata = &pAudio->fifo;
        // No "obtained" format: SDL converts to the device's own format, so
        // the callback always gets exactly what was asked for.
        if (SDL_OpenAudio(&wanted, nullptr) == 0) {
            pAudio->bOpen = true;
            pAudio->lRate = lRate;
            SDL_PauseAudio(0);
            return true;
        }
    }
    printf("No audio device (%s): the machine runs silent\n", SDL_GetError());
    fflush(stdout);
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
    return false;
}

void KorvexAudio_Push(KorvexAudio *pAudio, const int16_t *pSamples, uint32_t lCount) {
    if (!pAudio->bOpen) return;
    SDL_LockAudio();
    KorvexAudioFifo_Push(&pAudio->fifo, pSamples, lCount);
    SDL_UnlockAudio();
}

void KorvexAudio_SetMuted(KorvexAudio *pAudio, bool bMuted) {
    if (!pAudio->bOpen || pAudio->fifo.bMuted == bMuted) return;
    SDL_LockAudio();
    KorvexAudioFifo_SetMuted(&pAudio->fifo, bMuted);
    SDL_UnlockAudio();
}

void KorvexAudio_Close(KorvexAudio *pAudio) {
    if (!pAudio->bOpen) return;
    SDL_CloseAudio();
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
    pAudio->bOpen = false;
}
