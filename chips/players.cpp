// Players and missiles of the full machine (see chips/players.h): the
// priority logic, the composition of a stretch of pixels, the catch-up that
// register accesses make, ANTIC's DMA slots and the full machine's GTIA
// handlers.
#include "chips/players.h"

#include <bit>
#include <cstring>

#include "chips/atari_state.h"
#include "chips/chip_store.h"
#include "chips/gtia.h"
#include "chips/registers.h"

namespace {

constexpr uint8_t kPriorFifthPlayer = 0x10;
constexpr uint8_t kPriorMulticolour = 0x20;
constexpr uint8_t kGractlMissiles = 0x01;
constexpr uint8_t kGractlPlayers = 0x02;
constexpr uint8_t kDmactlMissiles = 0x04;
constexpr uint8_t kDmactlPlayers = 0x08;
constexpr uint8_t kDmactlOneLine = 0x10;

// The priority logic in the Boolean form of GTIA's data sheet
// (TODO(verify): transcribed from a secondary source; it gives every case the
// hardware manual documents, the OR of PRIOR = 0 and the black of the
// conflicting combinations).
constexpr uint32_t PrioritySelect(uint32_t cPrior, uint32_t lPlayers, uint32_t lPlayfields) {
    const bool p0 = lPlayers & 1, p1 = lPlayers & 2, p2 = lPlayers & 4, p3 = lPlayers & 8;
    const bool pf0 = lPlayfields & 1, pf1 = lPlayfields & 2;
    const bool pf2 = lPlayfields & 4, pf3 = lPlayfields & 8;
    const bool pri0 = cPrior & 1, pri1 = cPrior & 2, pri2 = cPrior & 4, pri3 = cPrior & 8;
    const bool multi = cPrior & kPriorMulticolour;
    const bool p01 = p0 || p1, p23 = p2 || p3, pf01 = pf0 || pf1, pf23 = pf2 || pf3;
    const bool pri01 = pri0 || pri1, pri12 = pri1 || pri2, pri23 = pri2 || pri3;
    const bool pri03 = pri0 || pri3;
    const bool sp0 = p0 && !(pf01 && pri23) && !(pri2 && pf23);
    const bool sp1 = p1 && !(pf01 && pri23) && !(pri2 && pf23) && (!p0 || multi);
    const bool sp2 = p2 && !p01 && !(pf23 && pri12) && !(pf01 && !pri0);
    const bool sp3 = p3 && !p01 && !(pf23 && pri12) && !(pf01 && !pri0) && (!p2 || multi);
    const bool sf3 = pf3 && !(p23 && pri03) && !(p01 && !pri2);
    const bool sf0 = pf0 && !(p23 && pri0) && !(p01 && pri01) && !sf3;
    const bool sf1 = pf1 && !(p23 && pri0) && !(p01 && pri01) && !sf3;
    const bool sf2 = pf2 && !(p23 && pri03) && !(p01 && !pri2) && !sf3;
    const bool sb = !p01 && !p23 && !pf01 && !pf23;
    return uint32_t(sp0) | uint32_t(sp1) << 1 | uint32_t(sp2) << 2 | uint32_t(sp3) << 3 |
           uint32_t(sf0) << 4 | uint32_t(sf1) << 5 | uint32_t(sf2) << 6 | uint32_t(sf3) << 7 |
           uint32_t(sb) << 8;
}

// The selection for every PRIOR bits 0-3 and 5 (index bits 0-3 and 4),
// players and playfields present: 16 KiB, built by the compiler.
constexpr struct PriorityTable {
    uint16_t a[32][16][16];
    constexpr PriorityTable() : a{} {
        for (uint32_t i = 0; i < 32; i++)
            for (uint32_t p = 0; p < 16; p++)
                for (uint32_t f = 0; f < 16; f++)
                    a[i][p][f] = uint16_t(PrioritySelect((i & 0x0F) | ((i & 0x10) << 1), p, f));
    }
} m_aPriorityTable;

inline uint32_t PriorityIndex(uint8_t cPrior) {
    return (cPrior & 0x0F) | ((cPrior & kPriorMulticolour) >> 1);
}

// The colour registers of the selection bits 0-8.
// clang-format off
constexpr uint16_t m_aSelectRegisterTable[9] = {
    kCOLPM0, kCOLPM1, kCOLPM2, kCOLPM3,
    kCOLPF0, kCOLPF1, kCOLPF2, kCOLPF3,
    kCOLBK,
};
// clang-format on

// SIZEPn bits 1-0 (and each 2-bit field of SIZEM): log2 of the colour
// clocks per pixel.
constexpr uint8_t m_aObjectPixelShiftTable[4] = {0, 1, 0, 2};

constexpr uint64_t kBytes = 0x0101010101010101ull;  // 1 in every byte

// Shape bits -> the object bytes of 8 pixels (1 where a bit is set), the
// leftmost bit first: by SIZE's log2 (0: 4 bits of 2 pixels, 1: 2 bits of 4,
// 2: 1 bit of 8).
constexpr struct ShapeExpandTable {
    uint8_t a[3][16][8];
    constexpr ShapeExpandTable() : a{} {
        for (uint32_t lShift = 0; lShift < 3; lShift++) {
            const uint32_t lPixels = 2u << lShift, lBits = 8 / lPixels;
            for (uint32_t v = 0; v < (1u << lBits); v++)
                for (uint32_t j = 0; j < 8; j++)
                    a[lShift][v][j] = uint8_t((v >> (lBits - 1 - j / lPixels)) & 1);
        }
    }
} m_shapeExpand;

// Pixels the object masks are kept for: every object whole, from HPOS 255
// on at the latest (pixel 510, 64 pixels at the widest), with 8 spare.
constexpr uint32_t kObjectMaskBytes = 2 * 255 + 64 + 8;

// ORs one object into the per-pixel object masks (bit cBit), 8 pixels a
// store: lShape's lBits bits, the highest leftmost, each 1 << lShift colour
// clocks wide, from colour clock cPosition on. A shape that runs past colour
// clock 255 wraps to colour clocks 0-30, left of the visible ones, so the
// unwrapped pixels past 511 (outside every stretch) are all it needs. lLow
// and lHigh widen to the object's pixels ([lLow, lHigh)).
inline void MarkObject(uint8_t *aObject, uint32_t lShape, uint32_t lBits, uint32_t lShift,
                       uint32_t cPosition, uint32_t cBit, uint32_t &lLow, uint32_t &lHigh) {
    const uint32_t lPixels = (2 * lBits) << lShift;
    const uint32_t lPerWord = 4u >> lShift;  // shape bits per 8 pixels
    const uint32_t lLeft = lShape << (8 - lBits);
    uint8_t *p = aObject + 2 * cPosition;
    for (uint32_t j = 0; 8 * j < lPixels; j++, p += 8) {
        const uint32_t v = (lLeft >> (8 - lPerWord * (j + 1))) & ((1u << lPerWord) - 1);
        uint64_t llWord, llMask;
        std::memcpy(&llWord, m_shapeExpand.a[lShift][v], 8);
        std::memcpy(&llMask, p, 8);
        llMask |= llWord * cBit;
        std::memcpy(p, &llMask, 8);
    }
    if (2 * cPosition < lLow) lLow = 2 * cPosition;
    if (2 * cPosition + lPixels > lHigh) lHigh = 2 * cPosition + lPixels;
}

// The playfield classes a line records, numbered for the rule cache below;
// kClassIndexOther for any other value.
constexpr uint32_t kClassIndexOther = 7;
constexpr struct ClassIndexTable {
    uint8_t a[256];
    constexpr ClassIndexTable() : a{} {
        for (uint32_t i = 0; i < 256; i++) a[i] = kClassIndexOther;
        const uint8_t aClasses[] = {kClassBackground, kClassPf0,      kClassPf1,    kClassPf2,
                                    kClassPf3,        kClassHiResOff, kClassHiResOn};
        for (uint32_t i = 0; i < 7; i++) a[aClasses[i]] = uint8_t(i);
    }
    constexpr uint8_t operator[](uint32_t cls) const { return a[cls]; }
} m_aClassIndexTable;

// Colour rules of one composed stretch by objects and class index: bits
// 16-31 the stretch's stamp (an entry of an earlier stretch does not count),
// 8-15 the mask of the drawn pixel kept, 0-7 the colour ORed in.
struct RuleCache {
    uint32_t lStamp;
    uint32_t a[256][8];
};
thread_local RuleCache t_ruleCache;

// Per object combination of one composed stretch: bit 7 met, bits 0-3 the
// playfields it met; all 0 outside Gtia_ComposePlayers.
thread_local uint8_t t_aSeen[256];

}  // namespace

