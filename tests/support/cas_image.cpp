// Cassette images for tests (cas_image.h).
#include "support/cas_image.h"

#include <algorithm>

namespace korvex_test {

// Cuts a file into 128-byte records, which CasImage then writes out as CAS bytes. An end record
// closes the tape even when the file is empty.
CasTape CasTapeOf(const std::vector<uint8_t> &aFile, uint16_t usLeaderMs, uint16_t usGapMs) {
    CasTape tape;
    tape.sDescription = "test tape";
    size_t lAt = 0;
    while (true) {
        uint8_t aData[128] = {};
        const size_t lCount = std::min<size_t>(128, aFile.size() - lAt);
        std::copy_n(aFile.begin() + long(lAt), lCount, aData);
        // An empty record list marks the first record: 300 bytes give two full records, one of 44
        // and the end, and only the first gets the leader.
        const uint16_t usGap = tape.aRecords.empty() ? usLeaderMs : usGapMs;
        if (lCount == 128) {
            tape.aRecords.push_back(Cas_MakeRecord(0xFC, aData, usGap));
            lAt += 128;
            continue;
        }
        // At most 127 bytes are left here, so the last byte is free for the count.
        if (lCount > 0) {
            aData[127] = uint8_t(lCount);
            tape.aRecords.push_back(Cas_MakeRecord(0xFA, aData, usGap));
        }
        const uint8_t aZero[128] = {};
        tape.aRecords.push_back(
            Cas_MakeRecord(0xFE, aZero, tape.aRecords.empty() ? usLeaderMs : usGapMs));
        return tape;
    }
}

std::vector<uint8_t> CasImage(const std::vector<uint8_t> &aFile, uint16_t usLeaderMs,
                              uint16_t usGapMs) {
    return Cas_Write(CasTapeOf(aFile, usLeaderMs, usGapMs));
}

}  // namespace korvex_test
