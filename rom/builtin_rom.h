// The built-in system ROM: Korvex's own operating system, assembled from
// rom/*.s at build time. Same 16 KiB layout as "ATARIXL.ROM": bytes 0-4095
// for $C000-$CFFF, 4096-6143 the self-test part (banked in at $5000-$57FF),
// 6144-16383 for $D800-$FFFF. Used when that file is missing or short.
// Both images are assembled at build time.
#ifndef KORVEX_ROM_BUILTIN_ROM_H
#define KORVEX_ROM_BUILTIN_ROM_H

#include <cstdint>

constexpr uint32_t kBuiltinOsRomBytes = 16384;

// The 16 384 bytes of the image; valid for the whole run.
const uint8_t *AtariBuiltinOsRom();

// The built-in BASIC (rom/basic/*.s): two 8 KiB banks for $A000-$BFFF,
// bank 0 first, used under -b when "ATARIBAS.ROM" is missing or short. A
// write to $D5C0 shows bank 0, to $D5C1 bank 1 (chips/cartridge.h).
constexpr uint32_t kBuiltinBasicRomBytes = 16384;
constexpr uint32_t kBuiltinBasicBanks = 2;

const uint8_t *AtariBuiltinBasicRom();

#endif