uint32_t Gtia_PrioritySelect(uint8_t cPrior, uint32_t lPlayers, uint32_t lPlayfields) {
    return m_aPriorityTable.a[PriorityIndex(cPrior)][lPlayers & 0x0F][lPlayfields & 0x0F];
}

void Gtia_ComposePlayers(const uint8_t *pW, const uint8_t *pClass, uint8_t *pRow,
                         uint8_t *pCollisions, uint32_t lFromX, uint32_t lToX) {
    if (lFromX < kFirstObjectPixel) lFromX = kFirstObjectPixel;
    if (lToX > kEndObjectPixel) lToX = kEndObjectPixel;
    if (lFromX >= lToX) return;

    // Which objects cover each pixel: bits 0-3 players, 4-7 missiles.
    // Objects whose shape register is 0 show and collide nowhere, and an
    // object outside the stretch takes no part in it, so a short stretch
    // (the part of a line between two register writes) costs what its own
    // pixels and objects do. The masks are cleared over the stretch and the
    // objects met: 8 bytes past the stretch are read by the runs below, and
    // an object is marked a whole word (8 pixels) at a time.
    struct Placed {
        uint32_t lShape, lBits, lShift, cPosition, cBit;
    };
    Placed aPlaced[8];
    uint32_t lPlaced = 0;
    uint32_t lClearFrom = lFromX, lClearTo = lToX + 8;
    const auto Place = [&](uint32_t lShape, uint32_t lBits, uint32_t lShift, uint32_t cPosition,
                           uint32_t cBit) {
        const uint32_t lStart = 2 * cPosition, lPixels = (2 * lBits) << lShift;
        if (lStart >= lToX || lStart + lPixels <= lFromX) return;
        const uint32_t lMarkedTo = lStart + ((lPixels + 7) & ~7u);
        if (lStart < lClearFrom) lClearFrom = lStart;
        if (lMarkedTo > lClearTo) lClearTo = lMarkedTo;
        aPlaced[lPlaced++] = {lShape, lBits, lShift, cPosition, cBit};
    };
    for (uint32_t n = 0; n < 4; n++) {
        const uint32_t cShape = pW[kGRAFP0 + n];
        if (!cShape) continue;
        Place(cShape, 8, m_aObjectPixelShiftTable[pW[kSIZEP0 + n] & 3], pW[kHPOSP0 + n], 1u << n);
    }
    const uint32_t cMissiles = pW[kGRAFM], cSizes = pW[kSIZEM];
    if (cMissiles) {
        for (uint32_t m = 0; m < 4; m++) {
            const uint32_t cShape = (cMissiles >> (2 * m)) & 3;
            if (!cShape) continue;
            Place(cShape, 2, m_aObjectPixelShiftTable[(cSizes >> (2 * m)) & 3], pW[kHPOSM0 + m],
                  0x10u << m);
        }
    }
    if (lPlaced == 0) return;
    uint8_t aObject[kObjectMaskBytes];
    std::memset(aObject + lClearFrom, 0, lClearTo - lClearFrom);
    uint32_t lLow = kObjectMaskBytes, lHigh = 0;  // the pixels objects cover
    for (uint32_t i = 0; i < lPlaced; i++) {
        const Placed &o = aPlaced[i];
        MarkObject(aObject, o.lShape, o.lBits, o.lShift, o.cPosition, o.cBit, lLow, lHigh);
    }
    // Only the stretch is composed.
    if (lLow < lFromX) lLow = lFromX;
    if (lHigh > lToX) lHigh = lToX;
    if (lLow >= lHigh) return;

    const uint8_t cPrior = pW[kPRIOR];
    const bool bFifth = cPrior & kPriorFifthPlayer;
    const uint16_t(*pSelect)[16] = m_aPriorityTable.a[PriorityIndex(cPrior)];
    uint8_t aColour[9];
    for (uint32_t i = 0; i < 9; i++) aColour[i] = pW[m_aSelectRegisterTable[i]];
    const uint8_t cHiResLuminance = pW[kCOLPF1] & 0x0E;

    // Per object combination: bit 7 seen, bits 0-3 the playfields it met;
    // and the combinations seen, in order.
    // (aSeen is all 0 between calls: the entries set are cleared at the end.)
    uint8_t *aSeen = t_aSeen;
    uint8_t aCombination[256];
    uint32_t lCombinations = 0;
    // The colour rule of each (objects, class) pair met in this stretch, the
    // first time it is met (which is also where its collisions are taken): a
    // composed pixel is (drawn pixel & keep) | rest. No object keeps the
    // pixel as drawn.
    RuleCache &cache = t_ruleCache;
    if (++cache.lStamp > 0xFFFF) {
        std::memset(cache.a, 0, sizeof cache.a);
        cache.lStamp = 1;
    }
    const uint32_t lStamp = cache.lStamp;
    const auto Rule = [&](uint32_t o, uint32_t cls) -> uint32_t {
        const uint32_t ci = m_aClassIndexTable[cls];
        uint32_t cKeep = 0xFF, cRest = 0;
        if (o) {
            const uint32_t lPf = cls & kClassPfMask;
            if (!aSeen[o]) aCombination[lCombinations++] = uint8_t(o);
            aSeen[o] |= uint8_t(0x80 | ((cls & kClassNoHit) ? 0 : lPf));

            const uint32_t lPlayers = (bFifth ? o : o | o >> 4) & 0x0F;
            const uint32_t lPlayfields = lPf | ((bFifth && (o & 0xF0)) ? kClassPf3 : 0);
            const uint32_t lSel = pSelect[lPlayers][lPlayfields];
            cKeep = 0;
            if (cls & kClassHiRes) {
                for (uint32_t t = lSel; t; t &= t - 1) cRest |= aColour[std::countr_zero(t)];
                cRest = lSel ? (cRest & 0xF0) | cHiResLuminance : 0;
            } else {
                const uint32_t lOwn = lPf ? lPf << 4 : kSelectBackground;
                cKeep = (lSel & lOwn) ? 0xFF : 0;
                for (uint32_t t = lSel & ~lOwn; t; t &= t - 1)
                    cRest |= aColour[std::countr_zero(t)];
            }
        }
        // A class outside the table is worked out every time it is met.
        const uint32_t e = (ci < kClassIndexOther ? lStamp << 16 : 0) | cKeep << 8 | cRest;
        cache.a[o][ci] = e;
        return e;
    };
    const auto Lookup = [&](uint32_t o, uint32_t cls) {
        const uint32_t e = cache.a[o][m_aClassIndexTable[cls]];
        return (e >> 16) == lStamp ? e : Rule(o, cls);
    };

    const auto Pixels = [&](uint32_t lFrom, uint32_t lTo) {
        for (uint32_t i = lFrom; i < lTo; i++) {
            const uint32_t e = Lookup(aObject[i], pClass[i]);
            pRow[i] = uint8_t((pRow[i] & (e >> 8)) | e);
        }
    };
    if constexpr (std::endian::native != std::endian::little) {
        Pixels(lLow, lHigh);
    } else {
        // Runs of pixels with the same objects, each up to 8 pixels at a
        // time (byte i of a 64-bit word is pixel x + i): one rule for the
        // word where its class is the same all along, two blended where it
        // is hi-res text of set and clear pixels, else pixel by pixel.
        uint32_t x = lLow;
        while (x < lHigh) {
            const uint32_t o = aObject[x];
            uint32_t lEnd = x + 1;
            for (;;) {
                uint64_t llObjects;
                std::memcpy(&llObjects, aObject + lEnd, 8);
                const uint64_t llOther = llObjects ^ o * kBytes;
                if (llOther) {
                    lEnd += uint32_t(std::countr_zero(llOther)) >> 3;
                    break;
                }
                lEnd += 8;
                if (lEnd >= lHigh) break;
            }
            if (lEnd > lHigh) lEnd = lHigh;
            if (o) {
                for (; x < lEnd; x += 8) {
                    const uint32_t n = lEnd - x < 8 ? lEnd - x : 8;
                    const uint64_t llMask = n == 8 ? ~0ull : (1ull << (8 * n)) - 1;
                    uint64_t llClasses;
                    std::memcpy(&llClasses, pClass + x, 8);
                    const uint32_t cls = uint32_t(llClasses & 0xFF);
                    uint64_t llKeep, llRest;
                    if (!((llClasses ^ cls * kBytes) & llMask)) {
                        const uint32_t e = Lookup(o, cls);
                        llKeep = ((e >> 8) & 0xFF) * kBytes;
                        llRest = (e & 0xFF) * kBytes;
                    } else {
                        const uint64_t llOn = (llClasses >> 5) & kBytes;  // bit 5: kClassHiRes
                        const uint64_t llHiRes = kClassHiResOff * kBytes ^ llOn * 0x30;
                        if ((llClasses ^ llHiRes) & llMask) {
                            Pixels(x, x + n);
                            continue;
                        }
                        // Both hi-res classes are present.
                        const uint32_t eOff = Lookup(o, kClassHiResOff);
                        const uint32_t eOn = Lookup(o, kClassHiResOn);
                        const uint64_t llSel = llOn * 0xFF;
                        llKeep = (((eOn >> 8) & 0xFF) * kBytes & llSel) |
                                 (((eOff >> 8) & 0xFF) * kBytes & ~llSel);
                        llRest =
                            ((eOn & 0xFF) * kBytes & llSel) | ((eOff & 0xFF) * kBytes & ~llSel);
                    }
                    uint64_t llRow;
                    std::memcpy(&llRow, pRow + x, 8);
                    const uint64_t llNew = (llRow & llKeep) | llRest;
                    llRow = (llNew & llMask) | (llRow & ~llMask);
                    std::memcpy(pRow + x, &llRow, 8);
                }
            }
            x = lEnd;
        }
    }

    for (uint32_t i = 0; i < lCombinations; i++) {
        const uint32_t o = aCombination[i];
        const uint8_t cPf = aSeen[o] & kClassPfMask;
        aSeen[o] = 0;
        const uint8_t cPlayers = uint8_t(o & 0x0F);
        for (uint32_t n = 0; n < 4; n++) {
            if (o & (0x10u << n)) {
                pCollisions[n] |= cPf;           // MnPF
                pCollisions[8 + n] |= cPlayers;  // MnPL
            }
            if (o & (1u << n)) {
                pCollisions[4 + n] |= cPf;                              // PnPF
                pCollisions[12 + n] |= uint8_t(cPlayers & ~(1u << n));  // PnPL
            }
        }
    }
}

