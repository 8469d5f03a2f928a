// Frame pacing of the main loop: one emulated PAL frame per 20 ms.
//
// After a frame the loop polls the millisecond clock, sleeping 1 ms at a
// time, until 20 ms have passed since the previous frame (an unsigned 32-bit
// difference, so the clock may wrap). A frame that took longer is followed by
// the next one at once; lost time is never made up.
#ifndef KORVEX_FRONTEND_KORVEX_PACING_H
#define KORVEX_FRONTEND_KORVEX_PACING_H

#include <cstdint>

inline constexpr uint32_t kFrameMilliseconds = 20;  // 50 frames per second

typedef uint32_t (*KorvexTicksFunction)();          // SDL_GetTicks in the program
typedef void (*KorvexDelayFunction)(uint32_t lMs);  // SDL_Delay in the program

// Waits until kFrameMilliseconds have passed since lLastFrameTime and returns
// the new last frame time: a fresh clock reading taken after the wait, not the
// one that ended it.
uint32_t KorvexPace(uint32_t lLastFrameTime, KorvexTicksFunction pTicks,
                    KorvexDelayFunction pDelay);

#endif
