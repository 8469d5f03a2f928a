// The game controllers (see controllers.h).
#include "frontend/common/controllers.h"

#include <sys/stat.h>

#include <cstdio>
#include <cstdlib>

#include "frontend/common/host_keys.h"
#include "machine/keyboard.h"

namespace {

// Where the host's input devices appear and go; its time changes with every
// device plugged or pulled.
constexpr const char *kDeviceFolder = "/dev/input";
// Compared with the lTicks given to KorvexControllers_Poll, so the folder is looked at once per
// period, not once per frame.
constexpr uint32_t kScanPeriodTicks = 1000;

// The machine's key codes the buttons can type (KBCODE without shift).
constexpr uint8_t kCodeSpace = 0x21;
constexpr uint8_t kCodeEscape = 0x1C;
constexpr uint8_t kCodeReturn = 0x0C;
constexpr uint8_t kCodeHelp = 0x11;

constexpr uint8_t kUp = kAtariJoystickUp;
constexpr uint8_t kDown = kAtariJoystickDown;
constexpr uint8_t kLeft = kAtariJoystickLeft;
constexpr uint8_t kRight = kAtariJoystickRight;

// The keypad's keys 0-9: the lines of stick 1 each holds (0: the trigger).
constexpr uint8_t m_acKeypadLines[10] = {
    0, kDown | kLeft, kDown, kDown | kRight, kLeft, 0, kRight, kUp | kLeft, kUp, kUp | kRight,
};
// Bit 0 of sKeypadHeld is keypad key 0. Its entry in m_acKeypadLines is 0, so the key fires
// without moving the stick.
constexpr uint16_t kKeypadTrigger = 1 << 0;

// The directions of a stick's axes and hats.
uint8_t AxisLines(const KorvexControllers &c, int lStick) {
    uint8_t cLines = 0;
    for (int i = 0; i < kKorvexAxes; i++) {
        const int32_t lValue = c.aalAxis[lStick][i];
        const KorvexAxisUse eUse = c.settings.aaAxes[lStick][i];
        const bool bLow = lValue < -c.settings.lDeadZone;
        const bool bHigh = lValue > c.settings.lDeadZone;
        if (eUse == kKorvexAxisX) cLines |= (bLow ? kLeft : 0) | (bHigh ? kRight : 0);
        if (eUse == kKorvexAxisY) cLines |= (bLow ? kUp : 0) | (bHigh ? kDown : 0);
    }
    return cLines;
}

// A hat held diagonally has two bits set, so each bit is tested by itself. Several hats on one
// device are merged.
uint8_t HatLines(const KorvexControllers &c, int lStick) {
    uint8_t cLines = 0;
    for (int i = 0; i < kKorvexHats; i++) {
        const uint8_t cHat = c.aacHat[lStick][i];
        if (cHat & SDL_HAT_UP) cLines |= kUp;
        if (cHat & SDL_HAT_DOWN) cLines |= kDown;
        if (cHat & SDL_HAT_LEFT) cLines |= kLeft;
        if (cHat & SDL_HAT_RIGHT) cLines |= kRight;
    }
    return cLines;
}

// The lines, triggers and console keys that every held button asks for.
struct ButtonState {
    uint8_t acLines[2];
    bool abTrigger[2];
    uint8_t cConsole;
};

// Rebuilt from the held bits rather than changed on each event, so two buttons mapped to the same
// line or console key keep it pushed until both are up. Console keys from both sticks go into one
// mask.
ButtonState HeldButtons(const KorvexControllers &c) {
    ButtonState state = {};
    for (int lStick = 0; lStick < kKorvexSticks; lStick++) {
        for (int i = 0; i < kKorvexButtons; i++) {
            if (!(c.alButtonsHeld[lStick] & (1u << i))) continue;
            switch (c.settings.aaButtons[lStick][i]) {
            case kKorvexButtonTrigger: state.abTrigger[lStick] = true; break;
            case kKorvexButtonUp: state.acLines[lStick] |= kUp; break;
            case kKorvexButtonDown: state.acLines[lStick] |= kDown; break;
            case kKorvexButtonLeft: state.acLines[lStick] |= kLeft; break;
            case kKorvexButtonRight: state.acLines[lStick] |= kRight; break;
            case kKorvexButtonOption: state.cConsole |= kAtariConsoleOption; break;
            case kKorvexButtonSelect: state.cConsole |= kAtariConsoleSelect; break;
            case kKorvexButtonStart: state.cConsole |= kAtariConsoleStart; break;
            // Paddle buttons go to a fixed port whichever stick the button is on: paddles 0 and 1
            // are the left and right lines of port 0, paddles 2 and 3 those of port 1. A paddle 3
            // button on stick 0 therefore pushes right on port 1.
            case kKorvexButtonPaddle0: state.acLines[0] |= kLeft; break;
            case kKorvexButtonPaddle1: state.acLines[0] |= kRight; break;
            case kKorvexButtonPaddle2: state.acLines[1] |= kLeft; break;
            case kKorvexButtonPaddle3: state.acLines[1] |= kRight; break;
            default: break;  // the keys act on the press alone
            }
        }
    }
    return state;
}

// The arrow keys' lines and left Alt (kArrowTrigger) as bits.
constexpr uint8_t kArrowTrigger = 0x10;

// Returns 0 for a key that is none of the five, which KorvexControllers_HandleEvent uses to pass
// on to the keypad test.
uint8_t ArrowBit(KorvexHostKey eMeaning) {
    switch (eMeaning) {
    case kKorvexKeyUp: return kUp;
    case kKorvexKeyDown: return kDown;
    case kKorvexKeyLeft: return kLeft;
    case kKorvexKeyRight: return kRight;
    case kKorvexKeyTrigger: return kArrowTrigger;
    default: return 0;
    }
}

// Pushes and lets go of what changed since the machine was last told.
void Show(KorvexControllers *pControllers, _6502_Context *pContext) {
    KorvexControllers &c = *pControllers;
    for (int lStick = 0; lStick < kKorvexSticks; lStick++) {
        c.aacLines[lStick][kKorvexSourceAxes] = AxisLines(c, lStick);
        c.aacLines[lStick][kKorvexSourceHats] = HatLines(c, lStick);
    }
    const ButtonState buttons = HeldButtons(c);
    uint8_t cKeypadLines = 0;
    for (int i = 0; i < 10; i++)
        if (c.sKeypadHeld & (1u << i)) cKeypadLines |= m_acKeypadLines[i];
    for (int lPort = 0; lPort < 2; lPort++) {
        c.aacLines[lPort][kKorvexSourceButtons] = buttons.acLines[lPort];
        c.aacLines[lPort][kKorvexSourceKeypad] = lPort == 1 ? cKeypadLines : 0;
        // The mask takes off kArrowTrigger, which is no direction and joins the trigger test
        // below.
        c.aacLines[lPort][kKorvexSourceArrows] = lPort == 0 ? uint8_t(c.cArrowKeys & 0x0F) : 0;
        c.aacLines[lPort][kKorvexSourceMouse] = lPort == 0
                                                    ? uint8_t(((c.cMouseButtons & 1) ? kLeft : 0) |
                                                              ((c.cMouseButtons & 2) ? kRight : 0))
                                                    : 0;
        // With up and right shown and up and left now held, cPushed is left, cLetGo is right, and
        // up is not sent again.
        uint8_t cLines = 0;
        for (uint8_t cSource : c.aacLines[lPort]) cLines |= cSource;
        const uint8_t cPushed = cLines & uint8_t(~c.acLinesShown[lPort]);
        const uint8_t cLetGo = c.acLinesShown[lPort] & uint8_t(~cLines);
        if (cPushed) AtariPortStick(pContext, lPort, cPushed, true);
        if (cLetGo) AtariPortStick(pContext, lPort, cLetGo, false);
        c.acLinesShown[lPort] = cLines;

        // The trigger follows the same rule as the lines: it is released only when the device
        // buttons, the keypad (port 1) and left Alt (port 0) have all let go.
        const bool bTrigger = buttons.abTrigger[lPort] ||
                              (lPort == 1 && (c.sKeypadHeld & kKeypadTrigger)) ||
                              (lPort == 0 && (c.cArrowKeys & kArrowTrigger));
        if (bTrigger != c.abTriggerShown[lPort]) AtariPortTrigger(pContext, lPort, bTrigger);
        c.abTriggerShown[lPort] = bTrigger;
    }
    const uint8_t cConsolePushed = buttons.cConsole & uint8_t(~c.cConsoleShown);
    const uint8_t cConsoleLetGo = c.cConsoleShown & uint8_t(~buttons.cConsole);
    if (cConsolePushed) AtariConsoleKeys(pContext, cConsolePushed, true);
    if (cConsoleLetGo) AtariConsoleKeys(pContext, cConsoleLetGo, false);
    c.cConsoleShown = buttons.cConsole;
}

// The keys a button types act on its press and release.
void ButtonKey(_6502_Context *pContext, KorvexButtonAction eAction, bool bPressed) {
    uint8_t cCode = 0xFF;
    switch (eAction) {
    case kKorvexButtonSpace: cCode = kCodeSpace; break;
    case kKorvexButtonEscape: cCode = kCodeEscape; break;
    case kKorvexButtonReturn: cCode = kCodeReturn; break;
    case kKorvexButtonHelp: cCode = kCodeHelp; break;
    case kKorvexButtonBreak:
        // Break and reset happen once on the press; their release has nothing to undo.
        if (bPressed) AtariBreakKey(pContext);
        return;
    case kKorvexButtonReset:
        if (bPressed) _6502_Reset(pContext);
        return;
    default: return;
    }
    if (bPressed) {
        AtariKeyDown(pContext, cCode);
    } else {
        AtariKeyUp(pContext);
    }
}

void AxisPaddle(_6502_Context *pContext, KorvexAxisUse eUse, int32_t lValue) {
    // Relies on the four paddle uses being consecutive in KorvexAxisUse: kKorvexAxisPaddle2 minus
    // kKorvexAxisPaddle0 gives paddle 2.
    if (eUse >= kKorvexAxisPaddle0 && eUse <= kKorvexAxisPaddle3) {
        AtariPaddle(pContext, eUse - kKorvexAxisPaddle0, KorvexAxisPaddleValue(lValue));
    }
}

timespec FolderTime() {
    struct stat info = {};
    // A folder that can't be read counts as time zero. While it stays missing the time compares
    // equal and no rescan runs; when it appears, the time differs and one does.
    if (stat(kDeviceFolder, &info) != 0) return timespec{};
    return info.st_mtim;
}

// The device index is also the stick number, and SDL 1.2 puts the same index in the which field of
// its events. A device that fails to open leaves its slot null and the other is still tried.
void OpenFirstDevices(KorvexControllers *pControllers) {
    const int lCount = SDL_NumJoysticks();
    for (int i = 0; i < kKorvexSticks && i < lCount; i++) {
        pControllers->apDevices[i] = SDL_JoystickOpen(i);
        if (pControllers->apDevices[i] != nullptr) {
            const char *pName = SDL_JoystickName(i);
            printf("joystick %d: %s\n", i, pName ? pName : "(no name)");
        }
    }
    fflush(stdout);
}

// Everything the devices held let go, the devices closed.
void DropDevices(KorvexControllers *pControllers, _6502_Context *pContext) {
    KorvexControllers &c = *pControllers;
    for (int lStick = 0; lStick < kKorvexSticks; lStick++) {
        if (c.apDevices[lStick] != nullptr) SDL_JoystickClose(c.apDevices[lStick]);
        c.apDevices[lStick] = nullptr;
        for (int32_t &lAxis : c.aalAxis[lStick]) lAxis = 0;
        for (uint8_t &cHat : c.aacHat[lStick]) cHat = 0;
        // Typed keys are not covered by Show, so each one held gets its release here, before the
        // held bits that name them are cleared.
        for (int i = 0; i < kKorvexButtons; i++) {
            if (c.alButtonsHeld[lStick] & (1u << i)) {
                ButtonKey(pContext, c.settings.aaButtons[lStick][i], false);
            }
        }
        c.alButtonsHeld[lStick] = 0;
    }
    // With axes, hats and buttons now empty, this lets go of the devices' lines. Whatever the
    // keypad, arrows or mouse still hold stays pushed.
    Show(pControllers, pContext);
}

}  // namespace