// --- the machine's side ------------------------------------------------------

namespace {

// ANTIC's player/missile DMA slots, in cycles of the machine's line numbering
// (cycle 0 = colour clock 16 of the hardware line), all in the line before
// the line whose data they fetch: the missile byte at colour clock 226
// (cycle 105), the players 0-3 at colour clocks 2, 4, 6, 8 of the next
// hardware line (cycles 107-110). TODO(verify): one PAL measurement.
// Each costs the processor one cycle at its slot, whether or not GRACTL lets
// GTIA take the byte. The missile slot runs with DMACTL bit 2 or bit 3
// (player DMA fetches the missiles too), the player slots with bit 3.
constexpr uint32_t kMissileSlot = 105;
constexpr uint32_t kFirstPlayerSlot = 107;
constexpr uint32_t kLastPlayerSlot = 110;
// The missile slot also finishes the composition of its own line: its
// visible part (up to colour clock 221, cycle 102) is drawn by then.
constexpr uint32_t kComposeSlot = kMissileSlot;
// Lines whose data is fetched: the displayed lines 8-247, in both
// resolutions every line (TODO(verify): sources differ; the hardware manual
// says every other line in two-line resolution). So the slots run on lines
// 7-246, and the composition on lines 8-247.
constexpr uint32_t kFirstFetchLine = kFirstDisplayLine - 1;    // 7
constexpr uint32_t kLastFetchLine = kVerticalBlankLine - 2;    // 246
constexpr uint32_t kLastComposeLine = kVerticalBlankLine - 1;  // 247

// Lines start at clock values equal to 8 modulo 114 (machine/atari.h), the
// frame at 8 modulo 35 568.
constexpr uint64_t kClockOrigin = 8;

// Within a line: the first slot at or after cycle c, or kCyclesPerLine.
uint32_t NextSlotInLine(uint32_t lLine, uint32_t c) {
    if (lLine < kFirstFetchLine || lLine > kLastComposeLine) return kCyclesPerLine;
    if (c <= kMissileSlot) return kMissileSlot;
    if (lLine <= kLastFetchLine && c >= kFirstPlayerSlot && c <= kLastPlayerSlot) return c;
    if (lLine <= kLastFetchLine && c < kFirstPlayerSlot) return kFirstPlayerSlot;
    return kCyclesPerLine;
}

uint8_t *SurfaceRow(AtariState *pAtari, uint32_t lRow) {
    return pAtari->frame.pPixels + lRow * kSurfaceWidth;
}

// Composes the current line up to pixel lToX.
void ComposeLineTo(_6502_Context *pContext, uint64_t llLineStart, uint32_t lToX) {
    AtariState *pAtari = pContext->pAtari;
    const uint32_t lRow = pAtari->lScanline;
    if (lRow < kFirstDisplayLine || lRow > kLastComposeLine) return;
    GtiaState &pm = pAtari->gtia;
    if (pm.llComposedLineStart != llLineStart) {
        pm.llComposedLineStart = llLineStart;
        pm.lComposedX = kFirstObjectPixel;
    }
    if (lToX <= pm.lComposedX) return;
    Gtia_ComposePlayers(pContext->pWriteShadow, pAtari->gtia.pPlayfieldClass + lRow * kSurfaceWidth,
                        SurfaceRow(pAtari, lRow), pContext->pMemory + kM0PF, pm.lComposedX, lToX);
    pm.lComposedX = lToX;
}

// One DMA byte for GRAF register usGraf: taken unless GTIA's VDELAY holds it
// (cKeep: the bits of the register that keep their value).
void TakeDmaByte(_6502_Context *pContext, uint16_t usGraf, uint8_t cByte, uint8_t cKeep) {
    uint8_t &cGraf = pContext->pWriteShadow[usGraf];
    cGraf = uint8_t((cByte & ~cKeep) | (cGraf & cKeep));
}

// The event's next firing from llFrom on. None while the objects are idle
// (no player or missile DMA, every shape register 0: nothing to fetch, draw
// or collide); a write to DMACTL or a shape register arms it again
// (Gtia_PlayersRearm). The player slots of a line are skipped while DMACTL
// has no player DMA; a DMACTL write arms them again too.
uint64_t NextEventCycle(const _6502_Context *pContext, uint64_t llFrom) {
    const uint8_t *pW = pContext->pWriteShadow;
    const uint8_t cDmactl = pW[kDMACTL];
    if (!(cDmactl & (kDmactlMissiles | kDmactlPlayers)) &&
        !(pW[kGRAFP0] | pW[kGRAFP1] | pW[kGRAFP2] | pW[kGRAFP3] | pW[kGRAFM]))
        return kNoEvent;
    const uint32_t lLines = AtariLinesPerFrame(pContext->pAtari->description.videoStandard);
    const uint64_t llSlot = Gtia_NextPlayerDmaCycle(llFrom, lLines);
    const uint32_t c = uint32_t((llSlot - kClockOrigin) % kCyclesPerLine);
    if (c >= kFirstPlayerSlot && !(cDmactl & kDmactlPlayers))
        return Gtia_NextPlayerDmaCycle(llSlot - c + kLastPlayerSlot + 1, lLines);
    return llSlot;
}

}  // namespace

