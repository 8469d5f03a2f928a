// Frame driver: 312 lines of 114 cycles, line alignment, VCOUNT per line,
// display-list walk (line counts, vertical scrolling, 1 KiB wrap, DMA off,
// the 248-line limit), display-list and vertical-blank interrupts, and the
// tracing frame.
//
// The test programs write to a probe register at $D600 (no chip there), whose
// access function records the machine state at that moment. The main loop
// is "STA probe / JMP loop" at $C000; the NMI handler is "STA probe / RTI" at
// $C100, so the probe's usPC tells the two apart.
#include <algorithm>
#include <map>
#include <sstream>

#include "chips/registers.h"
#include "machine/atari_step.h"
#include "support/machine_fixture.h"

namespace {

constexpr uint16_t kProbe = 0xD600;
constexpr uint16_t kMainLoop = 0xC000;
constexpr uint16_t kNmiHandler = 0xC100;
constexpr uint16_t kPcAfterNmiProbe = kNmiHandler + 3;
constexpr uint16_t kDisplayList = 0x2000;

struct Sample {
    uint64_t llClock;
    uint64_t llCycle;
    uint32_t lScanline;
    uint64_t llDliCycle;
    uint16_t usDisplayListAddress;
    uint16_t usScanAddress;
    uint16_t usPC;
    uint8_t cVcount;
    uint8_t cNmist;
};

std::vector<Sample> g_aSamples;
int g_lDmaOnAtLine = -1;  // the probe turns DMA on (write side) at this line

uint8_t *Probe(_6502_Context *pContext, uint8_t *) {
    AtariState *p = pContext->pAtari;
    g_aSamples.push_back({p->llClock, pContext->llCycle, p->lScanline, p->llDliCycle,
                          p->usDisplayListAddress, p->usScanAddress, pContext->usPC,
                          pContext->pMemory[kVCOUNT], pContext->pMemory[kNMIST]});
    if (int(p->lScanline) == g_lDmaOnAtLine) pContext->pWriteShadow[kDMACTL] = 0x22;
    return &pContext->pMemory[kProbe];
}

class FrameTest : public korvex_test::MachineTest {
protected:
    void SetUp() override {
        MachineTest::SetUp();
        g_aSamples.clear();
        g_aSamples.reserve(20000);
        g_lDmaOnAtLine = -1;
        SetCode(kMainLoop, {0x8D, uint8_t(kProbe), uint8_t(kProbe >> 8), 0x4C, uint8_t(kMainLoop),
                            uint8_t(kMainLoop >> 8)});
        SetCode(kNmiHandler, {0x8D, uint8_t(kProbe), uint8_t(kProbe >> 8), 0x40});
        SetVectors(kNmiHandler, kMainLoop, korvex_test::kDefaultIrqHandler);
    }

    // Boots, installs the probe, puts the display list at kDisplayList and
    // sets DMACTL and NMIEN (write sides) for the next frame.
    void BootWithDisplayList(const std::vector<uint8_t> &aList, uint8_t cDmactl, uint8_t cNmien) {
        Boot();
        _6502_SetIo(Context(), kProbe, Probe);
        for (size_t i = 0; i < aList.size(); i++) Memory()[kDisplayList + i] = aList[i];
        Atari()->usDisplayListAddress = kDisplayList;
        WriteShadow()[kDMACTL] = cDmactl;
        WriteShadow()[kNMIEN] = cNmien;
    }

    // Runs one frame with fresh samples; returns the clock at its start.
    uint64_t RunProbedFrame() {
        g_aSamples.clear();
        uint64_t llStart = Atari()->llClock;
        RunFrames(1);
        return llStart;
    }

