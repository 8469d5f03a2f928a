// Machine start-up and shut-down: the frame's pixels, the machine state record, the ROM images in memory and in the banking buffers,
// the memory map, the chip register table and the drive-1 disk image.
//
// Memory map after AtariOpen: $0000-$9FFF RAM; $A000-$BFFF BASIC ROM (mapped
// whatever the BASIC flag, PORTB's start value agrees; the built-in BASIC
// shows the first of its two banks there, chips/cartridge.h); $C000-$CFFF and
// $D800-$FFFF OS ROM; $D000-$D7FF ROM access (reads 0, drops writes) except
// the 65 chip register addresses, which get their handlers. Both clocks start
// at 8, so scan lines start at clock values equal to 8 modulo 114.
#include "machine/atari.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <string>
#include <vector>

#include "chips/antic.h"
#include "chips/atx_drive.h"
#include "chips/cartridge.h"
#include "chips/extended_memory.h"
#include "chips/gtia.h"
#include "chips/pia.h"
#include "chips/players.h"
#include "chips/pokey.h"
#include "chips/pokey_stereo.h"
#include "chips/registers.h"
#include "chips/sio.h"
#include "devices/cassette.h"
#include "devices/disk_device.h"
#include "devices/drive_file.h"
#include "devices/printer_file.h"
#include "devices/program_file.h"
#include "media/input_file.h"
#include "rom/builtin_rom.h"
#include "video/palette.h"