uint64_t Gtia_NextPlayerDmaCycle(uint64_t llClock, uint32_t lLinesPerFrame) {
    if (llClock < kClockOrigin) llClock = kClockOrigin;
    const uint64_t t = llClock - kClockOrigin;
    uint64_t llLineStart = llClock - t % kCyclesPerLine;
    uint32_t c = uint32_t(t % kCyclesPerLine);
    uint32_t lLine = uint32_t((t / kCyclesPerLine) % lLinesPerFrame);
    for (;;) {
        const uint32_t s = NextSlotInLine(lLine, c);
        if (s < kCyclesPerLine) return llLineStart + s;
        llLineStart += kCyclesPerLine;
        c = 0;
        lLine = (lLine + 1) % lLinesPerFrame;
    }
}

void Gtia_PlayersCatchUp(_6502_Context *pContext) {
    AtariState *pAtari = pContext->pAtari;
    if (!pAtari->gtia.pPlayfieldClass) return;
    const uint64_t t = pAtari->llClock - kClockOrigin;
    const uint32_t c = uint32_t(t % kCyclesPerLine);
    // The pixels of cycles 0 .. c are drawn: up to 32 + 4 (c + 1).
    ComposeLineTo(pContext, pAtari->llClock - c, kFirstCyclePixel + 4 * (c + 1));
}

