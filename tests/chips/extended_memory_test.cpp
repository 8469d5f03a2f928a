// PORTB's extended memory, every layout: a program of our own writes a
// distinct pattern into every bank and reads each back with main memory
// kept; ANTIC shows a bank the processor does not see where the layout
// parts them (and follows the processor where it does not); PORTB reads back
// what was written; the banks come back from a save state.
#include "chips/extended_memory.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "chips/registers.h"
#include "machine/atari.h"
#include "machine/save_state.h"
#include "support/machine_fixture.h"

namespace {

struct Layout {
    const char *pName;
    AtariMemoryLayout layout;
    uint32_t lBanks;
    std::vector<uint8_t> aBankBits;  // PORTB bits, lowest of the bank number first
    bool bApart;                     // ANTIC's own bit 5
};

const Layout m_aLayouts[] = {
    {"XE130", AtariMemoryLayout::k130Xe, 4, {2, 3}, true},
    {"Rambo320", AtariMemoryLayout::kRambo320, 16, {2, 3, 5, 6}, false},
    {"CompyShop320", AtariMemoryLayout::kCompyShop320, 16, {2, 3, 6, 7}, true},
    {"CompyShop576", AtariMemoryLayout::kCompyShop576, 32, {2, 3, 6, 7, 1}, true},
    {"Mb1088", AtariMemoryLayout::k1088, 64, {2, 3, 5, 6, 7, 1}, false},
};

// PORTB for bank n seen by the processor (bit 4 = 0), the OS ROM in.
uint8_t CpuBank(const Layout &layout, uint32_t n) {
    uint8_t c = 0xEF;
    for (size_t i = 0; i < layout.aBankBits.size(); i++) {
        const uint8_t cBit = uint8_t(1u << layout.aBankBits[i]);
        c = (n >> i) & 1 ? uint8_t(c | cBit) : uint8_t(c & ~cBit);
    }
    return c;
}

// The table of PORTB values at $0500 (their count at $04FF), then:
// every bank gets n at $4000 and n EOR $FF at $7FFF; main memory $AA at
// $4000; each bank read back into $0600 + n and $0700 + n, main memory's
// $4000 into $04FE. PORTB itself is read back into $04FD.
const std::vector<uint8_t> m_aBankProgram = {
    0xA9, 0x3C, 0x8D, 0x03, 0xD3,  // PBCTL = $3C: the port (as the OS: the latch first,
    0xA9, 0xFF, 0x8D, 0x01, 0xD3,  // $FF, or the ROM would go out as the lines turn outputs)
    0xA9, 0x38, 0x8D, 0x03, 0xD3,  // PBCTL = $38: the direction register
    0xA9, 0xFF, 0x8D, 0x01, 0xD3,  // every line an output
    0xA9, 0x3C, 0x8D, 0x03, 0xD3,  // PBCTL = $3C: the port
    0xA2, 0x00,                    // LDX #0
    0xBD, 0x00, 0x05,              // w: LDA $0500,X
    0x8D, 0x01, 0xD3,              // STA PORTB
    0x8E, 0x00, 0x40,              // STX $4000
    0x8A, 0x49, 0xFF,              // TXA / EOR #$FF
    0x8D, 0xFF, 0x7F,              // STA $7FFF
    0xE8, 0xEC, 0xFF, 0x04,        // INX / CPX $04FF
    0xD0, 0xEB,                    // BNE w
    0xA9, 0xFF, 0x8D, 0x01, 0xD3,  // PORTB = $FF: main memory
    0xA9, 0xAA, 0x8D, 0x00, 0x40,  // $4000 = $AA
    0xA2, 0x00,                    // LDX #0
    0xBD, 0x00, 0x05,              // r: LDA $0500,X
    0x8D, 0x01, 0xD3,              // STA PORTB
    0xAD, 0x00, 0x40,              // LDA $4000
    0x9D, 0x00, 0x06,              // STA $0600,X
    0xAD, 0xFF, 0x7F,              // LDA $7FFF
    0x9D, 0x00, 0x07,              // STA $0700,X
    0xE8, 0xEC, 0xFF, 0x04,        // INX / CPX $04FF
    0xD0, 0xE8,                    // BNE r
    0xAD, 0x01, 0xD3,              // LDA PORTB
    0x8D, 0xFD, 0x04,              // STA $04FD
    0xA9, 0xFF, 0x8D, 0x01, 0xD3,  // PORTB = $FF
    0xAD, 0x00, 0x40,              // LDA $4000
    0x8D, 0xFE, 0x04,              // STA $04FE
    0x4C, 0x65, 0xC0,              // done: JMP done
};
constexpr uint16_t kBankProgramDone = 0xC065;

class ExtendedMemoryTest : public korvex_test::MachineTest,
                           public testing::WithParamInterface<Layout> {
protected:
    void BootLayout() {
        SetCode(0xC000, m_aBankProgram);
        testing::internal::CaptureStdout();
        Boot(AtariDescribe(AtariMemoryFlag(GetParam().layout)));
        testing::internal::GetCapturedStdout();
        const Layout &layout = GetParam();
        Memory()[0x04FF] = uint8_t(layout.lBanks);
        for (uint32_t n = 0; n < layout.lBanks; n++) Memory()[0x0500 + n] = CpuBank(layout, n);
    }
};

TEST_P(ExtendedMemoryTest, EveryBankHoldsItsOwnPattern) {
    const Layout &layout = GetParam();
    BootLayout();
    EXPECT_EQ(Atari()->description.lMemoryBytes, 65536 + layout.lBanks * 16384);
    RunFrames(2);
    ASSERT_EQ(Context()->usPC, kBankProgramDone);
    for (uint32_t n = 0; n < layout.lBanks; n++) {
        EXPECT_EQ(Memory()[0x0600 + n], n) << "bank " << n;
        EXPECT_EQ(Memory()[0x0700 + n], uint8_t(~n)) << "bank " << n;
    }
    EXPECT_EQ(Memory()[0x04FE], 0xAA) << "main memory kept";
    EXPECT_EQ(Memory()[0x04FD], CpuBank(layout, layout.lBanks - 1)) << "PORTB read back";
    EXPECT_EQ(_6502_AccessKind(Context(), 0xC000), k6502AccessRom) << "the OS ROM stayed in";
    EXPECT_EQ(_6502_AccessKind(Context(), 0x5000), k6502AccessRam) << "self-test out";

    // The banks across a save state, into a machine started afresh.
    const std::vector<uint8_t> aState = AtariSaveState(Context());
    BootLayout();
    std::string sError;
    ASSERT_TRUE(AtariLoadState(Context(), aState.data(), aState.size(), &sError)) << sError;
    EXPECT_EQ(AtariSaveState(Context()), aState);
    for (uint32_t n = 0; n < layout.lBanks; n++) {
        Write(kPORTB, CpuBank(layout, n));
        EXPECT_EQ(Read(0x4000), n) << "bank " << n << " after the state";
    }
    Write(kPORTB, 0xFF);
    EXPECT_EQ(Read(0x4000), 0xAA);

    // A machine with other memory refuses the state and says which it needs.
    testing::internal::CaptureStdout();
    Boot(kAtariFlagFullMachine);
    testing::internal::GetCapturedStdout();
    EXPECT_FALSE(AtariLoadState(Context(), aState.data(), aState.size(), &sError));
    const std::string sWord = ExtendedMemory_Word(layout.layout);
    EXPECT_EQ(sError, "is a state of the full machine (-x, --memory " + sWord +
                          "), and this is the full machine (-x): start with -x --memory " + sWord);
}

// ANTIC draws a mode F line from $4000 (COLPF1 pixels for 1 bits): the last
// bank holds $FF there, main memory $00. With ANTIC's own bit (bit 5 = 0,
// bit 4 = 1) it shows the bank while the processor reads main memory; where
// the layout has no such bit it shows what the processor sees.
TEST_P(ExtendedMemoryTest, AnticShowsTheBankItIsGiven) {
    const Layout &layout = GetParam();
    BootLayout();
    RunFrames(2);
    for (uint16_t us = 0x4000; us < 0x4028; us++) {
        Write(kPORTB, CpuBank(layout, 0));
        Write(us, 0xFF);
        Write(kPORTB, 0xFF);
        Write(us, 0x00);
    }
    Poke(0x3000, {0x70, 0x4F, 0x00, 0x40, 0x41, 0x00, 0x30});  // 8 blank, mode F at $4000, JVB
    Write(kCOLPF1, 0x0E);
    Write(kCOLPF2, 0x00);
    Write(kCOLBK, 0x00);
    Write(kDLISTL, 0x00);
    Write(kDLISTH, 0x30);
    Write(kDMACTL, 0x22);
    const auto LitPixels = [&] {
        uint32_t lLit = 0;
        const uint8_t *pRow = Surface() + size_t(kFirstDisplayLine + 8) * kSurfaceWidth;
        for (uint32_t x = 0; x < kSurfaceWidth; x++) lLit += pRow[x] == 0x0E;
        return lLit;
    };
    Write(kPORTB, 0xFF);
    RunFrames(2);
    EXPECT_EQ(LitPixels(), 0u) << "main memory";
    const uint8_t cAnticOnly = uint8_t((CpuBank(layout, 0) | 0x10) & ~0x20);
    Write(kPORTB, cAnticOnly);
    RunFrames(2);
    EXPECT_EQ(Read(0x4000), 0x00) << "the processor's view: main memory";
    EXPECT_EQ(LitPixels(), layout.bApart ? 320u : 0u) << "ANTIC's view";
    Write(kPORTB, CpuBank(layout, 0));
    RunFrames(2);
    EXPECT_EQ(Read(0x4000), 0xFF);
    EXPECT_EQ(LitPixels(), layout.bApart ? 0u : 320u)
        << (layout.bApart ? "bit 5 = 1: ANTIC in main memory" : "ANTIC with the processor");
}

INSTANTIATE_TEST_SUITE_P(Layouts, ExtendedMemoryTest, testing::ValuesIn(m_aLayouts),
                         [](const testing::TestParamInfo<Layout> &info) {
                             return std::string(info.param.pName);
                         });

// --memory's words, and the bytes each layout makes.
TEST(ExtendedMemoryParseTest, EachChoiceAndNothingElse) {
    const struct {
        const char *pText;
        bool bTaken;
        uint32_t lKiB;
    } aCases[] = {{"64", true, 64},   {"128", true, 128},   {"320", true, 320}, {"320c", true, 320},
                  {"576", true, 576}, {"1088", true, 1088}, {"256", false, 0},  {"", false, 0},
                  {"128k", false, 0}, {"0128", false, 0}};
    for (const auto &c : aCases) {
        AtariMemoryLayout layout = AtariMemoryLayout::kXl;
        EXPECT_EQ(ExtendedMemory_Parse(c.pText, &layout), c.bTaken) << c.pText;
        if (c.bTaken) {
            EXPECT_EQ(ExtendedMemory_Bytes(layout), c.lKiB * 1024) << c.pText;
        }
    }
}

}  // namespace
