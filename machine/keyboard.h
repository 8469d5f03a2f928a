// The machine's side of its keyboard and controls, as plain calls: a key of
// the matrix into KBCODE with the keyboard IRQ and SKSTAT's key-held bit,
// the shift key, BREAK, the console keys on CONSOL, joystick 0 on PORTA
// bits 0-3 and its trigger on TRIG0, both ports' sticks, triggers and
// paddles, and the disk reload. Which host key
// does what is the front end's (frontend/common/host_keys.h).
//
// Called between frames, so interrupts raised here are entered (or
// counted, with I set) before the next frame's first instruction. Nothing
// auto-repeats: a held key shows only through SKSTAT bit 2.
#ifndef KORVEX_MACHINE_KEYBOARD_H
#define KORVEX_MACHINE_KEYBOARD_H

#include <cstdint>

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

// The two ports as a whole, for the front ends' gamepads, second stick and
// paddles. lPort 0 or 1 (others are ignored): port 0's directions are
// PORTA bits 0-3 (what AtariJoystick sets), port 1's bits 4-7, cMask in
// kAtariJoystick... terms for either; the triggers are TRIG0 and TRIG1.
void AtariPortStick(_6502_Context *pContext, int lPort, uint8_t cMask, bool bPressed);
void AtariPortTrigger(_6502_Context *pContext, int lPort, bool bPressed);

// Paddles 0-3 (0 and 1 on port 0, 2 and 3 on port 1; others are ignored).
// cValue is what the paddle's POT register reads, 1 (turned fully right) to
// 228 (fully left); it goes to the read side of POT0-3 as it is, and on the
// full machine it is where the pot scan stops that paddle's count (values
// past 228 count as 228). A paddle's
// button is a direction line of its port: paddle 0 PORTA bit 2, 1 bit 3,
// 2 bit 6, 3 bit 7.
constexpr uint8_t kAtariPaddleMin = 1;
constexpr uint8_t kAtariPaddleMax = 228;
void AtariPaddle(_6502_Context *pContext, int lPaddle, uint8_t cValue);
void AtariPaddleButton(_6502_Context *pContext, int lPaddle, bool bPressed);
// Refills the disk image buffer from "D1.ATR" in the working directory, in
// place (a disk image, or an executable as its boot disk); bytes past the
// new size keep what an earlier image left there. A missing or refused file
// changes nothing and says so in one line; a FIFO or device there is
// refused without waiting. lUnit 2-4: drive lUnit from "D2.ATR" ... (a disk
// image; the full machine's drives only).
void AtariReloadDisk(_6502_Context *pContext, uint32_t lUnit = 1);

#endif
