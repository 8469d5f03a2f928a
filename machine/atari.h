// The emulated Atari XL machine: machine state record and the operations that
// the front ends call.
//
// Timing model (PAL): a frame is 312 scan lines of 114 processor cycles,
// 35 568 cycles. Two 64-bit clocks count processor cycles: the machine clock
// llClock here and the processor clock llCycle in the context. The machine
// clock advances one cycle per Atari_StepCycle; the processor executes
// whenever its clock is behind. Scan lines start at machine-clock values equal
// to 8 modulo 114 because both clocks start at 8.
#ifndef KORVEX_MACHINE_ATARI_H
#define KORVEX_MACHINE_ATARI_H

#include <cstdint>

#include <SDL.h>

#include "chips/pokey_sound.h"
#include "cpu/6502.h"
#include "machine/description.h"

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

// The full machine's player/missile composition in the line being drawn
// (chips/players.h): how far it has got.
struct AtariPlayerState {
    uint64_t llComposedLineStart;  // machine clock of the line's cycle 0
    uint32_t lComposedX;           // pixels of the line before this x are composed
};

struct AtariState {
    uint64_t llClock;                    // machine clock
    uint64_t llEventCycle;               // earliest of the eight slots below
    uint64_t llDliCycle;                 // display-list interrupt
    uint64_t llPlayerDmaCycle;           // full machine: player/missile DMA slot
    uint64_t llSerialOutputNeededCycle;  // POKEY IRQ $10
    uint64_t llSerialOutputDoneCycle;    // POKEY IRQ $08
    uint64_t llSerialInputReadyCycle;    // POKEY IRQ $20
    uint64_t llTimer1Cycle;              // POKEY IRQ $01
    uint64_t llTimer2Cycle;              // POKEY IRQ $02
    uint64_t llTimer4Cycle;              // POKEY IRQ $04
    SDL_Surface *pSurface;               // 456 x 312 frame, one colour byte per pixel
    uint32_t lScanline;                  // scan line being generated, 0-312
    uint16_t usDisplayListAddress;       // ANTIC display-list counter
    uint16_t usScanAddress;              // ANTIC memory-scan counter
    uint8_t cPortADirection;             // PIA port A data direction
    uint8_t cPortBDirection;             // PIA port B data direction
    uint32_t lKeysDown;                  // mapped host keys held down
    uint8_t *pDiskImage;                 // drive 1 image, kDiskImageBytes
    uint32_t lDiskImageSize;             // bytes read into pDiskImage
    uint8_t *pBasicRom;                  // BASIC from usBasicFirst to $BFFF, or its banks (16 KiB)
    uint16_t usBasicFirst;               // $A000 ($8000: the 16 KiB built-in BASIC of old states)
    uint8_t cBasicBanks;             // 8 KiB banks in pBasicRom: 2 for the built-in BASIC, else 1
    uint8_t cBasicBank;              // the bank that shows at $A000 (chips/cartridge.h)
    uint8_t *pOsRomC000;             // 4 KiB
    uint8_t *pSelfTestRom;           // 2 KiB
    uint8_t *pOsRomD800;             // 10 KiB
    AtariDescription description;    // what the machine has (machine/description.h)
    uint8_t *pPlayfieldClass;        // full machine: a class per surface pixel, or null
    AtariPlayerState players;        // full machine: player/missile composition
    char *pExecutablePath;           // executable started (malloc), or null
    PokeySoundState sound;           // full machine: POKEY's sound and timers
    AtariCartridgeSlot *pCartridge;  // cartridge in the slot (chips/cartridge.h), or null
    AtariDosDevice *pDosDevice;      // D: of the built-in ROM (devices/disk_device.h)
    uint64_t llRandomState;          // RANDOM's generator (default machine), AtariRandomByte
};

// What BASIC shows from usBasicFirst when it is in: the bank at $A000.
inline const uint8_t *AtariBasicImage(const AtariState *pAtari) {
    return pAtari->pBasicRom + size_t(pAtari->cBasicBank) * kBasicRomBytes;
}

// AtariOpen flags.
constexpr int kAtariFlagBasic = 1;        // BASIC on
constexpr int kAtariFlagFullMachine = 2;  // the full machine (-x): players and missiles, sound...

// Window caption, and the same with the full machine on; the drive adds the
// sector it reads. KORVEX_VERSION is the project's version, handed in by the
// build (CMakeLists.txt).
#ifndef KORVEX_VERSION
#error "KORVEX_VERSION is defined by the build: project(Korvex VERSION ...) in CMakeLists.txt"
#endif
constexpr const char *kAtariCaption = "Korvex " KORVEX_VERSION;
constexpr const char *kAtariCaptionFullMachine = "Korvex " KORVEX_VERSION " (full machine)";

// The machine AtariOpen builds for lFlags: the full machine with
// kAtariFlagFullMachine, else the design's.
inline AtariDescription AtariDescribe(int lFlags) {
    return (lFlags & kAtariFlagFullMachine) ? kAtariFullMachine : kAtariDefaultMachine;
}

// BASIC decision byte handed to the CONSOL read at $C49D (3, or 7 with BASIC).
extern uint8_t m_cConsolHack;

// Builds the machine on a fresh context. lFlags: kAtariFlagBasic requests
// BASIC, kAtariFlagFullMachine the full machine. pDiskPath names the file to
// start (devices/program_file.h: a disk image, an executable or a
// cartridge); it may be null (no disk), and a missing file is an empty
// drive. What the file is, or why it is refused, is printed as one line.
void AtariOpen(_6502_Context *pContext, int lFlags, const char *pDiskPath);
// AtariOpen with the machine given as a record: AtariOpen(p, f, d) is
// AtariOpenMachine(p, AtariDescribe(f), f, d). Of lFlags only
// kAtariFlagBasic counts here.
void AtariOpenMachine(_6502_Context *pContext, const AtariDescription &description, int lFlags,
                      const char *pDiskPath);
// Frees what AtariOpen made (the frame surface and every buffer in the
// record) and writes back a changed drive file; _6502_Close frees the record.
void AtariClose(_6502_Context *pContext);

// One whole frame; the verbose form also traces every instruction.
void AtariExecuteOneFrame(_6502_Context *pContext);
void AtariExecuteOneFrameVerbose(_6502_Context *pContext);

// RANDOM's generator on the default machine (the full machine reads POKEY's
// polynomial counter instead): a generator of our own whose whole state is
// llRandomState, so a save state carries it and a seed fixes every byte.
// AtariOpen seeds it from the time; AtariSetRandomSeed fixes the seed, so
// that two runs with the same seed and the same input are the same.
void AtariSetRandomSeed(_6502_Context *pContext, uint64_t llSeed);
// The next byte (advances the state).
uint8_t AtariRandomByte(AtariState *pAtari);

// Recomputes llEventCycle after a change of any event slot.
void AtariTimedEventUpdate(_6502_Context *pContext);

// Host key presses and releases; other event types are ignored.
void AtariKeyboardEvent(_6502_Context *pContext, SDL_Event *pEvent);

#endif
