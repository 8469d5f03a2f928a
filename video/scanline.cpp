// The fast scan line: the draw functions of m_aDrawModeInfoTable and the bare
// lines of the frame, built so that a line costs what its work costs. The
// machine they produce is the cycle-by-cycle one of video/draw.cpp, bit for
// bit and cycle for cycle (that one stays as the reference and the traced
// frame); only the order in which the host does the work differs.
//
// One scan line, in three parts:
//
// 1. Stolen cycles laid out in advance. Everything a line takes from the
//    processor is known when its display-list instruction is read: the mode,
//    the width and scroll, and whether it is the first line of its mode line
//    fix which cycles fetch a screen byte and a character byte. The layout
//    (AtariStealLayout) holds, per cycle c of the line, C[c] = the cycles
//    stolen at cycles 0 to c, the running maximum M[c] of c - C[c] and its
//    inverse, F[v] = the first cycle c with c - C[c] >= v.
//
//    With Q = llCycle less the cycles stolen so far in this line, the
//    processor in the cycle-by-cycle machine executes at cycle c exactly when
//    Q - lineStart < c - C[c], so an instruction that begins at Q runs at
//    cycle F[Q - lineStart + 1] and then simply adds its own cycles to Q.
//    Stolen cycles vanish from the processor's view: during a line the
//    context's llCycle holds Q, and the processor can run a whole block of
//    instructions with _6502_RunBlock up to the limit lineStart + M[E - 1],
//    the last Q that still executes before cycle E. This holds as long as
//    the processor is never behind the machine clock at a line start (Q >=
//    lineStart - 1), which every frame keeps; a line that starts with the
//    processor further behind (only a hand-made state does that) runs cycle
//    by cycle instead, with the same per-cycle rules as the reference.
//
// 2. The processor up to the next point where anything outside it can
//    change. E is the next timed event (or the end of the line). A block
//    stops early before any step it does not do itself (cpu/6502.h): a chip
//    register access, a write to a watched page, a stall, an IRQ entry, BRK
//    and the undocumented opcodes. That step then runs as in the reference:
//    the picture is drawn up to and including its cycle, llClock and llCycle
//    are made what they are at that cycle (Q + C[c]), _6502_Execute runs, and
//    Q is taken back. A WSYNC stall is counted off in one go where no cycle
//    is stolen, one cycle at a time elsewhere. At E the picture is drawn
//    through E and the events fire in the same way.
//
// 3. The renderer catches up whole stretches. Pixels of cycle c show the
//    registers as they stand before the step at cycle c, so drawing is only
//    needed before something that changes what the renderer reads: a chip
//    register write (a slow step; or, for the registers that are only drawn,
//    a store the block logs and ApplyLoggedWrites applies at its cycle once
//    the block is back, drawing up to it first), a timed event, and a processor
//    write into memory that the rest of the line still fetches (screen bytes,
//    character data). Those pages are flagged k6502PageWatched while the line
//    runs, so such a write stops the block and becomes a slow step too. The
//    display list needs no watch: it is read between lines. A stretch is drawn
//    with its registers read once, a whole unit (the cycles of one screen
//    byte) at a time with per-mode tables; modes 2, 3 and F store 8 pixels at
//    once.
//
// Where the full machine (-x) joins, costing nothing while it is off:
// - Players and missiles: the draw functions built with kFull
//   (m_aDrawModeInfoTableFull) record each pixel's playfield class beside it
//   and follow CHACTL. The objects are composed over the drawn pixels by
//   chips/players.cpp, a stretch at a time: every GTIA access is a slow
//   step, at which the picture is drawn through its cycle, and catches the
//   composition up first; the line's DMA event (a timed event, at cycle 105)
//   finishes it. The DMA slots are timed events too, each taking its cycle
//   from the processor as the event fires (llCycle + 1, which the runner
//   keeps as it keeps the event's other effects), so the steal layouts stay
//   the playfield's alone.
// - Sound: every POKEY write is a chip register access, hence a slow step, at
//   which llClock is the machine cycle of the write; the sound stage is fed
//   there by the POKEY handler itself. Nothing on the fast path changes.
//
// State: nothing of the machine lives here between calls. The layout cache is
// derived data (a pure function of its key) and the per-line drawing state
// lives on the stack for one line; the watch bits are set and cleared within
// a line. So a save state needs only AtariState, the context and memory.
#include <bit>
#include <cstring>

#include "chips/players.h"
#include "machine/atari_step.h"
#include "video/display_list.h"
#include "video/mode_traits.h"
#include "video/playfield_class.h"

