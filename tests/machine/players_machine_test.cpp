// The full machine's players and missiles through whole frames: collision
// registers read by small programs that place objects on playfield colours,
// the processor cycles the DMA takes (counted by a WSYNC-timed loop), the
// DMA's rows in both resolutions with VDELAY and GRACTL, a mid-line move at
// the cycle a colour write takes effect, CHACTL's upside-down characters,
// the default machine drawing no objects at all, and the full machine with
// no objects giving the default machine's frames.
#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "bench/workloads.h"
#include "chips/registers.h"
#include "support/machine_fixture.h"
#include "support/rom_asm.h"

namespace {

using namespace korvex_rom;

constexpr uint16_t kDisplayList = 0x0400;
constexpr uint16_t kScreen = 0x0500;
constexpr uint16_t kCharacters = 0x3000;
constexpr uint16_t kResults = 0x0B00;  // after the screen bytes
constexpr uint8_t kPmbase = 0x40;      // P/M area $4000

class PlayersMachineTest : public korvex_test::MachineTest {
protected:
    // The program starts at $C000 with interrupts off and NMIs disabled.
    void Start(Assembler &a) {
        a.Org(0xC000);
        a.Op(SEI);
        a.Op(CLD);
        Set(a, kNMIEN, 0);
    }
    static void Set(Assembler &a, uint16_t usRegister, uint8_t cValue) {
        a.Op(LDA_IMM, cValue);
        a.OpW(STA_ABS, usRegister);
    }
    // Waits for VCOUNT == cValue.
    static void WaitVcount(Assembler &a, const std::string &sLabel, uint8_t cValue) {
        a.Label(sLabel);
        a.OpW(LDA_ABS, kVCOUNT);
        a.Op(CMP_IMM, cValue);
        a.Branch(BNE, sLabel);
    }
    void Load(Assembler &a) {
        const std::vector<uint8_t> &aImage = a.Image();
        SetCode(0xC000, std::vector<uint8_t>(aImage.begin() + 0xC000, aImage.begin() + a.Here()));
    }
    // A display list: 24 blank lines, then lModeLines lines of cMode from
    // kScreen, then JVB.
    void PutDisplayList(uint8_t cMode, int lModeLines) {
        std::vector<uint8_t> aList = {
            0x70, 0x70, 0x70, uint8_t(0x40 | cMode), uint8_t(kScreen), uint8_t(kScreen >> 8)};
        for (int i = 1; i < lModeLines; i++) aList.push_back(cMode);
        aList.insert(aList.end(), {0x41, uint8_t(kDisplayList), uint8_t(kDisplayList >> 8)});
        for (size_t i = 0; i < aList.size(); i++) Memory()[kDisplayList + i] = aList[i];
    }
};

// --- collisions --------------------------------------------------------------

struct CollisionCase {
    const char *pName;
    uint8_t cMode;
    uint8_t cScreenByte, cCharacterByte;
    uint8_t cChactl, cPrior;
    uint8_t cP0pf, cM0pf;
};

// Player 0 (8 colour clocks from $80) and missile 0 (2 from $84, inside the
// player) over a screen of one byte.
// clang-format off
const CollisionCase m_aCollisionCases[] = {
    {"mode 2, set pixels: PF2",            0x2, 0x01, 0xFF, 0, 0x01, 0x04, 0x04},
    {"mode 2, clear pixels: nothing",      0x2, 0x01, 0x00, 0, 0x01, 0x00, 0x00},
    {"mode 2, bit 7, CHACTL 0: normal",    0x2, 0x81, 0x00, 0, 0x01, 0x00, 0x00},
    {"mode 2, bit 7, CHACTL 2: inverse",   0x2, 0x81, 0x00, 2, 0x01, 0x04, 0x04},
    {"mode 2, bit 7, CHACTL 1: blank",     0x2, 0x81, 0xFF, 1, 0x01, 0x00, 0x00},
    {"mode 4, %01: PF0",                   0x4, 0x01, 0x55, 0, 0x01, 0x01, 0x01},
    {"mode 4, %10: PF1",                   0x4, 0x01, 0xAA, 0, 0x01, 0x02, 0x02},
    {"mode 4, %11: PF2",                   0x4, 0x01, 0xFF, 0, 0x04, 0x04, 0x04},
    {"mode 4, %11 with bit 7: PF3",        0x4, 0x81, 0xFF, 0, 0x04, 0x08, 0x08},
    {"mode 6, code bits 00: PF0",          0x6, 0x01, 0xFF, 0, 0x01, 0x01, 0x01},
    {"mode 6, code bits 11: PF3",          0x6, 0xC1, 0xFF, 0, 0x01, 0x08, 0x08},
    {"mode 6, clear pixels: nothing",      0x6, 0xC1, 0x00, 0, 0x01, 0x00, 0x00},
    {"mode 8, %10: PF1",                   0x8, 0xAA, 0x00, 0, 0x01, 0x02, 0x02},
    {"mode 9, set: PF0",                   0x9, 0xFF, 0x00, 0, 0x01, 0x01, 0x01},
    {"mode D, %11: PF2",                   0xD, 0xFF, 0x00, 0, 0x01, 0x04, 0x04},
    {"mode E, mixed %01 %10",              0xE, 0x66, 0x00, 0, 0x01, 0x03, 0x03},
    {"mode F, set: PF2",                   0xF, 0xFF, 0x00, 0, 0x01, 0x04, 0x04},
    {"mode F, GTIA 9: none",               0xF, 0xFF, 0x00, 0, 0x41, 0x00, 0x00},
    {"mode F, GTIA 10, nibble 4: PF0",     0xF, 0x44, 0x00, 0, 0x81, 0x01, 0x01},
    {"fifth player: missile still PF-raw", 0x9, 0xFF, 0x00, 0, 0x11, 0x01, 0x01},
};
// clang-format on

TEST_F(PlayersMachineTest, CollisionsWithEachPlayfieldColour) {
    for (const CollisionCase &c : m_aCollisionCases) {
        SCOPED_TRACE(c.pName);
        Assembler a;
        Start(a);
        Set(a, kDLISTL, uint8_t(kDisplayList));
        Set(a, kDLISTH, uint8_t(kDisplayList >> 8));
        Set(a, kCHBASE, uint8_t(kCharacters >> 8));
        Set(a, kCHACTL, c.cChactl);
        Set(a, kPRIOR, c.cPrior);
        Set(a, kHPOSP0, 0x80);
        Set(a, kGRAFP0, 0xFF);
        Set(a, kHPOSM0, 0x84);
        Set(a, kGRAFM, 0x03);
        Set(a, kDMACTL, 0x22);
        WaitVcount(a, "bottom", 124);  // line 248: the frame is drawn
        a.Op(LDX_IMM, 15);
        a.Label("copy");
        a.OpW(LDA_ABSX, kM0PF);
        a.OpW(STA_ABSX, kResults);
        a.Op(DEX);
        a.Branch(BPL, "copy");
        a.OpW(STA_ABS, kHITCLR);
        a.Label("leave");
        a.OpW(LDA_ABS, kVCOUNT);
        a.Op(CMP_IMM, 124);
        a.Branch(BEQ, "leave");
        a.OpL(JMP_ABS, "bottom");
        Load(a);
        Boot(kAtariFlagFullMachine);
        PutDisplayList(c.cMode, 8);
        for (int i = 0; i < 0x400; i++) Memory()[kScreen + i] = c.cScreenByte;
        for (int i = 0; i < 0x400; i++) Memory()[kCharacters + i] = c.cCharacterByte;
        RunFrames(4);
        EXPECT_EQ(Memory()[kResults + 4], c.cP0pf) << "P0PF";
        EXPECT_EQ(Memory()[kResults + 0], c.cM0pf) << "M0PF";
        EXPECT_EQ(Memory()[kResults + 8], 0x01) << "M0PL: missile 0 inside player 0";
        EXPECT_EQ(Memory()[kResults + 12], 0x00) << "P0PL: no other player";
    }
}

// Objects in the border (no playfield at all) collide with each other only;
// HITCLR empties the registers, and the default machine never sets them.
TEST_F(PlayersMachineTest, PlayerAndMissileOverlapsInTheBorder) {
    for (int lFlags : {kAtariFlagFullMachine, 0}) {
        Assembler a;
        Start(a);
        Set(a, kHPOSP0, 0x80);
        Set(a, kHPOSP1, 0x84);
        Set(a, kHPOSP2, 0xC0);
        Set(a, kHPOSP3, 0xC4);
        Set(a, kHPOSM1, 0xC4);  // over players 2 and 3
        Set(a, kHPOSM3, 0x28);  // alone, in the left border
        for (uint16_t r = kGRAFP0; r <= kGRAFP3; r++) Set(a, r, 0xFF);
        Set(a, kGRAFM, 0xCC);  // missiles 1 and 3
        Set(a, kCOLBK, 0x34);
        Set(a, kDMACTL, 0x00);
        WaitVcount(a, "bottom", 124);
        a.Op(LDX_IMM, 15);
        a.Label("copy");
        a.OpW(LDA_ABSX, kM0PF);
        a.OpW(STA_ABSX, kResults);
        a.Op(DEX);
        a.Branch(BPL, "copy");
        a.OpW(STA_ABS, kHITCLR);
        a.OpW(LDA_ABS, kP0PL);
        a.OpW(STA_ABS, kResults + 16);
        a.Label("stop");
        a.OpL(JMP_ABS, "stop");
        Load(a);
        Boot(lFlags);
        RunFrames(3);
        const bool bFull = lFlags != 0;
        SCOPED_TRACE(bFull ? "full machine" : "default machine");
        const uint8_t aWant[16] = {0, 0,    0, 0, 0,    0,    0,    0,      // MnPF, PnPF
                                   0, 0x0C, 0, 0, 0x02, 0x01, 0x08, 0x04};  // MnPL, PnPL
        for (int i = 0; i < 16; i++)
            EXPECT_EQ(Memory()[kResults + i], bFull ? aWant[i] : 0) << "register " << i;
        EXPECT_EQ(Memory()[kResults + 16], 0) << "P0PL after HITCLR";
        // The picture: player 0 at colour clock $80 on every displayed line,
        // only on the full machine.
        for (uint32_t y : {8u, 100u, 247u})
            EXPECT_EQ(Pixel(2 * 0x80, y), bFull ? 0x00 : 0x34) << "line " << y;
    }
}

// --- cycles taken by the DMA --------------------------------------------------

// From the WSYNC at line 40 to VCOUNT 100 (line 200), a 14-cycle loop counts;
// with no playfield each line leaves the processor 105 cycles, less the DMA:
// 1 cycle for the missiles (DMACTL bit 2, or bit 3), 4 more for the players
// (bit 3), in either resolution.
TEST_F(PlayersMachineTest, DmaCyclesCountedByAWsyncTimedLoop) {
    struct Case {
        uint8_t cDmactl;
        int lStolen;
    };
    const Case aCases[] = {{0x00, 0}, {0x04, 1}, {0x08, 5}, {0x0C, 5}, {0x1C, 5}, {0x14, 1}};
    int lBase = -1;
    for (const Case &c : aCases) {
        SCOPED_TRACE(testing::Message() << "DMACTL $" << std::hex << int(c.cDmactl));
        Assembler a;
        Start(a);
        Set(a, kDMACTL, c.cDmactl);
        Set(a, kGRACTL, 0x03);
        Set(a, kPMBASE, kPmbase);
        a.Label("top");
        WaitVcount(a, "start", 20);
        a.OpW(STA_ABS, kWSYNC);
        a.Op(LDX_IMM, 0);
        a.Op(LDY_IMM, 0);
        a.Label("loop");  // 14 cycles, 15 when X wraps
        a.Op(INX);
        a.Branch(BNE, "skip");
        a.Op(INY);
        a.Label("skip");
        a.OpW(LDA_ABS, kVCOUNT);
        a.Op(CMP_IMM, 100);
        a.Branch(BNE, "loop");
        a.Op(STX_ZP, 0x80);
        a.Op(STY_ZP, 0x81);
        a.Label("stop");
        a.OpL(JMP_ABS, "stop");
        Load(a);
        Boot(kAtariFlagFullMachine);
        RunFrames(2);
        const int lCount = Memory()[0x80] | Memory()[0x81] << 8;
        ASSERT_GT(lCount, 1000);
        if (lBase < 0) lBase = lCount;
        // 160 lines: the loops lost must pay for 160 x the stolen cycles.
        const int lLostCycles = (lBase - lCount) * 14;
        EXPECT_NEAR(lLostCycles, 160 * c.lStolen, 28) << "count " << lCount;
    }
}

// --- DMA rows -------------------------------------------------------------------

struct DmaRowsCase {
    const char *pName;
    uint8_t cDmactl, cGractl, cVdelay;
    uint32_t lFirst, lEnd;  // lines showing player 0 (none if equal)
};

// Player 0's bytes set for lines 100-109 (one-line: bytes 100-109; two-line:
// bytes 50-54).
// clang-format off
const DmaRowsCase m_aDmaRowsCases[] = {
    {"one-line",                      0x18, 0x02, 0x00, 100, 110},
    {"two-line",                      0x08, 0x02, 0x00, 100, 110},
    {"two-line, VDELAY: a line down", 0x08, 0x02, 0x10, 101, 111},
    {"one-line ignores VDELAY",       0x18, 0x02, 0x10, 100, 110},
    {"GRACTL off: GTIA takes nothing", 0x18, 0x00, 0x00, 0, 0},
    {"DMACTL off: nothing fetched",   0x10, 0x02, 0x00, 0, 0},
};
// clang-format on

TEST_F(PlayersMachineTest, DmaRowsInBothResolutions) {
    for (const DmaRowsCase &c : m_aDmaRowsCases) {
        SCOPED_TRACE(c.pName);
        Assembler a;
        Start(a);
        Set(a, kPMBASE, kPmbase);
        Set(a, kHPOSP0, 0x80);
        Set(a, kCOLPM0, 0x46);
        Set(a, kCOLBK, 0x02);
        Set(a, kVDELAY, c.cVdelay);
        Set(a, kGRACTL, c.cGractl);
        Set(a, kDMACTL, c.cDmactl);
        a.Label("stop");
        a.OpL(JMP_ABS, "stop");
        Load(a);
        Boot(kAtariFlagFullMachine);
        const bool bOneLine = c.cDmactl & 0x10;
        for (uint32_t lLine = 100; lLine < 110; lLine++)
            Memory()[(kPmbase << 8) + (bOneLine ? 0x400 + lLine : 0x200 + lLine / 2)] = 0xFF;
        RunFrames(3);
        for (uint32_t y = 90; y < 120; y++) {
            const bool bShown = y >= c.lFirst && y < c.lEnd;
            EXPECT_EQ(Pixel(2 * 0x80 + 3, y), bShown ? 0x46 : 0x02) << "line " << y;
        }
    }
}

// --- mid-line writes ---------------------------------------------------------------

// After WSYNC and n NOPs, one write lands in the middle of a line: COLPM0
// (a new colour for the player) in one run, HPOSP0 (moving the quadruple-
// width player away) in the other. On that line the old player must end
// exactly where the new colour begins: a write shows from the next cycle's
// pixels on, for positions as for colours.
TEST_F(PlayersMachineTest, MidLineMoveTakesEffectWhereAColourWriteDoes) {
    for (int lNops : {15, 16, 18, 21}) {
        SCOPED_TRACE(testing::Message() << lNops << " NOPs");
        uint32_t aCut[2] = {0, 0}, aRow[2] = {0, 0};
        for (int lRun = 0; lRun < 2; lRun++) {
            Assembler a;
            Start(a);
            Set(a, kDMACTL, 0x00);
            Set(a, kCOLBK, 0x02);
            Set(a, kSIZEP0, 0x03);
            Set(a, kGRAFP0, 0xFF);
            a.Label("frame");
            WaitVcount(a, "wait", 50);
            Set(a, kCOLPM0, 0x46);
            Set(a, kHPOSP0, 0x40);  // colour clocks $40-$5F: pixels 128-191
            a.Op(LDX_IMM, lRun == 0 ? 0x86 : 0xC8);
            a.OpW(STA_ABS, kWSYNC);
            for (int i = 0; i < lNops; i++) a.Op(NOP);
            a.Byte(0x8E);  // STX abs
            a.Word(lRun == 0 ? kCOLPM0 : kHPOSP0);
            WaitVcount(a, "away", 52);
            a.OpL(JMP_ABS, "frame");
            Load(a);
            Boot(kAtariFlagFullMachine);
            RunFrames(3);
            // The first line whose player span is no longer all the old
            // player, and the first pixel of it that differs.
            uint32_t y = 90;
            while (y < 110 && Pixel(191, y) != 0x46) y++;  // the player set back
            while (y < 110 && Pixel(191, y) == 0x46) y++;
            uint32_t x = 128;
            while (x < 192 && Pixel(x, y) == 0x46) x++;
            aRow[lRun] = y;
            aCut[lRun] = x;
            EXPECT_EQ(Pixel(191, y), lRun == 0 ? 0x86 : 0x02);
            EXPECT_EQ(Pixel(128, y + 1), lRun == 0 ? 0x86 : 0x02) << "the line after";
        }
        EXPECT_GT(aCut[0], 128u) << "the write lands inside the player's span";
        EXPECT_LT(aCut[0], 192u);
        EXPECT_EQ(aRow[1], aRow[0]);
        EXPECT_EQ(aCut[1], aCut[0]) << "cut " << aCut[0];
    }
}

// --- CHACTL ------------------------------------------------------------------------

// Mode 2, character 1's data row r = bit r: the set pixel of row r moves from
// x = 103 - r to x = 96 + r when CHACTL bit 2 turns the characters over; the
// default machine ignores CHACTL.
TEST_F(PlayersMachineTest, ChactlBitTwoTurnsCharactersUpsideDown) {
    for (int lFlags : {kAtariFlagFullMachine, 0}) {
        Assembler a;
        Start(a);
        Set(a, kDLISTL, uint8_t(kDisplayList));
        Set(a, kDLISTH, uint8_t(kDisplayList >> 8));
        Set(a, kCHBASE, uint8_t(kCharacters >> 8));
        Set(a, kCHACTL, 0x04);
        Set(a, kCOLPF1, 0x0E);
        Set(a, kCOLPF2, 0x00);
        Set(a, kDMACTL, 0x22);
        a.Label("stop");
        a.OpL(JMP_ABS, "stop");
        Load(a);
        Boot(lFlags);
        PutDisplayList(0x2, 1);
        Memory()[kScreen] = 0x01;
        for (int r = 0; r < 8; r++) Memory()[kCharacters + 8 + r] = uint8_t(1 << r);
        RunFrames(3);
        const bool bFull = lFlags != 0;
        for (uint32_t r = 0; r < 8; r++) {
            const uint32_t xSet = bFull ? 96 + r : 103 - r;
            for (uint32_t x = 96; x < 104; x++)
                EXPECT_EQ(Pixel(x, 32 + r), x == xSet ? 0x0E : 0x00)
                    << (bFull ? "full" : "default") << " machine, row " << r << ", x " << x;
        }
    }
}

// --- the full machine without objects --------------------------------------------

uint64_t Hash(const uint8_t *p, size_t lBytes) {
    uint64_t h = 1469598103934665603ull;  // FNV-1a
    for (size_t i = 0; i < lBytes; i++) h = (h ^ p[i]) * 1099511628211ull;
    return h;
}

// No player/missile DMA and no shapes: the full machine's frames are the
// default machine's, picture, clocks and memory, on every workload. The
// whole chips are left out (their pages, ports and pots differ on purpose),
// and so is the POT read side: the full machine reads 228 there (no
// paddles), the default machine $FF. So is the exact processor, which times
// and pushes differently by design (tests/cpu/exact_test.cpp): the full
// machine runs here with the design's processor.
TEST_F(PlayersMachineTest, WithoutObjectsTheFullMachineGivesTheDefaultFrames) {
    for (const std::string &sName : korvex_workloads::WorkloadNames()) {
        // poll stores RANDOM, which the full machine takes from POKEY's counter.
        if (sName == "poll") continue;
        SCOPED_TRACE(sName);
        uint64_t aResult[2][4] = {};
        for (int lRun = 0; lRun < 2; lRun++) {
            korvex_test::WriteFile("ATARIXL.ROM", korvex_workloads::WorkloadOsRom(sName));
            korvex_test::WriteFile("ATARIBAS.ROM", korvex_workloads::WorkloadBasicRom());
            AtariDescription fullWithoutWholeChips = kAtariFullMachine;
            fullWithoutWholeChips.bWholeChips = false;
            fullWithoutWholeChips.bExactProcessor = false;
            OpenMachineQuietly(lRun == 0 ? kAtariDefaultMachine : fullWithoutWholeChips);
            AtariSetRandomSeed(Context(), 1);
            RunFrames(30);
            aResult[lRun][0] = Atari()->llClock;
            aResult[lRun][1] = Context()->llCycle;
            aResult[lRun][2] = Hash(Surface(), size_t(kSurfaceWidth) * kSurfaceHeight);
            std::vector<uint8_t> aMemory(Memory(), Memory() + 65536);
            std::fill(aMemory.begin() + kPOT0, aMemory.begin() + kPOT7 + 1, uint8_t(0));
            std::fill(aMemory.begin() + 0x100, aMemory.begin() + 0x200, uint8_t(0));
            aResult[lRun][3] = Hash(aMemory.data(), aMemory.size());
        }
        EXPECT_EQ(aResult[1][0], aResult[0][0]) << "machine clock";
        EXPECT_EQ(aResult[1][1], aResult[0][1]) << "processor clock";
        EXPECT_EQ(aResult[1][2], aResult[0][2]) << "picture";
        EXPECT_EQ(aResult[1][3], aResult[0][3]) << "memory";
    }
}

// The built-in system ROM sets CHACT (2, inverse video) at start and its
// vertical blank copies it to CHACTL, so its start screen and the E: cursor
// (an inverse cell) look the same on the full machine.
TEST_F(PlayersMachineTest, BuiltinRomStartScreenAndCursorUnderTheFullMachine) {
    uint64_t aPicture[2] = {};
    for (int lRun = 0; lRun < 2; lRun++) {
        OpenMachineQuietly(lRun == 0 ? 0 : kAtariFlagFullMachine);
        ASSERT_LE(RunUntilScreenHas("Monitor", 200), 200) << ScreenText();
        RunFrames(10);
        EXPECT_EQ(WriteShadow()[kCHACTL], 0x02);
        aPicture[lRun] = Hash(Surface(), size_t(kSurfaceWidth) * kSurfaceHeight);
    }
    // The cursor is there to be seen: some screen cell is inverse.
    const uint16_t usScreen = PeekWord(0x58);  // SAVMSC
    bool bInverse = false;
    for (int i = 0; i < 960; i++) bInverse |= (Peek(uint16_t(usScreen + i)) & 0x80) != 0;
    EXPECT_TRUE(bInverse) << "no inverse cell (cursor) on the screen";
    EXPECT_EQ(aPicture[1], aPicture[0]);
}

}  // namespace
