// Screen text: the display-list walk of the frame driver, turned into ASCII
// (see screen_text.h).
//
// Line accounting mirrors the driver: lines 8 to 247 are the display; blank
// and jump instructions cover bits 4-6 + 1 lines; modes 2-F cover their mode
// height, changed at the edges of a vertically scrolled region; modes C, E
// and F always cover one line. Playfield width comes from DMACTL bits 0-1 and
// the instruction's HSCROL bit; a character mode line holds playfield cycles
// divided by its cycles per character (2 in modes 2-5, 4 in modes 6 and 7).
#include "frontend/run/screen_text.h"

#include "chips/registers.h"
#include "machine/atari.h"

namespace {

constexpr uint8_t kJumpAndWaitForVerticalBlank = 0x41;

// Scan lines of one mode line, by mode (0 and 1 count from the instruction).
constexpr uint32_t m_aModeLines[16] = {0, 0, 8, 10, 8, 16, 8, 16, 8, 4, 4, 2, 1, 2, 1, 1};

// Processor cycles per screen byte, by mode; bytes per line = playfield / this.
constexpr uint32_t m_aCyclesPerByte[16] = {0, 0, 2, 2, 2, 2, 4, 4, 8, 8, 4, 4, 4, 2, 2, 2};

// The display-list counter stays inside its 1 KiB block.
uint16_t NextDisplayListAddress(uint16_t usAddress) {
    return static_cast<uint16_t>((usAddress & 0xFC00) | ((usAddress + 1) & 0x03FF));
}

// The memory-scan counter stays inside its 4 KiB block.
uint16_t NextScanAddress(uint16_t usAddress) {
    return static_cast<uint16_t>((usAddress & 0xF000) | ((usAddress + 1) & 0x0FFF));
}

// Playfield cycles for DMACTL's width bits (1 narrow, 2 normal, 3 wide); a
// horizontally scrolled line fetches the next larger width.
uint32_t PlayfieldCycles(uint8_t cWidth, bool bHorizontalScroll) {
    static constexpr uint32_t m_aPlain[4] = {0, 64, 80, 96};
    static constexpr uint32_t m_aScrolled[4] = {0, 80, 96, 96};
    return bHorizontalScroll ? m_aScrolled[cWidth & 3] : m_aPlain[cWidth & 3];
}

// Internal character code (0-$7F) to ASCII: $00-$3F are ATASCII $20-$5F,
// $40-$5F the graphics characters, $60-$7F lower case with five graphics
// among them (diamond $60, spade $7B, and the three arrows $7D-$7F).
char InternalToAscii(uint8_t cCode) {
    if (cCode < 0x40) return static_cast<char>(cCode + 0x20);
    if (cCode < 0x60) return '.';
    if (cCode == 0x60 || cCode == 0x7B || cCode >= 0x7D) return '.';
    return static_cast<char>(cCode);
}

}  // namespace

char KorvexScreenByteToAscii(uint8_t cByte, bool bSixtyFourCharacters, bool bUpperHalf) {
    // Modes 6 and 7 show 64 characters from one half of the character set;
    // CHBASE bit 1 selects the upper half (internal codes $40-$7F).
    if (bSixtyFourCharacters)
        return InternalToAscii(static_cast<uint8_t>((cByte & 0x3F) | (bUpperHalf ? 0x40 : 0)));
    return InternalToAscii(cByte & 0x7F);
}

std::vector<std::string> KorvexScreenText(const _6502_Context *pContext,
                                          uint16_t usDisplayListAddress, uint16_t usScanAddress) {
    std::vector<std::string> aLines;
    const uint8_t *pMemory = pContext->pMemory;
    const uint8_t *pWrite = pContext->pWriteShadow;
    uint32_t lScanline = kFirstDisplayLine;
    uint8_t cInstruction = 0;
    uint8_t cPrevious = 0;

    while (lScanline < kVerticalBlankLine) {
        const uint8_t cDmactl = pWrite[kDMACTL];
        if ((cDmactl & 3) == 0 || cInstruction == kJumpAndWaitForVerticalBlank) break;

        cPrevious = cInstruction;
        cInstruction = pMemory[usDisplayListAddress];
        usDisplayListAddress = NextDisplayListAddress(usDisplayListAddress);
        const uint32_t lMode = cInstruction & 0x0F;
        uint32_t lLines = lMode < 2 ? ((cInstruction >> 4) & 7) + 1 : m_aModeLines[lMode];

        if (lMode == 1) {
            const uint8_t cLow = pMemory[usDisplayListAddress];
            usDisplayListAddress = NextDisplayListAddress(usDisplayListAddress);
            const uint8_t cHigh = pMemory[usDisplayListAddress];
            usDisplayListAddress = static_cast<uint16_t>(cLow | (cHigh << 8));
        } else if (lMode >= 2 && (cInstruction & 0x40)) {
            const uint8_t cLow = pMemory[usDisplayListAddress];
            usDisplayListAddress = NextDisplayListAddress(usDisplayListAddress);
            const uint8_t cHigh = pMemory[usDisplayListAddress];
            usDisplayListAddress = NextDisplayListAddress(usDisplayListAddress);
            usScanAddress = static_cast<uint16_t>(cLow | (cHigh << 8));
        }

        // Vertical scrolling changes the line count at the region's edges.
        const uint32_t lVscrol = pWrite[kVSCROL] & 0x0F;
        const bool bScrolled = (cInstruction & 0x2F) > 0x21;
        const bool bPreviousScrolled = (cPrevious & 0x2F) > 0x21;
        if (bScrolled && !bPreviousScrolled) {
            lLines = lVscrol < lLines ? lLines - lVscrol : 1;
        } else if (bPreviousScrolled && !bScrolled) {
            lLines = lVscrol + 1;
        }
        if (lScanline + lLines > kVerticalBlankLine) lLines = kVerticalBlankLine - lScanline;

        if (lMode >= 2) {
            const uint32_t lBytes =
                PlayfieldCycles(cDmactl, (cInstruction & 0x10) != 0) / m_aCyclesPerByte[lMode];
            if (lMode <= 7) {
                const bool bSixtyFour = lMode >= 6;
                const bool bUpperHalf = (pWrite[kCHBASE] & 0x02) != 0;
                std::string text;
                uint16_t usAddress = usScanAddress;
                for (uint32_t i = 0; i < lBytes; i++) {
                    text += KorvexScreenByteToAscii(pMemory[usAddress], bSixtyFour, bUpperHalf);
                    usAddress = NextScanAddress(usAddress);
                }
                text.erase(text.find_last_not_of(' ') + 1);
                aLines.push_back(text);
            }
            for (uint32_t i = 0; i < lBytes; i++) usScanAddress = NextScanAddress(usScanAddress);
        }
        // Modes C, E and F produce one scan line whatever the count.
        lScanline += (lMode == 0x0C || lMode >= 0x0E) ? 1 : lLines;
    }
    return aLines;
}
