// The serial bus behind POKEY's SEROUT/SERIN ($D20D). The design's machine
// has drive 1 alone, which answers every device number from the ATR image
// in pDiskImage and reads only. The full machine (-x) writes too, and its
// bus (AtariSerialBus) has drives 2-4 and a printer: each drive answers its
// own device ($31 + unit - 1) from its own image (AtariDiskOf), the printer
// $40, and a device that is not there does not answer at all.
//
// The computer writes a 5-byte command frame to SEROUT (device, command,
// sector low, sector high, checksum); the drive answers read sector ($52) and
// status ($53) with a response that SERIN hands out one byte per read. The
// bus is modelled at byte level: each byte's transfer time is a fixed delay
// before the POKEY interrupt that announces the next step.
//
// Full machine: write ($57, with verify) and put ($50) answer the command
// frame with ACK, then take the data frame (the sector's bytes and their
// checksum) byte by byte from SEROUT, and answer ACK and COMPLETE once the
// sector is written (ACK and ERROR on a write-protected disk; a lone NAK
// when the data frame's checksum is wrong). Format ($21) empties every
// sector and answers ACK, COMPLETE and a data frame of one sector (128
// bytes; 256 on a 256-byte-sector image, TODO(verify)) that starts with
// $FF $FF, the end of an empty bad-sector list; a write-protected disk
// answers ACK, ERROR and the same frame. Status reports write protection
// (byte 0 bit 3, byte 1 bit 6 clear). While a data frame is expected, a
// byte sent with the command line low (PBCTL bits 5-3 = 110, CB2 low)
// abandons it and starts a command frame. Writes change the image in
// memory; the machine's pChanged (devices/drive_file.h) writes it back.
//
// Full machine, the double-density drives' configuration block
// (media/percom.h): read ($4E) answers ACK, COMPLETE and the 12 bytes of
// the drive's geometry (the density a written block set, else the image's
// own); write ($4F) takes a 12-byte data frame and answers COMPLETE when it
// describes a disk the drive can make (128 or 256 bytes a sector), ERROR
// otherwise; the next format then gives the image that density (a new
// header and size). $22 formats 1 040 sectors of 128 bytes (the 1050's
// enhanced density), and the status reports it (byte 0 bit 7).
//
// Full machine, the printer: status ($53) answers four bytes (byte 2 the
// seconds a record may take); write ($57) takes a record of 40 bytes (aux1
// 'D': 20, 'S': 29) and hands it to the bus's pPrint, then COMPLETE, or
// ERROR when the host could not write it.
//
// Full machine, drive 1 with a disk as its head sees it (an ATX or protected PRO
// image, drive.pAtx): read answers ACK at the usual time and its COMPLETE
// (ERROR for a bad or missing sector, the bytes after it all the same) only
// once the sector has passed the head, as chips/atx_drive.h works it out;
// status reports that read's controller status. Writes are refused as on a
// write-protected disk.
//
// Timing, machine cycles from llClock at the access (writes keep the read
// commands' pacing):
//   900    SEROUT byte written -> serial output needed (IRQ $10)
//   1 500  valid frame (or whole data frame) -> serial output finished (IRQ $08)
//   3 000  response prepared    -> first serial input ready (IRQ $20)
//   900    SERIN read, more left -> next serial input ready
// The drive's answers lie inside the bus's limits: ACK after a data frame
// 850 us - 16 ms (3 000 cycles = 1.7 ms), COMPLETE at least 250 us after
// the ACK (900 cycles = 0.5 ms).
//
// Memory rules: every response is built at aBuffer[0] and stays inside its
// 1 024 bytes; sector reads are refused (one $4E byte) unless the whole
// sector lies inside the 16 MiB image buffer, starts inside the bytes read
// from the file and, with its three framing bytes, fits aBuffer. A data
// frame is received at aBuffer[2] on (the ACK before it stays at
// aBuffer[0]); writes are refused (NAK) unless the whole sector lies inside
// the bytes read from the file and fits there with its checksum.
#include "chips/sio.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "chips/atari_state.h"
#include "chips/atx_drive.h"
#include "chips/pokey.h"
#include "chips/registers.h"
#include "media/disk_image.h"
#include "media/percom.h"

