// The machine description: each part of it reaches the chips that act on it
// and no other. Machines with one part each are opened through
// AtariOpenMachine, the design's and the full machine through AtariOpen's
// flags, and every machine is asked the same four questions through the
// register handlers it has: does a player show, do the timers run freely
// and the speaker reach the sound generator, does the drive take a put
// command, what do the paddles read.
#include <gtest/gtest.h>

#include <string>

#include "chips/pokey.h"
#include "chips/registers.h"
#include "machine/atari.h"
#include "support/machine_fixture.h"
#include "support/rom_asm.h"

using namespace korvex_rom;

namespace {

std::string m_sCaption;

void RecordCaption(const char *pTitle, const char *) { m_sCaption = pTitle; }

AtariDescription With(bool AtariDescription::*pPart) {
    AtariDescription d = kAtariDefaultMachine;
    d.*pPart = true;
    return d;
}

AtariDescription WithPots(uint8_t cPot) {
    AtariDescription d = kAtariDefaultMachine;
    d.cPotUnplugged = cPot;
    return d;
}

struct DescriptionCase {
    const char *pName;
    int lFlags;                    // AtariOpen's, when bByFlags
    bool bByFlags;                 // AtariOpen; else AtariOpenMachine with description
    AtariDescription description;  // what the machine is to have
    bool bFullCaption;             // the drive's caption says "(full machine)"
};

void PrintTo(const DescriptionCase &c, std::ostream *pStream) { *pStream << c.pName; }

class DescriptionTest : public korvex_test::MachineTest,
                        public testing::WithParamInterface<DescriptionCase> {
protected:
    void SetUp() override {
        MachineTest::SetUp();
        m_pCaption = RecordCaption;
    }

    // Players 0 and 1 as solid 8-pixel-wide stripes at HPOS $80, player 0
    // in front in colour $46, their shapes from ANTIC's DMA (PMBASE $20,
    // two-line resolution: the bytes at $2200-$22FF). The display is off,
    // so every line is a blank line. Then an idle loop.
    void BuildProgram() {
        Assembler a;
        a.Org(0xC000);
        a.Label("reset");
        a.Op(LDA_IMM, 0x46);
        a.OpW(STA_ABS, kCOLPM0);
        a.Op(LDA_IMM, 0x80);
        a.OpW(STA_ABS, kHPOSP0);
        a.OpW(STA_ABS, kHPOSP1);
        a.Op(LDA_IMM, 0x20);
        a.OpW(STA_ABS, kPMBASE);
        a.Op(LDA_IMM, 0x02);  // GRACTL: players from DMA
        a.OpW(STA_ABS, kGRACTL);
        a.Op(LDA_IMM, 0x08);  // DMACTL: player DMA, no playfield
        a.OpW(STA_ABS, kDMACTL);
        a.Label("idle");
        a.OpL(JMP_ABS, "idle");
        a.Label("rti");
        a.Op(RTI);
        a.Org(0xFFFA);
        a.Word("rti");
        a.Word("reset");
        a.Word("rti");
        OsImage() = a.OsRom();
    }

    void Start(const DescriptionCase &c) {
        BuildProgram();
        testing::internal::CaptureStdout();
        if (c.bByFlags)
            Boot(c.lFlags);
        else
            Boot(c.description);
        testing::internal::GetCapturedStdout();
    }

    uint8_t Access(uint16_t usAddress, uint8_t *pValue) {
        Context()->usAddress = usAddress;
        return *Context()->pAccessTable[usAddress](Context(), pValue);
    }
    void Write(uint16_t usAddress, uint8_t cValue) { Access(usAddress, &cValue); }
};

TEST_P(DescriptionTest, EachPartReachesItsChipsAndNoOther) {
    const DescriptionCase &c = GetParam();
    const AtariDescription &d = c.description;
    Start(c);
    EXPECT_TRUE(Atari()->description == d);

    // Players: the stripes cover colour clocks $80-$87, pixels 256-271, and
    // player 1 meets player 0 (P1PL bit 0).
    for (uint16_t us = 0x2200; us < 0x2300; us++) Memory()[us] = 0xFF;
    RunFrames(2);
    EXPECT_EQ(Pixel(260, 100), d.bPlayers ? 0x46 : 0x00);
    EXPECT_EQ(Access(kP1PL, nullptr), d.bPlayers ? 0x01 : 0x00);

    // Paddles, as the handler hands POT0 out.
    EXPECT_EQ(Access(kPOT0, nullptr), d.cPotUnplugged);

    // Timer 1: free running, its slot is armed again after it fired; one
    // shot, it is empty. SKCTL 3 takes POKEY out of its initialisation state.
    Write(kSKCTL, 0x03);
    Write(kAUDCTL, 0x00);
    Write(kAUDF1, 0x10);
    Write(kIRQEN, 0x01);
    Write(kSTIMER, 0x00);
    RunCycles(2000);
    EXPECT_EQ(Atari()->llTimer1Cycle != kNoEvent, d.bPokeySound);

    // The speaker (CONSOL bit 3) as the sound generator last heard it.
    Write(kCONSOL, 0x00);
    if (d.bPokeySound) {
        EXPECT_EQ(Atari()->pokey.sound.cSpeaker, 0x00);
    }

    // A put command frame for sector 1 with no disk: a writable drive
    // answers (a refusal), the reading drive ignores it.
    const uint8_t aFrame[5] = {0x31, 0x50, 0x01, 0x00, uint8_t(0x31 + 0x50 + 0x01)};
    testing::internal::CaptureStdout();
    for (uint8_t cByte : aFrame) Write(kSEROUT, cByte);
    const std::string sSaid = testing::internal::GetCapturedStdout();
    EXPECT_EQ(Atari()->llSerialInputReadyCycle != kNoEvent, d.bWritableDrive);
    EXPECT_EQ(sSaid.find("Unsupported SIO command $50") != std::string::npos, !d.bWritableDrive);
    if (d.bWritableDrive) {
        EXPECT_EQ(m_sCaption,
                  std::string(c.bFullCaption ? kAtariCaptionFullMachine : kAtariCaption) + "  [1]");
    }
}

// clang-format off
const DescriptionCase m_aCases[] = {
    {"Default",       0,                                       true,  kAtariDefaultMachine,                    false},
    {"DefaultBasic",  kAtariFlagBasic,                         true,  kAtariDefaultMachine,                    false},
    {"Full",          kAtariFlagFullMachine,                   true,  kAtariFullMachine,                       true},
    {"FullBasic",     kAtariFlagFullMachine | kAtariFlagBasic, true,  kAtariFullMachine,                       true},
    {"PlayersOnly",   0,                                       false, With(&AtariDescription::bPlayers),       false},
    {"SoundOnly",     0,                                       false, With(&AtariDescription::bPokeySound),    false},
    {"DriveOnly",     0,                                       false, With(&AtariDescription::bWritableDrive), false},
    {"PotsOnly",      0,                                       false, WithPots(228),                           false},
};
// clang-format on

INSTANTIATE_TEST_SUITE_P(Parts, DescriptionTest, testing::ValuesIn(m_aCases),
                         [](const testing::TestParamInfo<DescriptionCase> &info) {
                             return std::string(info.param.pName);
                         });

}  // namespace
