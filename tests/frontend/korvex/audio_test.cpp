// The window program's sound FIFO between the 50 Hz frames and the audio
// device's clock, simulated over long runs: the lag stays put whatever the
// two clocks' mismatch, nothing is cut or repeated (no crackle), a stalled
// device and muting recover.
#include "frontend/korvex/audio.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>
#include <vector>

namespace {

constexpr uint32_t kRate = 44100;
constexpr uint32_t kFrame = kRate / 50;

struct Simulation {
    std::unique_ptr<KorvexAudioFifo> pFifo = std::make_unique<KorvexAudioFifo>();
    uint64_t llProduced = 0;  // samples of the tone made so far
    std::vector<int16_t> aOut;
    uint32_t lMinFill = ~0u, lMaxFill = 0;

    Simulation() { KorvexAudioFifo_Init(pFifo.get(), kRate); }

    // A 440 Hz sine, continuous across frames.
    void PushFrame() {
        int16_t a[kFrame];
        for (uint32_t i = 0; i < kFrame; i++, llProduced++) {
            a[i] = int16_t(10000 * std::sin(2 * M_PI * 440.0 * double(llProduced) / kRate));
        }
        KorvexAudioFifo_Push(pFifo.get(), a, kFrame);
    }
    void Pull(bool bKeep) {
        int16_t a[kAudioDeviceSamples];
        KorvexAudioFifo_Pull(pFifo.get(), a, kAudioDeviceSamples);
        if (bKeep) aOut.insert(aOut.end(), a, a + kAudioDeviceSamples);
    }

    // Frames every 20 ms and device buffers at kRate * (1 + dMismatch) for
    // dSeconds; statistics from dSettle seconds on.
    void Run(double dSeconds, double dMismatch, double dSettle) {
        const double dPullPeriod = kAudioDeviceSamples / (kRate * (1 + dMismatch));
        double dNextFrame = 0, dNextPull = 0.01;
        while (dNextFrame < dSeconds || dNextPull < dSeconds) {
            if (dNextFrame <= dNextPull) {
                PushFrame();
                dNextFrame += 0.02;
            } else {
                const bool bSettled = dNextPull > dSettle;
                Pull(bSettled);
                if (bSettled) {
                    lMinFill = std::min(lMinFill, KorvexAudioFifo_Fill(pFifo.get()));
                    lMaxFill = std::max(lMaxFill, KorvexAudioFifo_Fill(pFifo.get()));
                }
                dNextPull += dPullPeriod;
            }
        }
    }

