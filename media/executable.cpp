// Executable (binary-load) files: checking, and the boot disk that runs one.
#include "media/executable.h"

#include <cstdio>

#include "media/disk_image.h"
#include "rom/exe_loader.h"

namespace {

// Checks a binary-load file segment by segment, then places its bytes unchanged behind a loader in
// a bootable ATR image. Atari_ParseExecutable walks the headers and fills an AtariExecutable with
// the segments, the run address and the number of init calls. Atari_BuildExecutableDisk takes that
// result but does not check it against the bytes again, so parsing must have succeeded first, on
// the same data. Both return false with a reason in *pError.
constexpr uint16_t kRunAddressWord = 0x02E0;   // RUNAD
constexpr uint16_t kInitAddressWord = 0x02E2;  // INITAD
constexpr uint16_t kMarker = 0xFFFF;           // $FF $FF before a header
constexpr uint32_t kSectorBytes = 128;
constexpr uint32_t kAtrHeaderBytes = 16;
constexpr uint32_t kMaxSectors = 65535;   // sector numbers are 16 bits
constexpr uint32_t kMaxSegments = 65535;  // the loader counts them in a word

uint16_t Atari_Word(const uint8_t *p) { return uint16_t(p[0] | (p[1] << 8)); }

std::string Atari_Hex4(uint32_t l) {
    char a[8];
    snprintf(a, sizeof a, "$%04X", unsigned(l & 0xFFFF));
    return a;
}

std::string Atari_SegmentName(size_t lIndex, uint16_t usStart, uint16_t usEnd) {
    return "segment " + std::to_string(lIndex + 1) + " (" + Atari_Hex4(usStart) + "-" +
           Atari_Hex4(usEnd) + ")";
}

// True when the segment writes both bytes of the word at usWord.
bool Atari_Covers(const AtariExecutableSegment &segment, uint16_t usWord) {
    // The sum is computed as int, so it cannot wrap at $FFFF. A segment $02E1-$02E3 covers INITAD
    // but not RUNAD, whose low byte it misses.
    return segment.usStart <= usWord && segment.usEnd >= usWord + 1;
}

}  // namespace

bool Atari_LooksLikeExecutable(const uint8_t *pData, size_t lSize) {
    return lSize >= 2 && pData[0] == 0xFF && pData[1] == 0xFF;
}

// The result is reset first and filled as the walk goes, so after a failure it may still hold the
// segments before the bad one.
bool Atari_ParseExecutable(const uint8_t *pData, size_t lSize, AtariExecutable *pExecutable,
                           std::string *pError) {
    *pExecutable = AtariExecutable{};
    if (!Atari_LooksLikeExecutable(pData, lSize)) {
        *pError = "is not an executable: it does not start with $FF $FF";
        return false;
    }
    size_t lPos = 2;
    while (lPos < lSize) {
        const size_t lIndex = pExecutable->aSegments.size();
        // Tested before the header length, so a marker that ends the file is skipped and not taken
        // for a cut-off header.
        if (lSize - lPos >= 2 && Atari_Word(pData + lPos) == kMarker) {
            lPos += 2;  // another $FF $FF before the next header
            continue;
        }
        if (lSize - lPos < 4) {
            *pError = "segment " + std::to_string(lIndex + 1) + ": its header at offset " +
                      std::to_string(lPos) + " runs past the end of the file";
            return false;
        }
        AtariExecutableSegment segment;
        segment.usStart = Atari_Word(pData + lPos);
        segment.usEnd = Atari_Word(pData + lPos + 2);
        segment.lOffset = lPos + 4;
        const std::string sName = Atari_SegmentName(lIndex, segment.usStart, segment.usEnd);
        if (segment.usEnd < segment.usStart) {
            *pError = sName + " ends before it starts";
            return false;
        }
        // Both addresses are inclusive: $0600-$0600 is one byte. The size_t arithmetic keeps
        // $0000-$FFFF at 65536 where 16 bits would give 0.
        const size_t lLength = size_t(segment.usEnd) - segment.usStart + 1;
        if (lSize - segment.lOffset < lLength) {
            *pError = sName + " runs past the end of the file: " + std::to_string(lLength) +
                      " bytes wanted, " + std::to_string(lSize - segment.lOffset) + " left";
            return false;
        }
        // Two inclusive ranges overlap when each starts no later than the other ends.
        if (segment.usStart <= kExecutableLoaderLast && segment.usEnd >= kExecutableLoaderFirst) {
            *pError = sName + " would load over the loader at " +
                      Atari_Hex4(kExecutableLoaderFirst) + "-" + Atari_Hex4(kExecutableLoaderLast);
            return false;
        }
        if (Atari_Covers(segment, kInitAddressWord)) pExecutable->lInitCalls++;
        if (Atari_Covers(segment, kRunAddressWord)) {
            // With a segment from $02DE whose data is at offset 6, the word is at offset 8. A
            // later segment that covers RUNAD replaces the address.
            const size_t lAt = segment.lOffset + (kRunAddressWord - segment.usStart);
            pExecutable->bRunAddressGiven = true;
            pExecutable->usRunAddress = Atari_Word(pData + lAt);
        }
        pExecutable->aSegments.push_back(segment);
        lPos = segment.lOffset + lLength;
    }
    if (pExecutable->aSegments.empty()) {
        *pError = "is an executable without any segment";
        return false;
    }
    if (!pExecutable->bRunAddressGiven) {
        pExecutable->usRunAddress = pExecutable->aSegments[0].usStart;
    }
    return true;
}

