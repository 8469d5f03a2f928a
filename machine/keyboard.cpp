// The machine's keyboard and controls (see keyboard.h). POKEY's side of the
// matrix, shift and BREAK (KBCODE, SKSTAT, the interrupts) is
// chips/pokey.cpp's Pokey_Key* functions; the console keys, the joystick
// and its trigger are the bits set here.
#include "machine/keyboard.h"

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

void AtariSetPaddle(_6502_Context *pContext, int n, uint8_t cPosition) {
    constexpr uint8_t kPaddleMost = 228;
    if (n < 0 || n >= kAtariPaddles) return;
    if (cPosition != kAtariPotUnplugged && cPosition > kPaddleMost) cPosition = kPaddleMost;
    pContext->pAtari->pokey.pots.aPosition[n] = cPosition;
}

void AtariSetPaddleButton(_6502_Context *pContext, int n, bool bPressed) {
    constexpr uint8_t aButtonBits[kAtariPaddles] = {0x04, 0x08, 0x40, 0x80};
    if (n < 0 || n >= kAtariPaddles) return;
    Atari_SetBits(pContext->pAtari->pia.cPaddleButtons, aButtonBits[n], bPressed);
}

void AtariReloadDisk(_6502_Context *pContext) {
    AtariInsertFileAndSay(pContext, kReloadImageName, kInsertDriveOnly);
}