void Gtia_PlayerDmaEvent(_6502_Context *pContext) {
    AtariState *pAtari = pContext->pAtari;
    uint8_t *pW = pContext->pWriteShadow;
    const uint64_t t = pAtari->llClock - kClockOrigin;
    const uint32_t c = uint32_t(t % kCyclesPerLine);
    const uint32_t lLine =
        uint32_t((t / kCyclesPerLine) % AtariLinesPerFrame(pAtari->description.videoStandard));
    const uint8_t cDmactl = pW[kDMACTL];
    const bool bOneLine = cDmactl & kDmactlOneLine;
    const uint32_t lFetchLine = lLine + 1;  // the line the byte is for
    // VDELAY: in two-line resolution a delayed object takes no DMA byte on
    // the even line of each pair, so it shows one line lower. TODO(verify):
    // the mechanism, and that one-line resolution ignores VDELAY.
    const bool bDelayLine = !bOneLine && (lFetchLine & 1) == 0;
    const uint8_t cVdelay = bDelayLine ? pW[kVDELAY] : 0;

    if (c == kComposeSlot) ComposeLineTo(pContext, pAtari->llClock - c, kEndObjectPixel);
    if (lLine >= kFirstFetchLine && lLine <= kLastFetchLine) {
        if (c == kMissileSlot && (cDmactl & (kDmactlMissiles | kDmactlPlayers))) {
            pContext->llCycle += 1;
            const uint8_t cByte =
                pContext->pMemory[Antic_PlayerDmaAddress(pW[kPMBASE], bOneLine, 4, lFetchLine)];
            if (pW[kGRACTL] & kGractlMissiles) {
                uint8_t cKeep = 0;
                for (uint32_t m = 0; m < 4; m++)
                    if (cVdelay & (1u << m)) cKeep |= uint8_t(3u << (2 * m));
                TakeDmaByte(pContext, kGRAFM, cByte, cKeep);
            }
        } else if (c >= kFirstPlayerSlot && c <= kLastPlayerSlot && (cDmactl & kDmactlPlayers)) {
            const uint32_t n = c - kFirstPlayerSlot;
            pContext->llCycle += 1;
            const uint8_t cByte =
                pContext->pMemory[Antic_PlayerDmaAddress(pW[kPMBASE], bOneLine, n, lFetchLine)];
            if ((pW[kGRACTL] & kGractlPlayers) && !(cVdelay & (0x10u << n)))
                TakeDmaByte(pContext, uint16_t(kGRAFP0 + n), cByte, 0);
        }
    }
    pAtari->antic.llPlayerDmaCycle = NextEventCycle(pContext, pAtari->llClock + 1);
}

