// POKEY's sound generator: see pokey_sound.h for the model and its timing.
#include "chips/pokey_sound.h"

#include <cmath>
#include <cstring>

namespace {

constexpr uint32_t kTicks64k = 28;     // machine cycles per "64 kHz" tick
constexpr uint32_t kTicks15k = 114;    // machine cycles per "15 kHz" tick (one scan line)
constexpr uint32_t kFastOffset8 = 4;   // 8-bit divider at 1.79 MHz: N + 4 cycles
constexpr uint32_t kFastOffset16 = 7;  // 16-bit pair at 1.79 MHz: N16 + 7 cycles

// AUDCTL bits.
constexpr uint8_t kAudctlPoly9 = 0x80;
constexpr uint8_t kAudctlFast1 = 0x40;
constexpr uint8_t kAudctlFast3 = 0x20;
constexpr uint8_t kAudctlJoin12 = 0x10;
constexpr uint8_t kAudctlJoin34 = 0x08;
constexpr uint8_t kAudctlFilter13 = 0x04;
constexpr uint8_t kAudctlFilter24 = 0x02;
constexpr uint8_t kAudctl15k = 0x01;
// The bits that choose a channel's clock or its joining.
constexpr uint8_t kAudctlClockBits =
    kAudctlFast1 | kAudctlFast3 | kAudctlJoin12 | kAudctlJoin34 | kAudctl15k;

// AUDC bits.
constexpr uint8_t kAudcNoPoly5 = 0x80;
constexpr uint8_t kAudcPoly4 = 0x40;
constexpr uint8_t kAudcPure = 0x20;
constexpr uint8_t kAudcVolumeOnly = 0x10;
constexpr uint8_t kAudcVolume = 0x0F;

constexpr uint8_t kSkctlRunBits = 0x03;  // both 0: reset state
constexpr uint8_t kConsolSpeakerBit = 0x08;

// Polynomial counter lengths.
constexpr uint32_t kPoly4Length = 15;
constexpr uint32_t kPoly5Length = 31;
constexpr uint32_t kPoly9Length = 511;
constexpr uint32_t kPoly17Length = 131071;

// Band-limited impulse: a Kaiser-windowed sinc, cut off at kCutoff of the
// output rate. Measured at 44.1 kHz: flat to 15 kHz, -0.4 dB at 18 kHz, and
// a full-volume square wave at 24 kHz or above leaves less than one unit
// (16-bit) of alias in the output.
constexpr double kCutoff = 0.46;
constexpr double kKaiserBeta = 9.0;
constexpr uint32_t kPhaseBits = 8;  // log2 of kPokeyBlepPhases
static_assert(kPokeyBlepPhases == 1u << kPhaseBits, "phase count is a power of two");
constexpr uint32_t kFractionBits = 8;  // interpolation between table rows
constexpr float kFractionScale = 1.0f / (1 << kFractionBits);
constexpr uint32_t kPlainStepTap = kPokeyBlepTaps / 2 + 1;  // where the plain step lands

struct Tables {
    uint8_t aPoly4[kPoly4Length];
    uint8_t aPoly5[kPoly5Length];
    uint8_t aPoly9[kPoly9Length];
    uint8_t aPoly17[kPoly17Length];
    float aRipple[kPokeyBlepPhases + 1][kPokeyBlepTaps];
    float aRippleSlope[kPokeyBlepPhases][kPokeyBlepTaps];  // next row minus this one
};

// A Fibonacci shift register shifting right from all ones; the new top bit
// is bit 0 XOR bit lTap. aBits[n] is bit 0 after n steps. After n steps bit
// j of the state is the bit that reaches bit 0 at step n + j, so the
// sequence is the register itself: lWidth ones, then each bit the XOR of the
// bits lWidth and lWidth - lTap before it.
void Pokey_BuildPoly(uint8_t *aBits, uint32_t lLength, uint32_t lWidth, uint32_t lTap) {
    for (uint32_t n = 0; n < lLength; n++) {
        aBits[n] = n < lWidth ? 1 : uint8_t(aBits[n - lWidth] ^ aBits[n - lWidth + lTap]);
    }
}

// The series stops where its terms no longer change the sum (they only
// shrink from there): the same double as every term of it would give.
double Pokey_BesselI0(double x) {
    double dSum = 1.0, dTerm = 1.0;
    for (int k = 1; k < 40; k++) {
        dTerm *= (x / (2.0 * k)) * (x / (2.0 * k));
        if (dSum + dTerm == dSum && 2.0 * k > x) break;
        dSum += dTerm;
    }
    return dSum;
}

// The impulse: a Kaiser-windowed sinc, u in samples from its centre;
// dWindowPeak is I0(kKaiserBeta).
double Pokey_Impulse(double u, double dWindowPeak) {
    const double dHalf = kPokeyBlepTaps / 2.0;
    if (std::fabs(u) >= dHalf) return 0;
    const double r = u / dHalf;
    const double dWindow = Pokey_BesselI0(kKaiserBeta * std::sqrt(1.0 - r * r)) / dWindowPeak;
    const double x = 2.0 * kCutoff * u;
    const double dSinc = x == 0 ? 1.0 : std::sin(M_PI * x) / (M_PI * x);
    return 2.0 * kCutoff * dSinc * dWindow;
}

// Row p: the ripple of a step at sub-sample position p / kPokeyBlepPhases,
// centred kPokeyBlepTaps / 2 samples later: the band-limited step (the
// impulse's integral, scaled to rise by exactly one) at each tap, minus the
// plain step at tap kPlainStepTap. The integral is the continuous one (a sum
// of the impulse's samples would be a discrete integrator, which lifts the
// treble), taken by Simpson's rule on a grid of 1 / kPokeyBlepPhases sample.
void Pokey_BuildTaps(Tables *pTables) {
    constexpr uint32_t kCells = kPokeyBlepTaps * kPokeyBlepPhases;
    constexpr double dCell = 1.0 / kPokeyBlepPhases;
    const double dStart = -(kPokeyBlepTaps / 2.0);
    static double aIntegral[kCells + 1];  // from the impulse's start to each grid point
    // Grid points are exact in a double (dCell is a power of two), so the end
    // of one cell is the start of the next, and its impulse is taken once.
    const double dWindowPeak = Pokey_BesselI0(kKaiserBeta);
    double dAtStart = Pokey_Impulse(dStart, dWindowPeak);
    aIntegral[0] = 0;
    for (uint32_t n = 0; n < kCells; n++) {
        const double u = dStart + n * dCell;
        const double dAtEnd = Pokey_Impulse(u + dCell, dWindowPeak);
        aIntegral[n + 1] =
            aIntegral[n] +
            dCell / 6 * (dAtStart + 4 * Pokey_Impulse(u + dCell / 2, dWindowPeak) + dAtEnd);
        dAtStart = dAtEnd;
    }
    const double dTotal = aIntegral[kCells];
    for (uint32_t p = 0; p <= kPokeyBlepPhases; p++) {
        for (uint32_t k = 0; k < kPokeyBlepTaps; k++) {
            // Tap k lies k - p / kPokeyBlepPhases samples from the impulse's start.
            const int64_t llGrid = int64_t(k) * kPokeyBlepPhases - p;
            const double dStep = llGrid <= 0 ? 0.0 : aIntegral[llGrid] / dTotal;
            const double dPlain = k >= kPlainStepTap ? 1.0 : 0.0;
            pTables->aRipple[p][k] = float(dStep - dPlain);
        }
    }
    for (uint32_t p = 0; p < kPokeyBlepPhases; p++) {
        for (uint32_t k = 0; k < kPokeyBlepTaps; k++) {
            pTables->aRippleSlope[p][k] = pTables->aRipple[p + 1][k] - pTables->aRipple[p][k];
        }
    }
}

// Built once, by the first PokeySound_Reset (or PokeySound_PolyBit).
Tables m_tables;
bool m_bTablesBuilt = false;

void Pokey_BuildTables() {
    if (m_bTablesBuilt) return;
    Pokey_BuildPoly(m_tables.aPoly4, kPoly4Length, 4, 1);
    Pokey_BuildPoly(m_tables.aPoly5, kPoly5Length, 5, 2);
    Pokey_BuildPoly(m_tables.aPoly9, kPoly9Length, 9, 4);
    Pokey_BuildPoly(m_tables.aPoly17, kPoly17Length, 17, 3);
    Pokey_BuildTaps(&m_tables);
    m_bTablesBuilt = true;
}

inline bool Pokey_Held(const PokeySoundState *pSound) {
    return (pSound->cSkctl & kSkctlRunBits) == 0;
}

// Steps of the polynomial counters at a cycle (the counters start at the
// clock origin).
inline uint64_t Pokey_PolyStep(const PokeySoundState *pSound, uint64_t llCycle) {
    return llCycle - pSound->llClockOrigin;
}

inline uint32_t Pokey_BaseTick(const PokeySoundState *pSound) {
    return (pSound->cAudctl & kAudctl15k) ? kTicks15k : kTicks64k;
}

// --- output ------------------------------------------------------------------

// One output sample from a level with its ripple: scaled, rounded half away
// from zero, clamped to 16 bits.
inline int16_t Pokey_Sample(float fLevel) {
    const float fValue = fLevel * float(kPokeySampleScale);
    const int32_t lValue = int32_t(fValue + (fValue >= 0 ? 0.5f : -0.5f));
    return int16_t(lValue > 32767 ? 32767 : (lValue < -32768 ? -32768 : lValue));
}

// Makes every sample before llSample final: its level and ripple into the
// output ring. Past the pending window nothing changes the level, so those
// samples are the level as it stands.
void Pokey_Finalize(PokeySoundState *pSound, uint64_t llSample) {
    while (pSound->llFinal < llSample) {
        const uint64_t llIndex = pSound->llFinal - pSound->llDeltaBase;
        int16_t sSample;
        if (llIndex < kPokeyDeltaSamples) {
            pSound->lIntegrator += pSound->aStep[llIndex];
            sSample = Pokey_Sample(float(pSound->lIntegrator) + pSound->aResidual[llIndex]);
            pSound->aStep[llIndex] = 0;
            pSound->aResidual[llIndex] = 0;
        } else {
            sSample = Pokey_Sample(float(pSound->lIntegrator));
        }
        pSound->aOutput[pSound->llFinal % kPokeyOutputSamples] = sSample;
        pSound->llFinal++;
        if (pSound->llFinal - pSound->llRead > kPokeyOutputSamples) {
            pSound->llRead++;
            pSound->llDropped++;
        }
    }
    // Keep the pending window ahead of the final samples: every change not
    // yet final lies within kPokeyBlepTaps samples of llFinal.
    const uint64_t llOffset = pSound->llFinal - pSound->llDeltaBase;
    if (llOffset + kPokeyBlepTaps > kPokeyDeltaSamples) {
        if (llOffset < kPokeyDeltaSamples) {
            const uint64_t llKeep = kPokeyDeltaSamples - llOffset;
            memmove(pSound->aStep, pSound->aStep + llOffset, llKeep * sizeof(int32_t));
            memmove(pSound->aResidual, pSound->aResidual + llOffset, llKeep * sizeof(float));
            memset(pSound->aStep + llKeep, 0, (kPokeyDeltaSamples - llKeep) * sizeof(int32_t));
            memset(pSound->aResidual + llKeep, 0, (kPokeyDeltaSamples - llKeep) * sizeof(float));
        } else {
            memset(pSound->aStep, 0, sizeof pSound->aStep);
            memset(pSound->aResidual, 0, sizeof pSound->aResidual);
        }
        pSound->llDeltaBase = pSound->llFinal;
    }
}

// Output position of a machine cycle, in 1 / (rate) units of the sound clock.
inline uint64_t Pokey_Position(const PokeySoundState *pSound, uint64_t llCycle) {
    return (llCycle - pSound->llSampleOrigin) * pSound->lRate;
}

// A change of the summed level by lDelta at llCycle.
void Pokey_AddStep(PokeySoundState *pSound, uint64_t llCycle, int32_t lDelta) {
    const uint64_t llPosition = Pokey_Position(pSound, llCycle);
    uint64_t llSample = llPosition / pSound->lClock;
    // Sub-sample position in 1 / (kPokeyBlepPhases << kFractionBits).
    const uint64_t llFine = (llPosition % pSound->lClock) << (kPhaseBits + kFractionBits);
    const uint32_t lFine = uint32_t(llFine / pSound->lClock);
    const uint32_t lPhase = lFine >> kFractionBits;
    const float fFraction = float(lFine & ((1u << kFractionBits) - 1)) * kFractionScale;
    if (llSample < pSound->llFinal) llSample = pSound->llFinal;  // never rewrite the past
    Pokey_Finalize(pSound, llSample);
    const Tables &tables = m_tables;
    const uint64_t llIndex = llSample - pSound->llDeltaBase;
    pSound->aStep[llIndex + kPlainStepTap] += lDelta;
    float *pResidual = pSound->aResidual + llIndex;
    const float *pRipple = tables.aRipple[lPhase];
    const float *pSlope = tables.aRippleSlope[lPhase];
    const float fDelta = float(lDelta);
    const float fDeltaSlope = fDelta * fFraction;
    for (uint32_t k = 0; k < kPokeyBlepTaps; k++) {
        pResidual[k] += fDelta * pRipple[k] + fDeltaSlope * pSlope[k];
    }
}

// --- the channels --------------------------------------------------------------

int32_t Pokey_Level(const PokeySoundState *pSound) {
    int32_t lLevel = (pSound->cSpeaker & kConsolSpeakerBit) ? 0 : kPokeySpeakerLevel;
    for (uint32_t i = 0; i < 4; i++) {
        const PokeyChannel &channel = pSound->aChannel[i];
        const int32_t lVolume = channel.cAudc & kAudcVolume;
        if (channel.cAudc & kAudcVolumeOnly) {
            lLevel += lVolume;
            continue;
        }
        uint8_t cBit = channel.cOutput;
        if (i == 0 && (pSound->cAudctl & kAudctlFilter13)) cBit ^= pSound->aHighPassLatch[0];
        if (i == 1 && (pSound->cAudctl & kAudctlFilter24)) cBit ^= pSound->aHighPassLatch[1];
        if (cBit) lLevel += lVolume;
    }
    return lLevel;
}

// Adds a step for any change of the level at llCycle.
void Pokey_UpdateLevel(PokeySoundState *pSound, uint64_t llCycle) {
    const int32_t lLevel = Pokey_Level(pSound);
    if (lLevel != pSound->lLevel) {
        Pokey_AddStep(pSound, llCycle, lLevel - pSound->lLevel);
        pSound->lLevel = lLevel;
    }
}

// The clocking of channel i: 1.79 MHz (channels 1 and 3 by AUDCTL bits 6/5)
// or the base clock.
inline bool Pokey_IsFast(uint8_t cAudctl, uint32_t i) {
    return (i == 0 && (cAudctl & kAudctlFast1)) || (i == 2 && (cAudctl & kAudctlFast3));
}

// Channel i's role: 0 alone, 1 low channel of a pair, 2 high channel of a pair.
inline uint32_t Pokey_Role(uint8_t cAudctl, uint32_t i) {
    const uint8_t cJoin = i < 2 ? (cAudctl & kAudctlJoin12) : (cAudctl & kAudctlJoin34);
    if (!cJoin) return 0;
    return (i & 1) ? 2 : 1;
}

// Machine cycles from one pulse to the next of a lone channel or a pair's
// high channel.
uint64_t Pokey_Period(const PokeySoundState *pSound, uint32_t i) {
    const uint8_t cAudctl = pSound->cAudctl;
    if (Pokey_Role(cAudctl, i) == 2) {
        const uint32_t lLow = i - 1;
        const uint64_t llN16 =
            uint64_t(pSound->aChannel[i].cAudf) * 256 + pSound->aChannel[lLow].cAudf;
        if (Pokey_IsFast(cAudctl, lLow)) return llN16 + kFastOffset16;
        return (llN16 + 1) * Pokey_BaseTick(pSound);
    }
    const uint64_t llN = pSound->aChannel[i].cAudf;
    if (Pokey_IsFast(cAudctl, i)) return llN + kFastOffset8;
    return (llN + 1) * Pokey_BaseTick(pSound);
}

// First borrow of a pair's low channel after the pair reloads at llCycle;
// kPokeyNever when it comes with the next reload.
uint64_t Pokey_FirstLowPulse(const PokeySoundState *pSound, uint32_t lLow, uint64_t llCycle) {
    const uint64_t llLow = pSound->aChannel[lLow].cAudf;
    const uint64_t llAfter = Pokey_IsFast(pSound->cAudctl, lLow)
                                 ? llLow + kFastOffset8
                                 : (llLow + 1) * Pokey_BaseTick(pSound);
    const uint64_t llPulse = llCycle + llAfter;
    return llPulse < pSound->aChannel[lLow + 1].llNext ? llPulse : kPokeyNever;
}

// The output bit a distortion without the 5-bit gate copies at llCycle.
inline uint8_t Pokey_PolyOutput(const PokeySoundState *pSound, uint8_t cAudc, uint64_t llStep) {
    if (cAudc & kAudcPoly4) return m_tables.aPoly4[llStep % kPoly4Length];
    if (pSound->cAudctl & kAudctlPoly9) return m_tables.aPoly9[llStep % kPoly9Length];
    return m_tables.aPoly17[llStep % kPoly17Length];
}

// The pulse's effect on the channel's output (AUDC distortion).
void Pokey_ClockOutput(PokeySoundState *pSound, uint32_t i, uint64_t llCycle) {
    PokeyChannel &channel = pSound->aChannel[i];
    const uint8_t cAudc = channel.cAudc;
    const Tables &tables = m_tables;
    const uint64_t llStep = Pokey_PolyStep(pSound, llCycle);
    if (!(cAudc & kAudcNoPoly5) && !tables.aPoly5[llStep % kPoly5Length]) return;
    if (cAudc & kAudcPure) {
        channel.cOutput ^= 1;
    } else {
        channel.cOutput = Pokey_PolyOutput(pSound, cAudc, llStep);
    }
}

// Channel i pulses at llCycle: its output, the filter latch it clocks, and
// its next pulse.
void Pokey_Pulse(PokeySoundState *pSound, uint32_t i, uint64_t llCycle) {
    PokeyChannel &channel = pSound->aChannel[i];
    const uint32_t lRole = Pokey_Role(pSound->cAudctl, i);
    if (lRole == 1) {
        // A borrow of the low byte within the pair's count.
        const uint64_t llNext =
            llCycle + 256 * (Pokey_IsFast(pSound->cAudctl, i) ? 1 : Pokey_BaseTick(pSound));
        channel.llNext = llNext < pSound->aChannel[i + 1].llNext ? llNext : kPokeyNever;
    } else {
        channel.llNext = llCycle + Pokey_Period(pSound, i);
        if (lRole == 2) {
            // The pair reloads: the low channel's byte passes zero with it.
            Pokey_ClockOutput(pSound, i - 1, llCycle);
            pSound->aChannel[i - 1].llNext = Pokey_FirstLowPulse(pSound, i - 1, llCycle);
        }
    }
    Pokey_ClockOutput(pSound, i, llCycle);
    if (i == 2 && (pSound->cAudctl & kAudctlFilter13)) {
        pSound->aHighPassLatch[0] = pSound->aChannel[0].cOutput;
    }
    if (i == 3 && (pSound->cAudctl & kAudctlFilter24)) {
        pSound->aHighPassLatch[1] = pSound->aChannel[1].cOutput;
    }
}

// A quiet channel is one whose pulses nothing hears: silent (volume 0) or
// volume only, alone (not in a pair) and in no high-pass filter. Its pulses
// are taken in bulk (Pokey_SkipQuiet), not one by one.
uint8_t Pokey_QuietMask(const PokeySoundState *pSound) {
    if (pSound->bEveryPulse) return 0;
    const uint8_t cAudctl = pSound->cAudctl;
    uint8_t cMask = 0;
    for (uint32_t i = 0; i < 4; i++) {
        const uint8_t cAudc = pSound->aChannel[i].cAudc;
        if ((cAudc & kAudcVolume) != 0 && !(cAudc & kAudcVolumeOnly)) continue;
        if (Pokey_Role(cAudctl, i) != 0) continue;
        if ((i == 0 || i == 2) && (cAudctl & kAudctlFilter13)) continue;
        if ((i == 1 || i == 3) && (cAudctl & kAudctlFilter24)) continue;
        cMask |= uint8_t(1u << i);
    }
    return cMask;
}

// Every pulse of quiet channel i before llUntil at once: the output bit the
// pulses one by one would leave, and the next pulse. The period cannot change
// in between (every register write catches up first).
void Pokey_SkipQuiet(PokeySoundState *pSound, uint32_t i, uint64_t llUntil) {
    PokeyChannel &channel = pSound->aChannel[i];
    const uint64_t llFirst = channel.llNext;
    if (llFirst >= llUntil) return;  // also a held channel
    const uint64_t llPeriod = Pokey_Period(pSound, i);
    const uint64_t llCount = (llUntil - 1 - llFirst) / llPeriod + 1;
    const uint64_t llLast = llFirst + (llCount - 1) * llPeriod;
    channel.llNext = llLast + llPeriod;
    const uint8_t cAudc = channel.cAudc;
    if (cAudc & kAudcNoPoly5) {
        if (cAudc & kAudcPure) {
            channel.cOutput ^= uint8_t(llCount & 1);
        } else {
            channel.cOutput = Pokey_PolyOutput(pSound, cAudc, Pokey_PolyStep(pSound, llLast));
        }
        return;
    }
    // Gated by the 5-bit counter: pulse j samples its step q0 + j * d (mod 31).
    const uint64_t q0 = Pokey_PolyStep(pSound, llFirst) % kPoly5Length;
    const uint64_t d = llPeriod % kPoly5Length;
    const uint8_t *aPoly5 = m_tables.aPoly5;
    if (cAudc & kAudcPure) {
        // Every run of 31 pulses with d != 0 meets each step once: 16 ones.
        uint64_t llPassed;
        if (d == 0) {
            llPassed = aPoly5[q0] ? llCount : 0;
        } else {
            llPassed = (llCount / kPoly5Length) * 16;
            for (uint64_t j = 0; j < llCount % kPoly5Length; j++) {
                llPassed += aPoly5[(q0 + j * d) % kPoly5Length];
            }
        }
        channel.cOutput ^= uint8_t(llPassed & 1);
        return;
    }
    // The output is what the last passed pulse copied.
    const uint64_t llLookBack = d == 0 ? 1 : (llCount < kPoly5Length ? llCount : kPoly5Length);
    for (uint64_t n = 0; n < llLookBack; n++) {
        const uint64_t j = llCount - 1 - n;
        if (aPoly5[(q0 + (j % kPoly5Length) * d) % kPoly5Length]) {
            channel.cOutput =
                Pokey_PolyOutput(pSound, cAudc, Pokey_PolyStep(pSound, llFirst + j * llPeriod));
            return;
        }
    }
}

// Every divider starts again from its AUDF value at llCycle (STIMER).
void Pokey_Restart(PokeySoundState *pSound, uint64_t llCycle) {
    if (Pokey_Held(pSound)) {
        for (PokeyChannel &channel : pSound->aChannel) channel.llNext = kPokeyNever;
        return;
    }
    const uint64_t llTick = Pokey_BaseTick(pSound);
    // The first base-clock tick after llCycle.
    const uint64_t llFirstTick =
        pSound->llClockOrigin + ((llCycle - pSound->llClockOrigin) / llTick + 1) * llTick;
    for (uint32_t i = 0; i < 4; i++) {
        const uint32_t lRole = Pokey_Role(pSound->cAudctl, i);
        if (lRole == 1) continue;  // set with its high channel below
        const uint32_t lClocked = lRole == 2 ? i - 1 : i;
        const uint64_t llPeriod = Pokey_Period(pSound, i);
        pSound->aChannel[i].llNext = Pokey_IsFast(pSound->cAudctl, lClocked)
                                         ? llCycle + llPeriod
                                         : llFirstTick + llPeriod - llTick;
        if (lRole == 2) {
            // The low channel counts from the restart as from a reload.
            const uint64_t llLow = pSound->aChannel[i - 1].cAudf;
            const uint64_t llPulse = Pokey_IsFast(pSound->cAudctl, i - 1)
                                         ? llCycle + llLow + kFastOffset8
                                         : llFirstTick + llLow * llTick;
            pSound->aChannel[i - 1].llNext =
                llPulse < pSound->aChannel[i].llNext ? llPulse : kPokeyNever;
        }
    }
}

}  // namespace

