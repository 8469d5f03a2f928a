// The fast frame (AtariExecuteOneFrame: blocks of instructions, stolen cycles
// laid out per line, the picture drawn in stretches) against the
// cycle-by-cycle frame it replaces (Atari_ExecuteOneFrameCycleByCycle), on
// whole runs: the benchmark workloads, every demo page, the built-in ROM's
// start screen and its monitor. Each run starts the same machine twice, once
// per frame kind, gives both the same keys at the same frames and the same
// RANDOM sequence, and takes a probe after every frame: both clocks, the
// processor's registers, stall and waiting IRQs, every timed-event slot, the
// ANTIC counters, and hashes of both 64 KiB memory sides, of the frame
// surface and of the sound generator's state and samples (full machine). The two lists of probes must be equal frame for frame; and a
// variant one cycle off must not pass.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <functional>
#include <iterator>
#include <random>
#include <string>
#include <vector>

#include "bench/workloads.h"
#include "chips/registers.h"
#include "frontend/run/key_names.h"
#include "machine/atari_step.h"
#include "support/machine_fixture.h"
#include "support/run_program.h"

namespace {

uint64_t Hash(const uint8_t *p, size_t lBytes) {
    uint64_t h = 1469598103934665603ull;  // FNV-1a
    for (size_t i = 0; i < lBytes; i++) h = (h ^ p[i]) * 1099511628211ull;
    return h;
}

struct Probe {
    uint64_t llClock, llCycle, llStallCycle;
    uint8_t cA, cX, cY, cS, cStatus, cIrqPending;
    uint16_t usPC;
    uint64_t aEvents[9];
    uint32_t lScanline;
    uint16_t usDisplayList, usScan;
    uint64_t llMemory, llShadow, llSurface, llSound;
    uint8_t aExact[6];  // the exact processor's jam, latches and line
    int64_t aExactClocks[4];
    bool operator==(const Probe &) const = default;
};

Probe TakeProbe(const _6502_Context *p) {
    const AtariState *a = p->pAtari;
    Probe probe{};
    probe.llClock = a->llClock;
    probe.llCycle = p->llCycle;
    probe.llStallCycle = p->llStallCycle;
    probe.cA = p->cA;
    probe.cX = p->cX;
    probe.cY = p->cY;
    probe.cS = p->cS;
    probe.cStatus =
        uint8_t((p->cN ? 0x80 : 0) | (p->cV ? 0x40 : 0) | (p->cB ? 0x10 : 0) | (p->cD ? 0x08 : 0) |
                (p->cI ? 0x04 : 0) | (p->cZ ? 0x02 : 0) | (p->cC ? 0x01 : 0));
    probe.cIrqPending = p->cIrqPending;
    probe.usPC = p->usPC;
    const uint64_t aEvents[9] = {a->llEventCycle,
                                 a->llDliCycle,
                                 a->llSerialOutputNeededCycle,
                                 a->llSerialOutputDoneCycle,
                                 a->llSerialInputReadyCycle,
                                 a->llTimer1Cycle,
                                 a->llTimer2Cycle,
                                 a->llTimer4Cycle,
                                 a->antic.llPlayerDmaCycle};
    std::copy(aEvents, aEvents + 9, probe.aEvents);
    const uint8_t aExact[6] = {p->cJammed,   p->cNmiLatched, p->cNmiDue,
                               p->cIrqLines, p->cIrqDue,     p->cExactSampledI};
    std::copy(aExact, aExact + 6, probe.aExact);
    const int64_t aExactClocks[4] = {p->llExactCycles, p->llExactSample, p->llNmiAt, p->llIrqAt};
    std::copy(aExactClocks, aExactClocks + 4, probe.aExactClocks);
    probe.lScanline = a->lScanline;
    probe.usDisplayList = a->usDisplayListAddress;
    probe.usScan = a->usScanAddress;
    probe.llMemory = Hash(p->pMemory, 65536);
    // A machine with more memory: every bank, and which slot each side sees.
    const AtariExtendedMemory &xmem = a->xmem;
    if (xmem.pBanks != nullptr)
        probe.llMemory ^= Hash(xmem.pBanks, size_t(xmem.cSlots) * 16384) * 5 +
                          (uint64_t(xmem.cShownSlot) << 8 | xmem.cCpuSlot);
    probe.llShadow = Hash(p->pWriteShadow, 65536);
    probe.llSurface = Hash(static_cast<const uint8_t *>(a->pSurface->pixels),
                           size_t(kSurfaceWidth) * kSurfaceHeight);
    // The sound: where it has got to, each channel, and every sample made.
    // Both generators: the first POKEY's, and a stereo machine's second.
    const auto HashSound = [](const PokeySoundState &sound) {
        uint64_t aSound[3 + 4 * 2] = {sound.llCycle, sound.llFinal,
                                      uint64_t(uint32_t(sound.lLevel))};
        for (int i = 0; i < 4; i++) {
            const PokeyChannel &channel = sound.aChannel[i];
            aSound[3 + 2 * i] = channel.llNext;
            aSound[4 + 2 * i] = channel.cAudf | channel.cAudc << 8 | channel.cOutput << 16;
        }
        return Hash(reinterpret_cast<const uint8_t *>(aSound), sizeof aSound) ^
               Hash(reinterpret_cast<const uint8_t *>(sound.aOutput), sizeof sound.aOutput);
    };
    probe.llSound = HashSound(a->pokey.sound) ^ (HashSound(a->pokey.stereoSound) * 3);
    return probe;
}

// Which parts of two probes differ, for the failure message.
std::string Differences(const Probe &a, const Probe &b) {
    std::string s;
    auto Check = [&](bool bSame, const char *pName) {
        if (!bSame) s += std::string(s.empty() ? "" : ", ") + pName;
    };
    Check(a.llClock == b.llClock, "machine clock");
    Check(a.llCycle == b.llCycle, "processor clock");
    Check(a.llStallCycle == b.llStallCycle, "stall");
    Check(a.cA == b.cA && a.cX == b.cX && a.cY == b.cY && a.cS == b.cS && a.cStatus == b.cStatus &&
              a.usPC == b.usPC,
          "registers");
    Check(a.cIrqPending == b.cIrqPending, "waiting IRQs");
    Check(std::equal(a.aEvents, a.aEvents + 9, b.aEvents), "timed events");
    Check(std::equal(a.aExact, a.aExact + 6, b.aExact) &&
              std::equal(a.aExactClocks, a.aExactClocks + 4, b.aExactClocks),
          "exact processor's interrupts");
    Check(a.lScanline == b.lScanline && a.usDisplayList == b.usDisplayList && a.usScan == b.usScan,
          "ANTIC counters");
    Check(a.llMemory == b.llMemory, "memory");
    Check(a.llShadow == b.llShadow, "write side");
    Check(a.llSurface == b.llSurface, "picture");
    Check(a.llSound == b.llSound, "sound");
    return s;
}

// A host key going down or up before frame lFrame.
struct KeyStep {
    int lFrame;
    SDLKey eSym;
    bool bDown;
    int lMod;
};

// Keys that type sText from frame lFrame on, as korvex-run's --type does
// (3 frames held, 3 frames apart); returns the frame after the last key.
int AddTyping(std::vector<KeyStep> &aKeys, int lFrame, const std::string &sText) {
    for (char c : sText) {
        SDLKey eSym = SDLK_UNKNOWN;
        bool bShift = false;
        if (!KorvexKeyForChar(c, &eSym, &bShift)) {
            ADD_FAILURE() << "no key for '" << c << "'";
            continue;
        }
        const int lMod = bShift ? KMOD_LSHIFT : 0;
        if (bShift) aKeys.push_back({lFrame, SDLK_LSHIFT, true, 0});
        aKeys.push_back({lFrame, eSym, true, lMod});
        aKeys.push_back({lFrame + 3, eSym, false, lMod});
        if (bShift) aKeys.push_back({lFrame + 3, SDLK_LSHIFT, false, 0});
        lFrame += 6;
    }
    return lFrame;
}

using FrameFunction = void (*)(_6502_Context *);

// The fast frame with the processor one cycle late at the start of every
// frame: one stolen cycle too many, the smallest timing fault there is.
void OneCycleOffFrame(_6502_Context *pContext) {
    pContext->llCycle++;
    AtariExecuteOneFrame(pContext);
}

class FrameProbeTest : public korvex_test::MachineTest {
protected:
    // Starts the machine with pOpen, then runs lFrames frames with pFrame,
    // a probe after each.
    std::vector<Probe> Record(const std::function<void()> &open, int lFrames,
                              const std::vector<KeyStep> &aKeys, FrameFunction pFrame) {
        open();
        std::vector<Probe> aProbes;
        if (HasFatalFailure()) return aProbes;
        size_t lKey = 0;
        for (int lFrame = 0; lFrame < lFrames; lFrame++) {
            for (; lKey < aKeys.size() && aKeys[lKey].lFrame <= lFrame; lKey++)
                Key(aKeys[lKey].eSym, aKeys[lKey].bDown, aKeys[lKey].lMod);
            AtariSetRandomSeed(Context(), uint64_t(lFrame) + 1);  // RANDOM: the same draws on both
            pFrame(Context());
            aProbes.push_back(TakeProbe(Context()));
        }
        return aProbes;
    }

