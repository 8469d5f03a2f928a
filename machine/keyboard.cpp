// The machine's keyboard and controls (see keyboard.h).
#include "machine/keyboard.h"

#include "chips/registers.h"
#include "machine/atari.h"
#include "machine/program_file.h"

namespace {

constexpr uint8_t kSkstatKeyHeld = 0x04;    // 0 = a key is held
constexpr uint8_t kSkstatShiftHeld = 0x08;  // 0 = shift is held

constexpr const char *kReloadImageName = "D1.ATR";

inline void Atari_SetBits(uint8_t &cRegister, uint8_t cMask, bool bPressed) {
    if (bPressed) {
        cRegister &= uint8_t(~cMask);  // active low
    } else {
        cRegister |= cMask;
    }
}

}  // namespace

void AtariKeyDown(_6502_Context *pContext, uint8_t cCode) {
    uint8_t *pMemory = pContext->pMemory;
    pMemory[kKBCODE] = cCode;
    if (pContext->pWriteShadow[kIRQEN] & kIrqKeyboard) {
        pMemory[kIRQST] &= uint8_t(~kIrqKeyboard);
        _6502_Irq(pContext);
    }
    pContext->pAtari->lKeysDown++;
    pMemory[kSKSTAT] &= uint8_t(~kSkstatKeyHeld);
}

void AtariKeyUp(_6502_Context *pContext) {
    AtariState *pAtari = pContext->pAtari;
    if (pAtari->lKeysDown != 0 && --pAtari->lKeysDown != 0) return;
    pContext->pMemory[kSKSTAT] |= kSkstatKeyHeld;
}

void AtariShiftKey(_6502_Context *pContext, bool bPressed) {
    Atari_SetBits(pContext->pMemory[kSKSTAT], kSkstatShiftHeld, bPressed);
}

void AtariBreakKey(_6502_Context *pContext) {
    if (pContext->pWriteShadow[kIRQEN] & kIrqBreak) {
        pContext->pMemory[kIRQST] &= uint8_t(~kIrqBreak);
        _6502_Irq(pContext);
    }
}

void AtariConsoleKeys(_6502_Context *pContext, uint8_t cMask, bool bPressed) {
    Atari_SetBits(pContext->pMemory[kCONSOL], cMask, bPressed);
}

void AtariJoystick(_6502_Context *pContext, uint8_t cMask, bool bPressed) {
    Atari_SetBits(pContext->pMemory[kPORTA], cMask, bPressed);
}

void AtariTrigger(_6502_Context *pContext, bool bPressed) {
    pContext->pMemory[kTRIG0] = bPressed ? 0 : 1;
}

void AtariReloadDisk(_6502_Context *pContext) {
    AtariInsertFileAndSay(pContext, kReloadImageName, kInsertDriveOnly);
}
