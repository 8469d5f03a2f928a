// Frame driver: one PAL frame of 312 scan lines x 114 cycles (35 568 machine
// cycles), or an NTSC frame of 262 (29 868), with ANTIC's display-list walk.
//
// Lines 0-7: bare cycles. Lines 8-247: one display-list instruction after the
// other, each handed with its whole run of lines to its mode's draw function,
// which steps the machine 114 cycles per line and ends each line. Line 248:
// bare cycles; then the vertical-blank NMI (when NMIEN bit 6 is set) enters at
// the first cycle of line 249, when VCOUNT reads 124; lines 249-311 (NTSC:
// 249-261): bare. Both standards put the vertical blank at line 248
// (TODO(verify): the facts at hand give NTSC's and say PAL's is the same).
//
// Display-list fetches read pMemory directly and cost the processor one cycle
// each (llCycle += 1); the instruction rules, the counter's 1 KiB wrap and the
// line counts are video/display_list.h's.
// The frame is one template built three ways: fast (the scan lines of
// video/scanline.cpp, AtariExecuteOneFrame), cycle by cycle (the reference
// it is proved against) and cycle by cycle with the trace, so that neither
// ordinary frame carries a trace test at all and the traced frame lists
// every instruction at its own cycle. Each is built twice more for the full
// machine (-x, kFull), with the draw functions that record the playfield
// classes and follow CHACTL. The machine is chosen once per frame.
//
// Where the full machine (-x) joins the fast frame, at no cost while it is off
// (details in video/scanline.cpp):
// - players and missiles: the kFull scan line writes each pixel's playfield
//   class beside it; chips/players.cpp composes the objects over each drawn
//   stretch, at the next GTIA access (a single step, so a mid-line write
//   splits the line at its cycle) or at the line's DMA event, whichever comes
//   first. The DMA slots are timed events that take their cycle from the
//   processor as they fire, so the steal layouts stay the playfield's;
// - sound: every POKEY write is a chip register access, which the fast frame
//   always runs as a single step with llClock at the write's machine cycle,
//   so the POKEY handler hands the sound stage the exact cycle; the stage
//   catches up to the frame's end below.
// State for save states: the fast frame keeps none of its own between calls.
// Everything is in AtariState, the context and the two memory sides; the
// context's aPageFlags follow the access table (the watch bits are set and
// cleared within one scan line), and the steal-layout cache is derived data.
// The full machine's class buffer (pPlayfieldClass) is derived too: each
// line's classes are written as the line is drawn.
#include <cstdio>

#include "chips/gtia.h"
#include "devices/cassette.h"
#include "devices/drive_file.h"
#include "machine/atari_step.h"
#include "machine/harness.h"
#include "video/display_list.h"

