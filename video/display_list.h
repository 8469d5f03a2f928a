// ANTIC's display list, decoded in one place for everything that walks it:
// the frame driver (machine/frame.cpp, which draws it) and korvex-run's
// screen-text reader (which reads the text the same walk shows).
//
// An instruction byte:
//   bits 0-3  mode: 0 blank lines, 1 jump, 2-F a mode line of that ANTIC mode
//   bits 4-6  modes 0 and 1: the number of blank lines - 1
//   bit 4     modes 2-F: horizontal fine scrolling
//   bit 5     modes 2-F: vertical fine scrolling
//   bit 6     modes 2-F: LMS, two address bytes follow and load the
//             memory-scan counter; mode 1: JVB (see Antic_EndsDisplay)
//   bit 7     display-list interrupt at the instruction's last scan line
// A jump (mode 1) is always followed by its two address bytes, low first.
//
// Counters: the display-list counter keeps its upper 6 bits and wraps inside
// its 1 KiB block ($07FF is followed by $0400); the memory-scan counter keeps
// its upper 4 bits and wraps inside its 4 KiB block.
#ifndef KORVEX_VIDEO_DISPLAY_LIST_H
#define KORVEX_VIDEO_DISPLAY_LIST_H

#include <cstdint>

#include "machine/atari.h"

constexpr uint8_t kDisplayListModeMask = 0x0F;
constexpr uint8_t kDisplayListHscrolBit = 0x10;
constexpr uint8_t kDisplayListLmsBit = 0x40;  // modes 2-15; JVB for mode 1
constexpr uint8_t kDisplayListDliBit = 0x80;
constexpr uint8_t kDisplayListBlankShift = 4;  // modes 0, 1: bits 4-6 = lines - 1
constexpr uint8_t kDisplayListBlankMask = 0x07;
constexpr uint8_t kDisplayListModeJump = 1;
// Exactly this byte blanks the rest of the visible lines; any other mode-1
// byte ($01, $C1, ...) jumps and the walk goes on at the new address.
constexpr uint8_t kDisplayListJvb = 0x41;
// Vertically scrolled: bit 5 set and mode 2-15, i.e. (byte & $2F) > $21.
constexpr uint8_t kDisplayListVscrolTestMask = 0x2F;
constexpr uint8_t kDisplayListVscrolTestLimit = 0x21;

constexpr uint16_t kDisplayListBlockMask = 0xFC00;
constexpr uint16_t kDisplayListOffsetMask = 0x03FF;
constexpr uint16_t kScanBlockMask = 0xF000;
constexpr uint16_t kScanOffsetMask = 0x0FFF;

// Per mode: scan lines of a full mode line (0: from the instruction), cycles
// per screen byte (bytes per line = playfield cycles / this), and whether the
// mode always produces exactly one scan line (C, E, F), whatever the count.
struct AnticModeInfo {
    uint8_t cLines;
    uint8_t cCyclesPerByte;
    bool bOneLine;
};
// clang-format off
constexpr AnticModeInfo m_aAnticModeTable[16] = {
    {0, 0, false},   // 0 blank
    {0, 0, false},   // 1 jump
    {8, 2, false},   // 2 text, 40 characters
    {10, 2, false},  // 3 text with descenders
    {8, 2, false},   // 4 four-colour text
    {16, 2, false},  // 5 four-colour text, double height
    {8, 4, false},   // 6 five-colour text, 20 characters
    {16, 4, false},  // 7 the same, double height
    {8, 8, false},   // 8 map, 4 colours
    {4, 8, false},   // 9 map, 2 colours
    {4, 4, false},   // A map, 4 colours
    {2, 4, false},   // B map, 2 colours
    {1, 4, true},    // C map, 2 colours
    {2, 2, false},   // D map, 4 colours
    {1, 2, true},    // E map, 4 colours
    {1, 2, true},    // F hi-res map
};
// clang-format on

// The 108 cycles after a line's 6 head cycles: left border, playfield, right
// border. Row = DMACTL bits 0-1 (1 narrow, 2 normal, 3 wide; 0 draws no
// playfield), then the instruction's HSCROL bit. A scrolled line fetches the
// next wider playfield and starts (HSCROL + offset) / 2 cycles in.
constexpr uint32_t kLineBodyCycles = 108;
struct AnticWidthRow {
    uint32_t lLeft;  // left border, unscrolled
    uint32_t lPlayfield;
    uint32_t lScrollOffset;  // scrolled: left border = (HSCROL + this) >> 1
};
// clang-format off
constexpr AnticWidthRow m_aAnticWidthTable[4][2] = {
    {{0, 0, 0}, {0, 0, 0}},        // DMA off: not used
    {{18, 64, 0}, {0, 80, 20}},    // narrow
    {{10, 80, 0}, {0, 96, 4}},     // normal
    {{2, 96, 0}, {0, 96, 4}},      // wide
};
// clang-format on

