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

// The built-in BASIC (rom/basic/*.s): a 16 KiB cartridge image for
// $8000-$BFFF, used under -b when "ATARIBAS.ROM" is missing or short.
constexpr uint32_t kBuiltinBasicRomBytes = 16384;
constexpr uint16_t kBuiltinBasicAddress = 0x8000;

const uint8_t *AtariBuiltinBasicRom();

#endif
