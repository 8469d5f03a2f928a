// Artifact colours (see video/artifact.h).
//
// The colours are handled as luma and two colour differences, the model the
// palette is built in (video/palette.cpp): R = Y + V, B = Y + U and
// G = Y - 27/53 V - 10/53 U, so Y = (27 R + 53 G + 10 B) / 90. The
// palette's colours are clamped to 0-255 once they are made, so a colour
// taken back to Y, U, V and out again is the same colour.
#include "video/artifact.h"

#include <cmath>
#include <cstring>

namespace {

constexpr uint32_t kPixelsPerColourClock = 2;

// The phase of the chroma that a colour clock with its left pixel brighter
// than its right one shows, as an angle in the (U, V) plane; a brighter
// right pixel shows the opposite phase. Chosen so that the two patterns
// give a blue and an orange, the pair US games draw with. TODO(verify): the
// phase on a real NTSC set depends on the colour clock's phase against the
// burst and on the set's tint; no public measurement was at hand.
constexpr double kArtifactPhaseDegrees = -80.0;
// The artifact chroma for a full luminance step (white on black), as a share
// of the step: the pattern's fundamental passes the set's chroma filter
// about halved. TODO(verify).
constexpr double kArtifactChromaPerLuma = 0.5;
constexpr double kPi = 3.14159265358979323846;

struct Yuv {
    double dY, dU, dV;
};

Yuv ToYuv(const AtariColor &c) {
    const double dY = (27.0 * c.r + 53.0 * c.g + 10.0 * c.b) / 90.0;
    return {dY, c.b - dY, c.r - dY};
}

uint8_t Clamp(double d) {
    if (d <= 0.0) return 0;
    if (d >= 255.0) return 255;
    return uint8_t(std::lround(d));
}

void PutYuv(const Yuv &c, uint8_t *pOut) {
    pOut[0] = Clamp(c.dY + c.dV);
    pOut[1] = Clamp(c.dY - 27.0 / 53.0 * c.dV - 10.0 / 53.0 * c.dU);
    pOut[2] = Clamp(c.dY + c.dU);
}

void PutColour(const AtariColor &c, uint8_t *pOut) {
    pOut[0] = c.r;
    pOut[1] = c.g;
    pOut[2] = c.b;
}

void PlainRow(const uint8_t *pRow, const AtariColor *pPalette, uint32_t lWidth, uint8_t *pOut) {
    for (uint32_t x = 0; x < lWidth; x++) PutColour(pPalette[pRow[x]], pOut + 3 * x);
}

// One row of NTSC colour clocks; x counts from the frame's left edge so the
// clocks fall where the machine puts them.
void NtscRow(const uint8_t *pRow, const AtariColor *pPalette, uint32_t lLeft, uint32_t lWidth,
             uint8_t *pOut) {
    static const double m_dCos = std::cos(kArtifactPhaseDegrees / 180.0 * kPi);
    static const double m_dSin = std::sin(kArtifactPhaseDegrees / 180.0 * kPi);
    const uint8_t *pFrameRow = pRow - lLeft;  // the row from the frame's column 0
    for (uint32_t i = 0; i < lWidth; i++) {
        const uint32_t x = lLeft + i;
        const uint32_t lClock = x - x % kPixelsPerColourClock;
        const uint8_t cLeft = pFrameRow[lClock];
        const uint8_t cRight = pFrameRow[lClock + 1];
        if (cLeft == cRight) {
            PutColour(pPalette[pRow[i]], pOut + 3 * i);
            continue;
        }
        const Yuv a = ToYuv(pPalette[cLeft]);
        const Yuv b = ToYuv(pPalette[cRight]);
        const double dAmplitude = kArtifactChromaPerLuma * (a.dY - b.dY);
        const Yuv mixed = {(a.dY + b.dY) / 2, (a.dU + b.dU) / 2 + dAmplitude * m_dCos,
                           (a.dV + b.dV) / 2 + dAmplitude * m_dSin};
        PutYuv(mixed, pOut + 3 * i);
    }
}

// One row of a PAL picture: its luma, the mean of its chroma and the row
// above's.
void PalRow(const uint8_t *pRow, const uint8_t *pAbove, const AtariColor *pPalette, uint32_t lWidth,
            uint8_t *pOut) {
    for (uint32_t x = 0; x < lWidth; x++) {
        if (pRow[x] == pAbove[x]) {
            PutColour(pPalette[pRow[x]], pOut + 3 * x);
            continue;
        }
        const Yuv c = ToYuv(pPalette[pRow[x]]);
        const Yuv a = ToYuv(pPalette[pAbove[x]]);
        PutYuv({c.dY, (c.dU + a.dU) / 2, (c.dV + a.dV) / 2}, pOut + 3 * x);
    }
}

}  // namespace

void AtariArtifact_Rgb(const uint8_t *pFrame, uint32_t lPitch, const AtariColor *pPalette,
                       uint32_t lLeft, uint32_t lTop, uint32_t lWidth, uint32_t lHeight,
                       AtariArtifact eArtifact, uint8_t *pRgb) {
    for (uint32_t y = 0; y < lHeight; y++) {
        const uint8_t *pRow = pFrame + size_t(lTop + y) * lPitch + lLeft;
        uint8_t *pOut = pRgb + size_t(y) * lWidth * 3;
        switch (eArtifact) {
        case AtariArtifact::kNone: PlainRow(pRow, pPalette, lWidth, pOut); break;
        case AtariArtifact::kNtsc: NtscRow(pRow, pPalette, lLeft, lWidth, pOut); break;
        case AtariArtifact::kPal:
            PalRow(pRow, lTop + y > 0 ? pRow - lPitch : pRow, pPalette, lWidth, pOut);
            break;
        }
    }
}

bool AtariArtifact_FromName(const char *pName, AtariArtifact *pArtifact) {
    static const struct {
        const char *pName;
        AtariArtifact eArtifact;
    } m_aNames[] = {{"none", AtariArtifact::kNone},
                    {"ntsc", AtariArtifact::kNtsc},
                    {"pal", AtariArtifact::kPal}};
    for (const auto &name : m_aNames) {
        if (strcmp(pName, name.pName) == 0) {
            *pArtifact = name.eArtifact;
            return true;
        }
    }
    return false;
}
