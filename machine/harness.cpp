// What a test run watches (see harness.h).
#include "machine/harness.h"

#include <string>

#include "devices/program_file.h"
#include "machine/atari.h"

namespace {

constexpr uint8_t kOpJmpIndirect = 0x6C;
constexpr uint16_t kRunad = 0x02E0;
constexpr uint16_t kInitad = 0x02E2;
constexpr uint16_t kCartridgeStart = 0xBFFA;
// The boot sector's entry is JSR BOOTAD+6; the built-in ROM makes it as
// JMP (RAMLO) from a subroutine, and so, we take it, does any XL OS.
// TODO(verify): how another OS enters the boot sector (JMP (RAMLO) or a
// JSR to BOOTAD+6 directly, which this rule would not see).
constexpr uint16_t kRamlo = 0x0004;
constexpr uint16_t kCh = 0x02FC;  // the OS's last key code, $FF: none
constexpr uint8_t kNoKey = 0xFF;

// CIO: the entry, the IOCBs (channel X / 16), the handler table, and the
// two commands that write.
constexpr uint16_t kCiov = 0xE456;
constexpr uint16_t kIchid = 0x0340;
constexpr uint16_t kIccom = 0x0342;
constexpr uint16_t kIcbal = 0x0344;
constexpr uint16_t kIcbll = 0x0348;
constexpr uint16_t kHatabs = 0x031A;
constexpr uint8_t kHatabsBytes = 33;  // 11 entries of letter and address
constexpr uint8_t kCioPutRecord = 0x09;
constexpr uint8_t kCioPutChars = 0x0B;
constexpr uint8_t kEol = 0x9B;

uint16_t Word(const _6502_Context *pContext, uint16_t usAddress) {
    return uint16_t(pContext->pMemory[usAddress] | pContext->pMemory[uint16_t(usAddress + 1)] << 8);
}

AtariHarness *HarnessOf(_6502_Context *pContext) { return pContext->pAtari->pHarness; }

void Stop(AtariHarness *pHarness, _6502_Context *pContext, AtariHarnessStop eStop) {
    pHarness->eStop = eStop;
    pHarness->llStopCycle = pContext->llCycle;
    pHarness->stopRegisters = AtariHarness_Registers(pContext);
}

// The watched address: the access it had, then the write taken when it
// counts. The registers are the writing instruction's (PC past it).
uint8_t *WatchedWrite(_6502_Context *pContext, uint8_t *pValue) {
    AtariHarness *pHarness = HarnessOf(pContext);
    uint8_t *pRead = pHarness->pfnWriteOriginal(pContext, pValue);
    if (pValue != nullptr && pHarness->bArmed && pHarness->eStop == kAtariHarnessRunning) {
        pHarness->cWritten = *pValue;
        Stop(pHarness, pContext, kAtariHarnessWrite);
    }
    return pRead;
}

// CH: a read that finds no key is the program waiting for one.
uint8_t *WatchedKey(_6502_Context *pContext, uint8_t *pValue) {
    AtariHarness *pHarness = HarnessOf(pContext);
    uint8_t *pRead = pHarness->pfnKeyOriginal(pContext, pValue);
    if (pValue == nullptr && *pRead == kNoKey) pHarness->bKeyWaited = true;
    return pRead;
}

// Installs pfnWrapper at usAddress, keeping what was there in *ppOriginal.
void Wrap(_6502_Context *pContext, uint16_t usAddress, _6502_AccessFunction pfnWrapper,
          _6502_AccessFunction *ppOriginal) {
    *ppOriginal = pContext->pAccessTable[usAddress];
    _6502_SetIo(pContext, usAddress, pfnWrapper);
}

// Puts back what Wrap replaced, the page's flags with it. An address the
// memory map switched meanwhile (a bank of ROM) keeps what it has now.
void Unwrap(_6502_Context *pContext, uint16_t usAddress, _6502_AccessFunction pfnWrapper,
            _6502_AccessFunction *ppOriginal) {
    if (*ppOriginal == nullptr) return;
    if (pContext->pAccessTable[usAddress] == pfnWrapper) {
        const _6502_AccessFunction pfnOriginal = *ppOriginal;
        pContext->pAccessTable[usAddress] = pfnOriginal;
        const uint8_t cKind = _6502_AccessKind(pContext, usAddress);
        if (cKind == k6502AccessRam) {
            _6502_SetRam(pContext, usAddress, usAddress);
        } else if (cKind == k6502AccessRom) {
            _6502_SetRom(pContext, usAddress, usAddress);
        } else {
            _6502_SetIo(pContext, usAddress, pfnOriginal);
        }
    }
    *ppOriginal = nullptr;
}

// The program starts at the instruction about to run (see harness.h).
bool IsProgramStart(const _6502_Context *pContext, bool bExecutable) {
    const uint16_t usPC = pContext->usPC;
    if (pContext->pMemory[usPC] != kOpJmpIndirect) return false;
    const uint16_t usVector = Word(pContext, uint16_t(usPC + 1));
    if (bExecutable) return usVector == kInitad || usVector == kRunad;
    return usVector == kCartridgeStart || usVector == kRamlo;
}

// At CIOV: when the channel is E:'s and the command writes, its bytes.
void PrintCioOutput(_6502_Context *pContext, const AtariHarnessSettings &settings) {
    const uint8_t *pMemory = pContext->pMemory;
    const uint8_t cChannel = pContext->cX;
    if ((cChannel & 0x0F) != 0 || cChannel >= 0x80) return;
    const uint8_t cHandler = pMemory[kIchid + cChannel];
    if (cHandler >= kHatabsBytes || pMemory[kHatabs + cHandler] != 'E') return;
    const uint8_t cCommand = pMemory[kIccom + cChannel];
    if (cCommand != kCioPutChars && cCommand != kCioPutRecord) return;
    const uint16_t usBuffer = Word(pContext, uint16_t(kIcbal + cChannel));
    const uint16_t usLength = Word(pContext, uint16_t(kIcbll + cChannel));
    std::string sText;
    if (usLength == 0) {
        // A length of 0 writes the one byte in A.
        sText += pContext->cA == kEol ? '\n' : char(pContext->cA);
    } else {
        for (uint32_t i = 0; i < usLength; i++) {
            const uint8_t c = pMemory[uint16_t(usBuffer + i)];
            sText += c == kEol ? '\n' : char(c);
            if (c == kEol && cCommand == kCioPutRecord) break;
        }
    }
    settings.pfnPrint(settings.pPrintUser, sText.data(), sText.size());
}

bool NeedsSteps(const AtariHarness *pHarness) {
    const AtariHarnessSettings &settings = pHarness->settings;
    if (settings.bTrace || settings.pfnPrint != nullptr) return true;
    if (pHarness->eStop != kAtariHarnessRunning) return false;
    return settings.bUntilPc || (settings.bWatchWrite && !pHarness->bArmed);
}

}  // namespace

