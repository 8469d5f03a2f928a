// ANTIC register handlers: write sides, display-list counter, fine-scroll
// masks, NMIRES, ignored writes and the WSYNC stall.
#include "chips/antic.h"

#include "chips/registers.h"
#include "support/machine_fixture.h"

namespace {

class AnticTest : public korvex_test::MachineTest {};

// Each row is written through the register handler, then checked on three sides: the address the
// handler returns, the byte kept on the write side and the byte a read gives. HSCROL shows the
// masking: $1F is stored as $0F.
TEST_F(AnticTest, WritesLandWhereTheMachineReadsThem) {
    Boot();
    // {address, value written, write side after, read value}
    // clang-format off
    struct { uint16_t usAddress; uint8_t cValue; int lShadow; uint8_t cRead; } aCases[] = {
        {kDMACTL, 0x22, 0x22, 0xFF},
        {kCHACTL, 0x02, 0x02, 0xFF},
        {kHSCROL, 0x1F, 0x0F, 0xFF},  // 4 bits
        {kVSCROL, 0xF3, 0x03, 0xFF},  // 4 bits
        {kPMBASE, 0x30, 0x30, 0xFF},
        {kCHBASE, 0xE0, 0xE0, 0xFF},
        {kNMIEN,  0xC0, 0xC0, 0xFF},
        {kDLISTL, 0x34, -1,   0xFF},  // counter only
        {kDLISTH, 0x12, -1,   0xFF},  // counter only
        {kWSYNC,  0x55, -1,   0xFF},  // not stored
        {kVCOUNT, 0x77, -1,   0x00},  // ignored
        {kPENH,   0x77, -1,   0xFF},  // ignored
        {kPENV,   0x77, -1,   0xFF},  // ignored
    };
    // clang-format on
    for (const auto &c : aCases) {
        SCOPED_TRACE(testing::Message() << "register $" << std::hex << c.usAddress);
        EXPECT_EQ(Write(c.usAddress, c.cValue), &Memory()[c.usAddress]);
        int lShadow = c.lShadow >= 0 ? c.lShadow : 0;  // -1: the write side stays 0
        EXPECT_EQ(WriteShadow()[c.usAddress], lShadow);
        // A null value pointer makes the access a read, so this sees the read side, which the
        // write must have left alone.
        EXPECT_EQ(*Access(c.usAddress, nullptr), c.cRead);
    }
    // The DLISTL and DLISTH rows of the loop, $34 and $12, together built this counter.
    EXPECT_EQ(Atari()->usDisplayListAddress, 0x1234);
}

TEST_F(AnticTest, DisplayListCounterBytesAreLoadedSeparately) {
    Boot();
    Write(kDLISTL, 0x00);
    Write(kDLISTH, 0x20);
    EXPECT_EQ(Atari()->usDisplayListAddress, 0x2000);
    Write(kDLISTH, 0x3C);
    EXPECT_EQ(Atari()->usDisplayListAddress, 0x3C00);
    Write(kDLISTL, 0x80);
    EXPECT_EQ(Atari()->usDisplayListAddress, 0x3C80);
}

TEST_F(AnticTest, NmiresClearsNmistAndAReadChangesNothing) {
    Boot();
    // Set directly in memory, as a write to this address through the handler would count as
    // NMIRES.
    Memory()[kNMIST] = 0xC0;
    EXPECT_EQ(*Access(kNMIST, nullptr), 0xC0);
    EXPECT_EQ(Memory()[kNMIST], 0xC0);
    Write(kNMIRES, 0x00);
    EXPECT_EQ(Memory()[kNMIST], 0x00);
    Memory()[kNMIST] = 0x80;
    // The value written must not matter: a handler that merely stored it would pass with $00 above
    // but fail with $FF here.
    Write(kNMIRES, 0xFF);
    EXPECT_EQ(Memory()[kNMIST], 0x00);
}

TEST_F(AnticTest, VcountReadsTheFrameDriversValue) {
    Boot();
    Memory()[kVCOUNT] = 50;  // as during line 100
    EXPECT_EQ(*Access(kVCOUNT, nullptr), 50);
}

// Release points lie at 106 + 114n on the processor clock, and the stall runs to the first one
// strictly after the write: 1017 goes to 1018 (8 * 114 + 106), but 1018 itself waits a whole line,
// to 1132.
TEST_F(AnticTest, WsyncStallsToTheNextReleasePoint) {
    Boot();
    struct {
        uint64_t llCycle, llStallTo;
    } aCases[] = {
        {1000, 1018}, {1010, 1018}, {1017, 1018}, {1018, 1132}, {1019, 1132}, {8, 106}, {106, 220},
    };
    for (const auto &c : aCases) {
        Context()->llCycle = c.llCycle;
        Write(kWSYNC, 0);
        EXPECT_EQ(Context()->llStallCycle, c.llStallTo) << "write at " << c.llCycle;
        EXPECT_EQ(Context()->llStallCycle % 114, 106u);
    }
    Context()->llCycle = 2000;
    // Clears the target left by the last case, so a stall started by the read would show.
    Context()->llStallCycle = 0;
    EXPECT_EQ(*Access(kWSYNC, nullptr), 0xFF);
    EXPECT_EQ(Context()->llStallCycle, 0u) << "a read does not stall";
}

// STA WSYNC through the processor: the next instruction starts 98 cycles
// after a line start (processor clock 106 modulo 114).
TEST_F(AnticTest, WsyncThroughTheProcessorResumesAtCycleNinetyEight) {
    SetCode(0xC000, {
                        0x8D, 0x0A, 0xD4,  // $C000 STA WSYNC
                        0xEA,              // $C003 NOP
                        0x4C, 0x04, 0xC0,  // $C004 JMP *
                    });
    Boot();
    uint64_t llTarget = 0;
    for (int i = 0; i < 400; i++) {
        // Latches the first stall target seen once STA has finished and the NOP is next.
        if (Context()->usPC == 0xC003 && llTarget == 0) llTarget = Context()->llStallCycle;
        uint64_t llBefore = Context()->llCycle;
        uint16_t usPc = Context()->usPC;
        RunCycles(1);
        // PC may stay at $C003 for several passes during the stall; only the pass that moves it to
        // $C004 ran the NOP, so llBefore is the cycle where it started.
        if (usPc == 0xC003 && Context()->usPC == 0xC004) {
            EXPECT_EQ(llBefore, llTarget) << "NOP started off the release point";
            EXPECT_EQ(llBefore % 114, 106u);
            return;
        }
    }
    FAIL() << "the NOP after STA WSYNC never ran";
}

}  // namespace
