// Save states (see save_state.h): the header, the section table, and the
// sections of the units that keep their state in the machine's record; the
// cartridge slot and D: write theirs in their own files (chips/cartridge.h,
// devices/disk_device.h), the drive hands over its plain record
// (chips/sio.h).
//
// A unit with state of its own adds one row to m_aSections: a tag, its save
// function, its read function (which reads the section into the staged
// state and checks it, changing nothing of the machine) and its apply
// function (which cannot fail). Sections are written, and must be read, in
// the table's order, so a read function may check against the sections
// before it. The sizes below stop the build when a record the state format
// covers grows: add the new field to its section, then the size.
#include "machine/save_state.h"

#include <cmath>
#include <cstring>
#include <memory>

#include "chips/atx_drive.h"
#include "chips/cartridge.h"
#include "chips/extended_memory.h"
#include "chips/gtia.h"
#include "chips/players.h"
#include "chips/pokey_sound.h"
#include "chips/registers.h"
#include "chips/sio.h"
#include "devices/disk_device.h"
#include "devices/drive_file.h"
#include "machine/atari.h"
#include "machine/state_io.h"
#include "media/input_file.h"
#include "media/output_file.h"
#include "media/safe_file.h"
#include "rom/builtin_rom.h"

namespace {

// The records a section covers field by field. A new field changes the
// size: write and read it in its section, bump kSaveStateVersion if the
// section's layout changes, then put the new size here.
// (The context's aQuietReads, aPlainReads and aLoggedWrites, 8 KiB each,
// follow the access table as its page flags do: the open sets them, a state
// needs none; its writeLog is empty between frames. The exact processor's
// fields between them are the EXCT section's.)
static_assert(sizeof(_6502_Context) == 344 + 3 * 8192 + 40 + sizeof(_6502_WriteLog),
              "the processor's context changed: see the CPU section");
// AtariState's description is no section's: the header's kind of machine
// stands for it. Of the drive's record (drive) the DISK section holds its
// state; the rest comes from the description and the machine, as does
// pDriveFile (the host's file, not the machine's) and pHarness (a test
// run's watch, detached before a save), pCassette (the recorder and its
// tape: a state does not hold the tape's place); a disk under the drive's head (pAtx,
// an ATX or PRO image) is not kept: a state resumes with its plain sectors.
// Its frame is the host's (where the pixels are): the PICT section saves the
// pixels themselves. The full machine's pia, pokey.pots and gtia.inputs are
// the CHIP section's (the scratch bytes of the PIA's reads and CONSOL's
// excepted).
static_assert(sizeof(AtariState) == 71424, "AtariState changed: see the MACH section");
static_assert(sizeof(PokeySoundState) == 34968,
              "the sound generator changed: see the SND section (lClock is not saved: the "
              "machine's standard gives it)");
static_assert(sizeof(AtariSerialBus) == 136, "the bus's record changed: see the BUS section");
static_assert(sizeof(SioDriveState) == 1056, "the drive's record changed: see the DISK section");
static_assert(sizeof(GtiaState) == 40,
              "GTIA's record changed: see the MACH (cConsolHack), PLAY and CHIP sections");
static_assert(sizeof(AtariExtendedMemory) == 16, "the banks' record changed: see the XMEM section");
static_assert(sizeof(AtariPiaState) == 7 && sizeof(AtariPotState) == 24 &&
                  sizeof(AtariGtiaInputState) == 4,
              "the whole chips' records changed: see the CHIP section");

// Eight characters without a terminating zero: compare them by length, not as a C string.
constexpr char kMagic[8] = {'K', 'O', 'R', 'V', 'E', 'X', 'S', 'T'};
constexpr uint32_t kRegisterBytes = 11;  // A X Y S N V B D I Z C
constexpr uint32_t kMemoryBytes = 65536;
// The drive can read at most a sector past the image's end (kSioBufferBytes
// less its framing): the state keeps the disk buffer that far.
constexpr uint32_t kDiskSlackBytes = kSioBufferBytes;

// Addresses whose access function belongs to a unit with a section of its
// own, which puts it back: the cartridge's control area and D:'s traps.
bool Atari_UnitOwnsAddress(uint32_t l) {
    // Atari_MapMatches skips these addresses, so a state may have a cartridge or D: mapped where
    // the running machine has none; the units' own apply functions settle them afterwards.
    return (l >= 0xD500 && l <= 0xD5FF) ||
           (l >= kDosTrapFirst && l < kDosTrapFirst + kDosTrapCount);
}

struct AtariStaged {
    uint32_t lVersion = 0;     // the state's format version
    uint32_t lSoundClock = 0;  // the running machine's sound clock (not saved: its standard's)
    // processor
    uint8_t aRegisters[kRegisterBytes] = {};
    uint16_t usPC = 0, usAddress = 0;
    uint64_t llCycle = 0, llStallCycle = 0;
    uint8_t cIrqPending = 0;
    // the exact processor's interrupt state
    uint8_t aExactFlags[6] = {};
    int64_t aExactClocks[4] = {};
    // machine record
    AtariState machine = {};
    uint8_t cConsolHack = 0;
    // memory
    std::vector<uint8_t> aMemory, aShadow, aKinds;
    // ROM images
    std::vector<uint8_t> aBasic, aOsC000, aSelfTest, aOsD800;
    std::vector<uint8_t> aPicture;
    // drive
    SioDriveState drive = {};
    std::vector<uint8_t> aDisk;
    // the full machine's bus: drives 2-4 (no disk, as in a state of before
    // version 3), what it serves
    AtariBusDrive aBusDrives[kAtariDrives - 1] = {};
    std::vector<uint8_t> aBusDisks[kAtariDrives - 1];
    uint8_t cBusUnit = 1, cBusFrameKind = 0;
    uint16_t ausFormatSectors[kAtariDrives] = {}, ausFormatBytes[kAtariDrives] = {};
    AtariCartridgeSaved cartridge;
    AtariDosDevice dos;
    // full machine
    std::unique_ptr<PokeySoundState> pSound;
    uint8_t cBankSlots = 0;    // the running machine's (the XMEM section must have as many)
    bool bWholeChips = false;  // the CHIP section was there (version 3 on)
    std::vector<uint8_t> aBanks;
    uint8_t cShownSlot = 0, cCpuSlot = 0;
    AtariPiaState pia = {};
    AtariPotState pots = {};
    AtariGtiaInputState gtiaInputs = {};
    std::unique_ptr<PokeySoundState> pStereoSound;  // a stereo machine's second chip
};

// --- processor ---------------------------------------------------------------

uint8_t *Atari_Register(_6502_Context *p, uint32_t i) {
    // Saving and applying both go through this list, so its order is the order of the bytes in the
    // file. Swapping two entries would load old states into the wrong registers without any check
    // failing. The index must be below kRegisterBytes.
    uint8_t *a[kRegisterBytes] = {&p->cA, &p->cX, &p->cY, &p->cS, &p->cN, &p->cV,
                                  &p->cB, &p->cD, &p->cI, &p->cZ, &p->cC};
    return a[i];
}

void Atari_SaveCpu(const _6502_Context *pContext, StateWriter &out) {
    // Atari_Register hands out writable pointers for the apply side; here they are just read, so
    // the const promise holds.
    _6502_Context *p = const_cast<_6502_Context *>(pContext);
    for (uint32_t i = 0; i < kRegisterBytes; i++) out.U8(*Atari_Register(p, i));
    out.U16(p->usPC);
    out.U16(p->usAddress);
    out.U64(p->llCycle);
    out.U64(p->llStallCycle);
    out.U8(p->cIrqPending);
}

// The values go straight into the staging and the failure flag is tested once at the end. Whether
// llCycle is plausible is left to Atari_ReadMachine, since the machine's clock has not been read
// yet.
bool Atari_ReadCpu(StateReader &in, AtariStaged *pStaged) {
    in.Bytes(pStaged->aRegisters, kRegisterBytes);
    pStaged->usPC = in.U16();
    pStaged->usAddress = in.U16();
    pStaged->llCycle = in.U64();
    pStaged->llStallCycle = in.U64();
    pStaged->cIrqPending = in.U8();
    return !in.bFailed;
}

void Atari_ApplyCpu(_6502_Context *pContext, const AtariStaged &staged) {
    for (uint32_t i = 0; i < kRegisterBytes; i++)
        *Atari_Register(pContext, i) = staged.aRegisters[i];
    pContext->usPC = staged.usPC;
    pContext->usAddress = staged.usAddress;
    pContext->llCycle = staged.llCycle;
    pContext->llStallCycle = staged.llStallCycle;
    // An exact context keeps its step's marker whatever the state says.
    pContext->cIrqPending = pContext->cExact ? 1 : staged.cIrqPending;
}

// The exact processor (EXCT): the jam, the interrupt latches and line, and
// their cycles in the processor's own count.
void Atari_SaveExact(const _6502_Context *p, StateWriter &out) {
    for (uint8_t c :
         {p->cJammed, p->cNmiLatched, p->cNmiDue, p->cIrqLines, p->cIrqDue, p->cExactSampledI})
        out.U8(c);
    for (int64_t ll : {p->llExactCycles, p->llExactSample, p->llNmiAt, p->llIrqAt})
        out.U64(uint64_t(ll));
}

bool Atari_ReadExact(StateReader &in, AtariStaged *pStaged) {
    in.Bytes(pStaged->aExactFlags, sizeof(pStaged->aExactFlags));
    for (int64_t &ll : pStaged->aExactClocks) ll = int64_t(in.U64());
    return !in.bFailed;
}

void Atari_ApplyExact(_6502_Context *p, const AtariStaged &staged) {
    const uint8_t *a = staged.aExactFlags;
    p->cJammed = a[0], p->cNmiLatched = a[1], p->cNmiDue = a[2];
    p->cIrqLines = a[3], p->cIrqDue = a[4], p->cExactSampledI = a[5];
    p->llExactCycles = staged.aExactClocks[0];
    p->llExactSample = staged.aExactClocks[1];
    p->llNmiAt = staged.aExactClocks[2];
    p->llIrqAt = staged.aExactClocks[3];
}

// --- the machine record --------------------------------------------------------

// The timed-event slots (llEventCycle is their minimum, recomputed).
constexpr uint32_t kEventSlots = 8;

// The event slots in the order a state holds them.
uint64_t *Atari_EventSlot(AtariState *p, uint32_t i) {
    uint64_t *const aSlots[kEventSlots] = {
        &p->llDliCycle,
        &p->antic.llPlayerDmaCycle,
        &p->llSerialOutputNeededCycle,
        &p->llSerialOutputDoneCycle,
        &p->llSerialInputReadyCycle,
        &p->llTimer1Cycle,
        &p->llTimer2Cycle,
        &p->llTimer4Cycle,
    };
    return aSlots[i];
}

void Atari_SaveMachine(const _6502_Context *pContext, StateWriter &out) {
    const AtariState *p = pContext->pAtari;
    out.U64(p->llClock);
    for (uint32_t i = 0; i < kEventSlots; i++)
        out.U64(*Atari_EventSlot(const_cast<AtariState *>(p), i));
    out.U32(p->lScanline);
    out.U16(p->usDisplayListAddress);
    out.U16(p->usScanAddress);
    out.U8(p->cPortADirection);
    out.U8(p->cPortBDirection);
    out.U32(p->lKeysDown);
    out.U32(p->lDiskImageSize);
    out.U16(p->basic.usFirst);
    out.U64(p->pokey.llRandomState);
    out.U8(p->gtia.cConsolHack);
    // Added after the first states were written: a state without them has
    // one bank of BASIC, shown.
    out.U8(p->basic.cBanks);
    out.U8(p->basic.cBank);
}

bool Atari_ReadMachine(StateReader &in, AtariStaged *pStaged) {
    AtariState &m = pStaged->machine;
    m.llClock = in.U64();
    for (uint32_t i = 0; i < kEventSlots; i++) *Atari_EventSlot(&m, i) = in.U64();
    m.lScanline = in.U32();
    m.usDisplayListAddress = in.U16();
    m.usScanAddress = in.U16();
    m.cPortADirection = in.U8();
    m.cPortBDirection = in.U8();
    m.lKeysDown = in.U32();
    m.lDiskImageSize = in.U32();
    m.basic.usFirst = in.U16();
    m.pokey.llRandomState = in.U64();
    pStaged->cConsolHack = in.U8();
    m.basic.cBanks = 1;
    m.basic.cBank = 0;
    if (in.lPos < in.lSize) {
        m.basic.cBanks = in.U8();
        m.basic.cBank = in.U8();
    }
    const bool bBanksOk = (m.basic.cBanks == 1 || (m.basic.cBanks == kBuiltinBasicBanks &&
                                                   m.basic.usFirst == kBasicFirst)) &&
                          m.basic.cBank < m.basic.cBanks;
    // The processor's clock stays within a frame of the machine's (it may
    // run ahead by an instruction, or be stalled to a line's end).
    const auto Near = [&](uint64_t ll) {
        return ll + kCyclesPerFrame >= m.llClock && ll <= m.llClock + kCyclesPerFrame;
    };
    return !in.bFailed && bBanksOk && m.lScanline <= kPalLinesPerFrame &&
           m.lDiskImageSize <= kDiskImageBytes &&
           (m.basic.usFirst == kBasicFirst || m.basic.usFirst == 0x8000) &&
           Near(pStaged->llCycle) && pStaged->llStallCycle <= m.llClock + kCyclesPerFrame;
}

void Atari_ApplyMachine(_6502_Context *pContext, const AtariStaged &staged) {
    AtariState *p = pContext->pAtari;
    const AtariState &m = staged.machine;
    p->llClock = m.llClock;
    for (uint32_t i = 0; i < kEventSlots; i++)
        *Atari_EventSlot(p, i) = *Atari_EventSlot(const_cast<AtariState *>(&m), i);
    p->lScanline = m.lScanline;
    p->usDisplayListAddress = m.usDisplayListAddress;
    p->usScanAddress = m.usScanAddress;
    p->cPortADirection = m.cPortADirection;
    p->cPortBDirection = m.cPortBDirection;
    p->lKeysDown = m.lKeysDown;
    p->lDiskImageSize = m.lDiskImageSize;
    p->basic.usFirst = m.basic.usFirst;
    p->basic.cBanks = m.basic.cBanks;
    p->basic.cBank = m.basic.cBank;
    p->pokey.llRandomState = m.pokey.llRandomState;
    p->gtia.cConsolHack = staged.cConsolHack;
    AtariTimedEventUpdate(pContext);
}

// --- memory and its map ----------------------------------------------------------

// The map as runs of one access kind: start, length, kind.
void Atari_SaveMemory(const _6502_Context *pContext, StateWriter &out) {
    out.Bytes(pContext->pMemory, kMemoryBytes);
    out.Bytes(pContext->pWriteShadow, kMemoryBytes);
    std::vector<uint32_t> aRuns;
    // The address is 32 bits wide because the end of the last run, 65536, does not fit into 16
    // bits; a 16-bit counter would wrap to 0 and never end the loop.
    for (uint32_t l = 0; l < kMemoryBytes;) {
        const uint8_t cKind = _6502_AccessKind(pContext, uint16_t(l));
        // Each run is stretched as far as the kind stays the same, so neighbouring runs differ and
        // the whole map is covered without gaps. A map of one kind would be the single run 0,
        // 65536.
        uint32_t lEnd = l + 1;
        while (lEnd < kMemoryBytes && _6502_AccessKind(pContext, uint16_t(lEnd)) == cKind) lEnd++;
        aRuns.push_back(l);
        aRuns.push_back(lEnd - l);
        aRuns.push_back(cKind);
        l = lEnd;
    }
    // Three numbers were pushed per run, so 15 entries are written as a count of 5 followed by the
    // 15 values.
    out.U32(uint32_t(aRuns.size() / 3));
    for (uint32_t l : aRuns) out.U32(l);
}

bool Atari_ReadMemory(StateReader &in, AtariStaged *pStaged) {
    pStaged->aMemory.resize(kMemoryBytes);
    pStaged->aShadow.resize(kMemoryBytes);
    in.Bytes(pStaged->aMemory.data(), kMemoryBytes);
    in.Bytes(pStaged->aShadow.data(), kMemoryBytes);
    const uint32_t lRuns = in.U32();
    // A run covers at least one address, so more runs than addresses cannot be right; the limit
    // also bounds the loop below.
    if (in.bFailed || lRuns > kMemoryBytes) return false;
    pStaged->aKinds.assign(kMemoryBytes, 0);
    uint32_t lNext = 0;
    for (uint32_t i = 0; i < lRuns; i++) {
        const uint32_t lStart = in.U32(), lLength = in.U32(), lKind = in.U32();
        // Each run must start where the one before ended. As lStart equals lNext by then, and
        // lNext is at most 65536, the subtraction cannot wrap; a run after a full map fails
        // because no length above 0 is left.
        if (in.bFailed || lStart != lNext || lLength == 0 || lLength > kMemoryBytes - lStart ||
            lKind > k6502AccessOther)
            return false;
        // The kind was limited above, so it fits the single byte that memset stores.
        memset(&pStaged->aKinds[lStart], int(lKind), lLength);
        lNext = lStart + lLength;
    }
    // The runs must reach the end exactly; a shorter list would leave the remaining addresses with
    // kind 0, which nobody saved.
    return lNext == kMemoryBytes;
}

// Chip registers are where the running machine has them (the same kind of
// machine has the same ones); only RAM and ROM are set from the state.
bool Atari_MapMatches(const _6502_Context *pContext, const AtariStaged &staged) {
    for (uint32_t l = 0; l < kMemoryBytes; l++) {
        if (Atari_UnitOwnsAddress(l)) continue;
        // Before version 3 the full machine's chips had no mirrors: its
        // pages are the running machine's (Atari_ApplyChips).
        if (staged.lVersion < 3 && l >= kIoFirst && l <= kDMACTL + 0xFF) continue;
        // The banks' window is mapped by their section (XMEM).
        if (staged.cBankSlots && l >= kExtendedWindowFirst && l <= kExtendedWindowLast) continue;
        const bool bSavedOther = staged.aKinds[l] == k6502AccessOther;
        if (bSavedOther != (_6502_AccessKind(pContext, uint16_t(l)) == k6502AccessOther))
            return false;
    }
    return true;
}

// ROM over the run, but not over a chip register within it (an older
// state's run over a page the running machine mirrors its chips over).
void Atari_SetRomAround(_6502_Context *pContext, uint32_t lFirst, uint32_t lLast) {
    for (uint32_t l = lFirst; l <= lLast;) {
        uint32_t lEnd = l;
        while (lEnd <= lLast && _6502_AccessKind(pContext, uint16_t(lEnd)) != k6502AccessOther)
            lEnd++;
        if (lEnd > l) _6502_SetRom(pContext, uint16_t(l), uint16_t(lEnd - 1));
        while (lEnd <= lLast && _6502_AccessKind(pContext, uint16_t(lEnd)) == k6502AccessOther)
            lEnd++;
        l = lEnd;
    }
}

void Atari_ApplyMemory(_6502_Context *pContext, const AtariStaged &staged) {
    memcpy(pContext->pMemory, staged.aMemory.data(), kMemoryBytes);
    memcpy(pContext->pWriteShadow, staged.aShadow.data(), kMemoryBytes);
    for (uint32_t l = 0; l < kMemoryBytes;) {
        const uint8_t cKind = staged.aKinds[l];
        uint32_t lEnd = l + 1;
        while (lEnd < kMemoryBytes && staged.aKinds[lEnd] == cKind) lEnd++;
        if (cKind == k6502AccessRam) _6502_SetRam(pContext, uint16_t(l), uint16_t(lEnd - 1));
        if (cKind == k6502AccessRom) Atari_SetRomAround(pContext, l, lEnd - 1);
        l = lEnd;
    }
    // Between frames no page is watched (the fast frame watches within a line).
    for (uint8_t &cFlags : pContext->aPageFlags) cFlags &= uint8_t(~k6502PageWatched);
}

// --- ROM images and the picture -----------------------------------------------------

struct AtariRomPart {
    // Pairs a buffer of the machine with its staged copy and their common size. Pointers to
    // members let one table serve saving, reading and applying.
    uint8_t *AtariState::*pBuffer;
    std::vector<uint8_t> AtariStaged::*pStaged;
    uint32_t lBytes;
};

// The images lie in the file in this order with no lengths or tags between them, so changing a row
// or its size changes the section's layout.
constexpr AtariRomPart m_aRomParts[] = {
    {&AtariState::pBasicRom, &AtariStaged::aBasic, kBasicRomBufferBytes},
    {&AtariState::pOsRomC000, &AtariStaged::aOsC000, kOsRomC000Bytes},
    {&AtariState::pSelfTestRom, &AtariStaged::aSelfTest, kSelfTestRomBytes},
    {&AtariState::pOsRomD800, &AtariStaged::aOsD800, kOsRomD800Bytes},
};

void Atari_SaveRoms(const _6502_Context *pContext, StateWriter &out) {
    for (const AtariRomPart &part : m_aRomParts)
        out.Bytes(pContext->pAtari->*part.pBuffer, part.lBytes);
}

bool Atari_ReadRoms(StateReader &in, AtariStaged *pStaged) {
    for (const AtariRomPart &part : m_aRomParts) {
        std::vector<uint8_t> &a = pStaged->*part.pStaged;
        // The vector gets its full size before the read, which writes through the raw pointer, and
        // Atari_ApplyRoms later copies the same number of bytes out of it.
        a.resize(part.lBytes);
        in.Bytes(a.data(), part.lBytes);
    }
    return !in.bFailed;
}

void Atari_ApplyRoms(_6502_Context *pContext, const AtariStaged &staged) {
    for (const AtariRomPart &part : m_aRomParts)
        memcpy(pContext->pAtari->*part.pBuffer, (staged.*part.pStaged).data(), part.lBytes);
}

void Atari_SavePicture(const _6502_Context *pContext, StateWriter &out) {
    AtariState *pAtari = pContext->pAtari;
    const AtariFrameBuffer &frame = pAtari->frame;
    if (frame.pLock) frame.pLock(pAtari);
    for (uint32_t y = 0; y < kSurfaceHeight; y++)
        out.Bytes(frame.pPixels + size_t(y) * frame.lPitch, kSurfaceWidth);
    if (frame.pUnlock) frame.pUnlock(pAtari);
}

bool Atari_ReadPicture(StateReader &in, AtariStaged *pStaged) {
    pStaged->aPicture.resize(size_t(kSurfaceWidth) * kSurfaceHeight);
    in.Bytes(pStaged->aPicture.data(), pStaged->aPicture.size());
    return !in.bFailed;
}

void Atari_ApplyPicture(_6502_Context *pContext, const AtariStaged &staged) {
    AtariState *pAtari = pContext->pAtari;
    const AtariFrameBuffer &frame = pAtari->frame;
    if (frame.pLock) frame.pLock(pAtari);
    for (uint32_t y = 0; y < kSurfaceHeight; y++)
        memcpy(frame.pPixels + size_t(y) * frame.lPitch,
               &staged.aPicture[size_t(y) * kSurfaceWidth], kSurfaceWidth);
    if (frame.pUnlock) frame.pUnlock(pAtari);
}

// --- the drive and its disk -------------------------------------------------------

uint32_t Atari_DiskBytesKept(uint32_t lImageSize) {
    // Added in 64 bits so that the sum cannot wrap, then cut to the buffer's size. An empty drive
    // with image size 0 still keeps kDiskSlackBytes. Saving and reading both use this function, so
    // they agree on the length.
    const uint64_t ll = uint64_t(lImageSize) + kDiskSlackBytes;
    return ll > kDiskImageBytes ? kDiskImageBytes : uint32_t(ll);
}

void Atari_SaveDisk(const _6502_Context *pContext, StateWriter &out) {
    SioDriveState drive;
    Sio_GetState(pContext, &drive);
    out.Bytes(drive.aBuffer, kSioBufferBytes);
    out.U16(drive.usOutIndex);
    out.U16(drive.usInIndex);
    out.U16(drive.usInSize);
    out.U16(drive.usDataIndex);
    out.U16(drive.usDataSize);
    out.U32(drive.lDataOffset);
    out.Bool(drive.bWriteProtected);
    out.U64(drive.llLastActivity);
    const AtariState *pAtari = pContext->pAtari;
    out.Block(pAtari->pDiskImage, Atari_DiskBytesKept(pAtari->lDiskImageSize));
}

bool Atari_ReadDisk(StateReader &in, AtariStaged *pStaged) {
    SioDriveState &drive = pStaged->drive;
    in.Bytes(drive.aBuffer, kSioBufferBytes);
    drive.usOutIndex = in.U16();
    drive.usInIndex = in.U16();
    drive.usInSize = in.U16();
    drive.usDataIndex = in.U16();
    drive.usDataSize = in.U16();
    drive.lDataOffset = in.U32();
    drive.bWriteProtected = in.Bool();
    drive.llLastActivity = in.U64();
    in.Block(&pStaged->aDisk, kDiskImageBytes);
    // The length must be the one that follows from the image size in the MACH section, which has
    // been read by now. Otherwise the drive could later read bytes that the state never supplied.
    return !in.bFailed && Sio_StateValid(drive) &&
           pStaged->aDisk.size() == Atari_DiskBytesKept(pStaged->machine.lDiskImageSize);
}

void Atari_ApplyDisk(_6502_Context *pContext, const AtariStaged &staged) {
    // What the disk in the drive owes its file goes there first; the resumed
    // disk has no file of its own (its writes stay in the machine).
    AtariDriveFile_Detach(pContext);
    AtxDrive_Insert(pContext, nullptr);  // a state holds the plain sectors only
    AtariState *pAtari = pContext->pAtari;
    memcpy(pAtari->pDiskImage, staged.aDisk.data(), staged.aDisk.size());
    memset(pAtari->pDiskImage + staged.aDisk.size(), 0, kDiskImageBytes - staged.aDisk.size());
    Sio_SetState(pContext, staged.drive);
}

// --- the full machine's bus: drives 2-4 -------------------------------------------------
// Which drives are there, their write protection and disks by content, the
// drive being served and each drive's density for its next format. The
// printer's file is the host's, never the state's.

void Atari_SaveBus(const _6502_Context *pContext, StateWriter &out) {
    const AtariSerialBus *pBus = pContext->pAtari->pBus;
    for (const AtariBusDrive &drive : pBus->aDrives) {
        out.Bool(drive.bPresent);
        out.Bool(drive.bWriteProtected);
        out.U32(drive.lImageSize);
        out.Block(drive.pImage, Atari_DiskBytesKept(drive.lImageSize));
    }
    out.U8(pBus->cUnit);
    out.U8(pBus->cFrameKind);
    for (uint32_t i = 0; i < kAtariDrives; i++) {
        out.U16(pBus->ausFormatSectors[i]);
        out.U16(pBus->ausFormatBytes[i]);
    }
}

bool Atari_ReadBus(StateReader &in, AtariStaged *pStaged) {
    for (uint32_t i = 0; i < kAtariDrives - 1; i++) {
        AtariBusDrive &drive = pStaged->aBusDrives[i];
        drive.bPresent = in.Bool();
        drive.bWriteProtected = in.Bool();
        drive.lImageSize = in.U32();
        in.Block(&pStaged->aBusDisks[i], kDiskImageBytes);
        if (in.bFailed || drive.lImageSize > kDiskImageBytes ||
            pStaged->aBusDisks[i].size() != Atari_DiskBytesKept(drive.lImageSize))
            return false;
    }
    pStaged->cBusUnit = in.U8();
    pStaged->cBusFrameKind = in.U8();
    for (uint32_t i = 0; i < kAtariDrives; i++) {
        pStaged->ausFormatSectors[i] = in.U16();
        pStaged->ausFormatBytes[i] = in.U16();
        const uint16_t usBytes = pStaged->ausFormatBytes[i];
        if (pStaged->ausFormatSectors[i] == 0 ? usBytes != 0 : (usBytes != 128 && usBytes != 256))
            return false;
    }
    // A data frame under way (the DISK section's) goes to a drive (1-4), or
    // as a record to the printer (0).
    const bool bAwaited = pStaged->drive.usDataSize != 0;
    const bool bKind = pStaged->cBusFrameKind <= 2 && pStaged->cBusUnit <= kAtariDrives &&
                       (!bAwaited || (pStaged->cBusFrameKind == 2) == (pStaged->cBusUnit == 0));
    return !in.bFailed && bKind;
}

void Atari_ApplyBus(_6502_Context *pContext, const AtariStaged &staged) {
    AtariSerialBus *pBus = pContext->pAtari->pBus;
    for (uint32_t i = 0; i < kAtariDrives - 1; i++) {
        // What the disk owes its file goes there first; the resumed disk
        // has no file of its own.
        AtariDriveFile_Detach(pContext, i + 2);
        AtariBusDrive &drive = pBus->aDrives[i];
        const std::vector<uint8_t> &aDisk = staged.aBusDisks[i];
        if (!aDisk.empty()) memcpy(drive.pImage, aDisk.data(), aDisk.size());
        memset(drive.pImage + aDisk.size(), 0, kDiskImageBytes - aDisk.size());
        // A state of before version 3 has no drives 2-4: empty, protected.
        drive.bPresent = staged.aBusDrives[i].bPresent;
        drive.bWriteProtected = staged.aBusDrives[i].bWriteProtected || !drive.bPresent;
        drive.lImageSize = staged.aBusDrives[i].lImageSize;
    }
    pBus->cUnit = staged.cBusUnit;
    pBus->cFrameKind = staged.cBusFrameKind;
    memcpy(pBus->ausFormatSectors, staged.ausFormatSectors, sizeof pBus->ausFormatSectors);
    memcpy(pBus->ausFormatBytes, staged.ausFormatBytes, sizeof pBus->ausFormatBytes);
}

// --- the cartridge slot and D: --------------------------------------------------------

bool Atari_ReadCartridge(StateReader &in, AtariStaged *pStaged) {
    return Cartridge_ReadState(in, pStaged->machine.basic.usFirst, &pStaged->cartridge);
}

void Atari_ApplyCartridge(_6502_Context *pContext, const AtariStaged &staged) {
    Cartridge_RestoreState(pContext, staged.cartridge);
}

bool Atari_ReadDos(StateReader &in, AtariStaged *pStaged) {
    return AtariDos_ReadState(in, pStaged->lVersion, &pStaged->dos);
}

void Atari_ApplyDos(_6502_Context *pContext, const AtariStaged &staged) {
    AtariDos_RestoreState(pContext, staged.dos);
}

// --- the full machine: sound and players -------------------------------------------------

// The sound generator's ranges (chips/pokey_sound.h): the summed level is
// at most four volumes of 15 and the speaker; a channel's next pulse is at
// most a 16-bit pair's longest period on the 15 kHz clock away; a level
// changes at most twice a cycle (a register write and the pulses of one
// cycle), each change of ripple at most 2 (the band-limited step against
// the plain one), over a window of kPokeyBlepTaps samples at the lowest rate.
constexpr int32_t kSoundLoudest = kPokeySpeakerLevel + 4 * 15;
constexpr uint64_t kSoundLongestWait = 65536ull * kCyclesPerLine;  // 15 kHz: a tick a line
constexpr uint8_t kSoundSpeakerBit = 0x08;
// Machine cycles in one sample at the lowest rate, rounded up.
constexpr uint32_t kSoundFastestClock = AtariPacedClock(AtariVideoStandard::kNtsc);
static_assert(kSoundFastestClock >= kPokeySoundClock);
constexpr uint32_t kSoundCyclesPerSlowestSample = kSoundFastestClock / kPokeyMinRate + 1;
constexpr float kSoundLargestRipple =
    2.0f * 2 * kSoundLoudest * kPokeyBlepTaps * float(kSoundCyclesPerSlowestSample);

void Atari_SaveGenerator(const PokeySoundState &s, StateWriter &out) {
    out.U64(s.llCycle);
    out.U64(s.llClockOrigin);
    for (const PokeyChannel &c : s.aChannel) {
        out.U64(c.llNext);
        out.U8(c.cAudf);
        out.U8(c.cAudc);
        out.U8(c.cOutput);
    }
    out.U8(s.cAudctl);
    out.U8(s.cSkctl);
    out.U8(s.cSpeaker);
    out.Bytes(s.aHighPassLatch, sizeof s.aHighPassLatch);
    out.U8(s.cQuietMask);
    out.Bool(s.bEveryPulse);
    out.I32(s.lLevel);
    out.U32(s.lRate);
    out.U64(s.llSampleOrigin);
    out.U64(s.llFinal);
    out.U64(s.llDeltaBase);
    out.I32(s.lIntegrator);
    out.U64(s.llRead);
    out.U64(s.llDropped);
    for (int32_t l : s.aStep) out.I32(l);
    for (float f : s.aResidual) out.F32(f);
    for (int16_t s16 : s.aOutput) out.U16(uint16_t(s16));
}

bool Atari_ReadGenerator(StateReader &in, uint32_t lSoundClock, uint64_t llClock,
                         std::unique_ptr<PokeySoundState> *ppSound) {
    *ppSound = std::make_unique<PokeySoundState>();
    PokeySoundState &s = **ppSound;
    s.llCycle = in.U64();
    s.llClockOrigin = in.U64();
    for (PokeyChannel &c : s.aChannel) {
        c.llNext = in.U64();
        c.cAudf = in.U8();
        c.cAudc = in.U8();
        c.cOutput = in.U8();
        if (c.cOutput > 1) return false;
        if (c.llNext != kPokeyNever &&
            (c.llNext < s.llCycle || c.llNext - s.llCycle > kSoundLongestWait))
            return false;
    }
    s.cAudctl = in.U8();
    s.cSkctl = in.U8();
    s.cSpeaker = in.U8();
    in.Bytes(s.aHighPassLatch, sizeof s.aHighPassLatch);
    s.cQuietMask = in.U8();
    s.bEveryPulse = in.Bool();
    s.lLevel = in.I32();
    s.lRate = in.U32();
    s.llSampleOrigin = in.U64();
    s.llFinal = in.U64();
    s.llDeltaBase = in.U64();
    s.lIntegrator = in.I32();
    s.llRead = in.U64();
    s.llDropped = in.U64();
    for (int32_t &l : s.aStep) l = in.I32();
    for (float &f : s.aResidual) f = in.F32();
    for (int16_t &s16 : s.aOutput) s16 = int16_t(in.U16());
    if (in.bFailed) return false;
    // The generator has caught up to the frame's end; its output windows
    // lie where its own steps keep them.
    if (s.llCycle != llClock || s.llClockOrigin > s.llCycle || s.llSampleOrigin > s.llCycle)
        return false;
    if (s.lRate < kPokeyMinRate || s.lRate > kPokeyMaxRate || s.lLevel < 0 ||
        s.lLevel > kSoundLoudest)
        return false;
    // CONSOL's speaker bit as written, the latches' copies of an output
    // bit, a mask of the four channels (none when every pulse is taken).
    if ((s.cSpeaker & ~kSoundSpeakerBit) || s.aHighPassLatch[0] > 1 || s.aHighPassLatch[1] > 1 ||
        s.cQuietMask > 0x0F || (s.bEveryPulse && s.cQuietMask))
        return false;
    // The pending steps are the level's changes, sample by sample: from the
    // last final sample's level they run through levels the channels can
    // sum to, and end at the level now. Their ripple is finite and no larger
    // than every step of its window at its largest (so no sample overflows).
    int64_t llLevel = s.lIntegrator;
    if (llLevel < 0 || llLevel > kSoundLoudest) return false;
    for (int32_t lStep : s.aStep) {
        llLevel += lStep;
        if (llLevel < 0 || llLevel > kSoundLoudest) return false;
    }
    if (llLevel != s.lLevel) return false;
    for (float f : s.aResidual)
        if (!(std::fabs(f) <= kSoundLargestRipple)) return false;
    if (s.llDeltaBase > s.llFinal ||
        s.llFinal - s.llDeltaBase + kPokeyBlepTaps > kPokeyDeltaSamples)
        return false;
    if (s.llRead > s.llFinal || s.llFinal - s.llRead > kPokeyOutputSamples) return false;
    // Exactly the samples due at the clock are final (every catch-up makes
    // them so, and nothing makes later ones final).
    const uint64_t llSpan = s.llCycle - s.llSampleOrigin;
    if (llSpan > (~uint64_t(0)) / s.lRate) return false;
    return s.llFinal == llSpan * s.lRate / lSoundClock;
}

void Atari_ApplyGenerator(const PokeySoundState &staged, uint32_t lSoundClock,
                          PokeySoundState *pSound) {
    *pSound = staged;
    pSound->lClock = lSoundClock;
}

// The first POKEY's generator (SND) and a stereo machine's second (SND2).
void Atari_SaveSound(const _6502_Context *pContext, StateWriter &out) {
    Atari_SaveGenerator(pContext->pAtari->pokey.sound, out);
}

bool Atari_ReadSound(StateReader &in, AtariStaged *pStaged) {
    return Atari_ReadGenerator(in, pStaged->lSoundClock, pStaged->machine.llClock,
                               &pStaged->pSound);
}

void Atari_ApplySound(_6502_Context *pContext, const AtariStaged &staged) {
    Atari_ApplyGenerator(*staged.pSound, staged.lSoundClock, &pContext->pAtari->pokey.sound);
}

void Atari_SaveStereoSound(const _6502_Context *pContext, StateWriter &out) {
    Atari_SaveGenerator(pContext->pAtari->pokey.stereoSound, out);
}

bool Atari_ReadStereoSound(StateReader &in, AtariStaged *pStaged) {
    return Atari_ReadGenerator(in, pStaged->lSoundClock, pStaged->machine.llClock,
                               &pStaged->pStereoSound);
}

void Atari_ApplyStereoSound(_6502_Context *pContext, const AtariStaged &staged) {
    Atari_ApplyGenerator(*staged.pStereoSound, staged.lSoundClock,
                         &pContext->pAtari->pokey.stereoSound);
}

bool Atari_HasExact(const AtariDescription &description) { return description.bExactProcessor; }

bool Atari_HasBus(const AtariDescription &description) { return description.bWritableDrive; }

bool Atari_HasStereo(const AtariDescription &description) { return description.cPokeys > 1; }

void Atari_SavePlayers(const _6502_Context *pContext, StateWriter &out) {
    const GtiaState &p = pContext->pAtari->gtia;
    out.U64(p.llComposedLineStart);
    out.U32(p.lComposedX);
}

// What the composition of a line (chips/players.cpp) holds while the
// machine runs: nothing yet (both 0, as the machine starts), or a line's
// start (a machine clock of 8 modulo 114, as every line starts, before the
// clock) with how far it is composed: from the first visible pixel (68) on
// a new line up to the end of the cycle of a GTIA access, 36 + 4c for the
// line's cycles c = 8 ... 113, the missile slot's 444 among them. So 68 ...
// 488 in steps of 4: past the surface's 456, because a catch-up counts to the
// end of its cycle and the composition itself stops at the last visible
// pixel (kEndObjectPixel); a value up to the limit never reaches a buffer.
constexpr uint32_t kPlayersFirstComposedX = kFirstObjectPixel;
constexpr uint32_t kPlayersLastComposedX = kFirstCyclePixel + 4 * kCyclesPerLine;  // 488
constexpr uint64_t kPlayersLineOrigin = 8;  // machine/atari.h: lines start at 8 modulo 114

bool Atari_ReadPlayers(StateReader &in, AtariStaged *pStaged) {
    GtiaState &p = pStaged->machine.gtia;
    p.llComposedLineStart = in.U64();
    p.lComposedX = in.U32();
    if (in.bFailed) return false;
    if (p.llComposedLineStart == 0) return p.lComposedX == 0;
    return p.llComposedLineStart >= kPlayersLineOrigin &&
           (p.llComposedLineStart - kPlayersLineOrigin) % kCyclesPerLine == 0 &&
           p.llComposedLineStart < pStaged->machine.llClock &&
           p.lComposedX >= kPlayersFirstComposedX && p.lComposedX <= kPlayersLastComposedX &&
           p.lComposedX % 4 == 0;
}

void Atari_ApplyPlayers(_6502_Context *pContext, const AtariStaged &staged) {
    GtiaState &p = pContext->pAtari->gtia;
    p.llComposedLineStart = staged.machine.gtia.llComposedLineStart;
    p.lComposedX = staged.machine.gtia.lComposedX;
}

// --- the whole chips (the full machine's PIA, pots, triggers and CONSOL) --------

void Atari_SaveChips(const _6502_Context *pContext, StateWriter &out) {
    const AtariState *p = pContext->pAtari;
    out.U8(p->pia.cPortBOutput);
    out.U8(p->pia.aIrqFlags[0]);
    out.U8(p->pia.aIrqFlags[1]);
    out.U64(p->pokey.pots.llCountedTo);
    out.U8(p->pokey.pots.cCount);
    out.Bytes(p->pokey.pots.aPosition, sizeof p->pokey.pots.aPosition);
    out.U8(p->gtia.inputs.aTriggerPins[0]);
    out.U8(p->gtia.inputs.aTriggerPins[1]);
    out.U8(p->gtia.inputs.cOptionFrames);
}

bool Atari_ReadChips(StateReader &in, AtariStaged *pStaged) {
    pStaged->bWholeChips = true;
    AtariPiaState &pia = pStaged->pia;
    pia.cPortBOutput = in.U8();
    pia.aIrqFlags[0] = in.U8();
    pia.aIrqFlags[1] = in.U8();
    AtariPotState &pots = pStaged->pots;
    pots.llCountedTo = in.U64();
    pots.cCount = in.U8();
    in.Bytes(pots.aPosition, sizeof pots.aPosition);
    AtariGtiaInputState &inputs = pStaged->gtiaInputs;
    inputs.aTriggerPins[0] = in.U8();
    inputs.aTriggerPins[1] = in.U8();
    inputs.cOptionFrames = in.U8();
    bool bOk = !in.bFailed && (pia.aIrqFlags[0] & 0x7F) == 0 && (pia.aIrqFlags[1] & 0x7F) == 0 &&
               pots.cCount <= 228 && pots.llCountedTo <= pStaged->machine.llClock &&
               inputs.aTriggerPins[0] <= 1 && inputs.aTriggerPins[1] <= 1 &&
               inputs.cOptionFrames <= kGtiaOptionFrames;
    for (uint8_t cPosition : pots.aPosition)
        bOk &= cPosition <= 228 || cPosition == kAtariPotUnplugged;
    return bOk;
}

// A state from before the section (an older build's full machine, whose PIA
// stored its bytes as written) resumes with the latch it wrote, no flags, the
// pot scan over and every pot unplugged, the buttons as the triggers read.
void Atari_ApplyChips(_6502_Context *pContext, const AtariStaged &staged) {
    AtariState *p = pContext->pAtari;
    if (staged.bWholeChips) {
        p->pia.cPortBOutput = staged.pia.cPortBOutput;
        p->pia.aIrqFlags[0] = staged.pia.aIrqFlags[0];
        p->pia.aIrqFlags[1] = staged.pia.aIrqFlags[1];
        p->pokey.pots = staged.pots;
        p->gtia.inputs = staged.gtiaInputs;
        return;
    }
    p->pia = AtariPiaState{};
    p->pia.cPortBOutput = staged.aShadow[kPORTB];
    p->pokey.pots.llCountedTo = staged.machine.llClock;
    p->pokey.pots.cCount = 228;
    for (uint8_t &cPosition : p->pokey.pots.aPosition) cPosition = kAtariPotUnplugged;
    p->gtia.inputs = AtariGtiaInputState{};
    p->gtia.inputs.aTriggerPins[0] = staged.aMemory[kTRIG0];
    p->gtia.inputs.aTriggerPins[1] = staged.aMemory[kTRIG1];
    AtariInstallMirrors(pContext);
}

// --- the banks beyond 64 KiB ----------------------------------------------------

void Atari_SaveBanks(const _6502_Context *pContext, StateWriter &out) {
    const AtariExtendedMemory &xmem = pContext->pAtari->xmem;
    out.U8(xmem.cSlots);
    out.U8(xmem.cShownSlot);
    out.U8(xmem.cCpuSlot);
    out.Bytes(xmem.pBanks, size_t(xmem.cSlots) * kExtendedBankBytes);
}

bool Atari_ReadBanks(StateReader &in, AtariStaged *pStaged) {
    const uint8_t cSlots = in.U8();
    pStaged->cShownSlot = in.U8();
    pStaged->cCpuSlot = in.U8();
    if (in.bFailed || cSlots != pStaged->cBankSlots || pStaged->cShownSlot >= cSlots ||
        pStaged->cCpuSlot >= cSlots)
        return false;
    pStaged->aBanks.resize(size_t(cSlots) * kExtendedBankBytes);
    in.Bytes(pStaged->aBanks.data(), pStaged->aBanks.size());
    return !in.bFailed;
}

// After the memory: the processor's window mapped for its slot (the
// self-test ROM, where the memory section put it in, left there).
// A state from before the section (no machine had banks then) resumes with
// them cleared, main memory's shown.
void Atari_ApplyBanks(_6502_Context *pContext, const AtariStaged &staged) {
    AtariExtendedMemory &xmem = pContext->pAtari->xmem;
    if (staged.aBanks.empty()) {
        memset(xmem.pBanks, 0, size_t(xmem.cSlots) * kExtendedBankBytes);
    } else {
        memcpy(xmem.pBanks, staged.aBanks.data(), staged.aBanks.size());
    }
    xmem.cShownSlot = staged.cShownSlot;
    xmem.cCpuSlot = staged.cCpuSlot;
    if (_6502_AccessKind(pContext, kSelfTestFirst) == k6502AccessRom) {
        ExtendedMemory_MapCpu(pContext, kExtendedWindowFirst, kSelfTestFirst - 1);
        ExtendedMemory_MapCpu(pContext, kSelfTestLast + 1, kExtendedWindowLast);
    } else {
        ExtendedMemory_MapCpu(pContext, kExtendedWindowFirst, kExtendedWindowLast);
    }
}

bool Atari_HasSound(const AtariDescription &d) { return d.bPokeySound; }
bool Atari_HasPlayers(const AtariDescription &d) { return d.bPlayers; }
bool Atari_HasWholeChips(const AtariDescription &d) { return d.bWholeChips; }
bool Atari_HasBanks(const AtariDescription &d) { return d.memoryLayout != AtariMemoryLayout::kXl; }

// --- the section table -------------------------------------------------------------------

struct AtariStateSection {
    char aTag[5];
    bool (*Has)(
        const AtariDescription &);  // the machine has the part it holds; null: every machine
    uint32_t lFirstVersion;         // states of older versions have none: Apply puts defaults
    const char *pWhat;
    void (*Save)(const _6502_Context *, StateWriter &);
    bool (*Read)(StateReader &, AtariStaged *);
    void (*Apply)(_6502_Context *, const AtariStaged &);
};

// clang-format off
const AtariStateSection m_aSections[] = {
    {"CPU ", nullptr,                        1, "the processor",          Atari_SaveCpu,       Atari_ReadCpu,       Atari_ApplyCpu},
    {"MACH", nullptr,                        1, "the machine's record",   Atari_SaveMachine,   Atari_ReadMachine,   Atari_ApplyMachine},
    {"MEM ", nullptr,                        1, "the memory",             Atari_SaveMemory,    Atari_ReadMemory,    Atari_ApplyMemory},
    {"ROM ", nullptr,                        1, "the ROM images",         Atari_SaveRoms,      Atari_ReadRoms,      Atari_ApplyRoms},
    {"PICT", nullptr,                        1, "the picture",            Atari_SavePicture,   Atari_ReadPicture,   Atari_ApplyPicture},
    {"DISK", nullptr,                        1, "the drive and its disk", Atari_SaveDisk,      Atari_ReadDisk,      Atari_ApplyDisk},
    {"BUS ", Atari_HasBus,                   3, "drives 2-4",             Atari_SaveBus,       Atari_ReadBus,       Atari_ApplyBus},
    {"CART", nullptr,                        1, "the cartridge slot",     Cartridge_SaveState, Atari_ReadCartridge, Atari_ApplyCartridge},
    {"DOS ", nullptr,                        1, "D:",                     AtariDos_SaveState,  Atari_ReadDos,       Atari_ApplyDos},
    {"SND ", Atari_HasSound,                 1, "the sound generator",    Atari_SaveSound,     Atari_ReadSound,     Atari_ApplySound},
    {"PLAY", Atari_HasPlayers,               1, "the players",            Atari_SavePlayers,   Atari_ReadPlayers,   Atari_ApplyPlayers},
    {"SND2", Atari_HasStereo,                1, "the second POKEY's sound", Atari_SaveStereoSound, Atari_ReadStereoSound, Atari_ApplyStereoSound},
    {"CHIP", Atari_HasWholeChips,            3, "the whole chips",        Atari_SaveChips,     Atari_ReadChips,     Atari_ApplyChips},
    {"XMEM", Atari_HasBanks,                 3, "the memory banks",       Atari_SaveBanks,     Atari_ReadBanks,     Atari_ApplyBanks},
    {"EXCT", Atari_HasExact,                 3, "the exact processor",    Atari_SaveExact,     Atari_ReadExact,     Atari_ApplyExact},
};
// clang-format on

uint32_t Atari_GetU32(const uint8_t *p) {
    // Puts the number together byte by byte, lowest first, so the host's byte order and the
    // alignment of p do not matter: 01 02 00 00 gives 513. Each byte is widened before the shift,
    // as a high byte shifted by 24 would not fit a signed int.
    return uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24;
}

uint64_t Atari_GetU64(const uint8_t *p) {
    return uint64_t(Atari_GetU32(p)) | uint64_t(Atari_GetU32(p + 4)) << 32;
}

// The sections a machine of this description saves and loads.
bool Atari_MachineHas(const AtariDescription &description, const AtariStateSection &section) {
    return section.Has == nullptr || section.Has(description);
}

// The header's kind: the two machines AtariOpen builds. A state loads only
// into a machine of its own kind, whose parts, and so sections, are its own.
// The default machine is kind 0; a full machine is kind 1 with a bit for
// each machine option that changes it (machine/save_state.h).
uint32_t Atari_KindOf(const AtariDescription &description) {
    if (!description.bPlayers) return kSaveStateKindDefault;
    uint32_t lKind = kSaveStateKindFull;
    if (description.videoStandard == AtariVideoStandard::kNtsc) lKind |= kSaveStateKindNtscBit;
    if (description.cPokeys > 1) lKind |= kSaveStateKindStereoBit;
    lKind |= uint32_t(description.memoryLayout) << kSaveStateKindMemoryShift;
    return lKind;
}

bool Atari_KnownKind(uint32_t lKind) {
    const uint32_t lLayout = (lKind & kSaveStateKindMemoryMask) >> kSaveStateKindMemoryShift;
    return lKind == kSaveStateKindDefault ||
           ((lKind & ~(kSaveStateKindNtscBit | kSaveStateKindStereoBit |
                       kSaveStateKindMemoryMask)) == kSaveStateKindFull &&
            lLayout <= uint32_t(AtariMemoryLayout::k1088));
}

// The layout's --memory word, or null for the XL's 64 KiB.
const char *Atari_KindMemory(uint32_t lKind) {
    const auto layout =
        AtariMemoryLayout((lKind & kSaveStateKindMemoryMask) >> kSaveStateKindMemoryShift);
    return layout == AtariMemoryLayout::kXl ? nullptr : ExtendedMemory_Word(layout);
}

// "the full machine (-x)", with its options: "the full machine (-x, --ntsc,
// --stereo)".
std::string Atari_KindName(uint32_t lKind) {
    if (lKind == kSaveStateKindDefault) return "the default machine";
    std::string s = "the full machine (-x";
    if (lKind & kSaveStateKindNtscBit) s += ", --ntsc";
    if (lKind & kSaveStateKindStereoBit) s += ", --stereo";
    if (Atari_KindMemory(lKind)) s += std::string(", --memory ") + Atari_KindMemory(lKind);
    return s + ")";
}

// How to start the machine a state needs.
std::string Atari_KindSwitch(uint32_t lKind) {
    if (lKind == kSaveStateKindDefault) return ": start without -x";
    std::string s = ": start with -x";
    if (lKind & kSaveStateKindNtscBit) s += " --ntsc";
    if (lKind & kSaveStateKindStereoBit) s += " --stereo";
    if (Atari_KindMemory(lKind)) s += std::string(" --memory ") + Atari_KindMemory(lKind);
    return s;
}

}  // namespace

