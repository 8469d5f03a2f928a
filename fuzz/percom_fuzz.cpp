// Fuzz target: the drive's configuration block as a program writes it
// (command $4F, media/percom.h).
//
// Input: the block's bytes (any length). Properties: a block is taken only
// at 12 bytes, with 128 or 256 bytes a sector and 1 to 65 535 sectors; the
// disk it asks for fits the drive's 16 MiB image buffer with its header;
// and the block the drive then reports for that disk reads back as the same
// disk.
#include <cstdint>
#include <cstdlib>

#include "media/percom.h"

namespace {

void Check(bool b) {
    if (!b) abort();
}

constexpr uint64_t kImageBuffer = 16777216;  // the drive's image buffer (chips/atari_state.h)
constexpr uint64_t kAtrHeader = 16;

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *pData, size_t lSize) {
    korvex_percom::Geometry geometry;
    if (!korvex_percom::Parse(pData, lSize, &geometry)) return 0;
    Check(lSize == korvex_percom::kBlockBytes);
    Check(geometry.lSectorBytes == 128 || geometry.lSectorBytes == 256);
    Check(geometry.lSectors >= 1 && geometry.lSectors <= korvex_percom::kMaxSectors);
    Check(kAtrHeader + korvex_percom::ImageBytes(geometry.lSectors, geometry.lSectorBytes) <=
          kImageBuffer);
    Check(korvex_percom::SectorsOf(
              korvex_percom::ImageBytes(geometry.lSectors, geometry.lSectorBytes),
              geometry.lSectorBytes) == geometry.lSectors);
    uint8_t aBlock[korvex_percom::kBlockBytes];
    korvex_percom::Build(geometry.lSectors, geometry.lSectorBytes, aBlock);
    korvex_percom::Geometry again;
    Check(korvex_percom::Parse(aBlock, sizeof aBlock, &again));
    Check(again.lSectors == geometry.lSectors && again.lSectorBytes == geometry.lSectorBytes);
    return 0;
}
