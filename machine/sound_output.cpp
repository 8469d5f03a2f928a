// The machine's sound as the front ends take it (see machine/atari.h): the
// first POKEY alone, or with a stereo machine's second chip as the right
// channel, read in step so that each frame gives both the same samples.
#include <algorithm>

#include "machine/atari.h"

namespace {

constexpr uint32_t kChunkFrames = 1024;

}  // namespace

uint32_t AtariSoundChannels(const _6502_Context *pContext) {
    const AtariDescription &description = pContext->pAtari->description;
    if (!description.bPokeySound) return 0;
    return description.cPokeys > 1 ? 2 : 1;
}

void AtariSetSoundRate(_6502_Context *pContext, uint32_t lRate) {
    AtariState *pAtari = pContext->pAtari;
    if (!pAtari->description.bPokeySound) return;
    PokeySound_SetRate(&pAtari->pokey.sound, lRate);
    if (pAtari->description.cPokeys > 1) PokeySound_SetRate(&pAtari->pokey.stereoSound, lRate);
}

uint32_t AtariReadSound(_6502_Context *pContext, int16_t *pSamples, uint32_t lMaxFrames) {
    AtariState *pAtari = pContext->pAtari;
    const uint32_t lChannels = AtariSoundChannels(pContext);
    if (lChannels == 0) return 0;
    if (lChannels == 1) return PokeySound_Read(&pAtari->pokey.sound, pSamples, lMaxFrames);
    uint32_t lFrames = 0;
    int16_t aLeft[kChunkFrames], aRight[kChunkFrames];
    while (lFrames < lMaxFrames) {
        const uint32_t lWant = std::min(kChunkFrames, lMaxFrames - lFrames);
        const uint32_t lLeft = PokeySound_Read(&pAtari->pokey.sound, aLeft, lWant);
        // Both chips are caught up to the same cycle at the same rate: the
        // second has as many samples final as the first.
        const uint32_t lRight = PokeySound_Read(&pAtari->pokey.stereoSound, aRight, lLeft);
        for (uint32_t i = 0; i < lLeft; i++) {
            pSamples[2 * (lFrames + i)] = aLeft[i];
            pSamples[2 * (lFrames + i) + 1] = i < lRight ? aRight[i] : 0;
        }
        lFrames += lLeft;
        if (lLeft < lWant) break;
    }
    return lFrames;
}
