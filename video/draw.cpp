// ANTIC/GTIA playfield renderer, cycle by cycle: the draw functions for blank
// lines and for ANTIC modes 2 to F, each producing every scan line of one
// display-list instruction cycle by cycle while the processor runs in
// between. This is the machine as its rules read, kept as the reference of
// the fast scan line (video/scanline.cpp, m_aDrawModeInfoTable), which
// gives the same picture and timing, and as the traced frame's renderer.
//
// Timing of one scan line (114 cycles, 4 surface pixels per cycle, the first
// pixel of cycle c at pLine + 4c):
//   6 head cycles (nothing written), lLeftCycles of border,
//   lPlayfieldCycles of playfield, lRightCycles of border, then the
//   end-of-line step (VCOUNT, NMIST, 9 cycles taken from the processor).
// Within a cycle the pixels (and any display-memory fetch) come first and the
// machine step second, so a register written by an instruction run in cycle c
// shows from cycle c + 1 on. Every colour register and PRIOR is read again for
// every cycle's pixels; only the character set base of modes 2, 4-7 is
// latched during the first scan line of a mode line.
//
// Cycle stealing (charged to the processor clock at the fetch, before the
// cycle's step): one cycle per screen byte on the first scan line of a mode
// line (every byte in the one-line modes C, E, F), one per character-data
// byte on every scan line of modes 2, 3, 4, 6 and on even line indices of the
// double-height modes 5 and 7.
//
// Memory: screen bytes come from the read side at the memory-scan counter,
// which wraps inside its 4 KiB block; character data from the read side at
// base + code * 8 + row, wrapped to 16 bits so that no fetch leaves the
// 64 KiB image. Registers come from the write side (values last written).
//
// The players and missiles are not drawn and no collision is detected. The
// full machine (-x) uses the same functions built with kFull: every pixel's
// playfield class goes beside it into AtariState::pPlayfieldClass
// (chips/players.h), for the player/missile composition, and the character
// modes follow CHACTL (bit 0 blank and bit 1 inverse for codes with bit 7 in
// modes 2 and 3, bit 2 upside down in modes 2-7).
//
// Speed: this is the emulator's hot loop. All modes share one skeleton
// (head, borders, line end) templated over the mode and the tracing step;
// per mode line and per scan line values (units per line, row offsets,
// steal counts) are worked out before the cycle loops, and each cycle's four
// pixels are one 32-bit store.
#include <bit>
#include <cstring>

#include "machine/atari_step.h"
#include "video/display_list.h"
#include "video/mode_traits.h"
#include "video/playfield_class.h"

