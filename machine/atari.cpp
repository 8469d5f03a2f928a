// Machine start-up and shut-down: the frame surface and its palette, the
// machine state record, the ROM images in memory and in the banking buffers,
// the memory map, the chip register table and the drive-1 disk image.
//
// Memory map after AtariOpen: $0000-$9FFF RAM; $A000-$BFFF BASIC ROM (mapped
// whatever the BASIC flag, PORTB's start value agrees); $C000-$CFFF and
// $D800-$FFFF OS ROM; $D000-$D7FF ROM access (reads 0, drops writes) except
// the 65 chip register addresses, which get their handlers. Both clocks start
// at 8, so scan lines start at clock values equal to 8 modulo 114.
#include "machine/atari.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>

#include "chips/antic.h"
#include "chips/gtia.h"
#include "chips/pia.h"
#include "chips/pokey.h"
#include "machine/palette.h"
#include "rom/builtin_rom.h"

// CONSOL value that the operating system's BASIC decision read gets: 3
// (OPTION held: no BASIC), or 7 (no key held: BASIC) when BASIC is requested.
uint8_t m_cConsolHack = 3;

namespace {

constexpr uint8_t kConsolNoBasic = 3;
constexpr uint8_t kConsolBasic = 7;

constexpr const char *kOsRomFile = "ATARIXL.ROM";
constexpr const char *kBasicRomFile = "ATARIBAS.ROM";

constexpr uint16_t kBasicAddress = 0xA000;
constexpr uint16_t kOsC000Address = 0xC000;
constexpr uint16_t kIoFirst = 0xD000;
constexpr uint16_t kIoLast = 0xD7FF;
constexpr uint16_t kOsD800Address = 0xD800;

constexpr uint64_t kStartCycle = 8;  // both clocks; puts line starts at 8 mod 114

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
    {0xD000, 0x00, 0x00, Gtia_HPOSP0_M0PF},
    {0xD001, 0x00, 0x00, Gtia_HPOSP1_M1PF},
    {0xD002, 0x00, 0x00, Gtia_HPOSP2_M2PF},
    {0xD003, 0x00, 0x00, Gtia_HPOSP3_M3PF},
    {0xD004, 0x00, 0x00, Gtia_HPOSM0_P0PF},
    {0xD005, 0x00, 0x00, Gtia_HPOSM1_P1PF},
    {0xD006, 0x00, 0x00, Gtia_HPOSM2_P2PF},
    {0xD007, 0x00, 0x00, Gtia_HPOSM3_P3PF},
    {0xD008, 0x00, 0x00, Gtia_SIZEP0_M0PL},
    {0xD009, 0x00, 0x00, Gtia_SIZEP1_M1PL},
    {0xD00A, 0x00, 0x00, Gtia_SIZEP2_M2PL},
    {0xD00B, 0x00, 0x00, Gtia_SIZEP3_M3PL},
    {0xD00C, 0x00, 0x00, Gtia_SIZEM_P0PL},
    {0xD00D, 0x00, 0x00, Gtia_GRAFP0_P1PL},
    {0xD00E, 0x00, 0x00, Gtia_GRAFP1_P2PL},
    {0xD00F, 0x00, 0x00, Gtia_GRAFP2_P3PL},
    {0xD010, 0x00, 0x01, Gtia_GRAFP3_TRIG0},
    {0xD011, 0x00, 0x01, Gtia_GRAFM_TRIG1},
    {0xD012, 0x00, 0x01, Gtia_COLPM0_TRIG2},
    {0xD013, 0x00, 0x00, Gtia_COLPM1_TRIG3},
    {0xD014, 0x00, 0x01, Gtia_COLPM2_PAL},
    {0xD015, 0x00, 0x0F, Gtia_COLPM3},
    {0xD016, 0x00, 0x0F, Gtia_COLPF0},
    {0xD017, 0x00, 0x0F, Gtia_COLPF1},
    {0xD018, 0x00, 0x0F, Gtia_COLPF2},
    {0xD019, 0x00, 0x0F, Gtia_COLPF3},
    {0xD01A, 0x00, 0x0F, Gtia_COLBK},
    {0xD01B, 0x00, 0xFF, Gtia_PRIOR},
    {0xD01C, 0x00, 0xFF, Gtia_VDELAY},
    {0xD01D, 0x00, 0xFF, Gtia_GRACTL},
    {0xD01E, 0x00, 0xFF, Gtia_HITCLR},
    {0xD01F, 0x00, 0x07, Gtia_CONSOL},
    // POKEY: every read register $FF.
    {0xD200, 0x00, 0xFF, Pokey_AUDF1_POT0},
    {0xD201, 0x00, 0xFF, Pokey_AUDC1_POT1},
    {0xD202, 0x00, 0xFF, Pokey_AUDF2_POT2},
    {0xD203, 0x00, 0xFF, Pokey_AUDC2_POT3},
    {0xD204, 0x00, 0xFF, Pokey_AUDF3_POT4},
    {0xD205, 0x00, 0xFF, Pokey_AUDC3_POT5},
    {0xD206, 0x00, 0xFF, Pokey_AUDF4_POT6},
    {0xD207, 0x00, 0xFF, Pokey_AUDC4_POT7},
    {0xD208, 0x00, 0xFF, Pokey_AUDCTL_ALLPOT},
    {0xD209, 0x00, 0xFF, Pokey_STIMER_KBCODE},
    {0xD20A, 0x00, 0xFF, Pokey_SKREST_RANDOM},
    {0xD20B, 0x00, 0xFF, Pokey_POTGO},
    {0xD20D, 0x00, 0xFF, Pokey_SEROUT_SERIN},
    {0xD20E, 0x00, 0xFF, Pokey_IRQEN_IRQST},
    {0xD20F, 0x00, 0xFF, Pokey_SKCTL_SKSTAT},
    // PIA: port B $FD = OS ROM in, BASIC in, self-test out.
    {0xD300, 0xFF, 0xFF, Pia_PORTA},
    {0xD301, 0xFD, 0xFD, Pia_PORTB},
    {0xD302, 0x00, 0x3C, Pia_PACTL},
    {0xD303, 0x00, 0x3C, Pia_PBCTL},
    // ANTIC: VCOUNT and NMIST start at 0, the rest read $FF.
    {0xD400, 0x00, 0xFF, Antic_DMACTL},
    {0xD401, 0x00, 0xFF, Antic_CHACTL},
    {0xD402, 0x00, 0xFF, Antic_DLISTL},
    {0xD403, 0x00, 0xFF, Antic_DLISTH},
    {0xD404, 0x00, 0xFF, Antic_HSCROL},
    {0xD405, 0x00, 0xFF, Antic_VSCROL},
    {0xD407, 0x00, 0xFF, Antic_PMBASE},
    {0xD409, 0x00, 0xFF, Antic_CHBASE},
    {0xD40A, 0x00, 0xFF, Antic_WSYNC},
    {0xD40B, 0x00, 0x00, Antic_VCOUNT},
    {0xD40C, 0x00, 0xFF, Antic_PENH},
    {0xD40D, 0x00, 0xFF, Antic_PENV},
    {0xD40E, 0x00, 0xFF, Antic_NMIEN},
    {0xD40F, 0x00, 0x00, Antic_NMIRES_NMIST},
    {0x0000, 0x00, 0x00, nullptr},
};

