// korvex-test-kit: the test kit's builders for tests written outside C++
// (the real-window test is a Python script), so that they build their disk
// images and read the machine's colours from the same code as the rest.
//
//   korvex-test-kit atr SECTORS DATA DISK   DISK becomes an ATR image of
//                                           SECTORS 128-byte sectors holding
//                                           the file DATA from sector 1 on
//   korvex-test-kit palette FILE            FILE gets the machine palette:
//                                           256 entries of red, green, blue
//                                           in colour-value order
//
// Exit status 0 done, 1 a file could not be read or written or the data do
// not fit, 2 bad command line.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "media/atr_image.h"
#include "video/palette.h"

namespace {

constexpr int kStatusDone = 0;
constexpr int kStatusFailed = 1;
constexpr int kStatusUsage = 2;

bool WriteWhole(const char *pPath, const std::vector<uint8_t> &aBytes) {
    std::ofstream out(pPath, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char *>(aBytes.data()), std::streamsize(aBytes.size()));
    out.close();
    return bool(out);
}

int Usage() {
    fputs(
        "usage: korvex-test-kit atr SECTORS DATA DISK\n"
        "       korvex-test-kit palette FILE\n",
        stderr);
    return kStatusUsage;
}

int WriteAtr(const char *pSectors, const char *pData, const char *pDisk) {
    char *pEnd = nullptr;
    const unsigned long lSectors = strtoul(pSectors, &pEnd, 10);
    if (*pSectors == '\0' || *pEnd != '\0' || lSectors == 0 || lSectors > 65535) return Usage();
    std::ifstream in(pData, std::ios::binary);
    if (!in) {
        fprintf(stderr, "korvex-test-kit: cannot read %s\n", pData);
        return kStatusFailed;
    }
    const std::vector<uint8_t> aData((std::istreambuf_iterator<char>(in)),
                                     std::istreambuf_iterator<char>());
    const std::vector<uint8_t> aDisk = korvex_atr::Image(aData, uint32_t(lSectors));
    if (aDisk.empty()) {
        fprintf(stderr, "korvex-test-kit: %s does not fit %lu sectors\n", pData, lSectors);
        return kStatusFailed;
    }
    if (!WriteWhole(pDisk, aDisk)) {
        fprintf(stderr, "korvex-test-kit: cannot write %s\n", pDisk);
        return kStatusFailed;
    }
    return kStatusDone;
}

int WritePalette(const char *pPath) {
    std::vector<uint8_t> aRgb;
    const AtariColor *aPalette = Atari_Palette(AtariVideoStandard::kPal);
    for (int i = 0; i < 256; i++)
        aRgb.insert(aRgb.end(), {aPalette[i].r, aPalette[i].g, aPalette[i].b});
    if (!WriteWhole(pPath, aRgb)) {
        fprintf(stderr, "korvex-test-kit: cannot write %s\n", pPath);
        return kStatusFailed;
    }
    return kStatusDone;
}

}  // namespace

int main(int argc, char **argv) {
    const std::string sCommand = argc > 1 ? argv[1] : "";
    if (sCommand == "atr" && argc == 5) return WriteAtr(argv[2], argv[3], argv[4]);
    if (sCommand == "palette" && argc == 3) return WritePalette(argv[2]);
    return Usage();
}