// Overwrites the whole structure, device pointers included, so devices opened earlier must be
// closed before calling it again.
void KorvexControllers_Init(KorvexControllers *pControllers,
                            const KorvexControllerSettings &settings, int lWindowWidth) {
    *pControllers = {};
    pControllers->settings = settings;
    pControllers->lWindowWidth = lWindowWidth;
}

void KorvexControllers_OpenDevices(KorvexControllers *pControllers) {
    if (SDL_InitSubSystem(SDL_INIT_JOYSTICK) != 0) return;
    pControllers->bDevicesOpen = true;
    // Read before the devices are opened, so a device plugged in during the opening still shows as
    // a change at the next scan.
    pControllers->folderTime = FolderTime();
    OpenFirstDevices(pControllers);
}

void KorvexControllers_Poll(KorvexControllers *pControllers, _6502_Context *pContext,
                            uint32_t lTicks) {
    // The signed difference keeps working when the 32-bit tick count wraps. With lNextScan at 744
    // just past the wrap and lTicks at 0xFFFFFFF0, the difference is -760, so it still waits.
    if (!pControllers->bDevicesOpen || int32_t(lTicks - pControllers->lNextScan) < 0) return;
    pControllers->lNextScan = lTicks + kScanPeriodTicks;
    const timespec now = FolderTime();
    if (now.tv_sec == pControllers->folderTime.tv_sec &&
        now.tv_nsec == pControllers->folderTime.tv_nsec) {
        return;
    }
    pControllers->folderTime = now;
    // SDL 1.2 counts its devices only when its joystick part starts.
    DropDevices(pControllers, pContext);
    SDL_QuitSubSystem(SDL_INIT_JOYSTICK);
    if (SDL_InitSubSystem(SDL_INIT_JOYSTICK) != 0) {
        // Without the joystick part there is nothing left to scan or close, so later calls of Poll
        // and Close return at once.
        pControllers->bDevicesOpen = false;
        return;
    }
    OpenFirstDevices(pControllers);
}

