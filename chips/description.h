// What the emulated machine has: one plain record, chosen once when the
// machine is built (AtariOpen takes it from its flags through AtariDescribe)
// and kept in AtariState.description for the machine's whole life.
//
// Nothing reads it on a hot path. Each part is read once by the one who
// acts on it:
//   bPlayers        AtariOpen (the class buffer, GTIA's and ANTIC's handlers
//                   of chips/players.h) and the frame driver, which chooses
//                   its draw functions by it once a frame
//   bPokeySound     AtariOpen (the generator), POKEY's install (the sound
//                   registers' handlers), GTIA's install (CONSOL's speaker),
//                   the timed events (free-running timers) and the frame
//                   driver (the frame's samples)
//   bWritableDrive  the drive's install (write, put, format, the status's
//                   protection bits) and the frame driver (the write-back)
//   cPotUnplugged   POKEY's install (the read side of POT0-7)
//   bExactProcessor AtariOpen (_6502_SetExact), POKEY's interrupts (the IRQ
//                   line as a level) and the save state (its EXCT section)
// The save state names its kind of machine from the record and holds a
// section for each part present (machine/save_state.h).
//
// The fields after cPotUnplugged but bExactProcessor make room for machines
// to come; each has the one value this machine has and nothing reads it yet.
#ifndef KORVEX_MACHINE_DESCRIPTION_H
#define KORVEX_MACHINE_DESCRIPTION_H

#include <cstdint>

enum class AtariVideoStandard : uint8_t { kPal };  // 312 lines of 114 cycles, 50 frames a second

struct AtariDescription {
    // GTIA's players and missiles with ANTIC's player/missile DMA, the
    // collision registers and CHACTL's effects.
    bool bPlayers;
    // POKEY's four sound channels, AUDCTL and the CONSOL speaker heard through
    // the sound generator, the timers following channels 1, 2 and 4 (free
    // running), RANDOM from the polynomial counter.
    bool bPokeySound;
    // Drive 1 takes write ($57), put ($50) and format ($21) commands, reports
    // write protection in its status, and its changes go back to the file.
    bool bWritableDrive;
    // POT0-7's read side with nothing plugged into the ports: $FF as the
    // design's machine has it, or 228 (an unconnected pot never reaches the
    // threshold, so its counter runs the whole 228-line scan).
    uint8_t cPotUnplugged;

    AtariVideoStandard videoStandard;  // kPal
    uint32_t lMemoryBytes;             // 65 536: the 64 KiB of an XL
    uint8_t cPokeys;                   // 1 (2: stereo)
    uint8_t cDrives;                   // 1: drive 1 on the serial bus
    bool bExactProcessor;              // true: the exact NMOS processor (cpu/exact.cpp)
};

// The design's machine, and the full machine (-x): everything above.
constexpr AtariDescription kAtariDefaultMachine = {
    false, false, false, 0xFF, AtariVideoStandard::kPal, 65536, 1, 1, false};
constexpr AtariDescription kAtariFullMachine = {true,  true, true, 228, AtariVideoStandard::kPal,
                                                65536, 1,    1,    true};

inline bool operator==(const AtariDescription &a, const AtariDescription &b) {
    return a.bPlayers == b.bPlayers && a.bPokeySound == b.bPokeySound &&
           a.bWritableDrive == b.bWritableDrive && a.cPotUnplugged == b.cPotUnplugged &&
           a.videoStandard == b.videoStandard && a.lMemoryBytes == b.lMemoryBytes &&
           a.cPokeys == b.cPokeys && a.cDrives == b.cDrives &&
           a.bExactProcessor == b.bExactProcessor;
}

#endif
