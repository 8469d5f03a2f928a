// The second POKEY of a stereo machine (--stereo).
//
// Stereo upgrades put a second POKEY where address line A4 is 1: it answers
// at $D210-$D21F and again every 32 bytes over the page ($D230-$D23F ...
// $D2F0-$D2FF), and the first chip, which otherwise repeats every 16 bytes,
// keeps $D200-$D20F and every 32 bytes after (TODO(verify): from upgrade
// descriptions, not checked against two sources). A program that looks for
// the second chip by holding "it" in its reset state (SKCTL $00) and
// watching the first chip's RANDOM finds it here, and finds only the first
// chip's mirror without --stereo.
//
// What is modelled of it: its four channels, AUDCTL, STIMER and SKCTL's
// reset state, heard through a sound generator of its own
// (AtariState::pokey.stereoSound), the right channel of the output while the
// first chip is the left; RANDOM from its own polynomial counters. Not wired
// to anything on the upgrades as they are commonly described, so not here:
// its keyboard lines (KBCODE reads $FF), its pots (POT0-7 read as
// unplugged, ALLPOT $FF), the serial port (SERIN and SKSTAT $FF) and its
// interrupt output (IRQST reads $FF; its timers interrupt nothing)
// TODO(verify).
#ifndef KORVEX_CHIPS_POKEY_STEREO_H
#define KORVEX_CHIPS_POKEY_STEREO_H

#include <cstdint>

#include "cpu/6502.h"

constexpr uint16_t kStereoPokeyBase = 0xD210;  // its registers: $D210 + (AUDF1 ... SKCTL)

// Puts the second chip's handlers on $D210-$D21F, with cPotUnplugged as its
// pots' read side; the mirrors over the page come after every chip's install. AtariOpen calls it once, after the
// first chip's install, for a machine with two POKEYs.
void PokeyStereo_Install(_6502_Context *pContext, uint8_t cPotUnplugged);

#endif
