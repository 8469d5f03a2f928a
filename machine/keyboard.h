// The machine's side of its keyboard and controls, as plain calls: a key of
// the matrix into KBCODE with the keyboard IRQ and SKSTAT's key-held bit,
// the shift key, BREAK, the console keys on CONSOL, joystick 0 on PORTA
// bits 0-3 and its trigger on TRIG0, and the disk reload. Which host key
// does what is the front end's (frontend/common/host_keys.h).
//
// Called between frames, so interrupts raised here are entered (or
// counted, with I set) before the next frame's first instruction. Nothing
// auto-repeats: a held key shows only through SKSTAT bit 2.
#ifndef KORVEX_MACHINE_KEYBOARD_H
#define KORVEX_MACHINE_KEYBOARD_H

#include <cstdint>

#include "chips/atari_state.h"
#include "cpu/6502.h"

// KBCODE's bits above the 6-bit key code.
constexpr uint8_t kAtariKeyShift = 0x40;
constexpr uint8_t kAtariKeyControl = 0x80;

// CONSOL's console keys (a 0 bit is held).
constexpr uint8_t kAtariConsoleStart = 0x01;
constexpr uint8_t kAtariConsoleSelect = 0x02;
constexpr uint8_t kAtariConsoleOption = 0x04;

// Joystick 0's directions on PORTA (a 0 bit is pushed).
constexpr uint8_t kAtariJoystickUp = 0x01;
constexpr uint8_t kAtariJoystickDown = 0x02;
constexpr uint8_t kAtariJoystickLeft = 0x04;
constexpr uint8_t kAtariJoystickRight = 0x08;

constexpr int kAtariPaddles = 4;  // two ports of two

// A key of the matrix goes down: cCode is KBCODE's value, the key code with
// kAtariKeyShift and kAtariKeyControl; the keyboard IRQ when IRQEN has it.
void AtariKeyDown(_6502_Context *pContext, uint8_t cCode);
// A key of the matrix goes up; SKSTAT shows no key once every key pressed is
// up again. An up without its down (the host had the key down before the
// machine saw it) changes nothing.
void AtariKeyUp(_6502_Context *pContext);
// The shift key, which SKSTAT bit 3 shows on its own.
void AtariShiftKey(_6502_Context *pContext, bool bPressed);
// BREAK: the BREAK IRQ when IRQEN has it, else nothing.
void AtariBreakKey(_6502_Context *pContext);
// The console keys of cMask (kAtariConsole...) held or let go.
void AtariConsoleKeys(_6502_Context *pContext, uint8_t cMask, bool bPressed);
// Joystick 0's directions of cMask (kAtariJoystick...) pushed or let go.
void AtariJoystick(_6502_Context *pContext, uint8_t cMask, bool bPressed);
// Joystick 0's trigger (on the full machine through GRACTL's latch).
void AtariTrigger(_6502_Context *pContext, bool bPressed);
// Paddle n (0-3: POT0-3, two to a port) turned to cPosition, 0-228 (larger
// values count as 228), or unplugged with kAtariPotUnplugged; its button
// (PORTA bit 2, 3, 6 or 7) pressed or let go. The full machine's pot scan
// and port A read them; the default machine's pots read $FF whatever they
// are set to. For front ends feeding a mouse or a gamepad's axes.
void AtariSetPaddle(_6502_Context *pContext, int n, uint8_t cPosition);
void AtariSetPaddleButton(_6502_Context *pContext, int n, bool bPressed);
// Refills the disk image buffer from "D1.ATR" in the working directory, in
// place (a disk image, or an executable as its boot disk); bytes past the
// new size keep what an earlier image left there. A missing or refused file
// changes nothing and says so in one line; a FIFO or device there is
// refused without waiting.
void AtariReloadDisk(_6502_Context *pContext);

#endif
