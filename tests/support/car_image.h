// CAR cartridge images for tests: the 16-byte header ("CART", the type and
// the sum of the ROM bytes, both big-endian, four zero bytes) and the ROM.
#ifndef KORVEX_TESTS_SUPPORT_CAR_IMAGE_H
#define KORVEX_TESTS_SUPPORT_CAR_IMAGE_H

#include <cstdint>
#include <vector>

namespace korvex_test {

// lChecksumError is added to the header's sum, to make a wrong one.
std::vector<uint8_t> CarImage(uint32_t lType, const std::vector<uint8_t> &aRom,
                              uint32_t lChecksumError = 0);

}  // namespace korvex_test

#endif
