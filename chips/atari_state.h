// The machine's state record, AtariState, and the few entry points of the
// machine that the chips call: the layer under every chip. A chip's handler
// reaches the record through its context's pAtari; what a chip keeps beyond
// the record's first fields is a plain record of its own in it (AnticState,
// GtiaState, PokeyState, AtariBasicState, the drive's SioDrive).
//
// Timing model (PAL): a frame is 312 scan lines of 114 processor cycles,
// 35 568 cycles (an NTSC machine's 262 lines, chips/description.h; the
// constants below are PAL's, the frame surface has room for its lines). Two 64-bit clocks count processor cycles: the machine clock
// llClock here and the processor clock llCycle in the context. The machine
// clock advances one cycle per Atari_StepCycle; the processor executes
// whenever its clock is behind. Scan lines start at machine-clock values equal
// to 8 modulo 114 because both clocks start at 8.
#ifndef KORVEX_CHIPS_ATARI_STATE_H
#define KORVEX_CHIPS_ATARI_STATE_H

#include <cstddef>
#include <cstdint>

#include "chips/description.h"
#include "chips/pokey_sound.h"
#include "cpu/6502.h"

// Frame geometry, in processor cycles and surface pixels.
constexpr uint32_t kCyclesPerLine = 114;
constexpr uint32_t kLinesPerFrame = 312;
constexpr uint32_t kCyclesPerFrame = kCyclesPerLine * kLinesPerFrame;  // 35 568
constexpr uint32_t kFirstDisplayLine = 8;                              // lines 0-7 are never drawn
constexpr uint32_t kVerticalBlankLine = 248;  // display ends before this line
constexpr uint32_t kSurfaceWidth = 456;       // 114 cycles x 4 pixels
constexpr uint32_t kSurfaceHeight = 312;
constexpr uint32_t kFirstCyclePixel = 32;       // cycle c covers x = 32 + 4c
constexpr uint32_t kDiskImageBytes = 16777216;  // 16 MiB drive-1 image buffer

// Size of the ROM images and of the four banking buffers.
constexpr uint32_t kBasicRomBytes = 8192;         // "ATARIBAS.ROM", $A000-$BFFF
constexpr uint32_t kBasicRomBufferBytes = 16384;  // room for the built-in BASIC's two banks
constexpr uint32_t kOsRomBytes = 16384;           // whole operating-system image
constexpr uint32_t kOsRomC000Bytes = 4096;        // $C000-$CFFF
constexpr uint32_t kSelfTestRomBytes = 2048;      // banked in at $5000-$57FF
constexpr uint32_t kOsRomD800Bytes = 10240;       // $D800-$FFFF

constexpr uint64_t kNoEvent = ~uint64_t(0);  // an empty timed-event slot

struct AtariCartridgeSlot;
struct AtariDosDevice;
struct AtariDriveFile;
struct AtariCassette;
struct AtariHarness;
struct AtariState;
// The window's frame surface; the machine itself draws through
// AtariFrameBuffer and never looks inside it (frontend/common/sdl_machine.h).
struct SDL_Surface;

// The frame the machine draws into: kSurfaceHeight rows of kSurfaceWidth
// machine colour bytes, rows lPitch (= kSurfaceWidth) bytes apart. Whoever
// opens the machine may hand in its own pixels (the window's SDL surface,
// with its lock around every frame and its release at AtariClose); with
// pPixels null the machine allocates them and frees them itself.
struct AtariFrameBuffer {
    uint8_t *pPixels;
    uint32_t lPitch;
    void (*pLock)(AtariState *pAtari);     // before the machine writes or reads pixels, or null
    void (*pUnlock)(AtariState *pAtari);   // after, or null
    void (*pRelease)(AtariState *pAtari);  // at AtariClose; null: free(pPixels)
};

// --- the serial drive (chips/sio.h) ---

constexpr uint32_t kSioBufferBytes = 1024;