bool Atari_BuildExecutableDisk(const uint8_t *pData, size_t lSize,
                               const AtariExecutable &executable, std::vector<uint8_t> *pImage,
                               std::string *pError) {
    // Rounds up to whole sectors: 129 bytes take 2. The 64-bit sum cannot wrap before the limit is
    // tested.
    const uint64_t llFileSectors = (uint64_t(lSize) + kSectorBytes - 1) / kSectorBytes;
    const uint64_t llSectors = kExecutableFirstSector - 1 + llFileSectors;
    if (llSectors > kMaxSectors) {
        *pError = "is too long for a boot disk of " + std::to_string(kMaxSectors) + " sectors";
        return false;
    }
    if (executable.aSegments.size() > kMaxSegments) {
        *pError = "has more than " + std::to_string(kMaxSegments) + " segments";
        return false;
    }
    const uint32_t lDataBytes = uint32_t(llSectors) * kSectorBytes;
    // The zero fill also pads the last sector after the file's end.
    pImage->assign(kAtrHeaderBytes + lDataBytes, 0);
    uint8_t *pAtr = pImage->data();
    Atari_WriteAtrHeader(pAtr, lDataBytes, kSectorBytes);

    uint8_t *pLoader = pAtr + kAtrHeaderBytes;
    const uint8_t *pImageOfLoader = AtariExecutableLoader();
    for (uint32_t i = 0; i < kExecutableLoaderBytes; i++) pLoader[i] = pImageOfLoader[i];
    const uint16_t usSegments = uint16_t(executable.aSegments.size());
    // Patched after the copy, which would overwrite it; low byte first, so 300 segments are stored
    // as $2C $01.
    pLoader[kExecutableLoaderSegmentCount] = uint8_t(usSegments);
    pLoader[kExecutableLoaderSegmentCount + 1] = uint8_t(usSegments >> 8);
    // Needs at least one segment, which a successful parse guarantees.
    const uint16_t usDefaultRun = executable.aSegments[0].usStart;
    pLoader[kExecutableLoaderDefaultRun] = uint8_t(usDefaultRun);
    pLoader[kExecutableLoaderDefaultRun + 1] = uint8_t(usDefaultRun >> 8);

    // Sectors count from 1, so sector n starts (n - 1) * 128 bytes after the header.
    uint8_t *pFile = pLoader + (kExecutableFirstSector - 1) * kSectorBytes;
    for (size_t i = 0; i < lSize; i++) pFile[i] = pData[i];
    return true;
}
