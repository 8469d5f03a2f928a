// Fuzz target: cassette images (media/cas_file): the input is a CAS file.
//
// Properties: a refusal is one line; an accepted tape written back and
// parsed again gives the same records (rate, gap and bytes), and no record
// holds more bytes than the file.
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "media/cas_file.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *pData, size_t lSize) {
    CasTape tape;
    std::string sError;
    if (!Cas_Parse(pData, lSize, &tape, &sError)) {
        if (sError.empty() || sError.find('\n') != std::string::npos) abort();
        return 0;
    }
    for (const CasRecord &record : tape.aRecords) {
        if (record.usBaud == 0 || record.aBytes.size() > lSize) abort();
    }
    const std::vector<uint8_t> aFile = Cas_Write(tape);
    CasTape again;
    if (!Cas_Parse(aFile.data(), aFile.size(), &again, &sError)) abort();
    if (again.aRecords.size() != tape.aRecords.size()) abort();
    for (size_t i = 0; i < tape.aRecords.size(); i++) {
        const CasRecord &a = tape.aRecords[i];
        const CasRecord &b = again.aRecords[i];
        if (a.usBaud != b.usBaud || a.usGapMs != b.usGapMs || a.aBytes != b.aBytes) abort();
    }
    return 0;
}
