// The serial disk drive behind POKEY's SEROUT/SERIN ($D20D): drive 1 on the
// serial bus, read-only, answering from the ATR image in pDiskImage.
//
// The computer writes a 5-byte command frame to SEROUT (device, command,
// sector low, sector high, checksum); the drive answers read sector ($52) and
// status ($53) with a response that SERIN hands out one byte per read. The
// bus is modelled at byte level: each byte's transfer time is a fixed delay
// before the POKEY interrupt that announces the next step.
//
// Timing, machine cycles from llClock at the access:
//   900    SEROUT byte written -> serial output needed (IRQ $10)
//   1 500  valid frame complete -> serial output finished (IRQ $08)
//   3 000  response prepared    -> first serial input ready (IRQ $20)
//   900    SERIN read, more left -> next serial input ready
//
// Memory rules: every response is built at aSioBuffer[0] and stays inside its
// 1 024 bytes; sector reads are refused (one $4E byte) unless the whole
// sector lies inside the 16 MiB image buffer, starts inside the bytes read
// from the file and, with its three framing bytes, fits aSioBuffer.
#include <SDL.h>

#include <cstdio>
#include <cstring>

#include "chips/pokey.h"
#include "chips/registers.h"
#include "machine/atari.h"

void (*m_pSioSetCaption)(const char *pTitle, const char *pIcon) = SDL_WM_SetCaption;