struct SioDriveState {
    uint8_t aBuffer[kSioBufferBytes];  // command frame, response, data frame
    uint16_t usOutIndex;               // command-frame bytes received; 0 = waiting
    uint16_t usInIndex;                // next response byte for SERIN
    uint16_t usInSize;                 // response bytes still to deliver
    // Full machine: the data frame of a write command being received.
    uint16_t usDataIndex;     // data-frame bytes received
    uint16_t usDataSize;      // data-frame bytes expected with the checksum; 0 = none
    uint32_t lDataOffset;     // image offset of the sector written
    bool bWriteProtected;     // full machine: writes and formats answer ERROR
    uint64_t llLastActivity;  // machine clock of the last byte in or out (Pokey_SioLastActivity)
};

// What the drive calls outside the chip, installed by AtariOpen: the window
// caption that follows the sector it reads (nowhere until the SDL layer puts
// SDL_WM_SetCaption in, frontend/common/sdl_machine.cpp), and the news that the image in
// memory no longer matches its file (the write-back, devices/drive_file.h).
typedef void (*SioCaptionFunction)(const char *pTitle, const char *pIcon);
typedef void (*SioChangedFunction)(_6502_Context *pContext, uint32_t lUnit);

struct AtariAtxDrive;

// The drive's whole record. state is what a save state holds; the rest is
// what the machine's description and its owner give the drive (Sio_Install),
// so a save state neither holds nor changes it.
struct SioDrive {
    SioDriveState state;
    bool bWritable;                  // write, put and format; the status's protection bits
    const char *pCaption;            // the window caption the sector number goes after
    SioCaptionFunction pSetCaption;  // SDL_WM_SetCaption, a test's, or one that shows nothing
    SioChangedFunction pChanged;     // the image was written or formatted, or null
    // Full machine: the disk as its head sees it (chips/atx_drive.h), or
    // null; owned. A read from it holds its COMPLETE back until
    // llCompleteCycle (0: no hold).
    AtariAtxDrive *pAtx;
    uint64_t llCompleteCycle;
};

// --- the full machine's serial bus: drives 2-4 and the printer (chips/sio.h) ---

constexpr uint32_t kAtariDrives = 4;   // D1: to D4:
constexpr uint32_t kPercomBytes = 12;  // the drive's configuration block

struct AtariPrinter;  // the printer's host file (devices/printer_file.h)

// The printer's record of lBytes goes to its host file; false when the
// host write failed (the printer answers ERROR).
typedef bool (*SioPrintFunction)(_6502_Context *pContext, const uint8_t *pRecord, uint32_t lBytes);

// One of drives 2-4. Drive 1's parts are AtariState's own: pDiskImage,
// lDiskImageSize, drive.state.bWriteProtected and pDriveFile.
struct AtariBusDrive {
    bool bPresent;          // a disk or a folder was given: the drive answers, D: serves it
    uint8_t *pImage;        // kDiskImageBytes, ATR form
    uint32_t lImageSize;    // bytes read into pImage
    bool bWriteProtected;   // writes and formats answer ERROR
    AtariDriveFile *pFile;  // the image's host file (devices/drive_file.h)
};

// The full machine's bus beyond drive 1: each drive answers its own device
// ($31 + unit - 1), the printer $40.
struct AtariSerialBus {
    AtariBusDrive aDrives[kAtariDrives - 1];  // drives 2-4
    uint8_t cUnit;       // the device of the command being served: drive 1-4, 0 the printer
    uint8_t cFrameKind;  // the data frame awaited: 0 a sector, 1 a configuration block, 2 a record
    // A drive's density for its next format, as a configuration block
    // ($4F) set it: sectors and bytes a sector; 0 sectors: the image's own.
    uint16_t ausFormatSectors[kAtariDrives];
    uint16_t ausFormatBytes[kAtariDrives];
    AtariPrinter *pPrinter;   // null: no printer on the bus
    SioPrintFunction pPrint;  // installed by AtariOpen (devices/printer_file.h)
};

// A drive's disk seen the same way for each unit: its image, its size, its
// write protection and its host file.
struct AtariDisk {
    uint8_t *pImage;  // null: no such drive
    uint32_t *pImageSize;
    bool *pWriteProtected;
    AtariDriveFile *pFile;
};

// ANTIC beyond the counters above (chips/antic.h).
struct AnticState {
    uint64_t llPlayerDmaCycle;  // full machine: player/missile DMA slot of the event queue
};

// The full machine's whole chips (the description's bWholeChips), what each
// keeps beyond its registers' two sides.

