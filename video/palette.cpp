// Colour palette: the 256 machine colours in RGB.
//
// Each colour is built as luma plus a colour difference pair (U, V) taken
// from a hue angle, then converted to RGB with the usual colour-difference
// coefficients. Hue 0 is the grey row, scaled so that luminance 15 is full
// white; hues 1-15 share one luma ramp that never reaches black, with a fixed
// chroma amplitude. Components are scaled by 256 (not 255), truncated and
// clamped to 0-255, so the grey row ends 00, 11, ... EE, FF.
#include "video/palette.h"

#include <cmath>

namespace {

// Hue angle in degrees, by hue number ($0-$F). Hue 0 (grey) has no chroma,
// so its angle is never used; hue 15 points the same way as hue 1.
constexpr double m_aHueAngles[16] = {
    0,    163,  150,  109,   // $0-$3
    42,   17,   -3,   -14,   // $4-$7
    -26,  -53,  -80,  -107,  // $8-$B
    -134, -161, -188, -197,  // $C-$F
};

// NTSC: each hue a fixed step of chroma phase further than the one before,
// set by GTIA's delay line, from hue 1 at PAL's hue-1 angle, so that hue 15
// ends almost a full turn on, next to hue 1 as on PAL. The step (about
// 24-25.7 degrees in common palettes) is unconfirmed: TODO(verify).
constexpr double kNtscHueStepDegrees = 25.7;
constexpr double kNtscHue1Degrees = 163.0;

constexpr double kGreyLumaScale = 15.0;    // luminance 15 -> 1.0
constexpr double kColourLumaOffset = 0.9;  // colour luma = (l + 0.9) / 15.9
constexpr double kColourLumaScale = 15.9;
constexpr double kChroma = 0.5;  // U/V amplitude of every colour hue
constexpr double kGreenFromV = 27.0 / 53.0;
constexpr double kGreenFromU = 10.0 / 53.0;
constexpr double kOutputScale = 256.0;
constexpr double kPi = 3.14159265358979323846;

uint8_t ToByte(double dValue) {
    double d = dValue * kOutputScale;
    if (d > 255.0) return 255;
    if (d < 0.0) return 0;
    return uint8_t(d);  // truncation toward zero
}

void BuildPalette(AtariColor *aColors, const double *aHueAngles) {
    for (int l = 0; l < 16; l++) {
        for (int h = 0; h < 16; h++) {
            double dY, dS;
            if (h == 0) {
                dY = l / kGreyLumaScale;
                dS = 0.0;
            } else {
                dY = (l + kColourLumaOffset) / kColourLumaScale;
                dS = kChroma;
            }
            double dTheta = aHueAngles[h] / 180.0 * kPi;
            double dV = dS * std::sin(dTheta);
            double dU = dS * std::cos(dTheta);
            AtariColor &colour = aColors[h * 16 + l];
            colour.r = ToByte(dY + dV);
            colour.g = ToByte(dY - kGreenFromV * dV - kGreenFromU * dU);
            colour.b = ToByte(dY + dU);
            colour.unused = 0;
        }
    }
}

struct AtariPaletteTable {
    AtariColor aColors[256];
    explicit AtariPaletteTable(AtariVideoStandard eStandard) {
        if (eStandard == AtariVideoStandard::kPal) {
            BuildPalette(aColors, m_aHueAngles);
            return;
        }
        double aNtscAngles[16] = {0};
        for (int h = 1; h < 16; h++)
            aNtscAngles[h] = kNtscHue1Degrees - (h - 1) * kNtscHueStepDegrees;
        BuildPalette(aColors, aNtscAngles);
    }
};

}  // namespace

const AtariColor *Atari_Palette(AtariVideoStandard eStandard) {
    static const AtariPaletteTable m_palPalette(AtariVideoStandard::kPal);
    static const AtariPaletteTable m_ntscPalette(AtariVideoStandard::kNtsc);
    return eStandard == AtariVideoStandard::kNtsc ? m_ntscPalette.aColors : m_palPalette.aColors;
}
