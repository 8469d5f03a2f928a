// POKEY's sound generator and its timers (the full machine): four channels
// with their dividers, distortions, volume, AUDCTL's clocks, 16-bit pairs and
// high-pass filters, the polynomial counters behind the noise and RANDOM, and
// the console speaker, mixed and brought down to a host sample rate.
//
// The state is one plain record (no pointers), so that it can be copied or
// saved whole. It is driven from outside with the machine cycle of every
// change: PokeySound_Write for a POKEY register write, PokeySound_Speaker for
// a CONSOL write, and PokeySound_Run to catch up to a cycle (at the end of a
// frame, before a timer's next pulse is needed, before samples are taken).
// Nothing is done per machine cycle: the generator jumps from one divider
// pulse to the next.
//
// Timing, in machine cycles (the facts the pulses rest on):
//   base clocks: "64 kHz" = one tick every 28 cycles, "15 kHz" = one every
//     114 (AUDCTL bit 0), counted from the end of SKCTL's reset state;
//   8-bit divider N on a base clock: a pulse every (N + 1) ticks, the first
//     N ticks after the first tick that follows an STIMER write;
//   8-bit divider at 1.79 MHz (channel 1 or 3): a pulse every N + 4 cycles;
//   16-bit pair (1+2 by AUDCTL bit 4, 3+4 by bit 3), N16 = high * 256 + low,
//     clocked as its low channel: every N16 + 7 cycles at 1.79 MHz, every
//     (N16 + 1) ticks on a base clock; the high channel (2 or 4) carries the
//     pair's pulse;
//   the low channel of a pair pulses when its byte passes zero: L + 1 ticks
//     (L + 4 cycles at 1.79 MHz) after the pair's reload and every 256 clocks
//     after that, and again at the pair's reload  TODO(verify);
//   a new AUDF value is taken at the channel's next reload; STIMER restarts
//     every divider; an AUDCTL write that changes a channel's clock or
//     joining restarts every divider as STIMER does  TODO(verify);
//   SKCTL bits 0-1 = 0 holds every divider (1.79 MHz ones too) and the
//     polynomial counters at their start; leaving that state restarts the
//     base clocks, the polynomial counters and every divider  TODO(verify).
//
// Polynomial counters: 4, 5, 9 and 17 bits, maximal-length shift registers
// (x^4+x^3+1, x^5+x^3+1, x^9+x^5+1, x^17+x^14+1; TODO(verify) against the
// chip's taps) that step once per machine cycle from all ones, so the bit a
// pulse samples depends on its cycle only.
//
// AUDC bits 7-5 at each pulse: bit 7 clear passes the pulse on only when the
// 5-bit counter's bit is 1; then bit 5 set flips the output (pure tone),
// else bit 6 set takes the 4-bit counter's bit, else the 17-bit (or 9-bit,
// AUDCTL bit 7) counter's bit. AUDC bit 4 (volume only) outputs the volume
// constantly. High-pass filter (AUDCTL bit 2 channel 1 by channel 3, bit 1
// channel 2 by channel 4): a latch takes the filtered channel's output at
// every pulse of the clocking channel while the filter is on (it keeps its
// value while off); the filtered channel sounds while its output differs
// from the latch  TODO(verify). Channels pulse in the order
// 1, 2, 3, 4 within one cycle.
//
// Mixing: the sum of every channel's volume (0-15) while its output is 1,
// plus the console speaker's kPokeySpeakerLevel while CONSOL bit 3 is 0 (the
// OS writes 8, speaker at rest, every frame): a linear sum, the first
// approximation of the chip's summed output  TODO(verify: compression curve).
// Output sample = level * kPokeySampleScale, 16-bit signed, clamped.
//
// Band-limiting: every change of the summed level is a step at its machine
// cycle, added to the output as a band-limited step (the running sum of a
// windowed-sinc impulse of kPokeyBlepTaps samples, tabled at
// kPokeyBlepPhases sub-sample positions and interpolated between them), so a
// fast square wave is heard as its audible part, without aliases. A step is
// kept as its plain part (an exact integer change of level at one sample)
// and its ripple (the band-limited step minus the plain one, zero outside
// the impulse), so rounding never accumulates over a long run. The output lags the machine by kPokeyBlepTaps / 2 samples.
// The generator's sound clock is the machine's paced rate, 35 568 cycles per
// 20 ms frame (1 778 400 Hz), so every frame gives exactly rate / 50 samples;
// an NTSC machine's is 29 868 cycles per 1/60 s frame (1 792 080 Hz,
// PokeySound_SetClock), rate / 60 samples a frame.
#ifndef KORVEX_CHIPS_POKEY_SOUND_H
#define KORVEX_CHIPS_POKEY_SOUND_H

#include <cstdint>

