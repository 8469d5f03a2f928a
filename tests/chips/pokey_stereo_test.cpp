// The second POKEY of a stereo machine: its addresses and mirrors, each
// chip heard on its own side, what is not wired, the detection programs
// use, and states that carry both chips.
#include "chips/pokey_stereo.h"

#include <gtest/gtest.h>

#include <cmath>
#include <set>
#include <string>
#include <vector>

#include "chips/pokey_sound.h"
#include "chips/registers.h"
#include "machine/atari.h"
#include "machine/save_state.h"
#include "support/machine_fixture.h"

namespace {

class PokeyStereoTest : public korvex_test::MachineTest {
protected:
    // The power of the left and right channels over lFrames frames.
    void Power(int lFrames, double *pLeft, double *pRight) {
        std::vector<int16_t> aBuffer(2 * kPokeyOutputSamples);
        std::vector<int16_t> aLeft, aRight;
        for (int f = 0; f < lFrames; f++) {
            RunFrames(1);
            const uint32_t l = AtariReadSound(Context(), aBuffer.data(), kPokeyOutputSamples);
            for (uint32_t i = 0; i < l; i++) {
                aLeft.push_back(aBuffer[2 * i]);
                aRight.push_back(aBuffer[2 * i + 1]);
            }
        }
        *pLeft = Spread(aLeft);
        *pRight = Spread(aRight);
    }
    static double Spread(const std::vector<int16_t> &a) {
        double dMean = 0, dPower = 0;
        for (int16_t s : a) dMean += s;
        dMean /= double(a.size());
        for (int16_t s : a) dPower += (s - dMean) * (s - dMean);
        return std::sqrt(dPower / double(a.size()));
    }
    // A pure tone of volume 15 on channel 1 of the chip at usBase.
    void Tone(uint16_t usBase) {
        Write(uint16_t(usBase + 0x0F), 0x03);  // SKCTL: out of the reset state
        Write(uint16_t(usBase + 0x00), 0x40);  // AUDF1
        Write(uint16_t(usBase + 0x01), 0xAF);  // AUDC1
    }
};

TEST_F(PokeyStereoTest, EachChipIsHeardOnItsOwnSide) {
    const struct {
        const char *pName;
        uint16_t usBase;
        bool bLeft;
    } aCases[] = {{"first chip", 0xD200, true},
                  {"second chip", 0xD210, false},
                  {"second chip's mirror", 0xD2F0, false},
                  {"first chip's mirror", 0xD220, true}};
    for (const auto &c : aCases) {
        SCOPED_TRACE(c.pName);
        Boot(kAtariFlagStereo);
        ASSERT_EQ(AtariSoundChannels(Context()), 2u);
        Tone(c.usBase);
        double dLeft = 0, dRight = 0;
        Power(10, &dLeft, &dRight);
        EXPECT_GT(c.bLeft ? dLeft : dRight, 1000.0);
        EXPECT_LT(c.bLeft ? dRight : dLeft, 1.0);
    }
}

TEST_F(PokeyStereoTest, WhatIsNotWiredReadsAsNothing) {
    Boot(kAtariFlagStereo);
    for (uint16_t usPot = 0xD210; usPot < 0xD218; usPot++) EXPECT_EQ(Read(usPot), 228) << usPot;
    EXPECT_EQ(Read(0xD218), 0xFF) << "ALLPOT";
    EXPECT_EQ(Read(0xD219), 0xFF) << "KBCODE: no keyboard";
    EXPECT_EQ(Read(0xD21D), 0xFF) << "SERIN";
    EXPECT_EQ(Read(0xD21E), 0xFF) << "IRQST: no interrupts";
    EXPECT_EQ(Read(0xD21F), 0xFF) << "SKSTAT";
    // RANDOM runs once the chip is out of its reset state, and its own.
    EXPECT_EQ(Read(0xD21A), 0xFF) << "held in reset at power-up";
    Write(0xD21F, 0x03);
    std::vector<uint8_t> a;
    for (int i = 0; i < 16; i++) {
        RunFrames(1);
        a.push_back(Read(0xD21A));
    }
    EXPECT_GT(std::set<uint8_t>(a.begin(), a.end()).size(), 8u);
}

// The detection programs use: hold "the second chip" in reset and watch the
// first one's RANDOM. With two chips it runs on; with one the write reached
// the first chip's own SKCTL... once the page's mirrors are there; without
// them, the second chip's RANDOM never changes.
TEST_F(PokeyStereoTest, TheUsualDetectionFindsTheSecondChipOnlyWhenItIsThere) {
    for (int lFlags : {kAtariFlagStereo, kAtariFlagFullMachine}) {
        SCOPED_TRACE(lFlags == kAtariFlagStereo ? "--stereo" : "-x");
        Boot(lFlags);
        Write(kSKCTL, 0x03);
        RunFrames(1);
        Write(0xD21F, 0x00);
        bool bFirstRuns = false;
        const uint8_t cFirst = Read(kRANDOM);
        for (int i = 0; i < 8; i++) {
            RunFrames(1);
            bFirstRuns |= Read(kRANDOM) != cFirst;
        }
        Write(0xD21F, 0x03);
        bool bSecondRuns = false;
        const uint8_t cSecond = Read(0xD21A);
        for (int i = 0; i < 8; i++) {
            RunFrames(1);
            bSecondRuns |= Read(0xD21A) != cSecond;
        }
        EXPECT_EQ(bFirstRuns && bSecondRuns, lFlags == kAtariFlagStereo);
    }
}

TEST_F(PokeyStereoTest, AStateCarriesBothChips) {
    Boot(kAtariFlagStereo);
    Tone(0xD210);
    RunFrames(5);
    const std::vector<uint8_t> aState = AtariSaveState(Context());
    std::vector<int16_t> aAfter(2 * kPokeyOutputSamples), aAgain(2 * kPokeyOutputSamples);
    AtariReadSound(Context(), aAfter.data(), kPokeyOutputSamples);
    RunFrames(3);
    const uint32_t lAfter = AtariReadSound(Context(), aAfter.data(), kPokeyOutputSamples);
    std::string sError;
    ASSERT_TRUE(AtariLoadState(Context(), aState.data(), aState.size(), &sError)) << sError;
    AtariReadSound(Context(), aAgain.data(), kPokeyOutputSamples);
    RunFrames(3);
    const uint32_t lAgain = AtariReadSound(Context(), aAgain.data(), kPokeyOutputSamples);
    ASSERT_EQ(lAgain, lAfter);
    EXPECT_EQ(std::vector<int16_t>(aAgain.begin(), aAgain.begin() + 2 * lAgain),
              std::vector<int16_t>(aAfter.begin(), aAfter.begin() + 2 * lAfter));
    Boot(kAtariFlagFullMachine);
    EXPECT_FALSE(AtariLoadState(Context(), aState.data(), aState.size(), &sError));
    EXPECT_EQ(sError,
              "is a state of the full machine (-x, --stereo), and this is the full machine (-x): "
              "start with -x --stereo");
}

}  // namespace