// Reads the first lBytes of a ROM image file into pBuffer. Returns false when
// the file is missing or shorter; pBuffer's contents are then undefined and
// the caller puts its replacement there. A longer file's extra bytes are
// ignored.
bool Atari_ReadRomFile(const char *pName, uint8_t *pBuffer, size_t lBytes) {
    size_t lRead = 0;
    if (FILE *pFile = fopen(pName, "rb")) {
        lRead = fread(pBuffer, 1, lBytes, pFile);
        fclose(pFile);
    }
    if (lRead < lBytes) {
        printf("ROM image %s: %zu bytes found, %zu bytes expected; ", pName, lRead, lBytes);
        return false;
    }
    return true;
}

// Loads BASIC and the OS image into their banking buffers and into memory:
// BASIC at $A000, OS bytes 0-4095 at $C000, 4096-6143 (self test, banked in
// at $5000 by PORTB) only into its buffer, 6144-16383 at $D800.
// A missing or short BASIC image leaves an empty cartridge slot: all $FF, so
// the cartridge-present byte $BFFC is not 0 and no OS starts it. A missing
// or short OS image is replaced by the built-in system ROM. Either case
// prints one line.
void Atari_LoadRomImages(_6502_Context *pContext, AtariState *pAtari) {
    if (!Atari_ReadRomFile(kBasicRomFile, pAtari->pBasicRom, kBasicRomBytes)) {
        printf("the BASIC area is left as an empty cartridge slot\n");
        memset(pAtari->pBasicRom, 0xFF, kBasicRomBytes);
    }
    memcpy(pContext->pMemory + kBasicAddress, pAtari->pBasicRom, kBasicRomBytes);

    static uint8_t aOsImage[kOsRomBytes];
    if (!Atari_ReadRomFile(kOsRomFile, aOsImage, kOsRomBytes)) {
        printf("using the built-in system ROM instead\n");
        static_assert(kBuiltinOsRomBytes == kOsRomBytes, "built-in ROM has the image layout");
        memcpy(aOsImage, AtariBuiltinOsRom(), kOsRomBytes);
    }
    fflush(stdout);
    memcpy(pAtari->pOsRomC000, aOsImage, kOsRomC000Bytes);
    memcpy(pAtari->pSelfTestRom, aOsImage + kOsRomC000Bytes, kSelfTestRomBytes);
    memcpy(pAtari->pOsRomD800, aOsImage + kOsRomC000Bytes + kSelfTestRomBytes, kOsRomD800Bytes);
    memcpy(pContext->pMemory + kOsC000Address, pAtari->pOsRomC000, kOsRomC000Bytes);
    memcpy(pContext->pMemory + kOsD800Address, pAtari->pOsRomD800, kOsRomD800Bytes);
}

}  // namespace

