// The cartridge slot on the whole machine (the fixture's tiny ROM, BASIC in
// as PORTB starts): which bank each window shows after insertion and after
// accesses to the control area, TRIG3, BASIC and RAM coming back when a
// cartridge switches off or is taken out, and the control area left alone
// by the design's machine and by standard cartridges.
#include <gtest/gtest.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "chips/cartridge.h"
#include "chips/registers.h"
#include "machine/state_io.h"
#include "rom/builtin_rom.h"
#include "support/machine_fixture.h"

namespace {

constexpr uint8_t kBasicByte = 0xEA;  // the fixture's BASIC image
constexpr uint8_t kRamMarker8000 = 0x5A;
constexpr uint8_t kRamMarkerA000 = 0xA5;

// lBanks banks of 8 KiB, every byte of bank n = n.
AtariCartridgeImage Image(uint32_t lType, uint32_t lBanks) {
    AtariCartridgeImage image;
    image.pType = Atari_CartridgeType(lType);
    image.bRaw = false;
    image.aRom.resize(size_t(lBanks) * 8192);
    for (size_t i = 0; i < image.aRom.size(); i++) image.aRom[i] = uint8_t(i / 8192);
    return image;
}

class CartridgeSlotTest : public korvex_test::MachineTest {
protected:
    // Boots, puts RAM markers under both windows, inserts the cartridge.
    void Insert(uint32_t lType, uint32_t lBanks) {
        Boot();
        ASSERT_NE(Atari_CartridgeType(lType), nullptr);
        WriteShadow()[0xA000] = kRamMarkerA000;  // RAM under BASIC lives on the write side
        Memory()[0x8000] = kRamMarker8000;
        Cartridge_Insert(Context(), Image(lType, lBanks));
    }
    // What the windows show: a bank number, or the RAM / BASIC bytes.
    uint8_t At8000() { return Memory()[0x8000]; }
    uint8_t AtA000() { return Memory()[0xA000]; }
    uint8_t Trig3() { return Read(kTRIG3); }
};

TEST_F(CartridgeSlotTest, XegsWritesChooseTheBankAt8000AndTheLastBankStaysAtA000) {
    Insert(12, 4);
    EXPECT_EQ(At8000(), 0);
    EXPECT_EQ(AtA000(), 3);
    EXPECT_EQ(Trig3(), 1);
    Write(0xD500, 2);
    EXPECT_EQ(At8000(), 2);
    Write(0xD5FF, 5);  // 5 AND 3
    EXPECT_EQ(At8000(), 1);
    Read(0xD500);  // reads do not switch
    EXPECT_EQ(At8000(), 1);
    EXPECT_EQ(AtA000(), 3);
    // Writes into the windows are dropped; the RAM under them is kept.
    Write(0x8000, 0x77);
    EXPECT_EQ(At8000(), 1);
}

TEST_F(CartridgeSlotTest, SwitchableXegsBitSevenShowsRamAndTrig3Zero) {
    Insert(33, 4);
    Write(0xD500, 0x82);
    EXPECT_EQ(At8000(), kRamMarker8000);
    EXPECT_EQ(AtA000(), kBasicByte) << "BASIC shows: PORTB bit 1 is 0";
    EXPECT_EQ(Trig3(), 0);
    Write(0xD500, 0x02);
    EXPECT_EQ(At8000(), 2);
    EXPECT_EQ(AtA000(), 3);
    EXPECT_EQ(Trig3(), 1);
}

TEST_F(CartridgeSlotTest, AtarimaxChoosesByAddressOnReadsAndWrites) {
    Insert(41, 16);
    EXPECT_EQ(AtA000(), 0);
    EXPECT_EQ(At8000(), kRamMarker8000) << "$8000 stays RAM";
    Read(0xD507);
    EXPECT_EQ(AtA000(), 7);
    Write(0xD50F, 0);
    EXPECT_EQ(AtA000(), 15);
    Read(0xD510);
    EXPECT_EQ(AtA000(), kBasicByte);
    EXPECT_EQ(Trig3(), 0);
    Read(0xD503);
    EXPECT_EQ(AtA000(), 3);
    EXPECT_EQ(Trig3(), 1);
    Read(0xD520);  // past the control addresses: nothing
    EXPECT_EQ(AtA000(), 3);
}

struct PowerOnCase {
    uint32_t lType, lBanks;
    uint8_t cBankA000;
};

class CartridgePowerOnTest : public CartridgeSlotTest,
                             public testing::WithParamInterface<PowerOnCase> {};

TEST_P(CartridgePowerOnTest, BankAtA000AndTheOneByteRangeSwitch) {
    const PowerOnCase &c = GetParam();
    Insert(c.lType, c.lBanks);
    EXPECT_EQ(AtA000(), c.cBankA000);
    EXPECT_EQ(Cartridge_BankA000(Context()), c.cBankA000);
    Read(0xD57E);
    EXPECT_EQ(AtA000(), 0x7E);
    Read(0xD580);
    EXPECT_EQ(AtA000(), kBasicByte);
    EXPECT_EQ(Cartridge_BankA000(Context()), -1);
}

INSTANTIATE_TEST_SUITE_P(Atarimax1M, CartridgePowerOnTest,
                         testing::Values(PowerOnCase{42, 128, 127}, PowerOnCase{75, 128, 0}));

// The schemes beyond XEGS and Atarimax, each by the accesses a program
// makes to its control addresses: every 4 KiB of the ROM holds its own
// number, so the bytes at $8000, $A000 and $B000 tell which part of the ROM
// (or the RAM, or BASIC) each window shows after each access.
constexpr uint8_t kRam = kRamMarker8000;
constexpr uint8_t kBas = kBasicByte;

struct SchemeStep {
    char cKind;  // 'R' read, 'W' write, 'V' a read that must return cValue
    uint16_t usAddress;
    uint8_t cValue;
    uint8_t c8000, cA000, cB000;  // what the windows show after it
};

struct SchemeCase {
    const char *pName;
    uint32_t lType;
    uint8_t c8000, cA000, cB000;  // at power-on
    std::vector<SchemeStep> aSteps;
};

class CartridgeSchemeTest : public CartridgeSlotTest,
                            public testing::WithParamInterface<SchemeCase> {};

TEST_P(CartridgeSchemeTest, ControlAccessesChooseTheBanks) {
    const SchemeCase &c = GetParam();
    Boot();
    const AtariCartridgeType *pType = Atari_CartridgeType(c.lType);
    ASSERT_NE(pType, nullptr);
    ASSERT_NE(pType->eScheme, kCartNotBuilt);
    AtariCartridgeImage image;
    image.pType = pType;
    image.bRaw = false;
    image.aRom.resize(size_t(pType->lKilobytes) * 1024);
    for (size_t i = 0; i < image.aRom.size(); i++) image.aRom[i] = uint8_t(i / 4096);
    WriteShadow()[0xA000] = kRamMarkerA000;
    Memory()[0x8000] = kRamMarker8000;
    Cartridge_Insert(Context(), image);
    EXPECT_EQ(At8000(), c.c8000);
    EXPECT_EQ(AtA000(), c.cA000);
    EXPECT_EQ(Memory()[0xB000], c.cB000);
    EXPECT_EQ(Trig3(), c.cA000 != kBas ? 1 : 0);
    for (const SchemeStep &step : c.aSteps) {
        SCOPED_TRACE(testing::Message() << step.cKind << " $" << std::hex << step.usAddress);
        if (step.cKind == 'W') {
            Write(step.usAddress, step.cValue);
        } else {
            const uint8_t cRead = Read(step.usAddress);
            if (step.cKind == 'V') {
                EXPECT_EQ(cRead, step.cValue);
            }
        }
        EXPECT_EQ(At8000(), step.c8000);
        EXPECT_EQ(AtA000(), step.cA000);
        EXPECT_EQ(Memory()[0xB000], step.cB000);
        EXPECT_EQ(Trig3(), step.cA000 != kBas ? 1 : 0);
    }
}

// clang-format off
INSTANTIATE_TEST_SUITE_P(Schemes, CartridgeSchemeTest, testing::Values(
    SchemeCase{"Williams64", 8, kRam, 0, 1, {
        {'R', 0xD503, 0, kRam, 6, 7}, {'W', 0xD507, 0, kRam, 14, 15},
        {'R', 0xD508, 0, kRam, kBas, kBas}, {'R', 0xD501, 0, kRam, 2, 3},
        {'R', 0xD510, 0, kRam, 2, 3}}},
    SchemeCase{"Williams32", 22, kRam, 0, 1, {
        {'R', 0xD503, 0, kRam, 6, 7}, {'R', 0xD505, 0, kRam, 2, 3},
        {'R', 0xD50F, 0, kRam, kBas, kBas}}},
    SchemeCase{"Express", 9, kRam, 0, 1, {
        {'R', 0xD500, 0, kRam, 0, 1}, {'R', 0xD573, 0, kRam, 6, 7},
        {'W', 0xD578, 0, kRam, kBas, kBas}, {'R', 0xD577, 0, kRam, 14, 15}}},
    SchemeCase{"Diamond", 10, kRam, 0, 1, {
        {'R', 0xD5D5, 0, kRam, 10, 11}, {'R', 0xD5DF, 0, kRam, kBas, kBas},
        {'R', 0xD5E0, 0, kRam, kBas, kBas}, {'R', 0xD5D1, 0, kRam, 2, 3}}},
    SchemeCase{"SpartaDosX64", 11, kRam, 0, 1, {
        {'R', 0xD5E2, 0, kRam, 4, 5}, {'R', 0xD5E8, 0, kRam, kBas, kBas},
        {'W', 0xD5E7, 0, kRam, 14, 15}}},
    SchemeCase{"SpartaDosX128", 43, kRam, 0, 1, {
        {'R', 0xD5F3, 0, kRam, 22, 23}, {'R', 0xD5E1, 0, kRam, 2, 3},
        {'R', 0xD5F8, 0, kRam, kBas, kBas}, {'R', 0xD5F7, 0, kRam, 30, 31}}},
    SchemeCase{"Turbosoft64", 50, kRam, 0, 1, {
        {'R', 0xD505, 0, kRam, 10, 11}, {'R', 0xD50E, 0, kRam, 12, 13},
        {'R', 0xD510, 0, kRam, kBas, kBas}}},
    SchemeCase{"Turbosoft128", 51, kRam, 0, 1, {
        {'R', 0xD50D, 0, kRam, 26, 27}, {'W', 0xD51F, 0, kRam, kBas, kBas}}},
    SchemeCase{"Blizzard", 40, 0, 2, 3, {
        {'R', 0xD5A0, 0, kRam, kBas, kBas}, {'W', 0xD500, 0, kRam, kBas, kBas}}},
    SchemeCase{"Phoenix", 39, kRam, 0, 1, {
        {'W', 0xD5FF, 0, kRam, kBas, kBas}, {'R', 0xD500, 0, kRam, kBas, kBas}}},
    SchemeCase{"Sic128", 54, kRam, 2, 3, {
        {'W', 0xD500, 0x22, 8, 10, 11}, {'V', 0xD510, 0x22, 8, 10, 11},
        {'W', 0xD51F, 0x47, kRam, kBas, kBas}, {'W', 0xD500, 0x0F, kRam, 30, 31},
        {'R', 0xD520, 0, kRam, 30, 31}}},
    SchemeCase{"Sic512", 56, kRam, 2, 3, {
        {'W', 0xD501, 0x3F, 124, 126, 127}, {'V', 0xD500, 0x3F, 124, 126, 127}}},
    SchemeCase{"Oss034M", 3, kRam, 0, 1, {
        {'W', 0xD502, 0, kRam, 2, 1}, {'W', 0xD506, 0, kRam, 3, 1},
        {'W', 0xD508, 0, kRam, kBas, kBas}, {'R', 0xD501, 0, kRam, kBas, kBas},
        {'W', 0xD501, 0, kRam, 0, 1}}},
    SchemeCase{"Oss043M", 45, kRam, 2, 3, {
        {'W', 0xD502, 0, kRam, 0, 3}, {'W', 0xD506, 0, kRam, 1, 3},
        {'W', 0xD508, 0, kRam, kBas, kBas}, {'W', 0xD5F1, 0, kRam, 2, 3}}},
    SchemeCase{"OssM091", 15, kRam, 1, 0, {
        {'W', 0xD509, 0, kRam, 2, 0}, {'W', 0xD501, 0, kRam, 3, 0},
        {'W', 0xD508, 0, kRam, kBas, kBas}, {'W', 0xD500, 0, kRam, 1, 0}}}),
    [](const testing::TestParamInfo<SchemeCase> &info) { return std::string(info.param.pName); });
// clang-format on

TEST_F(CartridgeSlotTest, PortBDoesNotBringBasicOverACartridge) {
    Insert(2, 2);
    EXPECT_EQ(At8000(), 0);
    EXPECT_EQ(AtA000(), 1);
    Write(kPBCTL, 0x3C);  // port B selected
    Write(kPORTB, 0xFF);  // BASIC out
    EXPECT_EQ(AtA000(), 1);
    Write(kPORTB, 0xFD);  // BASIC in
    EXPECT_EQ(AtA000(), 1);
    // Taken out: BASIC (bit 1 is 0) and the RAM at $8000 come back.
    Cartridge_Remove(Context());
    EXPECT_EQ(AtA000(), kBasicByte);
    EXPECT_EQ(At8000(), kRamMarker8000);
    EXPECT_EQ(Trig3(), 0);
    Write(kPORTB, 0xFF);
    EXPECT_EQ(AtA000(), kRamMarkerA000) << "the RAM under BASIC";
}

// The built-in BASIC's two banks: $D5C0 and $D5C1 switch them while BASIC
// shows; a cartridge keeps BASIC out (the bank chosen meanwhile shows when
// it goes), and one that takes the control area gives the switch back
// when it is taken out.
TEST_F(CartridgeSlotTest, TheBuiltInBasicsBanksSwitchAtD5C0AndACartridgeKeepsThemOut) {
    WriteRomFiles();
    ASSERT_EQ(unlink("ATARIBAS.ROM"), 0);
    testing::internal::CaptureStdout();
    OpenMachine(kAtariFlagBasic);
    testing::internal::GetCapturedStdout();
    const uint8_t *pBanks = AtariBuiltinBasicRom();
    const uint16_t usDiffer = 0x1000;  // past the code both banks hold: they differ
    ASSERT_NE(pBanks[usDiffer], pBanks[8192 + usDiffer]);
    const auto Shown = [&]() { return Memory()[0xA000 + usDiffer]; };
    EXPECT_EQ(Shown(), pBanks[usDiffer]);
    Memory()[0x8000] = kRamMarker8000;  // RAM: BASIC is 8 KiB
    Write(0xD5C1, 0);
    EXPECT_EQ(Shown(), pBanks[8192 + usDiffer]);
    Write(0xD5C2, 0);  // not the switch
    EXPECT_EQ(Shown(), pBanks[8192 + usDiffer]);
    Write(0xD5C0, 0x55);
    EXPECT_EQ(Shown(), pBanks[usDiffer]);
    Cartridge_Insert(Context(), Image(1, 1));
    EXPECT_EQ(AtA000(), 0);
    Write(0xD5C1, 0);
    EXPECT_EQ(AtA000(), 0);
    Cartridge_Remove(Context());
    EXPECT_EQ(Shown(), pBanks[8192 + usDiffer]);
    Cartridge_Insert(Context(), Image(12, 4));  // XEGS: the whole control area
    Cartridge_Remove(Context());
    Write(0xD5C0, 0);
    EXPECT_EQ(Shown(), pBanks[usDiffer]);
    EXPECT_EQ(At8000(), kRamMarker8000);
}

TEST_F(CartridgeSlotTest, OnlyBankSwitchedCartridgesTakeTheControlArea) {
    Boot();
    const _6502_AccessFunction pPlain = Context()->pAccessTable[0xD500];
    EXPECT_EQ(pPlain, Context()->pAccessTable[0xD600]) << "the I/O area's plain access";
    Cartridge_Insert(Context(), Image(1, 1));
    EXPECT_EQ(Context()->pAccessTable[0xD500], pPlain);
    EXPECT_EQ(Context()->pAccessTable[0xD5FF], pPlain);
    Cartridge_Insert(Context(), Image(12, 4));
    EXPECT_NE(Context()->pAccessTable[0xD500], pPlain);
    EXPECT_NE(Context()->pAccessTable[0xD5FF], pPlain);
    Cartridge_Remove(Context());
    EXPECT_EQ(Context()->pAccessTable[0xD500], pPlain);
    EXPECT_EQ(Context()->pAccessTable[0xD5FF], pPlain);
    EXPECT_EQ(Read(0xD500), 0);
}

// A slot read from a state must be one its scheme can hold: a ROM of a size
// none of the scheme's CAR types has is refused (an Atarimax 128 KB of one
// bank would let an access to $D50F show bank 15, past its ROM), as is a
// scheme number without a row.
TEST(CartridgeStateTest, ASavedSlotsRomMustBeASizeOfItsScheme) {
    const struct {
        uint32_t lScheme, lBanks;
        bool bTaken;
    } aCases[] = {
        {kCartStandard16, 2, true},   {kCartXegs, 4, true},         {kCartXegs, 3, false},
        {kCartAtarimax128, 16, true}, {kCartAtarimax128, 1, false}, {kCartAtarimax1M, 16, false},
        {kCartNotBuilt, 1, false},    {kCartPhoenix + 1, 1, false}, {kCartOssM091, 4, true},
        {kCartOssM091, 2, false},
    };
    for (const auto &c : aCases) {
        SCOPED_TRACE(testing::Message() << "scheme " << c.lScheme << ", " << c.lBanks << " banks");
        StateWriter out;
        out.Bool(true);
        out.U32(c.lScheme);
        const std::vector<uint8_t> aRom(size_t(c.lBanks) * 8192, 0);
        out.Block(aRom.data(), aRom.size());
        out.I32(-1);  // $8000: none
        out.I32(0);   // $A000: bank 0
        out.Bool(true);
        out.I32(kCartShownRam);
        out.I32(0);
        StateReader in(out.aBytes.data(), out.aBytes.size());
        AtariCartridgeSaved saved;
        EXPECT_EQ(Cartridge_ReadState(in, 0xA000, &saved), c.bTaken);
    }
}

}  // namespace