void Gtia_PlayersRearm(_6502_Context *pContext) {
    AtariState *pAtari = pContext->pAtari;
    const uint64_t llNext = NextEventCycle(pContext, pAtari->llClock + 1);
    if (llNext < pAtari->antic.llPlayerDmaCycle) {
        pAtari->antic.llPlayerDmaCycle = llNext;
        AtariTimedEventUpdate(pContext);
    }
}

uint16_t Antic_PlayerDmaAddress(uint8_t cPmbase, bool bOneLine, uint32_t lObject, uint32_t lLine) {
    // The missiles' area, then the players 0-3: one-line resolution +$300,
    // +$400 + n * $100 (256 bytes each, byte = line); two-line +$180, +$200 +
    // n * $80 (128 bytes each, byte = line / 2).
    const uint32_t lArea = lObject == 4 ? 0 : lObject + 1;
    if (bOneLine) return uint16_t(((cPmbase & 0xF8) << 8) + 0x300 + lArea * 0x100 + (lLine & 0xFF));
    return uint16_t(((cPmbase & 0xFC) << 8) + 0x180 + lArea * 0x80 + ((lLine >> 1) & 0x7F));
}

// --- the full machine's GTIA handlers ------------------------------------------

namespace {

// Every access that reads what the line so far has collided, or changes what
// the rest of the line shows, first brings the composition up to now.
template <uint16_t kAddress, uint8_t kMask>
uint8_t *Gtia_FullStore(_6502_Context *pContext, uint8_t *pValue) {
    Gtia_PlayersCatchUp(pContext);
    return Chip_Store<kAddress, kMask>(pContext, pValue);
}

// A shape register: also wakes the DMA event up when the objects were idle.
// While the event is armed it already fires no later than any slot a new
// shape could ask for (a shape only decides whether the objects are idle;
// the slots follow DMACTL, whose writes arm the event themselves), so only
// a sleeping event needs the search.
template <uint16_t kAddress>
uint8_t *Gtia_FullShape(_6502_Context *pContext, uint8_t *pValue) {
    Gtia_PlayersCatchUp(pContext);
    uint8_t *pRead = Chip_Store<kAddress>(pContext, pValue);
    if (pValue && pContext->pAtari->antic.llPlayerDmaCycle == kNoEvent) Gtia_PlayersRearm(pContext);
    return pRead;
}

// ANTIC's DMACTL on the full machine: the same store, then the DMA event
// follows the new DMA bits.
uint8_t *Antic_FullDMACTL(_6502_Context *pContext, uint8_t *pValue) {
    uint8_t *pRead = Chip_Store<kDMACTL>(pContext, pValue);
    if (pValue) Gtia_PlayersRearm(pContext);
    return pRead;
}

uint8_t *Gtia_FullHITCLR(_6502_Context *pContext, uint8_t *pValue) {
    if (pValue) Gtia_PlayersCatchUp(pContext);
    return Gtia_HITCLR(pContext, pValue);
}

constexpr uint8_t kStoreAll = 0xFF;
constexpr uint8_t kColourMask = 0xFE;  // as chips/gtia.cpp: no luminance bit 0

struct FullHandler {
    uint16_t usAddress;
    _6502_AccessFunction pAccess;
};

// clang-format off
constexpr FullHandler m_aFullHandlerTable[] = {
    {kHPOSP0, Gtia_FullStore<kHPOSP0, kStoreAll>}, {kHPOSP1, Gtia_FullStore<kHPOSP1, kStoreAll>},
    {kHPOSP2, Gtia_FullStore<kHPOSP2, kStoreAll>}, {kHPOSP3, Gtia_FullStore<kHPOSP3, kStoreAll>},
    {kHPOSM0, Gtia_FullStore<kHPOSM0, kStoreAll>}, {kHPOSM1, Gtia_FullStore<kHPOSM1, kStoreAll>},
    {kHPOSM2, Gtia_FullStore<kHPOSM2, kStoreAll>}, {kHPOSM3, Gtia_FullStore<kHPOSM3, kStoreAll>},
    {kSIZEP0, Gtia_FullStore<kSIZEP0, kStoreAll>}, {kSIZEP1, Gtia_FullStore<kSIZEP1, kStoreAll>},
    {kSIZEP2, Gtia_FullStore<kSIZEP2, kStoreAll>}, {kSIZEP3, Gtia_FullStore<kSIZEP3, kStoreAll>},
    {kSIZEM,  Gtia_FullStore<kSIZEM,  kStoreAll>}, {kGRAFP0, Gtia_FullShape<kGRAFP0>},
    {kGRAFP1, Gtia_FullShape<kGRAFP1>}, {kGRAFP2, Gtia_FullShape<kGRAFP2>},
    {kGRAFP3, Gtia_FullShape<kGRAFP3>}, {kGRAFM,  Gtia_FullShape<kGRAFM>},
    {kCOLPM0, Gtia_FullStore<kCOLPM0, kColourMask>}, {kCOLPM1, Gtia_FullStore<kCOLPM1, kColourMask>},
    {kCOLPM2, Gtia_FullStore<kCOLPM2, kColourMask>}, {kCOLPM3, Gtia_FullStore<kCOLPM3, kColourMask>},
    {kCOLPF0, Gtia_FullStore<kCOLPF0, kColourMask>}, {kCOLPF1, Gtia_FullStore<kCOLPF1, kColourMask>},
    {kCOLPF2, Gtia_FullStore<kCOLPF2, kColourMask>}, {kCOLPF3, Gtia_FullStore<kCOLPF3, kColourMask>},
    {kCOLBK,  Gtia_FullStore<kCOLBK,  kColourMask>}, {kPRIOR,  Gtia_FullStore<kPRIOR,  kStoreAll>},
    {kHITCLR, Gtia_FullHITCLR},
    {kDMACTL, Antic_FullDMACTL},
};
// clang-format on

// The stores that change only what is drawn (every Gtia_FullStore: colours,
// PRIOR, positions and sizes): the fast frame's blocks log them and the
// scan line applies each at its cycle (cpu/6502.h's _6502_SetLoggedWrite).
// A shape write may wake the DMA event: Gtia_LogShapes.
bool Gtia_OnlyDrawn(uint16_t usAddress) {
    return usAddress != kHITCLR && usAddress != kDMACTL &&
           (usAddress < kGRAFP0 || usAddress > kGRAFM);
}

}  // namespace

void Gtia_LogShapes(_6502_Context *pContext, bool bLogged) {
    for (uint32_t lMirror = 0; lMirror < 0x100; lMirror += 0x20)
        for (uint32_t l = kGRAFP0; l <= kGRAFM; l++) {
            const uint16_t usAddress = uint16_t(l + lMirror);
            if (pContext->pAccessTable[usAddress] == pContext->pAccessTable[l])
                _6502_SetLoggedWrite(pContext, usAddress, bLogged);
        }
}

void Gtia_InstallPlayers(_6502_Context *pContext) {
    for (const FullHandler &row : m_aFullHandlerTable) {
        _6502_SetIo(pContext, row.usAddress, row.pAccess);
        if (Gtia_OnlyDrawn(row.usAddress)) _6502_SetLoggedWrite(pContext, row.usAddress);
    }
    AtariState *pAtari = pContext->pAtari;
    pAtari->antic.llPlayerDmaCycle = NextEventCycle(pContext, pAtari->llClock);
    AtariTimedEventUpdate(pContext);
}