namespace {

constexpr uint32_t kHeadCycles = 6;  // start of every line: no pixels
constexpr uint32_t kPixelsPerCycle = 4;

// --- stolen-cycle layouts ------------------------------------------------------

struct AtariStealLayout {
    uint32_t lKey;                       // what it was built for; 0: unused
    uint16_t aStolen[kCyclesPerLine];    // C[c]
    int16_t aFreeMax[kCyclesPerLine];    // M[c], the running maximum of c - C[c]
    uint8_t aFirst[kCyclesPerLine + 2];  // F[v]; kCyclesPerLine: not in this line
};

// The playfield steals lSteal cycles at the first cycle of each of lUnits
// units of lCyclesPerUnit cycles from line cycle lStart on. A layout without
// steals has the key of the bare line.
inline uint32_t LayoutKey(uint32_t lStart, uint32_t lCyclesPerUnit, uint32_t lUnits,
                          uint32_t lSteal) {
    if (lSteal == 0 || lUnits == 0) return 1;
    return 1 | lSteal << 1 | lCyclesPerUnit << 3 | lUnits << 8 | lStart << 16;
}

void BuildLayout(AtariStealLayout &t, uint32_t lKey) {
    t.lKey = lKey;
    const uint32_t lSteal = (lKey >> 1) & 3, lCyclesPerUnit = (lKey >> 3) & 31;
    const uint32_t lUnits = (lKey >> 8) & 0xFF, lStart = lKey >> 16;
    uint32_t lStolen = 0;
    int32_t lMax = -1;
    for (uint32_t c = 0; c < kCyclesPerLine; c++) {
        if (lSteal && c >= lStart && (c - lStart) % lCyclesPerUnit == 0 &&
            (c - lStart) / lCyclesPerUnit < lUnits)
            lStolen += lSteal;
        t.aStolen[c] = uint16_t(lStolen);
        const int32_t lFree = int32_t(c) - int32_t(lStolen);
        while (lMax < lFree) t.aFirst[++lMax] = uint8_t(c);
        t.aFreeMax[c] = int16_t(lMax);
    }
    while (lMax < int32_t(kCyclesPerLine + 1)) t.aFirst[++lMax] = uint8_t(kCyclesPerLine);
}

// A few layouts in use at once (the text screen needs two, first and later
// lines of a mode line); built on first use.
struct AtariLayoutCache {
    AtariStealLayout aLayout[8];
    uint32_t lLast;
    uint32_t lNext;
};
AtariLayoutCache m_layoutCache;

const AtariStealLayout &Layout(uint32_t lKey) {
    AtariLayoutCache &cache = m_layoutCache;
    if (cache.aLayout[cache.lLast].lKey == lKey) [[likely]]
        return cache.aLayout[cache.lLast];
    for (uint32_t i = 0; i < 8; i++)
        if (cache.aLayout[i].lKey == lKey) {
            cache.lLast = i;
            return cache.aLayout[i];
        }
    const uint32_t i = cache.lNext;
    cache.lNext = (i + 1) % 8;
    BuildLayout(cache.aLayout[i], lKey);
    cache.lLast = i;
    return cache.aLayout[i];
}

// --- the line runner -------------------------------------------------------------

// The first cycle at or after lFrom whose step has a due event; kCyclesPerLine
// for none in this line.
inline uint32_t NextEvent(const AtariState *pAtari, uint64_t llStart, uint32_t lFrom) {
    const uint64_t llEvent = pAtari->llEventCycle;
    if (llEvent <= llStart + lFrom) return lFrom;
    if (llEvent >= llStart + kCyclesPerLine) return kCyclesPerLine;
    return uint32_t(llEvent - llStart);
}

// A line with the processor behind the machine clock: every cycle as the
// reference steps it.
template <class Draw>
void RunLineByCycle(_6502_Context *pContext, AtariState *pAtari, const AtariStealLayout &t,
                    Draw &draw) {
    const uint64_t llStart = pAtari->llClock;
    uint32_t lStolen = 0;
    for (uint32_t c = 0; c < kCyclesPerLine; c++) {
        pContext->llCycle += t.aStolen[c] - lStolen;
        lStolen = t.aStolen[c];
        pAtari->llClock = llStart + c;
        if (pAtari->llEventCycle <= pAtari->llClock) {
            draw.Through(pContext, c);
            Atari_TimedEvent(pContext);
        }
        if (pContext->llCycle < pAtari->llClock) {
            draw.Through(pContext, c);
            _6502_Execute(pContext);
        }
    }
    draw.Through(pContext, kCyclesPerLine - 1);
    pAtari->llClock = llStart + kCyclesPerLine;
    Atari_EndScanline(pContext, pAtari);
}

// The writes the block logged (the registers that are only drawn, machine/
// atari.cpp's table), each as its single step would have made it: the
// picture drawn through the cycle its instruction began at, the clocks of
// that cycle, the register's own handler. Out of line: most blocks log none.
template <class Draw>
__attribute__((noinline)) void ApplyLoggedWrites(_6502_Context *pContext, AtariState *pAtari,
                                                 const AtariStealLayout &t, uint64_t llStart,
                                                 Draw &draw) {
    _6502_WriteLog &log = pContext->writeLog;
    const uint64_t llCycle = pContext->llCycle;
    for (uint32_t i = 0; i < log.lCount; i++) {
        const _6502_LoggedWrite &write = log.aWrite[i];
        const uint32_t c = t.aFirst[write.llCycle - llStart + 1];
        draw.Through(pContext, c);
        pAtari->llClock = llStart + c;
        pContext->llCycle = write.llCycle + t.aStolen[c];
        uint8_t cValue = write.cValue;
        pContext->pAccessTable[write.usAddress](pContext, &cValue);
    }
    pContext->llCycle = llCycle;
    log.lCount = 0;
}

// A block up to llLimit, then what it logged.
template <class Draw>
inline void RunBlock(_6502_Context *pContext, AtariState *pAtari, const AtariStealLayout &t,
                     uint64_t llStart, Draw &draw, uint64_t llLimit) {
    // The full machine's shape stores: logged while the objects' event is
    // armed (on the default machine it never is, nor are they logged).
    const bool bArmed = pAtari->antic.llPlayerDmaCycle != kNoEvent;
    if (bArmed != bool((pContext->aLoggedWrites[kGRAFP0 >> 3] >> (kGRAFP0 & 7)) & 1)) [[unlikely]]
        Gtia_LogShapes(pContext, bArmed);
    _6502_RunBlock(pContext, llLimit);
    if (pContext->writeLog.lCount) [[unlikely]]
        ApplyLoggedWrites(pContext, pAtari, t, llStart, draw);
}

// One scan line from its cycle 0 (pAtari->llClock) to its end step.
template <class Draw>
inline void RunLine(_6502_Context *pContext, AtariState *pAtari, const AtariStealLayout &t,
                    Draw &draw) {
    const uint64_t llStart = pAtari->llClock;
    if (pContext->llCycle + 1 < llStart) [[unlikely]] {
        RunLineByCycle(pContext, pAtari, t, draw);
        return;
    }
    draw.Watch(pContext);
    pContext->writeLog.lRoom = k6502WriteLogLength;
    uint32_t lEventFrom = 0;
    for (;;) {
        uint32_t lEvent = NextEvent(pAtari, llStart, lEventFrom);
        // Every step the processor takes before cycle lEvent.
        while (lEvent > 0) {
            const uint64_t llLimit = llStart + uint64_t(t.aFreeMax[lEvent - 1]);
            if (pContext->llCycle >= llLimit) break;
            // The block tests the stall against its own clock, which here is
            // Q; a stall that is over for the machine (Q + C[c] reached it)
            // must not stop it, so the block runs with the stall cleared.
            const uint64_t llStall = pContext->llStallCycle;
            if (llStall > pContext->llCycle &&
                llStall <=
                    pContext->llCycle + t.aStolen[t.aFirst[pContext->llCycle - llStart + 1]]) {
                pContext->llStallCycle = 0;
                RunBlock(pContext, pAtari, t, llStart, draw, llLimit);
                pContext->llStallCycle = llStall;
            } else {
                RunBlock(pContext, pAtari, t, llStart, draw, llLimit);
            }
            if (pContext->llCycle >= llLimit) break;
            // The block stopped before a step of its own: the one at cycle c.
            const uint32_t c = t.aFirst[pContext->llCycle - llStart + 1];
            const uint64_t llCycle = pContext->llCycle + t.aStolen[c];
            if (llStall > llCycle) {
                // Stalled: each step the processor gets is one stall cycle,
                // Q + 1, and the stall ends at the first Q whose next step c'
                // has Q + C[c'] >= the stall's end. Q + C[F[Q + 1]] never
                // falls as Q grows, so the end is found by bisection; if it
                // lies beyond the last step before lEvent, every step up to
                // there is stalled.
                const uint64_t llTarget = llStall - llStart;
                int64_t lLow = int64_t(pContext->llCycle - llStart);  // stalled here
                int64_t lHigh = t.aFreeMax[lEvent - 1];               // llLimit - llStart
                while (lHigh - lLow > 1) {
                    const int64_t lMid = (lLow + lHigh) / 2;
                    if (uint64_t(lMid + t.aStolen[t.aFirst[lMid + 1]]) >= llTarget)
                        lHigh = lMid;
                    else
                        lLow = lMid;
                }
                pContext->llCycle = llStart + uint64_t(lHigh);
                continue;
            }
            draw.Through(pContext, c);
            pAtari->llClock = llStart + c;
            pContext->llCycle = llCycle;
            _6502_Execute(pContext);
            pContext->llCycle -= t.aStolen[c];
            draw.Watch(pContext);  // CHBASE may have moved the character data
            lEventFrom = c + 1;
            lEvent = NextEvent(pAtari, llStart, lEventFrom);
        }
        if (lEvent >= kCyclesPerLine) break;
        draw.Through(pContext, lEvent);
        pAtari->llClock = llStart + lEvent;
        pContext->llCycle += t.aStolen[lEvent];
        Atari_TimedEvent(pContext);
        pContext->llCycle -= t.aStolen[lEvent];
        lEventFrom = lEvent + 1;
    }
    draw.Through(pContext, kCyclesPerLine - 1);
    draw.Unwatch(pContext);
    pContext->writeLog.lRoom = 0;
    pContext->llCycle += t.aStolen[kCyclesPerLine - 1];
    pAtari->llClock = llStart + kCyclesPerLine;
    Atari_EndScanline(pContext, pAtari);
}

// --- pixels ---------------------------------------------------------------------------

constexpr uint32_t PixelShift(uint32_t j) {
    return std::endian::native == std::endian::little ? 8 * j : 8 * (3 - j);
}

// Selectors: byte 1 in each pixel a 1 bit covers (most significant bit
// leftmost), so that (c XOR c') * selector puts c XOR c' into those pixels.
// Nibble: one pixel per bit; pair: two pixels per bit of a 2-bit value; byte:
// the two nibbles as 8 pixels.
struct AtariSelectors {
    uint32_t aNibble[16];
    uint32_t aPair[4];
    uint64_t aByte[256];
    uint64_t aText[512];  // mode 2: [inverse << 8 | character data], inverse flipping the byte
    constexpr AtariSelectors() : aNibble{}, aPair{}, aByte{}, aText{} {
        for (uint32_t n = 0; n < 16; n++)
            for (uint32_t j = 0; j < 4; j++)
                if ((n >> (3 - j)) & 1) aNibble[n] |= 1u << PixelShift(j);
        for (uint32_t v = 0; v < 4; v++)
            for (uint32_t j = 0; j < 4; j++)
                if ((v >> (1 - j / 2)) & 1) aPair[v] |= 1u << PixelShift(j);
        for (uint32_t d = 0; d < 256; d++) {
            const uint64_t llLeft = aNibble[d >> 4], llRight = aNibble[d & 15];
            aByte[d] = std::endian::native == std::endian::little ? llLeft | llRight << 32
                                                                  : llLeft << 32 | llRight;
        }
        for (uint32_t d = 0; d < 256; d++) {
            aText[d] = aByte[d];
            aText[256 + d] = aByte[d ^ 0xFF];
        }
    }
};
constexpr AtariSelectors m_selectors;

// Nibble -> colour register of the 9-colour GTIA mode (PRIOR bits 7-6 = 10).
constexpr uint16_t m_aGtiaMode10ColorTable[16] = {
    kCOLPM0, kCOLPM1, kCOLPM2, kCOLPM3,  // 0-3
    kCOLPF0, kCOLPF1, kCOLPF2, kCOLPF3,  // 4-7
    kCOLBK,  kCOLBK,  kCOLBK,  kCOLBK,   // 8-B
    kCOLPF0, kCOLPF1, kCOLPF2, kCOLPF3,  // C-F
};

inline uint32_t Replicate(uint32_t c) { return (c & 0xFF) * 0x01010101u; }

// The registers of one stretch, read once, as mode kMode's colour rules need
// them (0: the border alone).
template <int kMode>
struct AtariColours {
    static constexpr bool kHiRes = kMode == 2 || kMode == 3 || kMode == 0xF;
    static constexpr bool kTable =
        kMode == 4 || kMode == 5 || kMode == 8 || kMode == 0xA || kMode == 0xD || kMode == 0xE;
    const uint8_t *pW;
    uint32_t cPrior, cBk;
    uint32_t lBorder;
    uint32_t lHiResOff, lHiResDelta;  // PRIOR < $40: COLPF2, COLPF2 XOR a 1 bit's colour
    uint8_t aTable[4];                // bk, pf0, pf1, pf2: 2-bit values of modes 4, 5, 8, A, D, E
    uint8_t aInverted[4];             // bk, pf0, pf1, pf3: modes 4, 5 with bit 7
    uint8_t aPlayfield[4];            // pf0-pf3: mode 6, 7 foregrounds, pf0 of 9, B, C

