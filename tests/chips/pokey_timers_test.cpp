// The full machine's POKEY in the running machine: timer interrupts counted
// by a small 6502 program over a second of machine time for several AUDF
// and AUDCTL settings (and the same program on the default machine, whose
// timers fire once), RANDOM read from the polynomial counter at the cycle of
// the read, and the sound generator fed by the register handlers.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "chips/pokey_sound.h"
#include "machine/atari.h"
#include "support/machine_fixture.h"
#include "support/rom_asm.h"

using namespace korvex_rom;

namespace {

struct TimerCase {
    const char *pName;
    bool bFullMachine;
    uint8_t cSkctl;
    uint8_t cAudctl;
    uint8_t aAudf[4];
    uint8_t cIrqen;
    double aExpected[3];  // interrupts of timers 1, 2 and 4 in 50 frames
};

void PrintTo(const TimerCase &c, std::ostream *pStream) { *pStream << c.pName; }

// 50 frames of machine cycles over a pulse period.
constexpr double PerSecond(double dPeriod) { return 50.0 * 35568 / dPeriod; }

class PokeyTimerTest : public korvex_test::MachineTest,
                       public testing::WithParamInterface<TimerCase> {
protected:
    // Sets up POKEY, enables the interrupts, CLI, STIMER, then idles. The
    // IRQ handler counts each pending timer in a 16-bit counter ($80/$81
    // timer 1, $82/$83 timer 2, $84/$85 timer 4) and acknowledges it by
    // clearing its IRQEN bit and setting it again.
    void BuildProgram(const TimerCase &c) {
        Assembler a;
        a.ResetEntry();
        a.Op(LDA_IMM, c.cSkctl);
        a.OpW(STA_ABS, kSKCTL);
        a.Op(LDA_IMM, c.cAudctl);
        a.OpW(STA_ABS, kAUDCTL);
        for (uint16_t i = 0; i < 4; i++) {
            a.Op(LDA_IMM, c.aAudf[i]);
            a.OpW(STA_ABS, uint16_t(kAUDF1 + 2 * i));
        }
        a.Op(LDA_IMM, c.cIrqen);
        a.OpW(STA_ABS, kIRQEN);
        a.Op(CLI);
        a.OpW(STA_ABS, kSTIMER);
        a.Label("idle");
        a.OpL(JMP_ABS, "idle");

        a.Label("irq");
        a.Op(PHA);
        const uint8_t aBits[3] = {0x01, 0x02, 0x04};
        for (int t = 0; t < 3; t++) {
            const std::string sNext = "next" + std::to_string(t);
            const std::string sHigh = "high" + std::to_string(t);
            a.OpW(LDA_ABS, kIRQST);
            a.Op(AND_IMM, aBits[t]);
            a.Branch(BNE, sNext);
            a.Op(INC_ZP, uint8_t(0x80 + 2 * t));
            a.Branch(BNE, sHigh);
            a.Op(INC_ZP, uint8_t(0x81 + 2 * t));
            a.Label(sHigh);
            a.Op(LDA_IMM, uint8_t(c.cIrqen & ~aBits[t]));
            a.OpW(STA_ABS, kIRQEN);
            a.Op(LDA_IMM, c.cIrqen);
            a.OpW(STA_ABS, kIRQEN);
            a.Label(sNext);
        }
        a.Op(PLA);
        a.Op(RTI);
        a.Label("nmi");
        a.Op(RTI);
        a.Org(0xFFFA);
        a.Word("nmi");
        a.Word("reset");
        a.Word("irq");
        OsImage() = a.OsRom();
    }

    uint32_t Count(int t) const { return Memory()[0x80 + 2 * t] | Memory()[0x81 + 2 * t] << 8; }
};

TEST_P(PokeyTimerTest, InterruptsCountedOverASecond) {
    const TimerCase &c = GetParam();
    BuildProgram(c);
    Boot(c.bFullMachine ? kAtariFlagFullMachine : 0);
    RunFrames(50);
    for (int t = 0; t < 3; t++) {
        EXPECT_NEAR(double(Count(t)), c.aExpected[t], 2.0) << c.pName << ", timer "
                                                           << "124"[t];
    }
}

// clang-format off
const TimerCase m_aTimerCases[] = {
    {"Timer1At64k", true, 3, 0x00, {255, 0, 0, 0}, 0x01, {PerSecond(256 * 28), 0, 0}},
    {"Timer2At15k", true, 3, 0x01, {0, 99, 0, 0}, 0x02, {0, PerSecond(100 * 114), 0}},
    {"Timer4At64k", true, 3, 0x00, {0, 0, 0, 15}, 0x04, {0, 0, PerSecond(16 * 28)}},
    {"Timer1At179M", true, 3, 0x40, {200, 0, 0, 0}, 0x01, {PerSecond(204), 0, 0}},
    {"Timer2OfPair12At179M", true, 3, 0x50, {0x00, 0x10, 0, 0}, 0x02, {0, PerSecond(4096 + 7), 0}},
    {"Timer4OfPair34At64k", true, 3, 0x08, {0, 0, 44, 1}, 0x04, {0, 0, PerSecond(301 * 28)}},
    {"Timers1And4", true, 3, 0x00, {100, 0, 0, 200}, 0x05, {PerSecond(101 * 28), 0, PerSecond(201 * 28)}},
    {"DisabledTimerStaysQuiet", true, 3, 0x00, {10, 10, 0, 10}, 0x02, {0, PerSecond(11 * 28), 0}},
    {"SkctlResetStateHoldsTheTimers", true, 0, 0x00, {10, 10, 0, 10}, 0x07, {0, 0, 0}},
    // The default machine: one interrupt per timer and STIMER, AUDF cycles on.
    {"DefaultMachineIsOneShot", false, 3, 0x00, {255, 0, 0, 15}, 0x05, {1, 0, 1}},
};
// clang-format on

INSTANTIATE_TEST_SUITE_P(Table, PokeyTimerTest, testing::ValuesIn(m_aTimerCases),
                         [](const testing::TestParamInfo<TimerCase> &info) {
                             return std::string(info.param.pName);
                         });

class PokeyFullMachineTest : public korvex_test::MachineTest {};

TEST_F(PokeyFullMachineTest, RandomIsThePolynomialCounterAtTheCycleOfTheRead) {
    Boot(kAtariFlagFullMachine);
    AtariState *pAtari = Atari();
    EXPECT_EQ(Read(kRANDOM), 0xFF) << "SKCTL's reset state holds the counter";
    pAtari->llClock = 1000;
    Write(kSKCTL, 3);
    // One step per cycle: the state shifts right, so each read holds the
    // previous one's upper seven bits one place lower.
    uint8_t aValues[64];
    for (int n = 0; n < 64; n++) {
        pAtari->llClock = 5000 + uint64_t(n);
        aValues[n] = Read(kRANDOM);
    }
    for (int n = 1; n < 64; n++) EXPECT_EQ(aValues[n] & 0x7F, aValues[n - 1] >> 1) << n;
    // Repeats after 131 071 cycles, or 511 with the 9-bit counter.
    pAtari->llClock = 5000 + 131071;
    EXPECT_EQ(Read(kRANDOM), aValues[0]);
    pAtari->llClock = 5000 + 17;
    EXPECT_EQ(Read(kRANDOM), aValues[17]) << "reads change nothing";
    Write(kAUDCTL, 0x80);
    pAtari->llClock = 7000;
    const uint8_t c9 = Read(kRANDOM);
    pAtari->llClock = 7000 + 511;
    EXPECT_EQ(Read(kRANDOM), c9);
    pAtari->llClock = 7000 + 1;
    EXPECT_EQ(Read(kRANDOM) & 0x7F, c9 >> 1);
}

TEST_F(PokeyFullMachineTest, RegisterWritesReachTheSoundGenerator) {
    Boot(kAtariFlagFullMachine);
    AtariState *pAtari = Atari();
    pAtari->llClock = 100;
    Write(kSKCTL, 3);
    Write(kAUDF1, 100);
    Write(kAUDC1, 0xAF);
    Write(kSTIMER, 0);
    EXPECT_EQ(pAtari->pokey.sound.aChannel[0].cAudf, 100);
    EXPECT_EQ(pAtari->pokey.sound.aChannel[0].cAudc, 0xAF);
    EXPECT_NE(pAtari->pokey.sound.aChannel[0].llNext, kPokeyNever);
    // A frame later, a frame of samples is there: a 314 Hz tone, not silence.
    RunFrames(1);
    int16_t aSamples[2000];
    const uint32_t n = PokeySound_Read(&pAtari->pokey.sound, aSamples, 2000);
    EXPECT_GE(n, 800u);
    int16_t sMin = 32767, sMax = -32768;
    for (uint32_t i = 0; i < n; i++) {
        sMin = std::min(sMin, aSamples[i]);
        sMax = std::max(sMax, aSamples[i]);
    }
    EXPECT_GT(sMax - sMin, 5000);
}

TEST_F(PokeyFullMachineTest, TheDefaultMachineLeavesTheGeneratorAlone) {
    Boot(0);
    Write(kSKCTL, 3);
    Write(kAUDC1, 0xAF);
    Write(kSTIMER, 0);
    Write(kCONSOL, 0);
    RunFrames(2);
    const PokeySoundState &sound = Atari()->pokey.sound;
    EXPECT_EQ(sound.llCycle, 0u);
    EXPECT_EQ(sound.aChannel[0].cAudc, 0);
    EXPECT_EQ(sound.lRate, 0u);
}

}  // namespace
