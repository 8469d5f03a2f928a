// PIA register handlers, $D300-$D303, and PORTB's memory banking.
//
// Banking: switching a ROM in saves the RAM of its range from the read side
// to the write side, installs the ROM access function and copies the ROM
// image in; switching it out copies the saved RAM back and installs RAM
// access again. RAM under a ROM is thus kept byte for byte, and processor
// writes into a range while its ROM is in are dropped. Only a change of bit 0,
// 1 or 7 copies anything. The I/O area $D000-$D7FF is never banked.
#include "chips/pia.h"

#include <cstring>

#include "chips/atari_state.h"
#include "chips/cartridge.h"
#include "chips/registers.h"

namespace {

constexpr uint8_t kControlSelectsPort = 0x04;  // PACTL/PBCTL bit 2
constexpr uint8_t kControlReadMask = 0x0D;     // bits 0, 2, 3 read back
constexpr uint8_t kControlReadOnes = 0x30;     // bits 4, 5 always read 1

constexpr uint8_t kPortBOsRom = 0x01;       // 1 = OS ROM in
constexpr uint8_t kPortBBasic = 0x02;       // 0 = BASIC in
constexpr uint8_t kPortBSelfTest = 0x80;    // 0 = self-test ROM in
constexpr uint8_t kPortBUnusedOnes = 0x7C;  // bits 2-6 read 1

static_assert(kSelfTestLast - kSelfTestFirst + 1 == kSelfTestRomBytes);
static_assert(kOsC000Last - kOsC000First + 1 == kOsRomC000Bytes);
static_assert(kOsD800Last - kOsD800First + 1 == kOsRomD800Bytes);

// Save the RAM under the range, map ROM, copy the image in.
void Pia_RomIn(_6502_Context *pContext, uint16_t usFirst, uint16_t usLast, const uint8_t *pRom) {
    uint32_t lBytes = uint32_t(usLast) - usFirst + 1;
    memcpy(&pContext->pWriteShadow[usFirst], &pContext->pMemory[usFirst], lBytes);
    _6502_SetRom(pContext, usFirst, usLast);
    memcpy(&pContext->pMemory[usFirst], pRom, lBytes);
}

// Bring the saved RAM back and map RAM.
void Pia_RomOut(_6502_Context *pContext, uint16_t usFirst, uint16_t usLast) {
    uint32_t lBytes = uint32_t(usLast) - usFirst + 1;
    memcpy(&pContext->pMemory[usFirst], &pContext->pWriteShadow[usFirst], lBytes);
    _6502_SetRam(pContext, usFirst, usLast);
}

void Pia_SwitchBanks(_6502_Context *pContext, uint8_t cValue) {
    AtariState *pAtari = pContext->pAtari;
    uint8_t cChanged = cValue ^ pContext->pWriteShadow[kPORTB];

    if (cChanged & kPortBOsRom) {
        if (cValue & kPortBOsRom) {
            Pia_RomIn(pContext, kOsC000First, kOsC000Last, pAtari->pOsRomC000);
            Pia_RomIn(pContext, kOsD800First, kOsD800Last, pAtari->pOsRomD800);
        } else {
            Pia_RomOut(pContext, kOsC000First, kOsC000Last);
            Pia_RomOut(pContext, kOsD800First, kOsD800Last);
        }
    }
    if ((cChanged & kPortBBasic) && pAtari->pCartridge) {
        Cartridge_PortBChanged(pContext, cValue);  // the cartridge has the window
    } else if (cChanged & kPortBBasic) {
        if (cValue & kPortBBasic) {
            Pia_RomOut(pContext, pAtari->basic.usFirst, kBasicLast);
        } else {
            Pia_RomIn(pContext, pAtari->basic.usFirst, kBasicLast, AtariBasicImage(pAtari));
        }
    }
    if (cChanged & kPortBSelfTest) {
        if (cValue & kPortBSelfTest) {
            Pia_RomOut(pContext, kSelfTestFirst, kSelfTestLast);
        } else {
            Pia_RomIn(pContext, kSelfTestFirst, kSelfTestLast, pAtari->pSelfTestRom);
        }
    }
    cValue |= kPortBUnusedOnes;
    pContext->pWriteShadow[kPORTB] = cValue;
    pContext->pMemory[kPORTB] = cValue;
}

uint8_t *Pia_Control(_6502_Context *pContext, uint8_t *pValue, uint16_t usAddress) {
    if (pValue) {
        pContext->pWriteShadow[usAddress] = *pValue;
        pContext->pMemory[usAddress] = uint8_t((*pValue & kControlReadMask) | kControlReadOnes);
    }
    return &pContext->pMemory[usAddress];
}

}  // namespace

// Port mode: a write lands on the write side only, reads return the joystick
// bits. Direction mode: the data-direction byte, stored and read back.
uint8_t *Pia_PORTA(_6502_Context *pContext, uint8_t *pValue) {
    if (pContext->pWriteShadow[kPACTL] & kControlSelectsPort) {
        if (pValue) pContext->pWriteShadow[kPORTA] = *pValue;
        return &pContext->pMemory[kPORTA];
    }
    if (pValue) pContext->pAtari->cPortADirection = *pValue;
    return &pContext->pAtari->cPortADirection;
}

uint8_t *Pia_PORTB(_6502_Context *pContext, uint8_t *pValue) {
    if (pContext->pWriteShadow[kPBCTL] & kControlSelectsPort) {
        if (pValue) Pia_SwitchBanks(pContext, *pValue);
        return &pContext->pMemory[kPORTB];
    }
    if (pValue) pContext->pAtari->cPortBDirection = *pValue;
    return &pContext->pAtari->cPortBDirection;
}

uint8_t *Pia_PACTL(_6502_Context *pContext, uint8_t *pValue) {
    return Pia_Control(pContext, pValue, kPACTL);
}

uint8_t *Pia_PBCTL(_6502_Context *pContext, uint8_t *pValue) {
    return Pia_Control(pContext, pValue, kPBCTL);
}