    // The frame of the first difference, or -1 when the runs agree.
    static int FirstDifference(const std::vector<Probe> &a, const std::vector<Probe> &b) {
        for (size_t i = 0; i < a.size() && i < b.size(); i++)
            if (!(a[i] == b[i])) return int(i);
        return a.size() == b.size() ? -1 : int(std::min(a.size(), b.size()));
    }

    void ExpectSameRun(const std::function<void()> &open, int lFrames,
                       const std::vector<KeyStep> &aKeys = {}) {
        const std::vector<Probe> aFast = Record(open, lFrames, aKeys, AtariExecuteOneFrame);
        const std::vector<Probe> aReference =
            Record(open, lFrames, aKeys, Atari_ExecuteOneFrameCycleByCycle);
        ASSERT_EQ(aFast.size(), size_t(lFrames));
        const int lFrame = FirstDifference(aFast, aReference);
        EXPECT_EQ(lFrame, -1) << "first different frame " << lFrame << ": "
                              << Differences(aFast[lFrame], aReference[lFrame]);
    }

    std::function<void()> Workload(const std::string &sName, int lFlags = 0) {
        return [this, sName, lFlags] {
            korvex_test::WriteFile("ATARIXL.ROM", korvex_workloads::WorkloadOsRom(sName));
            korvex_test::WriteFile("ATARIBAS.ROM", korvex_workloads::WorkloadBasicRom());
            OpenMachineQuietly(lFlags, nullptr);
        };
    }