namespace {

constexpr uint32_t kHeadCycles = 6;           // start of every line: no pixels
constexpr uint32_t kBlankBorderCycles = 108;  // a blank line after its head
constexpr uint32_t kPixelsPerCycle = 4;

// Byte j (0 = leftmost pixel) of a cycle's 32-bit pixel word.
constexpr uint32_t PixelShift(uint32_t j) {
    return std::endian::native == std::endian::little ? 8 * j : 8 * (3 - j);
}

// Pixel selectors: byte value 1 in each pixel that a 1 bit covers, 0
// elsewhere, so that (c XOR c') * selector puts c XOR c' into exactly those
// pixels. Nibble: one pixel per bit, most significant bit leftmost.
constexpr struct NibbleSelectors {
    uint32_t a[16];
    constexpr NibbleSelectors() : a{} {
        for (uint32_t n = 0; n < 16; n++)
            for (uint32_t j = 0; j < 4; j++)
                if ((n >> (3 - j)) & 1) a[n] |= 1u << PixelShift(j);
    }
} m_aNibbleSelector;

// 2-bit value: two pixels per bit, the high bit leftmost.
constexpr struct PairSelectors {
    uint32_t a[4];
    constexpr PairSelectors() : a{} {
        for (uint32_t v = 0; v < 4; v++)
            for (uint32_t j = 0; j < 4; j++)
                if ((v >> (1 - j / 2)) & 1) a[v] |= 1u << PixelShift(j);
    }
} m_aPairSelector;

constexpr uint32_t kFirstPair = m_aPairSelector.a[2];
constexpr uint32_t kSecondPair = m_aPairSelector.a[1];

// 2-bit pixel value -> colour register, modes 4, 5 (characters without bit 7)
// and the map modes 8, A, D, E.
constexpr uint16_t m_aAnticMode4Table[4] = {
    kCOLBK,   // 0
    kCOLPF0,  // 1
    kCOLPF1,  // 2
    kCOLPF2,  // 3
};
// The same for characters with bit 7 set in modes 4 and 5.
constexpr uint16_t m_aAnticMode4InvertedTable[4] = {
    kCOLBK,   // 0
    kCOLPF0,  // 1
    kCOLPF1,  // 2
    kCOLPF3,  // 3
};
// Screen-byte bits 7-6 -> foreground register of a mode 6/7 character.
constexpr uint16_t m_aAnticMode6Table[4] = {
    kCOLPF0,  // 0
    kCOLPF1,  // 1
    kCOLPF2,  // 2
    kCOLPF3,  // 3
};
// Nibble -> colour register of the 9-colour GTIA mode (PRIOR bits 7-6 = 10).
constexpr uint16_t m_aGtiaMode10ColorTable[16] = {
    kCOLPM0, kCOLPM1, kCOLPM2, kCOLPM3,  // 0-3
    kCOLPF0, kCOLPF1, kCOLPF2, kCOLPF3,  // 4-7
    kCOLBK,  kCOLBK,  kCOLBK,  kCOLBK,   // 8-B
    kCOLPF0, kCOLPF1, kCOLPF2, kCOLPF3,  // C-F
};

inline __attribute__((always_inline)) uint32_t Replicate(uint32_t c) {
    return (c & 0xFF) * 0x01010101u;
}

// Colour cOff in every pixel, cOn in the pixels of the selector.
inline __attribute__((always_inline)) uint32_t Blend(uint32_t cOff, uint32_t cOn,
                                                     uint32_t lSelector) {
    return Replicate(cOff) ^ (((cOff ^ cOn) & 0xFF) * lSelector);
}

// Two 2-pixel halves: a on the left, b on the right.
inline __attribute__((always_inline)) uint32_t Pairs(uint32_t a, uint32_t b) {
    return (a & 0xFF) * kFirstPair + (b & 0xFF) * kSecondPair;
}

// A cycle's 4 pixels as one 32-bit store. The pixel word type is not a
// character type, so the compiler knows the store leaves the clocks alone and
// can keep them in registers between steps; it may be unaligned (odd HSCROL
// moves a line by 2 bytes).
typedef uint32_t __attribute__((aligned(1))) AtariPixelWord;

inline __attribute__((always_inline)) void Put(uint8_t *p, uint32_t lPixels) {
    *reinterpret_cast<AtariPixelWord *>(p) = lPixels;
}

// Memory-scan counter (kScanBlockMask, kScanOffsetMask): the low 12 bits
// count, the upper 4 stay, so a mode line never leaves its 4 KiB block ($1FFF
// is followed by $1000).

// The last register values seen by a draw call and the pixel words they
// give. Each cycle still reads its registers (one wide load) and compares them
// with the cached ones; only a change costs the full colour rule. The start
// values are a consistent pair: all registers 0 give all pixels 0.
struct ColourCache {
    uint16_t usBorderKey = 0;  // COLBK and PRIOR, cached while PRIOR < $80
    uint32_t lBorder = 0;
    uint64_t llHiResKey = 0;   // $D016-$D01D, cached while PRIOR < $40
    uint32_t lHiResOff = 0;    // COLPF2 in all 4 pixels
    uint32_t lHiResDelta = 0;  // COLPF2 XOR (a 1 bit's colour): luminance bits only
};

// The registers from lFirst on as one word, for comparison only.
template <typename T>
inline __attribute__((always_inline)) T RegisterWord(const uint8_t *pW, uint16_t usFirst) {
    T x;
    std::memcpy(&x, pW + usFirst, sizeof x);
    return x;
}

// Border colour by PRIOR bits 7-6: COLBK, COLBK, COLPM0, COLBK without its
// luminance.
inline __attribute__((always_inline)) uint32_t BorderPixels(const uint8_t *pW, ColourCache &cache) {
    const uint16_t usKey = RegisterWord<uint16_t>(pW, kCOLBK);  // COLBK, PRIOR
    if (usKey == cache.usBorderKey) [[likely]]
        return cache.lBorder;
    const uint32_t cPrior = pW[kPRIOR];
    if (cPrior < 0x80) {
        cache.usBorderKey = usKey;
        cache.lBorder = Replicate(pW[kCOLBK]);
        return cache.lBorder;
    }
    return Replicate(cPrior < 0xC0 ? pW[kCOLPM0] : pW[kCOLBK] & 0xF0);
}

// Hi-res colour rule with the GTIA modes (modes 2, 3 and F): one nibble n of
// the data byte in the cycle's 4 pixels, PRIOR read for this cycle.
inline __attribute__((always_inline)) uint32_t HiResPixels(const uint8_t *pW, uint32_t n,
                                                           ColourCache &cache) {
    const uint64_t llKey = RegisterWord<uint64_t>(pW, kCOLPF0);  // COLPF0 ... PRIOR and 2 more
    if (llKey != cache.llHiResKey) [[unlikely]] {
        const uint32_t cPrior = pW[kPRIOR];
        if (cPrior >= 0x40) {
            if (cPrior < 0x80) return Replicate(n | pW[kCOLBK]);                  // 16 luminances
            if (cPrior < 0xC0) return Replicate(pW[m_aGtiaMode10ColorTable[n]]);  // 9 colours
            // 16 hues on the background luminance; 0 is the bare background hue
            return Replicate(n ? (n << 4) | pW[kCOLBK] : pW[kCOLBK] & 0xF0);
        }
        // 1 bit: COLPF2 hue with COLPF1 luminance; 0 bit: COLPF2. The two
        // differ only in the luminance bits.
        const uint32_t c2 = pW[kCOLPF2];
        cache.llHiResKey = llKey;
        cache.lHiResOff = Replicate(c2);
        cache.lHiResDelta = (c2 ^ pW[kCOLPF1]) & 0x0F;
    }
    return cache.lHiResOff ^ (cache.lHiResDelta * m_aNibbleSelector.a[n]);
}

// What one scan line of a mode line needs beyond the registers: the row
// offsets into the character data and the character-data steal.
struct LineSetup {
    uint32_t lRowOffset;  // modes 2, 4-7: row within the character
    uint32_t aOffset[2];  // mode 3: row offset for codes below $60 / from $60
    uint8_t aMask[2];     // mode 3: $FF where the row is shown, 0 for a blank row
    uint32_t lCharSteal;  // character-data cycles per character, later lines
};

// bReflect: the full machine's CHACTL bit 2, read as each scan line's
// playfield begins (after the left border), TODO(verify): when ANTIC takes
// it (video/playfield_class.h).
template <int kMode>
inline LineSetup MakeLineSetup(uint32_t lRow, uint32_t lIndex, bool bReflect = false) {
    LineSetup line{};
    line.lRowOffset = ModeTraits<kMode>::kDoubleHeight ? lRow >> 1 : lRow;
    if (bReflect) line.lRowOffset = Atari_ReflectRow(line.lRowOffset);
    if constexpr (kMode == 3) {
        // Descenders: codes $60-$7F are blank in rows 0-1 and show their data
        // rows 0-1 again in rows 8-9; other codes are blank from row 8 on. A
        // blank row still reads (and is charged for) a byte, which the mask
        // then clears; reading memory has no side effect.
        line.aOffset[0] = lRow;
        line.aMask[0] = lRow < 8 ? 0xFF : 0x00;
        line.aOffset[1] = lRow >= 8 ? lRow - 8 : lRow;
        line.aMask[1] = lRow >= 2 ? 0xFF : 0x00;
        if (bReflect) {
            line.aOffset[0] = Atari_ReflectRow(line.aOffset[0]);
            line.aOffset[1] = Atari_ReflectRow(line.aOffset[1]);
        }
    }
    if constexpr (ModeTraits<kMode>::kCharacter)
        line.lCharSteal = ModeTraits<kMode>::kDoubleHeight ? ((lIndex & 1) ? 0 : 1) : 1;
    return line;
}

// The 4 pixels of cycle k of a playfield unit whose data byte is d.
// pTable: the 2-bit value table of the character (modes 4, 5); usReg: the
// foreground register of the character (modes 6, 7).
template <int kMode>
inline __attribute__((always_inline)) uint32_t UnitPixels(const uint8_t *pW, ColourCache &cache,
                                                          uint32_t d, const uint16_t *pTable,
                                                          uint32_t usReg, uint32_t k) {
    if constexpr (kMode == 2 || kMode == 3 || kMode == 0xF) {
        return HiResPixels(pW, k == 0 ? d >> 4 : d & 0x0F, cache);
    } else if constexpr (kMode == 4 || kMode == 5) {
        uint32_t v1 = (d >> (6 - 4 * k)) & 3, v2 = (d >> (4 - 4 * k)) & 3;
        return Pairs(pW[pTable[v1]], pW[pTable[v2]]);
    } else if constexpr (kMode == 6 || kMode == 7) {
        return Blend(pW[kCOLBK], pW[usReg], m_aPairSelector.a[(d >> (6 - 2 * k)) & 3]);
    } else if constexpr (kMode == 8) {
        return Replicate(pW[m_aAnticMode4Table[(d >> (6 - 2 * (k / 2))) & 3]]);
    } else if constexpr (kMode == 9) {
        return Replicate(pW[((d >> (7 - k)) & 1) ? kCOLPF0 : kCOLBK]);
    } else if constexpr (kMode == 0xA) {
        return Replicate(pW[m_aAnticMode4Table[(d >> (6 - 2 * k)) & 3]]);
    } else if constexpr (kMode == 0xB || kMode == 0xC) {
        return Blend(pW[kCOLBK], pW[kCOLPF0], m_aPairSelector.a[(d >> (6 - 2 * k)) & 3]);
    } else {  // D, E
        return Pairs(pW[m_aAnticMode4Table[(d >> (6 - 4 * k)) & 3]],
                     pW[m_aAnticMode4Table[(d >> (4 - 4 * k)) & 3]]);
    }
}

// The full machine's class store beside a pixel store: lClassDelta is the
// distance from the surface to the class buffer.
template <bool kFull>
inline __attribute__((always_inline)) void PutClass(uint8_t *p, ptrdiff_t lClassDelta,
                                                    uint32_t lClasses) {
    if constexpr (kFull) Put(p + lClassDelta, lClasses);
}

template <bool kFull>
inline ptrdiff_t ClassDelta(AtariState *pAtari) {
    if constexpr (!kFull) return 0;
    return pAtari->gtia.pPlayfieldClass - pAtari->frame.pPixels;
}

template <bool kTrace>
inline __attribute__((always_inline)) uint8_t *Head(_6502_Context *pContext, AtariState *pAtari,
                                                    uint8_t *p) {
    for (uint32_t c = 0; c < kHeadCycles; c++) Atari_StepCycle<kTrace>(pContext, pAtari);
    return p + kHeadCycles * kPixelsPerCycle;
}

template <bool kTrace, bool kFull>
inline __attribute__((always_inline)) uint8_t *Border(_6502_Context *pContext, AtariState *pAtari,
                                                      const uint8_t *pW, ColourCache &cache,
                                                      uint8_t *p, uint32_t lCycles,
                                                      ptrdiff_t lClassDelta) {
    for (uint32_t c = 0; c < lCycles; c++) {
        Put(p, BorderPixels(pW, cache));
        PutClass<kFull>(p, lClassDelta, kClassBackground);
        p += kPixelsPerCycle;
        Atari_StepCycle<kTrace>(pContext, pAtari);
    }
    return p;
}

// The playfield of one scan line, its screen bytes read from the 4 KiB block
// at pBlock from lOffset on. kFirstLine: the first line of the call, which
// steals the screen-byte cycles and (modes 2, 4-7) latches the character set
// base into lBase.
template <int kMode, bool kTrace, bool kFull, bool kFirstLine>
inline __attribute__((always_inline)) uint8_t *Playfield(
    _6502_Context *pContext, AtariState *pAtari, const uint8_t *pM, const uint8_t *pW,
    ColourCache &cache, uint8_t *p, uint32_t lUnits, const uint8_t *pBlock, uint32_t lOffset,
    const LineSetup &line, uint32_t &lBase, ptrdiff_t lClassDelta) {
    using T = ModeTraits<kMode>;
    for (uint32_t u = 0; u < lUnits; u++) {
        uint32_t s = pBlock[lOffset];
        lOffset = (lOffset + 1) & kScanOffsetMask;
        uint32_t lSteal = kFirstLine ? 1 : 0;
        uint32_t d = s;
        const uint16_t *pTable = m_aAnticMode4Table;
        uint32_t usReg = 0;
        if constexpr (T::kCharacter) {
            uint32_t lCharBase;
            if constexpr (!T::kLatchedBase || kFirstLine) {
                lCharBase = uint32_t(pW[kCHBASE] & T::kBaseMask) << 8;
                if constexpr (T::kLatchedBase) lBase = lCharBase;
            } else {
                lCharBase = lBase;
            }
            uint32_t lCode = s & T::kCodeMask;
            if constexpr (kMode == 3) {
                uint32_t h = lCode >= 0x60;
                d = pM[(lCharBase + lCode * 8 + line.aOffset[h]) & 0xFFFF] & line.aMask[h];
            } else {
                d = pM[(lCharBase + lCode * 8 + line.lRowOffset) & 0xFFFF];
            }
            if constexpr (T::kInverse && !kFull) {
                d ^= uint32_t(int32_t(s << 24) >> 31) & 0xFF;  // bit 7: inverse
            } else if constexpr (T::kInverse) {
                d = Atari_ChactlData(pW[kCHACTL], d, s);  // CHACTL, read at each character
            }
            if constexpr (kMode == 4 || kMode == 5)
                pTable = (s & 0x80) ? m_aAnticMode4InvertedTable : m_aAnticMode4Table;
            if constexpr (kMode == 6 || kMode == 7) usReg = m_aAnticMode6Table[s >> 6];
            lSteal += kFirstLine ? 1 : line.lCharSteal;
        }
        pContext->llCycle += lSteal;
#pragma GCC unroll 8
        for (uint32_t k = 0; k < T::kCyclesPerUnit; k++) {
            Put(p, UnitPixels<kMode>(pW, cache, d, pTable, usReg, k));
            PutClass<kFull>(p, lClassDelta, Atari_UnitClasses<kMode>(pW[kPRIOR], d, s, k));
            p += kPixelsPerCycle;
            Atari_StepCycle<kTrace>(pContext, pAtari);
        }
    }
    return p;
}

// Every scan line of one display-list instruction in mode kMode.
template <int kMode, bool kTrace, bool kFull = false>
void DrawMode(_6502_Context *pContext, uint8_t *pLine, uint32_t lLines, uint32_t lRow,
              uint32_t lLeftCycles, uint32_t lPlayfieldCycles, uint32_t lRightCycles) {
    using T = ModeTraits<kMode>;
    AtariState *pAtari = pContext->pAtari;
    const ptrdiff_t lClassDelta = ClassDelta<kFull>(pAtari);
    const uint8_t *pM = pContext->pMemory;
    const uint8_t *pW = pContext->pWriteShadow;
    if constexpr (T::kOneLine) lLines = 1;
    // Every line reads the same screen bytes from the call's start address.
    const uint16_t usStart = pAtari->usScanAddress;
    const uint8_t *pBlock = pM + (usStart & kScanBlockMask);
    const uint32_t lOffset = usStart & kScanOffsetMask;
    const uint32_t lUnits = lPlayfieldCycles / T::kCyclesPerUnit;
    uint32_t lBase = 0;
    ColourCache cache;
    for (uint32_t i = 0; i < lLines; i++, pLine += kSurfaceWidth) {
        uint8_t *p = Head<kTrace>(pContext, pAtari, pLine);
        p = Border<kTrace, kFull>(pContext, pAtari, pW, cache, p, lLeftCycles, lClassDelta);
        const LineSetup line = MakeLineSetup<kMode>(
            lRow + i, i, kFull && T::kCharacter && (pW[kCHACTL] & kChactlReflect));
        if (i == 0) {
            p = Playfield<kMode, kTrace, kFull, true>(pContext, pAtari, pM, pW, cache, p, lUnits,
                                                      pBlock, lOffset, line, lBase, lClassDelta);
            // The first line moves the counter past the line's bytes. Nothing
            // reads it while the call runs, so it is stored once here rather
            // than fetch by fetch.
            pAtari->usScanAddress =
                uint16_t((usStart & kScanBlockMask) | ((lOffset + lUnits) & kScanOffsetMask));
        } else {
            p = Playfield<kMode, kTrace, kFull, false>(pContext, pAtari, pM, pW, cache, p, lUnits,
                                                       pBlock, lOffset, line, lBase, lClassDelta);
        }
        Border<kTrace, kFull>(pContext, pAtari, pW, cache, p, lRightCycles, lClassDelta);
        Atari_EndScanline(pContext, pAtari);
    }
}

template <bool kTrace, bool kFull = false>
void DrawBlank(_6502_Context *pContext, uint8_t *pLine, uint32_t lLines, uint32_t, uint32_t,
               uint32_t, uint32_t) {
    AtariState *pAtari = pContext->pAtari;
    const uint8_t *pW = pContext->pWriteShadow;
    const ptrdiff_t lClassDelta = ClassDelta<kFull>(pAtari);
    ColourCache cache;
    for (uint32_t i = 0; i < lLines; i++, pLine += kSurfaceWidth) {
        uint8_t *p = Head<kTrace>(pContext, pAtari, pLine);
        Border<kTrace, kFull>(pContext, pAtari, pW, cache, p, kBlankBorderCycles, lClassDelta);
        Atari_EndScanline(pContext, pAtari);
    }
}

// The draw functions of each mode, cycle by cycle: the reference that the
// fast draw functions of video/scanline.cpp are proved against.
template <bool kTrace, bool kFull>
struct PickCycleByCycle {
    template <int kMode>
    static constexpr AtariDrawFunction Draw() {
        if constexpr (ModeTraits<kMode>::kBlank) {
            return DrawBlank<kTrace, kFull>;
        } else {
            return DrawMode<kMode, kTrace, kFull>;
        }
    }
};

}  // namespace

constinit const std::array<AtariDrawModeInfo, 16> m_aDrawModeInfoTableCycleByCycle =
    ModeTraits_Table<PickCycleByCycle<false, false>>();
// The same functions built with the tracing step.
constinit const std::array<AtariDrawModeInfo, 16> m_aDrawModeInfoTableTraced =
    ModeTraits_Table<PickCycleByCycle<true, false>>();
// The full machine's: the same functions built with kFull, plain and traced.
constinit const std::array<AtariDrawModeInfo, 16> m_aDrawModeInfoTableCycleByCycleFull =
    ModeTraits_Table<PickCycleByCycle<false, true>>();
constinit const std::array<AtariDrawModeInfo, 16> m_aDrawModeInfoTableTracedFull =
    ModeTraits_Table<PickCycleByCycle<true, true>>();
