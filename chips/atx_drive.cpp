// The drive reading a disk as its head sees it (see atx_drive.h).
#include "chips/atx_drive.h"

#include <cstring>

#include "chips/atari_state.h"

namespace {

// The machine's clock, 1 773 447 cycles a second (PAL) or 1 789 772.7
// (NTSC), in the disk's angle units of 8 us: 14.19 (14.32) cycles each; a
// revolution (26 042 units, 288 rpm) is 369 470 (372 871) cycles.
constexpr double kAtxPalCyclesPerAngle = 1773447.0 * 8 / 1000000;
constexpr double kAtxNtscCyclesPerAngle = 1789772.7 * 8 / 1000000;
// The head's step from one track to the next, 20 ms, and how many turns the
// drive looks for a sector before it gives up. TODO(verify): both are
// chosen (a 1050-like step rate; the drives' retries are not in the facts).
constexpr uint64_t kAtxStepCycles = 35469;
constexpr uint32_t kAtxGiveUpRevolutions = 2;
// Angle units a byte takes to pass the head: FM 64 us, MFM 32 us.
constexpr uint32_t kAtxFmByteAngles = 8;
constexpr uint32_t kAtxMfmByteAngles = 4;
// The controller's bits the drive answers ERROR for; a deleted-data mark
// alone reads well and shows only in the status. TODO(verify): which bits
// the drives' firmware takes as errors, and whether it retries a sector
// with a checksum error before it answers (here it does not). The byte
// times are the densities' bit rates (FM 125, MFM 250 kbit/s) without the
// sector's address field and gaps.
constexpr uint8_t kAtxErrorBits = kAtxLostData | kAtxCrcError | kAtxNotFound;
// The controller's bits a read reports (ATX's $40 marks an extended chunk).
constexpr uint8_t kAtxReportedBits = kAtxErrorBits | kAtxDeleted;
constexpr uint8_t kDriveLastFailed = 0x04;  // status byte 0 bit 2

}  // namespace

struct AtariAtxDrive {
    AtariAtxDisk disk;
    double dCyclesPerAngle;  // the machine's clock in the disk's angle units
    uint32_t lHeadTrack;     // where the head is
    uint8_t cLastStatus;     // the controller's status of the last read
    bool bLastError;         // the last read answered ERROR
};

namespace {

uint32_t AtxDrive_AngleAt(const AtariAtxDrive &atx, uint64_t llCycle) {
    return uint32_t(uint64_t(double(llCycle) / atx.dCyclesPerAngle) % kAtxAnglesPerRevolution);
}

uint64_t AtxDrive_Cycles(const AtariAtxDrive &atx, uint64_t llAngles) {
    return uint64_t(double(llAngles) * atx.dCyclesPerAngle);
}

}  // namespace

void AtxDrive_Insert(_6502_Context *pContext, const AtariAtxDisk *pDisk) {
    SioDrive &drive = pContext->pAtari->drive;
    delete drive.pAtx;
    drive.pAtx = nullptr;
    if (!pDisk) return;
    const bool bNtsc = pContext->pAtari->description.videoStandard == AtariVideoStandard::kNtsc;
    drive.pAtx = new AtariAtxDrive{*pDisk, bNtsc ? kAtxNtscCyclesPerAngle : kAtxPalCyclesPerAngle,
                                   0, 0, false};
}

bool AtxDrive_Present(const _6502_Context *pContext) { return pContext->pAtari->drive.pAtx; }

bool AtxDrive_Read(_6502_Context *pContext, uint32_t lSector, uint8_t *pData, uint32_t lBytes,
                   AtxDriveRead *pRead) {
    AtariState *pAtari = pContext->pAtari;
    AtariAtxDrive &atx = *pAtari->drive.pAtx;
    const AtariAtxDisk &disk = atx.disk;
    if (lSector == 0 || lSector > Atari_AtxSectors(disk) || lBytes > disk.lSectorSize) return false;
    const uint32_t lTrack = (lSector - 1) / disk.lSectorsPerTrack;
    const uint32_t lNumber = (lSector - 1) % disk.lSectorsPerTrack + 1;
    const uint32_t lSteps =
        lTrack > atx.lHeadTrack ? lTrack - atx.lHeadTrack : atx.lHeadTrack - lTrack;
    atx.lHeadTrack = lTrack;
    const uint64_t llSearch = pAtari->llClock + lSteps * kAtxStepCycles;
    const uint32_t lAngle = AtxDrive_AngleAt(atx, llSearch);

    // The next copy of the number with data to come under the head.
    const AtariAtxSector *pFound = nullptr;
    uint32_t lWait = 0;
    for (const AtariAtxSector &sector : disk.aTracks[lTrack].aSectors) {
        if (sector.cNumber != lNumber || (sector.cStatus & kAtxNotFound)) continue;
        const uint32_t l =
            (sector.usPosition + kAtxAnglesPerRevolution - lAngle) % kAtxAnglesPerRevolution;
        if (!pFound || l < lWait) {
            pFound = &sector;
            lWait = l;
        }
    }
    if (!pFound) {
        memset(pData, 0, lBytes);
        atx.cLastStatus = kAtxNotFound;
        pRead->llComplete = llSearch + AtxDrive_Cycles(atx, uint64_t(kAtxGiveUpRevolutions) *
                                                                kAtxAnglesPerRevolution);
    } else {
        const uint32_t lOnDisk = uint32_t(128) << pFound->cSizeCode;
        const uint32_t lLength = lOnDisk > disk.lSectorSize ? lOnDisk : disk.lSectorSize;
        const uint32_t lPass = lLength * (disk.bMfm ? kAtxMfmByteAngles : kAtxFmByteAngles);
        pRead->llComplete = llSearch + AtxDrive_Cycles(atx, uint64_t(lWait) + lPass);
        memcpy(pData, &disk.aData[pFound->lData], lBytes);
        if (pFound->lWeakFirst >= 0) {
            for (uint32_t i = uint32_t(pFound->lWeakFirst); i < lBytes; i++) {
                pData[i] = AtariRandomByte(pAtari);
            }
        }
        atx.cLastStatus = pFound->cStatus & kAtxReportedBits;
    }
    atx.bLastError = (atx.cLastStatus & kAtxErrorBits) != 0;
    pRead->bError = atx.bLastError;
    return true;
}

void AtxDrive_Status(const _6502_Context *pContext, uint8_t *pDrive, uint8_t *pController) {
    const AtariAtxDrive &atx = *pContext->pAtari->drive.pAtx;
    if (atx.bLastError) *pDrive |= kDriveLastFailed;
    *pController = uint8_t(*pController & ~atx.cLastStatus);
}
