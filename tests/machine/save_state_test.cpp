// Save states: a machine saved between two frames and loaded into a fresh
// machine goes on exactly as the saved one does (its whole state compared
// after every frame, and with the full machine the sound it makes), on the
// demo disk, the built-in ROM's monitor, the full machine's tune and players
// workloads and a bank-switching cartridge; every refused file leaves the
// running machine untouched and says why.
#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "bench/workloads.h"
#include "chips/cartridge.h"
#include "chips/gtia.h"
#include "chips/pia.h"
#include "chips/pokey_sound.h"
#include "chips/sio.h"
#include "devices/disk_device.h"
#include "devices/drive_file.h"
#include "devices/program_file.h"
#include "machine/keyboard.h"
#include "machine/save_state.h"
#include "machine/state_io.h"
#include "media/atr_image.h"
#include "support/machine_fixture.h"
#include "support/run_program.h"

namespace {

// A host key event before frame lFrame (counted from the save point).
struct KeyStep {
    int lFrame;
    SDLKey eSym;
    bool bDown;
};

// The state after every frame, and the sound made in it.
struct Frame {
    uint32_t lStateCrc;
    size_t lStateBytes;
    std::vector<int16_t> aSound;
    bool operator==(const Frame &o) const {
        return lStateCrc == o.lStateCrc && lStateBytes == o.lStateBytes && aSound == o.aSound;
    }
};

class SaveStateTest : public korvex_test::MachineTest {
protected:
    std::vector<Frame> Run(int lFrames, const std::vector<KeyStep> &aKeys) {
        std::vector<Frame> aFrames;
        size_t lKey = 0;
        for (int lFrame = 0; lFrame < lFrames; lFrame++) {
            for (; lKey < aKeys.size() && aKeys[lKey].lFrame <= lFrame; lKey++)
                Key(aKeys[lKey].eSym, aKeys[lKey].bDown);
            RunFrames(1);
            const std::vector<uint8_t> aState = AtariSaveState(Context());
            Frame frame = {AtariCrc32(aState.data(), aState.size()), aState.size(), {}};
            if (Atari()->description.bPokeySound) {
                PokeySoundState *pSound = &Atari()->pokey.sound;
                frame.aSound.resize(PokeySound_Available(pSound));
                frame.aSound.resize(
                    PokeySound_Read(pSound, frame.aSound.data(), uint32_t(frame.aSound.size())));
            }
            aFrames.push_back(frame);
        }
        return aFrames;
    }

    // open() starts the machine; k frames run, the state is saved, N - k
    // more run. Then a fresh machine (openAgain(), or open() again, with a
    // first frame run so that it differs everywhere) loads the state and
    // runs the N - k frames with the same keys: every frame must match.
    void ExpectResumedRunSame(const std::function<void()> &open, int lBefore, int lAfter,
                              const std::vector<KeyStep> &aKeysBefore = {},
                              const std::vector<KeyStep> &aKeysAfter = {},
                              const std::function<void()> &openAgain = nullptr) {
        open();
        AtariSetRandomSeed(Context(), 99);
        Run(lBefore, aKeysBefore);
        const std::vector<uint8_t> aState = AtariSaveState(Context());
        const std::vector<Frame> aStraight = Run(lAfter, aKeysAfter);

        (openAgain ? openAgain : open)();
        AtariSetRandomSeed(Context(), 1);
        RunFrames(1);
        std::string sError;
        ASSERT_TRUE(AtariLoadState(Context(), aState.data(), aState.size(), &sError)) << sError;
        EXPECT_EQ(AtariSaveState(Context()), aState) << "the loaded machine saves another state";
        const std::vector<Frame> aResumed = Run(lAfter, aKeysAfter);
        ASSERT_EQ(aResumed.size(), aStraight.size());
        for (size_t i = 0; i < aStraight.size(); i++) {
            ASSERT_TRUE(aResumed[i] == aStraight[i]) << "frame " << i << " after the save point";
        }
    }

    std::function<void()> Workload(const std::string &sName, int lFlags) {
        return [this, sName, lFlags] {
            korvex_test::WriteFile("ATARIXL.ROM", korvex_workloads::WorkloadOsRom(sName));
            korvex_test::WriteFile("ATARIBAS.ROM", korvex_workloads::WorkloadBasicRom());
            OpenMachineQuietly(lFlags, nullptr);
        };
    }

