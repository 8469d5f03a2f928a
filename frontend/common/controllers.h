// The window program's game controllers, all on the machine's two ports
// (machine/keyboard.h), beside the design's arrow keys and left Alt
// (host_keys.h), which are taken here too so that a line two sources hold
// stays pushed until both let go:
//
//   joysticks and gamepads  SDL 1.2's joystick devices: the first two are
//                           sticks 0 and 1. Axes 0 and 1 and every hat give
//                           the directions (an axis beyond the dead zone),
//                           every button the trigger, unless the settings
//                           map them otherwise (buttons to console keys,
//                           machine keys, directions or paddle buttons; axes
//                           to paddles)
//   the numeric keypad      stick 1: 8 2 4 6 the directions, 7 9 1 3 the
//                           diagonals, 0 the trigger (the keypad types
//                           nothing on the machine)
//   the mouse               with mouse paddles on: paddles 0 and 1 follow the
//                           pointer across the window (left edge 228, right
//                           edge 1), the left button is paddle 0's button,
//                           the right button paddle 1's
//
// Every source keeps its own lines; a line shows pushed while any source
// holds it. SDL 1.2 reports no plugging: while open, the devices are looked
// for again when the host's device folder changes (checked once a second),
// and everything the old ones held is let go then.
#ifndef KORVEX_FRONTEND_COMMON_CONTROLLERS_H
#define KORVEX_FRONTEND_COMMON_CONTROLLERS_H

#include <SDL.h>

#include <cstdint>
#include <ctime>
#include <string>

#include "cpu/6502.h"

inline constexpr int kKorvexSticks = 2;                  // devices used: sticks 0 and 1
inline constexpr int kKorvexButtons = 32;                // buttons per device that can be mapped
inline constexpr int kKorvexAxes = 8;                    // axes per device that can be mapped
inline constexpr int kKorvexHats = 4;                    // hats per device read
inline constexpr int32_t kKorvexDefaultDeadZone = 8000;  // of 32767

// What a device's button does.
enum KorvexButtonAction : uint8_t {
    kKorvexButtonNone,
    kKorvexButtonTrigger,  // the stick's own trigger
    kKorvexButtonUp,       // the stick's directions
    kKorvexButtonDown,
    kKorvexButtonLeft,
    kKorvexButtonRight,
    kKorvexButtonOption,  // the console keys
    kKorvexButtonSelect,
    kKorvexButtonStart,
    kKorvexButtonSpace,  // keys of the machine
    kKorvexButtonEscape,
    kKorvexButtonReturn,
    kKorvexButtonHelp,
    kKorvexButtonBreak,
    kKorvexButtonReset,    // processor reset, as F5
    kKorvexButtonPaddle0,  // paddle 0-3's buttons
    kKorvexButtonPaddle1,
    kKorvexButtonPaddle2,
    kKorvexButtonPaddle3,
};

// What a device's axis does.
enum KorvexAxisUse : uint8_t {
    kKorvexAxisNone,
    kKorvexAxisX,        // left and right beyond the dead zone
    kKorvexAxisY,        // up and down
    kKorvexAxisPaddle0,  // paddles 0-3: the axis's whole travel, left 228 to right 1
    kKorvexAxisPaddle1,
    kKorvexAxisPaddle2,
    kKorvexAxisPaddle3,
};

struct KorvexControllerSettings {
    KorvexButtonAction aaButtons[kKorvexSticks][kKorvexButtons];
    KorvexAxisUse aaAxes[kKorvexSticks][kKorvexAxes];
    int32_t lDeadZone;
    bool bKeypadStick;
    bool bMousePaddles;
};

// Every button the trigger, axis 0 X, axis 1 Y, the rest nothing; the dead
// zone kKorvexDefaultDeadZone; keypad stick on, mouse paddles off.
KorvexControllerSettings KorvexDefaultControllerSettings();

enum class KorvexSettingResult : uint8_t { kTaken, kUnknownName, kBadValue };

// One setting of the settings file by name (frontend/common/settings.h):
// joyN_buttonM, joyN_axisM, dead_zone, keypad_stick, mouse_paddles. A bad
// value leaves the settings as they were and says why in *pError.
KorvexSettingResult KorvexControllerSetting(KorvexControllerSettings *pSettings,
                                            const std::string &sName, const std::string &sValue,
                                            std::string *pError);

// The lines one kind of source holds per port, one mask per source.
enum KorvexLineSource : uint8_t {
    kKorvexSourceAxes,
    kKorvexSourceHats,
    kKorvexSourceButtons,
    kKorvexSourceKeypad,
    kKorvexSourceMouse,
    kKorvexSourceArrows,
    kKorvexSourceCount,
};

struct KorvexControllers {
    KorvexControllerSettings settings;
    SDL_Joystick *apDevices[kKorvexSticks];  // open devices; null: none
    bool bDevicesOpen;                       // the joystick part of SDL is ours
    uint32_t lNextScan;                      // SDL ticks of the next look at the folder
    timespec folderTime;                     // the device folder's last change seen
    int32_t aalAxis[kKorvexSticks][kKorvexAxes];
    uint8_t aacHat[kKorvexSticks][kKorvexHats];
    uint32_t alButtonsHeld[kKorvexSticks];
    uint16_t sKeypadHeld;   // bit per keypad key 0-9 held
    uint8_t cMouseButtons;  // bit 0 left, bit 1 right
    uint8_t cArrowKeys;     // the arrows' lines held, bit 4 left Alt
    int lWindowWidth;       // for the mouse's paddle values
    // What the controllers have pushed on the machine, to let go of exactly
    // that: PORTA lines per port and source, triggers, console keys.
    uint8_t aacLines[2][kKorvexSourceCount];
    uint8_t acLinesShown[2];
    bool abTriggerShown[2];
    uint8_t cConsoleShown;
};

// Settings in, nothing held, no device opened (nothing of SDL touched).
void KorvexControllers_Init(KorvexControllers *pControllers,
                            const KorvexControllerSettings &settings, int lWindowWidth);

// Starts SDL's joystick part and opens the first two devices; says on
// standard output which it found ("joystick 0: NAME"). Needs SDL's video
// (events) up.
void KorvexControllers_OpenDevices(KorvexControllers *pControllers);

// Once a frame: looks again for devices when the device folder changed.
void KorvexControllers_Poll(KorvexControllers *pControllers, _6502_Context *pContext,
                            uint32_t lTicks);

// Closes the devices and SDL's joystick part.
void KorvexControllers_Close(KorvexControllers *pControllers);

// A joystick event, a keypad key or, with mouse paddles, a mouse event to the
// machine; returns true when the event was one of those (and so is taken).
bool KorvexControllers_HandleEvent(KorvexControllers *pControllers, _6502_Context *pContext,
                                   const SDL_Event *pEvent);

// The paddle value of a pointer at column lX of a window lWidth wide: 228
// at the left edge, 1 at the right, in even steps (clamped outside).
uint8_t KorvexMousePaddleValue(int lX, int lWidth);
// The paddle value of an axis position (-32768 to 32767): 228 to 1.
uint8_t KorvexAxisPaddleValue(int32_t lValue);

#endif
