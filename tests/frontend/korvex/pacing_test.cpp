// Frame pacing with a simulated millisecond clock.
#include <gtest/gtest.h>

#include <vector>

#include "frontend/korvex/pacing.h"

namespace {

// Simulated clock: each reading advances it by lReadCost ms, each delay by
// the requested time.
uint32_t m_lNow;
uint32_t m_lReadCost;
std::vector<uint32_t> m_aDelays;

uint32_t FakeTicks() {
    const uint32_t lReading = m_lNow;
    m_lNow += m_lReadCost;
    return lReading;
}

void FakeDelay(uint32_t lMs) {
    m_aDelays.push_back(lMs);
    m_lNow += lMs;
}

void StartClock(uint32_t lNow, uint32_t lReadCost) {
    m_lNow = lNow;
    m_lReadCost = lReadCost;
    m_aDelays.clear();
}

uint32_t TotalDelay() {
    uint32_t lTotal = 0;
    for (uint32_t l : m_aDelays) lTotal += l;
    return lTotal;
}

TEST(Pacing, LongFrameIsFollowedAtOnce) {
    StartClock(1035, 0);  // the frame took 35 ms
    EXPECT_EQ(KorvexPace(1000, FakeTicks, FakeDelay), 1035u);
    EXPECT_TRUE(m_aDelays.empty());
}

TEST(Pacing, ShortFrameWaitsInOneMillisecondSteps) {
    StartClock(1005, 0);  // the frame took 5 ms
    EXPECT_EQ(KorvexPace(1000, FakeTicks, FakeDelay), 1020u);
    EXPECT_GE(TotalDelay(), 15u);
    EXPECT_EQ(m_aDelays, std::vector<uint32_t>(15, 1));
}

TEST(Pacing, ExactlyTwentyMillisecondsNeedsNoWait) {
    StartClock(1020, 0);
    EXPECT_EQ(KorvexPace(1000, FakeTicks, FakeDelay), 1020u);
    EXPECT_TRUE(m_aDelays.empty());
}

TEST(Pacing, LastFrameTimeIsAFreshReading) {
    // Every reading costs 1 ms: the readings run 1005, 1007, ... 1021, which
    // ends the wait; the stored time is the next reading, 1022.
    StartClock(1005, 1);
    EXPECT_EQ(KorvexPace(1000, FakeTicks, FakeDelay), 1022u);
    EXPECT_EQ(m_aDelays, std::vector<uint32_t>(8, 1));
}

TEST(Pacing, ClockWrapIsAnUnsignedDifference) {
    StartClock(5, 0);  // 21 ms after 0xFFFFFFF0
    EXPECT_EQ(KorvexPace(0xFFFFFFF0u, FakeTicks, FakeDelay), 5u);
    EXPECT_TRUE(m_aDelays.empty());

    StartClock(2, 0);  // 12 ms after 0xFFFFFFF6: 8 more to wait
    EXPECT_EQ(KorvexPace(0xFFFFFFF6u, FakeTicks, FakeDelay), 10u);
    EXPECT_EQ(TotalDelay(), 8u);
}

TEST(Pacing, FirstFrameAfterStartFromZero) {
    // The last frame time starts at 0; a program that has run a while already
    // waits for nothing.
    StartClock(400, 0);
    EXPECT_EQ(KorvexPace(0, FakeTicks, FakeDelay), 400u);
    EXPECT_TRUE(m_aDelays.empty());
}

}  // namespace

// Loading fast: the drive is busy for three frames after a byte, a picture
// is due every 20 ms, the caption goes back a second after the last byte,
// once for each stretch of activity.
TEST(FastLoading, DriveBusyForThreeFramesAfterItsLastByte) {
    constexpr uint64_t kFrame = 35568;
    EXPECT_FALSE(KorvexDriveBusy(1000000, 0)) << "no byte yet";
    EXPECT_TRUE(KorvexDriveBusy(1000000, 1000000));
    EXPECT_TRUE(KorvexDriveBusy(1000000 + 3 * kFrame - 1, 1000000));
    EXPECT_FALSE(KorvexDriveBusy(1000000 + 3 * kFrame, 1000000));
}

TEST(FastLoading, PictureDueEveryTwentyMillisecondsAcrossTheClockWrap) {
    EXPECT_FALSE(KorvexPresentDue(119, 100));
    EXPECT_TRUE(KorvexPresentDue(120, 100));
    EXPECT_FALSE(KorvexPresentDue(5, 0xFFFFFFF5u));  // 16 ms across the wrap
    EXPECT_TRUE(KorvexPresentDue(10, 0xFFFFFFF5u));
}

TEST(FastLoading, CaptionGoesBackOnceASecondAfterTheLastByte) {
    constexpr uint64_t kSecond = 50 * 35568;
    EXPECT_FALSE(KorvexCaptionIdle(10 * kSecond, 0, 0)) << "the drive never ran";
    EXPECT_FALSE(KorvexCaptionIdle(5000 + kSecond - 1, 5000, 0));
    EXPECT_TRUE(KorvexCaptionIdle(5000 + kSecond, 5000, 0));
    EXPECT_FALSE(KorvexCaptionIdle(5000 + 2 * kSecond, 5000, 5000)) << "already put back";
    EXPECT_TRUE(KorvexCaptionIdle(9000 + kSecond, 9000, 5000)) << "after new activity";
}

namespace {

// A second holds exactly its frames: 50 of 20 ms, or 60 of 16 and 17 ms.
TEST(Pacing, FramesOfEachStandardFillASecondExactly) {
    for (uint32_t lFps : {50u, 60u}) {
        uint32_t lTotal = 0;
        for (uint64_t f = 0; f < 3 * lFps; f++) {
            const uint32_t l = KorvexFrameMilliseconds(lFps, f);
            EXPECT_TRUE(l == 1000 / lFps || l == 1000 / lFps + 1) << lFps << " " << f;
            lTotal += l;
        }
        EXPECT_EQ(lTotal, 3000u) << lFps;
    }
    EXPECT_EQ(KorvexFrameMilliseconds(50, 7), kFrameMilliseconds);
}

}  // namespace
