// The cartridge slot (see chips/cartridge.h).
#include "chips/cartridge.h"

#include <cstring>

#include "chips/atari_state.h"
#include "chips/registers.h"
#include "machine/state_io.h"

namespace {

constexpr uint16_t kWindow8000First = 0x8000, kWindow8000Last = 0x9FFF;
constexpr uint16_t kWindowA000First = kBasicFirst, kWindowA000Last = kBasicLast;
constexpr uint16_t kControlFirst = 0xD500, kControlLast = 0xD5FF;
constexpr uint32_t kBankBytes = 8192;
constexpr uint8_t kPortBBasic = 0x02;  // 0 = BASIC in

}  // namespace

struct AtariCartridgeSlot {
    AtariCartridgeScheme eScheme;
    const AtariCartridgeSchemeRow *pScheme;  // its row (null: a type not built)
    std::vector<uint8_t> aRom;
    uint32_t lBanks;       // 8 KiB banks in aRom
    int lBank8000;         // bank wanted at $8000 (-1: none)
    int lBankA000;         // bank wanted at $A000 (-1: none)
    bool bOn;              // false: switched off by its control area
    uint8_t cSicRegister;  // SIC!: the register as last written (it reads back)
    // What each window shows now: a ROM image of 8 KiB, or null for RAM.
    const uint8_t *pShown8000;
    const uint8_t *pShownA000;
};