// The common reflected CRC-32, as used by zip and PNG: "123456789" gives $CBF43926 and no bytes at
// all give 0. The table is filled on the first call and kept.
uint32_t AtariCrc32(const uint8_t *pData, size_t lSize) {
    static uint32_t s_aTable[256];
    static bool s_bBuilt = false;
    if (!s_bBuilt) {
        for (uint32_t n = 0; n < 256; n++) {
            uint32_t c = n;
            // Eight shifts, one per bit of the index. For index 128 seven of them move the bit
            // down to 1 and the eighth turns it into $EDB88320.
            for (int k = 0; k < 8; k++) c = (c & 1) ? 0xEDB88320u ^ (c >> 1) : c >> 1;
            s_aTable[n] = c;
        }
        s_bBuilt = true;
    }
    uint32_t c = 0xFFFFFFFFu;
    for (size_t i = 0; i < lSize; i++) c = s_aTable[(c ^ pData[i]) & 0xFF] ^ (c >> 8);
    return c ^ 0xFFFFFFFFu;
}

std::vector<uint8_t> AtariSaveState(const _6502_Context *pContext) {
    const AtariDescription &description = pContext->pAtari->description;
    StateWriter body;
    uint32_t lSections = 0;
    for (const AtariStateSection &section : m_aSections) {
        if (!Atari_MachineHas(description, section)) continue;
        StateWriter part;
        section.Save(pContext, part);
        body.Bytes(reinterpret_cast<const uint8_t *>(section.aTag), 4);
        body.Block(part.aBytes.data(), part.aBytes.size());
        lSections++;
    }
    StateWriter out;
    out.Bytes(reinterpret_cast<const uint8_t *>(kMagic), sizeof kMagic);
    out.U32(kSaveStateVersion);
    out.U32(Atari_KindOf(description));
    out.U64(body.aBytes.size());
    out.U32(AtariCrc32(body.aBytes.data(), body.aBytes.size()));
    out.U32(lSections);
    out.Bytes(body.aBytes.data(), body.aBytes.size());
    return out.aBytes;
}

