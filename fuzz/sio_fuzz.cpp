// Fuzz target: the serial byte stream between the computer and drive 1
// (chips/sio.cpp), on the full machine, so that writes, formats and the
// configuration block (which may give the next format another density)
// are reached too.
//
// Input: byte 0 picks the disk: bit 0 256-byte sectors, bit 1 write
// protected, bits 2-7 how many sectors the image holds (x 8; 0 = no disk
// bytes behind the header); byte 1 cuts that many 16-byte paragraphs off its
// end (a file cut short, its last sector in part or not at all there). The
// rest is a stream of steps, two bytes each:
//   op & 3 = 0: the value is written to SEROUT
//            1: SERIN is read
//            2: the value is written to PBCTL (bits 5-3 = 110: command line low)
//            3: the value is written to SEROUT with the command line low
// Properties: the drive's state stays valid after every step (its indices
// inside the buffer, a data frame inside the image); SERIN hands out only
// bytes of the response; nothing is written past the image's end, and
// nothing at all on a write-protected disk.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "chips/pokey.h"
#include "chips/registers.h"
#include "chips/sio.h"
#include "cpu/6502.h"
#include "machine/atari.h"
#include "media/disk_image.h"

namespace {

constexpr uint32_t kMaxSectors = 63 * 8;
constexpr uint32_t kImageLimit = kAtrHeaderSize + 3 * 128 + kMaxSectors * 256;
constexpr uint8_t kPbctlCommandLow = 0x34;
constexpr uint8_t kPbctlCommandHigh = 0x3C;

_6502_Context *Machine() {
    static _6502_Context *pContext = [] {
        _6502_Init();
        _6502_Context *p = _6502_Open();
        if (!p) abort();
        AtariOpenOnFrame(p, kAtariFullMachine, kAtariFlagFullMachine, nullptr, AtariFrameBuffer{});
        return p;
    }();
    return pContext;
}

void Check(bool b) {
    if (!b) abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *pData, size_t lSize) {
    if (lSize < 2) return 0;
    _6502_Context *pContext = Machine();
    AtariState *pAtari = pContext->pAtari;

    // A fresh drive and a disk image of the chosen shape, the same bytes
    // for every input of that shape, zero beyond it.
    Pokey_SioReset(pContext);
    AtariSerialBus &bus = *pAtari->pBus;  // no density set by an earlier input
    memset(bus.ausFormatSectors, 0, sizeof bus.ausFormatSectors);
    memset(bus.ausFormatBytes, 0, sizeof bus.ausFormatBytes);
    bus.cUnit = 1;
    bus.cFrameKind = 0;
    memset(pAtari->pDiskImage, 0, kImageLimit);
    const uint32_t lSectorSize = (pData[0] & 1) ? 256 : 128;
    const uint32_t lSectors = uint32_t(pData[0] >> 2) * 8;
    uint32_t lBytes = 0;
    if (lSectors) {
        lBytes = lSectors <= 3 ? lSectors * 128 : 3 * 128 + (lSectors - 3) * lSectorSize;
    }
    const uint32_t lCut = uint32_t(pData[1]) * 16;
    lBytes = lCut < lBytes ? lBytes - lCut : 0;
    Atari_WriteAtrHeader(pAtari->pDiskImage, lBytes ? lBytes : 16, lSectorSize);
    for (uint32_t i = 0; i < lBytes; i++)
        pAtari->pDiskImage[kAtrHeaderSize + i] = uint8_t(i * 7 + i / 256);
    pAtari->lDiskImageSize = kAtrHeaderSize + lBytes;
    const bool bProtected = (pData[0] & 2) != 0;
    Sio_SetWriteProtected(pContext, bProtected);
    pContext->pWriteShadow[kPBCTL] = kPbctlCommandHigh;

    static uint8_t aBefore[kImageLimit];
    memcpy(aBefore, pAtari->pDiskImage, kImageLimit);

    SioDriveState state;
    for (size_t i = 2; i + 1 < lSize; i += 2) {
        const uint8_t cOp = pData[i] & 3;
        uint8_t cValue = pData[i + 1];
        Sio_GetState(pContext, &state);
        const uint16_t usIn = state.usInIndex, usLeft = state.usInSize;
        const uint8_t cExpected = state.aBuffer[usIn < kSioBufferBytes ? usIn : 0];
        switch (cOp) {
        case 0: Pokey_SEROUT_SERIN(pContext, &cValue); break;
        case 1: {
            const uint8_t cRead = *Pokey_SEROUT_SERIN(pContext, nullptr);
            if (usLeft) Check(cRead == cExpected);
            break;
        }
        case 2: pContext->pWriteShadow[kPBCTL] = cValue; break;
        default:
            pContext->pWriteShadow[kPBCTL] = kPbctlCommandLow;
            Pokey_SEROUT_SERIN(pContext, &cValue);
            pContext->pWriteShadow[kPBCTL] = kPbctlCommandHigh;
            break;
        }
        Sio_GetState(pContext, &state);
        Check(Sio_StateValid(state));
        Check(state.usDataSize == 0 ||
              uint64_t(state.lDataOffset) + state.usDataSize - 1 <= pAtari->lDiskImageSize);
    }

    // A format after a configuration block gives the disk another density:
    // a whole new image, its header its own, never on a protected disk.
    const uint32_t lFormatted = pAtari->lDiskImageSize;
    if (lFormatted != kAtrHeaderSize + lBytes) {
        Check(!bProtected);
        AtariDiskImage disk;
        std::string sError;
        Check(Atari_ParseAtr(pAtari->pDiskImage, lFormatted, &disk, &sError));
        Check(disk.lMissingBytes == 0 && disk.lImageBytes == lFormatted - kAtrHeaderSize);
        memset(pAtari->pDiskImage, 0, lFormatted);
        return 0;
    }
    // The header and everything past the image stay as they were; a
    // write-protected disk is not changed at all.
    Check(memcmp(aBefore, pAtari->pDiskImage, kAtrHeaderSize) == 0);
    Check(memcmp(aBefore + pAtari->lDiskImageSize, pAtari->pDiskImage + pAtari->lDiskImageSize,
                 kImageLimit - pAtari->lDiskImageSize) == 0);
    if (bProtected) Check(memcmp(aBefore, pAtari->pDiskImage, kImageLimit) == 0);
    return 0;
}