    explicit AtariColours(const uint8_t *pWrite) : pW(pWrite) {
        cPrior = pW[kPRIOR];
        cBk = pW[kCOLBK];
        // Border by PRIOR bits 7-6: COLBK, COLBK, COLPM0, COLBK without its luminance.
        lBorder = Replicate(cPrior < 0x80 ? cBk : cPrior < 0xC0 ? pW[kCOLPM0] : cBk & 0xF0);
        if constexpr (kHiRes) {
            lHiResOff = Replicate(pW[kCOLPF2]);
            lHiResDelta = (pW[kCOLPF2] ^ pW[kCOLPF1]) & 0x0F;
        }
        if constexpr (kTable) {
            aTable[0] = aInverted[0] = uint8_t(cBk);
            aTable[1] = aInverted[1] = pW[kCOLPF0];
            aTable[2] = aInverted[2] = pW[kCOLPF1];
            aTable[3] = pW[kCOLPF2];
            aInverted[3] = pW[kCOLPF3];
        }
        if constexpr (kMode == 6 || kMode == 7 || kMode == 9 || kMode == 0xB || kMode == 0xC)
            for (uint32_t i = 0; i < 4; i++) aPlayfield[i] = pW[kCOLPF0 + i];
    }

    // Hi-res rule with the GTIA modes (modes 2, 3 and F): one nibble.
    uint32_t HiRes(uint32_t n) const {
        if (cPrior < 0x40) return lHiResOff ^ (lHiResDelta * m_selectors.aNibble[n]);
        if (cPrior < 0x80) return Replicate(n | cBk);                         // 16 luminances
        if (cPrior < 0xC0) return Replicate(pW[m_aGtiaMode10ColorTable[n]]);  // 9 colours
        return Replicate(n ? (n << 4) | cBk : cBk & 0xF0);  // 16 hues on the background
    }
};

inline uint32_t Blend(uint32_t cOff, uint32_t cOn, uint32_t lSelector) {
    return Replicate(cOff) ^ (((cOff ^ cOn) & 0xFF) * lSelector);
}

inline uint32_t Pairs(uint32_t a, uint32_t b) {
    return (a & 0xFF) * m_selectors.aPair[2] + (b & 0xFF) * m_selectors.aPair[1];
}

// The kCyclesPerUnit pixel words of one unit with data byte d and screen byte s.
template <int kMode>
inline void UnitWords(const AtariColours<kMode> &col, uint32_t d, uint32_t s, uint32_t *pOut) {
    constexpr uint32_t kUnit = ModeTraits<kMode>::kCyclesPerUnit;
    for (uint32_t k = 0; k < kUnit; k++) {
        uint32_t w;
        if constexpr (ModeTraits<kMode>::kHiRes) {
            w = col.HiRes(k == 0 ? d >> 4 : d & 0x0F);
        } else if constexpr (kMode == 4 || kMode == 5) {
            const uint8_t *pTable = (s & 0x80) ? col.aInverted : col.aTable;
            w = Pairs(pTable[(d >> (6 - 4 * k)) & 3], pTable[(d >> (4 - 4 * k)) & 3]);
        } else if constexpr (kMode == 6 || kMode == 7) {
            w = Blend(col.cBk, col.aPlayfield[s >> 6], m_selectors.aPair[(d >> (6 - 2 * k)) & 3]);
        } else if constexpr (kMode == 8) {
            w = Replicate(col.aTable[(d >> (6 - 2 * (k / 2))) & 3]);
        } else if constexpr (kMode == 9) {
            w = Replicate(((d >> (7 - k)) & 1) ? col.aPlayfield[0] : col.cBk);
        } else if constexpr (kMode == 0xA) {
            w = Replicate(col.aTable[(d >> (6 - 2 * k)) & 3]);
        } else if constexpr (kMode == 0xB || kMode == 0xC) {
            w = Blend(col.cBk, col.aPlayfield[0], m_selectors.aPair[(d >> (6 - 2 * k)) & 3]);
        } else {  // D, E
            w = Pairs(col.aTable[(d >> (6 - 4 * k)) & 3], col.aTable[(d >> (4 - 4 * k)) & 3]);
        }
        pOut[k] = w;
    }
}

inline void FillBorder(uint8_t *p, uint32_t lWord, uint32_t lCycles) {
    const uint64_t llPair = uint64_t(lWord) * 0x0000000100000001ull;
    for (; lCycles >= 2; lCycles -= 2, p += 8) std::memcpy(p, &llPair, 8);
    if (lCycles) std::memcpy(p, &lWord, 4);
}

// The full machine's playfield classes (video/playfield_class.h) beside
// the pixels: at p + lClassDelta. Border and blank lines are background.
//
// Classes are read only by the composition of the players and missiles over
// the pixels they were drawn with, and a stretch is drawn and composed with
// the same shape registers: a write to one is a GTIA access, which composes
// the line up to its cycle first, and the DMA slots come after the line's
// visible pixels are composed (chips/players.cpp). So a stretch drawn while
// every shape register is 0, where no object can show or collide, records
// none (bClasses false) and is drawn as the default machine draws it.
inline bool ObjectsShapeSet(const uint8_t *pW) {
    return (pW[kGRAFP0] | pW[kGRAFP1] | pW[kGRAFP2] | pW[kGRAFP3] | pW[kGRAFM]) != 0;
}

template <bool kFull>
inline void FillBorderClasses(uint8_t *p, ptrdiff_t lClassDelta, uint32_t lCycles, bool bClasses) {
    if constexpr (kFull)
        if (bClasses) std::memset(p + lClassDelta, kClassBackground, lCycles * kPixelsPerCycle);
}

// Cycles k .. k + n - 1 of a unit's classes.
template <int kMode, bool kFull>
inline void StoreUnitClasses(bool bClasses, uint32_t cPrior, uint32_t d, uint32_t s, uint8_t *p,
                             ptrdiff_t lClassDelta, uint32_t k = 0,
                             uint32_t n = ModeTraits<kMode>::kCyclesPerUnit) {
    if constexpr (kFull) {
        if (!bClasses) return;
        uint32_t aWords[ModeTraits<kMode>::kCyclesPerUnit];
        for (uint32_t i = 0; i < ModeTraits<kMode>::kCyclesPerUnit; i++)
            aWords[i] = Atari_UnitClasses<kMode>(cPrior, d, s, i);
        std::memcpy(p + lClassDelta, aWords + k, n * 4);
    }
}

template <bool kFull>
inline ptrdiff_t ClassDelta(_6502_Context *pContext) {
    if constexpr (!kFull) return 0;
    AtariState *pAtari = pContext->pAtari;
    return pAtari->gtia.pPlayfieldClass - pAtari->frame.pPixels;
}

// --- drawing one line ---------------------------------------------------------------

// Draws nothing: the bare lines outside the display.
struct AtariNoDraw {
    void Through(_6502_Context *, uint32_t) {}
    void Watch(_6502_Context *) {}
    void Unwatch(_6502_Context *) {}
};

// A blank line: border from the end of the head on.
template <bool kFull>
struct AtariBlankDraw {
    uint8_t *pLine;         // pixel of cycle 0
    uint32_t lDone;         // cycles drawn so far
    ptrdiff_t lClassDelta;  // the full machine's classes: from pixel to class
    void Through(_6502_Context *pContext, uint32_t c) {
        if (c < lDone) return;
        const uint32_t lFrom = lDone < kHeadCycles ? kHeadCycles : lDone;
        lDone = c + 1;
        if (lDone <= lFrom) return;
        FillBorder(pLine + lFrom * kPixelsPerCycle, AtariColours<0>(pContext->pWriteShadow).lBorder,
                   lDone - lFrom);
        FillBorderClasses<kFull>(pLine + lFrom * kPixelsPerCycle, lClassDelta, lDone - lFrom,
                                 kFull && ObjectsShapeSet(pContext->pWriteShadow));
    }
    void Watch(_6502_Context *) {}
    void Unwatch(_6502_Context *) {}
};

// What one scan line of a mode line needs beyond the registers.
struct AtariRowSetup {
    uint32_t lRowOffset;  // modes 2, 4-7: row within the character
    uint32_t aOffset[2];  // mode 3: row offset for codes below $60 / from $60
    uint8_t aMask[2];     // mode 3: $FF where the row is shown, 0 for a blank row
};

// One scan line of a mode line in mode kMode: the playfield's fetches in
// order, the unit begun last, the pages watched.
template <int kMode, bool kFull>
struct AtariLineDraw {
    using T = ModeTraits<kMode>;
    uint8_t *pLine;         // pixel of cycle 0 (HSCROL's shift included)
    const uint8_t *pBlock;  // the memory-scan counter's 4 KiB block
    uint32_t lOffset;       // next screen byte in the block
    uint32_t lStart, lEnd;  // playfield cycles [lStart, lEnd)
    uint32_t lDone;         // cycles drawn so far
    uint32_t d, s;          // data and screen byte of the unit fetched last
    bool bFirstLine;        // the first line of the call latches the character base
    uint32_t *pBase;        // the latched character base (modes 2, 4-7)
    AtariRowSetup row;
    uint32_t lScreenFirst;  // screen bytes of the line: first offset and count
    uint32_t lUnits;
    uint8_t aWatched[8];
    uint32_t lWatched;
    uint32_t lWatchedBase;  // the character base page the watched pages were marked for
    ptrdiff_t lClassDelta;  // the full machine's classes: from pixel to class
    bool bReflectRead;      // the full machine's CHACTL bit 2 taken for this line