namespace {

constexpr uint8_t kConsolNoBasic = 3;
constexpr uint8_t kConsolBasic = 7;

constexpr const char *kOsRomFile = "ATARIXL.ROM";
constexpr const char *kBasicRomFile = "ATARIBAS.ROM";

constexpr uint64_t kStartCycle = kAtariStartClock;  // both clocks (machine/atari.h)

struct AtariIoInitValue {
    uint16_t usAddress;   // 0 ends the table
    uint8_t cWriteValue;  // initial pWriteShadow byte
    uint8_t cReadValue;   // initial pMemory byte
    _6502_AccessFunction pAccess;
};

// One row per chip register, ascending addresses. $D20C, $D406 and $D408 have
// no register and keep the ROM access of the I/O area.
const AtariIoInitValue m_aIoInitValues[] = {
    // GTIA: collision registers read 0, triggers 1 (released) but TRIG3 0,
    // PAL 1, colours $0F, CONSOL 7 (no console key held).
    {kHPOSP0, 0x00, 0x00, Gtia_HPOSP0_M0PF},
    {kHPOSP1, 0x00, 0x00, Gtia_HPOSP1_M1PF},
    {kHPOSP2, 0x00, 0x00, Gtia_HPOSP2_M2PF},
    {kHPOSP3, 0x00, 0x00, Gtia_HPOSP3_M3PF},
    {kHPOSM0, 0x00, 0x00, Gtia_HPOSM0_P0PF},
    {kHPOSM1, 0x00, 0x00, Gtia_HPOSM1_P1PF},
    {kHPOSM2, 0x00, 0x00, Gtia_HPOSM2_P2PF},
    {kHPOSM3, 0x00, 0x00, Gtia_HPOSM3_P3PF},
    {kSIZEP0, 0x00, 0x00, Gtia_SIZEP0_M0PL},
    {kSIZEP1, 0x00, 0x00, Gtia_SIZEP1_M1PL},
    {kSIZEP2, 0x00, 0x00, Gtia_SIZEP2_M2PL},
    {kSIZEP3, 0x00, 0x00, Gtia_SIZEP3_M3PL},
    {kSIZEM, 0x00, 0x00, Gtia_SIZEM_P0PL},
    {kGRAFP0, 0x00, 0x00, Gtia_GRAFP0_P1PL},
    {kGRAFP1, 0x00, 0x00, Gtia_GRAFP1_P2PL},
    {kGRAFP2, 0x00, 0x00, Gtia_GRAFP2_P3PL},
    {kGRAFP3, 0x00, 0x01, Gtia_GRAFP3_TRIG0},
    {kGRAFM, 0x00, 0x01, Gtia_GRAFM_TRIG1},
    {kCOLPM0, 0x00, 0x01, Gtia_COLPM0_TRIG2},
    {kCOLPM1, 0x00, 0x00, Gtia_COLPM1_TRIG3},
    {kCOLPM2, 0x00, 0x01, Gtia_COLPM2_PAL},
    {kCOLPM3, 0x00, 0x0F, Gtia_COLPM3},
    {kCOLPF0, 0x00, 0x0F, Gtia_COLPF0},
    {kCOLPF1, 0x00, 0x0F, Gtia_COLPF1},
    {kCOLPF2, 0x00, 0x0F, Gtia_COLPF2},
    {kCOLPF3, 0x00, 0x0F, Gtia_COLPF3},
    {kCOLBK, 0x00, 0x0F, Gtia_COLBK},
    {kPRIOR, 0x00, 0xFF, Gtia_PRIOR},
    {kVDELAY, 0x00, 0xFF, Gtia_VDELAY},
    {kGRACTL, 0x00, 0xFF, Gtia_GRACTL},
    {kHITCLR, 0x00, 0xFF, Gtia_HITCLR},
    {kCONSOL, 0x00, 0x07, Gtia_CONSOL},
    // POKEY: every read register $FF.
    {kAUDF1, 0x00, 0xFF, Pokey_AUDF1_POT0},
    {kAUDC1, 0x00, 0xFF, Pokey_AUDC1_POT1},
    {kAUDF2, 0x00, 0xFF, Pokey_AUDF2_POT2},
    {kAUDC2, 0x00, 0xFF, Pokey_AUDC2_POT3},
    {kAUDF3, 0x00, 0xFF, Pokey_AUDF3_POT4},
    {kAUDC3, 0x00, 0xFF, Pokey_AUDC3_POT5},
    {kAUDF4, 0x00, 0xFF, Pokey_AUDF4_POT6},
    {kAUDC4, 0x00, 0xFF, Pokey_AUDC4_POT7},
    {kAUDCTL, 0x00, 0xFF, Pokey_AUDCTL_ALLPOT},
    {kSTIMER, 0x00, 0xFF, Pokey_STIMER_KBCODE},
    {kSKREST, 0x00, 0xFF, Pokey_SKREST_RANDOM},
    {kPOTGO, 0x00, 0xFF, Pokey_POTGO},
    {kSEROUT, 0x00, 0xFF, Pokey_SEROUT_SERIN},
    {kIRQEN, 0x00, 0xFF, Pokey_IRQEN_IRQST},
    {kSKCTL, 0x00, 0xFF, Pokey_SKCTL_SKSTAT},
    // PIA: port B $FD = OS ROM in, BASIC in, self-test out.
    {kPORTA, 0xFF, 0xFF, Pia_PORTA},
    {kPORTB, 0xFD, 0xFD, Pia_PORTB},
    {kPACTL, 0x00, 0x3C, Pia_PACTL},
    {kPBCTL, 0x00, 0x3C, Pia_PBCTL},
    // ANTIC: VCOUNT and NMIST start at 0, the rest read $FF.
    {kDMACTL, 0x00, 0xFF, Antic_DMACTL},
    {kCHACTL, 0x00, 0xFF, Antic_CHACTL},
    {kDLISTL, 0x00, 0xFF, Antic_DLISTL},
    {kDLISTH, 0x00, 0xFF, Antic_DLISTH},
    {kHSCROL, 0x00, 0xFF, Antic_HSCROL},
    {kVSCROL, 0x00, 0xFF, Antic_VSCROL},
    {kPMBASE, 0x00, 0xFF, Antic_PMBASE},
    {kCHBASE, 0x00, 0xFF, Antic_CHBASE},
    {kWSYNC, 0x00, 0xFF, Antic_WSYNC},
    {kVCOUNT, 0x00, 0x00, Antic_VCOUNT},
    {kPENH, 0x00, 0xFF, Antic_PENH},
    {kPENV, 0x00, 0xFF, Antic_PENV},
    {kNMIEN, 0x00, 0xFF, Antic_NMIEN},
    {kNMIRES, 0x00, 0x00, Antic_NMIRES_NMIST},
    {0x0000, 0x00, 0x00, nullptr},
};

// The ROM images' folder (AtariSetRomFolder), one for the process like the
// log hook; empty: the working directory.
std::string &Atari_RomFolder() {
    static std::string sFolder;
    return sFolder;
}

// Reads the first lBytes of a ROM image file (in the ROM folder) into
// pBuffer. Returns false when the file is missing, refused (a directory, FIFO
// or device; unreadable) or shorter; the start of a line is then printed, which the caller ends with
// the replacement it puts in pBuffer. A longer file's extra bytes are
// ignored and said so in a line of its own.
bool Atari_ReadRomFile(const char *pFileName, uint8_t *pBuffer, size_t lBytes) {
    const std::string &sFolder = Atari_RomFolder();
    const std::string sPath = sFolder.empty() ? std::string(pFileName) : sFolder + "/" + pFileName;
    const char *pName = sPath.c_str();
    // A ROM file past 16 MiB is surely no ROM: refused unread.
    std::vector<uint8_t> aFile;
    std::string sError;
    switch (Atari_ReadInputFile(pName, kDiskImageBytes, false, &aFile, &sError)) {
    case kInputFileMissing:
        _6502_Log(k6502LogMessage, "ROM image %s: not found; ", pName);
        return false;
    case kInputFileRefused:
        _6502_Log(k6502LogMessage, "ROM image %s: %s; ", pName, sError.c_str());
        return false;
    case kInputFileRead: break;
    }
    if (aFile.size() < lBytes) {
        _6502_Log(k6502LogMessage, "ROM image %s: %zu bytes found, %zu bytes expected; ", pName,
                  aFile.size(), lBytes);
        return false;
    }
    if (aFile.size() > lBytes) {
        const size_t lExtra = aFile.size() - lBytes;
        _6502_Log(k6502LogMessage,
                  "ROM image %s: %zu bytes, %zu extra %s after the first %zu ignored\n", pName,
                  aFile.size(), lExtra, lExtra == 1 ? "byte" : "bytes", lBytes);
    }
    memcpy(pBuffer, aFile.data(), lBytes);
    return true;
}

// Loads BASIC and the OS image into their banking buffers and into memory:
// BASIC at $A000, OS bytes 0-4095 at $C000, 4096-6143 (self test, banked in
// at $5000 by PORTB) only into its buffer, 6144-16383 at $D800.
// A missing or short BASIC image is replaced, when BASIC was asked for, by
// the built-in BASIC (two 8 KiB banks at $A000, bank 0 in); otherwise it leaves an empty
// cartridge slot: all $FF, so the cartridge-present byte $BFFC is not 0
// and no OS starts it. A missing or short OS image is replaced by the
// built-in system ROM. Each replacement prints one line. Returns true when
// the built-in system ROM is the one in use.
bool Atari_LoadRomImages(_6502_Context *pContext, AtariState *pAtari, int lFlags) {
    pAtari->basic.usFirst = kBasicFirst;
    pAtari->basic.cBanks = 1;
    pAtari->basic.cBank = 0;
    if (!Atari_ReadRomFile(kBasicRomFile, pAtari->pBasicRom, kBasicRomBytes)) {
        if (lFlags & kAtariFlagBasic) {
            _6502_Log(k6502LogMessage, "using the built-in BASIC instead\n");
            static_assert(kBuiltinBasicRomBytes == kBuiltinBasicBanks * kBasicRomBytes &&
                              kBuiltinBasicRomBytes <= kBasicRomBufferBytes,
                          "the built-in BASIC's banks fit");
            pAtari->basic.cBanks = kBuiltinBasicBanks;
            memcpy(pAtari->pBasicRom, AtariBuiltinBasicRom(), kBuiltinBasicRomBytes);
        } else {
            _6502_Log(k6502LogMessage, "the BASIC area is left as an empty cartridge slot\n");
            memset(pAtari->pBasicRom, 0xFF, kBasicRomBytes);
        }
    }
    memcpy(pContext->pMemory + kBasicFirst, AtariBasicImage(pAtari), kBasicRomBytes);

    // The whole OS image is only needed until its three parts are copied out.
    std::vector<uint8_t> aOsImage(kOsRomBytes);
    bool bBuiltin = false;
    if (!Atari_ReadRomFile(kOsRomFile, aOsImage.data(), kOsRomBytes)) {
        _6502_Log(k6502LogMessage, "using the built-in system ROM instead\n");
        static_assert(kBuiltinOsRomBytes == kOsRomBytes, "built-in ROM has the image layout");
        memcpy(aOsImage.data(), AtariBuiltinOsRom(), kOsRomBytes);
        bBuiltin = true;
    }
    memcpy(pAtari->pOsRomC000, aOsImage.data(), kOsRomC000Bytes);
    memcpy(pAtari->pSelfTestRom, aOsImage.data() + kOsRomC000Bytes, kSelfTestRomBytes);
    memcpy(pAtari->pOsRomD800, aOsImage.data() + kOsRomC000Bytes + kSelfTestRomBytes,
           kOsRomD800Bytes);
    memcpy(pContext->pMemory + kOsC000First, pAtari->pOsRomC000, kOsRomC000Bytes);
    memcpy(pContext->pMemory + kOsD800First, pAtari->pOsRomD800, kOsRomD800Bytes);
    return bBuiltin;
}

// A halt ends the process at once (cpu/halt.cpp): after the dump, the
// drive's changes not yet written back (up to a second of machine time) go
// to its file, before the last line.
void Atari_Halted(_6502_Context *pContext) {
    _6502_HaltDump(pContext);
    AtariDriveFile_Flush(pContext);
    _6502_HaltExit(pContext);
}

void Atari_NoCaption(const char *, const char *) {}

// The full machine's chip pages: each register's handler, or the byte of an
// address without one, repeated over the page (TODO(verify): GTIA every 32
// bytes, ANTIC every 16; POKEY every 16 is documented). What an address
// without a read register reads is not documented beyond hearsay: GTIA's
// $D015-$D01E drive bits 0-3 only and are taken to read $0F, POKEY's $D20C
// and ANTIC's $D406 and $D408 to read $FF as the other write-only registers
// do (TODO(verify); the bus's last value is not modelled).
struct AtariMirroredPage {
    uint16_t usFirst;
    uint16_t usRegisters;  // the chip's address span, a power of 2
};
constexpr AtariMirroredPage m_aMirroredPages[] = {
    {kHPOSP0, 0x20},  // GTIA
    {kAUDF1, 0x10},   // POKEY
    {kDMACTL, 0x10},  // ANTIC
};
constexpr uint8_t kGtiaNoReadRegister = 0x0F;
constexpr uint8_t kNoReadRegister = 0xFF;

// The read registers whose value follows from the chips' state alone, not
// from the cycle or the picture (each handler's read returns its pMemory
// byte): the processor's blocks read them themselves (_6502_SetQuietRead)
// instead of ending for them; bPlain where the read changes nothing (all but
// RANDOM, which draws the generator's next byte). Only where the handler in
// place is the plain one below: a machine whose chip answers otherwise
// (POKEY's RANDOM from its counters on the full machine) keeps those reads
// as single steps.
struct AtariQuietRead {
    uint16_t usAddress;
    _6502_AccessFunction pAccess;
    bool bPlain;
};
constexpr AtariQuietRead m_aQuietReadTable[] = {
    {kVCOUNT, Antic_VCOUNT, true},
    {kPENH, Antic_PENH, true},
    {kPENV, Antic_PENV, true},
    {kRANDOM, Pokey_SKREST_RANDOM, false},
    {kKBCODE, Pokey_STIMER_KBCODE, true},
    {kIRQST, Pokey_IRQEN_IRQST, true},
};

void Atari_MarkQuietReads(_6502_Context *pContext) {
    for (const AtariQuietRead &row : m_aQuietReadTable)
        if (pContext->pAccessTable[row.usAddress] == row.pAccess)
            _6502_SetQuietRead(pContext, row.usAddress, row.bPlain);
}

// The write registers that change only what is drawn, and nothing the
// processor or another chip reads before the scan line draws it: the fast
// frame's blocks log their stores (_6502_SetLoggedWrite) and the scan line
// applies each at its own cycle (video/scanline.cpp). HSCROL and VSCROL are
// read as a display-list instruction is fetched, between lines, where every
// logged store has been applied. Only where the handler in place is the
// plain store below; the full machine's GTIA stores mark themselves
// (Gtia_InstallPlayers). Not CHBASE: the scan line watches the pages of the
// character base in force, which a logged store would leave behind.
struct AtariLoggedWrite {
    uint16_t usAddress;
    _6502_AccessFunction pAccess;
};
constexpr AtariLoggedWrite m_aLoggedWriteTable[] = {
    {kCOLPM0, Gtia_COLPM0_TRIG2}, {kCOLPM1, Gtia_COLPM1_TRIG3}, {kCOLPM2, Gtia_COLPM2_PAL},
    {kCOLPM3, Gtia_COLPM3},       {kCOLPF0, Gtia_COLPF0},       {kCOLPF1, Gtia_COLPF1},
    {kCOLPF2, Gtia_COLPF2},       {kCOLPF3, Gtia_COLPF3},       {kCOLBK, Gtia_COLBK},
    {kPRIOR, Gtia_PRIOR},         {kCHACTL, Antic_CHACTL},      {kHSCROL, Antic_HSCROL},
    {kVSCROL, Antic_VSCROL},
};

bool Atari_LoggedWrite(const _6502_Context *pContext, uint32_t lAddress) {
    return (pContext->aLoggedWrites[lAddress >> 3] >> (lAddress & 7)) & 1;
}

// After the mirrors are in: a mirror with its register's handler is logged
// as the register is.
void Atari_MarkLoggedWrites(_6502_Context *pContext) {
    for (const AtariLoggedWrite &row : m_aLoggedWriteTable)
        if (pContext->pAccessTable[row.usAddress] == row.pAccess)
            _6502_SetLoggedWrite(pContext, row.usAddress);
    for (const AtariMirroredPage &page : m_aMirroredPages)
        for (uint32_t l = page.usFirst; l <= uint32_t(page.usFirst) + 0xFF; l++) {
            const uint32_t lRegister = page.usFirst + (l & (page.usRegisters - 1u));
            if (Atari_LoggedWrite(pContext, lRegister) &&
                pContext->pAccessTable[l] == pContext->pAccessTable[lRegister])
                _6502_SetLoggedWrite(pContext, uint16_t(l));
        }
}

}  // namespace

