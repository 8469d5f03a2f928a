// Frame driver: one PAL frame of 312 scan lines x 114 cycles (35 568 machine
// cycles), with ANTIC's display-list walk.
//
// Lines 0-7: bare cycles. Lines 8-247: one display-list instruction after the
// other, each handed with its whole run of lines to its mode's draw function,
// which steps the machine 114 cycles per line and ends each line. Line 248:
// bare cycles; then the vertical-blank NMI (when NMIEN bit 6 is set) enters at
// the first cycle of line 249, when VCOUNT reads 124; lines 249-311: bare.
//
// Display-list fetches read pMemory directly and cost the processor one cycle
// each (llCycle += 1); the display-list counter wraps inside its 1 KiB block.
// The traced frame is the same template built with kTrace set, so the
// ordinary frame carries no trace test at all.
#include <cstdio>

#include "machine/atari_step.h"

namespace {

constexpr uint32_t kTopLines = kFirstDisplayLine;                           // 0-7
constexpr uint32_t kBottomLines = kLinesPerFrame - kVerticalBlankLine - 1;  // 249-311

// Display-list instruction byte.
constexpr uint8_t kModeMask = 0x0F;
constexpr uint8_t kHscrolBit = 0x10;
constexpr uint8_t kLmsBit = 0x40;  // modes 2-15; JVB for mode 1
constexpr uint8_t kDliBit = 0x80;
constexpr uint8_t kBlankCountShift = 4;  // modes 0, 1: bits 4-6 = lines - 1
constexpr uint8_t kBlankCountMask = 0x07;
constexpr uint8_t kModeJump = 1;
constexpr uint8_t kJvbEndsDisplay = 0x41;  // exactly this byte blanks the rest
// Vertically scrolled: bit 5 set and mode 2-15, i.e. (byte & $2F) > $21.
constexpr uint8_t kVscrolTestMask = 0x2F;
constexpr uint8_t kVscrolTestLimit = 0x21;

// The display-list counter keeps its upper 6 bits: it wraps within 1 KiB.
constexpr uint16_t kDisplayListBlockMask = 0xFC00;
constexpr uint16_t kDisplayListOffsetMask = 0x03FF;

// The 108 cycles after a line's 6 head cycles: left border, playfield, right
// border. Row = DMACTL bits 0-1 (1 narrow, 2 normal, 3 wide; 0 never gets
// here), then the instruction's HSCROL bit. A scrolled line fetches the next
// wider playfield and starts (HSCROL + offset) / 2 cycles in; an odd HSCROL
// moves the picture 2 pixels (half a cycle) right.
constexpr uint32_t kLineBodyCycles = 108;
struct AtariWidthRow {
    uint32_t lLeft;  // left border, unscrolled
    uint32_t lPlayfield;
    uint32_t lScrollOffset;  // scrolled: left border = (HSCROL + this) >> 1
};
// clang-format off
constexpr AtariWidthRow m_aWidthTable[4][2] = {
    {{0, 0, 0}, {0, 0, 0}},        // DMA off: not used
    {{18, 64, 0}, {0, 80, 20}},    // narrow
    {{10, 80, 0}, {0, 96, 4}},     // normal
    {{2, 96, 0}, {0, 96, 4}},      // wide
};
// clang-format on

inline uint8_t Atari_FetchDisplayListByte(_6502_Context *pContext, AtariState *pAtari) {
    uint16_t usAddress = pAtari->usDisplayListAddress;
    uint8_t cByte = pContext->pMemory[usAddress];
    pAtari->usDisplayListAddress =
        uint16_t((usAddress & kDisplayListBlockMask) | ((usAddress + 1) & kDisplayListOffsetMask));
    pContext->llCycle++;
    return cByte;
}

inline bool Atari_IsVerticallyScrolled(uint8_t cInstruction) {
    return (cInstruction & kVscrolTestMask) > kVscrolTestLimit;
}

template <bool kTrace>
inline void Atari_RunBareLines(_6502_Context *pContext, AtariState *pAtari, uint32_t lLines) {
    for (uint32_t i = 0; i < lLines; i++) {
        for (uint32_t c = 0; c < kCyclesPerLine; c++) Atari_StepCycle<kTrace>(pContext, pAtari);
        Atari_EndScanline(pContext, pAtari);
    }
}

template <bool kTrace>
void Atari_RunFrame(_6502_Context *pContext) {
    AtariState *pAtari = pContext->pAtari;
    const AtariDrawModeInfo *pDrawTable =
        kTrace ? m_aDrawModeInfoTableTraced : m_aDrawModeInfoTable;
    uint8_t *pShadow = pContext->pWriteShadow;

    SDL_LockSurface(pAtari->pSurface);
    uint8_t *pPixels = static_cast<uint8_t *>(pAtari->pSurface->pixels);

    pAtari->lScanline = 0;
    pContext->pMemory[kVCOUNT] = 0;
    Atari_RunBareLines<kTrace>(pContext, pAtari, kTopLines);

    uint8_t cInstruction = 0;
    uint8_t cPrevious = 0;
    while (pAtari->lScanline < kVerticalBlankLine) {
        uint8_t cDmactl = pShadow[kDMACTL] & kDmactlWidthMask;
        if (cDmactl == 0 || cInstruction == kJvbEndsDisplay) {
            pDrawTable[0].pDraw(pContext,
                                pPixels + pAtari->lScanline * kSurfaceWidth + kFirstCyclePixel,
                                kVerticalBlankLine - pAtari->lScanline, 0, 0, 0, 0);
            break;
        }

        cPrevious = cInstruction;
        cInstruction = Atari_FetchDisplayListByte(pContext, pAtari);
        uint8_t cMode = cInstruction & kModeMask;
        uint32_t lLines;
        if (cMode <= kModeJump) {
            lLines = ((cInstruction >> kBlankCountShift) & kBlankCountMask) + 1u;
        } else {
            lLines = pDrawTable[cMode].lLines;
        }

        if (cMode == kModeJump) {
            uint8_t cLow = Atari_FetchDisplayListByte(pContext, pAtari);
            uint8_t cHigh = Atari_FetchDisplayListByte(pContext, pAtari);
            pAtari->usDisplayListAddress = uint16_t(cLow | (cHigh << 8));
        } else if (cMode > kModeJump && (cInstruction & kLmsBit)) {
            uint8_t cLow = Atari_FetchDisplayListByte(pContext, pAtari);
            uint8_t cHigh = Atari_FetchDisplayListByte(pContext, pAtari);
            pAtari->usScanAddress = uint16_t(cLow | (cHigh << 8));
        }

        // Vertical scrolling: the first line of a scrolled region starts at
        // row VSCROL; the instruction after the region, whatever it is, is cut
        // to VSCROL + 1 lines.
        uint32_t lRow = 0;
        uint32_t lVscrol = pShadow[kVSCROL] & kFineScrollMask;
        bool bScrolled = Atari_IsVerticallyScrolled(cInstruction);
        bool bPreviousScrolled = Atari_IsVerticallyScrolled(cPrevious);
        if (bScrolled && !bPreviousScrolled) {
            lRow = lVscrol;
            lLines = lVscrol < lLines ? lLines - lVscrol : 1;
        } else if (bPreviousScrolled && !bScrolled) {
            lLines = lVscrol + 1;
        }

        if (pAtari->lScanline + lLines > kVerticalBlankLine)
            lLines = kVerticalBlankLine - pAtari->lScanline;

        const AtariWidthRow &width = m_aWidthTable[cDmactl][(cInstruction & kHscrolBit) ? 1 : 0];
        uint32_t lLeft = width.lLeft;
        uint32_t lShift = 0;
        if (cInstruction & kHscrolBit) {
            uint32_t lHscrol = pShadow[kHSCROL] & kFineScrollMask;
            lLeft = (lHscrol + width.lScrollOffset) >> 1;
            lShift = 2 * (lHscrol & 1);
        }
        uint32_t lPlayfield = width.lPlayfield;
        uint32_t lRight = kLineBodyCycles - lLeft - lPlayfield;

        // Display-list interrupt at the first cycle of the instruction's last line.
        if (cInstruction & kDliBit) {
            pAtari->llDliCycle = pAtari->llClock + uint64_t(lLines - 1) * kCyclesPerLine;
            AtariTimedEventUpdate(pContext);
        }

        pDrawTable[cMode].pDraw(
            pContext, pPixels + pAtari->lScanline * kSurfaceWidth + kFirstCyclePixel + lShift,
            lLines, lRow, lLeft, lPlayfield, lRight);
    }

    // A display-list interrupt still pending never reaches vertical blank.
    pAtari->llDliCycle = kNoEvent;
    AtariTimedEventUpdate(pContext);

    Atari_RunBareLines<kTrace>(pContext, pAtari, 1);  // line 248

    if (pShadow[kNMIEN] & kNmiVerticalBlank) {
        pContext->pMemory[kNMIST] |= kNmiVerticalBlank;
        _6502_Nmi(pContext);
    }
    Atari_RunBareLines<kTrace>(pContext, pAtari, kBottomLines);

    SDL_UnlockSurface(pAtari->pSurface);
}

}  // namespace

void AtariExecuteOneFrame(_6502_Context *pContext) { Atari_RunFrame<false>(pContext); }

// The same frame, printing one line per executed instruction before it runs.
void AtariExecuteOneFrameVerbose(_6502_Context *pContext) { Atari_RunFrame<true>(pContext); }

// Called by the tracing step whenever the processor gets a cycle. A stalled
// step and the entry into a waiting IRQ run no instruction and print nothing.
void Atari_TraceStep(_6502_Context *pContext) {
    if (pContext->llStallCycle > pContext->llCycle) return;
    if (pContext->cIrqPending && !pContext->cI) return;
    _6502_Status(pContext);
    putchar(' ');
    _6502_DisassembleLive(pContext, pContext->usPC);
}