    // CHACTL bit 2 (rows upside down), read as the playfield begins, when
    // the reference's line sets its rows up.
    void ReadReflect(const _6502_Context *pContext) {
        bReflectRead = true;
        if (!(pContext->pWriteShadow[kCHACTL] & kChactlReflect)) return;
        row.lRowOffset = Atari_ReflectRow(row.lRowOffset);
        if constexpr (kMode == 3) {
            row.aOffset[0] = Atari_ReflectRow(row.aOffset[0]);
            row.aOffset[1] = Atari_ReflectRow(row.aOffset[1]);
        }
    }

    // The data byte of the unit with screen byte s: the screen byte itself,
    // or (character modes) the character data at lCharBase, as the reference
    // fetches it at the unit's first cycle.
    // cChactl: the full machine's CHACTL (read once a stretch, since a write
    // to it ends one).
    static inline uint32_t Data(const uint8_t *pM, const AtariRowSetup &row, uint32_t lCharBase,
                                uint32_t s, uint32_t cChactl) {
        if constexpr (!T::kCharacter) {
            return s;
        } else {
            const uint32_t lCode = s & T::kCodeMask;
            uint32_t d;
            if constexpr (kMode == 3) {
                const uint32_t h = lCode >= 0x60;
                d = pM[(lCharBase + lCode * 8 + row.aOffset[h]) & 0xFFFF] & row.aMask[h];
            } else {
                d = pM[(lCharBase + lCode * 8 + row.lRowOffset) & 0xFFFF];
            }
            if constexpr (T::kInverse && !kFull) d ^= uint32_t(int32_t(s << 24) >> 31) & 0xFF;
            if constexpr (T::kInverse && kFull) d = Atari_ChactlData(cChactl, d, s);
            return d;
        }
    }

