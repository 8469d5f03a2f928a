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
//   bWholeChips     AtariOpen (the mirrors over the chips' pages, OPTION
//                   held at power-up without BASIC), the PIA's install,
//                   POKEY's install (the pot scan), GTIA's install (the
//                   trigger latch, CONSOL as read) and the keyboard's
//                   trigger (through the latch)
//   lMemoryBytes, memoryLayout   AtariOpen (the banks, chips/extended_memory.h),
//                   the PIA (PORTB's bits the banks take) and the save state
//                   (the XMEM section)
// The save state names its kind of machine from the record and holds a
// section for each part present (machine/save_state.h).
//
//   videoStandard   the frame driver (its lines), the palette, GTIA's install
//                   (the PAL register), POKEY's install (the sound's clock),
//                   the front ends (pacing, frame rate)
// The other fields after videoStandard (the drives) make room for machines
// to come; each has the one value this machine has and nothing reads it yet.
#ifndef KORVEX_MACHINE_DESCRIPTION_H
#define KORVEX_MACHINE_DESCRIPTION_H

#include <cstdint>

// The video standard: the lines of a frame, the frame rate the machine is
// paced at, the colours and GTIA's PAL register. Both have 114 cycles a line
// and the display's 240 lines with the vertical blank at line 248; NTSC's
// frame simply ends 50 lines sooner.
//   PAL   312 lines, 35 568 cycles a frame, 49.86 frames a second on the
//         machine (clock 1 773 447 Hz), paced at 50;
//   NTSC  262 lines, 29 868 cycles a frame, 59.92 frames a second on the
//         machine (clock 1 789 772.7 Hz, the colour subcarrier / 2), paced
//         at 60.
// Korvex paces a machine at a whole number of frames a second, so its clock
// as heard and seen is 35 568 x 50 = 1 778 400 Hz (PAL, 0.28 % above the
// machine's) or 29 868 x 60 = 1 792 080 Hz (NTSC, 0.13 % above): pitches
// follow the paced clock.
enum class AtariVideoStandard : uint8_t { kPal, kNtsc };

constexpr uint32_t kPalLinesPerFrame = 312;
constexpr uint32_t kNtscLinesPerFrame = 262;
constexpr uint32_t kPalFramesPerSecond = 50;
constexpr uint32_t kNtscFramesPerSecond = 60;

constexpr uint32_t AtariLinesPerFrame(AtariVideoStandard e) {
    return e == AtariVideoStandard::kNtsc ? kNtscLinesPerFrame : kPalLinesPerFrame;
}
constexpr uint32_t AtariFramesPerSecond(AtariVideoStandard e) {
    return e == AtariVideoStandard::kNtsc ? kNtscFramesPerSecond : kPalFramesPerSecond;
}
// Machine cycles a second at the paced rate (114 cycles a line).
constexpr uint32_t AtariPacedClock(AtariVideoStandard e) {
    return 114 * AtariLinesPerFrame(e) * AtariFramesPerSecond(e);
}

// The memory beyond the XL's 64 KiB: 16 KiB banks that PORTB shows at
// $4000-$7FFF (chips/extended_memory.h).
enum class AtariMemoryLayout : uint8_t {
    kXl,            // 64 KiB, no banks
    k130Xe,         // 128 KiB: 4 banks, PORTB bits 2-3, processor (bit 4) and ANTIC (bit 5) apart
    kRambo320,      // 320 KiB: 16 banks, bits 2, 3, 5, 6; ANTIC sees what the processor sees
    kCompyShop320,  // 320 KiB: 16 banks, bits 2, 3, 6, 7; processor and ANTIC apart
    kCompyShop576,  // 576 KiB: 32 banks, bits 1, 2, 3, 6, 7; apart
    k1088,          // 1088 KiB: 64 banks, bits 1, 2, 3, 5, 6, 7; together
};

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

    AtariVideoStandard videoStandard;  // kPal, or kNtsc (a full machine)
    uint32_t lMemoryBytes;             // 65 536: the 64 KiB of an XL
    uint8_t cPokeys;                   // 1, or 2: stereo (a full machine)
    uint8_t cDrives;                   // 1: drive 1 on the serial bus
    bool bExactProcessor;              // true: the exact NMOS processor (cpu/exact.cpp)
    // The chips whole: the PIA's control registers, direction registers that
    // mask the ports and port B's pull-ups, its interrupt flags; every chip
    // register mirrored over its page; the pots counting after POTGO; the
    // trigger latch; CONSOL read as the keys and the lines written.
    bool bWholeChips;
    // How lMemoryBytes beyond 64 KiB is banked (kXl: there is none).
    AtariMemoryLayout memoryLayout;
};

// The design's machine, and the full machine (-x): everything above. The
// machine options (--ntsc ...) each change the full machine's record in
// their field (machine/atari.h, AtariDescribe).
constexpr AtariDescription kAtariDefaultMachine = {
    false, false, false, 0xFF,  AtariVideoStandard::kPal, 65536,
    1,     1,     false, false, AtariMemoryLayout::kXl};
constexpr AtariDescription kAtariFullMachine = {
    true, true, true, 228,  AtariVideoStandard::kPal, 65536,
    1,    1,    true, true, AtariMemoryLayout::kXl};

inline bool operator==(const AtariDescription &a, const AtariDescription &b) {
    return a.bPlayers == b.bPlayers && a.bPokeySound == b.bPokeySound &&
           a.bWritableDrive == b.bWritableDrive && a.cPotUnplugged == b.cPotUnplugged &&
           a.videoStandard == b.videoStandard && a.lMemoryBytes == b.lMemoryBytes &&
           a.cPokeys == b.cPokeys && a.cDrives == b.cDrives &&
           a.bExactProcessor == b.bExactProcessor && a.bWholeChips == b.bWholeChips &&
           a.memoryLayout == b.memoryLayout;
}

#endif