namespace {

constexpr uint32_t kTopLines = kFirstDisplayLine;  // 0-7
// The lines after the vertical blank's: 249-311 (PAL), 249-261 (NTSC).
constexpr uint32_t BottomLines(AtariVideoStandard e) {
    return AtariLinesPerFrame(e) - kVerticalBlankLine - 1;
}

// How a frame runs: fast (the scan lines of video/scanline.cpp), cycle by
// cycle (the reference, video/draw.cpp), or cycle by cycle with the trace.
enum class AtariFrameKind { kFast, kCycleByCycle, kTraced };

template <AtariFrameKind kKind>
inline void Atari_RunBareLines(_6502_Context *pContext, AtariState *pAtari, uint32_t lLines) {
    if constexpr (kKind == AtariFrameKind::kFast) {
        Atari_RunBareLines(pContext, lLines);
    } else {
        for (uint32_t i = 0; i < lLines; i++) {
            for (uint32_t c = 0; c < kCyclesPerLine; c++)
                Atari_StepCycle<kKind == AtariFrameKind::kTraced>(pContext, pAtari);
            Atari_EndScanline(pContext, pAtari);
        }
    }
}

template <AtariFrameKind kKind, bool kFull>
constexpr const AtariDrawModeInfo *DrawTable() {
    if constexpr (kKind == AtariFrameKind::kFast)
        return kFull ? m_aDrawModeInfoTableFull.data() : m_aDrawModeInfoTable.data();
    if constexpr (kKind == AtariFrameKind::kTraced)
        return kFull ? m_aDrawModeInfoTableTracedFull.data() : m_aDrawModeInfoTableTraced.data();
    return kFull ? m_aDrawModeInfoTableCycleByCycleFull.data()
                 : m_aDrawModeInfoTableCycleByCycle.data();
}

template <AtariFrameKind kKind, bool kFull>
void Atari_RunFrame(_6502_Context *pContext) {
    AtariState *pAtari = pContext->pAtari;
    const AtariDrawModeInfo *pDrawTable = DrawTable<kKind, kFull>();
    uint8_t *pShadow = pContext->pWriteShadow;

    if (pAtari->frame.pLock) pAtari->frame.pLock(pAtari);
    uint8_t *pPixels = pAtari->frame.pPixels;

    pAtari->lScanline = 0;
    pContext->pMemory[kVCOUNT] = 0;
    Atari_RunBareLines<kKind>(pContext, pAtari, kTopLines);

    uint8_t cInstruction = 0;
    uint8_t cPrevious = 0;
    while (pAtari->lScanline < kVerticalBlankLine) {
        uint8_t cDmactl = pShadow[kDMACTL] & kDmactlWidthMask;
        if (cDmactl == 0 || Antic_EndsDisplay(cInstruction)) {
            pDrawTable[0].pDraw(pContext,
                                pPixels + pAtari->lScanline * kSurfaceWidth + kFirstCyclePixel,
                                kVerticalBlankLine - pAtari->lScanline, 0, 0, 0, 0);
            break;
        }

        cPrevious = cInstruction;
        const AnticInstruction ins = Antic_FetchInstruction(
            pContext->pMemory, pAtari->usDisplayListAddress, pAtari->usScanAddress);
        pContext->llCycle += ins.cFetches;  // one cycle per display-list byte
        cInstruction = ins.cByte;

        uint32_t lRow;
        uint32_t lLines = Antic_InstructionLines(ins, cPrevious, pShadow[kVSCROL] & kFineScrollMask,
                                                 pAtari->lScanline, lRow);

        const bool bHscrol = (cInstruction & kDisplayListHscrolBit) != 0;
        const AnticWidthRow &width = m_aAnticWidthTable[cDmactl][bHscrol ? 1 : 0];
        uint32_t lLeft = width.lLeft;
        uint32_t lShift = 0;
        if (bHscrol) {
            uint32_t lHscrol = pShadow[kHSCROL] & kFineScrollMask;
            lLeft = (lHscrol + width.lScrollOffset) >> 1;
            lShift = 2 * (lHscrol & 1);
        }
        uint32_t lPlayfield = width.lPlayfield;
        uint32_t lRight = kLineBodyCycles - lLeft - lPlayfield;

        // Display-list interrupt at the first cycle of the instruction's last line.
        if (cInstruction & kDisplayListDliBit) {
            pAtari->llDliCycle = pAtari->llClock + uint64_t(lLines - 1) * kCyclesPerLine;
            AtariTimedEventUpdate(pContext);
        }

        pDrawTable[ins.cMode].pDraw(
            pContext, pPixels + pAtari->lScanline * kSurfaceWidth + kFirstCyclePixel + lShift,
            lLines, lRow, lLeft, lPlayfield, lRight);
    }

    // A display-list interrupt still pending never reaches vertical blank.
    pAtari->llDliCycle = kNoEvent;
    AtariTimedEventUpdate(pContext);

    Atari_RunBareLines<kKind>(pContext, pAtari, 1);  // line 248

    if (pShadow[kNMIEN] & kNmiVerticalBlank) {
        pContext->pMemory[kNMIST] |= kNmiVerticalBlank;
        _6502_NmiAt(pContext, pAtari->llClock);
    }
    Atari_RunBareLines<kKind>(pContext, pAtari, BottomLines(pAtari->description.videoStandard));

    // The sound catches up once a frame, so a frame's samples are ready when
    // it ends; a writable drive's changed disk goes back to its file when due.
    if (pAtari->description.bPokeySound) PokeySound_Run(&pAtari->pokey.sound, pAtari->llClock);
    if (pAtari->description.cPokeys > 1)
        PokeySound_Run(&pAtari->pokey.stereoSound, pAtari->llClock);
    if (pAtari->description.bWritableDrive) AtariDriveFile_FrameEnd(pContext, pAtari->llClock);
    if (pAtari->pCassette) Cassette_Frame(pContext);  // the motor line

    if (pAtari->frame.pUnlock) pAtari->frame.pUnlock(pAtari);
}

template <AtariFrameKind kKind>
void Atari_RunFrameOfMachine(_6502_Context *pContext) {
    if (pContext->pAtari->description.bPlayers)
        Atari_RunFrame<kKind, true>(pContext);
    else
        Atari_RunFrame<kKind, false>(pContext);
    // The full machine's power-up OPTION (chips/gtia.h).
    if (pContext->pAtari->gtia.inputs.cOptionFrames) Gtia_OptionFrameDone(pContext);
}

}  // namespace