    std::function<void()> BuiltinRom(int lFlags, const std::string &sDisk) {
        return [this, lFlags, sDisk] {
            OpenMachineQuietly(lFlags, sDisk.empty() ? nullptr : sDisk.c_str());
        };
    }
};

std::vector<KeyStep> Typing(int lFrame, const std::string &sKeys) {
    std::vector<KeyStep> a;
    for (char c : sKeys) {
        const SDLKey eSym = c == '\n' ? SDLK_RETURN : c == ' ' ? SDLK_SPACE : SDLKey(c);
        a.push_back({lFrame, eSym, true});
        a.push_back({lFrame + 3, eSym, false});
        lFrame += 6;
    }
    return a;
}

TEST_F(SaveStateTest, DemoDiskResumesFrameForFrame) {
    const std::string sDisk = korvex_test::DemoDiskPath();
    ASSERT_FALSE(korvex_test::ReadWholeFile(sDisk).empty()) << "no demo disk at " << sDisk;
    // Saved while the disk loads (the drive in the middle of a sector), and
    // resumed through the page changes that follow.
    ExpectResumedRunSame(BuiltinRom(0, sDisk), 150, 250, {},
                         {{150, SDLK_F3, true}, {153, SDLK_F3, false}});
}

TEST_F(SaveStateTest, DemoDiskOnTheFullMachineResumesWithItsSound) {
    const std::string sDisk = korvex_test::DemoDiskPath();
    ASSERT_FALSE(korvex_test::ReadWholeFile(sDisk).empty()) << "no demo disk at " << sDisk;
    ExpectResumedRunSame(BuiltinRom(kAtariFlagFullMachine, sDisk), 320, 150, {},
                         {{0, SDLK_F3, true}, {3, SDLK_F3, false}});
}

// The monitor, saved half way through a command line typed at it.
TEST_F(SaveStateTest, BuiltinRomMonitorResumesInTheMiddleOfALine) {
    ExpectResumedRunSame(BuiltinRom(0, ""), 80, 120, Typing(40, "c 600 a"),
                         Typing(0, "9 42\nm 600\n"));
}

TEST_F(SaveStateTest, FullMachineWorkloadsResumeWithTheirSoundAndPlayers) {
    for (const std::string &sName : korvex_workloads::FullMachineWorkloadNames()) {
        SCOPED_TRACE(sName);
        ExpectResumedRunSame(Workload(sName, kAtariFlagFullMachine), 37, 60);
    }
}

TEST_F(SaveStateTest, DefaultMachineWorkloadsResume) {
    for (const std::string &sName : korvex_workloads::WorkloadNames()) {
        SCOPED_TRACE(sName);
        ExpectResumedRunSame(Workload(sName, 0), 13, 20);
    }
}

// A state carries the executable it runs: the resumed machine is started
// without any file.
TEST_F(SaveStateTest, ExecutableResumesWithoutItsFile) {
    // $FF $FF, one segment at $2000: INC $0600 / JMP $2000; RUNAD = $2000.
    korvex_test::WriteFile("count.xex", {0xFF, 0xFF, 0x00, 0x20, 0x05, 0x20, 0xEE, 0x00, 0x06, 0x4C,
                                         0x00, 0x20, 0xE0, 0x02, 0xE1, 0x02, 0x00, 0x20});
    ExpectResumedRunSame(BuiltinRom(0, "count.xex"), 200, 30, {}, {}, [this] {
        remove("count.xex");
        OpenMachineQuietly(0, nullptr);
    });
    EXPECT_GT(Peek(0x600), 0) << "the program ran";
}

// Cartridge images of 64 KiB of XEGS banks: bank n holds n in every byte but
// the last bank, which holds code that switches banks every frame.
TEST_F(SaveStateTest, BankSwitchedCartridgeResumesInItsBank) {
    std::vector<uint8_t> aCar(16 + 65536, 0);
    memcpy(aCar.data(), "CART", 4);
    aCar[7] = 13;  // XEGS 64 KB
    for (uint32_t lBank = 0; lBank < 8; lBank++) memset(&aCar[16 + lBank * 8192], int(lBank), 8192);
    // Last bank at $A000: $A000 LDX $0600 / INX / STX $0600 / STX $D500 /
    // wait for VCOUNT 0 / JMP $A000. Start vector $BFFA, flags $BFFD = 4.
    const std::vector<uint8_t> aCode = {0xAE, 0x00, 0x06, 0xE8, 0x8E, 0x00, 0x06, 0x8E,
                                        0x00, 0xD5, 0xAD, 0x0B, 0xD4, 0xD0, 0xFB, 0xAD,
                                        0x0B, 0xD4, 0xF0, 0xFB, 0x4C, 0x00, 0xA0};
    uint8_t *pLast = &aCar[16 + 7 * 8192];
    memset(pLast, 0, 8192);
    memcpy(pLast, aCode.data(), aCode.size());
    pLast[0x1FFA] = 0x00;
    pLast[0x1FFB] = 0xA0;
    pLast[0x1FFC] = 0x00;
    pLast[0x1FFD] = 0x04;
    pLast[0x1FFE] = 0x00;
    pLast[0x1FFF] = 0xA0;
    uint32_t lSum = 0;
    for (size_t i = 16; i < aCar.size(); i++) lSum += aCar[i];
    for (int i = 0; i < 4; i++) aCar[8 + i] = uint8_t(lSum >> (24 - 8 * i));
    korvex_test::WriteFile("banks.car", aCar);
    ExpectResumedRunSame(BuiltinRom(0, "banks.car"), 45, 20, {}, {}, BuiltinRom(0, ""));
    EXPECT_GE(Cartridge_Bank8000(Context()), 0);
    EXPECT_EQ(Peek(0x8000), uint8_t(Cartridge_Bank8000(Context())));
}

// --- every state a running full machine saves ----------------------------------

using namespace korvex_rom;

// The sweep: every player and missile at every horizontal position, in each
// size, with GTIA written all through every line, so that when a frame ends
// the last displayed line is composed up to wherever the last write fell
// (its last cycles included). A free-running loop moves the eight objects,
// 32 colour clocks apart, one step every 58 cycles: a frame's displayed
// lines see some 470 steps, every position. The vertical-blank interrupt
// sets the frame's size (all objects alike, 0-3 in turn), PRIOR, and a new
// starting phase; the loop's 58 cycles against the frame's moves where the
// last write of line 247 falls from frame to frame. No DMA: the shape
// registers hold their patterns.
std::vector<uint8_t> SweepOsRom() {
    Assembler a;
    a.ResetEntry();
    a.Op(LDA_IMM, 0x00);
    a.OpW(STA_ABS, kDLISTL);
    a.Op(LDA_IMM, 0xC8);
    a.OpW(STA_ABS, kDLISTH);
    const std::pair<uint16_t, uint8_t> aSet[] = {
        {kCOLPF0, 0x28}, {kCOLPF1, 0x0E}, {kCOLPF2, 0x94}, {kCOLPF3, 0x46},
        {kCOLBK, 0x72},  {kCOLPM0, 0x16}, {kCOLPM1, 0x48}, {kCOLPM2, 0x7A},
        {kCOLPM3, 0xAC}, {kGRAFP0, 0xFF}, {kGRAFP1, 0x81}, {kGRAFP2, 0xA5},
        {kGRAFP3, 0x3C}, {kGRAFM, 0xE4},  {kDMACTL, 0x22}, {kNMIEN, 0x40}};
    for (const auto &set : aSet) {
        a.Op(LDA_IMM, set.second);
        a.OpW(STA_ABS, set.first);
    }
    a.Op(LDX_IMM, 0);
    a.Label("loop");
    a.Op(INX);
    a.Op(TXA);
    a.Op(CLC);
    a.Op(ADC_ZP, 0x80);  // the frame's phase
    for (uint16_t n = 0; n < 8; n++) {
        if (n) a.Op(ADC_IMM, 0x20);
        a.OpW(STA_ABS, uint16_t(kHPOSP0 + n));
    }
    a.OpL(JMP_ABS, "loop");

    a.Label("nmi");
    a.Op(PHA);
    a.Op(TYA);
    a.Op(PHA);
    a.OpW(STA_ABS, kNMIRES);
    a.Op(INC_ZP, 0x81);
    a.Op(LDA_ZP, 0x81);
    a.Op(AND_IMM, 0x03);
    a.Op(TAY);
    for (uint16_t n = 0; n < 4; n++) a.OpW(STA_ABS, uint16_t(kSIZEP0 + n));
    a.OpW(LDA_ABSY, 0xCF00);  // the missiles' SIZEM
    a.OpW(STA_ABS, kSIZEM);
    a.Op(LDA_ZP, 0x81);
    a.Op(LSR_A);
    a.Op(LSR_A);
    a.Op(AND_IMM, 0x07);
    a.Op(TAY);
    a.OpW(LDA_ABSY, 0xCF10);  // PRIOR
    a.OpW(STA_ABS, kPRIOR);
    a.Op(LDA_ZP, 0x80);
    a.Op(CLC);
    a.Op(ADC_IMM, 0x4B);
    a.Op(STA_ZP, 0x80);
    a.Op(PLA);
    a.Op(TAY);
    a.Op(PLA);
    a.Op(RTI);
    a.Label("irq");
    a.Op(RTI);

    // 8 blank lines, 96 lines of mode E and 12 of mode 2 over the bytes
    // below, the rest blank.
    a.Org(0xC800);
    a.Bytes({0x70, 0x4E, 0x00, 0xE0});
    for (int i = 1; i < 96; i++) a.Byte(0x0E);
    a.Bytes({0x42, 0x00, 0xE0});
    for (int i = 1; i < 12; i++) a.Byte(0x02);
    a.Byte(0x41);
    a.Word(0xC800);
    a.Org(0xCF00);
    a.Bytes({0x00, 0x55, 0xAA, 0xFF});
    a.Org(0xCF10);
    a.Bytes({0x01, 0x02, 0x04, 0x08, 0x11, 0x21, 0x0F, 0x34});
    a.Org(0xE000);
    for (int i = 0; i < 4096; i++) a.Byte(uint8_t(i * 29 + (i >> 4)));
    a.Org(0xFFFA);
    a.Word("nmi");
    a.Word("reset");
    a.Word("irq");
    return a.OsRom();
}

class EveryStateLoadsTest : public SaveStateTest {
protected:
    // open() starts the machine; lLeadIn frames run, then a state is saved
    // after each of the next lFrames frames (the keys as given, counted from
    // the start). A second machine, started the same way and run a frame
    // from another seed, loads each state in turn and runs kFramesAfter
    // frames on: its state and sound after each must be the first machine's.
    // *pMostComposed: the largest composed position the states held.
    void ExpectEveryStateResumes(const std::function<void()> &open, int lLeadIn, int lFrames,
                                 const std::vector<KeyStep> &aKeys = {},
                                 uint32_t *pMostComposed = nullptr) {
        constexpr int kFramesAfter = 2;
        open();
        AtariSetRandomSeed(Context(), 5);
        const std::vector<KeyStep> aLeadKeys = Before(aKeys, lLeadIn, 0);
        Run(lLeadIn, aLeadKeys);
        std::vector<std::vector<uint8_t>> aStates;
        std::vector<Frame> aFrames;
        for (int f = 0; f < lFrames + kFramesAfter; f++) {
            const std::vector<Frame> aOne = Run(1, Before(aKeys, lLeadIn + f + 1, lLeadIn + f));
            aFrames.push_back(aOne[0]);
            if (f >= lFrames) continue;
            // Saved after Run has read the frame's sound, as the front ends
            // take it: the loaded machine has no samples of its own to give.
            aStates.push_back(AtariSaveState(Context()));
            if (pMostComposed && Atari()->gtia.lComposedX > *pMostComposed)
                *pMostComposed = Atari()->gtia.lComposedX;
        }

        open();
        AtariSetRandomSeed(Context(), 1);
        RunFrames(1);
        for (int f = 0; f < lFrames; f++) {
            SCOPED_TRACE("state after frame " + std::to_string(lLeadIn + f + 1));
            std::string sError;
            ASSERT_TRUE(AtariLoadState(Context(), aStates[f].data(), aStates[f].size(), &sError))
                << sError;
            ASSERT_EQ(AtariSaveState(Context()), aStates[f]) << "the loaded machine saves another";
            for (int n = 1; n <= kFramesAfter; n++) {
                const int lFrame = lLeadIn + f + n;
                const std::vector<Frame> aOne = Run(1, Before(aKeys, lFrame + 1, lFrame));
                ASSERT_TRUE(aOne[0] == aFrames[f + n]) << n << " frames after loading";
            }
        }
    }