    // The built-in system ROM (no ROM files in the working directory).
    std::function<void()> BuiltinRom(const char *pDisk = nullptr, int lFlags = 0) {
        return [this, pDisk, lFlags] { OpenMachineQuietly(lFlags, pDisk); };
    }
};

constexpr int kWorkloadFrames = 300;

TEST_F(FrameProbeTest, EveryBenchmarkWorkloadRunsTheSameFrames) {
    for (const std::string &sName : korvex_workloads::WorkloadNames()) {
        SCOPED_TRACE(sName);
        ExpectSameRun(Workload(sName), kWorkloadFrames);
    }
}

// The full machine, its exact processor included: every workload, with
// free-running timers and the sound generator fed by the POKEY writes of the
// tune; players and missiles with their DMA, mid-line moves, every kind of
// PRIOR and the collision registers read back; players moved or reshaped
// every 4 cycles, AUDC1 at audio rates, every channel at the top pitch, timer
// IRQs at audio rates; RANDOM from POKEY's counter.
TEST_F(FrameProbeTest, FullMachineWorkloadsRunTheSameFrames) {
    std::vector<std::string> aNames = {"tune", "mixed", "players", "moves", "shapes",
                                       "audc", "high",  "timers",  "poll",  "dli"};
    for (const auto *pList :
         {&korvex_workloads::WorkloadNames(), &korvex_workloads::FullMachineWorkloadNames()})
        for (const std::string &sName : *pList)
            if (std::find(aNames.begin(), aNames.end(), sName) == aNames.end())
                aNames.push_back(sName);
    for (const std::string &sName : aNames) {
        SCOPED_TRACE(sName);
        ExpectSameRun(Workload(sName, kAtariFlagFullMachine), kWorkloadFrames);
    }
}

// A ROM of random code for the full machine's exact processor: a text screen
// with a display-list interrupt on every mode line, the vertical-blank
// interrupt, POKEY's timer 1 interrupting at a period the code itself keeps
// changing, and a main loop of random instructions that reach the chip
// registers in every addressing mode: reads (indexed ones crossing pages,
// dummy reads included), stores, read-modify-writes (double writes of
// HITCLR and the colours), undocumented ones, WSYNC. Interrupts thus arrive
// at every cycle of the instructions over the run.
std::vector<uint8_t> RandomRegisterRom(uint32_t lSeed) {
    using namespace korvex_rom;
    std::mt19937 random(lSeed);
    Assembler a;
    a.ResetEntry();
    a.Op(LDA_IMM, 0x00);
    a.OpW(STA_ABS, kDLISTL);
    a.Op(LDA_IMM, 0xC8);
    a.OpW(STA_ABS, kDLISTH);
    a.Op(LDA_IMM, 0xE0);
    a.OpW(STA_ABS, kCHBASE);
    a.Op(LDA_IMM, 0x22);
    a.OpW(STA_ABS, kDMACTL);
    a.Op(LDA_IMM, 0xC0);
    a.OpW(STA_ABS, kNMIEN);
    a.Op(LDA_IMM, 0x03);
    a.OpW(STA_ABS, kSKCTL);
    a.Op(LDA_IMM, 0x30);
    a.OpW(STA_ABS, kAUDF1);
    a.Op(LDA_IMM, 0x01);
    a.OpW(STA_ABS, kIRQEN);
    a.OpW(STA_ABS, kSTIMER);
    // Pointers for (zp),Y: GTIA, POKEY, ANTIC; and for (zp,X) at $90.
    for (int i = 0; i < 8; i++) {
        const uint16_t usTarget = i < 3 ? uint16_t(0xD000 + 0x100 * (i == 0   ? 0
                                                                     : i == 1 ? 2
                                                                              : 4))
                                        : uint16_t(0xD0F0 + i);
        a.Op(LDA_IMM, uint8_t(usTarget));
        a.Op(STA_ZP, uint8_t(0x80 + 2 * i));
        a.Op(LDA_IMM, uint8_t(usTarget >> 8));
        a.Op(STA_ZP, uint8_t(0x81 + 2 * i));
    }
    a.Op(CLI);
    a.Label("loop");
    // Register addresses the code may touch: no PIA (the banks), no NMIEN,
    // IRQEN or display-list pointer (the interrupts and the screen stay).
    const uint16_t aRead[] = {kVCOUNT, kNMIST, kRANDOM, kIRQST, kSKSTAT, kKBCODE,
                              kTRIG0,  kP0PF,  kCONSOL, kPAL,   kM0PL,   kPENH};
    const uint16_t aWrite[] = {kCOLBK, kCOLPF0, kCOLPF2, kHITCLR, kAUDF1, kAUDC2, kPRIOR, kHPOSP0};
    for (int i = 0; i < 400; i++) {
        const uint16_t usRead = aRead[random() % std::size(aRead)];
        const uint16_t usWrite = aWrite[random() % std::size(aWrite)];
        const uint8_t cZp = uint8_t(0x80 + 2 * (random() % 8));
        switch (random() % 22) {
        case 0: a.Op(LDX_IMM, uint8_t(random())); break;
        case 1: a.Op(LDY_IMM, uint8_t(random())); break;
        case 2: a.OpW(LDA_ABS, usRead); break;
        case 3: a.OpW(LDA_ABSX, uint16_t(0xD0F0 + random() % 16)); break;  // crosses for X > 15
        case 4: a.OpW(LDA_ABSY, uint16_t(0xD1F8)); break;  // the dummy read in page $D1
        case 5: a.Op(LDA_INDY, cZp); break;
        case 6: a.Bytes({0xA1, uint8_t(random() & 0x0E)}); break;  // LDA (zp,X) from $80
        case 7: a.OpW(STA_ABS, usWrite); break;
        case 8: a.OpW(STA_ABSX, uint16_t(0xD000 + random() % 0x20)); break;
        case 9: a.Op(STA_INDY, 0x80); break;  // GTIA
        case 10: a.OpW(INC_ABS, usWrite); break;
        case 11: a.Bytes({0x3E, 0x00, 0xD0}); break;                               // ROL $D000,X
        case 12: a.Bytes({0x0F, uint8_t(usWrite), uint8_t(usWrite >> 8)}); break;  // SLO
        case 13: a.Bytes({0xDF, 0xE0, 0xD0}); break;                               // DCP $D0E0,X
        case 14: a.Bytes({0xAF, uint8_t(usRead), uint8_t(usRead >> 8)}); break;    // LAX
        case 15: a.Bytes({0x1C, 0xF0, 0xD1}); break;                               // NOP abs,X
        case 16: a.OpW(BIT_ABS, usRead); break;
        case 17: a.OpW(STA_ABS, kWSYNC); break;
        case 18: a.Op(PHA), a.Op(PLA); break;
        case 19: a.Branch(BNE, "next" + std::to_string(i)), a.Op(INX); break;
        case 20: a.Op(ADC_IMM, uint8_t(random())), a.Op(TAX); break;
        default: a.Op(random() % 2 ? SEC : CLC), a.Op(ROL_A); break;
        }
        a.Label("next" + std::to_string(i));
    }
    a.OpL(JMP_ABS, "loop");
    a.Label("nmi");
    a.Op(PHA);
    a.OpW(LDA_ABS, kNMIST);
    a.OpW(STA_ABS, kNMIRES);
    a.OpW(INC_ABS, kCOLPF1);
    a.Op(PLA);
    a.Op(RTI);
    a.Label("irq");
    a.Op(PHA);
    a.Op(LDA_IMM, 0x00);
    a.OpW(STA_ABS, kIRQEN);
    a.Op(LDA_IMM, 0x01);
    a.OpW(STA_ABS, kIRQEN);
    a.OpW(INC_ABS, kCOLPF3);
    a.Op(PLA);
    a.Op(RTI);
    // The display list: mode 2 lines, each with its interrupt.
    a.Org(0xC800);
    a.Bytes({0x70, 0x70, 0x70, 0xC2, 0x00, 0x30});
    for (int i = 0; i < 23; i++) a.Byte(0x82);
    a.Byte(0x41);
    a.Word(0xC800);
    a.Org(0xFFFA);
    a.Word("nmi");
    a.Word("reset");
    a.Word("irq");
    return a.OsRom();
}

TEST_F(FrameProbeTest, RandomRegisterCodeOnTheExactProcessorRunsTheSameFrames) {
    for (uint32_t lSeed : {1u, 2u, 3u}) {
        SCOPED_TRACE(lSeed);
        const auto open = [this, lSeed] {
            korvex_test::WriteFile("ATARIXL.ROM", RandomRegisterRom(lSeed));
            korvex_test::WriteFile("ATARIBAS.ROM", korvex_workloads::WorkloadBasicRom());
            OpenMachineQuietly(kAtariFlagFullMachine, nullptr);
        };
        ExpectSameRun(open, 100);
        // The run was one: the loop still going, both handlers entered.
        EXPECT_FALSE(Context()->cJammed);
        EXPECT_GE(Context()->usPC, 0xC000);
        EXPECT_LT(Context()->usPC, 0xC800);
        EXPECT_NE(Context()->pWriteShadow[kCOLPF1], 0) << "no NMI";
        EXPECT_NE(Context()->pWriteShadow[kCOLPF3], 0) << "no IRQ";
    }
}

// A stereo machine: the tune and the players with a second POKEY beside.
TEST_F(FrameProbeTest, StereoWorkloadsRunTheSameFrames) {
    for (const char *pName : {"tune", "players"}) {
        SCOPED_TRACE(pName);
        ExpectSameRun(Workload(pName, kAtariFlagStereo), kWorkloadFrames);
    }
}

// The NTSC machine: 262-line frames under the same workloads, the players'
// DMA in its shorter frames and the sound on its clock.
TEST_F(FrameProbeTest, NtscWorkloadsRunTheSameFrames) {
    for (const char *pName : {"text", "mixed", "raster", "tune", "players"}) {
        SCOPED_TRACE(pName);
        ExpectSameRun(Workload(pName, kAtariFlagNtsc), kWorkloadFrames);
    }
}

// CHACTL over inverse characters with the objects idle, where the full
// machine draws mode 2 without playfield classes: the text workload's screen
// moved onto its own code (most bytes with bit 7), every value of bits 0-2.
TEST_F(FrameProbeTest, FullMachineChactlOverInverseTextRunsTheSameFrames) {
    for (uint8_t cChactl = 0; cChactl < 8; cChactl++) {
        SCOPED_TRACE(int(cChactl));
        const auto open = [this, cChactl] {
            std::vector<uint8_t> aRom = korvex_workloads::WorkloadOsRom("text");
            const size_t lLms = korvex_workloads::kDisplayList + 4 - 0xC000;  // after 3 x $70, $42
            aRom[lLms] = 0x00;
            aRom[lLms + 1] = 0xC0;
            korvex_test::WriteFile("ATARIXL.ROM", aRom);
            korvex_test::WriteFile("ATARIBAS.ROM", korvex_workloads::WorkloadBasicRom());
            OpenMachineQuietly(kAtariFlagFullMachine, nullptr);
            Context()->pWriteShadow[kCHACTL] = cChactl;
        };
        ExpectSameRun(open, 20);
    }
}

TEST_F(FrameProbeTest, BuiltinRomStartScreenAndMonitorRunTheSameFrames) {
    // The start screen, then monitor commands: help, a memory dump, a
    // listing, the registers, a change of memory and its dump.
    std::vector<KeyStep> aKeys;
    int lFrame = AddTyping(aKeys, 120, "?\nM E000\nD E450\nR\nC 0600 A9 41 60\nM 0600 0608\n");
    ExpectSameRun(BuiltinRom(), lFrame + 60, aKeys);
}

TEST_F(FrameProbeTest, EveryDemoPageRunsTheSameFrames) {
    const std::string sDisk = korvex_test::DemoDiskPath();
    FILE *pFile = fopen(sDisk.c_str(), "rb");
    ASSERT_NE(pFile, nullptr) << "no demo disk at " << sDisk;
    fclose(pFile);
    // Loaded after about 300 frames; then SELECT (F3) for each next page, a
    // while on each, START (F4) pausing and resuming the animation once, and
    // typing on the last page.
    std::vector<KeyStep> aKeys;
    int lFrame = 300;
    for (int lPage = 0; lPage < 7; lPage++) {
        aKeys.push_back({lFrame, SDLK_F3, true, 0});
        aKeys.push_back({lFrame + 3, SDLK_F3, false, 0});
        lFrame += 60;
        if (lPage == 2) {
            aKeys.push_back({lFrame, SDLK_F4, true, 0});
            aKeys.push_back({lFrame + 3, SDLK_F4, false, 0});
            aKeys.push_back({lFrame + 20, SDLK_F4, true, 0});
            aKeys.push_back({lFrame + 23, SDLK_F4, false, 0});
            lFrame += 40;
        }
    }
    lFrame = AddTyping(aKeys, lFrame, "KORVEX 1");
    ExpectSameRun(BuiltinRom(sDisk.c_str()), lFrame + 30, aKeys);
    // The full machine: the sound page heard, the players page drawn; and
    // the NTSC machine.
    ExpectSameRun(BuiltinRom(sDisk.c_str(), kAtariFlagFullMachine), lFrame + 30, aKeys);
    ExpectSameRun(BuiltinRom(sDisk.c_str(), kAtariFlagNtsc), lFrame + 30, aKeys);
    // A 130XE's memory and a 1088 KiB one: the machine page counts the banks.
    ExpectSameRun(BuiltinRom(sDisk.c_str(), AtariMemoryFlag(AtariMemoryLayout::k130Xe)),
                  lFrame + 30, aKeys);
    ExpectSameRun(BuiltinRom(sDisk.c_str(), AtariMemoryFlag(AtariMemoryLayout::k1088)), lFrame + 30,
                  aKeys);
}

// Stores to the registers the block logs rather than stops for (colours,
// PRIOR, CHACTL, HSCROL, VSCROL, positions and sizes) at cycles a seeded
// generator picks, mixed with what must keep its own cycle or reads what a
// logged store precedes: shapes, HITCLR, collision and VCOUNT reads, WSYNC,
// stores through X. Players and missiles on, shapes in their DMA area, some
// lines horizontally scrolled; the default machine and the full one.
std::vector<uint8_t> LoggedWriteRom(uint32_t lSeed) {
    using namespace korvex_rom;
    static const uint16_t aLogged[] = {
        kCOLPF0, kCOLPF1, kCOLPF2, kCOLPF3, kCOLBK, kCOLPM0, kCOLPM1, kCOLPM2, kCOLPM3, kPRIOR,
        kCHACTL, kHSCROL, kVSCROL, kHPOSP0, kHPOSP1, kHPOSP2, kHPOSP3, kHPOSM0, kHPOSM1, kHPOSM2,
        kHPOSM3, kSIZEP0, kSIZEP1, kSIZEP2, kSIZEP3, kSIZEM,
        // and mirrors (the full machine's chips repeat over their pages)
        uint16_t(kCOLBK + 0x40), uint16_t(kHPOSP1 + 0xE0), uint16_t(kHSCROL + 0x10)};
    std::mt19937 random(lSeed);
    const auto Pick = [&random](uint32_t n) { return uint32_t(random() % n); };
    Assembler a;
    a.ResetEntry();
    a.Op(LDA_IMM, korvex_workloads::kFont >> 8);
    a.OpW(STA_ABS, kCHBASE);
    a.Op(LDA_IMM, uint8_t(korvex_workloads::kDisplayList));
    a.OpW(STA_ABS, kDLISTL);
    a.Op(LDA_IMM, korvex_workloads::kDisplayList >> 8);
    a.OpW(STA_ABS, kDLISTH);
    a.Op(LDA_IMM, 0x50);
    a.OpW(STA_ABS, kPMBASE);
    // Screen bytes at $3000, every object's shapes at $5300-$57FF.
    a.Op(LDX_IMM, 0);
    a.Label("fill");
    a.Op(TXA);
    for (uint16_t usPage : {0x3000, 0x3100, 0x3200, 0x3300, 0x5300, 0x5400, 0x5500, 0x5600, 0x5700})
        a.OpW(STA_ABSX, usPage);
    a.Op(INX);
    a.Branch(BNE, "fill");
    a.Op(LDA_IMM, 0x3E);
    a.OpW(STA_ABS, kDMACTL);
    a.Op(LDA_IMM, 0x03);
    a.OpW(STA_ABS, kGRACTL);
    a.Label("loop");
    while (a.Here() < 0xC7E0) {  // the display list at $C800
        const uint32_t lKind = Pick(20);
        const uint8_t cValue = uint8_t(random());
        if (lKind < 8) {
            const uint16_t usRegister = aLogged[Pick(std::size(aLogged))];
            a.Op(LDA_IMM, cValue);
            a.OpW(STA_ABS, usRegister);
        } else if (lKind == 8) {
            a.Op(LDX_IMM, cValue);
            a.OpW(STX_ABS, aLogged[Pick(std::size(aLogged))]);
        } else if (lKind == 9) {
            a.Op(LDX_IMM, uint8_t(Pick(5)));
            a.Op(LDA_IMM, cValue);
            a.OpW(STA_ABSX, kCOLPF0);
        } else if (lKind < 13) {
            for (uint32_t i = Pick(3); i < 3; i++) a.Op(NOP);
            if (Pick(2)) a.Op(LDA_ZP, 0x80);
        } else if (lKind == 13) {
            a.Op(LDA_IMM, cValue);
            a.OpW(STA_ABS, uint16_t(kGRAFP0 + Pick(5)));
        } else if (lKind == 14) {
            a.OpW(LDA_ABS, uint16_t(kM0PF + Pick(16)));
            a.Op(STA_ZP, uint8_t(0x90 + Pick(16)));
        } else if (lKind == 15) {
            a.OpW(STA_ABS, kHITCLR);
        } else if (lKind == 16) {
            a.OpW(LDA_ABS, kVCOUNT);
            a.Op(STA_ZP, 0x81);
        } else if (lKind == 17 && Pick(4) == 0) {
            a.OpW(STA_ABS, kWSYNC);
        } else {
            a.Op(LDA_IMM, cValue);
            a.OpW(STA_ABS, uint16_t(kAUDF1 + Pick(8)));
        }
    }
    a.OpL(JMP_ABS, "loop");
    a.Label("nmi");
    a.Op(RTI);
    a.Org(korvex_workloads::kFont);
    for (int i = 0; i < 1024; i++) a.Byte(uint8_t(i * 37 + (i >> 3)));
    // The text screen, the middle lines horizontally scrolled.
    a.Org(korvex_workloads::kDisplayList);
    a.Bytes({0x70, 0x70, 0x70, 0x42, 0x00, 0x30});
    for (int i = 0; i < 23; i++) a.Byte(i >= 8 && i < 16 ? 0x12 : 0x02);
    a.Byte(0x41);
    a.Word(korvex_workloads::kDisplayList);
    a.Org(0xFFFA);
    a.Word("nmi");
    a.Word("reset");
    a.Word("nmi");
    return a.OsRom();
}

TEST_F(FrameProbeTest, LoggedStoresAtRandomCyclesRunTheSameFrames) {
    for (uint32_t lSeed : {1u, 2u, 3u}) {
        for (int lFlags : {0, int(kAtariFlagFullMachine)}) {
            SCOPED_TRACE(testing::Message() << "seed " << lSeed << " flags " << lFlags);
            const auto open = [this, lSeed, lFlags] {
                korvex_test::WriteFile("ATARIXL.ROM", LoggedWriteRom(lSeed));
                korvex_test::WriteFile("ATARIBAS.ROM", korvex_workloads::WorkloadBasicRom());
                OpenMachineQuietly(lFlags, nullptr);
            };
            ExpectSameRun(open, 30);
        }
    }
}

// The probe is not blind to timing: one cycle off fails it. On the mixed
// workload the busy loop and the display-list interrupts show it in memory
// and picture as well as on the clocks; the raster loop, locked to WSYNC,
// takes the cycle back on its first line, so there only the clocks tell.
TEST_F(FrameProbeTest, AVariantOneCycleOffFailsTheProbe) {
    for (const char *pName : {"mixed", "raster"}) {
        SCOPED_TRACE(pName);
        const std::vector<Probe> aVariant = Record(Workload(pName), 60, {}, OneCycleOffFrame);
        const std::vector<Probe> aReference =
            Record(Workload(pName), 60, {}, Atari_ExecuteOneFrameCycleByCycle);
        const int lFrame = FirstDifference(aVariant, aReference);
        ASSERT_NE(lFrame, -1);
        EXPECT_NE(aVariant[lFrame].llCycle, aReference[lFrame].llCycle);
        bool bSeen = false;
        for (size_t i = 0; i < aVariant.size(); i++)
            bSeen |= aVariant[i].llSurface != aReference[i].llSurface ||
                     aVariant[i].llMemory != aReference[i].llMemory;
        EXPECT_EQ(bSeen, std::string(pName) == "mixed");
    }
}

}  // namespace
