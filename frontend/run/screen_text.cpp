// Screen text: the frame driver's display-list walk (video/display_list.h:
// the same fetch, line counts, vertical scrolling and playfield widths),
// turned into ASCII (see screen_text.h).
#include "frontend/run/screen_text.h"

#include "chips/registers.h"
#include "machine/atari.h"
#include "video/display_list.h"

namespace {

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
        const uint8_t cWidth = pWrite[kDMACTL] & kDmactlWidthMask;
        if (cWidth == 0 || Antic_EndsDisplay(cInstruction)) break;

        cPrevious = cInstruction;
        const AnticInstruction ins =
            Antic_FetchInstruction(pMemory, usDisplayListAddress, usScanAddress);
        cInstruction = ins.cByte;
        uint32_t lRow;
        const uint32_t lLines = Antic_InstructionLines(
            ins, cPrevious, pWrite[kVSCROL] & kFineScrollMask, lScanline, lRow);

        if (ins.cMode > kDisplayListModeJump) {
            const uint32_t lBytes = Antic_ScreenBytes(ins, cWidth);
            if (ins.cMode <= 7) {
                const bool bSixtyFour = ins.cMode >= 6;
                const bool bUpperHalf = (pWrite[kCHBASE] & 0x02) != 0;
                std::string text;
                for (uint32_t i = 0; i < lBytes; i++) {
                    text +=
                        KorvexScreenByteToAscii(pMemory[Antic_AdvanceScanAddress(usScanAddress, i)],
                                                bSixtyFour, bUpperHalf);
                }
                text.erase(text.find_last_not_of(' ') + 1);
                aLines.push_back(text);
            }
            usScanAddress = Antic_AdvanceScanAddress(usScanAddress, lBytes);
        }
        lScanline += Antic_ProducedLines(ins, lLines);
    }
    return aLines;
}
