// Demo disk builder: writes a boot image (raw bytes from the linker, boot
// header first) into an ATR disk image of 128-byte sectors.
//
// ATR layout: a 16-byte header (magic $96 $02, image size in 16-byte
// paragraphs without the header, low 16 bits at bytes 2-3 and bits 16-23 at
// byte 6, sector size at bytes 4-5), then the sectors one after another. The
// boot image fills sectors 1.. in order; the rest of a standard single-density
// disk (720 sectors, 92 160 bytes) is zero. The boot header's byte 1, the
// number of sectors the disk boot loads, is checked against the image.
//
// Usage: korvex-demo-atr <boot image> <disk image>
#include <cstdint>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <vector>

namespace {

constexpr size_t kSectorBytes = 128;
constexpr size_t kDiskSectors = 720;  // single density
constexpr size_t kHeaderBytes = 16;
constexpr uint8_t kMagic0 = 0x96;
constexpr uint8_t kMagic1 = 0x02;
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
    const size_t lSectors = (aImage.size() + kSectorBytes - 1) / kSectorBytes;
    if (lSectors > kDiskSectors) {
        std::fprintf(stderr, "%s: %zu sectors do not fit a %zu-sector disk\n", argv[0], lSectors,
                     kDiskSectors);
        return 1;
    }
    const size_t lBootSectors = aImage[1];
    if (lBootSectors == 0 || lBootSectors > lSectors) {
        std::fprintf(stderr, "%s: boot header asks for %zu sectors, the image has %zu\n", argv[0],
                     lBootSectors, lSectors);
        return 1;
    }

    const size_t lDataBytes = kDiskSectors * kSectorBytes;
    const size_t lParagraphs = lDataBytes / 16;
    std::vector<uint8_t> aDisk(kHeaderBytes + lDataBytes, 0);
    aDisk[0] = kMagic0;
    aDisk[1] = kMagic1;
    aDisk[2] = uint8_t(lParagraphs);
    aDisk[3] = uint8_t(lParagraphs >> 8);
    aDisk[4] = uint8_t(kSectorBytes);
    aDisk[5] = uint8_t(kSectorBytes >> 8);
    aDisk[6] = uint8_t(lParagraphs >> 16);
    std::copy(aImage.begin(), aImage.end(), aDisk.begin() + kHeaderBytes);

    std::ofstream out(argv[2], std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char *>(aDisk.data()), std::streamsize(aDisk.size()));
    if (!out) {
        std::fprintf(stderr, "%s: cannot write %s\n", argv[0], argv[2]);
        return 1;
    }
    return 0;
}
