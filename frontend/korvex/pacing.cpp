// Frame pacing by polling the clock with 1 ms sleeps.
#include "frontend/korvex/pacing.h"

// Keeps no state of its own: the caller stores the returned frame time and hands it back with the
// next call.
uint32_t KorvexPace(uint32_t lLastFrameTime, KorvexTicksFunction pTicks, KorvexDelayFunction pDelay,
                    uint32_t lFrameMilliseconds) {
    while (uint32_t(pTicks() - lLastFrameTime) < lFrameMilliseconds) {
        pDelay(1);
    }
    return pTicks();
}

uint32_t KorvexFrameMilliseconds(uint32_t lFramesPerSecond, uint64_t llFrame) {
    // At 60 frames per second, frames 0, 1 and 2 last 16 - 0, 33 - 16 and 50 - 33 ms. The rate
    // must not be 0.
    return uint32_t((llFrame + 1) * 1000 / lFramesPerSecond - llFrame * 1000 / lFramesPerSecond);
}

bool KorvexDriveBusy(uint64_t llClock, uint64_t llLastActivity) {
    // Without the test for 0, a clock still below 106704 would count as busy before any byte had
    // moved.
    return llLastActivity != 0 && llClock - llLastActivity < kDriveBusyCycles;
}

bool KorvexPresentDue(uint32_t lNow, uint32_t lLastPresent) {
    return uint32_t(lNow - lLastPresent) >= kFrameMilliseconds;
}

bool KorvexCaptionIdle(uint64_t llClock, uint64_t llLastActivity, uint64_t llRestoredFor) {
    return llLastActivity != 0 && llLastActivity != llRestoredFor &&
           llClock - llLastActivity >= kCaptionIdleCycles;
}