// The banks beyond 64 KiB (chips/extended_memory.h).
struct AtariExtendedMemory {
    uint8_t *pBanks;     // cSlots x 16 KiB: main memory's $4000-$7FFF, then the banks; or null
    uint8_t cSlots;      // 0 without banks
    uint8_t cShownSlot;  // the slot in the read side's window: ANTIC's
    uint8_t cCpuSlot;    // the processor's
};

// The PIA (chips/pia.h). Port A's output latch is its write side, both
// direction registers are AtariState's cPortADirection and cPortBDirection,
// PACTL and PBCTL as written are their write sides; port B's write side is
// the value the memory follows.
struct AtariPiaState {
    uint8_t cPortBOutput;  // port B's output latch
    uint8_t aIrqFlags[2];  // CA1, CB1: $80 from the line's active edge until the port is read
    uint8_t aRead[4];      // what $D300-$D303 last read
};

// POKEY's pots (chips/pokey.h): the eight counters count together from the
// last POTGO, each stopping at its pot's position.
struct AtariPotState {
    uint64_t llCountedTo;  // machine clock cCount was taken at
    uint8_t cCount;        // the counters' count then (0 at POTGO, at most 228)
    uint8_t aPosition[8];  // a paddle's 0-228, or kAtariPotUnplugged
};
constexpr uint8_t kAtariPotUnplugged = 0xFF;

// GTIA's inputs (chips/gtia.h): the full machine's trigger latch and CONSOL.
struct AtariGtiaInputState {
    uint8_t aTriggerPins[2];  // the buttons of ports 1 and 2 now (0 = pressed)
    uint8_t cConsolRead;      // what CONSOL last read
    uint8_t cOptionFrames;    // frames OPTION is still held from power-up (no BASIC asked for)
};

// GTIA with the players and missiles (chips/gtia.h, chips/players.h).
struct GtiaState {
    // The byte a CONSOL read at the operating system's BASIC decision point
    // gets (chips/gtia.cpp): 7 when BASIC was asked for, else 3.
    uint8_t cConsolHack;
    // Full machine: the player/missile composition of the line being drawn,
    // how far it has got.
    uint64_t llComposedLineStart;  // machine clock of the line's cycle 0
    uint32_t lComposedX;           // pixels of the line before this x are composed
    uint8_t *pPlayfieldClass;      // a class per surface pixel, or null
    AtariGtiaInputState inputs;    // full machine: the trigger latch, CONSOL
};

// POKEY beyond its registers (chips/pokey.h, chips/pokey_sound.h).
struct PokeyState {
    uint64_t llRandomState;  // RANDOM's generator (default machine), AtariRandomByte
    PokeySoundState sound;   // full machine: sound, timers and the polynomial counters
    AtariPotState pots;      // full machine: the pot scan
    // A stereo machine's second chip (chips/pokey_stereo.h): its sound and
    // polynomial counters, the right channel.
    PokeySoundState stereoSound;
};

// BASIC's ROM as it shows at $A000 (chips/pia.h switches it in and out,
// chips/cartridge.h chooses the built-in BASIC's bank).
struct AtariBasicState {
    uint16_t usFirst;  // $A000 ($8000: the 16 KiB built-in BASIC of old states)
    uint8_t cBanks;    // 8 KiB banks in pBasicRom: 2 for the built-in BASIC, else 1
    uint8_t cBank;     // the bank that shows at $A000
};

struct AtariColor;