    // n whole units from p on; every value the loop needs in a local, since
    // the pixel stores could alias anything reached through a pointer.
    // kClasses: the full machine's classes recorded too.
    template <bool kClasses>
    inline void DrawUnits(const AtariColours<kMode> &col, const uint8_t *pM, uint32_t lCharBase,
                          uint32_t cChactl, uint8_t *p, uint32_t n) {
        constexpr uint32_t kBytes = T::kCyclesPerUnit * kPixelsPerCycle;
        const uint8_t *const pScreen = pBlock;
        const AtariRowSetup rowSetup = row;
        uint32_t lOff = lOffset, sLast = s, dLast = d;
        if constexpr (kFull && kClasses) {
            // The full machine: every unit's words and classes; the hi-res
            // modes (outside the GTIA modes) 8 pixels and 8 classes at once.
            if constexpr (T::kHiRes) {
                if (col.cPrior < 0x40) {
                    const uint64_t llOff = uint64_t(col.lHiResOff) * 0x0000000100000001ull;
                    const uint64_t llDelta = col.lHiResDelta;
                    for (uint32_t u = 0; u < n; u++, p += kBytes) {
                        sLast = pScreen[lOff];
                        lOff = (lOff + 1) & kScanOffsetMask;
                        dLast = Data(pM, rowSetup, lCharBase, sLast, cChactl);
                        const uint64_t llPixels = llOff ^ llDelta * m_selectors.aByte[dLast];
                        std::memcpy(p, &llPixels, 8);
                        std::memcpy(p + lClassDelta, &playfield_class::m_hiResByte.a[dLast], 8);
                    }
                    lOffset = lOff;
                    s = sLast;
                    d = dLast;
                    return;
                }
            }
            for (uint32_t u = 0; u < n; u++, p += kBytes) {
                sLast = pScreen[lOff];
                lOff = (lOff + 1) & kScanOffsetMask;
                dLast = Data(pM, rowSetup, lCharBase, sLast, cChactl);
                uint32_t aWords[T::kCyclesPerUnit];
                UnitWords<kMode>(col, dLast, sLast, aWords);
                std::memcpy(p, aWords, sizeof aWords);
                StoreUnitClasses<kMode, kFull>(true, col.cPrior, dLast, sLast, p, lClassDelta);
            }
            lOffset = lOff;
            s = sLast;
            d = dLast;
            return;
        }
        if constexpr (T::kHiRes) {
            if (col.cPrior < 0x40) {
                const uint64_t llOff = uint64_t(col.lHiResOff) * 0x0000000100000001ull;
                const uint64_t llDelta = col.lHiResDelta;
                // Modes 2 and F where neither the screen bytes (4 KiB block)
                // nor the character data (64 KiB) wrap: plain pointers, and
                // the inverse folded into the selector table's index (on the
                // full machine as CHACTL bit 1 asks, where bit 0 does not
                // blank).
                if constexpr (kMode == 2 || kMode == 0xF) {
                    const uint32_t lRowBase = lCharBase + rowSetup.lRowOffset;
                    const uint32_t lInverse = !kFull || (cChactl & 2) ? 0x80 : 0;
                    if ((kMode == 0xF || !kFull || !(cChactl & 1)) &&
                        lOff + n <= kScanOffsetMask + 1 &&
                        (kMode == 0xF || lRowBase + T::kCodeMask * 8 <= 0xFFFF)) {
                        const uint8_t *const pS = pScreen + lOff;
                        const uint8_t *const pG = pM + lRowBase;
                        for (uint32_t u = 0; u < n; u++, p += kBytes) {
                            const uint32_t sByte = pS[u];
                            uint64_t llSelector;
                            if constexpr (kMode == 2)
                                llSelector = m_selectors.aText[(sByte & lInverse) << 1 |
                                                               pG[(sByte & T::kCodeMask) * 8]];
                            else
                                llSelector = m_selectors.aByte[sByte];
                            const uint64_t llPixels = llOff ^ llDelta * llSelector;
                            std::memcpy(p, &llPixels, 8);
                        }
                        sLast = pS[n - 1];
                        lOffset = (lOff + n) & kScanOffsetMask;
                        s = sLast;
                        d = Data(pM, rowSetup, lCharBase, sLast, cChactl);
                        return;
                    }
                }
                for (uint32_t u = 0; u < n; u++, p += kBytes) {
                    sLast = pScreen[lOff];
                    lOff = (lOff + 1) & kScanOffsetMask;
                    dLast = Data(pM, rowSetup, lCharBase, sLast, cChactl);
                    const uint64_t llPixels = llOff ^ llDelta * m_selectors.aByte[dLast];
                    std::memcpy(p, &llPixels, 8);
                }
                lOffset = lOff;
                s = sLast;
                d = dLast;
                return;
            }
        }
        for (uint32_t u = 0; u < n; u++, p += kBytes) {
            sLast = pScreen[lOff];
            lOff = (lOff + 1) & kScanOffsetMask;
            dLast = Data(pM, rowSetup, lCharBase, sLast, cChactl);
            uint32_t aWords[T::kCyclesPerUnit];
            UnitWords<kMode>(col, dLast, sLast, aWords);
            std::memcpy(p, aWords, sizeof aWords);
        }
        lOffset = lOff;
        s = sLast;
        d = dLast;
    }