void AtariOpen(_6502_Context *pContext, int lFlags, const char *pDiskPath) {
    // Set both ways so that a second machine in the same process starts clean.
    m_cConsolHack = (lFlags & kAtariFlagBasic) ? kConsolBasic : kConsolNoBasic;
    // The drive's frame and response indices are process-wide: a new machine
    // finds the drive idle, whatever the last one left half done.
    Pokey_SioReset();

    // An 8-bit software surface; the masks play no part at this depth.
    SDL_Surface *pSurface = SDL_CreateRGBSurface(SDL_SWSURFACE, kSurfaceWidth, kSurfaceHeight, 8,
                                                 0x000000FF, 0x0000FF00, 0x00FF0000, 0);
    if (!pSurface) {
        puts("SDL_CreateRGBSurface() failed!");
        exit(-1);
    }
    Atari_BuildPalette();
    SDL_SetPalette(pSurface, SDL_LOGPAL | SDL_PHYSPAL, m_aAtariColors, 0, 256);

    AtariState *pAtari = static_cast<AtariState *>(calloc(1, sizeof(AtariState)));
    pContext->pAtari = pAtari;
    // Kept in the record from here on (rather than after the register table),
    // so that everything allocated is reachable from the record at once.
    pAtari->pSurface = pSurface;
    pAtari->bFullMachine = (lFlags & kAtariFlagFullMachine) != 0;
    if (pAtari->bFullMachine) {
        printf("Full machine (-x): POKEY sound and free-running timers\n");
        fflush(stdout);
    }

    pAtari->pBasicRom = static_cast<uint8_t *>(malloc(kBasicRomBytes));
    pAtari->pOsRomC000 = static_cast<uint8_t *>(malloc(kOsRomC000Bytes));
    pAtari->pSelfTestRom = static_cast<uint8_t *>(malloc(kSelfTestRomBytes));
    pAtari->pOsRomD800 = static_cast<uint8_t *>(malloc(kOsRomD800Bytes));
    Atari_LoadRomImages(pContext, pAtari);

    _6502_SetRom(pContext, kBasicAddress, kOsC000Address - 1);
    _6502_SetRom(pContext, kOsC000Address, kIoFirst - 1);
    _6502_SetRom(pContext, kIoFirst, kIoLast);
    _6502_SetRom(pContext, kOsD800Address, 0xFFFF);

    pContext->llCycle = kStartCycle;
    pAtari->llClock = kStartCycle;
    pAtari->llDliCycle = kNoEvent;
    pAtari->llSerialOutputNeededCycle = kNoEvent;
    pAtari->llSerialOutputDoneCycle = kNoEvent;
    pAtari->llSerialInputReadyCycle = kNoEvent;
    pAtari->llTimer1Cycle = kNoEvent;
    pAtari->llTimer2Cycle = kNoEvent;
    pAtari->llTimer4Cycle = kNoEvent;
    AtariTimedEventUpdate(pContext);

    for (const AtariIoInitValue *pRow = m_aIoInitValues; pRow->usAddress != 0; pRow++) {
        pContext->pWriteShadow[pRow->usAddress] = pRow->cWriteValue;
        pContext->pMemory[pRow->usAddress] = pRow->cReadValue;
        _6502_SetIo(pContext, pRow->usAddress, pRow->pAccess);
    }

    pAtari->pDiskImage = static_cast<uint8_t *>(calloc(kDiskImageBytes, 1));
    if (pDiskPath) {
        if (FILE *pFile = fopen(pDiskPath, "rb")) {
            pAtari->lDiskImageSize = uint32_t(fread(pAtari->pDiskImage, 1, kDiskImageBytes, pFile));
            fclose(pFile);
        }
    }

    srand(unsigned(time(nullptr)));
}

void AtariClose(_6502_Context *pContext) {
    AtariState *pAtari = pContext->pAtari;
    free(pAtari->pDiskImage);
    free(pAtari->pBasicRom);
    free(pAtari->pOsRomC000);
    free(pAtari->pSelfTestRom);
    free(pAtari->pOsRomD800);
    pAtari->pDiskImage = nullptr;
    pAtari->pBasicRom = nullptr;
    pAtari->pOsRomC000 = nullptr;
    pAtari->pSelfTestRom = nullptr;
    pAtari->pOsRomD800 = nullptr;
}
