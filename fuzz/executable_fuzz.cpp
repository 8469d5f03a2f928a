// Fuzz target: executable files (media/executable). Every input is
// parsed; an accepted one is turned into its boot disk.
//
// Properties: a refusal is one line; an accepted file has at least one
// segment, every segment's data lies inside the file, ends at or after its
// start and stays off the loader's memory; the run address is the last
// RUNAD word written or the first segment's start; the boot disk is the ATR
// header, the loader's two sectors and the file byte for byte, padded to
// whole sectors with zeros.
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "media/executable.h"
#include "rom/exe_loader.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *pData, size_t lSize) {
    // Exactly the input's size: a read past it is a sanitizer error.
    const std::vector<uint8_t> aFile(pData, pData + lSize);
    AtariExecutable executable;
    std::string sError;
    if (!Atari_ParseExecutable(aFile.data(), aFile.size(), &executable, &sError)) {
        if (sError.empty() || sError.find('\n') != std::string::npos) abort();
        return 0;
    }
    if (executable.aSegments.empty()) abort();
    bool bRun = false;
    uint16_t usRun = executable.aSegments[0].usStart;
    for (const AtariExecutableSegment &segment : executable.aSegments) {
        if (segment.usEnd < segment.usStart) abort();
        const size_t lLength = size_t(segment.usEnd) - segment.usStart + 1;
        if (segment.lOffset > lSize || lSize - segment.lOffset < lLength) abort();
        if (segment.usStart <= kExecutableLoaderLast && segment.usEnd >= kExecutableLoaderFirst)
            abort();
        if (segment.usStart <= 0x02E0 && segment.usEnd >= 0x02E1) {
            const size_t lAt = segment.lOffset + (0x02E0 - segment.usStart);
            usRun = uint16_t(aFile[lAt] | (aFile[lAt + 1] << 8));
            bRun = true;
        }
    }
    if (executable.bRunAddressGiven != bRun || executable.usRunAddress != usRun) abort();

    std::vector<uint8_t> aDisk;
    if (!Atari_BuildExecutableDisk(aFile.data(), aFile.size(), executable, &aDisk, &sError)) {
        if (sError.empty()) abort();
        return 0;
    }
    const size_t lSectors = 2 + (lSize + 127) / 128;
    if (aDisk.size() != 16 + lSectors * 128) abort();
    if (aDisk[0] != 0x96 || aDisk[1] != 0x02 || aDisk[4] != 128 || aDisk[5] != 0) abort();
    const size_t lParagraphs = aDisk[2] | (aDisk[3] << 8) | (size_t(aDisk[6]) << 16);
    if (lParagraphs * 16 != lSectors * 128) abort();
    const uint8_t *pFile = aDisk.data() + 16 + 256;
    if (lSize && memcmp(pFile, aFile.data(), lSize) != 0) abort();
    for (size_t i = lSize; i < (lSectors - 2) * 128; i++) {
        if (pFile[i] != 0) abort();
    }
    return 0;
}