    void Through(_6502_Context *pContext, uint32_t c) {
        if (c < lDone) return;
        uint32_t x = lDone < kHeadCycles ? kHeadCycles : lDone;
        const uint32_t lTo = c + 1;
        lDone = lTo;
        if (lTo <= x) return;
        const AtariColours<kMode> col(pContext->pWriteShadow);
        const bool bClasses = kFull && ObjectsShapeSet(pContext->pWriteShadow);
        uint8_t *p = pLine + x * kPixelsPerCycle;
        if (x < lStart) {
            const uint32_t n = (lTo < lStart ? lTo : lStart) - x;
            FillBorder(p, col.lBorder, n);
            FillBorderClasses<kFull>(p, lClassDelta, n, bClasses);
            x += n;
            p += n * kPixelsPerCycle;
        }
        const uint32_t lPlayfieldTo = lTo < lEnd ? lTo : lEnd;
        if (x < lPlayfieldTo) {
            if constexpr (kFull && T::kCharacter)
                if (!bReflectRead) ReadReflect(pContext);
            const uint8_t *pM = pContext->pMemory;
            constexpr uint32_t kUnit = T::kCyclesPerUnit;
            // CHBASE cannot change within a stretch (a write to it ends one),
            // so every unit fetched here has the same character base; the
            // first line latches it for the later ones.
            uint32_t lCharBase = 0;
            if constexpr (T::kCharacter) {
                if (!T::kLatchedBase || bFirstLine)
                    lCharBase = uint32_t(pContext->pWriteShadow[kCHBASE] & T::kBaseMask) << 8;
                else
                    lCharBase = *pBase;
            }
            const uint32_t cChactl = kFull ? pContext->pWriteShadow[kCHACTL] : 0;
            uint32_t k = (x - lStart) % kUnit;
            if (k) {  // the rest of a unit begun in the last stretch
                uint32_t aWords[kUnit];
                UnitWords<kMode>(col, d, s, aWords);
                const uint32_t n = (kUnit - k < lPlayfieldTo - x) ? kUnit - k : lPlayfieldTo - x;
                std::memcpy(p, aWords + k, n * 4);
                StoreUnitClasses<kMode, kFull>(bClasses, col.cPrior, d, s, p, lClassDelta, k, n);
                x += n;
                p += n * kPixelsPerCycle;
            }
            const uint32_t lFetched = lOffset;
            const uint32_t lWhole = (lPlayfieldTo - x) / kUnit;
            if (lWhole) {
                if (bClasses)
                    DrawUnits<true>(col, pM, lCharBase, cChactl, p, lWhole);
                else
                    DrawUnits<false>(col, pM, lCharBase, cChactl, p, lWhole);
                x += lWhole * kUnit;
                p += lWhole * kUnit * kPixelsPerCycle;
            }
            if (x < lPlayfieldTo) {  // a unit begun here, finished in a later stretch
                s = pBlock[lOffset];
                lOffset = (lOffset + 1) & kScanOffsetMask;
                d = Data(pM, row, lCharBase, s, cChactl);
                uint32_t aWords[kUnit];
                UnitWords<kMode>(col, d, s, aWords);
                const uint32_t n = lPlayfieldTo - x;
                std::memcpy(p, aWords, n * 4);
                StoreUnitClasses<kMode, kFull>(bClasses, col.cPrior, d, s, p, lClassDelta, 0, n);
                x += n;
                p += n * kPixelsPerCycle;
            }
            if constexpr (T::kLatchedBase)
                if (bFirstLine && lOffset != lFetched) *pBase = lCharBase;
        }
        if (x < lTo) {
            FillBorder(p, col.lBorder, lTo - x);
            FillBorderClasses<kFull>(p, lClassDelta, lTo - x, bClasses);
        }
        // The full machine's players and missiles are composed over these
        // pixels by the next GTIA access or the line's DMA event, whichever
        // comes first (chips/players.h): both see the stretch drawn.
    }