AtariHarnessRegisters AtariHarness_Registers(const _6502_Context *pContext) {
    AtariHarnessRegisters registers;
    registers.cA = pContext->cA;
    registers.cX = pContext->cX;
    registers.cY = pContext->cY;
    registers.cS = pContext->cS;
    registers.cP = uint8_t((pContext->cN ? 0x80 : 0) | (pContext->cV ? 0x40 : 0) | 0x30 |
                           (pContext->cD ? 0x08 : 0) | (pContext->cI ? 0x04 : 0) |
                           (pContext->cZ ? 0x02 : 0) | (pContext->cC ? 0x01 : 0));
    registers.usPC = pContext->usPC;
    return registers;
}

void AtariHarness_Attach(_6502_Context *pContext, AtariHarness *pHarness,
                         const AtariHarnessSettings &settings) {
    *pHarness = AtariHarness{};
    pHarness->settings = settings;
    pHarness->pContext = pContext;
    pHarness->bArmed = settings.bStarted && !settings.bArmAt;
    pContext->pAtari->pHarness = pHarness;
    AtariHarness_Resume(pHarness);
}

void AtariHarness_Suspend(AtariHarness *pHarness) {
    _6502_Context *pContext = pHarness->pContext;
    if (pContext == nullptr) return;
    // The wrappers come off in the other order, so that two on one address
    // (the result kept in CH) leave the first one's original.
    Unwrap(pContext, kCh, WatchedKey, &pHarness->pfnKeyOriginal);
    Unwrap(pContext, pHarness->settings.usWriteAddress, WatchedWrite, &pHarness->pfnWriteOriginal);
}

void AtariHarness_Resume(AtariHarness *pHarness) {
    _6502_Context *pContext = pHarness->pContext;
    if (pContext == nullptr) return;
    const AtariHarnessSettings &settings = pHarness->settings;
    if (settings.bWatchWrite && pHarness->pfnWriteOriginal == nullptr)
        Wrap(pContext, settings.usWriteAddress, WatchedWrite, &pHarness->pfnWriteOriginal);
    if (settings.bWatchKeyWait && pHarness->pfnKeyOriginal == nullptr)
        Wrap(pContext, kCh, WatchedKey, &pHarness->pfnKeyOriginal);
}

void AtariHarness_Change(AtariHarness *pHarness, const AtariHarnessSettings &settings) {
    AtariHarness_Suspend(pHarness);
    if (settings.bArmAt &&
        (!pHarness->settings.bArmAt || settings.usArmAt != pHarness->settings.usArmAt)) {
        pHarness->bArmed = false;
    }
    pHarness->settings = settings;
    AtariHarness_Resume(pHarness);
}

void AtariHarness_Detach(AtariHarness *pHarness) {
    _6502_Context *pContext = pHarness->pContext;
    if (pContext == nullptr) return;
    AtariHarness_Suspend(pHarness);
    if (pContext->pAtari->pHarness == pHarness) pContext->pAtari->pHarness = nullptr;
    pHarness->pContext = nullptr;
}

void AtariHarness_RunFrame(AtariHarness *pHarness) {
    if (NeedsSteps(pHarness)) {
        AtariExecuteOneFrameVerbose(pHarness->pContext);
    } else {
        AtariExecuteOneFrame(pHarness->pContext);
    }
}

bool AtariHarness_TakeKeyWait(AtariHarness *pHarness) {
    const bool bWaited = pHarness->bKeyWaited;
    pHarness->bKeyWaited = false;
    return bWaited;
}

bool AtariHarness_Step(_6502_Context *pContext, AtariHarness *pHarness) {
    const AtariHarnessSettings &settings = pHarness->settings;
    if (pHarness->eStop == kAtariHarnessRunning) {
        const uint16_t usPC = pContext->usPC;
        if (!pHarness->bArmed) {
            pHarness->bArmed =
                settings.bArmAt
                    ? usPC == settings.usArmAt
                    : IsProgramStart(pContext, AtariExecutablePath(pContext) != nullptr);
        }
        if (settings.bUntilPc && usPC == settings.usUntilPc)
            Stop(pHarness, pContext, kAtariHarnessPc);
    }
    if (settings.pfnPrint != nullptr && pContext->usPC == kCiov &&
        _6502_AccessKind(pContext, kCiov) == k6502AccessRom) {
        PrintCioOutput(pContext, settings);
    }
    return settings.bTrace;
}
