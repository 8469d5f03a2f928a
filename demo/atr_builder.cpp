// Demo disk builder: writes a boot image (raw bytes from the linker, boot
// header first) into an ATR disk image of 128-byte sectors, with the ATR
// builder the tests use (media/atr_image.h).
//
// The boot image fills sectors 1.. in order; the rest of a standard
// single-density disk (720 sectors, 92 160 bytes) is zero. The boot header's
// byte 1, the number of sectors the disk boot loads, is checked against the
// image.
//
// Usage: korvex-demo-atr <boot image> <disk image>
#include <cstdint>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <vector>

#include "media/atr_image.h"

namespace {

constexpr size_t kBootHeaderBytes = 6;  // flags, sectors, load address, init address

}  // namespace

int main(int argc, char **argv) {
    if (argc != 3) {
        std::fprintf(stderr, "usage: %s <boot image> <disk image>\n", argv[0]);
        return 2;
    }
    std::ifstream in(argv[1], std::ios::binary);
    if (!in) {
        std::fprintf(stderr, "%s: cannot read %s\n", argv[0], argv[1]);
        return 1;
    }
    std::vector<uint8_t> aImage((std::istreambuf_iterator<char>(in)),
                                std::istreambuf_iterator<char>());
    if (aImage.size() < kBootHeaderBytes) {
        std::fprintf(stderr, "%s: %s is too short for a boot header\n", argv[0], argv[1]);
        return 1;
    }
    const size_t lSectors = korvex_atr::SectorsFor(aImage.size());
    if (lSectors > korvex_atr::kSingleDensitySectors) {
        std::fprintf(stderr, "%s: %zu sectors do not fit a %zu-sector disk\n", argv[0], lSectors,
                     size_t(korvex_atr::kSingleDensitySectors));
        return 1;
    }
    const size_t lBootSectors = aImage[1];
    if (lBootSectors == 0 || lBootSectors > lSectors) {
        std::fprintf(stderr, "%s: boot header asks for %zu sectors, the image has %zu\n", argv[0],
                     lBootSectors, lSectors);
        return 1;
    }

    const std::vector<uint8_t> aDisk = korvex_atr::Image(aImage, korvex_atr::kSingleDensitySectors);

    std::ofstream out(argv[2], std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char *>(aDisk.data()), std::streamsize(aDisk.size()));
    if (!out) {
        std::fprintf(stderr, "%s: cannot write %s\n", argv[0], argv[2]);
        return 1;
    }
    return 0;
}