// Does nothing when the devices were never opened or are closed already. It has no machine to
// tell, so lines already shown are left as they are.
void KorvexControllers_Close(KorvexControllers *pControllers) {
    if (!pControllers->bDevicesOpen) return;
    for (SDL_Joystick *&pDevice : pControllers->apDevices) {
        if (pDevice != nullptr) SDL_JoystickClose(pDevice);
        pDevice = nullptr;
    }
    SDL_QuitSubSystem(SDL_INIT_JOYSTICK);
    pControllers->bDevicesOpen = false;
}

bool KorvexControllers_HandleEvent(KorvexControllers *pControllers, _6502_Context *pContext,
                                   const SDL_Event *pEvent) {
    KorvexControllers &c = *pControllers;
    switch (pEvent->type) {
    case SDL_JOYAXISMOTION: {
        const SDL_JoyAxisEvent &axis = pEvent->jaxis;
        // Sticks and axes beyond the arrays are dropped before they are used as an index. The
        // event still counts as taken.
        if (axis.which >= kKorvexSticks || axis.axis >= kKorvexAxes) return true;
        c.aalAxis[axis.which][axis.axis] = axis.value;
        // A paddle has a position, not a held line, so it goes straight to the machine instead of
        // through Show.
        AxisPaddle(pContext, c.settings.aaAxes[axis.which][axis.axis], axis.value);
        break;
    }
    case SDL_JOYHATMOTION: {
        const SDL_JoyHatEvent &hat = pEvent->jhat;
        if (hat.which >= kKorvexSticks || hat.hat >= kKorvexHats) return true;
        c.aacHat[hat.which][hat.hat] = hat.value;
        break;
    }
    case SDL_JOYBUTTONDOWN:
    case SDL_JOYBUTTONUP: {
        const SDL_JoyButtonEvent &button = pEvent->jbutton;
        if (button.which >= kKorvexSticks || button.button >= kKorvexButtons) return true;
        const bool bPressed = pEvent->type == SDL_JOYBUTTONDOWN;
        const uint32_t lBit = 1u << button.button;
        const bool bWasHeld = (c.alButtonsHeld[button.which] & lBit) != 0;
        if (bPressed == bWasHeld) return true;  // a repeat or an unmatched release
        // The test above has proved that the state changes, so flipping the bit sets it on a press
        // and clears it on a release.
        c.alButtonsHeld[button.which] ^= lBit;
        ButtonKey(pContext, c.settings.aaButtons[button.which][button.button], bPressed);
        break;
    }
    case SDL_JOYBALLMOTION: return true;
    case SDL_KEYDOWN:
    case SDL_KEYUP: {
        const SDLKey eKey = pEvent->key.keysym.sym;
        const bool bDown = pEvent->type == SDL_KEYDOWN;
        const uint8_t cArrowBit = ArrowBit(KorvexHostKeyOf(eKey));
        if (cArrowBit != 0) {  // the design's stick 0 keys, one source beside the others
            c.cArrowKeys =
                bDown ? uint8_t(c.cArrowKeys | cArrowBit) : uint8_t(c.cArrowKeys & ~cArrowBit);
            break;
        }
        // Returning false leaves the key to the caller. SDL's keypad codes run in order, so
        // SDLK_KP7 gives bit 7, which m_acKeypadLines maps to up and left.
        if (!c.settings.bKeypadStick || eKey < SDLK_KP0 || eKey > SDLK_KP9) return false;
        const uint16_t sBit = uint16_t(1u << (eKey - SDLK_KP0));
        if (pEvent->type == SDL_KEYDOWN) {
            c.sKeypadHeld |= sBit;
        } else {
            c.sKeypadHeld &= uint16_t(~sBit);
        }
        break;
    }
    case SDL_MOUSEMOTION:
        if (!c.settings.bMousePaddles) return false;
        AtariPaddle(pContext, 0, KorvexMousePaddleValue(pEvent->motion.x, c.lWindowWidth));
        AtariPaddle(pContext, 1, KorvexMousePaddleValue(pEvent->motion.x, c.lWindowWidth));
        return true;
    case SDL_MOUSEBUTTONDOWN:
    case SDL_MOUSEBUTTONUP: {
        if (!c.settings.bMousePaddles) return false;
        const uint8_t cButton = pEvent->button.button;
        // Other mouse buttons give 0 and change no bit, but their events are still taken while
        // mouse paddles are on.
        const uint8_t cBit = cButton == SDL_BUTTON_LEFT ? 1 : cButton == SDL_BUTTON_RIGHT ? 2 : 0;
        if (pEvent->type == SDL_MOUSEBUTTONDOWN) {
            c.cMouseButtons |= cBit;
        } else {
            c.cMouseButtons &= uint8_t(~cBit);
        }
        break;
    }
    default: return false;
    }
    Show(pControllers, pContext);
    return true;
}

uint8_t KorvexMousePaddleValue(int lX, int lWidth) {
    // Widths below 2 are caught here because the division below is by lWidth - 1.
    if (lWidth < 2 || lX <= 0) return kAtariPaddleMax;
    if (lX >= lWidth - 1) return kAtariPaddleMin;
    const int lSpan = kAtariPaddleMax - kAtariPaddleMin;
    // Half the divisor is added to round to the nearest step. At column 320 of 640: 320 * 227 +
    // 319 = 72959, divided by 639 is 114, and 228 - 114 gives 114.
    return uint8_t(kAtariPaddleMax - (lX * lSpan + (lWidth - 1) / 2) / (lWidth - 1));
}

uint8_t KorvexAxisPaddleValue(int32_t lValue) {
    const int32_t lSpan = kAtariPaddleMax - kAtariPaddleMin;
    // Shifting the range to start at 0 keeps the rounding below on positive numbers. The centre,
    // 0, becomes 32768, which gives 114 steps and so paddle value 114. The largest product, 65535
    // * 227, fits easily in 32 bits.
    const int32_t lFromLeft = lValue + 32768;  // 0 to 65535
    return uint8_t(kAtariPaddleMax - (lFromLeft * lSpan + 32767) / 65535);
}
