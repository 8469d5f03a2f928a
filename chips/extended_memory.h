// PORTB's extended memory: the 16 KiB banks that a machine with more than
// 64 KiB shows at $4000-$7FFF, wired to PORTB as the description's
// memoryLayout says (chips/description.h). The full machine only (--memory).
//
// PORTB (as the port's pins read, chips/pia.h):
//   bit 4  0: the processor sees the selected bank at $4000-$7FFF
//   bit 5  130XE and Compy-Shop: 0 lets ANTIC see the selected bank, apart
//          from the processor; Rambo and 1088: a bank bit, ANTIC sees what
//          the processor sees
//   bank   130XE bits 2-3; Rambo 320 bits 2, 3, 5, 6; Compy-Shop 320 bits 2,
//          3, 6, 7; Compy-Shop 576 bits 2, 3, 6, 7, 1; 1088 bits 2, 3, 5, 6,
//          7, 1; the first bit listed is the lowest of the bank's number
//          (TODO(verify): no order is standard)
// Bits 1 and 7, where they are bank bits, choose a bank only while one is
// switched in (bit 4 = 0, or bit 5 = 0 where ANTIC has its own); BASIC and
// the self-test ROM then stay out. Otherwise they are BASIC's and the
// self-test's as on the XL (TODO(verify): the 1088 layout's rule is taken
// from the Compy-Shop's). The banks power up cleared, as main memory.
//
// Slot 0 is main memory's own $4000-$7FFF, slot n + 1 bank n. The read side's
// window holds the slot ANTIC sees, so the display reads it as any memory;
// while the processor sees the same slot the window is plain RAM, otherwise
// its accesses there go through an access function to its own slot.
// Instruction bytes the processor fetches in the window while the two see
// different slots come from ANTIC's (the core reads them from the read side).
//
// Timing: none; a switch takes effect at the next memory access.
#ifndef KORVEX_CHIPS_EXTENDED_MEMORY_H
#define KORVEX_CHIPS_EXTENDED_MEMORY_H

#include "chips/description.h"
#include "cpu/6502.h"

constexpr uint32_t kExtendedBankBytes = 16384;
constexpr uint16_t kExtendedWindowFirst = 0x4000, kExtendedWindowLast = 0x7FFF;

// Banks of a layout (0 for kXl) and the memory it makes, in bytes.
uint32_t ExtendedMemory_Banks(AtariMemoryLayout layout);
inline uint32_t ExtendedMemory_Bytes(AtariMemoryLayout layout) {
    return 65536 + ExtendedMemory_Banks(layout) * kExtendedBankBytes;
}

// --memory's value: 64, 128, 320 (Rambo style), 320c (Compy-Shop), 576 or
// 1088. False for anything else.
bool ExtendedMemory_Parse(const char *pText, AtariMemoryLayout *pLayout);
constexpr const char *kExtendedMemoryChoices = "64, 128, 320, 320c, 576 or 1088";

// The layout's word for --memory ("128", "320c" ...).
const char *ExtendedMemory_Word(AtariMemoryLayout layout);

// What the machine's line says of the memory: "128 KiB, the 130XE's 4
// banks ..."; "" for kXl.
const char *ExtendedMemory_Name(AtariMemoryLayout layout);

// At AtariOpen: the banks of the description's layout, cleared, none shown.
void ExtendedMemory_Install(_6502_Context *pContext, AtariMemoryLayout layout);
void ExtendedMemory_Close(_6502_Context *pContext);

// PORTB as the ROM switching sees it: the bank bits among 1 and 7 read 1
// while a bank is switched in.
uint8_t ExtendedMemory_RomBits(const _6502_Context *pContext, uint8_t cPortB);
// The slots the processor and ANTIC see for cPortB.
void ExtendedMemory_Slots(const _6502_Context *pContext, uint8_t cPortB, uint8_t *pCpuSlot,
                          uint8_t *pAnticSlot);
// Shows the slots of cPortB: the window's bytes go back to their slot and
// ANTIC's come in, and the processor's window is mapped (the self-test ROM
// must be out). True when anything changed.
bool ExtendedMemory_Map(_6502_Context *pContext, uint8_t cPortB);
// The processor's window over usFirst-usLast mapped again (after a ROM there
// went out): RAM, or the access function to its own slot.
void ExtendedMemory_MapCpu(_6502_Context *pContext, uint16_t usFirst, uint16_t usLast);

#endif