    // Largest step between neighbouring output samples: a sine of 440 Hz at
    // 10 000 moves at most 627 a sample; a cut or a repeat jumps further.
    int MaxStep() const {
        int lMax = 0;
        for (size_t i = 1; i < aOut.size(); i++)
            lMax = std::max(lMax, std::abs(aOut[i] - aOut[i - 1]));
        return lMax;
    }
};

TEST(KorvexAudioFifo, LagStaysPutAndNothingIsCutWhateverTheClocks) {
    // Five minutes each; mismatches from exact to 1 % either way.
    for (double dMismatch : {0.0, 0.0001, -0.0001, 0.003, -0.003, 0.01, -0.01}) {
        SCOPED_TRACE("device clock off by " + std::to_string(dMismatch * 100) + " %");
        Simulation sim;
        sim.Run(300.0, dMismatch, 5.0);
        const KorvexAudioFifo &fifo = *sim.pFifo;
        EXPECT_EQ(fifo.llUnderruns, 0u) << "samples the device waited for";
        EXPECT_EQ(fifo.llDropped, 0u);
        // The device takes 1 024 at a time and frames bring 882: the fill
        // swings by those around a level near the target (further off the
        // more the clocks differ), and stays there.
        EXPECT_GT(sim.lMinFill, fifo.lTarget - 2 * kAudioDeviceSamples);
        EXPECT_LT(sim.lMaxFill, fifo.lTarget + 2 * kAudioDeviceSamples);
        EXPECT_LT(sim.MaxStep(), 700);
    }
}

TEST(KorvexAudioFifo, StalledDeviceDropsTheBacklogAndCarriesOn) {
    Simulation sim;
    sim.Run(2.0, 0.0, 100.0);
    // The device stops for a second while frames keep coming.
    for (int i = 0; i < 50; i++) sim.PushFrame();
    EXPECT_LE(KorvexAudioFifo_Fill(sim.pFifo.get()), sim.pFifo->lMax);
    EXPECT_GT(sim.pFifo->llDropped, 0u);
    sim.Run(60.0, 0.0, 10.0);  // time starts again at 0: a fresh stretch
    EXPECT_LT(sim.lMaxFill, sim.pFifo->lTarget + 3 * kAudioDeviceSamples / 2);
}

TEST(KorvexAudioFifo, MutingHoldsTheLevelAndUnmutingResumes) {
    Simulation sim;
    sim.Run(1.0, 0.0, 100.0);
    KorvexAudioFifo_SetMuted(sim.pFifo.get(), true);
    EXPECT_EQ(KorvexAudioFifo_Fill(sim.pFifo.get()), 0u);
    const int16_t sHeld = sim.pFifo->sLast.l;
    for (int i = 0; i < 10; i++) sim.PushFrame();
    EXPECT_EQ(KorvexAudioFifo_Fill(sim.pFifo.get()), 0u) << "pushes are ignored while muted";
    sim.Pull(true);
    for (int16_t s : sim.aOut) ASSERT_EQ(s, sHeld);
    EXPECT_EQ(sim.pFifo->llUnderruns, 0u) << "silence while muted is no underrun";

    KorvexAudioFifo_SetMuted(sim.pFifo.get(), false);
    sim.aOut.clear();
    sim.Run(10.0, 0.0, 2.0);
    EXPECT_EQ(sim.pFifo->llUnderruns, 0u);
    EXPECT_LT(sim.MaxStep(), 700);
}

}  // namespace

namespace {

// Stereo: each channel keeps its own samples through the FIFO, stretched
// frames included.
TEST(KorvexAudioFifo, StereoKeepsItsChannelsApart) {
    auto pFifo = std::make_unique<KorvexAudioFifo>();
    KorvexAudioFifo_Init(pFifo.get(), 44100, 2, 60);
    constexpr uint32_t kStereoFrame = 44100 / 60;
    std::vector<int16_t> aIn(2 * kStereoFrame);
    for (uint32_t i = 0; i < kStereoFrame; i++) {
        aIn[2 * i] = 1000;
        aIn[2 * i + 1] = -2000;
    }
    std::vector<int16_t> aOut(2 * kAudioDeviceSamples);
    // Frames pushed faster than pulled make the FIFO stretch them shorter;
    // the start is padded with the silent level, both channels at once.
    for (int f = 0; f < 30; f++) {
        KorvexAudioFifo_Push(pFifo.get(), aIn.data(), kStereoFrame);
        KorvexAudioFifo_Push(pFifo.get(), aIn.data(), kStereoFrame);
        KorvexAudioFifo_Pull(pFifo.get(), aOut.data(), kAudioDeviceSamples);
        for (uint32_t i = 0; i < kAudioDeviceSamples; i++) {
            const bool bPad = aOut[2 * i] == 0 && aOut[2 * i + 1] == 0;
            const bool bSound = aOut[2 * i] == 1000 && aOut[2 * i + 1] == -2000;
            ASSERT_TRUE(bPad || bSound)
                << f << " " << i << ": " << aOut[2 * i] << " " << aOut[2 * i + 1];
            if (f >= 10) {
                ASSERT_TRUE(bSound) << f << " " << i;
            }
        }
    }
    EXPECT_EQ(KorvexAudioFifo_Fill(pFifo.get()) <= pFifo->lMax, true);
}

}  // namespace