    // A page may be marked twice; clearing it twice is harmless.
    void MarkPage(_6502_Context *pContext, uint32_t lPage) {
        lPage &= 0xFF;
        aWatched[lWatched++] = uint8_t(lPage);
        pContext->aPageFlags[lPage] |= k6502PageWatched;
    }

    // The pages the rest of the line may still fetch from: its screen bytes
    // and, in the character modes, the 1 KiB (and a few rows past it) of
    // character data the base in force points at.
    // Called again after every single step; only a new character base (a
    // CHBASE write) changes the pages, so an unchanged one leaves them.
    void Watch(_6502_Context *pContext) {
        if (lUnits == 0) return;
        uint32_t lBase = 0;
        if constexpr (T::kCharacter)
            lBase = (!T::kLatchedBase || bFirstLine)
                        ? uint32_t(pContext->pWriteShadow[kCHBASE] & T::kBaseMask)
                        : *pBase >> 8;
        if (lWatched && lBase == lWatchedBase) return;
        Unwatch(pContext);
        lWatchedBase = lBase;
        const uint32_t lBlock = uint32_t(pBlock - pContext->pMemory);
        MarkPage(pContext, (lBlock | lScreenFirst) >> 8);
        MarkPage(pContext, (lBlock | ((lScreenFirst + lUnits - 1) & kScanOffsetMask)) >> 8);
        if constexpr (T::kCharacter)
            for (uint32_t i = 0; i <= 4; i++) MarkPage(pContext, lBase + i);
    }