// The design's fields come first, in their order; what the machine and its
// chips keep beyond them follows, one record per chip.
struct AtariState {
    uint64_t llClock;       // machine clock
    uint64_t llEventCycle;  // earliest of the event slots (also antic.llPlayerDmaCycle)
    uint64_t llDliCycle;    // display-list interrupt
    uint64_t llSerialOutputNeededCycle;  // POKEY IRQ $10
    uint64_t llSerialOutputDoneCycle;    // POKEY IRQ $08
    uint64_t llSerialInputReadyCycle;    // POKEY IRQ $20
    uint64_t llTimer1Cycle;              // POKEY IRQ $01
    uint64_t llTimer2Cycle;              // POKEY IRQ $02
    uint64_t llTimer4Cycle;              // POKEY IRQ $04
    SDL_Surface *pSurface;               // the window's 456 x 312 frame surface, or null
    uint32_t lScanline;                  // scan line being generated, 0-312
    uint16_t usDisplayListAddress;       // ANTIC display-list counter
    uint16_t usScanAddress;              // ANTIC memory-scan counter
    uint8_t cPortADirection;             // PIA port A data direction
    uint8_t cPortBDirection;             // PIA port B data direction
    uint32_t lKeysDown;                  // mapped host keys held down
    uint8_t *pDiskImage;                 // drive 1 image, kDiskImageBytes
    uint32_t lDiskImageSize;             // bytes read into pDiskImage
    uint8_t *pBasicRom;                  // BASIC from basic.usFirst to $BFFF, or its banks (16 KiB)
    uint8_t *pOsRomC000;                 // 4 KiB
    uint8_t *pSelfTestRom;               // 2 KiB
    uint8_t *pOsRomD800;                 // 10 KiB

    // The machine's own.
    AtariFrameBuffer frame;        // the pixels pSurface shows, or the machine's own
    AtariDescription description;  // what the machine has (chips/description.h)
    const AtariColor *pPalette;    // the 256 colours of its video standard (video/palette.h)
    char *pExecutablePath;         // executable started (malloc), or null
    AtariDosDevice *pDosDevice;    // D: of the built-in ROM (devices/disk_device.h)
    AtariDriveFile *pDriveFile;    // drive 1's host file (devices/drive_file.h), or null
    AtariHarness *pHarness;        // what a test run watches (machine/harness.h), or null
    // The chips' own, one record each.
    AnticState antic;
    GtiaState gtia;
    PokeyState pokey;
    AtariBasicState basic;
    AtariCartridgeSlot *pCartridge;  // cartridge in the slot (chips/cartridge.h), or null
    SioDrive drive;                  // drive 1 on the serial bus (chips/sio.h)
    AtariSerialBus *pBus;            // full machine: drives 2-4 and the printer, else null
    AtariPiaState pia;               // full machine: the PIA whole (chips/pia.h)
    AtariExtendedMemory xmem;        // full machine: the banks (chips/extended_memory.h)
    AtariCassette *pCassette;        // full machine: the tape deck (devices/cassette.h), or null
};

// Drive lUnit's disk (1-4); pImage null when the machine has no such drive
// (drives 2-4 need the full machine's bus and a disk or folder given).
inline AtariDisk AtariDiskOf(AtariState *pAtari, uint32_t lUnit) {
    if (lUnit == 1)
        return {pAtari->pDiskImage, &pAtari->lDiskImageSize, &pAtari->drive.state.bWriteProtected,
                pAtari->pDriveFile};
    if (!pAtari->pBus || lUnit < 2 || lUnit > kAtariDrives)
        return {nullptr, nullptr, nullptr, nullptr};
    AtariBusDrive &drive = pAtari->pBus->aDrives[lUnit - 2];
    return {drive.pImage, &drive.lImageSize, &drive.bWriteProtected, drive.pFile};
}

// True when drive lUnit answers on the bus and D: serves it: drive 1
// always, drives 2-4 when the full machine was given one.
inline bool AtariHasDrive(const AtariState *pAtari, uint32_t lUnit) {
    if (lUnit == 1) return true;
    return pAtari->pBus && lUnit >= 2 && lUnit <= kAtariDrives &&
           pAtari->pBus->aDrives[lUnit - 2].bPresent;
}

// What BASIC shows from basic.usFirst when it is in: the bank at $A000.
inline const uint8_t *AtariBasicImage(const AtariState *pAtari) {
    return pAtari->pBasicRom + size_t(pAtari->basic.cBank) * kBasicRomBytes;
}

// The event queue: recomputes llEventCycle after a change of any event
// slot (machine/timed_events.cpp).
void AtariTimedEventUpdate(_6502_Context *pContext);

// RANDOM's generator on the default machine (the full machine reads POKEY's
// polynomial counter instead): a generator of our own whose whole state is
// llRandomState, so a save state carries it and a seed fixes every byte.
// The next byte (advances the state; chips/pokey.cpp).
uint8_t AtariRandomByte(AtariState *pAtari);

#endif