// One fetched instruction.
struct AnticInstruction {
    uint8_t cByte;     // the instruction byte
    uint8_t cMode;     // bits 0-3
    uint8_t cFetches;  // display-list bytes read: 1, or 3 with an address
    uint32_t lLines;   // scan lines before vertical scrolling and the line limit
};

inline uint16_t Antic_NextDisplayListAddress(uint16_t usAddress) {
    return uint16_t((usAddress & kDisplayListBlockMask) |
                    ((usAddress + 1) & kDisplayListOffsetMask));
}

inline uint16_t Antic_AdvanceScanAddress(uint16_t usAddress, uint32_t lBytes) {
    return uint16_t((usAddress & kScanBlockMask) | ((usAddress + lBytes) & kScanOffsetMask));
}

// Reads the instruction at usDisplayList from pMemory (the read side) with
// its address bytes, leaving usDisplayList after them, or at the target of a
// jump; an LMS instruction loads usScan.
inline AnticInstruction Antic_FetchInstruction(const uint8_t *pMemory, uint16_t &usDisplayList,
                                               uint16_t &usScan) {
    AnticInstruction ins;
    ins.cByte = pMemory[usDisplayList];
    usDisplayList = Antic_NextDisplayListAddress(usDisplayList);
    ins.cMode = ins.cByte & kDisplayListModeMask;
    ins.cFetches = 1;
    if (ins.cMode <= kDisplayListModeJump) {
        ins.lLines = ((ins.cByte >> kDisplayListBlankShift) & kDisplayListBlankMask) + 1u;
    } else {
        ins.lLines = m_aAnticModeTable[ins.cMode].cLines;
    }
    if (ins.cMode == kDisplayListModeJump ||
        (ins.cMode > kDisplayListModeJump && (ins.cByte & kDisplayListLmsBit))) {
        uint8_t cLow = pMemory[usDisplayList];
        usDisplayList = Antic_NextDisplayListAddress(usDisplayList);
        uint8_t cHigh = pMemory[usDisplayList];
        usDisplayList = Antic_NextDisplayListAddress(usDisplayList);
        uint16_t usAddress = uint16_t(cLow | (cHigh << 8));
        if (ins.cMode == kDisplayListModeJump) {
            usDisplayList = usAddress;
        } else {
            usScan = usAddress;
        }
        ins.cFetches = 3;
    }
    return ins;
}

// The byte after which the rest of the visible lines are blank.
inline bool Antic_EndsDisplay(uint8_t cByte) { return cByte == kDisplayListJvb; }

inline bool Antic_IsVerticallyScrolled(uint8_t cByte) {
    return (cByte & kDisplayListVscrolTestMask) > kDisplayListVscrolTestLimit;
}

// The scan lines an instruction is handed, starting at lScanline, after the
// instruction cPrevious: the first instruction of a vertically scrolled
// region starts at row VSCROL (lRow) and loses that many lines (keeping at
// least 1); the instruction after the region, whatever it is, is cut to
// VSCROL + 1 lines; nothing runs past line 248.
inline uint32_t Antic_InstructionLines(const AnticInstruction &ins, uint8_t cPrevious,
                                       uint32_t lVscrol, uint32_t lScanline, uint32_t &lRow) {
    uint32_t lLines = ins.lLines;
    lRow = 0;
    bool bScrolled = Antic_IsVerticallyScrolled(ins.cByte);
    bool bPreviousScrolled = Antic_IsVerticallyScrolled(cPrevious);
    if (bScrolled && !bPreviousScrolled) {
        lRow = lVscrol;
        lLines = lVscrol < lLines ? lLines - lVscrol : 1;
    } else if (bPreviousScrolled && !bScrolled) {
        lLines = lVscrol + 1;
    }
    if (lScanline + lLines > kVerticalBlankLine) lLines = kVerticalBlankLine - lScanline;
    return lLines;
}

// The scan lines the instruction actually produces (modes C, E and F one).
inline uint32_t Antic_ProducedLines(const AnticInstruction &ins, uint32_t lLines) {
    return m_aAnticModeTable[ins.cMode].bOneLine ? 1 : lLines;
}

// Screen bytes one line of a mode 2-F instruction reads, for DMACTL width
// bits cWidth (1-3).
inline uint32_t Antic_ScreenBytes(const AnticInstruction &ins, uint8_t cWidth) {
    const AnticWidthRow &width =
        m_aAnticWidthTable[cWidth & 3][(ins.cByte & kDisplayListHscrolBit) ? 1 : 0];
    return width.lPlayfield / m_aAnticModeTable[ins.cMode].cCyclesPerByte;
}

#endif