namespace {

// Shows pNew (8 KiB of ROM, or null: RAM) in the window that shows *ppShown
// now. RAM going under a ROM is saved on the write side and comes back when
// the ROM goes.
void Cartridge_Show(_6502_Context *pContext, uint16_t usFirst, uint16_t usLast, const uint8_t *pNew,
                    const uint8_t **ppShown) {
    if (*ppShown == pNew) return;
    const uint32_t lBytes = uint32_t(usLast) - usFirst + 1;
    if (pNew) {
        if (!*ppShown) {
            memcpy(&pContext->pWriteShadow[usFirst], &pContext->pMemory[usFirst], lBytes);
            _6502_SetRom(pContext, usFirst, usLast);
        }
        memcpy(&pContext->pMemory[usFirst], pNew, lBytes);
    } else {
        memcpy(&pContext->pMemory[usFirst], &pContext->pWriteShadow[usFirst], lBytes);
        _6502_SetRam(pContext, usFirst, usLast);
    }
    *ppShown = pNew;
}

// What BASIC shows in the two windows while PORTB has it in: its 8 KiB at
// $A000 (the bank in, for the built-in BASIC), or the 16 KiB at $8000-$BFFF
// of the built-in BASIC that states of older versions hold.
const uint8_t *Cartridge_Basic8000(const AtariState *pAtari) {
    return pAtari->basic.usFirst == kWindow8000First ? pAtari->pBasicRom : nullptr;
}
const uint8_t *Cartridge_BasicA000(const AtariState *pAtari) {
    return AtariBasicImage(pAtari) + (kWindowA000First - pAtari->basic.usFirst);
}

// Brings both windows and TRIG3 in line with the slot's state and PORTB. A
// cartridge that is on keeps BASIC out of both windows, as an external
// cartridge keeps the machine's BASIC out.
void Cartridge_Map(_6502_Context *pContext, AtariCartridgeSlot *pSlot, uint8_t cPortB) {
    AtariState *pAtari = pContext->pAtari;
    const bool bBasic = !pSlot->bOn && !(cPortB & kPortBBasic);
    const uint8_t *p8000 = bBasic ? Cartridge_Basic8000(pAtari) : nullptr;
    const uint8_t *pA000 = bBasic ? Cartridge_BasicA000(pAtari) : nullptr;
    if (pSlot->bOn && pSlot->lBank8000 >= 0) {
        p8000 = pSlot->aRom.data() + size_t(pSlot->lBank8000) * kBankBytes;
    }
    if (pSlot->bOn && pSlot->lBankA000 >= 0) {
        pA000 = pSlot->aRom.data() + size_t(pSlot->lBankA000) * kBankBytes;
    }
    Cartridge_Show(pContext, kWindow8000First, kWindow8000Last, p8000, &pSlot->pShown8000);
    Cartridge_Show(pContext, kWindowA000First, kWindowA000Last, pA000, &pSlot->pShownA000);
    // TRIG3: 1 while the cartridge occupies $A000-$BFFF.
    pContext->pMemory[kTRIG3] = (pSlot->bOn && pSlot->lBankA000 >= 0) ? 1 : 0;
}

AtariCartridgeSlot *Cartridge_Slot(_6502_Context *pContext) { return pContext->pAtari->pCartridge; }

void Cartridge_Remap(_6502_Context *pContext) {
    Cartridge_Map(pContext, Cartridge_Slot(pContext), pContext->pWriteShadow[kPORTB]);
}

// SIC!: the register's bank and window bits (media/car_file.h) put into
// the slot: the 16 KiB bank's halves at $8000 and $A000.
void Cartridge_SetSicRegister(AtariCartridgeSlot *pSlot, uint8_t cValue) {
    constexpr uint8_t kSicBank = 0x1F, kSicShow8000 = 0x20, kSicHideA000 = 0x40;
    pSlot->cSicRegister = cValue;
    const int lBank = int(cValue & kSicBank & (pSlot->lBanks / 2 - 1)) * 2;
    pSlot->lBank8000 = (cValue & kSicShow8000) ? lBank : -1;
    pSlot->lBankA000 = (cValue & kSicHideA000) ? -1 : lBank + 1;
    pSlot->bOn = pSlot->lBank8000 >= 0 || pSlot->lBankA000 >= 0;
}

// The register a SIC! slot read from a state had (its banks and windows;
// the flash's write enable is not kept).
uint8_t Cartridge_SicRegisterOf(const AtariCartridgeSlot &slot) {
    const int lBank = slot.lBankA000 >= 0   ? slot.lBankA000
                      : slot.lBank8000 >= 0 ? slot.lBank8000
                                            : 0;
    return uint8_t((lBank / 2) | (slot.lBank8000 >= 0 ? 0x20 : 0) |
                   (slot.lBankA000 < 0 ? 0x40 : 0));
}

// A control address of a bank-switched cartridge: the access chooses as
// the scheme's rule says (media/car_file.h); reads return the area's
// plain bytes (SIC!: its register).
uint8_t *Cartridge_BankControl(_6502_Context *pContext, uint8_t *pValue) {
    AtariCartridgeSlot *pSlot = Cartridge_Slot(pContext);
    const AtariCartridgeBankRule &rule = pSlot->pScheme->rule;
    if (rule.eSelect == kCartSelectSic) {
        if (pValue) {
            Cartridge_SetSicRegister(pSlot, *pValue);
            Cartridge_Remap(pContext);
        }
        return &pSlot->cSicRegister;
    }
    const bool bChooses =
        pValue ? rule.eSelect != kCartSelectNone : rule.eSelect == kCartSelectAccess;
    if (bChooses) {
        const uint8_t cChoice = rule.eSelect == kCartSelectWrite
                                    ? *pValue
                                    : uint8_t(pContext->usAddress - rule.usFirst);
        int lChosen;
        if (rule.pMap) {
            lChosen = rule.pMap[cChoice % kCartMapEntries];
            pSlot->bOn = lChosen != kCartMapOff;
        } else {
            lChosen = cChoice & rule.cBank;
            pSlot->bOn = !(cChoice & rule.cOff);
        }
        if (pSlot->bOn) {
            int &lBank = rule.eWindow == kCartWindow8000 ? pSlot->lBank8000 : pSlot->lBankA000;
            lBank = int(uint32_t(lChosen) & (pSlot->lBanks - 1));
        }
        Cartridge_Remap(pContext);
    }
    return &pContext->pMemory[pContext->usAddress];
}

// The built-in BASIC's switch: the address chooses the bank. Without a
// cartridge BASIC shows as PORTB says; with one, the slot's map decides.
uint8_t *Cartridge_BasicBankControl(_6502_Context *pContext, uint8_t *pValue) {
    AtariState *pAtari = pContext->pAtari;
    const uint8_t cBank = uint8_t(pContext->usAddress - kBasicBankSelect);
    if (pValue && cBank != pAtari->basic.cBank) {
        pAtari->basic.cBank = cBank;
        if (pAtari->pCartridge) {
            Cartridge_Remap(pContext);
        } else if (!(pContext->pWriteShadow[kPORTB] & kPortBBasic)) {
            memcpy(&pContext->pMemory[kWindowA000First], AtariBasicImage(pAtari), kBankBytes);
        }
    }
    return &pContext->pMemory[pContext->usAddress];
}

// The control area's handlers of a scheme: on the addresses its rule
// selects at (none: the plain access stays).
void Cartridge_InstallSchemeControl(_6502_Context *pContext,
                                    const AtariCartridgeSchemeRow *pScheme) {
    if (!pScheme || pScheme->rule.eSelect == kCartSelectNone) return;
    for (uint32_t l = pScheme->rule.usFirst; l <= pScheme->rule.usLast; l++) {
        _6502_SetIo(pContext, uint16_t(l), Cartridge_BankControl);
    }
}

// A power-on bank of the scheme's row in a ROM of lBanks.
int Cartridge_PowerOnBank(int lRowBank, uint32_t lBanks) {
    return lRowBank == kCartLastBank ? int(lBanks - 1) : lRowBank;
}

// What a window shows, for a save state: kCartShownRam, kCartShownBasic or
// the bank number.
int32_t Cartridge_ShownCode(const AtariCartridgeSlot *pSlot, const uint8_t *pShown,
                            const uint8_t *pBasic) {
    if (!pShown) return kCartShownRam;
    if (pShown == pBasic) return kCartShownBasic;
    return int32_t(size_t(pShown - pSlot->aRom.data()) / kBankBytes);
}

const uint8_t *Cartridge_ShownImage(const AtariCartridgeSlot *pSlot, int32_t lCode,
                                    const uint8_t *pBasic) {
    if (lCode == kCartShownRam) return nullptr;
    if (lCode == kCartShownBasic) return pBasic;
    return pSlot->aRom.data() + size_t(lCode) * kBankBytes;
}

// The slot's 8 KiB banks of a ROM of 4 KiB banks (media/car_file.h): bank
// n is 4 KiB bank n, then the fixed one.
std::vector<uint8_t> Cartridge_HalfBanks(const std::vector<uint8_t> &aRom, int lFixedHalf) {
    constexpr size_t kHalf = kBankBytes / 2;
    const size_t lHalves = aRom.size() / kHalf;
    std::vector<uint8_t> aSlot(lHalves * kBankBytes);
    for (size_t n = 0; n < lHalves; n++) {
        memcpy(&aSlot[n * kBankBytes], &aRom[n * kHalf], kHalf);
        memcpy(&aSlot[n * kBankBytes + kHalf], &aRom[size_t(lFixedHalf) * kHalf], kHalf);
    }
    return aSlot;
}

}  // namespace

