/*
 * Builds a cartridge image by summing the ROM bytes, writing the header fields high byte first and
 * appending the ROM unchanged.
 */
#include "support/car_image.h"

namespace korvex_test {

std::vector<uint8_t> CarImage(uint32_t lType, const std::vector<uint8_t> &aRom,
                              uint32_t lChecksumError) {
    uint32_t lSum = lChecksumError;
    for (uint8_t c : aRom) lSum += c;
    std::vector<uint8_t> a = {'C', 'A', 'R', 'T'};
    for (uint32_t lWord : {lType, lSum}) {
        for (int lShift = 24; lShift >= 0; lShift -= 8) a.push_back(uint8_t(lWord >> lShift));
    }
    // Twelve bytes are in place here, so this adds the four zeros.
    a.resize(16, 0);
    a.insert(a.end(), aRom.begin(), aRom.end());
    return a;
}

}  // namespace korvex_test
