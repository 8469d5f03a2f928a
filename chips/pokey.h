// POKEY, the keyboard, timer and serial chip at $D200-$D20F.
//
// Registers (write / read):
//   $D200-$D207  AUDF1-4, AUDC1-4 / POT0-POT7   stored only; AUDF1, AUDF2 and
//                AUDF4 are also the periods of timers 1, 2 and 4; the
//                POTs read $FF, with the full machine the pot scan
//                (Pokey_InstallPots)
//   $D208        AUDCTL / ALLPOT                 stored only
//   $D209        STIMER / KBCODE                 a write starts the timers;
//                KBCODE holds the last key code (keyboard)
//   $D20A        SKREST / RANDOM                 every access draws a new byte
//   $D20B        POTGO                           stored only
//   $D20C        (none: the I/O area's dropped writes)
//   $D20D        SEROUT / SERIN                  the serial disk drive
//   $D20E        IRQEN / IRQST                   IRQST active low; disabling an
//                interrupt clears its pending bit
//   $D20F        SKCTL / SKSTAT                  SKSTAT bit 2 key held, bit 3
//                shift held (keyboard)
//
// Modelled: the three timers as one-shot timed events, RANDOM, the interrupt
// enable/status pair, one disk drive on the serial bus. Not modelled: sound,
// AUDCTL clocks and channel joining, paddles, serial errors and timing at the
// bit level, the keyboard scan. The full machine (-x) adds the sound, AUDCTL
// and free-running timers (pokey_sound.h).
//
// Timing, in machine cycles from llClock at the access: timer n fires AUDFn
// cycles after an STIMER write; the drive's serial events follow a SEROUT
// byte by 900, a complete frame by 1 500, a prepared response by 3 000 and
// each SERIN read that leaves more bytes by 900.
#ifndef KORVEX_CHIPS_POKEY_H
#define KORVEX_CHIPS_POKEY_H

#include "cpu/6502.h"

uint8_t *Pokey_AUDF1_POT0(_6502_Context *pContext, uint8_t *pValue);
uint8_t *Pokey_AUDC1_POT1(_6502_Context *pContext, uint8_t *pValue);
uint8_t *Pokey_AUDF2_POT2(_6502_Context *pContext, uint8_t *pValue);
uint8_t *Pokey_AUDC2_POT3(_6502_Context *pContext, uint8_t *pValue);
uint8_t *Pokey_AUDF3_POT4(_6502_Context *pContext, uint8_t *pValue);
uint8_t *Pokey_AUDC3_POT5(_6502_Context *pContext, uint8_t *pValue);
uint8_t *Pokey_AUDF4_POT6(_6502_Context *pContext, uint8_t *pValue);
uint8_t *Pokey_AUDC4_POT7(_6502_Context *pContext, uint8_t *pValue);
uint8_t *Pokey_AUDCTL_ALLPOT(_6502_Context *pContext, uint8_t *pValue);
uint8_t *Pokey_STIMER_KBCODE(_6502_Context *pContext, uint8_t *pValue);
uint8_t *Pokey_SKREST_RANDOM(_6502_Context *pContext, uint8_t *pValue);
uint8_t *Pokey_POTGO(_6502_Context *pContext, uint8_t *pValue);
uint8_t *Pokey_SEROUT_SERIN(_6502_Context *pContext, uint8_t *pValue);
uint8_t *Pokey_IRQEN_IRQST(_6502_Context *pContext, uint8_t *pValue);
uint8_t *Pokey_SKCTL_SKSTAT(_6502_Context *pContext, uint8_t *pValue);

// Called once after the register table is in place, with the machine's
// part of its description (chips/description.h). bSound: the sound
// registers, STIMER, RANDOM and IRQEN get the handlers that drive the sound
// generator and the free-running timers. cPotUnplugged: what POT0-7 read
// with nothing plugged into the ports ($FF as the register table has it, or
// 228 as the chip counts: an unconnected pot never reaches the threshold,
// so its counter runs the whole 228-line scan); ALLPOT reads $FF either
// way (no count ever finishes).
void Pokey_Install(_6502_Context *pContext, bool bSound, uint8_t cPotUnplugged);

// The full machine's pots (the description's bWholeChips), over the handlers
// Pokey_Install put in: a POTGO write zeroes the eight counters and sets
// ALLPOT to $FF; the counters then count together once per scan line (at
// its start, TODO(verify): the cycle within the line) up to 228, each POTn
// stopping at its pot's position (AtariPotState) and its ALLPOT bit then
// going to 0; an unplugged pot counts the whole scan, reads 228 and keeps
// its ALLPOT bit at 1. SKCTL bit 2 (the fast scan) makes them count once a
// machine cycle instead (TODO(verify): the capacitors are taken to be
// dumped by every POTGO, in either mode). At power-up the scan starts.
void Pokey_InstallPots(_6502_Context *pContext, bool bSound);

// With the sound: catches the sound generator up to llCycle and points the
// timer slots of the enabled timers 1, 2 and 4 at their channels' next
// pulses (kNoEvent for a disabled timer or a held channel).
void Pokey_UpdateTimers(_6502_Context *pContext, uint64_t llCycle);

// With the sound: a timer slot has fired at llClock; the slots move on to the
// pulses after this cycle.
void Pokey_TimerPulse(_6502_Context *pContext);

// The timed-event step's POKEY part (machine/timed_events.cpp, after the display-list
// interrupt and the player/missile DMA): fires every serial and timer slot at
// or before llClock, in the fixed order serial output done, output needed,
// input ready, timers 1, 2, 4, empties each fired slot and leaves
// llEventCycle up to date.
void Pokey_TimedEvent(_6502_Context *pContext);

// The keyboard registers, as the host keyboard (machine/keyboard.cpp) drives
// them between frames. A mapped key pressed: cCode (with its shift and
// control bits) into KBCODE, the keyboard interrupt when IRQEN enables it,
// SKSTAT bit 2 "a key is held" set (0) and lKeysDown counted. A mapped key
// released: counted off, and SKSTAT bit 2 clear (1) once none is held; a
// release without its press (the key went down before the window had the
// focus) does not wrap the count.
void Pokey_KeyPressed(_6502_Context *pContext, uint8_t cCode);
void Pokey_KeyReleased(_6502_Context *pContext);
// SKSTAT bit 3: shift held (0) or not.
void Pokey_ShiftHeld(_6502_Context *pContext, bool bHeld);
// The BREAK key: its interrupt when IRQEN enables it.
void Pokey_BreakPressed(_6502_Context *pContext);

// Puts the drive back to its start-up state: waiting for a frame, nothing to
// deliver, buffer cleared. AtariOpen calls this so that every new machine
// finds it idle.
void Pokey_SioReset(_6502_Context *pContext);

// Machine clock (llClock) of the drive's last byte on the bus, in or out; 0
// when none has moved since the last Pokey_SioReset. The window program runs
// fast while the drive transfers and puts its caption back once it is idle.
uint64_t Pokey_SioLastActivity(const _6502_Context *pContext);

#endif