    // The keys of frames [lFrom, lTo), renumbered from lFrom.
    static std::vector<KeyStep> Before(const std::vector<KeyStep> &aKeys, int lTo, int lFrom) {
        std::vector<KeyStep> a;
        for (const KeyStep &k : aKeys)
            if (k.lFrame >= lFrom && k.lFrame < lTo)
                a.push_back({k.lFrame - lFrom, k.eSym, k.bDown});
        return a;
    }
};

// The sweep's 16 frames (each size four times) end with the last displayed
// line composed past the surface's width, which the loader once refused.
TEST_F(EveryStateLoadsTest, EveryObjectAtEveryPositionInEachSize) {
    uint32_t lMost = 0;
    ExpectEveryStateResumes(
        [this] {
            korvex_test::WriteFile("ATARIXL.ROM", SweepOsRom());
            korvex_test::WriteFile("ATARIBAS.ROM", korvex_workloads::WorkloadBasicRom());
            OpenMachineQuietly(kAtariFlagFullMachine, nullptr);
        },
        1, 16, {}, &lMost);
    EXPECT_GT(lMost, kSurfaceWidth) << "no frame ended in the last cycles of a line";
}

TEST_F(EveryStateLoadsTest, FullMachineWorkloads) {
    for (const std::string &sName : korvex_workloads::FullMachineWorkloadNames()) {
        SCOPED_TRACE(sName);
        ExpectEveryStateResumes(Workload(sName, kAtariFlagFullMachine), 0, 40);
    }
}

// The demo disk loaded (about 300 frames), then each page in turn (SELECT,
// F3), a state after every frame of each.
TEST_F(EveryStateLoadsTest, EveryDemoPage) {
    const std::string sDisk = korvex_test::DemoDiskPath();
    ASSERT_FALSE(korvex_test::ReadWholeFile(sDisk).empty()) << "no demo disk at " << sDisk;
    constexpr int kLoaded = 300, kFramesPerPage = 12, kPages = 7;
    std::vector<KeyStep> aKeys;
    for (int lPage = 1; lPage < kPages; lPage++) {
        const int lFrame = kLoaded + lPage * kFramesPerPage;
        aKeys.push_back({lFrame, SDLK_F3, true});
        aKeys.push_back({lFrame + 3, SDLK_F3, false});
    }
    ExpectEveryStateResumes(BuiltinRom(kAtariFlagFullMachine, sDisk), kLoaded,
                            kPages * kFramesPerPage, aKeys);
}

// --- refused states -------------------------------------------------------------

// The offset of a section's contents in a state, found by its tag.
size_t SectionStart(const std::vector<uint8_t> &a, const char *pTag) {
    size_t l = kSaveStateHeaderBytes;
    while (l + 8 <= a.size()) {
        const uint32_t lSize = uint32_t(a[l + 4]) | uint32_t(a[l + 5]) << 8 |
                               uint32_t(a[l + 6]) << 16 | uint32_t(a[l + 7]) << 24;
        if (memcmp(&a[l], pTag, 4) == 0) return l + 8;
        l += 8 + lSize;
    }
    ADD_FAILURE() << "no section " << pTag;
    return size_t(0);
}

// A little-endian number of lBytes bytes in a state, read and written.
uint64_t GetLe(const std::vector<uint8_t> &a, size_t lAt, int lBytes) {
    uint64_t ll = 0;
    for (int i = lBytes - 1; i >= 0; i--) ll = ll << 8 | a[lAt + size_t(i)];
    return ll;
}

void PutLe(std::vector<uint8_t> &a, size_t lAt, int lBytes, uint64_t ll) {
    for (int i = 0; i < lBytes; i++) a[lAt + size_t(i)] = uint8_t(ll >> (8 * i));
}

class SaveStateRefusalTest : public SaveStateTest {
protected:
    // A machine run a little; a state of it; the machine run on, so that a
    // wrongly applied state would show.
    void SetUp() override {
        SaveStateTest::SetUp();
        OpenMachineQuietly(0, nullptr);
        RunFrames(20);
        m_aState = AtariSaveState(Context());
        RunFrames(7);
    }