constexpr uint32_t kPokeySoundClock = 1778400;  // machine cycles per second, paced (PAL)
constexpr uint32_t kPokeyDefaultRate = 44100;   // host samples per second
constexpr uint32_t kPokeyMinRate = 8000;
constexpr uint32_t kPokeyMaxRate = 192000;
constexpr uint32_t kPokeyBlepTaps = 32;          // impulse length, in output samples
constexpr uint32_t kPokeyBlepPhases = 256;       // sub-sample positions
constexpr uint32_t kPokeyDeltaSamples = 256;     // pending-sample window
constexpr uint32_t kPokeyOutputSamples = 16384;  // final samples kept for the reader
constexpr int32_t kPokeySpeakerLevel = 12;       // in volume steps  TODO(verify)
constexpr int32_t kPokeySampleScale = 400;       // 16-bit units per volume step
constexpr uint64_t kPokeyNever = ~uint64_t(0);   // no pulse coming

// POKEY register offsets ($D200 + n) that the generator takes.
constexpr uint8_t kPokeyAudf1 = 0x00;  // AUDFn = 2 (n - 1), AUDCn = 2 (n - 1) + 1
constexpr uint8_t kPokeyAudctl = 0x08;
constexpr uint8_t kPokeyStimer = 0x09;
constexpr uint8_t kPokeySkctl = 0x0F;

struct PokeyChannel {
    uint64_t llNext;  // machine cycle of the next pulse, kPokeyNever when held
    uint8_t cAudf;
    uint8_t cAudc;
    uint8_t cOutput;  // the channel's output bit, 0 or 1
};

struct PokeySoundState {
    uint64_t llCycle;        // everything before this cycle is done
    uint64_t llClockOrigin;  // base clocks and polynomial counters start here
    PokeyChannel aChannel[4];
    uint8_t cAudctl;
    uint8_t cSkctl;
    uint8_t cSpeaker;                      // CONSOL bit 3 as last written (8 = at rest)
    uint8_t aHighPassLatch[2];             // channels 1 and 2
    uint8_t cQuietMask;                    // bit i: channel i + 1's pulses are taken in bulk
    bool bEveryPulse;                      // plain reference: every pulse one by one (checks)
    int32_t lLevel;                        // summed level now, in volume steps
    uint32_t lRate;                        // output samples per second
    uint32_t lClock;                       // machine cycles per second (kPokeySoundClock)
    uint64_t llSampleOrigin;               // machine cycle of output sample 0
    uint64_t llFinal;                      // first output sample not final yet
    uint64_t llDeltaBase;                  // output sample of aStep[0] and aResidual[0]
    int32_t lIntegrator;                   // the level of the last final sample, without ripple
    uint64_t llRead;                       // next output sample the reader gets
    uint64_t llDropped;                    // final samples lost because nobody read them
    int32_t aStep[kPokeyDeltaSamples];     // level changes per sample, in volume steps
    float aResidual[kPokeyDeltaSamples];   // band-limited steps minus the plain steps
    int16_t aOutput[kPokeyOutputSamples];  // ring: sample n at n % size
};

// Power-on state at machine cycle llCycle: SKCTL's reset state, silence,
// output at lRate samples per second (clamped to kPokeyMinRate-kPokeyMaxRate)
// starting at llCycle. bEveryPulse takes every pulse one by one, even of the
// channels nobody hears (which are otherwise taken in bulk): the plain
// reference the bulk path is checked against; same output, slower.
void PokeySound_Reset(PokeySoundState *pSound, uint64_t llCycle, uint32_t lRate,
                      bool bEveryPulse = false);

// The machine's cycles a second, the sound's clock (the paced rate of its
// video standard, chips/description.h); kPokeySoundClock after a reset.
// Samples not yet taken are dropped, as by PokeySound_SetRate.
void PokeySound_SetClock(PokeySoundState *pSound, uint32_t lClock);

// Output from now on at lRate samples per second (clamped as above), sample
// 0 at the cycle caught up to; samples not yet taken are dropped.
void PokeySound_SetRate(PokeySoundState *pSound, uint32_t lRate);

// Catches up to llUntil: every pulse before that cycle, and every output
// sample that no later change can touch.
void PokeySound_Run(PokeySoundState *pSound, uint64_t llUntil);

// A write of cValue to POKEY register $D200 + cRegister at machine cycle
// llCycle (registers the generator does not take are ignored). Catches up
// first. A cycle before the last one caught up to counts as that one.
void PokeySound_Write(PokeySoundState *pSound, uint64_t llCycle, uint8_t cRegister, uint8_t cValue);

// A CONSOL write (only bit 3 counts) at llCycle.
void PokeySound_Speaker(PokeySoundState *pSound, uint64_t llCycle, uint8_t cConsol);

// RANDOM at llCycle: the top 8 bits of the 17-bit (AUDCTL bit 7: 9-bit)
// counter's state; $FF while SKCTL holds the counters. Changes nothing.
uint8_t PokeySound_Random(const PokeySoundState *pSound, uint64_t llCycle);

// Final samples waiting for the reader.
uint32_t PokeySound_Available(const PokeySoundState *pSound);

// Takes up to lMax final samples into pSamples; returns how many.
uint32_t PokeySound_Read(PokeySoundState *pSound, int16_t *pSamples, uint32_t lMax);

// The polynomial counters' output sequences, one bit per step from the
// all-ones start (for tests and RANDOM): bit n of the lBits-bit counter.
uint8_t PokeySound_PolyBit(uint32_t lBits, uint32_t lStep);

#endif