bool AtariLoadState(_6502_Context *pContext, const uint8_t *pData, size_t lSize,
                    std::string *pError) {
    if (lSize == 0) {
        *pError = "is empty";
        return false;
    }
    if (lSize < sizeof kMagic || memcmp(pData, kMagic, sizeof kMagic) != 0) {
        *pError = "is not a Korvex save state";
        return false;
    }
    if (lSize < kSaveStateHeaderBytes) {
        *pError = "is cut short: " + std::to_string(lSize) + " bytes, not even the header";
        return false;
    }
    const uint32_t lVersion = Atari_GetU32(pData + 8);
    if (lVersion > kSaveStateVersion || lVersion == 0) {
        *pError = "is a save state of format version " + std::to_string(lVersion) +
                  "; this program reads version " + std::to_string(kSaveStateVersion);
        return false;
    }
    const uint32_t lKind = Atari_GetU32(pData + 12);
    const AtariDescription &description = pContext->pAtari->description;
    const uint32_t lRunning = Atari_KindOf(description);
    if (!Atari_KnownKind(lKind)) {
        *pError = "is a save state of an unknown kind of machine (" + std::to_string(lKind) + ")";
        return false;
    }
    if (lKind != lRunning) {
        *pError = "is a state of " + Atari_KindName(lKind) + ", and this is " +
                  Atari_KindName(lRunning) + Atari_KindSwitch(lKind);
        return false;
    }
    const uint64_t llBody = Atari_GetU64(pData + 16);
    if (llBody != lSize - kSaveStateHeaderBytes) {
        *pError = "is cut short or has bytes added: " + std::to_string(lSize) + " bytes, " +
                  std::to_string(llBody + kSaveStateHeaderBytes) + " expected";
        return false;
    }
    const uint8_t *pBody = pData + kSaveStateHeaderBytes;
    if (AtariCrc32(pBody, size_t(llBody)) != Atari_GetU32(pData + 24)) {
        *pError = "is damaged: its checksum does not match";
        return false;
    }

    // Every section, in the table's order, read and checked into the staging.
    AtariStaged staged;
    staged.lVersion = lVersion;
    staged.cBankSlots = pContext->pAtari->xmem.cSlots;
    staged.lSoundClock = AtariPacedClock(description.videoStandard);
    StateReader body(pBody, size_t(llBody));
    const uint32_t lCount = Atari_GetU32(pData + 28);
    uint32_t lExpected = 0;
    for (const AtariStateSection &section : m_aSections) {
        if (!Atari_MachineHas(description, section) || lVersion < section.lFirstVersion) continue;
        lExpected++;
        uint8_t aTag[4];
        body.Bytes(aTag, 4);
        const uint32_t lBytes = body.U32();
        if (body.bFailed || memcmp(aTag, section.aTag, 4) != 0 || !body.Take(lBytes)) {
            *pError = std::string("has no section for ") + section.pWhat + " where it belongs";
            return false;
        }
        StateReader part(pBody + body.lPos, lBytes);
        body.lPos += lBytes;
        if (!section.Read(part, &staged) || !part.Done()) {
            *pError = std::string("holds ") + section.pWhat + " in a form this machine cannot take";
            return false;
        }
    }
    if (lCount != lExpected || !body.Done()) {
        *pError = "has sections this machine does not know";
        return false;
    }
    if (!Atari_MapMatches(pContext, staged)) {
        *pError = "has its chip registers where this machine has none (another ROM or hardware)";
        return false;
    }
    // Last, as it takes the locks of D:'s files, which the machine keeps.
    if (!AtariDos_ResolveState(pContext, &staged.dos, pError)) return false;

    for (const AtariStateSection &section : m_aSections) {
        if (!Atari_MachineHas(description, section)) continue;
        section.Apply(pContext, staged);  // an older state's missing section too
    }
    return true;
}

