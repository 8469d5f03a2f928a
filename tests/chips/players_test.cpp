// Players and missiles: the priority logic against the documented cases, the
// fast composition against a plain reference written from the hardware rules
// (random shapes, positions, sizes, priorities, playfields and register
// writes between stretches of a line), ANTIC's DMA addresses and the slots of
// the DMA event.
#include "chips/players.h"

#include <gtest/gtest.h>

#include <array>
#include <random>
#include <vector>

#include "chips/registers.h"
#include "machine/atari.h"

namespace {

// Selection bits of Gtia_PrioritySelect.
constexpr uint32_t P0 = 0x001, P1 = 0x002, P2 = 0x004, P3 = 0x008;
// Bit t of a selection stands for entry t of aTerm in RefCompose: players in bits 0-3, playfields
// in bits 4-7, background in bit 8. Keep the two orders in step.
constexpr uint32_t F0 = 0x010, F1 = 0x020, F2 = 0x040, F3 = 0x080, BK = 0x100;

// One row of the priority table. The inputs may have several bits set, and so may lSelected: P0 |
// F0 means that the two colours are ORed, while 0 selects no colour and gives black.
struct PriorityCase {
    const char *pName;
    uint8_t cPrior;
    uint32_t lPlayers;     // bits 0-3
    uint32_t lPlayfields;  // bits 0-3
    uint32_t lSelected;
};

// clang-format off
const PriorityCase m_aPriorityCases[] = {
    {"nothing: background",              0x01, 0, 0,   BK},
    {"playfield alone",                  0x01, 0, 0x2, F1},
    {"player alone",                     0x04, 0x8, 0, P3},
    {"PRIOR 1: P0 over PF0",             0x01, 0x1, 0x1, P0},
    {"PRIOR 1: P3 over PF3",             0x01, 0x8, 0x8, P3},
    {"PRIOR 2: P1 over PF2",             0x02, 0x2, 0x4, P1},
    {"PRIOR 2: PF3 over P2",             0x02, 0x4, 0x8, F3},
    {"PRIOR 4: PF0 over P0",             0x04, 0x1, 0x1, F0},
    {"PRIOR 4: PF2 over P3",             0x04, 0x8, 0x4, F2},
    {"PRIOR 8: PF1 over P0",             0x08, 0x1, 0x2, F1},
    {"PRIOR 8: P0 over PF2",             0x08, 0x1, 0x4, P0},
    {"PRIOR 8: P3 over PF3",             0x08, 0x8, 0x8, P3},
    {"PRIOR 8: PF0 over P2",             0x08, 0x4, 0x1, F0},
    {"P0 hides P1",                      0x01, 0x3, 0, P0},
    {"P2 hides P3",                      0x01, 0xC, 0, P2},
    {"P1 hides P3",                      0x04, 0xA, 0, P1},
    {"P0 and P1 hide P2 under PRIOR 4",  0x04, 0x6, 0, P1},
    {"multicolour P0+P1",                0x21, 0x3, 0, P0 | P1},
    {"multicolour P2+P3",                0x24, 0xC, 0, P2 | P3},
    {"multicolour still under PRIOR 4",  0x24, 0x3, 0x1, F0},
    {"PRIOR 0: P0 and PF0 OR",           0x00, 0x1, 0x1, P0 | F0},
    {"PRIOR 0: P3 and PF2 OR",           0x00, 0x8, 0x4, P3 | F2},
    {"PRIOR 0: P1 beats PF3",            0x00, 0x2, 0x8, P1},
    {"PRIOR 0: PF1 beats P2",            0x00, 0x4, 0x2, F1},
    {"PRIOR %1010: P0 over PF0 black",   0x0A, 0x1, 0x1, 0},
    {"PRIOR %1010: P1 over PF1 black",   0x0A, 0x2, 0x2, 0},
    {"PRIOR %1010: P2 over PF2 black",   0x0A, 0x4, 0x4, 0},
    {"PRIOR %1010: P3 over PF3 black",   0x0A, 0x8, 0x8, 0},
    {"fifth player (PF3) over P0, PRIOR 4", 0x14, 0x1, 0x8, F3},
    {"fifth player under P0, PRIOR 1",   0x11, 0x1, 0x8, P0},
    {"fifth player beats PF0",           0x11, 0, 0x9, F3},
};
// clang-format on

TEST(PlayersPriorityTest, DocumentedCases) {
    for (const PriorityCase &c : m_aPriorityCases) {
        // EXPECT rather than ASSERT, so one failing row does not hide the rows after it.
        EXPECT_EQ(Gtia_PrioritySelect(c.cPrior, c.lPlayers, c.lPlayfields), c.lSelected) << c.pName;
    }
}

// The mask 0x2F keeps the priority bits 0-3 and the multicolour bit 5. Bit 4, the fifth player,
// has to act before the selection: the caller turns missiles into PF3, as RefCompose does, and
// passes them in lPlayfields.
TEST(PlayersPriorityTest, BitsFourSixAndSevenDoNotChangeTheSelection) {
    for (uint32_t lPrior = 0; lPrior < 256; lPrior++)
        for (uint32_t p = 0; p < 16; p++)
            for (uint32_t f = 0; f < 16; f++)
                ASSERT_EQ(Gtia_PrioritySelect(uint8_t(lPrior), p, f),
                          Gtia_PrioritySelect(uint8_t(lPrior & 0x2F), p, f))
                    << lPrior << " " << p << " " << f;
}

// ---------------------------------------------------------------------------
// Reference composition: pixel by pixel, every object looked up from its
// registers, every rule spelled out.

struct Line {
    // Indexed by the full register address, hence 64 KiB. The composer gets the base pointer and
    // uses the same indexing.
    std::vector<uint8_t> aW = std::vector<uint8_t>(65536, 0);  // write side
    // What the playfield drew at each pixel: a playfield bit in the low four bits, plus flags for
    // hi-res and for pixels that do not collide.
    std::array<uint8_t, kSurfaceWidth> aClass{};
    std::array<uint8_t, kSurfaceWidth> aRow{};
    // Collision bits in register order: MnPF at 0-3, PnPF at 4-7, MnPL at 8-11, PnPL at 12-15.
    // Composition ORs into them and never clears them.
    std::array<uint8_t, 16> aHits{};
};

// Colour clocks per shape bit: sizes 0 and 2 give 1, size 1 gives 2, size 3 gives 4. Higher bits
// are masked off, so RefMissileAt can pass SIZEM merely shifted.
uint32_t RefWidth(uint8_t cSize) { return (cSize & 3) == 1 ? 2 : (cSize & 3) == 3 ? 4 : 1; }

bool RefPlayerAt(const std::vector<uint8_t> &w, uint32_t n, uint32_t cc) {
    const uint32_t lWidth = RefWidth(w[kSIZEP0 + n]);
    // For position 0xF8 and colour clock 34 this is (34 - 248) & 0xFF = 42, beyond even a
    // quadruple player's 32 clocks, so the wrapped part stays left of the picture.
    const uint32_t lOffset = (cc - w[kHPOSP0 + n]) & 0xFF;  // wraps at 256
    // Also keeps the shift below from going negative, since lOffset / lWidth is now at most 7.
    if (lOffset >= 8 * lWidth) return false;
    // Bit 7 is the leftmost. At double width, offset 5 reads bit 7 - 5 / 2 = 5.
    return (w[kGRAFP0 + n] >> (7 - lOffset / lWidth)) & 1;
}

// All four missiles share SIZEM and GRAFM, two bits each. The higher bit of a pair is the left
// one: missile 1 starts with bit 3, then bit 2.
bool RefMissileAt(const std::vector<uint8_t> &w, uint32_t m, uint32_t cc) {
    const uint32_t lWidth = RefWidth(uint8_t(w[kSIZEM] >> (2 * m)));
    const uint32_t lOffset = (cc - w[kHPOSM0 + m]) & 0xFF;
    if (lOffset >= 2 * lWidth) return false;
    return (w[kGRAFM] >> (2 * m + 1 - lOffset / lWidth)) & 1;
}

// Composes pixels lFrom up to but not including lTo, in place, with the registers as they stand
// now. Successive stretches must not overlap, because a second pass would take an already composed
// colour for the playfield's own.
void RefCompose(Line &l, uint32_t lFrom, uint32_t lTo) {
    const std::vector<uint8_t> &w = l.aW;
    const uint16_t aTerm[9] = {kCOLPM0, kCOLPM1, kCOLPM2, kCOLPM3, kCOLPF0,
                               kCOLPF1, kCOLPF2, kCOLPF3, kCOLBK};
    const bool bFifth = w[kPRIOR] & 0x10;
    // Colour clocks 34 to 221 at two pixels each. Outside them neither colours nor collisions
    // change.
    for (uint32_t x = std::max(lFrom, 68u); x < std::min(lTo, 444u); x++) {
        const uint32_t cc = x / 2;
        uint32_t lP = 0, lM = 0;
        for (uint32_t n = 0; n < 4; n++) {
            if (RefPlayerAt(w, n, cc)) lP |= 1u << n;
            if (RefMissileAt(w, n, cc)) lM |= 1u << n;
        }
        // Without an object the pixel must stay as drawn, even where its colour differs from what
        // the registers hold now.
        if (!lP && !lM) continue;
        const uint8_t cls = l.aClass[x];
        const uint8_t cHit = (cls & kClassNoHit) ? 0 : cls & 0x0F;
        for (uint32_t n = 0; n < 4; n++) {
            if (lM & (1u << n)) {
                l.aHits[n] |= cHit;    // MnPF
                l.aHits[8 + n] |= lP;  // MnPL
            }
            if (lP & (1u << n)) {
                l.aHits[4 + n] |= cHit;              // PnPF
                // A player does not collide with itself, so its own bit is taken out. An overlap
                // of P0 and P1 is recorded in both their registers, as the loop visits both.
                l.aHits[12 + n] |= lP & ~(1u << n);  // PnPL
            }
        }
        // Normally missile n counts as player n, for colour and priority alike. As fifth player
        // the missiles leave the player set and join PF3 instead; the collisions above are the
        // same either way.
        const uint32_t lPlayers = bFifth ? lP : (lP | lM);
        const uint32_t lPlayfields = (cls & 0x0F) | ((bFifth && lM) ? 0x8 : 0);
        // The function under test elsewhere is used here too, so this reference checks the
        // composition around it. The priority rules themselves rest on DocumentedCases.
        const uint32_t lSel = Gtia_PrioritySelect(w[kPRIOR], lPlayers, lPlayfields);
        uint32_t c = 0;
        if (cls & kClassHiRes) {
            for (int t = 0; t < 9; t++)
                if (lSel & (1u << t)) c |= w[aTerm[t]];
            // The selected terms give the hue and COLPF1 the luminance: 0x46 with COLPF1 = 0x0A
            // becomes 0x4A. An empty selection is fully black, without the luminance.
            c = lSel ? (c & 0xF0) | (w[kCOLPF1] & 0x0E) : 0;
        } else {
            // The pixel's own playfield term keeps the pixel as drawn.
            int lOwn = 8;
            // Term 8, the background, applies when no playfield bit is set; PF0-PF3 are terms 4-7.
            for (int t = 0; t < 4; t++)
                if (cls & (1 << t)) lOwn = 4 + t;
            for (int t = 0; t < 9; t++)
                if (lSel & (1u << t)) c |= (t == lOwn) ? l.aRow[x] : w[aTerm[t]];
        }
        l.aRow[x] = uint8_t(c);
    }
}

// Registers the random writes between stretches touch.
const uint16_t m_aComposeRegisters[] = {
    kHPOSP0, kHPOSP1, kHPOSP2, kHPOSP3, kHPOSM0, kHPOSM1, kHPOSM2, kHPOSM3, kSIZEP0, kSIZEP1,
    kSIZEP2, kSIZEP3, kSIZEM,  kGRAFP0, kGRAFP1, kGRAFP2, kGRAFP3, kGRAFM,  kCOLPM0, kCOLPM1,
    kCOLPM2, kCOLPM3, kCOLPF0, kCOLPF1, kCOLPF2, kCOLPF3, kCOLBK,  kPRIOR,
};

// The range tests rely on the order of the register addresses. Choices come from the low bits of r
// and values from higher ones, so that the two are not tied together.
uint8_t RandomValue(std::mt19937 &rng, uint16_t usRegister) {
    const uint32_t r = rng();
    // Mostly 16 to 239, near or in the picture; one time in eight any byte, to reach the wrap and
    // the far edges.
    if (usRegister <= kHPOSM3) return uint8_t(r % 8 == 0 ? r >> 8 : 16 + (r >> 8) % 224);
    if (usRegister >= kGRAFP0 && usRegister <= kGRAFM) return uint8_t(r % 5 == 0 ? 0 : r >> 8);
    // Bit 0 is clear, as the GTIA write handler stores colours.
    if (usRegister >= kCOLPM0 && usRegister <= kCOLBK) return uint8_t((r >> 8) & 0xFE);
    if (usRegister == kPRIOR) {
        // Mostly one priority bit, sometimes none or several.
        static const uint8_t aLow[] = {1, 2, 4, 8, 1, 2, 4, 8, 0, 0x0A, 0x05, 0x0F, 0x03, 0x0C};
        // Bits 4 and 5 switch the fifth player and multicolour at random, and bit 7 is sometimes
        // set.
        return uint8_t(aLow[(r >> 8) % 14] | ((r >> 16) & 0x30) | (r % 7 == 0 ? 0x80 : 0));
    }
    return uint8_t(r >> 8);
}

TEST(PlayersComposeTest, FastMatchesReferenceOnRandomLines) {
    // The fixed seed makes a failing trial number reproducible.
    std::mt19937 rng(18);
    const uint8_t aClasses[] = {kClassBackground, kClassPf0,      kClassPf1,    kClassPf2,
                                kClassPf3,        kClassHiResOff, kClassHiResOn};
    for (int lTrial = 0; lTrial < 3000; lTrial++) {
        Line fast;
        for (uint16_t a : m_aComposeRegisters) fast.aW[a] = RandomValue(rng, a);
        // Runs of one class, as playfield modes give them (1 to 16 pixels).
        for (uint32_t x = 0; x < kSurfaceWidth;) {
            const uint8_t cls = aClasses[rng() % 7];
            for (uint32_t n = 1 + rng() % 16; n && x < kSurfaceWidth; n--, x++)
                fast.aClass[x] = cls;
        }
        // Random colours unrelated to the colour registers, so a composer that fetched the
        // playfield colour from its register instead of the row would fail.
        for (uint8_t &c : fast.aRow) c = uint8_t(rng());
        // Some collision bits are set beforehand, to show that composition adds to them rather
        // than overwriting.
        for (uint8_t &c : fast.aHits) c = rng() % 4 == 0 ? uint8_t(rng() & 0x0F) : 0;
        Line ref = fast;

        // The line in stretches, with register writes between them.
        uint32_t lX = 0;
        while (lX < kSurfaceWidth) {
            // Stretches run to the end of the line or for 1 to 120 pixels, so a boundary can fall
            // between the two pixels of one colour clock.
            uint32_t lTo = rng() % 3 == 0 ? kSurfaceWidth
                                          : std::min<uint32_t>(kSurfaceWidth, lX + 1 + rng() % 120);
            Gtia_ComposePlayers(fast.aW.data(), fast.aClass.data(), fast.aRow.data(),
                                fast.aHits.data(), lX, lTo);
            RefCompose(ref, lX, lTo);
            for (int k = int(rng() % 3); k > 0; k--) {
                uint16_t a = m_aComposeRegisters[rng() % std::size(m_aComposeRegisters)];
                // One value for both lines. A second RandomValue call would advance the generator
                // and make them differ.
                fast.aW[a] = ref.aW[a] = RandomValue(rng, a);
            }
            lX = lTo;
        }
        ASSERT_EQ(fast.aRow, ref.aRow) << "trial " << lTrial;
        ASSERT_EQ(fast.aHits, ref.aHits) << "trial " << lTrial;
    }
}

// Edges of the visible area, sizes and the wrap, checked pixel by pixel.
struct EdgeCase {
    const char *pName;
    uint16_t usPosition;  // HPOSP0 or HPOSM0
    bool bMissile;
    uint8_t cSize;
    // For the unclipped case 0x30 = 48, the first pixel is 2 * 48 = 96 and the end is 96 + 8 * 2 =
    // 112. Clipping keeps both within 68 to 444.
    uint32_t lFirstX, lEndX;  // pixels covered (player colour), none if equal
};

// clang-format off
const EdgeCase m_aEdgeCases[] = {
    {"normal playfield left edge",       0x30, false, 0, 96, 112},
    {"flush right of normal playfield",  0xC8, false, 0, 400, 416},
    {"double width",                     0x80, false, 1, 256, 288},
    {"quadruple width",                  0x80, false, 3, 256, 320},
    {"size 2 is normal",                 0x80, false, 2, 256, 272},
    {"clipped at colour clock 34",       0x1E, false, 0, 68, 76},
    {"clipped after colour clock 221",   0xDA, false, 3, 436, 444},
    {"entirely left of the picture",     0x10, false, 1, 0, 0},
    {"past 221 only",                    0xDE, false, 0, 0, 0},
    {"wrapping past 255: invisible",     0xF8, false, 3, 0, 0},
    {"missile normal",                   0x60, true, 0, 192, 196},
    {"missile quadruple",                0x60, true, 3, 192, 208},
};
// clang-format on

TEST(PlayersComposeTest, PositionsSizesAndEdges) {
    for (const EdgeCase &c : m_aEdgeCases) {
        Line l;
        l.aW[kPRIOR] = 0x01;
        l.aW[kCOLPM0] = 0x46;
        if (c.bMissile) {
            l.aW[kHPOSM0] = uint8_t(c.usPosition);
            l.aW[kSIZEM] = c.cSize;
            // Both bits of missile 0; the other missiles stay empty. With PRIOR bit 4 clear it
            // takes COLPM0, so the same colour is expected as for the player.
            l.aW[kGRAFM] = 0x03;
        } else {
            l.aW[kHPOSP0] = uint8_t(c.usPosition);
            l.aW[kSIZEP0] = c.cSize;
            l.aW[kGRAFP0] = 0xFF;
        }
        // Differs from the background register, which is 0, so an uncovered pixel that was
        // rewritten would show.
        l.aRow.fill(0x02);
        Gtia_ComposePlayers(l.aW.data(), l.aClass.data(), l.aRow.data(), l.aHits.data(), 0,
                            kSurfaceWidth);
        for (uint32_t x = 0; x < kSurfaceWidth; x++) {
            const bool bCovered = x >= c.lFirstX && x < c.lEndX;
            ASSERT_EQ(l.aRow[x], bCovered ? 0x46 : 0x02) << c.pName << ", x " << x;
        }
    }
}

TEST(PlayersComposeTest, HiResTextUnderAPlayerTakesItsHueAndKeepsItsLuminance) {
    Line l;
    l.aW[kPRIOR] = 0x01;
    l.aW[kCOLPM0] = 0x46;
    l.aW[kCOLPF1] = 0x0A;
    l.aW[kCOLPF2] = 0x94;
    l.aW[kHPOSP0] = 0x40;
    l.aW[kGRAFP0] = 0x80;  // one colour clock: pixels 128, 129
    l.aClass[128] = kClassHiResOn;
    l.aClass[129] = kClassHiResOff;
    // The row as drawn beforehand: COLPF2's hue with COLPF1's luminance where the hi-res pixel is
    // set, plain COLPF2 where it is clear.
    l.aRow[128] = 0x9A;
    l.aRow[129] = 0x94;
    Gtia_ComposePlayers(l.aW.data(), l.aClass.data(), l.aRow.data(), l.aHits.data(), 0,
                        kSurfaceWidth);
    EXPECT_EQ(l.aRow[128], 0x4A) << "player hue, COLPF1 luminance";
    EXPECT_EQ(l.aRow[129], 0x46) << "a clear hi-res pixel is covered by the player";
    EXPECT_EQ(l.aHits[4], kClassPf2) << "P0PF: the set pixel collides as PF2";
}

// ---------------------------------------------------------------------------

struct DmaAddressCase {
    uint8_t cPmbase;
    bool bOneLine;
    uint32_t lObject, lLine;
    uint16_t usAddress;
};

// clang-format off
const DmaAddressCase m_aDmaAddressCases[] = {
    {0x30, true,  4, 32,  0x3320},  // missiles, one-line: +$300 + line
    {0x30, true,  0, 32,  0x3420},  // player 0: +$400
    {0x30, true,  3, 247, 0x37F7},  // player 3: +$700
    {0x37, true,  1, 100, 0x3564},  // bits 2-0 ignored in one-line resolution
    {0x30, false, 4, 32,  0x3190},  // missiles, two-line: +$180 + line / 2
    {0x30, false, 0, 33,  0x3210},  // player 0: +$200, line 33 -> byte 16
    {0x30, false, 3, 247, 0x33FB},  // player 3: +$380 + 123
    {0x33, false, 2, 8,   0x3304},  // bits 1-0 ignored in two-line resolution
    {0x34, false, 2, 8,   0x3704},  // bit 2 counts in two-line resolution
};
// clang-format on

TEST(PlayersDmaTest, AddressesOfBothResolutions) {
    for (const DmaAddressCase &c : m_aDmaAddressCases)
        EXPECT_EQ(Antic_PlayerDmaAddress(c.cPmbase, c.bOneLine, c.lObject, c.lLine), c.usAddress)
            << std::hex << int(c.cPmbase) << " " << c.bOneLine << " " << c.lObject << " "
            << std::dec << c.lLine;
}

// The event's slots: cycles 105 (missiles and the end of the line's
// composition) and 107-110 (players) of lines 7-246, 105 alone on line 247.
TEST(PlayersDmaTest, SlotsOfAFrame) {
    // The offset of 8 means that frame starts are not multiples of the frame length, so a plain
    // modulo without it would fail here.
    const uint64_t llFrame = 8 + 3 * uint64_t(kCyclesPerFrame);  // a frame start
    std::vector<uint64_t> aExpected;
    for (uint32_t lLine = 7; lLine <= 247; lLine++) {
        const uint64_t llLine = llFrame + lLine * kCyclesPerLine;
        aExpected.push_back(llLine + 105);
        if (lLine <= 246)
            for (uint32_t c = 107; c <= 110; c++) aExpected.push_back(llLine + c);
    }
    aExpected.push_back(llFrame + kCyclesPerFrame + 7 * kCyclesPerLine + 105);  // next frame
    uint64_t ll = llFrame;
    for (uint64_t llWant : aExpected) {
        // The result is the first slot at or after the argument. A slot returns itself, which is
        // why ll must step past it before the next call.
        ll = Gtia_NextPlayerDmaCycle(ll);
        ASSERT_EQ(ll, llWant);
        ll++;
    }
    EXPECT_EQ(Gtia_NextPlayerDmaCycle(llFrame + 8 * kCyclesPerLine + 106),
              llFrame + 8 * kCyclesPerLine + 107);
    EXPECT_EQ(Gtia_NextPlayerDmaCycle(llFrame + 247 * kCyclesPerLine + 106),
              llFrame + kCyclesPerFrame + 7 * kCyclesPerLine + 105);
}

}  // namespace
