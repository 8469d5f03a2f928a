// Frame pacing by polling the clock with 1 ms sleeps.
#include "frontend/korvex/pacing.h"

uint32_t KorvexPace(uint32_t lLastFrameTime, KorvexTicksFunction pTicks,
                    KorvexDelayFunction pDelay) {
    while (uint32_t(pTicks() - lLastFrameTime) < kFrameMilliseconds) {
        pDelay(1);
    }
    return pTicks();
}
