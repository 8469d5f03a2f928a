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

#include <cstdlib>
#include <functional>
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

// The full machine: free-running timers and the sound generator fed by the
// POKEY writes of the tune; players and missiles with their DMA, mid-line
// moves, every kind of PRIOR and the collision registers read back; players
// moved or reshaped every 4 cycles, AUDC1 at audio rates, every channel at
// the top pitch, timer IRQs at audio rates; RANDOM from POKEY's counter.
TEST_F(FrameProbeTest, FullMachineWorkloadsRunTheSameFrames) {
    for (const char *pName :
         {"tune", "mixed", "players", "moves", "shapes", "audc", "high", "timers", "poll", "dli"}) {
        SCOPED_TRACE(pName);
        ExpectSameRun(Workload(pName, kAtariFlagFullMachine), kWorkloadFrames);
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
    ExpectSameRun(BuiltinRom(sDisk.c_str(), AtariMemoryFlag(AtariMemoryLayout::k1088)),
                  lFrame + 30, aKeys);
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