namespace {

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
constexpr uint8_t kCommandWrite = 0x57;   // "W", write with verify (full machine)
constexpr uint8_t kCommandPut = 0x50;     // "P", write without verify (full machine)
constexpr uint8_t kCommandFormat = 0x21;  // "!" (full machine)
// Full machine, the 1050's and the double-density drives' commands.
constexpr uint8_t kCommandFormatEnhanced = 0x22;  // '"': 1 040 sectors of 128 bytes
constexpr uint8_t kCommandReadPercom = 0x4E;      // "N": the configuration block
constexpr uint8_t kCommandWritePercom = 0x4F;     // "O"
// The full machine's bus: drive n answers device $30 + n, the printer $40.
constexpr uint8_t kDeviceDrive1 = 0x31;
constexpr uint8_t kDevicePrinter = 0x40;
constexpr uint8_t kUnitPrinter = 0;  // AtariSerialBus.cUnit while the printer is served
// What the data frame awaited is (AtariSerialBus.cFrameKind).
constexpr uint8_t kFrameSector = 0, kFramePercom = 1, kFramePrinter = 2;

constexpr uint8_t kAck = 0x41;       // "A"
constexpr uint8_t kComplete = 0x43;  // "C"
constexpr uint8_t kError = 0x45;     // "E"
constexpr uint8_t kNak = 0x4E;       // "N"

// ATR layout: a 16-byte header (byte 0 non-zero = disk present, bytes 4-5 the
// sector size); sectors 1-3 are always 128 bytes, the rest have the header's
// size.
constexpr uint32_t kAtrHeaderBytes = 16;
constexpr uint32_t kBootSectorBytes = 128;
constexpr uint32_t kBootSectors = 3;
constexpr uint32_t kResponseFramingBytes = 3;  // ack, complete, checksum
constexpr uint32_t kDataFirst = 2;             // a data frame's place in the buffer

// PBCTL bits 5-3 = 110: CB2, the bus's command line, driven low.
constexpr uint8_t kPbctlCb2Mask = 0x38;
constexpr uint8_t kPbctlCb2Low = 0x30;

// Status answers: ack, complete, four status bytes, their checksum.
constexpr uint8_t kStatusSingleDensity[7] = {kAck, kComplete, 0x10, 0x00, 0x01, 0x00, 0x11};
constexpr uint8_t kStatusDoubleDensity[7] = {kAck, kComplete, 0x30, 0x00, 0x01, 0x00, 0x31};
// Full machine, byte 0: bit 3 write protected, bit 4 motor on, bit 5 256-byte
// sectors; byte 1 the controller's status inverted (0 = true): $FF nothing
// to report, bit 6 clear write protected.
constexpr uint8_t kStatusWriteProtected = 0x08;
constexpr uint8_t kStatusMotorOn = 0x10;
constexpr uint8_t kStatusDoubleDensityBit = 0x20;
constexpr uint8_t kStatusEnhancedDensityBit = 0x80;
constexpr uint8_t kControllerIdle = 0xFF;
constexpr uint8_t kControllerWriteProtected = 0x40;
constexpr uint8_t kStatusFormatTimeout = 0x01;  // the design's byte 2

constexpr uint8_t kBadSectorListEnd = 0xFF;  // $FF $FF ends the format's list

// The printer's status answer: bytes 0-1 nothing to report, byte 2 the
// seconds the OS may wait for a record to be printed.
constexpr uint8_t kPrinterTimeout = 30;
// Record lengths by the write's aux1: normal, double width, sideways.
// (aux1 'N' $4E, normal, and any other letter: 40 bytes.)
constexpr uint8_t kPrintDouble = 0x44, kPrintSideways = 0x53;
constexpr uint32_t kPrintNormalBytes = 40, kPrintDoubleBytes = 20, kPrintSidewaysBytes = 29;

// The machine's drive and its state.
inline SioDrive &Sio_Drive(const _6502_Context *pContext) { return pContext->pAtari->drive; }
inline SioDriveState &Sio_State(const _6502_Context *pContext) {
    return pContext->pAtari->drive.state;
}

// The drive the command being served went to: 1 on the design's machine,
// whose drive answers every device; on the full machine the bus's choice.
inline uint32_t Sio_Unit(const _6502_Context *pContext) {
    const AtariSerialBus *pBus = pContext->pAtari->pBus;
    return pBus ? pBus->cUnit : 1;
}
inline AtariDisk Sio_Disk(const _6502_Context *pContext) {
    return AtariDiskOf(pContext->pAtari, Sio_Unit(pContext));
}

// 8-bit sum with the carry added straight back in (the bus's checksum).
uint8_t Sio_Checksum(const uint8_t *pData, uint32_t lCount) {
    uint32_t lSum = 0;
    for (uint32_t i = 0; i < lCount; i++) {
        uint32_t t = lSum + pData[i];
        lSum = (t + (t >> 8)) & 0xFF;
    }
    return uint8_t(lSum);
}

// Starts delivery of the response now in aBuffer[0..sSize-1].
void Sio_Respond(_6502_Context *pContext, uint16_t sSize) {
    AtariState *pAtari = pContext->pAtari;
    SioDriveState &state = Sio_State(pContext);
    state.usInIndex = 0;
    state.usInSize = sSize;
    pAtari->drive.llCompleteCycle = 0;
    pAtari->llSerialInputReadyCycle = pAtari->llClock + kFirstInputDelay;
    AtariTimedEventUpdate(pContext);
}

// A refusal: a lone NAK, announced like any response so that the OS sees
// the refusal at once rather than after its time-out.
void Sio_Refuse(_6502_Context *pContext) {
    SioDriveState &state = Sio_State(pContext);
    state.aBuffer[0] = kNak;
    Sio_Respond(pContext, 1);
}

// The caption shows the sector the drive works on, and which drive when it
// is not drive 1 ("[D2: 361]").
void Sio_ShowSector(const _6502_Context *pContext, uint32_t lSector) {
    const SioDrive &drive = Sio_Drive(pContext);
    const uint32_t lUnit = Sio_Unit(pContext);
    char aTitle[64];
    if (lUnit == 1) {
        snprintf(aTitle, sizeof aTitle, "%s  [%d]", drive.pCaption, int(lSector));
    } else {
        snprintf(aTitle, sizeof aTitle, "%s  [D%u: %d]", drive.pCaption, unsigned(lUnit),
                 int(lSector));
    }
    drive.pSetCaption(aTitle, nullptr);
}

uint32_t Sio_FrameSector(const _6502_Context *pContext) {
    SioDriveState &state = Sio_State(pContext);
    const uint8_t *pBuffer = state.aBuffer;
    return pBuffer[2] | (uint32_t(pBuffer[3]) << 8);
}

// Offset and length of a sector in the image.
void Sio_SectorPlace(uint32_t lSector, uint32_t lSectorSize, uint64_t *pStart, uint64_t *pLength) {
    if (lSector <= kBootSectors) {
        *pLength = kBootSectorBytes;
        *pStart = kAtrHeaderBytes + uint64_t(lSector - 1) * kBootSectorBytes;  // sector 0 refused
    } else {
        *pLength = lSectorSize;
        *pStart = kAtrHeaderBytes + kBootSectors * kBootSectorBytes +
                  uint64_t(lSector - kBootSectors - 1) * lSectorSize;
    }
}

// Full machine, a disk as its head sees it (chips/atx_drive.h): the same
// answer, ERROR for a sector read with an error, and the COMPLETE or ERROR
// held back until the sector has passed the head.
void Sio_ReadUnderHead(_6502_Context *pContext, uint32_t lSector, uint32_t lSectorSize) {
    SioDriveState &state = Sio_State(pContext);
    const uint32_t lLength = lSector <= kBootSectors ? kBootSectorBytes : lSectorSize;
    uint8_t *pBuffer = state.aBuffer;
    AtxDriveRead read;
    if (lLength + kResponseFramingBytes > kSioBufferBytes ||
        !AtxDrive_Read(pContext, lSector, &pBuffer[2], lLength, &read)) {
        Sio_Refuse(pContext);
        return;
    }
    pBuffer[0] = kAck;
    pBuffer[1] = read.bError ? kError : kComplete;
    pBuffer[2 + lLength] = Sio_Checksum(&pBuffer[2], lLength);
    Sio_Respond(pContext, uint16_t(lLength + kResponseFramingBytes));
    Sio_Drive(pContext).llCompleteCycle = read.llComplete;
}

void Sio_ReadSector(_6502_Context *pContext, uint32_t lSectorSize) {
    const AtariDisk disk = Sio_Disk(pContext);
    SioDriveState &state = Sio_State(pContext);
    const uint32_t lSector = Sio_FrameSector(pContext);
    Sio_ShowSector(pContext, lSector);
    if (Sio_Drive(pContext).pAtx && Sio_Unit(pContext) == 1) {
        Sio_ReadUnderHead(pContext, lSector, lSectorSize);
        return;
    }

    uint64_t llLength, llStart;
    Sio_SectorPlace(lSector, lSectorSize, &llStart, &llLength);
    if (lSector == 0 || llStart >= *disk.pImageSize ||
        llLength + kResponseFramingBytes > kSioBufferBytes ||
        llStart + llLength > kDiskImageBytes) {
        Sio_Refuse(pContext);
        return;
    }
    // Bytes past lDiskImageSize come from the buffer as they are (zero, or
    // left by a longer image loaded before).
    uint8_t *pBuffer = state.aBuffer;
    pBuffer[0] = kAck;
    pBuffer[1] = kComplete;
    memcpy(&pBuffer[2], &disk.pImage[llStart], llLength);
    pBuffer[2 + llLength] = Sio_Checksum(&pBuffer[2], uint32_t(llLength));
    Sio_Respond(pContext, uint16_t(llLength + kResponseFramingBytes));
}

void Sio_Status(_6502_Context *pContext, uint32_t lSectorSize) {
    const AtariDisk disk = Sio_Disk(pContext);
    SioDriveState &state = Sio_State(pContext);
    const SioDrive &drive = Sio_Drive(pContext);
    char aTitle[64];
    if (Sio_Unit(pContext) == 1) {
        snprintf(aTitle, sizeof aTitle, "%s  [-]", drive.pCaption);
    } else {
        snprintf(aTitle, sizeof aTitle, "%s  [D%u: -]", drive.pCaption,
                 unsigned(Sio_Unit(pContext)));
    }
    drive.pSetCaption(aTitle, nullptr);
    // Only single and double density are known; any other size is answered
    // as the nearer of the two, never with stale buffer bytes.
    uint8_t *pBuffer = state.aBuffer;
    const bool bDouble = lSectorSize > kBootSectorBytes;
    memcpy(pBuffer, bDouble ? kStatusDoubleDensity : kStatusSingleDensity,
           sizeof kStatusSingleDensity);
    if (drive.bWritable) {
        const bool bProtected = *disk.pWriteProtected;
        // The 1050's enhanced density: 1 040 sectors of 128 bytes.
        const bool bEnhanced =
            !bDouble && *disk.pImageSize ==
                            kAtrHeaderBytes + korvex_percom::kEnhancedSectors * kBootSectorBytes;
        pBuffer[2] = uint8_t(kStatusMotorOn | (bDouble ? kStatusDoubleDensityBit : 0) |
                             (bEnhanced ? kStatusEnhancedDensityBit : 0) |
                             (bProtected ? kStatusWriteProtected : 0));
        pBuffer[3] = uint8_t(kControllerIdle & ~(bProtected ? kControllerWriteProtected : 0));
        pBuffer[4] = kStatusFormatTimeout;
        if (drive.pAtx && Sio_Unit(pContext) == 1)
            AtxDrive_Status(pContext, &pBuffer[2], &pBuffer[3]);
        pBuffer[6] = Sio_Checksum(&pBuffer[2], 4);
    }
    if (disk.pImage[0] != 0) {
        Sio_Respond(pContext, sizeof kStatusSingleDensity);
    } else {
        // No disk: the answer is ready for a polling read but never announced.
        state.usInIndex = 0;
        state.usInSize = sizeof kStatusSingleDensity;
    }
}

// Full machine, write or put: ACK, then the data frame is awaited.
// The ACK of a command whose data frame of lLength bytes (and its
// checksum) comes next; lOffset: where a sector's bytes go in the image.
void Sio_AwaitData(_6502_Context *pContext, uint32_t lLength, uint32_t lOffset,
                   uint8_t cFrameKind) {
    SioDriveState &state = Sio_State(pContext);
    if (AtariSerialBus *pBus = pContext->pAtari->pBus) pBus->cFrameKind = cFrameKind;
    state.usDataIndex = 0;
    state.usDataSize = uint16_t(lLength + 1);
    state.lDataOffset = lOffset;
    state.aBuffer[0] = kAck;
    Sio_Respond(pContext, 1);
}

void Sio_BeginWrite(_6502_Context *pContext, uint32_t lSectorSize) {
    const AtariDisk disk = Sio_Disk(pContext);
    const uint32_t lSector = Sio_FrameSector(pContext);
    Sio_ShowSector(pContext, lSector);
    uint64_t llLength, llStart;
    Sio_SectorPlace(lSector, lSectorSize, &llStart, &llLength);
    if (lSector == 0 || llStart + llLength > *disk.pImageSize ||
        kDataFirst + llLength + 1 > kSioBufferBytes) {
        Sio_Refuse(pContext);
        return;
    }
    Sio_AwaitData(pContext, uint32_t(llLength), uint32_t(llStart), kFrameSector);
}

bool Sio_SetPercom(_6502_Context *pContext, const uint8_t *pBlock);

// The whole data frame is in: checked, written, answered.
void Sio_DataFrame(_6502_Context *pContext) {
    AtariState *pAtari = pContext->pAtari;
    SioDriveState &state = Sio_State(pContext);
    const SioDrive &drive = Sio_Drive(pContext);
    const AtariDisk disk = Sio_Disk(pContext);
    const uint32_t lLength = state.usDataSize - 1u;
    const uint32_t lOffset = state.lDataOffset;
    const uint8_t *pData = &state.aBuffer[kDataFirst];
    state.usDataSize = 0;
    state.usDataIndex = 0;
    pAtari->llSerialOutputDoneCycle = pAtari->llClock + kOutputDoneDelay;
    AtariTimedEventUpdate(pContext);
    if (Sio_Checksum(pData, lLength) != pData[lLength]) {
        Sio_Refuse(pContext);
        return;
    }
    const uint8_t cKind = pAtari->pBus ? pAtari->pBus->cFrameKind : kFrameSector;
    if (cKind != kFrameSector) {
        bool bDone = false;
        if (cKind == kFramePrinter) {
            bDone = pAtari->pBus->pPrint && pAtari->pBus->pPrint(pContext, pData, lLength);
        } else if (cKind == kFramePercom) {
            bDone = Sio_SetPercom(pContext, pData);
        }
        state.aBuffer[0] = kAck;
        state.aBuffer[1] = bDone ? kComplete : kError;
        Sio_Respond(pContext, 2);
        return;
    }
    // The image may have changed size since the command frame (F11).
    const bool bFits = disk.pImage && uint64_t(lOffset) + lLength <= *disk.pImageSize;
    const bool bWritten = bFits && !*disk.pWriteProtected;
    if (bWritten) {
        memcpy(&disk.pImage[lOffset], pData, lLength);
        if (drive.pChanged) drive.pChanged(pContext, Sio_Unit(pContext));
    }
    state.aBuffer[0] = kAck;
    state.aBuffer[1] = bWritten ? kComplete : kError;
    Sio_Respond(pContext, 2);
}

// Full machine, format: every sector emptied, the bad-sector list sent.
// Format: the image takes the density asked for (bEnhanced: $22's 1 040
// sectors of 128 bytes; else the one a configuration block set, or the
// image's own), every sector empty.
void Sio_Format(_6502_Context *pContext, uint32_t lSectorSize, bool bEnhanced) {
    AtariState *pAtari = pContext->pAtari;
    const SioDrive &drive = Sio_Drive(pContext);
    const AtariDisk disk = Sio_Disk(pContext);
    const uint32_t lUnit = Sio_Unit(pContext);
    Sio_ShowSector(pContext, 0);
    if (*disk.pImageSize <= kAtrHeaderBytes) {
        Sio_Refuse(pContext);
        return;
    }
    uint32_t lSectors = 0;
    if (bEnhanced) {
        lSectors = korvex_percom::kEnhancedSectors;
        lSectorSize = kBootSectorBytes;
    } else if (pAtari->pBus && pAtari->pBus->ausFormatSectors[lUnit - 1] != 0) {
        lSectors = pAtari->pBus->ausFormatSectors[lUnit - 1];
        lSectorSize = pAtari->pBus->ausFormatBytes[lUnit - 1];
    }
    const bool bWritten = !*disk.pWriteProtected;
    if (bWritten) {
        if (lSectors != 0) {
            const uint32_t lBytes = korvex_percom::ImageBytes(lSectors, lSectorSize);
            Atari_WriteAtrHeader(disk.pImage, lBytes, lSectorSize);
            *disk.pImageSize = kAtrHeaderBytes + lBytes;
        }
        memset(disk.pImage + kAtrHeaderBytes, 0, *disk.pImageSize - kAtrHeaderBytes);
        if (drive.pChanged) drive.pChanged(pContext, lUnit);
        // The disk has the density now: the block reads it from the image.
        if (pAtari->pBus) pAtari->pBus->ausFormatSectors[lUnit - 1] = 0;
        if (pAtari->pBus) pAtari->pBus->ausFormatBytes[lUnit - 1] = 0;
    }
    const uint32_t lList = lSectorSize == 256 ? 256 : kBootSectorBytes;
    SioDriveState &state = Sio_State(pContext);
    uint8_t *pBuffer = state.aBuffer;
    pBuffer[0] = kAck;
    pBuffer[1] = bWritten ? kComplete : kError;
    memset(&pBuffer[2], kBadSectorListEnd, lList);
    pBuffer[2 + lList] = Sio_Checksum(&pBuffer[2], lList);
    Sio_Respond(pContext, uint16_t(lList + kResponseFramingBytes));
}

// The drive's geometry for the configuration block: the density its next
// format takes when a block set one, else the image's own.
void Sio_Geometry(const _6502_Context *pContext, uint32_t *pSectors, uint32_t *pBytes) {
    const AtariSerialBus *pBus = pContext->pAtari->pBus;
    const uint32_t lUnit = Sio_Unit(pContext);
    if (pBus->ausFormatSectors[lUnit - 1] != 0) {
        *pSectors = pBus->ausFormatSectors[lUnit - 1];
        *pBytes = pBus->ausFormatBytes[lUnit - 1];
        return;
    }
    const AtariDisk disk = Sio_Disk(pContext);
    *pBytes = disk.pImage[4] | (uint32_t(disk.pImage[5]) << 8);
    *pSectors = korvex_percom::SectorsOf(
        *disk.pImageSize > kAtrHeaderBytes ? *disk.pImageSize - kAtrHeaderBytes : 0, *pBytes);
}

// A configuration block written ($4F): its density is the next format's.
bool Sio_SetPercom(_6502_Context *pContext, const uint8_t *pBlock) {
    korvex_percom::Geometry geometry;
    if (!korvex_percom::Parse(pBlock, kPercomBytes, &geometry)) return false;
    AtariSerialBus *pBus = pContext->pAtari->pBus;
    const uint32_t lUnit = Sio_Unit(pContext);
    pBus->ausFormatSectors[lUnit - 1] = uint16_t(geometry.lSectors);
    pBus->ausFormatBytes[lUnit - 1] = uint16_t(geometry.lSectorBytes);
    return true;
}

// The configuration block: read ($4E) answered at once, write ($4F) after
// its data frame.
void Sio_Percom(_6502_Context *pContext, uint8_t cCommand) {
    SioDriveState &state = Sio_State(pContext);
    Sio_ShowSector(pContext, 0);
    if (cCommand == kCommandWritePercom) {
        Sio_AwaitData(pContext, kPercomBytes, 0, kFramePercom);
        return;
    }
    uint32_t lSectors, lBytes;
    Sio_Geometry(pContext, &lSectors, &lBytes);
    uint8_t *pBuffer = state.aBuffer;
    pBuffer[0] = kAck;
    pBuffer[1] = kComplete;
    korvex_percom::Build(lSectors, lBytes, &pBuffer[2]);
    pBuffer[2 + kPercomBytes] = Sio_Checksum(&pBuffer[2], kPercomBytes);
    Sio_Respond(pContext, uint16_t(kPercomBytes + kResponseFramingBytes));
}

// The printer, device $40: status, and write of one record (its length by
// aux1) handed to the bus's pPrint.
void Sio_Printer(_6502_Context *pContext, uint8_t cCommand) {
    SioDriveState &state = Sio_State(pContext);
    uint8_t *pBuffer = state.aBuffer;
    pContext->pAtari->pBus->cUnit = kUnitPrinter;
    if (cCommand == kCommandStatus) {
        const uint8_t aStatus[4] = {0x00, 0x00, kPrinterTimeout, 0x00};
        pBuffer[0] = kAck;
        pBuffer[1] = kComplete;
        memcpy(&pBuffer[2], aStatus, sizeof aStatus);
        pBuffer[6] = Sio_Checksum(aStatus, sizeof aStatus);
        Sio_Respond(pContext, 7);
        return;
    }
    if (cCommand != kCommandWrite) {
        Sio_Refuse(pContext);
        return;
    }
    const uint8_t cMode = pBuffer[2];
    const uint32_t lBytes = cMode == kPrintDouble     ? kPrintDoubleBytes
                            : cMode == kPrintSideways ? kPrintSidewaysBytes
                                                      : kPrintNormalBytes;
    Sio_AwaitData(pContext, lBytes, 0, kFramePrinter);
}

void Sio_Frame(_6502_Context *pContext) {
    AtariState *pAtari = pContext->pAtari;
    SioDriveState &state = Sio_State(pContext);
    const SioDrive &drive = Sio_Drive(pContext);
    uint8_t *pBuffer = state.aBuffer;
    state.usOutIndex = 0;
    if (Sio_Checksum(pBuffer, kFrameBytes - 1) != pBuffer[kFrameBytes - 1]) return;

    pAtari->llSerialOutputDoneCycle = pAtari->llClock + kOutputDoneDelay;
    AtariTimedEventUpdate(pContext);

    const uint8_t cCommand = pBuffer[1];
    // The full machine's bus: a device that is not there does not answer.
    if (AtariSerialBus *pBus = pAtari->pBus) {
        const uint8_t cDevice = pBuffer[0];
        if (cDevice == kDevicePrinter) {
            if (pBus->pPrinter) Sio_Printer(pContext, cCommand);
            return;
        }
        const uint32_t lUnit = uint32_t(cDevice - kDeviceDrive1) + 1;
        if (cDevice < kDeviceDrive1 || !AtariHasDrive(pAtari, lUnit)) return;
        pBus->cUnit = uint8_t(lUnit);
        if (cCommand == kCommandReadPercom || cCommand == kCommandWritePercom) {
            Sio_Percom(pContext, cCommand);
            return;
        }
        if (cCommand == kCommandFormatEnhanced) {
            Sio_Format(pContext, kBootSectorBytes, true);
            return;
        }
    }
    const AtariDisk disk = Sio_Disk(pContext);
    uint32_t lSectorSize = disk.pImage[4] | (uint32_t(disk.pImage[5]) << 8);
    if (cCommand == kCommandRead) {
        Sio_ReadSector(pContext, lSectorSize);
    } else if (cCommand == kCommandStatus) {
        Sio_Status(pContext, lSectorSize);
    } else if (drive.bWritable && (cCommand == kCommandWrite || cCommand == kCommandPut)) {
        Sio_BeginWrite(pContext, lSectorSize);
    } else if (drive.bWritable && cCommand == kCommandFormat) {
        Sio_Format(pContext, lSectorSize, false);
    } else {
        _6502_Log(k6502LogMessage, "Unsupported SIO command $%02X!\n", cCommand);
    }
}

void Sio_Serout(_6502_Context *pContext, uint8_t cValue) {
    AtariState *pAtari = pContext->pAtari;
    SioDriveState &state = Sio_State(pContext);
    state.llLastActivity = pAtari->llClock;
    pAtari->llSerialOutputNeededCycle = pAtari->llClock + kOutputNeededDelay;
    AtariTimedEventUpdate(pContext);

    if (state.usDataSize != 0) {
        if ((pContext->pWriteShadow[kPBCTL] & kPbctlCb2Mask) != kPbctlCb2Low) {
            state.aBuffer[kDataFirst + state.usDataIndex++] = cValue;
            if (state.usDataIndex == state.usDataSize) Sio_DataFrame(pContext);
            return;
        }
        state.usDataSize = 0;  // a command frame instead
        state.usDataIndex = 0;
    }
    if (state.usOutIndex == 0) {
        if (cValue == kIdleLow || cValue == kIdleHigh) return;
        state.aBuffer[0] = cValue;
        state.usOutIndex = 1;
        return;
    }
    state.aBuffer[state.usOutIndex++] = cValue;
    if (state.usOutIndex == kFrameBytes) Sio_Frame(pContext);
}

// With nothing pending SERIN keeps the byte it delivered last.
void Sio_Serin(_6502_Context *pContext) {
    SioDriveState &state = Sio_State(pContext);
    if (state.usInSize == 0) return;
    AtariState *pAtari = pContext->pAtari;
    state.llLastActivity = pAtari->llClock;
    pContext->pMemory[kSERIN] = state.aBuffer[state.usInIndex++];
    if (--state.usInSize == 0) {
        state.usInIndex = 0;
        return;
    }
    uint64_t llNext = pAtari->llClock + kNextInputDelay;
    if (pAtari->drive.llCompleteCycle) {  // a read from under the head: its COMPLETE waits
        if (pAtari->drive.llCompleteCycle > llNext) llNext = pAtari->drive.llCompleteCycle;
        pAtari->drive.llCompleteCycle = 0;
    }
    pAtari->llSerialInputReadyCycle = llNext;
    AtariTimedEventUpdate(pContext);
}

}  // namespace