void AtariInstallMirrors(_6502_Context *pContext) {
    for (uint16_t us = kCOLPM3; us <= kHITCLR; us++) pContext->pMemory[us] = kGtiaNoReadRegister;
    pContext->pMemory[kPOTGO + 1] = kNoReadRegister;
    pContext->pMemory[kVSCROL + 1] = kNoReadRegister;
    pContext->pMemory[kPMBASE + 1] = kNoReadRegister;
    for (const AtariMirroredPage &page : m_aMirroredPages) {
        // A stereo machine's second POKEY at $D210: the two repeat every 32.
        const bool bStereo = page.usFirst == kAUDF1 && pContext->pAtari->description.cPokeys > 1;
        const uint32_t lRegisters = bStereo ? 0x20u : page.usRegisters;
        for (uint32_t l = page.usFirst + lRegisters; l <= uint32_t(page.usFirst) + 0xFF; l++) {
            const uint16_t usRegister = uint16_t(page.usFirst + (l & (lRegisters - 1u)));
            if (_6502_AccessKind(pContext, usRegister) == k6502AccessOther) {
                _6502_SetIo(pContext, uint16_t(l), pContext->pAccessTable[usRegister]);
            } else {
                pContext->pMemory[l] = pContext->pMemory[usRegister];
            }
        }
    }
}

