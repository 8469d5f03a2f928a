// Frame pacing of the main loop: one emulated PAL frame per 20 ms (an NTSC
// machine's frames: 1000 / 60 ms, as 17, 17 and 16 ms in turn).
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
uint32_t KorvexPace(uint32_t lLastFrameTime, KorvexTicksFunction pTicks, KorvexDelayFunction pDelay,
                    uint32_t lFrameMilliseconds = kFrameMilliseconds);

// How long frame llFrame lasts at lFramesPerSecond: the whole milliseconds
// between its start and the next one's, each at llFrame x 1000 /
// lFramesPerSecond rounded down, so that every second holds exactly
// lFramesPerSecond frames (50: always 20; 60: 16 or 17).
uint32_t KorvexFrameMilliseconds(uint32_t lFramesPerSecond, uint64_t llFrame);

// Loading fast. While the disk drive transfers, the loop runs frames back
// to back, as fast as the host allows, and shows a picture only when
// kFrameMilliseconds have passed since the last one shown; once the drive is
// idle it paces again. The machine's own timing is the same either way: the
// program sees the same drive. The drive counts as transferring while it
// moved a byte within the last kDriveBusyCycles of machine time (three
// frames of 35 568 cycles: between the sectors of a load the OS and a
// loader take far less).
inline constexpr uint64_t kDriveBusyCycles = 3 * uint64_t(35568);
// The caption shows the sector the drive reads; it goes back to the
// program's name once the drive has been idle for a second of machine time.
inline constexpr uint64_t kCaptionIdleCycles = 50 * uint64_t(35568);

// llLastActivity: the machine clock of the drive's last byte, 0 for none.
bool KorvexDriveBusy(uint64_t llClock, uint64_t llLastActivity);

// True when a picture is due while loading fast.
bool KorvexPresentDue(uint32_t lNow, uint32_t lLastPresent);

// True when the caption should go back to the program's name: a byte moved
// at llLastActivity, a second has passed since, and the caption has not been
// put back for that activity yet (llRestoredFor, 0 at start).
bool KorvexCaptionIdle(uint64_t llClock, uint64_t llLastActivity, uint64_t llRestoredFor);

#endif