void PokeySound_Reset(PokeySoundState *pSound, uint64_t llCycle, uint32_t lRate, bool bEveryPulse) {
    Pokey_BuildTables();
    memset(pSound, 0, sizeof *pSound);
    pSound->bEveryPulse = bEveryPulse;
    pSound->cQuietMask = Pokey_QuietMask(pSound);
    pSound->llCycle = llCycle;
    pSound->llClockOrigin = llCycle;
    for (PokeyChannel &channel : pSound->aChannel) channel.llNext = kPokeyNever;
    pSound->cSpeaker = kConsolSpeakerBit;
    pSound->lClock = kPokeySoundClock;
    PokeySound_SetRate(pSound, lRate);
}

void PokeySound_SetClock(PokeySoundState *pSound, uint32_t lClock) {
    pSound->lClock = lClock;
    PokeySound_SetRate(pSound, pSound->lRate);
}

void PokeySound_Run(PokeySoundState *pSound, uint64_t llUntil) {
    if (llUntil <= pSound->llCycle) return;
    const uint8_t cQuiet = pSound->cQuietMask;
    for (;;) {
        uint64_t llNext = kPokeyNever;
        for (uint32_t i = 0; i < 4; i++) {
            if (!(cQuiet & (1u << i)) && pSound->aChannel[i].llNext < llNext) {
                llNext = pSound->aChannel[i].llNext;
            }
        }
        if (llNext >= llUntil) break;
        for (uint32_t i = 0; i < 4; i++) {
            if (!(cQuiet & (1u << i)) && pSound->aChannel[i].llNext == llNext) {
                Pokey_Pulse(pSound, i, llNext);
            }
        }
        Pokey_UpdateLevel(pSound, llNext);
    }
    for (uint32_t i = 0; i < 4; i++) {
        if (cQuiet & (1u << i)) Pokey_SkipQuiet(pSound, i, llUntil);
    }
    pSound->llCycle = llUntil;
    Pokey_Finalize(pSound, Pokey_Position(pSound, llUntil) / pSound->lClock);
}

