// Screenshots read back for the tests that check korvex-run's pixels: a PNG
// file as plain RGB bytes (libpng's simplified reader), and a pixel compared
// against the machine's palette.
#ifndef KORVEX_TESTS_SUPPORT_PICTURE_H
#define KORVEX_TESTS_SUPPORT_PICTURE_H

#include <compare>
#include <cstdint>
#include <ostream>
#include <string>
#include <vector>

namespace korvex_test {

struct Rgb {
    uint8_t r, g, b;
    auto operator<=>(const Rgb &) const = default;
};

// "C7 19 25", for the failure messages.
std::ostream &operator<<(std::ostream &out, const Rgb &c);

struct Picture {
    uint32_t lWidth = 0, lHeight = 0;
    std::vector<uint8_t> aRgb;  // three bytes a pixel, row after row
    Rgb At(uint32_t x, uint32_t y) const {
        const uint8_t *p = &aRgb[(size_t(y) * lWidth + x) * 3];
        return {p[0], p[1], p[2]};
    }
    // The pixel is the palette's entry for colour value cColour
    // (Atari_Palette(AtariVideoStandard::kPal)).
    bool IsColour(uint32_t x, uint32_t y, uint8_t cColour) const;
};

// Reads the PNG file at sPath into *pPicture, any PNG format converted to
// RGB; false when it is missing or no PNG.
bool ReadPng(const std::string &sPath, Picture *pPicture);

}  // namespace korvex_test

#endif
