// The two video standards: a frame's cycles and lines, VCOUNT's range and
// where the vertical-blank NMI comes, GTIA's PAL register, the flag the
// built-in ROM sets from it, the palettes, POKEY's pitch on each clock, and
// states that load only into their own standard.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "chips/pokey_sound.h"
#include "chips/registers.h"
#include "machine/atari.h"
#include "machine/save_state.h"
#include "support/machine_fixture.h"
#include "video/palette.h"

namespace {

class VideoStandardTest : public korvex_test::MachineTest {};

struct StandardCase {
    const char *pName;
    int lFlags;
    uint64_t llFrameCycles;
    uint8_t cLastVcount;  // VCOUNT's highest value in a frame: last line / 2
    uint8_t cPalRegister;
    uint8_t cPalnts;  // the OS's $62: 1 PAL, 0 NTSC
};

// clang-format off
constexpr StandardCase m_aStandards[] = {
    {"PAL",  kAtariFlagFullMachine, 35568, 155, 0x01, 1},
    {"NTSC", kAtariFlagNtsc,        29868, 130, 0x0F, 0},
};
// clang-format on

TEST_F(VideoStandardTest, FrameLinesVcountAndTheVerticalBlankOfEachStandard) {
    for (const StandardCase &c : m_aStandards) {
        SCOPED_TRACE(c.pName);
        // $C000: NMIEN = $40, then VCOUNT's highest value into $80 forever;
        // the vertical-blank NMI stores VCOUNT as it enters into $81.
        // clang-format off
        SetCode(0xC000, {
            0xA9, 0x40, 0x8D, 0x0E, 0xD4,  // LDA #$40 STA NMIEN
            0xAD, 0x0B, 0xD4,              // loop: LDA VCOUNT
            0xC5, 0x80,                    // CMP $80
            0x90, 0x02,                    // BCC +2
            0x85, 0x80,                    // STA $80
            0x4C, 0x05, 0xC0,              // JMP loop
        });
        SetCode(0xC100, {
            0x48, 0xAD, 0x0B, 0xD4, 0x85, 0x81,  // PHA LDA VCOUNT STA $81
            0x8D, 0x0F, 0xD4, 0x68, 0x40,        // STA NMIRES PLA RTI
        });
        // clang-format on
        SetVectors(0xC100, 0xC000, korvex_test::kDefaultIrqHandler);
        Boot(c.lFlags);
        RunFrames(2);
        const uint64_t llStart = Atari()->llClock;
        RunFrames(3);
        EXPECT_EQ(Atari()->llClock - llStart, 3 * c.llFrameCycles);
        EXPECT_EQ(Peek(0x80), c.cLastVcount);
        EXPECT_EQ(Peek(0x81), 124) << "the vertical blank at line 248 on both";
        EXPECT_EQ(Read(kPAL), c.cPalRegister);
    }
}

TEST_F(VideoStandardTest, TheBuiltinRomTakesTheStandardFromGtia) {
    for (const StandardCase &c : m_aStandards) {
        SCOPED_TRACE(c.pName);
        OpenMachineQuietly(c.lFlags, nullptr);  // no ROM files: the built-in ROM
        RunFrames(100);
        EXPECT_EQ(Peek(0x62), c.cPalnts);
    }
}

TEST_F(VideoStandardTest, NtscHasItsOwnHuesOverTheSameGreys) {
    const AtariColor *pPal = Atari_Palette(AtariVideoStandard::kPal);
    const AtariColor *pNtsc = Atari_Palette(AtariVideoStandard::kNtsc);
    for (int l = 0; l < 16; l++) {
        EXPECT_EQ(pPal[l].r, pNtsc[l].r);
        EXPECT_EQ(pPal[l].g, pNtsc[l].g);
        EXPECT_EQ(pPal[l].b, pNtsc[l].b);
    }
    int lDifferent = 0;
    for (int i = 16; i < 256; i++)
        lDifferent += pPal[i].r != pNtsc[i].r || pPal[i].g != pNtsc[i].g || pPal[i].b != pNtsc[i].b;
    EXPECT_GT(lDifferent, 100);
    // Hue 1 starts at the same angle on both.
    EXPECT_EQ(pPal[0x1A].r, pNtsc[0x1A].r);
    Boot(kAtariFlagNtsc);
    EXPECT_EQ(Atari()->pPalette, pNtsc);
}

// A pure tone of channel 1 on the 64 kHz clock: clock / 28 / (2 (AUDF + 1))
// on the machine; the paced clock lies 0.28 % (PAL) and 0.13 % (NTSC) above.
TEST_F(VideoStandardTest, PitchFollowsEachStandardsClock) {
    const struct {
        const char *pName;
        int lFlags;
        double dMachineClock;
        int lFramesPerSecond;
    } aCases[] = {{"PAL", kAtariFlagFullMachine, 1773447.0, 50},
                  {"NTSC", kAtariFlagNtsc, 1789772.7, 60}};
    constexpr uint8_t kAudf = 100;
    constexpr int kSeconds = 4;
    for (const auto &c : aCases) {
        SCOPED_TRACE(c.pName);
        Boot(c.lFlags);
        Write(kSKCTL, 0x03);  // out of the reset state
        Write(kAUDCTL, 0x00);
        Write(kAUDF1, kAudf);
        Write(kAUDC1, 0xAF);  // pure tone, volume 15
        std::vector<int16_t> aSamples;
        std::vector<int16_t> aBuffer(kPokeyOutputSamples);
        for (int f = 0; f < kSeconds * c.lFramesPerSecond; f++) {
            RunFrames(1);
            const uint32_t l =
                PokeySound_Read(&Atari()->pokey.sound, aBuffer.data(), uint32_t(aBuffer.size()));
            aSamples.insert(aSamples.end(), aBuffer.begin(), aBuffer.begin() + l);
        }
        ASSERT_EQ(aSamples.size(), size_t(kSeconds) * kPokeyDefaultRate);
        double dMean = 0;
        for (int16_t s : aSamples) dMean += s;
        dMean /= double(aSamples.size());
        int lRises = 0;
        for (size_t i = 1; i < aSamples.size(); i++)
            lRises += aSamples[i - 1] < dMean && aSamples[i] >= dMean;
        const double dWant = c.dMachineClock / 28.0 / (2.0 * (kAudf + 1)) * kSeconds;
        EXPECT_NEAR(lRises, dWant, dWant * 0.005);
    }
}

TEST_F(VideoStandardTest, AStateLoadsOnlyIntoItsOwnStandard) {
    Boot(kAtariFlagNtsc);
    RunFrames(10);
    const std::vector<uint8_t> aState = AtariSaveState(Context());
    RunFrames(5);
    const uint64_t llClock = Atari()->llClock;
    std::string sError;
    ASSERT_TRUE(AtariLoadState(Context(), aState.data(), aState.size(), &sError)) << sError;
    RunFrames(5);
    EXPECT_EQ(Atari()->llClock, llClock);
    EXPECT_EQ(Atari()->pokey.sound.lClock, AtariPacedClock(AtariVideoStandard::kNtsc));
    Boot(kAtariFlagFullMachine);
    EXPECT_FALSE(AtariLoadState(Context(), aState.data(), aState.size(), &sError));
    EXPECT_EQ(sError,
              "is a state of the full machine (-x, --ntsc), and this is the full machine (-x): "
              "start with -x --ntsc");
}

}  // namespace