void AtariOpenOnFrame(_6502_Context *pContext, const AtariDescription &description, int lFlags,
                      const char *pDiskPath, const AtariFrameBuffer &frame) {
    _6502_SetHaltHook(Atari_Halted);

    AtariState *pAtari = static_cast<AtariState *>(calloc(1, sizeof(AtariState)));
    pContext->pAtari = pAtari;
    pAtari->gtia.cConsolHack = (lFlags & kAtariFlagBasic) ? kConsolBasic : kConsolNoBasic;
    // The drive idle and write-protected, its host file not yet known.
    Pokey_SioReset(pContext);
    AtariDriveFile_Open(pContext);
    // Kept in the record from here on (rather than after the register table),
    // so that everything allocated is reachable from the record at once.
    pAtari->frame = frame;
    if (!frame.pPixels) {
        pAtari->frame.pPixels =
            static_cast<uint8_t *>(calloc(size_t(kSurfaceWidth) * kSurfaceHeight, 1));
        pAtari->frame.lPitch = kSurfaceWidth;
        pAtari->frame.pRelease = nullptr;
    }
    pAtari->description = description;
    pAtari->pPalette = Atari_Palette(description.videoStandard);
    // One line says what machine runs: the full machine, and each machine
    // option that changes it.
    if (description.bPlayers) {
        const bool bBanks = description.memoryLayout != AtariMemoryLayout::kXl;
        _6502_Log(k6502LogMessage,
                  "Full machine (-x): players and missiles, collisions, CHACTL; POKEY sound and "
                  "free-running timers; the exact NMOS processor%s%s%s%s\n",
                  description.videoStandard == AtariVideoStandard::kNtsc
                      ? "; NTSC (--ntsc): 262 lines, 60 frames a second"
                      : "",
                  description.cPokeys > 1 ? "; stereo (--stereo): a second POKEY at $D210" : "",
                  bBanks ? "; " : "", ExtendedMemory_Name(description.memoryLayout));
    }

    pAtari->pBasicRom = static_cast<uint8_t *>(malloc(kBasicRomBufferBytes));
    pAtari->pOsRomC000 = static_cast<uint8_t *>(malloc(kOsRomC000Bytes));
    pAtari->pSelfTestRom = static_cast<uint8_t *>(malloc(kSelfTestRomBytes));
    pAtari->pOsRomD800 = static_cast<uint8_t *>(malloc(kOsRomD800Bytes));
    const bool bBuiltinRom = Atari_LoadRomImages(pContext, pAtari, lFlags);

    _6502_SetRom(pContext, pAtari->basic.usFirst, kBasicLast);
    _6502_SetRom(pContext, kOsC000First, kOsC000Last);
    _6502_SetRom(pContext, kIoFirst, kIoLast);
    _6502_SetRom(pContext, kOsD800First, kOsD800Last);

    pContext->llCycle = kStartCycle;
    pAtari->llClock = kStartCycle;
    _6502_SetExact(pContext, description.bExactProcessor);
    pAtari->llDliCycle = kNoEvent;
    pAtari->antic.llPlayerDmaCycle = kNoEvent;
    pAtari->llSerialOutputNeededCycle = kNoEvent;
    pAtari->llSerialOutputDoneCycle = kNoEvent;
    pAtari->llSerialInputReadyCycle = kNoEvent;
    pAtari->llTimer1Cycle = kNoEvent;
    pAtari->llTimer2Cycle = kNoEvent;
    pAtari->llTimer4Cycle = kNoEvent;
    AtariTimedEventUpdate(pContext);
    if (description.bPokeySound) {
        PokeySound_Reset(&pAtari->pokey.sound, kStartCycle, kPokeyDefaultRate);
        PokeySound_SetClock(&pAtari->pokey.sound, AtariPacedClock(description.videoStandard));
    }
    if (description.cPokeys > 1) {
        PokeySound_Reset(&pAtari->pokey.stereoSound, kStartCycle, kPokeyDefaultRate);
        PokeySound_SetClock(&pAtari->pokey.stereoSound, AtariPacedClock(description.videoStandard));
    }

    for (const AtariIoInitValue *pRow = m_aIoInitValues; pRow->usAddress != 0; pRow++) {
        pContext->pWriteShadow[pRow->usAddress] = pRow->cWriteValue;
        pContext->pMemory[pRow->usAddress] = pRow->cReadValue;
        _6502_SetIo(pContext, pRow->usAddress, pRow->pAccess);
    }
    // Each chip takes its part of the description once, over the register
    // table's handlers and values.
    if (description.bPlayers) {
        pAtari->gtia.pPlayfieldClass =
            static_cast<uint8_t *>(calloc(size_t(kSurfaceWidth) * kSurfaceHeight, 1));
        Gtia_InstallPlayers(pContext);
    }
    Gtia_Install(pContext, description.bPokeySound, description.videoStandard);
    Pokey_Install(pContext, description.bPokeySound, description.cPotUnplugged);
    if (description.cPokeys > 1) PokeyStereo_Install(pContext, description.cPotUnplugged);
    ExtendedMemory_Install(pContext, description.memoryLayout);
    Pia_Install(pContext, description.bWholeChips);
    if (description.bWholeChips) {
        Gtia_InstallInputs(pContext, description.bPokeySound, !(lFlags & kAtariFlagBasic));
        Pokey_InstallPots(pContext, description.bPokeySound);
        AtariInstallMirrors(pContext);  // last: every register's handler is in
    }
    // Without a window there is no caption to show: the SDL layer puts the
    // window's in after the open (frontend/common/sdl_machine.cpp), a test
    // its own.
    Sio_Install(pContext, description.bWritableDrive,
                description.bPlayers ? kAtariCaptionFullMachine : kAtariCaption, Atari_NoCaption,
                AtariDriveFile_Changed);

    // The built-in BASIC's bank switch in the cartridge control area.
    Cartridge_InstallBasicBanks(pContext);

    // The full machine's bus: drives 2-4 (empty until a disk is put in) and
    // the place of a printer.
    if (description.bWritableDrive) {
        Sio_OpenBus(pContext);
        for (uint32_t lUnit = 2; lUnit <= kAtariDrives; lUnit++)
            AtariDriveFile_Open(pContext, lUnit);
        pAtari->pBus->pPrint = AtariPrinter_Print;
    }

    // D: of the built-in ROM (its trap addresses join the I/O area).
    AtariDos_Open(pContext, bBuiltinRom);
    Atari_MarkQuietReads(pContext);
    Atari_MarkLoggedWrites(pContext);

    pAtari->pDiskImage = static_cast<uint8_t *>(calloc(kDiskImageBytes, 1));
    if (pDiskPath) AtariInsertFileAndSay(pContext, pDiskPath, kInsertMissingIsEmpty);

    AtariSetRandomSeed(pContext, uint64_t(time(nullptr)));
}

