// The 6502 test programs: ca65 sources and cc65 programs in
// tests/rom/programs, assembled and compiled at build time by
// tests/rom/CMakeLists.txt (boot_NAME.s becomes boot_NAME.bin, the boot
// sectors as the disk holds them), and the disks made of them. For a few
// bytes, where the bytes themselves are clearer, tests use BootSector or the
// mini-assembler in support/rom_asm.h instead.
#ifndef KORVEX_TESTS_SUPPORT_TEST_PROGRAMS_H
#define KORVEX_TESTS_SUPPORT_TEST_PROGRAMS_H

#include <cstdint>
#include <string>
#include <vector>

namespace korvex_test {

// A built program's bytes; empty (and a test failure recorded) when it is
// missing.
std::vector<uint8_t> ReadTestProgram(const std::string &sName);

// A disk of lSectors sectors (single density; usSectorSize 256: double,
// sectors 1-3 of 128 bytes as the ATR holds them) with the built boot
// program sName from sector 1 on; empty (and a test failure recorded) when
// the program is missing or does not fit.
std::vector<uint8_t> BootDisk(const std::string &sName, uint32_t lSectors,
                              uint16_t usSectorSize = 128);

// A boot sector written inline: loaded at $3000 (cSectors sectors in all),
// DOSINI -> usDosini (the RTS at $307F by default), aCode from $3006.
std::vector<uint8_t> BootSector(const std::vector<uint8_t> &aCode, uint8_t cSectors = 1,
                                uint16_t usDosini = 0x307F);

}  // namespace korvex_test

#endif