void PokeySound_Write(PokeySoundState *pSound, uint64_t llCycle, uint8_t cRegister,
                      uint8_t cValue) {
    if (llCycle < pSound->llCycle) llCycle = pSound->llCycle;
    PokeySound_Run(pSound, llCycle);
    if (cRegister < kPokeyAudctl) {
        PokeyChannel &channel = pSound->aChannel[cRegister >> 1];
        if (cRegister & 1) {
            channel.cAudc = cValue;
        } else {
            channel.cAudf = cValue;  // taken at the next reload
        }
    } else if (cRegister == kPokeyAudctl) {
        const uint8_t cChanged = pSound->cAudctl ^ cValue;
        pSound->cAudctl = cValue;
        if (cChanged & kAudctlClockBits) Pokey_Restart(pSound, llCycle);
    } else if (cRegister == kPokeyStimer) {
        Pokey_Restart(pSound, llCycle);
    } else if (cRegister == kPokeySkctl) {
        const bool bWasHeld = Pokey_Held(pSound);
        pSound->cSkctl = cValue;
        if (bWasHeld || Pokey_Held(pSound)) {
            // Held, or let go: the polynomial counters and the base clocks
            // count from here, and the dividers start again (or stop).
            pSound->llClockOrigin = llCycle;
            Pokey_Restart(pSound, llCycle);
        }
    } else {
        return;
    }
    pSound->cQuietMask = Pokey_QuietMask(pSound);
    Pokey_UpdateLevel(pSound, llCycle);
}

