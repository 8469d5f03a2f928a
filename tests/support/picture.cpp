// PNG screenshots read back as RGB bytes (see picture.h).
#include "support/picture.h"

#include <png.h>

#include <cstdio>

#include "video/palette.h"

namespace korvex_test {

std::ostream &operator<<(std::ostream &out, const Rgb &c) {
    char aText[16];
    snprintf(aText, sizeof aText, "%02X %02X %02X", c.r, c.g, c.b);
    return out << aText;
}

bool Picture::IsColour(uint32_t x, uint32_t y, uint8_t cColour) const {
    const AtariColor &c = Atari_Palette(AtariVideoStandard::kPal)[cColour];
    return At(x, y) == Rgb{c.r, c.g, c.b};
}

bool ReadPng(const std::string &sPath, Picture *pPicture) {
    png_image image{};
    image.version = PNG_IMAGE_VERSION;
    if (!png_image_begin_read_from_file(&image, sPath.c_str())) return false;
    image.format = PNG_FORMAT_RGB;
    pPicture->lWidth = image.width;
    pPicture->lHeight = image.height;
    pPicture->aRgb.resize(PNG_IMAGE_SIZE(image));
    // The simplified reader frees what it holds when this ends, read or not.
    return png_image_finish_read(&image, nullptr, pPicture->aRgb.data(), 0, nullptr) != 0;
}

}  // namespace korvex_test
