// The machine's keyboard and controls (see keyboard.h). POKEY's side of the
// matrix, shift and BREAK (KBCODE, SKSTAT, the interrupts) is
// chips/pokey.cpp's Pokey_Key* functions; the console keys, the joystick
// and its trigger are the bits set here.
#include "machine/keyboard.h"

#include <string>

#include "chips/gtia.h"
#include "chips/pokey.h"
#include "chips/registers.h"
#include "devices/program_file.h"
#include "machine/atari.h"

namespace {

constexpr const char *kReloadImageName = "D1.ATR";

inline void Atari_SetBits(uint8_t &cRegister, uint8_t cMask, bool bPressed) {
    if (bPressed) {
        cRegister &= uint8_t(~cMask);  // active low
    } else {
        cRegister |= cMask;
    }
}

}  // namespace

void AtariKeyDown(_6502_Context *pContext, uint8_t cCode) { Pokey_KeyPressed(pContext, cCode); }

void AtariKeyUp(_6502_Context *pContext) { Pokey_KeyReleased(pContext); }

void AtariShiftKey(_6502_Context *pContext, bool bPressed) { Pokey_ShiftHeld(pContext, bPressed); }

void AtariBreakKey(_6502_Context *pContext) { Pokey_BreakPressed(pContext); }

void AtariConsoleKeys(_6502_Context *pContext, uint8_t cMask, bool bPressed) {
    Atari_SetBits(pContext->pMemory[kCONSOL], cMask, bPressed);
}

void AtariJoystick(_6502_Context *pContext, uint8_t cMask, bool bPressed) {
    Atari_SetBits(pContext->pMemory[kPORTA], cMask, bPressed);
}

void AtariTrigger(_6502_Context *pContext, bool bPressed) { Gtia_Trigger(pContext, 0, bPressed); }

void AtariPortStick(_6502_Context *pContext, int lPort, uint8_t cMask, bool bPressed) {
    if (lPort != 0 && lPort != 1) return;
    Atari_SetBits(pContext->pMemory[kPORTA], uint8_t((cMask & 0x0F) << (4 * lPort)), bPressed);
}

void AtariPortTrigger(_6502_Context *pContext, int lPort, bool bPressed) {
    if (lPort != 0 && lPort != 1) return;
    Gtia_Trigger(pContext, lPort, bPressed);  // the full machine's latch
}

void AtariPaddle(_6502_Context *pContext, int lPaddle, uint8_t cValue) {
    if (lPaddle < 0 || lPaddle > 3) return;
    pContext->pMemory[kPOT0 + lPaddle] = cValue;
    pContext->pAtari->pokey.pots.aPosition[lPaddle] =
        cValue < kAtariPaddleMax ? cValue : kAtariPaddleMax;
}

void AtariPaddleButton(_6502_Context *pContext, int lPaddle, bool bPressed) {
    if (lPaddle < 0 || lPaddle > 3) return;
    // Paddles 0 and 1 press port 0's left and right lines, 2 and 3 port 1's.
    const uint8_t cLine = (lPaddle & 1) ? kAtariJoystickRight : kAtariJoystickLeft;
    AtariPortStick(pContext, lPaddle >> 1, cLine, bPressed);
}

void AtariReloadDisk(_6502_Context *pContext, uint32_t lUnit) {
    if (lUnit == 1) {
        AtariInsertFileAndSay(pContext, kReloadImageName, kInsertDriveOnly);
        return;
    }
    const std::string sName = "D" + std::to_string(lUnit) + ".ATR";
    AtariInsertFileAndSay(pContext, sName.c_str(), kInsertDriveOnly, lUnit);
}