namespace {

constexpr uint32_t kSioBufferBytes = 1024;
constexpr uint32_t kFrameBytes = 5;  // device, command, aux1, aux2, checksum

// Serial event distances, in machine cycles.
constexpr uint64_t kOutputNeededDelay = 900;
constexpr uint64_t kOutputDoneDelay = 1500;
constexpr uint64_t kFirstInputDelay = 3000;
constexpr uint64_t kNextInputDelay = 900;

// Device identifiers that never start a frame (idle bus levels).
constexpr uint8_t kIdleLow = 0x00;
constexpr uint8_t kIdleHigh = 0xFF;

constexpr uint8_t kCommandRead = 0x52;    // "R"
constexpr uint8_t kCommandStatus = 0x53;  // "S"

constexpr uint8_t kAck = 0x41;       // "A"
constexpr uint8_t kComplete = 0x43;  // "C"
constexpr uint8_t kNak = 0x4E;       // "N"

// ATR layout: a 16-byte header (byte 0 non-zero = disk present, bytes 4-5 the
// sector size); sectors 1-3 are always 128 bytes, the rest have the header's
// size.
constexpr uint32_t kAtrHeaderBytes = 16;
constexpr uint32_t kBootSectorBytes = 128;
constexpr uint32_t kBootSectors = 3;
constexpr uint32_t kResponseFramingBytes = 3;  // ack, complete, checksum

// Status answers: ack, complete, four status bytes, their checksum.
constexpr uint8_t kStatusSingleDensity[7] = {kAck, kComplete, 0x10, 0x00, 0x01, 0x00, 0x11};
constexpr uint8_t kStatusDoubleDensity[7] = {kAck, kComplete, 0x30, 0x00, 0x01, 0x00, 0x31};

// The drive's own state; one drive per process.
uint8_t aSioBuffer[kSioBufferBytes];
uint16_t cSioOutIndex;       // command-frame bytes received; 0 = waiting
uint16_t sSioInIndex;        // next response byte for SERIN
uint16_t sSioInSize;         // response bytes still to deliver
uint64_t llSioLastActivity;  // machine clock of the last byte in or out

// 8-bit sum with the carry added straight back in (the bus's checksum).
uint8_t Sio_Checksum(const uint8_t *pData, uint32_t lCount) {
    uint32_t lSum = 0;
    for (uint32_t i = 0; i < lCount; i++) {
        uint32_t t = lSum + pData[i];
        lSum = (t + (t >> 8)) & 0xFF;
    }
    return uint8_t(lSum);
}

// Starts delivery of the response now in aSioBuffer[0..sSize-1].
void Sio_Respond(_6502_Context *pContext, uint16_t sSize) {
    AtariState *pAtari = pContext->pAtari;
    sSioInIndex = 0;
    sSioInSize = sSize;
    pAtari->llSerialInputReadyCycle = pAtari->llClock + kFirstInputDelay;
    AtariTimedEventUpdate(pContext);
}

void Sio_ReadSector(_6502_Context *pContext, uint32_t lSectorSize) {
    AtariState *pAtari = pContext->pAtari;
    uint32_t lSector = aSioBuffer[2] | (uint32_t(aSioBuffer[3]) << 8);
    char aTitle[48];
    snprintf(aTitle, sizeof aTitle, "%s  [%d]",
             pAtari->bFullMachine ? kAtariCaptionFullMachine : kAtariCaption, int(lSector));
    m_pSioSetCaption(aTitle, nullptr);

    uint64_t llLength, llOffset;
    if (lSector <= kBootSectors) {
        llLength = kBootSectorBytes;
        llOffset = uint64_t(lSector - 1) * kBootSectorBytes;  // sector 0 refused below
    } else {
        llLength = lSectorSize;
        llOffset =
            kBootSectors * kBootSectorBytes + uint64_t(lSector - kBootSectors - 1) * lSectorSize;
    }
    uint64_t llStart = kAtrHeaderBytes + llOffset;
    if (lSector == 0 || llStart >= pAtari->lDiskImageSize ||
        llLength + kResponseFramingBytes > kSioBufferBytes ||
        llStart + llLength > kDiskImageBytes) {
        // Refused: a lone NAK, announced like any response so that the OS
        // sees the refusal at once rather than after its time-out.
        aSioBuffer[0] = kNak;
        Sio_Respond(pContext, 1);
        return;
    }
    // Bytes past lDiskImageSize come from the buffer as they are (zero, or
    // left by a longer image loaded before).
    aSioBuffer[0] = kAck;
    aSioBuffer[1] = kComplete;
    memcpy(&aSioBuffer[2], &pAtari->pDiskImage[llStart], llLength);
    aSioBuffer[2 + llLength] = Sio_Checksum(&aSioBuffer[2], uint32_t(llLength));
    Sio_Respond(pContext, uint16_t(llLength + kResponseFramingBytes));
}

void Sio_Status(_6502_Context *pContext, uint32_t lSectorSize) {
    AtariState *pAtari = pContext->pAtari;
    char aTitle[48];
    snprintf(aTitle, sizeof aTitle, "%s  [-]",
             pAtari->bFullMachine ? kAtariCaptionFullMachine : kAtariCaption);
    m_pSioSetCaption(aTitle, nullptr);
    // Only single and double density are known; any other size is answered
    // as the nearer of the two, never with stale buffer bytes.
    const uint8_t *pStatus =
        lSectorSize > kBootSectorBytes ? kStatusDoubleDensity : kStatusSingleDensity;
    memcpy(aSioBuffer, pStatus, sizeof kStatusSingleDensity);
    if (pAtari->pDiskImage[0] != 0) {
        Sio_Respond(pContext, sizeof kStatusSingleDensity);
    } else {
        // No disk: the answer is ready for a polling read but never announced.
        sSioInIndex = 0;
        sSioInSize = sizeof kStatusSingleDensity;
    }
}

void Sio_Frame(_6502_Context *pContext) {
    AtariState *pAtari = pContext->pAtari;
    cSioOutIndex = 0;
    if (Sio_Checksum(aSioBuffer, kFrameBytes - 1) != aSioBuffer[kFrameBytes - 1]) return;

    pAtari->llSerialOutputDoneCycle = pAtari->llClock + kOutputDoneDelay;
    AtariTimedEventUpdate(pContext);

    uint32_t lSectorSize = pAtari->pDiskImage[4] | (uint32_t(pAtari->pDiskImage[5]) << 8);
    switch (aSioBuffer[1]) {
    case kCommandRead: Sio_ReadSector(pContext, lSectorSize); break;
    case kCommandStatus: Sio_Status(pContext, lSectorSize); break;
    default: printf("Unsupported SIO command $%02X!\n", aSioBuffer[1]); break;
    }
}

void Sio_Serout(_6502_Context *pContext, uint8_t cValue) {
    AtariState *pAtari = pContext->pAtari;
    llSioLastActivity = pAtari->llClock;
    pAtari->llSerialOutputNeededCycle = pAtari->llClock + kOutputNeededDelay;
    AtariTimedEventUpdate(pContext);

    if (cSioOutIndex == 0) {
        if (cValue == kIdleLow || cValue == kIdleHigh) return;
        aSioBuffer[0] = cValue;
        cSioOutIndex = 1;
        return;
    }
    aSioBuffer[cSioOutIndex++] = cValue;
    if (cSioOutIndex == kFrameBytes) Sio_Frame(pContext);
}

// With nothing pending SERIN keeps the byte it delivered last.
void Sio_Serin(_6502_Context *pContext) {
    if (sSioInSize == 0) return;
    AtariState *pAtari = pContext->pAtari;
    llSioLastActivity = pAtari->llClock;
    pContext->pMemory[kSERIN] = aSioBuffer[sSioInIndex++];
    if (--sSioInSize == 0) {
        sSioInIndex = 0;
        return;
    }
    pAtari->llSerialInputReadyCycle = pAtari->llClock + kNextInputDelay;
    AtariTimedEventUpdate(pContext);
}

}  // namespace

uint64_t Pokey_SioLastActivity() { return llSioLastActivity; }

void Pokey_SioReset() {
    memset(aSioBuffer, 0, sizeof aSioBuffer);
    cSioOutIndex = 0;
    sSioInIndex = 0;
    sSioInSize = 0;
    llSioLastActivity = 0;
}

// SEROUT is not stored on the write side: the byte goes straight to the drive.
uint8_t *Pokey_SEROUT_SERIN(_6502_Context *pContext, uint8_t *pValue) {
    if (pValue) {
        Sio_Serout(pContext, *pValue);
    } else {
        Sio_Serin(pContext);
    }
    return &pContext->pMemory[kSERIN];
}