bool AtariSaveStateFile(const _6502_Context *pContext, const char *pPath, std::string *pError) {
    const std::vector<uint8_t> aState = AtariSaveState(pContext);
    std::string sWhy;
    if (OutputFile_Write(pPath, aState.data(), aState.size(), &sWhy)) return true;
    *pError = Atari_QuoteForMessage(pPath) + ": the state was not written (" + sWhy + ")";
    return false;
}

bool AtariLoadStateFile(_6502_Context *pContext, const char *pPath, std::string *pError) {
    std::vector<uint8_t> aBytes;
    std::string sWhy;
    const std::string sName = Atari_QuoteForMessage(pPath);
    // Missing and refused files end here with the machine unchanged; only a file read in full goes
    // on to AtariLoadState.
    switch (Atari_ReadInputFile(pPath, kSaveStateMaxBytes, false, &aBytes, &sWhy)) {
    case kInputFileMissing: *pError = sName + ": not found"; return false;
    case kInputFileRefused: *pError = sName + ": " + sWhy; return false;
    case kInputFileRead: break;
    }
    // sWhy now takes the loader's phrase, which is joined to the quoted name, as in "name: is
    // empty". On success *pError is not touched.
    if (AtariLoadState(pContext, aBytes.data(), aBytes.size(), &sWhy)) return true;
    *pError = sName + ": " + sWhy;
    return false;
}
