// The built-in system ROM from power-up and RESET: the start screen and the
// OS variables programs find, the warm start that keeps memory (every RESET
// after the first), and the cartridge decision made by the BASIC switch;
// the full machine's sound through both starts.
#include <gmock/gmock.h>

#include <sndfile.h>

#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "media/atr_image.h"
#include "support/builtin_rom_fixture.h"
#include "support/run_program.h"
#include "support/test_programs.h"

namespace {

using korvex_test::BuiltinRomTest;
using korvex_test::WriteFile;

// --- start screen and reset ---------------------------------------------------

TEST_F(BuiltinRomTest, StartScreenAppearsWithinOneSecond) {
    Start();
    const int lFrames = RunUntilScreenHas("Monitor: type ? for its commands.", 50);
    EXPECT_LE(lFrames, 50) << ScreenText();
    const std::string s = ScreenText();
    EXPECT_THAT(s, testing::HasSubstr("No disk to boot."));
    EXPECT_THAT(s, testing::HasSubstr("D1.ATR"));
    EXPECT_THAT(s, testing::HasSubstr("F2 OPTION  F3 SELECT  F4 START"));
    EXPECT_THAT(s, testing::HasSubstr("F5 reset   F8 BREAK   F11 load D1.ATR"));
    EXPECT_THAT(s, testing::HasSubstr("Escape quits."));
    // The cursor: an inverse space right after the monitor's prompt.
    const uint16_t usCursor =
        uint16_t(Peek(0x58) + (Peek(0x59) << 8) + 40 * Peek(0x54) + Peek(0x55));
    EXPECT_EQ(Peek(usCursor), 0x80);
    EXPECT_EQ(Peek(uint16_t(usCursor - 1)), '>' - 0x20);
    EXPECT_EQ(Peek(0x5E) | (Peek(0x5F) << 8), usCursor);  // OLDADR
    EXPECT_EQ(Peek(0x5D), 0x00);                          // OLDCHR
    // The machine's OS variables as programs find them.
    EXPECT_EQ(Peek(0x6A), 0xC0);                          // RAMTOP, BASIC out
    EXPECT_EQ(Peek(0x58) | (Peek(0x59) << 8), 0xBC40);    // SAVMSC
    EXPECT_EQ(Peek(0x230) | (Peek(0x231) << 8), 0xBC20);  // SDLSTL
    EXPECT_EQ(Peek(0x2E5) | (Peek(0x2E6) << 8), 0xBC1F);  // MEMTOP
    EXPECT_EQ(Peek(0x2E7) | (Peek(0x2E8) << 8), 0x0700);  // MEMLO
    EXPECT_EQ(Peek(0x340), 6);                            // IOCB 0 open to E: (HATABS +6)
    EXPECT_EQ(Peek(0x62), 1);                             // PALNTS
    EXPECT_NE(Peek(0xFCD8), 0xA2);                        // cc65 atarixl: an XL OS
    EXPECT_EQ(Peek(0xFFF1), 0x02);
}

// The start screen's third line says why no program runs: no disk; a disk
// whose boot fails (its boot code returns carry set, three attempts); a
// disk that booted and whose program came back to DOSVEC.
struct ReasonCase {
    const char *pName;
    std::vector<uint8_t> aBootCode;  // empty: no disk
    const char *pLine;
};

class StartScreenReasonTest : public BuiltinRomTest,
                              public testing::WithParamInterface<ReasonCase> {};

TEST_P(StartScreenReasonTest, ThirdLineSaysWhyNoProgramRuns) {
    const ReasonCase &c = GetParam();
    if (c.aBootCode.empty()) {
        Start();
    } else {
        WriteFile("why.atr",
                  korvex_atr::ImageOfSectors({korvex_test::BootSector(c.aBootCode)}, 10));
        Start(0, "why.atr");
    }
    const int lFrames = RunUntilScreenHas("Monitor: type ? for its commands.", 200);
    ASSERT_LE(lFrames, 200) << ScreenText();
    EXPECT_EQ(Row(2), std::string("  ") + c.pLine) << ScreenText();
}

INSTANTIATE_TEST_SUITE_P(
    Reasons, StartScreenReasonTest,
    testing::Values(ReasonCase{"NoDisk", {}, "No disk to boot."},
                    ReasonCase{"BootFails", {0x38, 0x60}, "The disk in drive 1 did not boot."},
                    ReasonCase{"ProgramReturned", {0x18, 0x60}, "The program has returned."}),
    [](const testing::TestParamInfo<ReasonCase> &info) { return std::string(info.param.pName); });

TEST_F(BuiltinRomTest, ResetKeyGivesAWarmStartThatKeepsMemory) {
    Start();
    ASSERT_LE(RunUntilScreenHas("Monitor", 50), 50);
    EXPECT_EQ(Peek(0x08), 0x00);  // WARMST after the cold start
    Memory()[0x4000] = 0xAB;
    Key(SDLK_F5, true);
    Key(SDLK_F5, false);
    ASSERT_LE(RunUntil([&] { return Peek(0x08) == 0xFF; }, 20), 20);
    EXPECT_LE(RunUntilScreenHas("Korvex system ROM", 50), 50);
    EXPECT_EQ(Peek(0x4000), 0xAB);
    EXPECT_EQ(Peek(0x2FC), 0xFF);  // CH reset
}

TEST_F(BuiltinRomTest, EveryResetAfterTheFirstIsAWarmStart) {
    // The warm start clears $0200-$03EC, where the power-up bytes live: it
    // must write them again, or the next RESET is taken for a power-on.
    Start();
    ASSERT_LE(RunUntilScreenHas("Monitor", 50), 50);
    for (int lReset = 1; lReset <= 2; lReset++) {
        Memory()[0x4000] = uint8_t(0xA0 + lReset);
        Memory()[0x08] = 0x00;
        Key(SDLK_F5, true);
        Key(SDLK_F5, false);
        RunFrames(20);
        EXPECT_EQ(Peek(0x08), 0xFF) << "reset " << lReset;  // WARMST
        EXPECT_EQ(Peek(0x4000), 0xA0 + lReset) << "reset " << lReset;
        EXPECT_EQ(Peek(0x33D), 0x5C);
        EXPECT_EQ(Peek(0x33E), 0x93);
        EXPECT_EQ(Peek(0x33F), 0x25);
    }
}

// --- sound -------------------------------------------------------------------------

// The full machine's sound from power-on through a cold start, and a RESET
// at frame 50 (a warm start): nothing plays, so every sample stays near
// silence. One speaker step is about 4 800; a clear GTIA page would hold the
// speaker out of its rest position until the first vertical blank.
TEST_F(BuiltinRomTest, ColdAndWarmStartAreSilent) {
    const korvex_test::ProgramRun run = korvex_test::RunProgramHere(
        korvex_test::KorvexRunPath(),
        {"-x", "--frames", "100", "--key", "50:f5", "--wav", "start.wav"}, 60);
    ASSERT_EQ(run.lStatus, 0) << run.sErr;
    SF_INFO info = {};
    SNDFILE *pFile = sf_open("start.wav", SFM_READ, &info);
    ASSERT_NE(pFile, nullptr) << sf_strerror(nullptr);
    std::vector<short> aSamples(size_t(info.frames) * size_t(info.channels));
    const sf_count_t llRead = sf_readf_short(pFile, aSamples.data(), info.frames);
    sf_close(pFile);
    ASSERT_EQ(llRead, info.frames);
    EXPECT_EQ(info.frames, 2 * info.samplerate) << "two seconds";
    int lLoudest = 0;
    size_t lWhere = 0;
    for (size_t i = 0; i < aSamples.size(); i++) {
        if (std::abs(aSamples[i]) > lLoudest) {
            lLoudest = std::abs(aSamples[i]);
            lWhere = i;
        }
    }
    EXPECT_LE(lLoudest, 48) << "at sample " << lWhere;
}

// --- cartridge -----------------------------------------------------------------

TEST_F(BuiltinRomTest, CartridgeStartsWithTheBasicSwitchOnly) {
    std::vector<uint8_t> aCart(8192, 0xFF);
    const uint8_t aRun[] = {0xA9, 0x5A, 0x8D, 0x00, 0x06,  // $A000: LDA #$5A; STA $0600
                            0x4C, 0x05, 0xA0};             // JMP $A005
    const uint8_t aInit[] = {0xEE, 0x01, 0x06, 0x60};      // $A010: INC $0601; RTS
    memcpy(&aCart[0], aRun, sizeof aRun);
    memcpy(&aCart[0x10], aInit, sizeof aInit);
    aCart[0x1FFA] = 0x00;  // run address $A000
    aCart[0x1FFB] = 0xA0;
    aCart[0x1FFC] = 0x00;  // cartridge present
    aCart[0x1FFD] = 0x04;  // start it after its init
    aCart[0x1FFE] = 0x10;  // init address $A010
    aCart[0x1FFF] = 0xA0;
    WriteFile("ATARIBAS.ROM", aCart);

    Start(1);  // -b
    ASSERT_LE(RunUntil([&] { return Peek(0x600) == 0x5A; }, 50), 50);
    EXPECT_EQ(Peek(0x601), 1);
    EXPECT_EQ(Peek(0x6A), 0xA0);  // RAMTOP below the cartridge
    EXPECT_FALSE(ScreenHas("Korvex system ROM"));

    Start(0);
    EXPECT_LE(RunUntilScreenHas("Korvex system ROM", 50), 50);
    EXPECT_NE(Peek(0x600), 0x5A);
    EXPECT_EQ(Peek(0x601), 0);
    EXPECT_EQ(Peek(0x6A), 0xC0);
}

}  // namespace