void AtariExecuteOneFrame(_6502_Context *pContext) {
    Atari_RunFrameOfMachine<AtariFrameKind::kFast>(pContext);
}

void Atari_ExecuteOneFrameCycleByCycle(_6502_Context *pContext) {
    Atari_RunFrameOfMachine<AtariFrameKind::kCycleByCycle>(pContext);
}

// The same frame cycle by cycle, printing one line per executed instruction
// before it runs.
void AtariExecuteOneFrameVerbose(_6502_Context *pContext) {
    Atari_RunFrameOfMachine<AtariFrameKind::kTraced>(pContext);
}

namespace {
// The stepped frame's hooks, for the length of one AtariExecuteOneFrameStepped.
thread_local const AtariStepHooks *m_pStepHooks = nullptr;
}  // namespace

void AtariExecuteOneFrameStepped(_6502_Context *pContext, const AtariStepHooks &hooks) {
    m_pStepHooks = &hooks;
    Atari_RunFrameOfMachine<AtariFrameKind::kTraced>(pContext);
    m_pStepHooks = nullptr;
}

const AtariStepHooks *AtariExchangeStepHooks(const AtariStepHooks *pHooks) {
    const AtariStepHooks *pOld = m_pStepHooks;
    m_pStepHooks = pHooks;
    return pOld;
}

// Called by the tracing step whenever the processor gets a cycle. A stalled
// step and the entry into a waiting IRQ run no instruction and print nothing.
// In a stepped frame the before hook sees every step first, and no trace
// line is printed. A test run's harness looks at the instruction first and
// says whether the trace line is wanted.
void Atari_TraceStep(_6502_Context *pContext) {
    if (m_pStepHooks != nullptr && m_pStepHooks->pBefore)
        m_pStepHooks->pBefore(pContext, m_pStepHooks->pUser);
    if (pContext->llStallCycle > pContext->llCycle) return;
    if (pContext->cExact ? pContext->cJammed || pContext->cNmiDue || pContext->cIrqDue
                         : pContext->cIrqPending && !pContext->cI)
        return;
    AtariHarness *pHarness = pContext->pAtari->pHarness;
    if (pHarness != nullptr && !AtariHarness_Step(pContext, pHarness)) return;
    if (m_pStepHooks != nullptr) return;
    _6502_Status(pContext);
    _6502_Log(k6502LogTrace, " ");
    _6502_DisassembleLive(pContext, pContext->usPC);
}

void Atari_TraceStepDone(_6502_Context *pContext) {
    if (m_pStepHooks != nullptr && m_pStepHooks->pAfter)
        m_pStepHooks->pAfter(pContext, m_pStepHooks->pUser);
}
