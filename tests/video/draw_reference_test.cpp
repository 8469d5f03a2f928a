// The optimised draw functions against a plain reference renderer written
// straight from the display rules: per cycle, read the registers, work out
// the 4 pixels, then step the machine. Both run from the same machine state
// over randomised display memory, character sets, widths, scroll rows and a
// small 6502 program that keeps writing colour, PRIOR and CHBASE registers at
// varying cycles; the surface bytes, clocks, counters, processor state and
// memory must come out identical.
#include <gtest/gtest.h>

#include <cstring>
#include <random>
#include <vector>

#include "chips/registers.h"
#include "machine/atari_step.h"
#include "support/machine_fixture.h"

namespace {

// ---------------------------------------------------------------------------
// Reference renderer: one cycle at a time, every rule spelled out.

uint8_t Reg(_6502_Context *pContext, uint16_t usAddress) {
    // Register writes are kept in pWriteShadow, while pMemory holds what the processor reads back
    // at the same address, so the drawing rules have to look here.
    return pContext->pWriteShadow[usAddress];
}

// Playfield cycles covered by one fetched byte, at 4 pixels a cycle: a mode 2 byte spans 2 cycles
// or 8 pixels, a mode 8 byte 8 cycles or 32 pixels. The playfield widths used here, 64, 80 and 96,
// divide evenly by 2, 4 and 8, so no line ends part way through a byte.
uint32_t RefCyclesPerByte(int lMode) {
    switch (lMode) {
    case 6:
    case 7:
    case 0xA:
    case 0xB:
    case 0xC: return 4;
    case 8:
    case 9: return 8;
    default: return 2;
    }
}

// The low 12 bits count and the top 4 stay, so the address wraps inside its 4 KiB block: $3FFF is
// followed by $3000, not $4000.
uint16_t RefNextScan(uint16_t us) { return uint16_t((us & 0xF000) | ((us + 1) & 0x0FFF)); }

void RefFill(uint8_t *px, uint8_t c) { px[0] = px[1] = px[2] = px[3] = c; }

// The top two bits of PRIOR choose the border rule. For values 1 to 3 the result equals what
// RefHiRes gives for a nibble of 0; for value 0 it differs, since an unlit hi-res pixel shows
// COLPF2 and the border COLBK.
void RefBorder(_6502_Context *pContext, uint8_t *px) {
    switch (Reg(pContext, kPRIOR) >> 6) {
    case 2: RefFill(px, Reg(pContext, kCOLPM0)); break;
    case 3: RefFill(px, Reg(pContext, kCOLBK) & 0xF0); break;
    default: RefFill(px, Reg(pContext, kCOLBK)); break;
    }
}

// Turns one nibble, the data of a single cycle, into 4 pixels. With the top PRIOR bits 0 each bit
// is a pixel; otherwise the whole nibble picks one colour for all four.
void RefHiRes(_6502_Context *pContext, uint8_t n, uint8_t *px) {
    static const uint16_t aGtia10[16] = {kCOLPM0, kCOLPM1, kCOLPM2, kCOLPM3, kCOLPF0, kCOLPF1,
                                         kCOLPF2, kCOLPF3, kCOLBK,  kCOLBK,  kCOLBK,  kCOLBK,
                                         kCOLPF0, kCOLPF1, kCOLPF2, kCOLPF3};
    uint8_t cBk = Reg(pContext, kCOLBK);
    switch (Reg(pContext, kPRIOR) >> 6) {
    case 0:
        for (int j = 0; j < 4; j++) {
            bool bOn = (n >> (3 - j)) & 1;
            // A lit pixel takes its hue from COLPF2 and only its luminance from COLPF1: with
            // COLPF2 $94 and COLPF1 $0A, lit is $9A and unlit $94.
            px[j] = bOn ? uint8_t((Reg(pContext, kCOLPF2) & 0xF0) | (Reg(pContext, kCOLPF1) & 0x0F))
                        : Reg(pContext, kCOLPF2);
        }
        break;
    case 1: RefFill(px, uint8_t(n | cBk)); break;
    case 2: RefFill(px, Reg(pContext, aGtia10[n])); break;
    // The nibble becomes the hue over the background's bits: n = 5 with COLBK $06 gives $56. For n
    // = 0 the low four bits of COLBK are dropped, as in the border.
    case 3: RefFill(px, n == 0 ? uint8_t(cBk & 0xF0) : uint8_t((n * 16) | cBk)); break;
    }
}

// Maps a two-bit pixel value to its colour register. bInverted changes value 3 alone, from COLPF2
// to COLPF3; the bitmap modes share the table by passing false.
uint16_t RefMode4Register(uint8_t v, bool bInverted) {
    static const uint16_t aNormal[4] = {kCOLBK, kCOLPF0, kCOLPF1, kCOLPF2};
    static const uint16_t aInverted[4] = {kCOLBK, kCOLPF0, kCOLPF1, kCOLPF3};
    return bInverted ? aInverted[v] : aNormal[v];
}

// Draws one mode line and runs the machine through it, 114 cycles a scan line. pLine is where
// cycle 0 of the first line would fall, and the next line starts 456 bytes on. lRow is the
// character row of the first line, above 0 when vertical scrolling cuts off the top. The state
// left in usScanAddress, llCycle and the clock is part of the result the tests compare.
void RefDraw(int lMode, _6502_Context *pContext, uint8_t *pLine, uint32_t lLines, uint32_t lRow,
             uint32_t lLeft, uint32_t lPlayfield, uint32_t lRight) {
    // Border, playfield and border must fill the 108 drawn cycles. Blank modes ignore the widths,
    // so RefFrame may pass zeros for them.
    if (lMode >= 2) {
        EXPECT_EQ(lLeft + lPlayfield + lRight, 108u);
    }
    AtariState *pAtari = pContext->pAtari;
    uint8_t *pM = pContext->pMemory;
    // Modes C, E and F draw a single line whatever lLines says, and fetch straight through
    // usScanAddress.
    bool bOneLine = lMode == 0xC || lMode == 0xE || lMode == 0xF;
    bool bBlank = lMode < 2;
    bool bChar = lMode >= 2 && lMode <= 7;
    if (bOneLine) lLines = 1;
    // usScanAddress moves on during the first line, so the start is kept here for the later lines
    // to read the same bytes again.
    uint16_t usStart = pAtari->usScanAddress;
    uint32_t lLatchedBase = 0;
    for (uint32_t i = 0; i < lLines; i++) {
        uint8_t *pRow = pLine + 456 * i;
        uint16_t usLocal = usStart;
        uint32_t r = lRow + i;
        uint8_t s = 0, d = 0;
        for (uint32_t c = 0; c < 114; c++) {
            uint8_t *px = pRow + 4 * c;
            // Cycles 0 to 5 write no pixels, but the machine still steps through them.
            if (c >= 6) {
                uint32_t x = c - 6;
                if (bBlank || x < lLeft || x >= lLeft + lPlayfield) {
                    RefBorder(pContext, px);
                } else {
                    uint32_t f = x - lLeft;
                    // k is the cycle's place within the current byte. A new byte is fetched at k =
                    // 0, and s and d carry it through the cycles that follow.
                    uint32_t k = f % RefCyclesPerByte(lMode);
                    if (k == 0) {
                        if (bOneLine) {
                            s = pM[pAtari->usScanAddress];
                            pAtari->usScanAddress = RefNextScan(pAtari->usScanAddress);
                            // A fetch takes a cycle away from the processor: moving llCycle ahead
                            // of the clock makes the processor wait that much longer.
                            pContext->llCycle += 1;
                        } else {
                            s = pM[usLocal];
                            usLocal = RefNextScan(usLocal);
                            // The first line alone advances the shared address and pays for the
                            // fetch. Later lines read the bytes again from memory free of charge,
                            // and usScanAddress ends one line's worth of bytes further on, however
                            // many lines are drawn.
                            if (i == 0) {
                                pAtari->usScanAddress = RefNextScan(pAtari->usScanAddress);
                                pContext->llCycle += 1;
                            }
                        }
                        d = s;
                        if (bChar) {
                            // The mask drops the low CHBASE bits so that the set starts on a
                            // boundary: $E3 gives $E000 with $FC in mode 2, and $E200 with $FE in
                            // mode 6.
                            uint32_t lMask = lMode <= 4 ? 0xFC : 0xFE;
                            uint32_t lBase;
                            // Mode 3 looks at CHBASE afresh for each character on each line. The
                            // other character modes look for each character of the first line, so
                            // a store in mid line shows at once there, and the later lines keep
                            // the value seen by that line's last character.
                            if (lMode == 3) {
                                lBase = (Reg(pContext, kCHBASE) & lMask) * 256;
                            } else {
                                if (i == 0) lLatchedBase = (Reg(pContext, kCHBASE) & lMask) * 256;
                                lBase = lLatchedBase;
                            }
                            // Modes 6 and 7 keep 6 bits of code and use the top two as a colour
                            // choice; the others keep 7 bits and use the top one for inversion or
                            // for the colour of value 3.
                            uint32_t lCode = lMode >= 6 ? (s & 0x3F) : (s & 0x7F);
                            if (lMode == 3) {
                                // In mode 3, codes from $60 up sit two rows lower: rows 0 and 1
                                // are blank and rows 8 and 9 show glyph bytes 0 and 1. Codes below
                                // $60 show bytes 0 to 7 and are blank from row 8 on. No read is
                                // done for a blank row, yet the cycle below is charged all the
                                // same.
                                if (lCode < 0x60)
                                    d = r < 8 ? pM[(lBase + lCode * 8 + r) % 65536] : 0;
                                else if (r < 2)
                                    d = 0;
                                else if (r < 8)
                                    d = pM[(lBase + lCode * 8 + r) % 65536];
                                else
                                    d = pM[(lBase + lCode * 8 + (r - 8)) % 65536];
                            } else {
                                // Modes 5 and 7 show each glyph byte on two lines, so row 5 uses
                                // byte 2.
                                uint32_t lCharRow = (lMode == 5 || lMode == 7) ? r / 2 : r;
                                d = pM[(lBase + lCode * 8 + lCharRow) % 65536];
                            }
                            // The inversion comes after the mode 3 blanking, so the blank rows of
                            // an inverted character turn solid: 0 becomes $FF.
                            if ((lMode == 2 || lMode == 3) && (s & 0x80)) d = uint8_t(~d);
                            // Glyph fetches are charged on each line, unlike the character codes,
                            // which are charged on the first. In the double-height modes only the
                            // even lines pay, counted from the start of this call and not from
                            // lRow.
                            if (lMode == 5 || lMode == 7) {
                                if (i % 2 == 0) pContext->llCycle += 1;
                            } else {
                                pContext->llCycle += 1;
                            }
                        }
                    }
                    // Colours are read anew in each cycle, so a register store takes effect part
                    // way through a byte.
                    switch (lMode) {
                    case 2:
                    case 3:
                    // The high nibble is shown in the byte's first cycle and the low nibble in its
                    // second.
                    case 0xF: RefHiRes(pContext, k == 0 ? d >> 4 : d & 0x0F, px); break;
                    case 4:
                    case 5:
                        for (int j = 0; j < 4; j++) {
                            // Four two-bit values per byte, each two pixels wide, highest bits
                            // first: the shifts are 6 and 4 in the first cycle, 2 and 0 in the
                            // second.
                            uint8_t v = (d >> (6 - 4 * k - 2 * (j / 2))) & 3;
                            px[j] = Reg(pContext, RefMode4Register(v, s & 0x80));
                        }
                        break;
                    case 6:
                    case 7:
                        for (int j = 0; j < 4; j++) {
                            bool bOn = (d >> (7 - 2 * k - j / 2)) & 1;
                            // The top two bits of the character code count up from COLPF0, which
                            // relies on the four playfield registers lying side by side: code $C1
                            // draws character 1 in COLPF3.
                            px[j] = bOn ? Reg(pContext, uint16_t(kCOLPF0 + (s >> 6)))
                                        : Reg(pContext, kCOLBK);
                        }
                        break;
                    case 8:
                        // Each two-bit value lasts two cycles, or 8 pixels: at k = 5, k / 2 is 2
                        // and the shift is 2, the third value of the byte.
                        RefFill(px, Reg(pContext,
                                        RefMode4Register((d >> (6 - 2 * (k / 2))) & 3, false)));
                        break;
                    case 9:
                        // One bit a cycle, so each bit is 4 pixels wide.
                        RefFill(px, ((d >> (7 - k)) & 1) ? Reg(pContext, kCOLPF0)
                                                         : Reg(pContext, kCOLBK));
                        break;
                    case 0xA:
                        RefFill(px, Reg(pContext, RefMode4Register((d >> (6 - 2 * k)) & 3, false)));
                        break;
                    case 0xB:
                    case 0xC:
                        // Two bits a cycle, each two pixels wide: k = 1 shows bits 5 and 4.
                        for (int j = 0; j < 4; j++) {
                            bool bOn = (d >> (7 - 2 * k - j / 2)) & 1;
                            px[j] = bOn ? Reg(pContext, kCOLPF0) : Reg(pContext, kCOLBK);
                        }
                        break;
                    case 0xD:
                    case 0xE:
                        for (int j = 0; j < 4; j++) {
                            uint8_t v = (d >> (6 - 4 * k - 2 * (j / 2))) & 3;
                            px[j] = Reg(pContext, RefMode4Register(v, false));
                        }
                        break;
                    }
                }
            }
            // The step follows the pixels, so a store made by the processor in this cycle is first
            // seen in the next one. Stepping first would shift each colour change 4 pixels to the
            // left.
            Atari_StepCycle<false>(pContext, pAtari);
        }
        Atari_EndScanline(pContext, pAtari);
    }
}

// ---------------------------------------------------------------------------
// Machine snapshots, so that both renderers start from the same state.

struct Snapshot {
    // The pointers inside these two copies still lead to the live machine. The bytes behind
    // pMemory and pWriteShadow are what the vectors hold; the surface pixels are not part of a
    // snapshot.
    _6502_Context context;
    AtariState atari;
    std::vector<uint8_t> aMemory, aShadow;
};

// Takes a deep copy of both 64 KiB arrays, so the machine can run on without changing the
// snapshot.
Snapshot Save(_6502_Context *pContext) {
    Snapshot snap{*pContext, *pContext->pAtari, {}, {}};
    snap.aMemory.assign(pContext->pMemory, pContext->pMemory + 65536);
    snap.aShadow.assign(pContext->pWriteShadow, pContext->pWriteShadow + 65536);
    return snap;
}

void Restore(_6502_Context *pContext, const Snapshot &snap) {
    // The live pointers are set aside before the structure is overwritten and put back after it,
    // so the bytes are copied into the buffers the machine is using now. Entries of the access
    // table are not saved or restored.
    uint8_t *pMemory = pContext->pMemory, *pShadow = pContext->pWriteShadow;
    _6502_AccessFunction *pTable = pContext->pAccessTable;
    AtariState *pAtari = pContext->pAtari;
    *pContext = snap.context;
    pContext->pMemory = pMemory;
    pContext->pWriteShadow = pShadow;
    pContext->pAccessTable = pTable;
    pContext->pAtari = pAtari;
    *pAtari = snap.atari;
    std::memcpy(pMemory, snap.aMemory.data(), 65536);
    std::memcpy(pShadow, snap.aShadow.data(), 65536);
}

// Stores the byte unchanged on the write side (odd colour values included, so
// that every bit of a register reaches the renderer).
uint8_t *RawRegister(_6502_Context *pContext, uint8_t *pValue) {
    // A null pValue stands for a read: nothing is stored, and the caller gets the read side of the
    // address.
    if (pValue) pContext->pWriteShadow[pContext->usAddress] = *pValue;
    return &pContext->pMemory[pContext->usAddress];
}

// Register writer, in RAM at $0400: for X = 0, 1, ...: wait Y = $0900,X
// loop rounds, then store $0800,X at the address ($0700,X : $0600,X).
// clang-format off
const uint8_t kWriterProgram[] = {
    0xA2, 0x00,              // 0400 LDX #0
    0xBD, 0x00, 0x06,        // 0402 LDA $0600,X
    0x85, 0xF0,              // 0405 STA $F0
    0xBD, 0x00, 0x07,        // 0407 LDA $0700,X
    0x85, 0xF1,              // 040A STA $F1
    0xBC, 0x00, 0x09,        // 040C LDY $0900,X
    0x88,                    // 040F DEY
    0xD0, 0xFD,              // 0410 BNE $040F
    0xBD, 0x00, 0x08,        // 0412 LDA $0800,X
    0xA0, 0x00,              // 0415 LDY #0
    0x91, 0xF0,              // 0417 STA ($F0),Y
    0xE8,                    // 0419 INX
    0x4C, 0x02, 0x04,        // 041A JMP $0402
};
// clang-format on

// Random memory from $1000 to $BFFF, then the writer and its tables: 256
// writes, each of a random value to one of the targets after a random wait
// (1 in 4 waits is drawn from lLongWaits rounds, the others from lWaits).
template <size_t kTargets>
void LoadWriter(uint8_t *pM, std::mt19937 &rng, const uint16_t (&aTargets)[kTargets],
                uint32_t lLongWaits, uint32_t lWaits) {
    auto Random = [&](uint32_t n) { return uint32_t(rng() % n); };
    // This fill covers the $2000 block too, so a display list has to be written after LoadWriter,
    // not before.
    for (uint32_t a = 0x1000; a < 0xC000; a++) pM[a] = uint8_t(rng());
    std::memcpy(pM + 0x0400, kWriterProgram, sizeof kWriterProgram);
    // X is an 8-bit register, so after 256 stores the program starts over with the first entry and
    // keeps writing for as long as the processor runs.
    for (int x = 0; x < 256; x++) {
        uint16_t usTarget = aTargets[Random(kTargets)];
        // The target is split into the two bytes that the program copies to $F0 and $F1 for its
        // indirect store.
        pM[0x0600 + x] = uint8_t(usTarget);
        pM[0x0700 + x] = uint8_t(usTarget >> 8);
        pM[0x0800 + x] = uint8_t(rng());
        // The wait is at least 1 because the loop counts down before it tests: a 0 would wrap to
        // 255 and give 256 rounds.
        pM[0x0900 + x] = uint8_t(1 + Random(Random(4) == 0 ? lLongWaits : lWaits));
    }
}

// A line's split in cycles, with lShift the extra pixels added to the destination for an odd
// HSCROL.
struct Width {
    uint32_t lLeft, lPlayfield, lRight, lShift;
};

// Every width the frame driver can hand over: narrow / normal / wide, plain
// and with each HSCROL value.
std::vector<Width> AllWidths() {
    // The three plain widths; left, playfield and right add up to 108 in each, for example 18 + 64
    // + 26.
    std::vector<Width> a = {{18, 64, 26, 0}, {10, 80, 18, 0}, {2, 96, 10, 0}};
    for (uint32_t h = 0; h < 16; h++) {
        // One HSCROL step is half a cycle, or 2 pixels. The halved sum gives the whole cycles and
        // the lowest bit the remaining 2 pixels: for h = 5, lNormal is 4 and the shift 2, which is
        // 18 pixels, against 16 for h = 4. A scrolled line also fetches the next wider playfield,
        // 80 or 96.
        uint32_t lNarrow = (h + 20) >> 1, lNormal = (h + 4) >> 1;
        a.push_back({lNarrow, 80, 28 - lNarrow, 2 * (h & 1)});
        a.push_back({lNormal, 96, 12 - lNormal, 2 * (h & 1)});
    }
    return a;
}

class DrawReferenceTest : public korvex_test::MachineTest {};

TEST_F(DrawReferenceTest, OptimisedDrawMatchesReferenceCycleByCycle) {
    Boot();
    _6502_Context *pContext = Context();
    // The raw handler replaces the machine's own for the colour registers and PRIOR, which are
    // taken as one unbroken address range; CHBASE lies outside it.
    for (uint16_t a = kCOLPM0; a <= kPRIOR; a++) _6502_SetIo(pContext, a, RawRegister);
    _6502_SetIo(pContext, kCHBASE, RawRegister);

    // PRIOR and CHBASE appear twice, so they are hit twice as often as a colour. $0500 is plain
    // RAM outside the program and its tables, which gives stores that touch no register.
    static const uint16_t aTargets[] = {kCOLPM0, kCOLPM1, kCOLPM2, kCOLPM3, kCOLPF0,
                                        kCOLPF1, kCOLPF2, kCOLPF3, kCOLBK,  kPRIOR,
                                        kPRIOR,  kCHBASE, kCHBASE, 0x0500};
    static const uint8_t aLinesPerMode[16] = {8, 8, 8, 10, 8, 16, 8, 16, 8, 4, 4, 2, 1, 2, 1, 1};
    const std::vector<Width> aWidths = AllWidths();
    // A fixed seed repeats the same cases on each run, so the case number in a failure trace is
    // enough to find it again.
    std::mt19937 rng(20261222);
    auto Random = [&](uint32_t n) { return uint32_t(rng() % n); };

    // The longest draw is 16 lines, so the spare rows catch anything written past the end.
    constexpr uint32_t kRows = 20;
    std::vector<uint8_t> aSurfaceA(kRows * kSurfaceWidth), aSurfaceB(kRows * kSurfaceWidth);

    int lCasesWithWrites = 0;
    for (int lCase = 0; lCase < 600; lCase++) {
        // The first 32 cases go through the 16 modes twice; after that the mode is random.
        const int lMode = lCase < 32 ? lCase % 16 : int(Random(16));
        const Width w = aWidths[Random(uint32_t(aWidths.size()))];
        const uint32_t lFull = aLinesPerMode[lMode];
        // From 1 line up to the full height. Modes C to F can get up to 3 more, which checks that
        // C, E and F still draw one line when asked for several.
        const uint32_t lLines = 1 + Random(lFull + (lMode >= 0xC ? 3 : 0));
        // Two thirds of the cases start at row 0, the rest at a random row from 0 to 15 as under
        // vertical scrolling.
        const uint32_t lRow = Random(3) == 0 ? Random(16) : 0;
        SCOPED_TRACE(testing::Message() << "case " << lCase << " mode " << lMode << " lines "
                                        << lLines << " row " << lRow << " left " << w.lLeft
                                        << " playfield " << w.lPlayfield << " shift " << w.lShift);

        // Random memory outside the writer's code, tables and zero page.
        uint8_t *pM = pContext->pMemory;
        LoadWriter(pM, rng, aTargets, 40, 6);
        uint8_t *pW = pContext->pWriteShadow;
        for (uint16_t a = kCOLPM0; a <= kCOLBK; a++) pW[a] = uint8_t(rng());
        pW[kPRIOR] = uint8_t(rng());
        pW[kCHBASE] = uint8_t(rng());
        pContext->usPC = 0x0400;
        // Interrupts are masked so that the writer is not diverted from its loop.
        pContext->cI = 1;
        pContext->llStallCycle = 0;
        pContext->pAtari->usScanAddress = uint16_t(rng());
        pContext->pAtari->lScanline = 8 + Random(200);
        // Processor anywhere from a little ahead of to level with the clock.
        pContext->llCycle = pContext->pAtari->llClock + Random(8);

        // Both surfaces begin with the same noise, so a pixel that one renderer skips, or writes
        // where the other does not, shows up as a difference.
        for (auto &c : aSurfaceA) c = uint8_t(rng());
        aSurfaceB = aSurfaceA;
        // Taken after the whole setup, since the reference run starts from this state.
        const Snapshot before = Save(pContext);

        // lShift goes into the destination pointer; the draw function itself is given whole
        // cycles.
        m_aDrawModeInfoTable[lMode].pDraw(pContext, aSurfaceA.data() + kFirstCyclePixel + w.lShift,
                                          lLines, lRow, w.lLeft, w.lPlayfield, w.lRight);
        const Snapshot optimised = Save(pContext);

        // The first run has moved the clock, the processor and memory, so they are put back before
        // the reference draws into its own surface.
        Restore(pContext, before);
        RefDraw(lMode, pContext, aSurfaceB.data() + kFirstCyclePixel + w.lShift, lLines, lRow,
                w.lLeft, w.lPlayfield, w.lRight);
        const Snapshot reference = Save(pContext);

        for (size_t i = 0; i < aSurfaceA.size(); i++)
            ASSERT_EQ(aSurfaceA[i], aSurfaceB[i])
                << "surface byte row " << i / kSurfaceWidth << " x " << i % kSurfaceWidth;
        ASSERT_EQ(optimised.atari.llClock, reference.atari.llClock);
        ASSERT_EQ(optimised.context.llCycle, reference.context.llCycle);
        ASSERT_EQ(optimised.atari.lScanline, reference.atari.lScanline);
        ASSERT_EQ(optimised.atari.usScanAddress, reference.atari.usScanAddress);
        ASSERT_EQ(optimised.context.usPC, reference.context.usPC);
        ASSERT_EQ(optimised.context.cA, reference.context.cA);
        ASSERT_EQ(optimised.context.cX, reference.context.cX);
        ASSERT_TRUE(optimised.aMemory == reference.aMemory);
        ASSERT_TRUE(optimised.aShadow == reference.aShadow);
        const bool bOneLine = lMode == 0xC || lMode == 0xE || lMode == 0xF;
        // Checks the reference against the plain count as well, so that the two cannot agree on a
        // wrong length: 8 lines of mode 2 take 912 cycles.
        ASSERT_EQ(reference.atari.llClock, before.atari.llClock + 114 * (bOneLine ? 1 : lLines));
        if (reference.aShadow != before.aShadow) lCasesWithWrites++;
    }
    // The writer really ran inside the draw calls.
    EXPECT_GT(lCasesWithWrites, 500);
}

// ---------------------------------------------------------------------------
// Reference frame: the display-list walk written out plainly, drawing with
// the reference renderer into pPixels (456 x 312).

uint8_t RefFetch(_6502_Context *pContext) {
    AtariState *pAtari = pContext->pAtari;
    uint16_t us = pAtari->usDisplayListAddress;
    // The display-list counter wraps inside 1 KiB: $23FF is followed by $2000. Operand bytes come
    // through here as well, so they wrap and cost a cycle in the same way.
    pAtari->usDisplayListAddress = uint16_t((us & 0xFC00) | ((us + 1) & 0x03FF));
    pContext->llCycle += 1;
    return pContext->pMemory[us];
}

// Runs the machine for one scan line without drawing, for the lines above and below the picture;
// their surface bytes stay untouched.
void RefBareLine(_6502_Context *pContext) {
    for (int c = 0; c < 114; c++) Atari_StepCycle<false>(pContext, pContext->pAtari);
    Atari_EndScanline(pContext, pContext->pAtari);
}

// Bit 5 means vertical scrolling in mode lines alone. In blank and jump instructions it belongs to
// the line count, so those count as unscrolled.
bool RefScrolled(uint8_t c) { return (c & 0x0F) >= 2 && (c & 0x20); }

void RefFrame(_6502_Context *pContext, uint8_t *pPixels) {
    static const uint32_t aLines[16] = {0, 0, 8, 10, 8, 16, 8, 16, 8, 4, 4, 2, 1, 2, 1, 1};
    AtariState *pAtari = pContext->pAtari;
    uint8_t *pW = pContext->pWriteShadow;
    pAtari->lScanline = 0;
    pContext->pMemory[kVCOUNT] = 0;
    for (int i = 0; i < 8; i++) RefBareLine(pContext);
    // Starting with 0 as the previous instruction lets a scrolled first line count as the start of
    // a scrolled region.
    uint8_t cCurrent = 0, cPrevious = 0;
    while (pAtari->lScanline <= 247) {
        uint32_t lWidth = pW[kDMACTL] & 3;
        // With no playfield width, or after instruction $41, the list is not read further and the
        // rest of the picture is drawn as one blank block.
        if (lWidth == 0 || cCurrent == 0x41) {
            RefDraw(0, pContext, pPixels + pAtari->lScanline * 456 + 32, 248 - pAtari->lScanline, 0,
                    0, 0, 0);
            break;
        }
        // The previous instruction has to be kept before the fetch, since entering or leaving a
        // scrolled region is judged from the pair.
        cPrevious = cCurrent;
        cCurrent = RefFetch(pContext);
        int lMode = cCurrent & 0x0F;
        // Blank lines are counted in bits 4 to 6, less one: $70 gives 8 lines.
        uint32_t lLines = lMode <= 1 ? ((cCurrent >> 4) & 7) + 1 : aLines[lMode];
        if (lMode == 1) {
            // Both operand bytes are fetched, low byte first, before the list address is replaced.
            uint8_t cLow = RefFetch(pContext), cHigh = RefFetch(pContext);
            pAtari->usDisplayListAddress = uint16_t(cLow | cHigh << 8);
        } else if (lMode >= 2 && (cCurrent & 0x40)) {
            uint8_t cLow = RefFetch(pContext), cHigh = RefFetch(pContext);
            // Without bit 6 the scan address stays where the line before left it.
            pAtari->usScanAddress = uint16_t(cLow | cHigh << 8);
        }
        // The first line of a scrolled region loses its top rows: mode 2 with VSCROL 3 starts at
        // row 3 and has 5 lines. The first line after the region is cut at the bottom instead and
        // gets VSCROL + 1 lines, here 4. A VSCROL at or above the height still leaves 1 line.
        uint32_t lRow = 0, lVscrol = pW[kVSCROL] & 0x0F;
        if (RefScrolled(cCurrent) && !RefScrolled(cPrevious)) {
            lRow = lVscrol;
            lLines = lVscrol < lLines ? lLines - lVscrol : 1;
        } else if (RefScrolled(cPrevious) && !RefScrolled(cCurrent)) {
            lLines = lVscrol + 1;
        }
        if (pAtari->lScanline + lLines > 248) lLines = 248 - pAtari->lScanline;
        uint32_t lLeft, lPlayfield, lShift = 0, lHscrol = pW[kHSCROL] & 0x0F;
        bool bHscrol = cCurrent & 0x10;
        if (lWidth == 1) {
            // These are the same splits as in AllWidths, worked out again from the registers at
            // the start of each mode line.
            lLeft = bHscrol ? (lHscrol + 20) >> 1 : 18;
            lPlayfield = bHscrol ? 80 : 64;
        } else {
            lLeft = bHscrol ? (lHscrol + 4) >> 1 : (lWidth == 2 ? 10 : 2);
            lPlayfield = (bHscrol || lWidth == 3) ? 96 : 80;
        }
        if (bHscrol) lShift = 2 * (lHscrol & 1);
        if (cCurrent & 0x80) {
            // The interrupt is due at the start of the mode line's last scan line: for 8 lines, 7
            // * 114 = 798 cycles from now. It has to be set before the draw, which steps the
            // machine past that point, and a change of llDliCycle is followed by
            // AtariTimedEventUpdate.
            pAtari->llDliCycle = pAtari->llClock + uint64_t(lLines - 1) * 114;
            AtariTimedEventUpdate(pContext);
        }
        RefDraw(lMode, pContext, pPixels + pAtari->lScanline * 456 + 32 + lShift, lLines, lRow,
                lLeft, lPlayfield, 108 - lLeft - lPlayfield);
    }
    pAtari->llDliCycle = kNoEvent;
    AtariTimedEventUpdate(pContext);
    RefBareLine(pContext);
    if (pW[kNMIEN] & 0x40) {
        // The status bit is set before the interrupt is entered, so that the handler finds it.
        pContext->pMemory[kNMIST] |= 0x40;
        _6502_Nmi(pContext);
    }
    for (int i = 0; i < 63; i++) RefBareLine(pContext);
}

// A display list in the 1 KiB block at $2000 (entered near its end, so that
// it wraps): blank lines, jumps, and mode lines with random LMS, scroll and
// interrupt bits; LMS addresses are usScanBase + (random & usScanMask).
// Returns where the walk starts.
uint16_t RandomDisplayList(uint8_t *pM, std::mt19937 &rng, uint16_t usScanBase,
                           uint16_t usScanMask) {
    auto Random = [&](uint32_t n) { return uint32_t(rng() % n); };
    uint16_t usDl = uint16_t(0x2000 + Random(0x400));
    uint16_t a = usDl;
    // Wraps within 1 KiB exactly as RefFetch reads, so an entry may lie across the end of the
    // block.
    auto Put = [&](uint8_t c) {
        pM[a] = c;
        a = uint16_t((a & 0xFC00) | ((a + 1) & 0x03FF));
    };
    for (int n = 0; n < 60; n++) {
        uint32_t lKind = Random(10);
        if (lKind == 0) {
            Put(uint8_t(Random(8) << 4 | (Random(4) == 0 ? 0x80 : 0)));  // blank lines
        } else if (lKind == 1 && Random(3) == 0) {
            Put(uint8_t(0x01 | Random(8) << 4 |
                        (Random(4) == 0 ? 0x80 : 0)));  // jump, often to itself
            // Here a is the address of the jump's first operand byte. Half the jumps go on just
            // past the operand, a quarter to a random place in the block and a quarter to a
            // itself, where the next entry overwrites the operand and can send the walk into
            // random memory. Both renderers have to follow it there alike.
            uint16_t usTo = Random(2) ? a : uint16_t(0x2000 + Random(0x400));
            uint16_t usAfter = uint16_t((a & 0xFC00) | ((a + 2) & 0x03FF));
            if (Random(2)) usTo = usAfter;
            Put(uint8_t(usTo));
            Put(uint8_t(usTo >> 8));
            // Writing goes on at the target, so the walk meets the entries that come next.
            a = usTo;
        } else {
            uint8_t c = uint8_t(2 + Random(14));
            // Scrolling bits and LMS are each set in one line of three, the interrupt bit in one
            // of six.
            c |= uint8_t(Random(3) == 0 ? 0x10 : 0) | uint8_t(Random(3) == 0 ? 0x20 : 0) |
                 uint8_t(Random(6) == 0 ? 0x80 : 0) | uint8_t(Random(3) == 0 ? 0x40 : 0);
            Put(c);
            if (c & 0x40) {
                uint16_t usScan = uint16_t(usScanBase + (rng() & usScanMask));
                Put(uint8_t(usScan));
                Put(uint8_t(usScan >> 8));
            }
        }
    }
    return usDl;
}

TEST_F(DrawReferenceTest, MixedDisplayListFramesMatchTheReference) {
    Boot();
    _6502_Context *pContext = Context();
    for (uint16_t a = kCOLPM0; a <= kPRIOR; a++) _6502_SetIo(pContext, a, RawRegister);
    _6502_SetIo(pContext, kCHBASE, RawRegister);
    // Besides colours, PRIOR and CHBASE the writer hits HSCROL, VSCROL and
    // WSYNC through their own handlers, and now and then NMIEN.
    static const uint16_t aTargets[] = {kCOLPF0, kCOLPF1, kCOLPF2, kCOLPF3, kCOLBK, kPRIOR, kCOLPM0,
                                        kCHBASE, kHSCROL, kVSCROL, kWSYNC,  kNMIEN, 0x0500, 0x0500};
    std::mt19937 rng(1979);
    auto Random = [&](uint32_t n) { return uint32_t(rng() % n); };
    std::vector<uint8_t> aReference(kSurfaceWidth * kSurfaceHeight);
    uint8_t *pSurface = static_cast<uint8_t *>(Atari()->pSurface->pixels);
    // The surface is compared and copied as one flat block, which holds only if its rows have no
    // padding.
    ASSERT_EQ(Atari()->pSurface->pitch, int(kSurfaceWidth));

    for (int lFrame = 0; lFrame < 40; lFrame++) {
        SCOPED_TRACE(testing::Message() << "frame " << lFrame);
        uint8_t *pM = pContext->pMemory;
        LoadWriter(pM, rng, aTargets, 60, 10);
        const uint16_t usDl = RandomDisplayList(pM, rng, 0x0000, 0xFFFF);
        Atari()->usDisplayListAddress = usDl;
        uint8_t *pW = pContext->pWriteShadow;
        for (uint16_t r = kCOLPM0; r <= kCOLBK; r++) pW[r] = uint8_t(rng());
        // Half the frames use PRIOR 0, so the plain colour rules get as much testing as the
        // others.
        pW[kPRIOR] = Random(2) ? 0 : uint8_t(rng());
        pW[kCHBASE] = uint8_t(rng());
        pW[kDMACTL] = uint8_t(Random(12) == 0 ? 0 : 1 + Random(3));  // DMACTL width
        pW[kHSCROL] = uint8_t(Random(16));
        pW[kVSCROL] = uint8_t(Random(16));
        pW[kNMIEN] = uint8_t(Random(4) << 6);  // NMIEN: DLI and VBI on or off
        pContext->usPC = 0x0400;
        // This masks IRQs only; the display-list and vertical blank interrupts are NMIs and still
        // get in when NMIEN allows them.
        pContext->cI = 1;
        pContext->llStallCycle = 0;

        for (auto &c : aReference) c = uint8_t(rng());
        // The real frame draws into the machine's surface and the reference into aReference, both
        // starting from the same noise.
        std::memcpy(pSurface, aReference.data(), aReference.size());
        const Snapshot before = Save(pContext);
        AtariExecuteOneFrame(pContext);
        const Snapshot frame = Save(pContext);
        Restore(pContext, before);
        RefFrame(pContext, aReference.data());
        const Snapshot reference = Save(pContext);

        for (size_t i = 0; i < aReference.size(); i++)
            ASSERT_EQ(pSurface[i], aReference[i])
                << "row " << i / kSurfaceWidth << " x " << i % kSurfaceWidth;
        ASSERT_EQ(frame.atari.llClock, reference.atari.llClock);
        // Ties both frames to the fixed frame length, and not just to each other.
        ASSERT_EQ(frame.atari.llClock, before.atari.llClock + kCyclesPerFrame);
        ASSERT_EQ(frame.context.llCycle, reference.context.llCycle);
        ASSERT_EQ(frame.atari.usScanAddress, reference.atari.usScanAddress);
        ASSERT_EQ(frame.atari.usDisplayListAddress, reference.atari.usDisplayListAddress);
        ASSERT_EQ(frame.atari.lScanline, reference.atari.lScanline);
        ASSERT_EQ(frame.context.usPC, reference.context.usPC);
        ASSERT_TRUE(frame.aMemory == reference.aMemory);
        ASSERT_TRUE(frame.aShadow == reference.aShadow);
        // Leave the machine where the real frame left it for the next round.
        Restore(pContext, frame);
    }
}

// The fast frame against the cycle-by-cycle one on random display lists,
// with every register through its own handler and the writer also storing
// into the screen memory and character set the lines are fetching from (the
// watched pages), starting POKEY's timers (timed events and their IRQs,
// entered when I is clear) and moving CHBASE, the scrolls and NMIEN.
TEST_F(DrawReferenceTest, FastFramesMatchTheCycleByCycleFrame) {
    Boot();
    _6502_Context *pContext = Context();
    std::mt19937 rng(2027);
    auto Random = [&](uint32_t n) { return uint32_t(rng() % n); };
    // The first 16 targets are fixed registers; the other 16 are filled in again for each frame,
    // 10 in screen memory and 6 in the character set.
    uint16_t aTargets[32] = {kCOLPF0, kCOLPF1, kCOLPF2, kCOLBK,  kPRIOR, kCHBASE, kHSCROL, kVSCROL,
                             kWSYNC,  kNMIEN,  kAUDF1,  kSTIMER, kIRQEN, kAUDF2,  kCOLPM0, kWSYNC};
    std::vector<uint8_t> aSurface(kSurfaceWidth * kSurfaceHeight);
    uint8_t *pSurface = static_cast<uint8_t *>(Atari()->pSurface->pixels);

    for (int lFrame = 0; lFrame < 60; lFrame++) {
        SCOPED_TRACE(testing::Message() << "frame " << lFrame);
        // Half the targets in the screen memory ($3000-$31FF) and in the
        // character set at $4000.
        for (int i = 16; i < 32; i++)
            aTargets[i] = uint16_t(i < 26 ? 0x3000 + Random(0x200) : 0x4000 + Random(0x400));
        uint8_t *pM = pContext->pMemory;
        LoadWriter(pM, rng, aTargets, 60, 10);
        // LMS addresses fall in $3000 to $31FF, the same range the writer stores into, so lines
        // get changed while they are being shown.
        Atari()->usDisplayListAddress = RandomDisplayList(pM, rng, 0x3000, 0x01FF);
        uint8_t *pW = pContext->pWriteShadow;
        // The shadow is filled directly, past the register handlers, so bit 0 is cleared by hand
        // here.
        for (uint16_t r = kCOLPM0; r <= kCOLBK; r++) pW[r] = uint8_t(rng() & 0xFE);
        pW[kPRIOR] = Random(2) ? 0 : uint8_t(rng());
        // Puts the character set at $4000, where the writer's last six targets lie.
        pW[kCHBASE] = 0x40;
        pW[kDMACTL] = uint8_t(Random(12) == 0 ? 0 : 1 + Random(3));
        pW[kHSCROL] = uint8_t(Random(16));
        pW[kVSCROL] = uint8_t(Random(16));
        pW[kNMIEN] = uint8_t(Random(4) << 6);
        pW[kIRQEN] = uint8_t(rng() & 0x07);
        pContext->usPC = 0x0400;
        // IRQs can enter in about half the frames.
        pContext->cI = Random(2);
        pContext->llStallCycle = 0;

        for (auto &c : aSurface) c = uint8_t(rng());
        std::memcpy(pSurface, aSurface.data(), aSurface.size());
        const Snapshot before = Save(pContext);
        AtariExecuteOneFrame(pContext);
        const Snapshot fast = Save(pContext);
        // Both runs draw into the machine's own surface, so the first picture is copied out before
        // the second one replaces it.
        std::vector<uint8_t> aFast(pSurface, pSurface + aSurface.size());
        Restore(pContext, before);
        // Restore does not bring back the pixels, so the starting noise is copied in again.
        std::memcpy(pSurface, aSurface.data(), aSurface.size());
        Atari_ExecuteOneFrameCycleByCycle(pContext);
        const Snapshot reference = Save(pContext);

        for (size_t i = 0; i < aSurface.size(); i++)
            ASSERT_EQ(aFast[i], pSurface[i])
                << "row " << i / kSurfaceWidth << " x " << i % kSurfaceWidth;
        ASSERT_EQ(fast.atari.llClock, reference.atari.llClock);
        ASSERT_EQ(fast.context.llCycle, reference.context.llCycle);
        // The stall count matters here because WSYNC is among the targets.
        ASSERT_EQ(fast.context.llStallCycle, reference.context.llStallCycle);
        ASSERT_EQ(fast.context.cIrqPending, reference.context.cIrqPending);
        ASSERT_EQ(fast.context.usPC, reference.context.usPC);
        ASSERT_EQ(fast.context.cI, reference.context.cI);
        ASSERT_EQ(fast.context.cS, reference.context.cS);
        ASSERT_EQ(fast.atari.llEventCycle, reference.atari.llEventCycle);
        ASSERT_EQ(fast.atari.llTimer1Cycle, reference.atari.llTimer1Cycle);
        ASSERT_EQ(fast.atari.usScanAddress, reference.atari.usScanAddress);
        ASSERT_EQ(fast.atari.usDisplayListAddress, reference.atari.usDisplayListAddress);
        ASSERT_TRUE(fast.aMemory == reference.aMemory);
        ASSERT_TRUE(fast.aShadow == reference.aShadow);
        // No page may stay flagged as watched from one round into the next.
        for (int p = 0; p < 256; p++)
            ASSERT_EQ(pContext->aPageFlags[p] & k6502PageWatched, 0) << "page " << p << " watched";
    }
}

TEST_F(DrawReferenceTest, TracedTableDrawsTheSameAsThePlainOne) {
    // The processor is held off, so the tracing step prints nothing.
    Boot();
    _6502_Context *pContext = Context();
    std::mt19937 rng(7);
    for (uint32_t a = 0x1000; a < 0xC000; a++) pContext->pMemory[a] = uint8_t(rng());
    // Places the character set at $2000, inside the random fill, so the glyphs are not empty.
    pContext->pWriteShadow[kCHBASE] = 0x20;
    std::vector<uint8_t> aPlain(20 * kSurfaceWidth), aTraced(20 * kSurfaceWidth);
    for (int lMode = 0; lMode < 16; lMode++) {
        SCOPED_TRACE(testing::Message() << "mode " << lMode);
        EXPECT_EQ(m_aDrawModeInfoTableTraced[lMode].lLines, m_aDrawModeInfoTable[lMode].lLines);
        // Modes 0 and 1 are blank lines of variable height, so a count of 3 is chosen for them.
        const uint32_t lLines = lMode < 2 ? 3 : m_aDrawModeInfoTable[lMode].lLines;
        pContext->pAtari->usScanAddress = 0x3000;
        // Far more than a draw needs: even 16 lines take 1824 cycles, so the clock does not catch
        // up with the processor.
        pContext->llCycle = pContext->pAtari->llClock + 100000;
        const Snapshot before = Save(pContext);
        m_aDrawModeInfoTable[lMode].pDraw(pContext, aPlain.data() + kFirstCyclePixel, lLines, 0, 10,
                                          80, 18);
        const Snapshot plain = Save(pContext);
        // The traced draw has to start from the same clock and scan address as the plain one.
        Restore(pContext, before);
        m_aDrawModeInfoTableTraced[lMode].pDraw(pContext, aTraced.data() + kFirstCyclePixel, lLines,
                                                0, 10, 80, 18);
        EXPECT_TRUE(aPlain == aTraced);
        EXPECT_EQ(pContext->pAtari->llClock, plain.atari.llClock);
        EXPECT_EQ(pContext->llCycle, plain.context.llCycle);
        EXPECT_EQ(pContext->pAtari->usScanAddress, plain.atari.usScanAddress);
    }
}

}  // namespace