    static std::vector<Sample> Where(bool (*pKeep)(const Sample &)) {
        std::vector<Sample> a;
        for (const Sample &s : g_aSamples)
            if (pKeep(s)) a.push_back(s);
        return a;
    }
    static bool IsHandler(const Sample &s) { return s.usPC == kPcAfterNmiProbe; }
};

std::vector<uint8_t> Repeat(uint8_t c, int n) { return std::vector<uint8_t>(size_t(n), c); }
std::vector<uint8_t> operator+(std::vector<uint8_t> a, const std::vector<uint8_t> &b) {
    a.insert(a.end(), b.begin(), b.end());
    return a;
}
const std::vector<uint8_t> kJvbToStart = {0x41, uint8_t(kDisplayList), uint8_t(kDisplayList >> 8)};

struct FrameCase {
    const char *pName;
    std::vector<uint8_t> aList;
    uint8_t cDmactl;
};
void PrintTo(const FrameCase &c, std::ostream *pOut) { *pOut << c.pName; }

class FrameGeometryTest : public FrameTest, public testing::WithParamInterface<FrameCase> {};

// Every frame is 312 lines and 35 568 cycles, lines start at 8 modulo 114,
// and VCOUNT reads line / 2 throughout, whatever the display list.
TEST_P(FrameGeometryTest, FrameIs312LinesOf114CyclesWithVcountPerLine) {
    const FrameCase &c = GetParam();
    BootWithDisplayList(c.aList, c.cDmactl, 0xC0);
    for (int lFrame = 0; lFrame < 3; lFrame++) {
        SCOPED_TRACE(testing::Message() << "frame " << lFrame);
        uint64_t llStart = RunProbedFrame();
        EXPECT_EQ(llStart % kCyclesPerLine, 8u);
        EXPECT_EQ(Atari()->llClock - llStart, 35568u);
        EXPECT_EQ(Atari()->lScanline, 312u);
        EXPECT_EQ(Memory()[kVCOUNT], 156);
        std::map<uint32_t, int> aSamplesPerLine;
        for (const Sample &s : g_aSamples) {
            uint32_t lLine = uint32_t((s.llClock - llStart) / kCyclesPerLine);
            ASSERT_EQ(s.lScanline, lLine) << "clock " << s.llClock;
            ASSERT_EQ(s.cVcount, s.lScanline >> 1) << "line " << s.lScanline;
            aSamplesPerLine[lLine]++;
        }
        for (uint32_t lLine : {0u, 1u, 100u, 249u, 311u})
            EXPECT_GT(aSamplesPerLine[lLine], 0) << lLine;
        EXPECT_EQ(aSamplesPerLine.count(312), 0u);
    }
}

INSTANTIATE_TEST_SUITE_P(
    DisplayLists, FrameGeometryTest,
    testing::Values(FrameCase{"DmaOff", Repeat(0x70, 4) + kJvbToStart, 0x00},
                    FrameCase{"BlankLines", Repeat(0x70, 4) + kJvbToStart, 0x22},
                    FrameCase{"TextWithDli",
                              Repeat(0x70, 3) + std::vector<uint8_t>{0x42, 0x00, 0x30} +
                                  Repeat(0x82, 23) + kJvbToStart,
                              0x22},
                    FrameCase{"MixedModesWide",
                              std::vector<uint8_t>{0x70, 0x4F, 0x00, 0x30} + Repeat(0x0F, 20) +
                                  Repeat(0x8E, 30) + Repeat(0x0C, 10) + Repeat(0x2D, 10) +
                                  Repeat(0x1A, 10) + Repeat(0x07, 5) + kJvbToStart,
                              0x23},
                    FrameCase{"NarrowScrolled", Repeat(0x32, 20) + Repeat(0x12, 10) + kJvbToStart,
                              0x21},
                    FrameCase{"RunsOffTheEnd", Repeat(0x02, 40), 0x22}),
    [](const testing::TestParamInfo<FrameCase> &c) { return std::string(c.param.pName); });

// Lines of every sample, per display-list address seen: the line at which
// the driver fetched each instruction.
std::vector<std::pair<uint32_t, uint16_t>> InstructionStarts(uint64_t llStart) {
    std::vector<std::pair<uint32_t, uint16_t>> a;
    int lLastAddress = -1;
    for (const Sample &s : g_aSamples) {
        uint32_t lLine = uint32_t((s.llClock - llStart) / kCyclesPerLine);
        if (lLine < kFirstDisplayLine || lLine >= kVerticalBlankLine) continue;
        if (int(s.usDisplayListAddress) != lLastAddress)
            a.push_back({lLine, s.usDisplayListAddress});
        lLastAddress = s.usDisplayListAddress;
    }
    return a;
}

struct ScrollCase {
    const char *pName;
    uint8_t cVscrol;
    std::vector<uint8_t> aList;    // at kDisplayList, after one $70
    std::vector<uint32_t> aLines;  // lines of each instruction from the second on
};
void PrintTo(const ScrollCase &c, std::ostream *pOut) { *pOut << c.pName; }

class VerticalScrollTest : public FrameTest, public testing::WithParamInterface<ScrollCase> {};

TEST_P(VerticalScrollTest, InstructionsCoverTheExpectedLines) {
    const ScrollCase &c = GetParam();
    // Narrow playfield: leaves the processor cycles in every line to probe.
    BootWithDisplayList(std::vector<uint8_t>{0x70} + c.aList + Repeat(0x70, 20), 0x21, 0x00);
    WriteShadow()[kVSCROL] = c.cVscrol;
    uint64_t llStart = RunProbedFrame();
    // Every display line must have been probed for the starts to be exact.
    std::map<uint32_t, int> aPerLine;
    for (const Sample &s : g_aSamples) aPerLine[uint32_t((s.llClock - llStart) / kCyclesPerLine)]++;
    for (uint32_t l = 8; l < 100; l++) ASSERT_GT(aPerLine[l], 0) << "no sample in line " << l;

    std::vector<std::pair<uint32_t, uint16_t>> aStarts = InstructionStarts(llStart);
    ASSERT_GE(aStarts.size(), c.aLines.size() + 2);
    EXPECT_EQ(aStarts[0].first, 8u);
    EXPECT_EQ(aStarts[1].first, 16u) << "the leading $70 is 8 lines";
    for (size_t i = 0; i < c.aLines.size(); i++) {
        uint32_t lLines = aStarts[i + 2].first - aStarts[i + 1].first;
        EXPECT_EQ(lLines, c.aLines[i]) << "instruction " << i << " of the case";
    }
}

INSTANTIATE_TEST_SUITE_P(
    Cases, VerticalScrollTest,
    testing::Values(
        // First line of a region from row VSCROL, lines inside whole, and the
        // first unscrolled instruction after it VSCROL + 1 lines.
        ScrollCase{"Vscrol3Mode2", 3, {0x22, 0x22, 0x02, 0x70}, {5, 8, 4}},
        ScrollCase{"Vscrol3ThenModeF", 3, {0x22, 0x22, 0x0F, 0x70}, {5, 8, 1}},
        ScrollCase{"Vscrol3ThenModeE", 3, {0x22, 0x0E, 0x70}, {5, 1}},
        ScrollCase{"Vscrol3ThenModeC", 3, {0x22, 0x0C, 0x70}, {5, 1}},
        ScrollCase{"Vscrol3ThenBlank", 3, {0x22, 0x22, 0x70, 0x70}, {5, 8, 4, 8}},
        ScrollCase{"Vscrol9Mode2", 9, {0x22, 0x02, 0x70}, {1, 10, 8}},
        ScrollCase{"Vscrol0", 0, {0x22, 0x22, 0x02, 0x70}, {8, 8, 1, 8}},
        // The rule looks at the instruction just before: a jump after the
        // region is cut, the instruction after the jump is not.
        ScrollCase{"JumpEndsTheRegion", 3, {0x22, 0x01, 0x05, 0x20, 0x02, 0x70}, {5, 4, 8}},
        // Bit 5 on blank lines does not open a region ($70 has it).
        ScrollCase{"BlankWithBit5", 3, {0x70, 0x02, 0x70}, {8, 8}},
        // Mode 3 lines are 10 lines.
        ScrollCase{"Vscrol3Mode3", 3, {0x23, 0x23, 0x03, 0x70}, {7, 10, 4}}),
    [](const testing::TestParamInfo<ScrollCase> &c) { return std::string(c.param.pName); });

// A mode 2 line with the interrupt bit starting at line 100: due at the first
// cycle of line 107; NMIST bit 7 is set during line 107 and cleared at its end.
TEST_F(FrameTest, DisplayListInterruptAtTheFirstCycleOfTheLastLine) {
    std::vector<uint8_t> aList = Repeat(0x70, 11) + std::vector<uint8_t>{0x30, 0x82} + kJvbToStart;
    BootWithDisplayList(aList, 0x21, 0x80);
    RunFrames(1);
    uint64_t llStart = RunProbedFrame();
    uint64_t llDue = llStart + 107 * kCyclesPerLine;
    bool bSeenScheduled = false;
    for (const Sample &s : g_aSamples) {
        if (s.lScanline >= 100 && s.lScanline < 107) {
            EXPECT_EQ(s.llDliCycle, llDue) << "line " << s.lScanline;
            bSeenScheduled = true;
        }
        if (s.lScanline < 100 || s.lScanline > 107) {
            EXPECT_EQ(s.llDliCycle, kNoEvent);
        }
        if (s.lScanline == 107 && s.llClock >= llDue + 30) {
            EXPECT_TRUE(s.cNmist & 0x80) << s.llClock;
        }
        if (s.lScanline != 107) {
            EXPECT_FALSE(s.cNmist & 0x80) << "line " << s.lScanline;
        }
    }
    EXPECT_TRUE(bSeenScheduled);
    std::vector<Sample> aHandler = Where(IsHandler);
    ASSERT_EQ(aHandler.size(), 1u) << "one interrupt, no vertical blank NMI";
    EXPECT_EQ(aHandler[0].lScanline, 107u);
    EXPECT_LE(aHandler[0].llClock - llDue, 24u);
    EXPECT_TRUE(aHandler[0].cNmist & 0x80);
}

// The line limit also bounds where a display-list interrupt lands.
TEST_F(FrameTest, LastInstructionIsCutAtLine248) {
    // clang-format off
    struct { std::vector<uint8_t> aList; uint32_t lFirstLine; } aCases[] = {
        {Repeat(0x70, 29) + std::vector<uint8_t>{0x40, 0x82, 0x02}, 245},  // mode 2 at 245: 3 lines
        {Repeat(0x70, 29) + std::vector<uint8_t>{0x87, 0x02}, 240},        // mode 7 at 240: 8 lines
    };
    // clang-format on
    for (const auto &c : aCases) {
        SCOPED_TRACE(testing::Message() << "first line " << c.lFirstLine);
        BootWithDisplayList(c.aList, 0x21, 0x80);
        uint64_t llStart = RunProbedFrame();
        EXPECT_EQ(Atari()->llClock - llStart, 35568u);
        std::vector<Sample> aHandler = Where(IsHandler);
        ASSERT_EQ(aHandler.size(), 1u);
        EXPECT_EQ(aHandler[0].lScanline, 247u);
        // The instruction after is never fetched: the walk stopped at 248.
        EXPECT_EQ(Atari()->usDisplayListAddress, kDisplayList + c.aList.size() - 1);
    }
}

// After a scrolled region a mode F line draws one line but counts VSCROL + 1
// for its interrupt, which then lands in a later instruction's lines.
TEST_F(FrameTest, ModeFAfterARegionTimesItsInterruptByTheCountedLines) {
    BootWithDisplayList({0x70, 0x22, 0x8F, 0x70, 0x70, 0x41, 0x00, 0x20}, 0x21, 0x80);
    WriteShadow()[kVSCROL] = 3;
    uint64_t llStart = RunProbedFrame();
    auto aStarts = InstructionStarts(llStart);
    ASSERT_GE(aStarts.size(), 4u);
    EXPECT_EQ(aStarts[2].first, 21u) << "$8F starts after the 5 lines of the region";
    EXPECT_EQ(aStarts[3].first, 22u) << "and draws one line";
    std::vector<Sample> aHandler = Where(IsHandler);
    ASSERT_EQ(aHandler.size(), 1u);
    EXPECT_EQ(aHandler[0].lScanline, 24u) << "due at the fourth counted line";
    EXPECT_EQ(Atari()->llDliCycle, kNoEvent);
}

TEST_F(FrameTest, JvbByte41BlanksTheRestButOtherJumpsGoOn) {
    // $41 at line 8: a jump with 5 blank lines, then the rest is blank and no
    // further instruction is fetched.
    BootWithDisplayList({0x41, 0x00, 0x21}, 0x22, 0x00);
    Memory()[0x2100] = 0x82;  // would raise an interrupt if ever fetched
    uint64_t llStart = RunProbedFrame();
    EXPECT_EQ(Atari()->usDisplayListAddress, 0x2100);
    auto aStarts = InstructionStarts(llStart);
    ASSERT_EQ(aStarts.size(), 1u);
    EXPECT_EQ(aStarts[0].second, 0x2100);

    // $C1 (jump with interrupt): 5 blank lines with the interrupt on the fifth,
    // then the walk continues at the jump address.
    BootWithDisplayList({0xC1, 0x00, 0x21}, 0x22, 0x80);
    Memory()[0x2100] = 0x70;
    Memory()[0x2101] = 0x41;
    Memory()[0x2102] = 0x00;
    Memory()[0x2103] = 0x20;
    llStart = RunProbedFrame();
    std::vector<Sample> aHandler = Where(IsHandler);
    ASSERT_EQ(aHandler.size(), 1u);
    EXPECT_EQ(aHandler[0].lScanline, 12u);
    aStarts = InstructionStarts(llStart);
    ASSERT_GE(aStarts.size(), 3u);
    EXPECT_EQ(aStarts[1].first, 13u);
    EXPECT_EQ(aStarts[1].second, 0x2101);
    EXPECT_EQ(aStarts[2].first, 21u);
    EXPECT_EQ(Atari()->usDisplayListAddress, kDisplayList) << "the final $41 loaded its address";

    // $01: a jump with one blank line, then the walk goes on.
    BootWithDisplayList({0x01, 0x00, 0x21}, 0x22, 0x00);
    llStart = RunProbedFrame();
    aStarts = InstructionStarts(llStart);
    ASSERT_GE(aStarts.size(), 2u);
    EXPECT_EQ(aStarts[1].first, 9u);
}

TEST_F(FrameTest, LmsLoadsTheMemoryScanCounter) {
    BootWithDisplayList({0x42, 0x00, 0x30, 0x41, 0x00, 0x20}, 0x21, 0x00);
    uint64_t llStart = RunProbedFrame();
    auto aStarts = InstructionStarts(llStart);
    ASSERT_GE(aStarts.size(), 2u);
    EXPECT_EQ(aStarts[0].second, kDisplayList + 3) << "opcode and both operand bytes fetched";
    EXPECT_EQ(aStarts[1].first, 16u) << "a mode 2 line is 8 lines";
    bool bSeen = false;
    for (const Sample &s : g_aSamples) {
        if (s.lScanline != 8) continue;
        EXPECT_GE(s.usScanAddress, 0x3000);
        EXPECT_LT(s.usScanAddress, 0x3000 + 48);
        bSeen = true;
    }
    EXPECT_TRUE(bSeen);
}

struct WrapCase {
    const char *pName;
    uint16_t usStart;
    std::vector<std::pair<uint16_t, uint8_t>> aBytes;
    uint16_t usFinal;
};
void PrintTo(const WrapCase &c, std::ostream *pOut) { *pOut << c.pName; }

class DisplayListWrapTest : public FrameTest, public testing::WithParamInterface<WrapCase> {};

TEST_P(DisplayListWrapTest, CounterWrapsInsideItsKibibyte) {
    const WrapCase &c = GetParam();
    BootWithDisplayList({}, 0x22, 0x00);
    // What a counter without the wrap would read instead: a jump to $3000.
    for (uint16_t a = 0x0800; a < 0x0804; a++) Memory()[a] = 0x41;
    Memory()[0x0801] = 0x00;
    Memory()[0x0802] = 0x30;
    for (const auto &b : c.aBytes) Memory()[b.first] = b.second;
    Atari()->usDisplayListAddress = c.usStart;
    RunFrames(1);
    EXPECT_EQ(Atari()->usDisplayListAddress, c.usFinal);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, DisplayListWrapTest,
    testing::Values(
        // An instruction at $07FF is followed by the byte at $0400.
        WrapCase{"Instruction",
                 0x07FE,
                 {{0x07FE, 0x70}, {0x07FF, 0x70}, {0x0400, 0x41}, {0x0401, 0xFE}, {0x0402, 0x07}},
                 0x07FE},
        // Jump operands straddling the boundary.
        WrapCase{"Operands",
                 0x07FE,
                 {{0x07FE, 0x70}, {0x07FF, 0x41}, {0x0400, 0xFE}, {0x0401, 0x07}},
                 0x07FE},
        // Operands of a jump in the middle of a block are not wrapped.
        WrapCase{"NoWrapInside", 0x07F0, {{0x07F0, 0x41}, {0x07F1, 0xF0}, {0x07F2, 0x07}}, 0x07F0}),
    [](const testing::TestParamInfo<WrapCase> &c) { return std::string(c.param.pName); });

// A display list read from $FFFF on wraps to $FC00, never past the image.
TEST_F(FrameTest, DisplayListAtTheTopOfMemoryStaysInItsBlock) {
    BootWithDisplayList({}, 0x22, 0x00);
    Atari()->usDisplayListAddress = 0xFFFF;
    uint64_t llStart = RunProbedFrame();
    EXPECT_EQ(Atari()->llClock - llStart, 35568u);
    EXPECT_GE(Atari()->usDisplayListAddress, 0xFC00);
    auto aStarts = InstructionStarts(llStart);
    ASSERT_FALSE(aStarts.empty());
    EXPECT_EQ(aStarts[0].second, 0xFC02) << "$FF at $FFFF is LMS: operands at $FC00, $FC01";
}

TEST_F(FrameTest, DmaOffBlanksTheDisplayAndFetchesNothing) {
    BootWithDisplayList(Repeat(0xF0, 40), 0x00, 0x80);
    g_lDmaOnAtLine = 50;  // turning DMA on mid-frame waits for the next frame
    uint64_t llStart = RunProbedFrame();
    EXPECT_EQ(Atari()->llClock - llStart, 35568u);
    EXPECT_EQ(Atari()->usDisplayListAddress, kDisplayList);
    for (const Sample &s : g_aSamples) ASSERT_EQ(s.llDliCycle, kNoEvent);
    EXPECT_TRUE(Where(IsHandler).empty());
    // The next frame walks the list.
    g_lDmaOnAtLine = -1;
    RunProbedFrame();
    EXPECT_NE(Atari()->usDisplayListAddress, kDisplayList);
    EXPECT_FALSE(Where(IsHandler).empty());
}

TEST_F(FrameTest, VerticalBlankInterruptEntersAtLine249) {
    BootWithDisplayList(Repeat(0x70, 4) + kJvbToStart, 0x22, 0x40);
    uint64_t llStart = RunProbedFrame();
    std::vector<Sample> aHandler = Where(IsHandler);
    ASSERT_EQ(aHandler.size(), 1u);
    EXPECT_EQ(aHandler[0].lScanline, 249u);
    EXPECT_EQ(aHandler[0].cVcount, 124);
    EXPECT_TRUE(aHandler[0].cNmist & 0x40);
    EXPECT_LE(aHandler[0].llClock - (llStart + 249 * kCyclesPerLine), 24u);
    EXPECT_EQ(Memory()[kNMIST], 0x40) << "bit 6 stays until NMIRES";
}

TEST_F(FrameTest, NoVerticalBlankInterruptWhenDisabled) {
    for (uint8_t cNmist : std::initializer_list<uint8_t>{0x00, 0x40}) {
        BootWithDisplayList(Repeat(0x70, 4) + kJvbToStart, 0x22, 0x00);
        Memory()[kNMIST] = cNmist;
        RunProbedFrame();
        EXPECT_TRUE(Where(IsHandler).empty());
        EXPECT_EQ(Memory()[kNMIST], cNmist);
    }
}

// The tracing frame runs exactly like the ordinary one and prints one line
// per executed instruction: status, a space, the live disassembly.
TEST_F(FrameTest, VerboseFrameTracesEveryInstructionAndRunsTheSameFrame) {
    // loop: STA WSYNC / INC $80 / BNE loop / INC $81 / JMP loop
    SetCode(kMainLoop, {0x8D, 0x0A, 0xD4, 0xE6, 0x80, 0xD0, 0xF9, 0xE6, 0x81, 0x4C, 0x00, 0xC0});
    std::vector<uint8_t> aList =
        Repeat(0x70, 3) + std::vector<uint8_t>{0x42, 0x00, 0x30} + Repeat(0x82, 5) + kJvbToStart;
    BootWithDisplayList(aList, 0x22, 0xC0);
    testing::internal::CaptureStdout();
    AtariExecuteOneFrameVerbose(Context());
    AtariExecuteOneFrameVerbose(Context());
    std::string sTrace = testing::internal::GetCapturedStdout();
    uint64_t llClockTraced = Atari()->llClock, llCycleTraced = Context()->llCycle;
    std::vector<uint8_t> aMemoryTraced(Memory(), Memory() + 0x10000);
    uint16_t usPcTraced = Context()->usPC;

    BootWithDisplayList(aList, 0x22, 0xC0);
    RunFrames(2);
    EXPECT_EQ(Atari()->llClock, llClockTraced);
    EXPECT_EQ(Context()->llCycle, llCycleTraced);
    EXPECT_EQ(Context()->usPC, usPcTraced);
    EXPECT_TRUE(std::equal(aMemoryTraced.begin(), aMemoryTraced.end(), Memory()));

    std::istringstream in(sTrace);
    std::string sLine;
    size_t lSta = 0, lIncLow = 0, lRti = 0, lOther = 0;
    while (std::getline(in, sLine)) {
        ASSERT_EQ(sLine.rfind("PC:", 0), 0u) << sLine;
        if (sLine.find(") C000: 8D 0A D4  STA $D40A") != std::string::npos)
            lSta++;
        else if (sLine.find(") C003: E6 80     INC $80") != std::string::npos)
            lIncLow++;
        else if (sLine.find(") C103: 40        RTI") != std::string::npos)
            lRti++;
        else
            lOther++;
    }
    uint32_t lCount = Memory()[0x80] | (Memory()[0x81] << 8);
    EXPECT_EQ(lIncLow, lCount) << "one trace line per INC executed";
    EXPECT_LE(lSta - lIncLow, 1u) << "the last STA may still wait for its INC";
    EXPECT_GT(lRti, 0u);
    EXPECT_GT(lCount, 400u) << "two frames are 624 lines, one WSYNC each";
    EXPECT_EQ(
        sTrace.find(
            "PC:C000 A:00 X:00 Y:00 SP:1FD PS:24 (nv_bdIzc) C000: 8D 0A D4  STA $D40A   ($FF)\n"),
        0u)
        << sTrace.substr(0, 200);
}

}  // namespace
