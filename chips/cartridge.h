// The cartridge slot: the $8000-$9FFF and $A000-$BFFF windows and the
// cartridge control area $D500-$D5FF.
//
// An inserted cartridge that is on keeps BASIC out, whatever PORTB bit 1
// says: it takes the $A000-$BFFF window and, for 16 KiB and XEGS
// cartridges, $8000-$9FFF (RAM otherwise, also where the built-in 16 KiB
// BASIC would be); TRIG3 reads 1 while it occupies $A000-$BFFF. A bank switch
// copies the new 8 KiB bank into the window, as PORTB's banking copies ROMs
// (chips/pia.h); RAM under a window is kept on the write side.
//
// Control area: without a cartridge, or with a standard one, $D500-$D5FF
// keeps the I/O area's plain access (reads 0, writes dropped). A
// bank-switched cartridge puts its handler on the addresses of its scheme's
// rule when inserted, and the row (machine/cartridge.cpp's scheme table)
// says what an access there chooses and where each window starts:
//   XEGS          a write to $D500-$D5FF: bank at $8000 = value AND (banks - 1);
//                 $A000 the last bank
//   switchable    the same with bits 0-6; bit 7 = 1 switches both windows off
//                 (RAM shows, TRIG3 reads 0), 0 on again
//   Atarimax 128  any access to $D500-$D50F: bank at $A000 = address AND $0F;
//                 $D510-$D51F: off
//   Atarimax 1 MB $D500-$D57F: bank = address AND $7F; $D580-$D5FF: off
//   Williams      any access to $D500-$D507: bank at $A000 = address AND 7
//                 (AND 3 for 32 KiB); $D508-$D50F: off
//   Express, Diamond, SpartaDOS X 64
//                 the same at $D570-$D57F, $D5D0-$D5DF, $D5E0-$D5EF
//   SpartaDOS X 128  $D5E0-$D5E7 banks 0-7, $D5F0-$D5F7 banks 8-15, else off
//   Turbosoft     any access to $D500-$D50F: bank = address AND $0F;
//                 $D510-$D51F: off
//   OSS           a write to $D5xx: address bits 0-3 choose the 4 KiB bank
//                 at $A000-$AFFF ($B000-$BFFF fixed) or off ($D508)
//   SIC!          a write to $D500-$D51F sets its register (a 16 KiB bank in
//                 both windows, each on or off); reads return it
//   Blizzard, Phoenix  any access to $D500-$D5FF: off until power-on
// Power-on: bank 0 and on; the older Atarimax 1 MB in bank 127. An access
// that switches off leaves the bank as it was.
//
// The built-in BASIC (rom/basic/banks.inc) is two 8 KiB banks for the
// $A000-$BFFF window, in the machine's BASIC buffer (AtariState::pBasicRom,
// cBasicBank). Its switch is in the control area while no cartridge's
// handlers cover it: a write of any value to $D5C0 shows bank 0, to $D5C1
// bank 1; reads and other addresses keep the plain access. It switches
// what BASIC shows whenever PORTB has it in and no cartridge keeps it out
// (and is kept for later otherwise). The bank stays over a RESET (the
// BASIC's run address selects its own); power-on shows bank 0. BASIC from
// "ATARIBAS.ROM" is one bank, and none of this is installed for it.
#ifndef KORVEX_CHIPS_CARTRIDGE_H
#define KORVEX_CHIPS_CARTRIDGE_H

#include <cstddef>
#include <cstdint>
#include <vector>

#include "cpu/6502.h"
#include "media/car_file.h"

struct AtariCartridgeSlot;

// Puts the cartridge in the slot (the one there before is taken out), maps
// its power-on banks and sets TRIG3. Call before the processor reset.
void Cartridge_Insert(_6502_Context *pContext, const AtariCartridgeImage &image);

constexpr uint16_t kBasicBankSelect = 0xD5C0;  // + n: a write shows bank n

// Installs the built-in BASIC's switch when the machine's BASIC has banks
// (AtariOpen; again whenever the control area becomes plain).
void Cartridge_InstallBasicBanks(_6502_Context *pContext);

// Takes the cartridge out: BASIC or RAM in its windows as PORTB says,
// TRIG3 0, the control area plain again. Nothing happens without one.
void Cartridge_Remove(_6502_Context *pContext);

// PORTB's BASIC bit changed while a cartridge is in (chips/pia.cpp):
// cPortB is the new port value. BASIC shows only while the cartridge is off.
void Cartridge_PortBChanged(_6502_Context *pContext, uint8_t cPortB);

// The bank in the $8000 and $A000 windows (-1: none, RAM or BASIC), for
// tests and messages.
int Cartridge_Bank8000(const _6502_Context *pContext);
int Cartridge_BankA000(const _6502_Context *pContext);

// Save states (machine/save_state.h): the slot as a state holds it. The
// windows' memory and access functions come back with the machine's memory;
// this is the slot's own part: its ROM, banks, switch and what each window
// shows (a bank, kCartShownBasic or kCartShownRam).
constexpr int32_t kCartShownRam = -2;
constexpr int32_t kCartShownBasic = -1;
constexpr size_t kCartMaxRomBytes = 1024 * 1024 + 8192;  // larger than any type's image

struct AtariCartridgeSaved {
    bool bPresent;
    AtariCartridgeScheme eScheme;
    std::vector<uint8_t> aRom;
    int32_t lBank8000;
    int32_t lBankA000;
    bool bOn;
    int32_t lShown8000;
    int32_t lShownA000;
};

struct StateReader;
struct StateWriter;

void Cartridge_SaveState(const _6502_Context *pContext, StateWriter &out);
// Reads and checks a slot; false for anything the slot could not hold
// (banks outside the ROM, BASIC shown at $8000 by a machine whose BASIC
// starts at $A000, an unknown scheme).
bool Cartridge_ReadState(StateReader &in, uint16_t usBasicFirst, AtariCartridgeSaved *pSaved);
// Replaces the slot with the saved one: the control area's handlers, no
// memory copied.
void Cartridge_RestoreState(_6502_Context *pContext, const AtariCartridgeSaved &saved);

#endif
