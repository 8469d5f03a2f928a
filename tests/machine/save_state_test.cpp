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
#include "chips/pokey_sound.h"
#include "chips/sio.h"
#include "machine/disk_device.h"
#include "machine/drive_file.h"
#include "machine/save_state.h"
#include "machine/state_io.h"
#include "support/atr_image.h"
#include "support/machine_fixture.h"
#include "support/run_program.h"

namespace {

std::string DemoDisk() {
#ifdef KORVEX_DEMO_DISK
    return KORVEX_DEMO_DISK;
#else
    const char *pBuild = getenv("KORVEX_BUILD_DIR");
    return std::string(pBuild ? pBuild : ".") + "/demo/demo.atr";
#endif
}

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
            if (Atari()->bFullMachine) {
                PokeySoundState *pSound = &Atari()->sound;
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
    const std::string sDisk = DemoDisk();
    ASSERT_FALSE(korvex_test::ReadWholeFile(sDisk).empty()) << "no demo disk at " << sDisk;
    // Saved while the disk loads (the drive in the middle of a sector), and
    // resumed through the page changes that follow.
    ExpectResumedRunSame(BuiltinRom(0, sDisk), 150, 250, {},
                         {{150, SDLK_F3, true}, {153, SDLK_F3, false}});
}

TEST_F(SaveStateTest, DemoDiskOnTheFullMachineResumesWithItsSound) {
    const std::string sDisk = DemoDisk();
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

// --- refused states -------------------------------------------------------------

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
         "is a save state of format version 2; this program reads version 1"},
        {"version 0", [](std::vector<uint8_t> &a) { a[8] = 0; },
         "is a save state of format version 0; this program reads version 1"},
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
    const auto Section = [&](const std::vector<uint8_t> &a, const char *pTag) {
        size_t l = kSaveStateHeaderBytes;
        while (l + 8 <= a.size()) {
            const uint32_t lSize = uint32_t(a[l + 4]) | uint32_t(a[l + 5]) << 8 |
                                   uint32_t(a[l + 6]) << 16 | uint32_t(a[l + 7]) << 24;
            if (memcmp(&a[l], pTag, 4) == 0) return l + 8;
            l += 8 + lSize;
        }
        ADD_FAILURE() << "no section " << pTag;
        return size_t(0);
    };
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
    Atari()->cBasicBanks = 2;  // as a built-in BASIC would leave it
    std::string sError;
    ASSERT_TRUE(AtariLoadState(Context(), a.data(), a.size(), &sError)) << sError;
    EXPECT_EQ(Atari()->cBasicBanks, 1);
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
    EXPECT_FALSE(Sio_WriteProtected());
    Atari()->pDiskImage[100] ^= 0xFF;  // as a write would leave it
    const std::vector<uint8_t> aState = AtariSaveState(Context());
    Atari()->pDiskImage[100] ^= 0xFF;

    std::string sError;
    ASSERT_TRUE(AtariLoadState(Context(), aState.data(), aState.size(), &sError)) << sError;
    EXPECT_EQ(Atari()->pDiskImage[100], uint8_t(100 ^ 0xFF));
    EXPECT_FALSE(Sio_WriteProtected()) << "the drive answers as it did when saved";
    Atari()->pDiskImage[200] ^= 0xFF;  // a write after the load
    AtariDriveFile_Changed(Atari()->llClock);
    RunFrames(60);
    OpenMachineQuietly(0, nullptr);
    const std::string sFile = korvex_test::ReadWholeFile("disk.atr");
    EXPECT_EQ(std::vector<uint8_t>(sFile.begin(), sFile.end()), aDisk);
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
    c.sHostName = "NOTES.TXT";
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
    ASSERT_TRUE(AtariDos_ReadState(in, &saved));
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
        EXPECT_EQ(a.sHostName, b.sHostName);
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
        {"a name with a folder", [](AtariDosDevice *p) { p->aChannels[3].sHostName = "../x"; }},
        {"a parent name", [](AtariDosDevice *p) { p->aChannels[3].sHostName = ".."; }},
        {"a mode no OPEN gives", [](AtariDosDevice *p) { p->aChannels[5].cMode = 7; }},
        {"a position past the data", [](AtariDosDevice *p) { p->aChannels[3].lPosition = 6; }},
        {"a byte past the sector's data", [](AtariDosDevice *p) { p->aChannels[5].cByte = 126; }},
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
        EXPECT_FALSE(AtariDos_ReadState(badIn, &saved));
        *pDos = copy;
    }
}

}  // namespace