    void Unwatch(_6502_Context *pContext) {
        for (uint32_t i = 0; i < lWatched; i++)
            pContext->aPageFlags[aWatched[i]] &= uint8_t(~k6502PageWatched);
        lWatched = 0;
    }
};

// Every scan line of one display-list instruction in mode kMode.
template <int kMode, bool kFull = false>
void DrawMode(_6502_Context *pContext, uint8_t *pLine, uint32_t lLines, uint32_t lRow,
              uint32_t lLeftCycles, uint32_t lPlayfieldCycles, uint32_t) {
    using T = ModeTraits<kMode>;
    AtariState *pAtari = pContext->pAtari;
    if constexpr (T::kOneLine) lLines = 1;
    // Every line reads the same screen bytes from the call's start address.
    const uint16_t usStart = pAtari->usScanAddress;
    const uint32_t lOffset = usStart & kScanOffsetMask;
    const uint32_t lUnits = lPlayfieldCycles / T::kCyclesPerUnit;
    const uint32_t lStart = kHeadCycles + lLeftCycles;
    uint32_t lBase = 0;
    for (uint32_t i = 0; i < lLines; i++, pLine += kSurfaceWidth) {
        const uint32_t r = lRow + i;
        AtariLineDraw<kMode, kFull> draw;
        draw.pLine = pLine;
        draw.pBlock = pContext->pMemory + (usStart & kScanBlockMask);
        draw.lOffset = lOffset;
        draw.lStart = lStart;
        draw.lEnd = lStart + lUnits * T::kCyclesPerUnit;
        draw.lDone = 0;
        draw.d = draw.s = 0;
        draw.bFirstLine = i == 0;
        draw.pBase = &lBase;
        draw.row.lRowOffset = T::kDoubleHeight ? r >> 1 : r;
        // The full machine's CHACTL bit 2: ReadReflect, as the playfield begins.
        draw.bReflectRead = !(kFull && T::kCharacter);
        if constexpr (kMode == 3) {
            // Descenders: codes $60-$7F are blank in rows 0-1 and show their
            // data rows 0-1 again in rows 8-9; other codes are blank from row
            // 8 on. A blank row still fetches (and is charged for) a byte.
            draw.row.aOffset[0] = r;
            draw.row.aMask[0] = r < 8 ? 0xFF : 0x00;
            draw.row.aOffset[1] = r >= 8 ? r - 8 : r;
            draw.row.aMask[1] = r >= 2 ? 0xFF : 0x00;
        }
        draw.lScreenFirst = lOffset;
        draw.lUnits = lUnits;
        draw.lWatched = 0;
        draw.lClassDelta = ClassDelta<kFull>(pContext);
        // Cycles stolen per unit: the screen byte on the first line, the
        // character byte on every line (every other line of modes 5 and 7).
        uint32_t lSteal = i == 0 ? 1 : 0;
        if constexpr (T::kCharacter) lSteal += (i == 0 || !T::kDoubleHeight || !(i & 1)) ? 1 : 0;
        RunLine(pContext, pAtari, Layout(LayoutKey(lStart, T::kCyclesPerUnit, lUnits, lSteal)),
                draw);
        if (i == 0) pAtari->usScanAddress = Antic_AdvanceScanAddress(usStart, lUnits);
    }
}

template <bool kFull = false>
void DrawBlank(_6502_Context *pContext, uint8_t *pLine, uint32_t lLines, uint32_t, uint32_t,
               uint32_t, uint32_t) {
    AtariState *pAtari = pContext->pAtari;
    const AtariStealLayout &t = Layout(LayoutKey(0, 0, 0, 0));
    for (uint32_t i = 0; i < lLines; i++, pLine += kSurfaceWidth) {
        AtariBlankDraw<kFull> draw{pLine, 0, ClassDelta<kFull>(pContext)};
        RunLine(pContext, pAtari, t, draw);
    }
}

}  // namespace

void Atari_RunBareLines(_6502_Context *pContext, uint32_t lLines) {
    AtariState *pAtari = pContext->pAtari;
    const AtariStealLayout &t = Layout(LayoutKey(0, 0, 0, 0));
    AtariNoDraw draw;
    for (uint32_t i = 0; i < lLines; i++) RunLine(pContext, pAtari, t, draw);
}

void Atari_DrawBlank(_6502_Context *pContext, uint8_t *pLine, uint32_t lLines, uint32_t lRow,
                     uint32_t lLeft, uint32_t lPlayfield, uint32_t lRight) {
    DrawBlank(pContext, pLine, lLines, lRow, lLeft, lPlayfield, lRight);
}

#define KORVEX_DRAW_MODE(name, mode)                                                   \
    void name(_6502_Context *pContext, uint8_t *pLine, uint32_t lLines, uint32_t lRow, \
              uint32_t lLeft, uint32_t lPlayfield, uint32_t lRight) {                  \
        DrawMode<mode>(pContext, pLine, lLines, lRow, lLeft, lPlayfield, lRight);      \
    }
KORVEX_DRAW_MODE(Atari_DrawMode2, 0x2)
KORVEX_DRAW_MODE(Atari_DrawMode3, 0x3)
KORVEX_DRAW_MODE(Atari_DrawMode4, 0x4)
KORVEX_DRAW_MODE(Atari_DrawMode5, 0x5)
KORVEX_DRAW_MODE(Atari_DrawMode6, 0x6)
KORVEX_DRAW_MODE(Atari_DrawMode7, 0x7)
KORVEX_DRAW_MODE(Atari_DrawMode8, 0x8)
KORVEX_DRAW_MODE(Atari_DrawMode9, 0x9)
KORVEX_DRAW_MODE(Atari_DrawModeA, 0xA)
KORVEX_DRAW_MODE(Atari_DrawModeB, 0xB)
KORVEX_DRAW_MODE(Atari_DrawModeC, 0xC)
KORVEX_DRAW_MODE(Atari_DrawModeD, 0xD)
KORVEX_DRAW_MODE(Atari_DrawModeE, 0xE)
KORVEX_DRAW_MODE(Atari_DrawModeF, 0xF)
#undef KORVEX_DRAW_MODE

namespace {
// The fast draw functions of each mode; Atari_DrawBlank and Atari_DrawMode2
// ... F above are these same functions (kFull false) under their names.
template <bool kFull>
struct PickFast {
    template <int kMode>
    static constexpr AtariDrawFunction Draw() {
        if constexpr (ModeTraits<kMode>::kBlank) {
            return DrawBlank<kFull>;
        } else {
            return DrawMode<kMode, kFull>;
        }
    }
};
}  // namespace

constinit const std::array<AtariDrawModeInfo, 16> m_aDrawModeInfoTable =
    ModeTraits_Table<PickFast<false>>();
// The full machine's: the same built with kFull.
constinit const std::array<AtariDrawModeInfo, 16> m_aDrawModeInfoTableFull =
    ModeTraits_Table<PickFast<true>>();
