// Cassette images for tests: a file's bytes as the operating system puts
// them on tape (records of 128 bytes, $FC full, $FA partial with the count
// in its last byte, $FE end of file) in a CAS file.
#ifndef KORVEX_TESTS_SUPPORT_CAS_IMAGE_H
#define KORVEX_TESTS_SUPPORT_CAS_IMAGE_H

#include <cstdint>
#include <vector>

#include "media/cas_file.h"

namespace korvex_test {

// The tape of aFile: usLeaderMs of silence before the first record,
// usGapMs before each of the others.
CasTape CasTapeOf(const std::vector<uint8_t> &aFile, uint16_t usLeaderMs = 1000,
                  uint16_t usGapMs = 250);
std::vector<uint8_t> CasImage(const std::vector<uint8_t> &aFile, uint16_t usLeaderMs = 1000,
                              uint16_t usGapMs = 250);

}  // namespace korvex_test

#endif
