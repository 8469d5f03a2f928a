// The full machine's players and missiles through whole frames: collision
// registers read by small programs that place objects on playfield colours,
// the processor cycles the DMA takes (counted by a WSYNC-timed loop), the
// DMA's rows in both resolutions with VDELAY and GRACTL, and the default
// machine drawing no objects at all.
#include <gtest/gtest.h>

#include <vector>

#include "chips/registers.h"
#include "support/machine_fixture.h"
#include "support/rom_asm.h"

namespace {

using namespace korvex_rom;

constexpr uint16_t kDisplayList = 0x0400;
constexpr uint16_t kScreen = 0x0500;
constexpr uint16_t kCharacters = 0x3000;
constexpr uint16_t kResults = 0x0B00;  // after the screen bytes
constexpr uint8_t kPmbase = 0x40;  // P/M area $4000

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

}  // namespace
