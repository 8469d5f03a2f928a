// The per-cycle step and the end-of-line step, written out in place in every
// loop that advances the machine clock (frame driver, draw functions), and
// the draw-function table that the frame driver dispatches through.
//
// Atari_StepCycle: fire due timed events, give the processor the cycle if its
// clock is behind the machine clock, advance the machine clock. When nothing
// is due it costs two 64-bit compares and one increment.
//
// Atari_EndScanline: next line, VCOUNT = line / 2, NMIST bit 7 (DLI status)
// cleared, and 9 cycles taken from the processor (refresh and the display
// list's own share of every line).
#ifndef KORVEX_MACHINE_ATARI_STEP_H
#define KORVEX_MACHINE_ATARI_STEP_H

#include <array>

#include "chips/registers.h"
#include "machine/atari.h"

constexpr uint32_t kEndOfLineStolenCycles = 9;

// Fires every due event in the fixed order and recomputes llEventCycle.
void Atari_TimedEvent(_6502_Context *pContext);

// Tracing frame only: prints the status line and live disassembly of the
// instruction the processor is about to execute (nothing for a stalled step
// or an interrupt entry).
void Atari_TraceStep(_6502_Context *pContext);
// Tracing frame only: right after the step (a stepped frame's after hook).
void Atari_TraceStepDone(_6502_Context *pContext);

// kTrace selects the tracing frame's loops at compile time, so the ordinary
// frame carries no trace test at all.
template <bool kTrace = false>
static inline __attribute__((always_inline)) void Atari_StepCycle(_6502_Context *pContext,
                                                                  AtariState *pAtari) {
    if (pAtari->llEventCycle <= pAtari->llClock) Atari_TimedEvent(pContext);
    if (pContext->llCycle < pAtari->llClock) {
        if constexpr (kTrace) Atari_TraceStep(pContext);
        _6502_Execute(pContext);
        if constexpr (kTrace) Atari_TraceStepDone(pContext);
    }
    pAtari->llClock++;
}

static inline __attribute__((always_inline)) void Atari_EndScanline(_6502_Context *pContext,
                                                                    AtariState *pAtari) {
    pAtari->lScanline++;
    pContext->pMemory[kVCOUNT] = uint8_t(pAtari->lScanline >> 1);
    pContext->pMemory[kNMIST] &= uint8_t(~kNmiDisplayList);
    pContext->llCycle += kEndOfLineStolenCycles;
}

// Shared signature of the draw functions: context, first pixel of cycle 0 of
// the first line, line count, first row, left border / playfield / right
// border cycles (the three add up to 108, after the 6 head cycles).
typedef void (*AtariDrawFunction)(_6502_Context *pContext, uint8_t *pLine, uint32_t lLines,
                                  uint32_t lRow, uint32_t lLeftCycles, uint32_t lPlayfieldCycles,
                                  uint32_t lRightCycles);

struct AtariDrawModeInfo {
    uint32_t lLines;  // scan lines of one mode line (0: from the instruction)
    AtariDrawFunction pDraw;
};

// The fast draw functions (video/scanline.cpp), which the frame uses.
extern const std::array<AtariDrawModeInfo, 16> m_aDrawModeInfoTable;
// The cycle-by-cycle draw functions (video/draw.cpp): the reference, and
// the same built with the tracing step, for the tracing frame.
extern const std::array<AtariDrawModeInfo, 16> m_aDrawModeInfoTableCycleByCycle;
extern const std::array<AtariDrawModeInfo, 16> m_aDrawModeInfoTableTraced;
// The full machine's (-x): the same three, also recording each pixel's
// playfield class (chips/players.h) and following CHACTL.
extern const std::array<AtariDrawModeInfo, 16> m_aDrawModeInfoTableFull;
extern const std::array<AtariDrawModeInfo, 16> m_aDrawModeInfoTableCycleByCycleFull;
extern const std::array<AtariDrawModeInfo, 16> m_aDrawModeInfoTableTracedFull;

// Fast bare lines: lLines scan lines with nothing drawn and nothing stolen
// but the end-of-line cycles (video/scanline.cpp).
void Atari_RunBareLines(_6502_Context *pContext, uint32_t lLines);

// The frame as the cycle-by-cycle machine runs it (the reference of
// AtariExecuteOneFrame, which gives the same state, picture and timing).
void Atari_ExecuteOneFrameCycleByCycle(_6502_Context *pContext);

void Atari_DrawBlank(_6502_Context *, uint8_t *, uint32_t, uint32_t, uint32_t, uint32_t, uint32_t);
void Atari_DrawMode2(_6502_Context *, uint8_t *, uint32_t, uint32_t, uint32_t, uint32_t, uint32_t);
void Atari_DrawMode3(_6502_Context *, uint8_t *, uint32_t, uint32_t, uint32_t, uint32_t, uint32_t);
void Atari_DrawMode4(_6502_Context *, uint8_t *, uint32_t, uint32_t, uint32_t, uint32_t, uint32_t);
void Atari_DrawMode5(_6502_Context *, uint8_t *, uint32_t, uint32_t, uint32_t, uint32_t, uint32_t);
void Atari_DrawMode6(_6502_Context *, uint8_t *, uint32_t, uint32_t, uint32_t, uint32_t, uint32_t);
void Atari_DrawMode7(_6502_Context *, uint8_t *, uint32_t, uint32_t, uint32_t, uint32_t, uint32_t);
void Atari_DrawMode8(_6502_Context *, uint8_t *, uint32_t, uint32_t, uint32_t, uint32_t, uint32_t);
void Atari_DrawMode9(_6502_Context *, uint8_t *, uint32_t, uint32_t, uint32_t, uint32_t, uint32_t);
void Atari_DrawModeA(_6502_Context *, uint8_t *, uint32_t, uint32_t, uint32_t, uint32_t, uint32_t);
void Atari_DrawModeB(_6502_Context *, uint8_t *, uint32_t, uint32_t, uint32_t, uint32_t, uint32_t);
void Atari_DrawModeC(_6502_Context *, uint8_t *, uint32_t, uint32_t, uint32_t, uint32_t, uint32_t);
void Atari_DrawModeD(_6502_Context *, uint8_t *, uint32_t, uint32_t, uint32_t, uint32_t, uint32_t);
void Atari_DrawModeE(_6502_Context *, uint8_t *, uint32_t, uint32_t, uint32_t, uint32_t, uint32_t);
void Atari_DrawModeF(_6502_Context *, uint8_t *, uint32_t, uint32_t, uint32_t, uint32_t, uint32_t);

#endif