    // Sets the header's checksum for the bytes after it.
    static void Reseal(std::vector<uint8_t> &a) {
        const uint32_t l =
            AtariCrc32(a.data() + kSaveStateHeaderBytes, a.size() - kSaveStateHeaderBytes);
        for (int i = 0; i < 4; i++) a[24 + size_t(i)] = uint8_t(l >> (8 * i));
    }

    void ExpectRefused(const std::vector<uint8_t> &aBytes, const std::string &sWhy) {
        const std::vector<uint8_t> aBefore = AtariSaveState(Context());
        std::string sError;
        EXPECT_FALSE(AtariLoadState(Context(), aBytes.data(), aBytes.size(), &sError));
        EXPECT_EQ(sError, sWhy);
        EXPECT_EQ(AtariSaveState(Context()), aBefore) << "a refused state changed the machine";
    }

    std::vector<uint8_t> m_aState;
};

TEST_F(SaveStateRefusalTest, EveryDamagedFileIsRefusedWithItsReason) {
    struct Case {
        const char *pWhat;
        std::function<void(std::vector<uint8_t> &)> change;
        std::string sWhy;
    };
    const Case aCases[] = {
        {"empty", [](std::vector<uint8_t> &a) { a.clear(); }, "is empty"},
        {"wrong magic", [](std::vector<uint8_t> &a) { a[0] = 'k'; }, "is not a Korvex save state"},
        {"another file", [](std::vector<uint8_t> &a) { a.assign(100, 0x96); },
         "is not a Korvex save state"},
        {"header cut short", [](std::vector<uint8_t> &a) { a.resize(20); },
         "is cut short: 20 bytes, not even the header"},
        {"newer version", [](std::vector<uint8_t> &a) { a[8] = uint8_t(kSaveStateVersion + 1); },
         "is a save state of format version 4; this program reads version 3"},
        {"version 0", [](std::vector<uint8_t> &a) { a[8] = 0; },
         "is a save state of format version 0; this program reads version 3"},
        {"the other kind", [](std::vector<uint8_t> &a) { a[12] = 1; },
         "is a state of the full machine (-x), and this is the default machine: start with -x"},
        {"an unknown kind", [](std::vector<uint8_t> &a) { a[12] = 7; },
         "is a save state of an unknown kind of machine (7)"},
        {"cut short", [](std::vector<uint8_t> &a) { a.resize(a.size() - 1); },
         "is cut short or has bytes added: " + std::to_string(m_aState.size() - 1) + " bytes, " +
             std::to_string(m_aState.size()) + " expected"},
        {"a byte added", [](std::vector<uint8_t> &a) { a.push_back(0); },
         "is cut short or has bytes added: " + std::to_string(m_aState.size() + 1) + " bytes, " +
             std::to_string(m_aState.size()) + " expected"},
        {"a byte changed", [](std::vector<uint8_t> &a) { a[a.size() / 2] ^= 0x10; },
         "is damaged: its checksum does not match"},
        {"the checksum changed", [](std::vector<uint8_t> &a) { a[25] ^= 1; },
         "is damaged: its checksum does not match"},
        // Sealed again, so the checks behind the checksum answer.
        {"a section renamed",
         [](std::vector<uint8_t> &a) {
             a[32] = 'X';
             Reseal(a);
         },
         "has no section for the processor where it belongs"},
        {"one section too many",
         [](std::vector<uint8_t> &a) {
             a[28]++;
             Reseal(a);
         },
         "has sections this machine does not know"},
    };
    for (const Case &c : aCases) {
        SCOPED_TRACE(c.pWhat);
        std::vector<uint8_t> a = m_aState;
        c.change(a);
        ExpectRefused(a, c.sWhy);
    }
    // The untouched state still loads.
    std::string sError;
    EXPECT_TRUE(AtariLoadState(Context(), m_aState.data(), m_aState.size(), &sError)) << sError;
}

// A full machine refuses a default machine's state the same way.
TEST_F(SaveStateTest, FullMachineRefusesADefaultState) {
    OpenMachineQuietly(0, nullptr);
    RunFrames(3);
    const std::vector<uint8_t> aState = AtariSaveState(Context());
    OpenMachineQuietly(kAtariFlagFullMachine, nullptr);
    RunFrames(3);
    const std::vector<uint8_t> aBefore = AtariSaveState(Context());
    std::string sError;
    EXPECT_FALSE(AtariLoadState(Context(), aState.data(), aState.size(), &sError));
    EXPECT_EQ(
        sError,
        "is a state of the default machine, and this is the full machine (-x): start without -x");
    EXPECT_EQ(AtariSaveState(Context()), aBefore);
}

// Contents no machine can hold are refused even with a sound checksum: the
// drive's indices past its buffer, a disk longer than the buffer, a PORTB
// map with a chip register where RAM belongs.
TEST_F(SaveStateRefusalTest, ContentsTheMachineCannotHoldAreRefused) {
    // Find a section's start by its tag.
    const auto Section = SectionStart;
    struct Case {
        const char *pWhat;
        const char *pTag;
        size_t lOffset;  // in the section
        uint8_t cValue;
        std::string sWhy;
    };
    const size_t lDriveIndices = kSioBufferBytes;  // usOutIndex follows the buffer
    const Case aCases[] = {
        {"frame index past the frame", "DISK", lDriveIndices, 9,
         "holds the drive and its disk in a form this machine cannot take"},
        {"response past the buffer", "DISK", lDriveIndices + 5, 0xFF,
         "holds the drive and its disk in a form this machine cannot take"},
        {"a boolean that is neither", "DISK", lDriveIndices + 14, 2,
         "holds the drive and its disk in a form this machine cannot take"},
        {"scan line past the frame", "MACH", 8 + 8 * 8 + 1, 0x02,
         "holds the machine's record in a form this machine cannot take"},
        {"a cartridge that is there without its bytes", "CART", 0, 1,
         "holds the cartridge slot in a form this machine cannot take"},
    };
    for (const Case &c : aCases) {
        SCOPED_TRACE(c.pWhat);
        std::vector<uint8_t> a = m_aState;
        const size_t lAt = Section(a, c.pTag) + c.lOffset;
        ASSERT_LT(lAt, a.size());
        a[lAt] = c.cValue;
        Reseal(a);
        ExpectRefused(a, c.sWhy);
    }
    // Chip registers where this machine has RAM: the map's first run (RAM
    // from $0000) made a chip register run.
    std::vector<uint8_t> a = m_aState;
    const size_t lMap = Section(a, "MEM ") + 2 * 65536 + 4;
    ASSERT_EQ(a[lMap + 8], 0) << "the first run is RAM";
    a[lMap + 8] = 2;
    Reseal(a);
    ExpectRefused(a,
                  "has its chip registers where this machine has none (another ROM or hardware)");
}

// The full machine's sections take what a running machine holds and no
// more: the composition of a line and the sound generator's fields outside
// their ranges (or ones no sample can take safely) are refused, and a
// composition at its limit (the last cycle of line 247) loads and runs on.
class FullMachineStateRefusalTest : public SaveStateRefusalTest {
protected:
    // The grandparent's on purpose: the parent would start the default
    // machine first.
    void SetUp() override {
        SaveStateTest::SetUp();  // NOLINT(bugprone-parent-virtual-call)
        korvex_test::WriteFile("ATARIXL.ROM", SweepOsRom());
        korvex_test::WriteFile("ATARIBAS.ROM", korvex_workloads::WorkloadBasicRom());
        OpenMachineQuietly(kAtariFlagFullMachine, nullptr);
        RunFrames(20);
        m_aState = AtariSaveState(Context());
        RunFrames(7);
    }
};

TEST_F(FullMachineStateRefusalTest, PlayersAndSoundOutsideTheirRangesAreRefused) {
    const size_t lPlay = SectionStart(m_aState, "PLAY"), lSound = SectionStart(m_aState, "SND ");
    const uint64_t llClock = GetLe(m_aState, SectionStart(m_aState, "MACH"), 8);
    const uint64_t llLine247 = llClock - (kLinesPerFrame - 247) * kCyclesPerLine;
    ASSERT_NE(GetLe(m_aState, lPlay, 8), 0u) << "the sweep composes every frame";
    // Offsets in the sound section (machine/save_state.cpp's order).
    const size_t lChannel0Next = 16, lSpeaker = 62, lLatch = 63, lQuietMask = 65, lLevel = 67;
    const size_t lFinal = 83, lSteps = 119, lResiduals = lSteps + 4 * kPokeyDeltaSamples;
    struct Case {
        const char *pWhat;
        bool bSound;
        size_t lOffset;
        int lBytes;
        uint64_t llValue;
    };
    const Case aCases[] = {
        {"composed past the line's last cycle", false, 8, 4, 492},
        {"composed to the end of no cycle", false, 8, 4, 450},
        {"composed before the first visible pixel", false, 8, 4, 64},
        {"a line start between two lines", false, 0, 8, llLine247 + 1},
        {"a line start at the clock", false, 0, 8, llClock},
        {"a position with no line", false, 0, 8, 0},
        {"a level no channels sum to", true, lLevel, 4, 73},
        {"a step past any level", true, lSteps + 4 * 5, 4, 0x7FFFFFFF},
        {"a ripple that is no number", true, lResiduals + 4 * 3, 4, 0x7FC00000},
        {"a ripple of a million steps", true, lResiduals + 4 * 3, 4, 0x4B000000},  // 2^23
        {"a speaker bit CONSOL has not", true, lSpeaker, 1, 4},
        {"a latch that is no output bit", true, lLatch, 1, 2},
        {"a fifth quiet channel", true, lQuietMask, 1, 0x10},
        {"a pulse further than any period", true, lChannel0Next, 8,
         llClock + 65536 * kCyclesPerLine + 1},
        {"a sample final before it is due", true, lFinal, 8,
         GetLe(m_aState, lSound + lFinal, 8) + 1},
    };
    for (const Case &c : aCases) {
        SCOPED_TRACE(c.pWhat);
        std::vector<uint8_t> a = m_aState;
        PutLe(a, (c.bSound ? lSound : lPlay) + c.lOffset, c.lBytes, c.llValue);
        Reseal(a);
        ExpectRefused(a, c.bSound ? "holds the sound generator in a form this machine cannot take"
                                  : "holds the players in a form this machine cannot take");
    }

    std::vector<uint8_t> a = m_aState;
    PutLe(a, lPlay, 8, llLine247);
    PutLe(a, lPlay + 8, 4, kFirstCyclePixel + 4 * kCyclesPerLine);  // 488
    Reseal(a);
    std::string sError;
    ASSERT_TRUE(AtariLoadState(Context(), a.data(), a.size(), &sError)) << sError;
    RunFrames(3);
    EXPECT_EQ(Atari()->gtia.llComposedLineStart,
              Atari()->llClock - (kLinesPerFrame - 247) * kCyclesPerLine)
        << "line 247 of the last frame";
}

// The whole chips' section: what the machine cannot hold is refused; the
// paddles, a PIA flag and the latch's pins come back as they were.
TEST_F(FullMachineStateRefusalTest, TheWholeChipsComeBackAndOutOfRangeOnesAreRefused) {
    const size_t lChip = SectionStart(m_aState, "CHIP");
    const uint64_t llClock = GetLe(m_aState, SectionStart(m_aState, "MACH"), 8);
    // Offsets in the section (machine/save_state.cpp's order).
    const size_t lFlagA = 1, lCountedTo = 3, lCount = 11, lPosition0 = 12, lTrigger0 = 20;
    const size_t lOptionFrames = 22;
    struct Case {
        const char *pWhat;
        size_t lOffset;
        int lBytes;
        uint64_t llValue;
    };
    const Case aCases[] = {
        {"a flag bit the chip has not", lFlagA, 1, 0x40},
        {"a count past the scan", lCount, 1, 229},
        {"a count taken after the clock", lCountedTo, 8, llClock + 1},
        {"a paddle past the scan", lPosition0 + 2, 1, 229},
        {"a trigger pin of 2", lTrigger0, 1, 2},
        {"OPTION held longer than at power-up", lOptionFrames, 1, kGtiaOptionFrames + 1},
    };
    for (const Case &c : aCases) {
        SCOPED_TRACE(c.pWhat);
        std::vector<uint8_t> a = m_aState;
        PutLe(a, lChip + c.lOffset, c.lBytes, c.llValue);
        Reseal(a);
        ExpectRefused(a, "holds the whole chips in a form this machine cannot take");
    }

    AtariPaddle(Context(), 2, 77);
    Pia_InterruptEdge(Context(), 1);
    const std::vector<uint8_t> aState = AtariSaveState(Context());
    OpenMachineQuietly(kAtariFlagFullMachine, nullptr);
    std::string sError;
    ASSERT_TRUE(AtariLoadState(Context(), aState.data(), aState.size(), &sError)) << sError;
    EXPECT_EQ(Atari()->pokey.pots.aPosition[2], 77);
    EXPECT_EQ(Atari()->pokey.pots.aPosition[1], kAtariPotUnplugged);
    EXPECT_EQ(Atari()->pia.aIrqFlags[1], 0x80);
    EXPECT_EQ(AtariSaveState(Context()), aState);
}

// The machine's record ends with BASIC's banks and the bank shown, added
// after the first states: a state without them has one bank and loads; a
// bank past the banks is refused.
TEST_F(SaveStateRefusalTest, TheBasicBankIsCheckedAndOlderStatesWithoutItLoad) {
    size_t lAt = kSaveStateHeaderBytes;
    const auto Size = [&](size_t l) {
        return uint32_t(m_aState[l + 4]) | uint32_t(m_aState[l + 5]) << 8 |
               uint32_t(m_aState[l + 6]) << 16 | uint32_t(m_aState[l + 7]) << 24;
    };
    while (memcmp(&m_aState[lAt], "MACH", 4) != 0) lAt += 8 + Size(lAt);
    const size_t lEnd = lAt + 8 + Size(lAt);
    ASSERT_EQ(m_aState[lEnd - 2], 1) << "one bank: BASIC from a file, or none";
    ASSERT_EQ(m_aState[lEnd - 1], 0);

    std::vector<uint8_t> a = m_aState;
    a[lEnd - 1] = 1;
    Reseal(a);
    ExpectRefused(a, "holds the machine's record in a form this machine cannot take");

    a = m_aState;
    a.erase(a.begin() + long(lEnd - 2), a.begin() + long(lEnd));
    const uint32_t lSize = Size(lAt) - 2;
    const uint64_t llBody = a.size() - kSaveStateHeaderBytes;
    for (int i = 0; i < 4; i++) a[lAt + 4 + size_t(i)] = uint8_t(lSize >> (8 * i));
    for (int i = 0; i < 8; i++) a[16 + size_t(i)] = uint8_t(llBody >> (8 * i));
    Reseal(a);
    Atari()->basic.cBanks = 2;  // as a built-in BASIC would leave it
    std::string sError;
    ASSERT_TRUE(AtariLoadState(Context(), a.data(), a.size(), &sError)) << sError;
    EXPECT_EQ(Atari()->basic.cBanks, 1);
    EXPECT_EQ(AtariSaveState(Context()), m_aState);
}

// Writing a state replaces the file whole, and a file that is not one is
// refused with its name.
TEST_F(SaveStateTest, StateFilesAreWrittenWholeAndReadBack) {
    OpenMachineQuietly(0, nullptr);
    RunFrames(10);
    std::string sError;
    korvex_test::WriteFile("machine.kst", {1, 2, 3});
    ASSERT_TRUE(AtariSaveStateFile(Context(), "machine.kst", &sError)) << sError;
    const std::vector<uint8_t> aState = AtariSaveState(Context());
    const std::string sFile = korvex_test::ReadWholeFile("machine.kst");
    EXPECT_EQ(std::vector<uint8_t>(sFile.begin(), sFile.end()), aState);
    RunFrames(5);
    ASSERT_TRUE(AtariLoadStateFile(Context(), "machine.kst", &sError)) << sError;
    EXPECT_EQ(AtariSaveState(Context()), aState);

    EXPECT_FALSE(AtariLoadStateFile(Context(), "missing.kst", &sError));
    EXPECT_EQ(sError, "missing.kst: not found");
    korvex_test::WriteFile("empty.kst", {});
    EXPECT_FALSE(AtariLoadStateFile(Context(), "empty.kst", &sError));
    EXPECT_EQ(sError, "empty.kst: is empty");
    EXPECT_FALSE(AtariSaveStateFile(Context(), "no-such-folder/machine.kst", &sError));
    EXPECT_EQ(sError,
              "no-such-folder/machine.kst: the state was not written (No such file or directory)");
}

// The disk resumes from the state, not from its file: a state of a written
// disk keeps the writes, and the file is no longer the machine's to change.
TEST_F(SaveStateTest, ResumedDiskIsTheStatesAndLeavesTheFileAlone) {
    std::vector<uint8_t> aDisk = korvex_atr::Image({}, 20, 128);
    for (size_t i = 16; i < aDisk.size(); i++) aDisk[i] = uint8_t(i);
    korvex_test::WriteFile("disk.atr", aDisk);
    OpenMachineQuietly(kAtariFlagFullMachine, "disk.atr");
    EXPECT_FALSE(Sio_WriteProtected(Context()));
    Atari()->pDiskImage[100] ^= 0xFF;  // as a write would leave it
    const std::vector<uint8_t> aState = AtariSaveState(Context());
    Atari()->pDiskImage[100] ^= 0xFF;

    std::string sError;
    ASSERT_TRUE(AtariLoadState(Context(), aState.data(), aState.size(), &sError)) << sError;
    EXPECT_EQ(Atari()->pDiskImage[100], uint8_t(100 ^ 0xFF));
    EXPECT_FALSE(Sio_WriteProtected(Context())) << "the drive answers as it did when saved";
    Atari()->pDiskImage[200] ^= 0xFF;  // a write after the load
    AtariDriveFile_Changed(Context(), 1);
    RunFrames(60);
    OpenMachineQuietly(0, nullptr);
    const std::string sFile = korvex_test::ReadWholeFile("disk.atr");
    EXPECT_EQ(std::vector<uint8_t>(sFile.begin(), sFile.end()), aDisk);
}

// Drives 2-4 resume from the state with their disks, a drive that was not
// there stays away, and the file behind drive 2 is no longer the machine's.
TEST_F(SaveStateTest, DrivesTwoToFourResumeFromTheState) {
    std::vector<uint8_t> aDisk = korvex_atr::Image({}, 8, 256);
    for (size_t i = 16; i < aDisk.size(); i++) aDisk[i] = uint8_t(i * 5);
    korvex_test::WriteFile("two.atr", aDisk);
    OpenMachineQuietly(kAtariFlagFullMachine, nullptr);
    std::string sLine;
    testing::internal::CaptureStdout();
    ASSERT_EQ(AtariInsertFile(Context(), "two.atr", 0, &sLine, 2), kInsertDone);
    testing::internal::GetCapturedStdout();
    AtariBusDrive &drive2 = Atari()->pBus->aDrives[0];
    EXPECT_FALSE(Sio_WriteProtected(Context(), 2));
    drive2.pImage[500] ^= 0xFF;
    const std::vector<uint8_t> aState = AtariSaveState(Context());

    OpenMachineQuietly(kAtariFlagFullMachine, nullptr);
    std::string sError;
    ASSERT_TRUE(AtariLoadState(Context(), aState.data(), aState.size(), &sError)) << sError;
    const AtariBusDrive &resumed = Atari()->pBus->aDrives[0];
    EXPECT_TRUE(resumed.bPresent);
    EXPECT_FALSE(Atari()->pBus->aDrives[1].bPresent);
    EXPECT_EQ(resumed.lImageSize, aDisk.size());
    EXPECT_EQ(resumed.pImage[500], uint8_t((500 * 5) ^ 0xFF));
    EXPECT_EQ(resumed.pImage[501], uint8_t(501 * 5));
    EXPECT_FALSE(AtariDriveFile_MayWrite(Context(), 2)) << "the resumed disk has no file";
}

// D:'s channels and loads go through the state field by field; names that
// would leave the folder and modes no OPEN gives are refused.
TEST_F(SaveStateTest, DosChannelsRoundTripAndBadOnesAreRefused) {
    OpenMachineQuietly(0, nullptr);
    AtariDosDevice *pDos = Atari()->pDosDevice;
    ASSERT_NE(pDos, nullptr);
    AtariDosChannel &c = pDos->aChannels[3];
    c.cMode = 8;
    c.bFolder = true;
    c.aData = {1, 2, 3, 4, 5};
    c.lPosition = 5;
    c.bChanged = true;
    memcpy(c.aName, "NOTES   TXT", 11);
    AtariDosChannel &d = pDos->aChannels[5];
    d.cMode = 4;
    d.cFile = 17;
    d.usSector = 400;
    d.cByte = 125;
    AtariDosLoad load = {};
    load.aFile = {0xFF, 0xFF, 0x00, 0x20, 0x00, 0x20, 0x60};
    load.lPosition = 2;
    load.aCioState[7] = 0x42;
    load.cStatus = 1;
    load.bRun = true;
    pDos->aLoads.push_back(load);

    StateWriter out;
    AtariDos_SaveState(Context(), out);
    AtariDosDevice saved;
    StateReader in(out.aBytes.data(), out.aBytes.size());
    ASSERT_TRUE(AtariDos_ReadState(in, kSaveStateVersion, &saved));
    EXPECT_TRUE(in.Done());
    EXPECT_EQ(saved.bInstalled, pDos->bInstalled);
    for (uint32_t i = 0; i < kDosChannels; i++) {
        SCOPED_TRACE("channel " + std::to_string(i));
        const AtariDosChannel &a = saved.aChannels[i], &b = pDos->aChannels[i];
        EXPECT_EQ(a.cMode, b.cMode);
        EXPECT_EQ(a.bFolder, b.bFolder);
        EXPECT_EQ(a.cFile, b.cFile);
        EXPECT_EQ(a.usSector, b.usSector);
        EXPECT_EQ(a.cByte, b.cByte);
        EXPECT_EQ(a.aData, b.aData);
        EXPECT_EQ(a.lPosition, b.lPosition);
        EXPECT_EQ(a.bChanged, b.bChanged);
        EXPECT_EQ(std::string(a.aName, a.aName + 11), std::string(b.aName, b.aName + 11));
        EXPECT_EQ(a.sHostName, "") << "no host name comes from a state";
    }
    ASSERT_EQ(saved.aLoads.size(), 1u);
    EXPECT_EQ(saved.aLoads[0].aFile, load.aFile);
    EXPECT_EQ(saved.aLoads[0].lPosition, 2u);
    EXPECT_EQ(saved.aLoads[0].aCioState[7], 0x42);
    EXPECT_EQ(saved.aLoads[0].cStatus, 1);
    EXPECT_TRUE(saved.aLoads[0].bRun);

    struct Bad {
        const char *pWhat;
        std::function<void(AtariDosDevice *)> change;
    };
    const Bad aBad[] = {
        {"a name with a folder",
         [](AtariDosDevice *p) { memcpy(p->aChannels[3].aName, "../X       ", 11); }},
        {"a wildcard", [](AtariDosDevice *p) { p->aChannels[3].aName[8] = '?'; }},
        {"a folder file not open", [](AtariDosDevice *p) { p->aChannels[3].cMode = 0; }},
        {"a name on a disk's channel", [](AtariDosDevice *p) { p->aChannels[5].aName[0] = 'A'; }},
        {"written while open for reading", [](AtariDosDevice *p) { p->aChannels[3].cMode = 4; }},
        {"a mode no OPEN gives", [](AtariDosDevice *p) { p->aChannels[5].cMode = 7; }},
        {"a position past the data", [](AtariDosDevice *p) { p->aChannels[3].lPosition = 6; }},
        {"a byte past the sector's data", [](AtariDosDevice *p) { p->aChannels[5].cByte = 254; }},
        {"a file number past the directory", [](AtariDosDevice *p) { p->aChannels[5].cFile = 64; }},
        {"a load past its file", [](AtariDosDevice *p) { p->aLoads[0].lPosition = 8; }},
        {"too many loads", [](AtariDosDevice *p) { p->aLoads.resize(kDosMaxLoads + 1); }},
    };
    for (const Bad &b : aBad) {
        SCOPED_TRACE(b.pWhat);
        AtariDosDevice copy = *pDos;
        b.change(pDos);
        StateWriter bad;
        AtariDos_SaveState(Context(), bad);
        StateReader badIn(bad.aBytes.data(), bad.aBytes.size());
        EXPECT_FALSE(AtariDos_ReadState(badIn, kSaveStateVersion, &saved));
        *pDos = copy;
    }
}

}  // namespace