void AtariSetRandomSeed(_6502_Context *pContext, uint64_t llSeed) {
    pContext->pAtari->pokey.llRandomState = llSeed;
}

void AtariSetRomFolder(const std::string &sFolder) { Atari_RomFolder() = sFolder; }

void AtariClose(_6502_Context *pContext) {
    AtariState *pAtari = pContext->pAtari;
    AtariDriveFile_Flush(pContext);
    Cassette_Remove(pContext);
    _6502_SetHaltHook(nullptr);
    Cartridge_Remove(pContext);
    AtariDos_Close(pContext);
    AtariDriveFile_Close(pContext);
    AtxDrive_Insert(pContext, nullptr);
    AtariPrinter_Close(pContext);
    Sio_CloseBus(pContext);
    free(pAtari->pDiskImage);
    free(pAtari->pBasicRom);
    ExtendedMemory_Close(pContext);
    free(pAtari->pOsRomC000);
    free(pAtari->pSelfTestRom);
    free(pAtari->pOsRomD800);
    free(pAtari->pExecutablePath);
    free(pAtari->gtia.pPlayfieldClass);
    if (pAtari->frame.pRelease) {
        pAtari->frame.pRelease(pAtari);
    } else {
        free(pAtari->frame.pPixels);
    }
    pAtari->frame = AtariFrameBuffer{};
    pAtari->gtia.pPlayfieldClass = nullptr;
    pAtari->pSurface = nullptr;
    pAtari->pDiskImage = nullptr;
    pAtari->pExecutablePath = nullptr;
    pAtari->pBasicRom = nullptr;
    pAtari->pOsRomC000 = nullptr;
    pAtari->pSelfTestRom = nullptr;
    pAtari->pOsRomD800 = nullptr;
}
