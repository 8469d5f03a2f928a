// The text of the machine's screen, read the way the frame driver reads the
// display list.
//
// The walk follows the frame driver exactly: it starts at a display-list
// address and memory-scan address, fetches instructions from the read side
// of memory with the 1 KiB wrap, loads the scan counter on LMS, follows
// jumps, ends at a JVB ($41), when DMACTL's playfield width bits are clear,
// or when the lines run out at line 248 (counting lines as the driver does,
// with vertical scrolling and the one-line modes C, E and F). Every mode line
// of modes 2-7 gives one line of text; map modes advance the scan counter
// (with its 4 KiB wrap) and give no text.
#ifndef KORVEX_FRONTEND_RUN_SCREEN_TEXT_H
#define KORVEX_FRONTEND_RUN_SCREEN_TEXT_H

#include <cstdint>
#include <string>
#include <vector>

#include "cpu/6502.h"

// ASCII for one screen byte of a character mode line (internal code order):
// inverse shown like normal, graphics characters as '.'.
char KorvexScreenByteToAscii(uint8_t cByte, bool bSixtyFourCharacters, bool bUpperHalf);

// The text lines of the screen, trailing spaces dropped, walking from the
// given display-list and memory-scan addresses (the values the frame driver
// started the frame with).
std::vector<std::string> KorvexScreenText(const _6502_Context *pContext,
                                          uint16_t usDisplayListAddress, uint16_t usScanAddress);

#endif
