// POKEY's sound generator measured from its output samples: tone
// frequencies against the divider formulas, volume steps and mixing, volume
// only, SKCTL's hold, the high-pass filter, the noise distortions' spectra
// and periods, the absence of aliases, and the bulk path for quiet channels
// against the plain one-pulse-at-a-time reference.
#include "chips/pokey_sound.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <random>
#include <string>
#include <vector>

namespace {

constexpr uint8_t AUDF1 = 0x00, AUDC1 = 0x01, AUDF2 = 0x02, AUDC2 = 0x03;
constexpr uint8_t AUDF3 = 0x04, AUDC3 = 0x05, AUDF4 = 0x06, AUDC4 = 0x07;
constexpr uint8_t AUDCTL = 0x08, STIMER = 0x09, SKCTL = 0x0F;
constexpr uint8_t kConsol = 0xFF;  // not a POKEY register: a CONSOL write
constexpr double kClock = kPokeySoundClock;
constexpr uint64_t kSecond = kPokeySoundClock;

struct Write {
    uint64_t llCycle;
    uint8_t cRegister;
    uint8_t cValue;
};

// Runs the generator from cycle 0 over the writes (in cycle order) for
// llCycles, catching up once per 35 568-cycle frame as the machine does, and
// returns every sample.
std::vector<int16_t> Render(const std::vector<Write> &aWrites, uint64_t llCycles,
                            uint32_t lRate = 48000, bool bEveryPulse = false) {
    auto pSound = std::make_unique<PokeySoundState>();
    PokeySound_Reset(pSound.get(), 0, lRate, bEveryPulse);
    std::vector<int16_t> aSamples;
    int16_t aBuffer[4096];
    size_t lNext = 0;
    for (uint64_t llCycle = 0; llCycle < llCycles;) {
        const uint64_t llEnd = std::min<uint64_t>(llCycle + 35568, llCycles);
        for (; lNext < aWrites.size() && aWrites[lNext].llCycle < llEnd; lNext++) {
            const Write &w = aWrites[lNext];
            if (w.cRegister == kConsol) {
                PokeySound_Speaker(pSound.get(), w.llCycle, w.cValue);
            } else {
                PokeySound_Write(pSound.get(), w.llCycle, w.cRegister, w.cValue);
            }
        }
        PokeySound_Run(pSound.get(), llEnd);
        llCycle = llEnd;
        while (uint32_t n = PokeySound_Read(pSound.get(), aBuffer, 4096)) {
            aSamples.insert(aSamples.end(), aBuffer, aBuffer + n);
        }
    }
    return aSamples;
}

// The usual start: SKCTL out of its reset state, AUDCTL, the registers, STIMER.
std::vector<Write> Program(uint8_t cAudctl, std::vector<std::pair<uint8_t, uint8_t>> aRegisters) {
    std::vector<Write> a = {{0, SKCTL, 3}, {1, AUDCTL, cAudctl}};
    for (const auto &r : aRegisters) a.push_back({2, r.first, r.second});
    a.push_back({3, STIMER, 0});
    return a;
}

double Mean(const std::vector<int16_t> &a, size_t lFrom, size_t lTo) {
    double d = 0;
    for (size_t i = lFrom; i < lTo; i++) d += a[i];
    return d / double(lTo - lFrom);
}

double AcRms(const std::vector<int16_t> &a, size_t lFrom, size_t lTo) {
    const double dMean = Mean(a, lFrom, lTo);
    double d = 0;
    for (size_t i = lFrom; i < lTo; i++) d += (a[i] - dMean) * (a[i] - dMean);
    return std::sqrt(d / double(lTo - lFrom));
}

// Frequency from the first and last rising crossings of the mean, each placed
// between its two samples by linear interpolation.
double Frequency(const std::vector<int16_t> &a, uint32_t lRate, size_t lFrom) {
    const double dMean = Mean(a, lFrom, a.size());
    double dFirst = -1, dLast = -1;
    int lCrossings = 0;
    for (size_t i = lFrom + 1; i < a.size(); i++) {
        const double y0 = a[i - 1] - dMean, y1 = a[i] - dMean;
        if (y0 < 0 && y1 >= 0) {
            const double t = double(i - 1) + y0 / (y0 - y1);
            if (dFirst < 0) dFirst = t;
            dLast = t;
            lCrossings++;
        }
    }
    if (lCrossings < 3) return 0;
    return (lCrossings - 1) * double(lRate) / (dLast - dFirst);
}

// Amplitude of the component at dFrequency (Goertzel, over whole samples).
double Amplitude(const std::vector<int16_t> &a, uint32_t lRate, double dFrequency, size_t lFrom) {
    const double w = 2 * M_PI * dFrequency / lRate;
    double dRe = 0, dIm = 0;
    for (size_t i = lFrom; i < a.size(); i++) {
        dRe += a[i] * std::cos(w * double(i));
        dIm += a[i] * std::sin(w * double(i));
    }
    return 2 * std::hypot(dRe, dIm) / double(a.size() - lFrom);
}

// --- tone frequency ----------------------------------------------------------

struct ToneCase {
    const char *pName;
    uint8_t cAudctl;
    std::vector<std::pair<uint8_t, uint8_t>> aRegisters;
    double dExpected;  // the divider formula, Hz
};

void PrintTo(const ToneCase &c, std::ostream *pStream) { *pStream << c.pName; }

class ToneTest : public testing::TestWithParam<ToneCase> {};

TEST_P(ToneTest, FrequencyFollowsTheDividerFormula) {
    const ToneCase &c = GetParam();
    const std::vector<int16_t> a = Render(Program(c.cAudctl, c.aRegisters), kSecond);
    const double dMeasured = Frequency(a, 48000, 200);
    EXPECT_NEAR(dMeasured, c.dExpected, c.dExpected * 0.005) << c.pName;
}

// clang-format off
const ToneCase m_aToneCases[] = {
    {"Ch1At64k", 0x00, {{AUDF1, 100}, {AUDC1, 0xAF}}, kClock / 28 / (2 * 101)},
    {"Ch4At64k", 0x00, {{AUDF4, 40}, {AUDC4, 0xAF}}, kClock / 28 / (2 * 41)},
    {"Ch2At15k", 0x01, {{AUDF2, 20}, {AUDC2, 0xAF}}, kClock / 114 / (2 * 21)},
    {"Ch1At179M", 0x40, {{AUDF1, 200}, {AUDC1, 0xAF}}, kClock / (2 * 204)},
    {"Ch3At179M", 0x20, {{AUDF3, 255}, {AUDC3, 0xAF}}, kClock / (2 * 259)},
    // Small dividers, where the +4 and +7 of the fast clock stand out.
    {"Ch1At179MSmall", 0x40, {{AUDF1, 60}, {AUDC1, 0xAF}}, kClock / (2 * 64)},
    {"Pair12At179MSmall", 0x50, {{AUDF1, 60}, {AUDF2, 0}, {AUDC1, 0xA0}, {AUDC2, 0xAF}},
     kClock / (2 * 67)},
    {"Pair12At179M", 0x50, {{AUDF1, 0x37}, {AUDF2, 0x0A}, {AUDC1, 0xA0}, {AUDC2, 0xAF}},
     kClock / (2 * (0x0A37 + 7))},
    {"Pair34At179M", 0x28, {{AUDF3, 0x00}, {AUDF4, 0x01}, {AUDC3, 0xA0}, {AUDC4, 0xAF}},
     kClock / (2 * (0x0100 + 7))},
    {"Pair12At64k", 0x10, {{AUDF1, 44}, {AUDF2, 1}, {AUDC2, 0xAF}}, kClock / 28 / (2 * 301)},
    {"Pair34At15k", 0x09, {{AUDF3, 0x10}, {AUDF4, 0}, {AUDC4, 0xAF}}, kClock / 114 / (2 * 17)},
};
// clang-format on

INSTANTIATE_TEST_SUITE_P(Table, ToneTest, testing::ValuesIn(m_aToneCases),
                         [](const testing::TestParamInfo<ToneCase> &info) {
                             return std::string(info.param.pName);
                         });

// --- levels --------------------------------------------------------------------

TEST(PokeySound, ToneAmplitudeStepsWithTheVolume) {
    // A square wave between 0 and v steps: its AC part has RMS v * scale / 2.
    for (uint8_t v = 0; v <= 15; v++) {
        SCOPED_TRACE("volume " + std::to_string(v));
        const std::vector<int16_t> a =
            Render(Program(0, {{AUDF1, 100}, {AUDC1, uint8_t(0xA0 | v)}}), kSecond / 2);
        const double dExpected = v * kPokeySampleScale / 2.0;
        EXPECT_NEAR(AcRms(a, 200, a.size()), dExpected, 0.01 * dExpected + 1.0);
        EXPECT_NEAR(Mean(a, 200, a.size()), dExpected, 0.01 * dExpected + 1.0);
    }
}

TEST(PokeySound, VolumeOnlyLevelsAddUpAsTheChipMixesThem) {
    struct Case {
        uint8_t aAudc[4];
        int32_t lLevel;  // volume steps
    };
    // clang-format off
    const Case aCases[] = {
        {{0x10, 0x00, 0x00, 0x00}, 0},
        {{0x11, 0x00, 0x00, 0x00}, 1},
        {{0x1F, 0x00, 0x00, 0x00}, 15},
        {{0x00, 0x00, 0x00, 0x17}, 7},
        {{0x15, 0x13, 0x00, 0x00}, 8},
        {{0x1F, 0x1F, 0x1F, 0x1F}, 60},
        {{0xFF, 0x00, 0x00, 0x00}, 15},  // bit 4 wins over any distortion
        {{0xA0, 0x1F, 0xE0, 0x00}, 15},  // tones at volume 0 add nothing
    };
    // clang-format on
    for (const Case &c : aCases) {
        std::vector<Write> aWrites = {{0, SKCTL, 3}};
        for (uint8_t i = 0; i < 4; i++)
            aWrites.push_back({1000, uint8_t(AUDC1 + 2 * i), c.aAudc[i]});
        const std::vector<int16_t> a = Render(aWrites, kSecond / 10);
        for (size_t i = 100; i < a.size(); i++) {
            ASSERT_EQ(a[i], c.lLevel * kPokeySampleScale)
                << "sample " << i << ", level " << c.lLevel;
        }
    }
}

TEST(PokeySound, VolumeOnlyWritesPlayAsSamples) {
    // A 4-bit ramp written at 1 200 Hz: the output settles at each level.
    std::vector<Write> aWrites = {{0, SKCTL, 3}};
    const uint64_t llStep = kSecond / 1200;
    for (uint8_t v = 0; v < 16; v++)
        aWrites.push_back({(v + 1) * llStep, AUDC1, uint8_t(0x10 | v)});
    const std::vector<int16_t> a = Render(aWrites, 18 * llStep);
    for (uint8_t v = 0; v < 16; v++) {
        // The middle of each level's 40 samples, past the output's 16-sample lag.
        const size_t lMiddle = size_t(((v + 1.5) * llStep) * 48000 / kClock) + 16;
        EXPECT_EQ(a.at(lMiddle), v * kPokeySampleScale) << "level " << int(v);
    }
}

TEST(PokeySound, ConsoleSpeakerIsMixedIn) {
    // CONSOL bit 3 toggled at 500 Hz: a square wave of kPokeySpeakerLevel.
    std::vector<Write> aWrites;
    const uint64_t llHalf = kSecond / 1000;
    for (uint64_t n = 0; n < 500; n++)
        aWrites.push_back({n * llHalf, kConsol, uint8_t((n & 1) * 8)});
    const std::vector<int16_t> a = Render(aWrites, kSecond / 2);
    EXPECT_NEAR(Frequency(a, 48000, 200), 500.0, 2.5);
    EXPECT_NEAR(AcRms(a, 200, a.size()), kPokeySpeakerLevel * kPokeySampleScale / 2.0, 20.0);
}

TEST(PokeySound, SkctlResetStateHoldsEveryCounter) {
    // Tones on every clock, but SKCTL never leaves its reset state: the
    // output never moves. Let go halfway, the tones start.
    const std::vector<std::pair<uint8_t, uint8_t>> aRegisters = {
        {AUDF1, 10}, {AUDC1, 0xAF}, {AUDF2, 30}, {AUDC2, 0xA8},
        {AUDF3, 50}, {AUDC3, 0x8F}, {AUDF4, 5},  {AUDC4, 0xA4},
    };
    std::vector<Write> aWrites = Program(0x61, aRegisters);
    aWrites[0].cValue = 0;  // SKCTL 0
    aWrites.push_back({kSecond / 2, SKCTL, 3});
    const std::vector<int16_t> a = Render(aWrites, kSecond);
    const size_t lHalf = a.size() / 2;
    for (size_t i = 100; i < lHalf; i++) ASSERT_EQ(a[i], a[100]) << "sample " << i;
    EXPECT_GT(AcRms(a, lHalf + 100, a.size()), 1000.0);
    // Back into the reset state: still again after the last step has passed.
    aWrites.push_back({kSecond * 3 / 4, SKCTL, 0});
    const std::vector<int16_t> b = Render(aWrites, kSecond);
    const size_t lQuiet = b.size() * 3 / 4 + 40;
    for (size_t i = lQuiet; i < b.size(); i++) ASSERT_EQ(b[i], b[lQuiet]) << "sample " << i;
}

// --- high-pass filter ------------------------------------------------------------

TEST(PokeySound, HighPassFilterRemovesATonesBelowItsCutOff) {
    // Channel 1 at 314 Hz; channel 3, silent, clocks the filter.
    const double dTone = kClock / 28 / (2 * 101);
    const std::vector<std::pair<uint8_t, uint8_t>> aRegisters = {
        {AUDF1, 100}, {AUDC1, 0xAF}, {AUDC3, 0xA0}, {AUDF3, 0}};
    const std::vector<int16_t> plain = Render(Program(0x20, aRegisters), kSecond);
    const double dPlain = Amplitude(plain, 48000, dTone, 200);
    EXPECT_NEAR(dPlain, 4 / M_PI * 15 * kPokeySampleScale / 2, 100.0) << "square fundamental";

    // Cut-off far above the tone (channel 3 at 1.79 MHz, 444 kHz pulses):
    // the tone is gone.
    const std::vector<int16_t> cut = Render(Program(0x24, aRegisters), kSecond);
    EXPECT_LT(Amplitude(cut, 48000, dTone, 200), dPlain / 300) << "at least 50 dB down";
    EXPECT_LT(AcRms(cut, 200, cut.size()), 150.0);

    // Cut-off below the tone: channel 1 at 1.79 MHz / 259 (3.4 kHz), channel 3
    // at 15 kHz / 256 (61 Hz pulses): the tone passes.
    std::vector<std::pair<uint8_t, uint8_t>> aLow = aRegisters;
    aLow[0].second = 255;
    aLow[3].second = 255;
    const std::vector<int16_t> low = Render(Program(0x45, aLow), kSecond);
    // The slow latch flips the tone's phase now and then (its energy moves
    // to side bands), but all of it passes.
    EXPECT_GT(AcRms(low, 200, low.size()), 0.95 * 15 * kPokeySampleScale / 2);
}

// --- noise -----------------------------------------------------------------------

// Power in bands of a whole-signal DFT, as a flatness check.
std::vector<double> BandPowers(const std::vector<int16_t> &a, uint32_t lRate, double dLow,
                               double dHigh, int lBands, size_t lFrom) {
    std::vector<double> aPower(lBands, 0.0);
    const double dMean = Mean(a, lFrom, a.size());
    const size_t n = a.size() - lFrom;
    const double dStep = 25.0;  // Hz between probes
    const double dWidth = (dHigh - dLow) / lBands;
    for (int k = 0; dLow + k * dStep < dHigh; k++) {
        const double f = dLow + k * dStep;
        const double w = 2 * M_PI * f / lRate;
        double dRe = 0, dIm = 0;
        for (size_t i = 0; i < n; i++) {
            dRe += (a[lFrom + i] - dMean) * std::cos(w * double(i));
            dIm += (a[lFrom + i] - dMean) * std::sin(w * double(i));
        }
        aPower[size_t((f - dLow) / dWidth)] += dRe * dRe + dIm * dIm;
    }
    return aPower;
}

TEST(PokeySound, NoiseSpectrumIsFlat) {
    // 17-bit and 5+17-bit noise at 1.79 MHz / 13 (137 kHz pulses): eight bands
    // from 500 Hz to 16.5 kHz carry the same power within a factor 1.6.
    for (uint8_t cAudc : {0x8F, 0x0F}) {
        SCOPED_TRACE("AUDC " + std::to_string(cAudc));
        const std::vector<int16_t> a =
            Render(Program(0x40, {{AUDF1, 9}, {AUDC1, cAudc}}), kSecond / 5);
        const std::vector<double> aPower = BandPowers(a, 48000, 500, 16500, 8, 100);
        double dMean = 0;
        for (double d : aPower) dMean += d / aPower.size();
        for (size_t b = 0; b < aPower.size(); b++) {
            EXPECT_LT(aPower[b], dMean * 1.6) << "band " << b;
            EXPECT_GT(aPower[b], dMean / 1.6) << "band " << b;
        }
    }
}

// Largest difference between the signal and itself lLag samples later.
int MaxDifference(const std::vector<int16_t> &a, size_t lFrom, size_t lLag) {
    int lMax = 0;
    for (size_t i = lFrom; i + lLag < a.size(); i++)
        lMax = std::max(lMax, std::abs(a[i] - a[i + lLag]));
    return lMax;
}

struct PeriodCase {
    const char *pName;
    uint8_t cAudc;
    bool bPoly9;
    uint32_t lPulses;                // the output's period, in divider pulses
    std::vector<uint32_t> aShorter;  // shorter periods it must not have
};

void PrintTo(const PeriodCase &c, std::ostream *pStream) { *pStream << c.pName; }

class NoisePeriodTest : public testing::TestWithParam<PeriodCase> {};

// A 16-bit pair at 1.79 MHz with N16 = 1 969 pulses every 1 976 cycles,
// exactly 49 samples at 44.1 kHz, and 1 976 = 8 * 13 * 19 shares no factor
// with the counters' lengths, so each distortion's period is a whole number
// of samples.
constexpr uint32_t kSamplesPerPulse = 49;
const std::vector<std::pair<uint8_t, uint8_t>> m_aSlowPair = {{AUDF1, 1969 % 256},
                                                              {AUDF2, 1969 / 256}};

std::vector<int16_t> RenderSlowPair(uint8_t cAudc, bool bPoly9, uint64_t llCycles) {
    std::vector<std::pair<uint8_t, uint8_t>> aRegisters = m_aSlowPair;
    aRegisters.push_back({AUDC2, cAudc});
    return Render(Program(0x50 | (bPoly9 ? 0x80 : 0), aRegisters), llCycles, 44100);
}

TEST_P(NoisePeriodTest, OutputRepeatsAfterTheCountersPeriod) {
    const PeriodCase &c = GetParam();
    const uint64_t llCycles = uint64_t(c.lPulses) * 1976 * 2 + kSecond / 10;
    const std::vector<int16_t> a = RenderSlowPair(c.cAudc, c.bPoly9, llCycles);
    // From the 40th pulse on: by then the 5-bit gate has passed a pulse, so
    // the output no longer shows its start value.
    EXPECT_EQ(MaxDifference(a, 40 * kSamplesPerPulse, c.lPulses * kSamplesPerPulse), 0) << c.pName;
    EXPECT_GT(AcRms(a, 200, a.size()), 500.0) << c.pName;
    for (uint32_t lShorter : c.aShorter) {
        EXPECT_GT(MaxDifference(a, 200, lShorter * kSamplesPerPulse), 1000)
            << c.pName << ": not periodic over " << lShorter << " pulses";
    }
}

// clang-format off
const PeriodCase m_aPeriodCases[] = {
    {"Pure", 0xAF, false, 2, {1}},
    {"Poly4", 0xCF, false, 15, {3, 5}},
    {"Poly5Tone", 0x2F, false, 31, {1}},
    {"Poly5Tone011", 0x6F, false, 31, {1}},
    {"Poly5ThenPoly4", 0x4F, false, 465, {15, 31, 93, 155}},
    {"Poly9", 0x8F, true, 511, {7, 73}},
    {"Poly5ThenPoly9", 0x0F, true, 15841, {511, 31 * 73, 31 * 7}},
};
// clang-format on

INSTANTIATE_TEST_SUITE_P(Table, NoisePeriodTest, testing::ValuesIn(m_aPeriodCases),
                         [](const testing::TestParamInfo<PeriodCase> &info) {
                             return std::string(info.param.pName);
                         });

TEST(PokeySound, SeventeenBitNoiseDoesNotRepeatWithinItsPeriod) {
    // 131 071 pulses of 1 976 cycles are 146 s: nothing repeats in 2 s.
    for (uint8_t cAudc : {0x8F, 0x0F}) {
        const std::vector<int16_t> a = RenderSlowPair(cAudc, false, 2 * kSecond);
        for (uint32_t lPulses : {1u, 2u, 15u, 31u, 465u, 511u}) {
            EXPECT_GT(MaxDifference(a, 200, lPulses * kSamplesPerPulse), 1000)
                << "AUDC " << int(cAudc) << ", " << lPulses << " pulses";
        }
    }
}

TEST(PokeySound, PolynomialCountersHaveTheirFullLengths) {
    struct Case {
        uint32_t lBits, lLength;
    };
    for (const Case &c : {Case{4, 15}, Case{5, 31}, Case{9, 511}, Case{17, 131071}}) {
        // Maximal length: the counter's state (lBits bits in a row) is all
        // ones at the start, again after lLength steps, and never between.
        auto State = [&](uint32_t n) {
            uint32_t lState = 0;
            for (uint32_t j = 0; j < c.lBits; j++)
                lState |= uint32_t(PokeySound_PolyBit(c.lBits, n + j)) << j;
            return lState;
        };
        const uint32_t lAllOnes = (1u << c.lBits) - 1;
        EXPECT_EQ(State(0), lAllOnes);
        EXPECT_EQ(State(c.lLength), lAllOnes);
        uint32_t lOnes = 0;
        for (uint32_t n = 1; n < c.lLength; n++) {
            ASSERT_NE(State(n), lAllOnes) << c.lBits << " bits, step " << n;
            lOnes += PokeySound_PolyBit(c.lBits, n);
        }
        EXPECT_EQ(lOnes + 1, (c.lLength + 1) / 2) << c.lBits << " bits";
    }
}

// --- band-limiting -----------------------------------------------------------------

TEST(PokeySound, UltrasonicSquareWavesLeaveNoAudibleAliases) {
    // A full-volume square wave at 26.9 kHz, 221 kHz, or 1.79 MHz noise
    // folded as a plain sampler would fold it, would leave hundreds of units
    // of RMS in the audible band; band-limited they leave the rounding.
    struct Case {
        uint8_t cAudctl, cAudf;
        uint32_t lRate;
    };
    for (const Case &c : {Case{0x40, 29, 48000}, Case{0x40, 29, 44100}, Case{0x40, 0, 44100},
                          Case{0x20, 7, 44100}}) {
        SCOPED_TRACE("AUDF " + std::to_string(c.cAudf) + " at " + std::to_string(c.lRate));
        const uint8_t cAudf3 = c.cAudctl == 0x20 ? c.cAudf : 0;
        const std::vector<int16_t> a =
            Render(Program(c.cAudctl, {{AUDF1, c.cAudf},
                                       {AUDC1, uint8_t(c.cAudctl == 0x40 ? 0xAF : 0)},
                                       {AUDF3, cAudf3},
                                       {AUDC3, uint8_t(c.cAudctl == 0x20 ? 0xAF : 0)}}),
                   kSecond / 2, c.lRate);
        // 60 dB below the 3 000 units of an audible square wave of volume 15.
        EXPECT_LT(AcRms(a, 200, a.size()), 3.0);
        EXPECT_NEAR(Mean(a, 200, a.size()), 15 * kPokeySampleScale / 2.0, 3.0);
    }
}

TEST(PokeySound, EveryFrameGivesRateOverFiftySamples) {
    for (uint32_t lRate : {44100u, 48000u, 22050u, 96000u}) {
        const std::vector<int16_t> a = Render(Program(0, {{AUDC1, 0xA8}}), 50 * 35568, lRate);
        EXPECT_EQ(a.size(), lRate) << lRate;
    }
}

// --- the bulk path for quiet channels ---------------------------------------------

TEST(PokeySound, QuietChannelsInBulkGiveWhatEveryPulseGives) {
    // Random programs of register writes: channels fall silent and come back
    // with every distortion, clock and period; the output, which hears where
    // each channel's output bit was left, must match the reference.
    std::mt19937 random(12345);
    for (int lProgram = 0; lProgram < 24; lProgram++) {
        SCOPED_TRACE("program " + std::to_string(lProgram));
        std::vector<Write> aWrites = {{0, SKCTL, 3}};
        uint64_t llCycle = 10;
        for (int n = 0; n < 120; n++) {
            llCycle += random() % 9000;
            const uint32_t lPick = random() % 16;
            uint8_t cRegister, cValue;
            if (lPick < 6) {
                cRegister = uint8_t(AUDC1 + 2 * (random() % 4));
                // Half silent (volume 0 or volume only), half audible.
                cValue = uint8_t(random() & 0xE0) | ((random() & 1) ? uint8_t(random() % 16) : 0) |
                         ((random() % 4 == 0) ? 0x10 : 0);
            } else if (lPick < 11) {
                cRegister = uint8_t(AUDF1 + 2 * (random() % 4));
                cValue = uint8_t(random());
            } else if (lPick < 13) {
                cRegister = AUDCTL;
                cValue = uint8_t(random());
            } else if (lPick < 15) {
                cRegister = STIMER;
                cValue = 0;
            } else {
                cRegister = SKCTL;
                cValue = (random() % 4 == 0) ? 0 : 3;
            }
            aWrites.push_back({llCycle, cRegister, cValue});
        }
        const uint64_t llEnd = llCycle + 20000;
        const std::vector<int16_t> bulk = Render(aWrites, llEnd, 44100, false);
        const std::vector<int16_t> reference = Render(aWrites, llEnd, 44100, true);
        ASSERT_EQ(bulk.size(), reference.size());
        size_t lFirst = 0;
        while (lFirst < bulk.size() && bulk[lFirst] == reference[lFirst]) lFirst++;
        EXPECT_EQ(lFirst, bulk.size()) << "first different sample";
    }
}

}  // namespace
