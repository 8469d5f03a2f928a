// The built 6502 test programs and their disks (see test_programs.h).
#include "support/test_programs.h"

#include <gtest/gtest.h>

#include "media/atr_image.h"
#include "support/run_program.h"

namespace korvex_test {

// Turns built 6502 programs into test data: a program's bytes are read whole and can be laid out
// as a disk image, while a boot sector can also be assembled directly from bytes. Failures are
// recorded without stopping the test, so callers get an empty vector and must check for it.
std::vector<uint8_t> ReadTestProgram(const std::string &sName) {
    const std::string sPath = std::string(KORVEX_TEST_PROGRAMS_DIR) + "/" + sName;
    const std::string sBytes = ReadWholeFile(sPath);
    if (sBytes.empty()) ADD_FAILURE() << sPath << " not built (cl65 missing?)";
    return std::vector<uint8_t>(sBytes.begin(), sBytes.end());
}

std::vector<uint8_t> BootDisk(const std::string &sName, uint32_t lSectors, uint16_t usSectorSize) {
    const std::vector<uint8_t> aProgram = ReadTestProgram(sName);
    // ReadTestProgram has already recorded the failure, so none is added here.
    if (aProgram.empty()) return {};
    std::vector<uint8_t> aDisk = korvex_atr::Image(aProgram, lSectors, usSectorSize);
    if (aDisk.empty()) ADD_FAILURE() << sName << " does not fit " << lSectors << " sectors";
    return aDisk;
}

std::vector<uint8_t> BootSector(const std::vector<uint8_t> &aCode, uint8_t cSectors,
                                uint16_t usDosini) {
    std::vector<uint8_t> a(128, 0x00);
    a[1] = cSectors;
    // High byte of the load address; the low byte a[2] stays 0, giving $3000.
    a[3] = 0x30;
    a[4] = uint8_t(usDosini);
    a[5] = uint8_t(usDosini >> 8);
    // Offsets 6 to 126 hold at most 121 code bytes; anything longer is cut there, keeping offset
    // 127 for the RTS.
    for (size_t i = 0; i < aCode.size() && 6 + i < 127; i++) a[6 + i] = aCode[i];
    a[127] = 0x60;  // $307F RTS
    return a;
}

}  // namespace korvex_test