void Cartridge_InstallBasicBanks(_6502_Context *pContext) {
    const AtariState *pAtari = pContext->pAtari;
    if (pAtari->basic.cBanks < 2) return;
    for (uint32_t l = 0; l < pAtari->basic.cBanks; l++) {
        _6502_SetIo(pContext, uint16_t(kBasicBankSelect + l), Cartridge_BasicBankControl);
    }
}

void Cartridge_SaveState(const _6502_Context *pContext, StateWriter &out) {
    const AtariState *pAtari = pContext->pAtari;
    const AtariCartridgeSlot *pSlot = pAtari->pCartridge;
    out.Bool(pSlot != nullptr);
    if (!pSlot) return;
    out.U32(uint32_t(pSlot->eScheme));
    out.Block(pSlot->aRom.data(), pSlot->aRom.size());
    out.I32(pSlot->lBank8000);
    out.I32(pSlot->lBankA000);
    out.Bool(pSlot->bOn);
    out.I32(Cartridge_ShownCode(pSlot, pSlot->pShown8000, Cartridge_Basic8000(pAtari)));
    out.I32(Cartridge_ShownCode(pSlot, pSlot->pShownA000, Cartridge_BasicA000(pAtari)));
}

bool Cartridge_ReadState(StateReader &in, uint16_t usBasicFirst, AtariCartridgeSaved *pSaved) {
    *pSaved = AtariCartridgeSaved{};
    pSaved->bPresent = in.Bool();
    if (!pSaved->bPresent) return !in.bFailed;
    const uint32_t lScheme = in.U32();
    in.Block(&pSaved->aRom, kCartMaxRomBytes);
    pSaved->lBank8000 = in.I32();
    pSaved->lBankA000 = in.I32();
    pSaved->bOn = in.Bool();
    pSaved->lShown8000 = in.I32();
    pSaved->lShownA000 = in.I32();
    const AtariCartridgeSchemeRow *pScheme = Atari_CartridgeScheme(lScheme);
    // The ROM a CAR type of the scheme has: its rule then chooses no bank
    // past it.
    if (in.bFailed || !pScheme || !Atari_CartridgeSchemeHolds(*pScheme, pSaved->aRom.size())) {
        return false;
    }
    pSaved->eScheme = pScheme->eScheme;
    const size_t lBytes = pSaved->aRom.size();
    const int32_t lBanks = int32_t(lBytes / kBankBytes);
    const auto BankOk = [&](int32_t l) { return l >= -1 && l < lBanks; };
    const auto ShownOk = [&](int32_t l, bool bBasicThere) {
        return (l >= 0 && l < lBanks) || l == kCartShownRam ||
               (l == kCartShownBasic && bBasicThere);
    };
    return BankOk(pSaved->lBank8000) && BankOk(pSaved->lBankA000) &&
           ShownOk(pSaved->lShown8000, usBasicFirst == kWindow8000First) &&
           ShownOk(pSaved->lShownA000, true);
}

