// Placeholder draw functions: every mode produces blank lines in COLBK until
// the real renderer replaces this file. Keeps the frame driver's line and
// cycle contract (114 steps and one end-of-line step per scan line; modes C,
// E and F produce exactly one line).
#include "machine/atari_step.h"

// Draws lLines lines by alternating pixels and machine steps: each cycle's four pixels are stored,
// then the processor may run. The two must stay interleaved, because a step can change the colour
// register that the next cycle reads. kTrace only picks the step's traced form.
template <bool kTrace>
static void DrawBlankLines(_6502_Context *pContext, uint8_t *pLine, uint32_t lLines) {
    AtariState *pAtari = pContext->pAtari;
    for (uint32_t i = 0; i < lLines; i++) {
        // pLine already points at the first line to draw, so rows count from i, not from
        // lScanline.
        uint8_t *p = pLine + i * kSurfaceWidth;
        for (uint32_t c = 0; c < kCyclesPerLine; c++) {
            // The six head cycles run without pixels: cycle 6 writes p[24] to p[27], cycle 113
            // p[452] to p[455]. The colour is read afresh for each pixel, so a store made during
            // cycle c's step shows from cycle c + 1.
            if (c >= 6) for (int k = 0; k < 4; k++) p[4 * c + k] = pContext->pWriteShadow[0xD01A];
            Atari_StepCycle<kTrace>(pContext, pAtari);
        }
        // Advances lScanline, on which the frame driver's loop ends and from which it finds the
        // next line's pixels.
        Atari_EndScanline(pContext, pAtari);
    }
}

// Defines a mode's ordinary function and its static traced twin, which is reached through the
// traced table. The row and the three widths stay unnamed because blank lines ignore them; a true
// single draws one line whatever lLines says.
#define KORVEX_PLACEHOLDER_DRAW(name, single)                                                   \
    void name(_6502_Context *pContext, uint8_t *pLine, uint32_t lLines, uint32_t, uint32_t,       \
              uint32_t, uint32_t) {                                                             \
        DrawBlankLines<false>(pContext, pLine, (single) ? 1 : lLines);                          \
    }                                                                                           \
    static void name##Traced(_6502_Context *pContext, uint8_t *pLine, uint32_t lLines, uint32_t,  \
                             uint32_t, uint32_t, uint32_t) {                                    \
        DrawBlankLines<true>(pContext, pLine, (single) ? 1 : lLines);                           \
    }
KORVEX_PLACEHOLDER_DRAW(Atari_DrawBlank, false)
KORVEX_PLACEHOLDER_DRAW(Atari_DrawMode2, false)
KORVEX_PLACEHOLDER_DRAW(Atari_DrawMode3, false)
KORVEX_PLACEHOLDER_DRAW(Atari_DrawMode4, false)
KORVEX_PLACEHOLDER_DRAW(Atari_DrawMode5, false)
KORVEX_PLACEHOLDER_DRAW(Atari_DrawMode6, false)
KORVEX_PLACEHOLDER_DRAW(Atari_DrawMode7, false)
KORVEX_PLACEHOLDER_DRAW(Atari_DrawMode8, false)
KORVEX_PLACEHOLDER_DRAW(Atari_DrawMode9, false)
KORVEX_PLACEHOLDER_DRAW(Atari_DrawModeA, false)
KORVEX_PLACEHOLDER_DRAW(Atari_DrawModeB, false)
KORVEX_PLACEHOLDER_DRAW(Atari_DrawModeC, true)
KORVEX_PLACEHOLDER_DRAW(Atari_DrawModeD, false)
KORVEX_PLACEHOLDER_DRAW(Atari_DrawModeE, true)
KORVEX_PLACEHOLDER_DRAW(Atari_DrawModeF, true)

const AtariDrawModeInfo m_aDrawModeInfoTable[16] = {
    {0, Atari_DrawBlank}, {0, Atari_DrawBlank}, {8, Atari_DrawMode2},  {10, Atari_DrawMode3},
    {8, Atari_DrawMode4}, {16, Atari_DrawMode5}, {8, Atari_DrawMode6}, {16, Atari_DrawMode7},
    {8, Atari_DrawMode8}, {4, Atari_DrawMode9},  {4, Atari_DrawModeA}, {2, Atari_DrawModeB},
    {1, Atari_DrawModeC}, {2, Atari_DrawModeD},  {1, Atari_DrawModeE}, {1, Atari_DrawModeF},
};

// The index is the mode number, so the order and line counts must match the untraced table.
const AtariDrawModeInfo m_aDrawModeInfoTableTraced[16] = {
    {0, Atari_DrawBlankTraced}, {0, Atari_DrawBlankTraced}, {8, Atari_DrawMode2Traced},
    {10, Atari_DrawMode3Traced}, {8, Atari_DrawMode4Traced}, {16, Atari_DrawMode5Traced},
    {8, Atari_DrawMode6Traced}, {16, Atari_DrawMode7Traced}, {8, Atari_DrawMode8Traced},
    {4, Atari_DrawMode9Traced}, {4, Atari_DrawModeATraced}, {2, Atari_DrawModeBTraced},
    {1, Atari_DrawModeCTraced}, {2, Atari_DrawModeDTraced}, {1, Atari_DrawModeETraced},
    {1, Atari_DrawModeFTraced},
};