uint64_t Pokey_SioLastActivity(const _6502_Context *pContext) {
    SioDriveState &state = Sio_State(pContext);
    return state.llLastActivity;
}

void Pokey_SioReset(_6502_Context *pContext) {
    SioDriveState &state = Sio_State(pContext);
    state = SioDriveState{};
    state.bWriteProtected = true;  // no disk file yet
}

void Sio_Install(_6502_Context *pContext, bool bWritable, const char *pCaption,
                 SioCaptionFunction pSetCaption, SioChangedFunction pChanged) {
    SioDrive &drive = Sio_Drive(pContext);
    drive.bWritable = bWritable;
    drive.pCaption = pCaption;
    drive.pSetCaption = pSetCaption;
    drive.pChanged = pChanged;
}

void Sio_GetState(const _6502_Context *pContext, SioDriveState *pState) {
    *pState = Sio_State(pContext);
}

void Sio_SetState(_6502_Context *pContext, const SioDriveState &state) {
    Sio_State(pContext) = state;
}

bool Sio_StateValid(const SioDriveState &state) {
    if (state.usOutIndex >= kFrameBytes) return false;
    if (uint32_t(state.usInIndex) + state.usInSize > kSioBufferBytes) return false;
    if (state.usDataSize > kSioBufferBytes - kDataFirst) return false;
    if (state.usDataSize == 0) return state.usDataIndex == 0;
    return state.usDataIndex < state.usDataSize &&
           uint64_t(state.lDataOffset) + state.usDataSize - 1 <= kDiskImageBytes;
}

void Sio_SetWriteProtected(_6502_Context *pContext, bool bProtected, uint32_t lUnit) {
    const AtariDisk disk = AtariDiskOf(pContext->pAtari, lUnit);
    if (disk.pWriteProtected) *disk.pWriteProtected = bProtected;
}

bool Sio_WriteProtected(const _6502_Context *pContext, uint32_t lUnit) {
    const AtariDisk disk = AtariDiskOf(pContext->pAtari, lUnit);
    return !disk.pWriteProtected || *disk.pWriteProtected;
}

void Sio_OpenBus(_6502_Context *pContext) {
    AtariSerialBus *pBus = new AtariSerialBus{};
    for (AtariBusDrive &drive : pBus->aDrives) {
        drive.pImage = static_cast<uint8_t *>(calloc(kDiskImageBytes, 1));
        drive.bWriteProtected = true;
    }
    pBus->cUnit = 1;
    pContext->pAtari->pBus = pBus;
}

void Sio_CloseBus(_6502_Context *pContext) {
    AtariSerialBus *pBus = pContext->pAtari->pBus;
    if (!pBus) return;
    for (AtariBusDrive &drive : pBus->aDrives) free(drive.pImage);
    delete pBus;
    pContext->pAtari->pBus = nullptr;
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