void Cartridge_RestoreState(_6502_Context *pContext, const AtariCartridgeSaved &saved) {
    AtariState *pAtari = pContext->pAtari;
    delete pAtari->pCartridge;
    pAtari->pCartridge = nullptr;
    _6502_SetRom(pContext, kControlFirst, kControlLast);
    Cartridge_InstallBasicBanks(pContext);
    if (!saved.bPresent) return;
    AtariCartridgeSlot *pSlot = new AtariCartridgeSlot{};
    pSlot->eScheme = saved.eScheme;
    pSlot->pScheme = Atari_CartridgeScheme(saved.eScheme);
    pSlot->aRom = saved.aRom;
    pSlot->lBanks = uint32_t(pSlot->aRom.size() / kBankBytes);
    pSlot->lBank8000 = saved.lBank8000;
    pSlot->lBankA000 = saved.lBankA000;
    pSlot->bOn = saved.bOn;
    pSlot->pShown8000 = Cartridge_ShownImage(pSlot, saved.lShown8000, Cartridge_Basic8000(pAtari));
    pSlot->pShownA000 = Cartridge_ShownImage(pSlot, saved.lShownA000, Cartridge_BasicA000(pAtari));
    if (pSlot->eScheme == kCartSic) pSlot->cSicRegister = Cartridge_SicRegisterOf(*pSlot);
    Cartridge_InstallSchemeControl(pContext, pSlot->pScheme);
    pAtari->pCartridge = pSlot;
}

void Cartridge_Insert(_6502_Context *pContext, const AtariCartridgeImage &image) {
    Cartridge_Remove(pContext);
    AtariState *pAtari = pContext->pAtari;
    AtariCartridgeSlot *pSlot = new AtariCartridgeSlot{};
    pSlot->eScheme = image.pType->eScheme;
    pSlot->pScheme = Atari_CartridgeScheme(pSlot->eScheme);
    const bool bHalves = pSlot->pScheme && pSlot->pScheme->lFixedHalf != kCartNoFixedHalf;
    pSlot->aRom =
        bHalves ? Cartridge_HalfBanks(image.aRom, pSlot->pScheme->lFixedHalf) : image.aRom;
    pSlot->lBanks = uint32_t(pSlot->aRom.size() / kBankBytes);
    pSlot->bOn = true;
    pSlot->lBank8000 = -1;
    pSlot->lBankA000 = -1;
    // The windows show BASIC or RAM now, as PORTB says.
    const bool bBasic = !(pContext->pWriteShadow[kPORTB] & kPortBBasic);
    pSlot->pShown8000 = bBasic ? Cartridge_Basic8000(pAtari) : nullptr;
    pSlot->pShownA000 = bBasic ? Cartridge_BasicA000(pAtari) : nullptr;
    if (pSlot->pScheme) {  // the parser refuses the types without one
        pSlot->lBank8000 = Cartridge_PowerOnBank(pSlot->pScheme->lPowerOn8000, pSlot->lBanks);
        pSlot->lBankA000 = Cartridge_PowerOnBank(pSlot->pScheme->lPowerOnA000, pSlot->lBanks);
        if (pSlot->eScheme == kCartSic) pSlot->cSicRegister = Cartridge_SicRegisterOf(*pSlot);
    }
    Cartridge_InstallSchemeControl(pContext, pSlot->pScheme);
    pAtari->pCartridge = pSlot;
    Cartridge_Remap(pContext);
}

void Cartridge_Remove(_6502_Context *pContext) {
    AtariState *pAtari = pContext->pAtari;
    AtariCartridgeSlot *pSlot = pAtari->pCartridge;
    if (!pSlot) return;
    pSlot->bOn = false;
    Cartridge_Remap(pContext);
    // The area's plain access: ROM, as AtariOpen leaves the chip area.
    _6502_SetRom(pContext, kControlFirst, kControlLast);
    Cartridge_InstallBasicBanks(pContext);
    delete pSlot;
    pAtari->pCartridge = nullptr;
}

void Cartridge_PortBChanged(_6502_Context *pContext, uint8_t cPortB) {
    Cartridge_Map(pContext, Cartridge_Slot(pContext), cPortB);
}

int Cartridge_Bank8000(const _6502_Context *pContext) {
    const AtariCartridgeSlot *pSlot = pContext->pAtari->pCartridge;
    return pSlot && pSlot->bOn ? pSlot->lBank8000 : -1;
}

int Cartridge_BankA000(const _6502_Context *pContext) {
    const AtariCartridgeSlot *pSlot = pContext->pAtari->pCartridge;
    return pSlot && pSlot->bOn ? pSlot->lBankA000 : -1;
}