void PokeySound_Speaker(PokeySoundState *pSound, uint64_t llCycle, uint8_t cConsol) {
    if (llCycle < pSound->llCycle) llCycle = pSound->llCycle;
    PokeySound_Run(pSound, llCycle);
    pSound->cSpeaker = cConsol & kConsolSpeakerBit;
    Pokey_UpdateLevel(pSound, llCycle);
}

void PokeySound_SetRate(PokeySoundState *pSound, uint32_t lRate) {
    if (lRate < kPokeyMinRate) lRate = kPokeyMinRate;
    if (lRate > kPokeyMaxRate) lRate = kPokeyMaxRate;
    pSound->lRate = lRate;
    pSound->llSampleOrigin = pSound->llCycle;
    pSound->llFinal = 0;
    pSound->llDeltaBase = 0;
    pSound->llRead = 0;
    pSound->lIntegrator = pSound->lLevel;
    memset(pSound->aStep, 0, sizeof pSound->aStep);
    memset(pSound->aResidual, 0, sizeof pSound->aResidual);
}

uint8_t PokeySound_Random(const PokeySoundState *pSound, uint64_t llCycle) {
    if (Pokey_Held(pSound)) return 0xFF;
    const uint32_t lWidth = (pSound->cAudctl & kAudctlPoly9) ? 9 : 17;
    const uint64_t llStep = llCycle < pSound->llClockOrigin ? 0 : Pokey_PolyStep(pSound, llCycle);
    // State bit j after n steps is sequence bit n + j; RANDOM bit 7 is the top.
    uint8_t cValue = 0;
    for (uint32_t b = 0; b < 8; b++) {
        cValue |= uint8_t(
            PokeySound_PolyBit(lWidth, uint32_t((llStep + lWidth - 8 + b) %
                                                (lWidth == 9 ? kPoly9Length : kPoly17Length)))
            << b);
    }
    return cValue;
}

uint32_t PokeySound_Available(const PokeySoundState *pSound) {
    return uint32_t(pSound->llFinal - pSound->llRead);
}

uint32_t PokeySound_Read(PokeySoundState *pSound, int16_t *pSamples, uint32_t lMax) {
    uint32_t lCount = 0;
    while (lCount < lMax && pSound->llRead < pSound->llFinal) {
        pSamples[lCount++] = pSound->aOutput[pSound->llRead % kPokeyOutputSamples];
        pSound->llRead++;
    }
    return lCount;
}

uint8_t PokeySound_PolyBit(uint32_t lBits, uint32_t lStep) {
    Pokey_BuildTables();
    const Tables &tables = m_tables;
    switch (lBits) {
    case 4: return tables.aPoly4[lStep % kPoly4Length];
    case 5: return tables.aPoly5[lStep % kPoly5Length];
    case 9: return tables.aPoly9[lStep % kPoly9Length];
    default: return tables.aPoly17[lStep % kPoly17Length];
    }
}
