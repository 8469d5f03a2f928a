// Fuzz target: the whole path of a file the user starts
// (devices/program_file.cpp): read from a file, recognised (ATR, executable,
// cartridge, XFD) and put into a fresh machine, then drive 1 asked for its
// status and for the first, fourth and last sectors over the serial bus.
//
// Properties: every outcome is done or refused with one line; a refused file
// leaves the drive as it was; an accepted ATR file is in the drive byte for
// byte; every drive answer ends with the checksum of its data.
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "chips/pokey.h"
#include "chips/sio.h"
#include "cpu/6502.h"
#include "devices/program_file.h"
#include "machine/atari.h"
#include "media/disk_image.h"

namespace {

void Check(bool b) {
    if (!b) abort();
}

// A file of the input's bytes in a folder of this process's own.
const std::string &InputPath() {
    static const std::string sPath = [] {
        char aFolder[] = "/tmp/korvex-fuzz-XXXXXX";
        if (!mkdtemp(aFolder)) abort();
        return std::string(aFolder) + "/input";
    }();
    static const bool bCleanUp = [] {
        atexit([] {
            unlink(sPath.c_str());
            rmdir(sPath.substr(0, sPath.rfind('/')).c_str());
        });
        return true;
    }();
    (void)bCleanUp;
    return sPath;
}

uint8_t Checksum(const uint8_t *p, size_t n) {
    uint32_t lSum = 0;
    for (size_t i = 0; i < n; i++) {
        lSum += p[i];
        lSum = (lSum + (lSum >> 8)) & 0xFF;
    }
    return uint8_t(lSum);
}

// Sends one command frame to drive 1 and takes its whole answer.
void Ask(_6502_Context *pContext, uint8_t cCommand, uint32_t lSector) {
    uint8_t aFrame[5] = {0x31, cCommand, uint8_t(lSector), uint8_t(lSector >> 8), 0};
    aFrame[4] = Checksum(aFrame, 4);
    for (uint8_t c : aFrame) Pokey_SEROUT_SERIN(pContext, &c);
    SioDriveState state;
    Sio_GetState(pContext, &state);
    Check(Sio_StateValid(state));
    const uint16_t usSize = state.usInSize;
    if (usSize > 3) {
        const uint8_t *pData = &state.aBuffer[2];
        Check(Checksum(pData, usSize - 3u) == pData[usSize - 3]);
    }
    for (uint16_t i = 0; i < usSize; i++) Pokey_SEROUT_SERIN(pContext, nullptr);
    Sio_GetState(pContext, &state);
    Check(state.usInSize == 0);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *pData, size_t lSize) {
    const std::string &sPath = InputPath();
    FILE *pFile = fopen(sPath.c_str(), "wb");
    if (!pFile) abort();
    if (lSize) Check(fwrite(pData, 1, lSize, pFile) == lSize);
    Check(fclose(pFile) == 0);

    _6502_Init();
    _6502_Context *pContext = _6502_Open();
    if (!pContext) abort();
    AtariOpenOnFrame(pContext, kAtariFullMachine, kAtariFlagFullMachine, nullptr,
                     AtariFrameBuffer{});
    AtariState *pAtari = pContext->pAtari;
    // A small disk already in the drive, for the refusal to leave alone.
    const uint8_t aOld[kAtrHeaderSize + 128] = {0x96, 0x02, 0x08, 0x00, 0x80, 0x00,
                                                0,    0,    0,    0,    0x55};
    memcpy(pAtari->pDiskImage, aOld, sizeof aOld);
    pAtari->lDiskImageSize = sizeof aOld;

    std::string sLine;
    const AtariInsertResult result = AtariInsertFile(pContext, sPath.c_str(), 0, &sLine);
    Check(result == kInsertDone || result == kInsertRefused);
    Check(!sLine.empty() && sLine.find('\n') == std::string::npos);
    if (result == kInsertRefused) {
        Check(pAtari->lDiskImageSize == sizeof aOld);
        Check(memcmp(pAtari->pDiskImage, aOld, sizeof aOld) == 0);
    } else if (Atari_LooksLikeAtr(pData, lSize)) {
        Check(pAtari->lDiskImageSize == lSize);
        Check(memcmp(pAtari->pDiskImage, pData, lSize) == 0);
    }

    // The drive on what it now holds.
    const uint32_t lSectorSize = pAtari->pDiskImage[4] | (uint32_t(pAtari->pDiskImage[5]) << 8);
    const uint32_t lParagraphs = pAtari->pDiskImage[2] | (uint32_t(pAtari->pDiskImage[3]) << 8) |
                                 (uint32_t(pAtari->pDiskImage[6]) << 16);
    const uint32_t lLast =
        lSectorSize ? 3 + (lParagraphs * 16 > 384 ? (lParagraphs * 16 - 384) / lSectorSize : 0) : 1;
    Ask(pContext, 0x53, 0);
    for (uint32_t lSector : {1u, 4u, lLast, lLast + 1}) Ask(pContext, 0x52, lSector);

    AtariClose(pContext);
    _6502_Close(pContext);
    return 0;
}
