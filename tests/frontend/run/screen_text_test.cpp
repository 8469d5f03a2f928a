// The screen-text walk against display lists poked into RAM: the walk must
// count lines, wrap addresses and size lines exactly as the frame driver
// does, or the text of later lines comes from the wrong memory.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "chips/registers.h"
#include "frontend/run/screen_text.h"
#include "support/machine_fixture.h"
#include "support/rom_asm.h"

namespace {

class ScreenTextTest : public korvex_test::MachineTest {
protected:
    void SetUp() override {
        MachineTest::SetUp();
        Boot();
        WriteShadow()[kDMACTL] = 0x22;
    }
    void PokeBytes(uint16_t usAddress, const std::vector<uint8_t> &aBytes) {
        for (uint8_t c : aBytes) Memory()[usAddress++] = c;
    }
    void PokeText(uint16_t usAddress, const std::string &sText) {
        PokeBytes(usAddress, korvex_rom::ScreenCodes(sText));
    }
    std::vector<std::string> Text(uint16_t usDisplayList, uint16_t usScan = 0) {
        return KorvexScreenText(Context(), usDisplayList, usScan);
    }
};

using Lines = std::vector<std::string>;

TEST_F(ScreenTextTest, DisplayListWrapsInsideItsKilobyte) {
    // $42 at $07FE, its low byte at $07FF, its high byte at $0400.
    PokeBytes(0x07FE, {0x42, 0x00});
    PokeBytes(0x0400, {0x30, 0x02, 0x41, 0xFE, 0x07});
    PokeText(0x3000, "WRAPPED");
    PokeText(0x3028, "NEXT LINE");
    EXPECT_EQ(Text(0x07FE), (Lines{"WRAPPED", "NEXT LINE"}));
}

TEST_F(ScreenTextTest, ScanCounterWrapsInsideItsFourKilobytes) {
    PokeBytes(0x0600, {0x42, 0xF0, 0x3F, 0x41, 0x00, 0x06});
    PokeText(0x3FF0, "ABCDEFGHIJKLMNOP");
    PokeText(0x3000, "012345678901234567890123");
    PokeText(0x4000, "NOT THIS");
    EXPECT_EQ(Text(0x0600), (Lines{"ABCDEFGHIJKLMNOP012345678901234567890123"}));
}

TEST_F(ScreenTextTest, TheDisplayEndsAtLine248WithoutAJump) {
    // 40 mode 2 lines but room for 30; the scan counter starts at $3000
    // without LMS.
    PokeBytes(0x0600, std::vector<uint8_t>(40, 0x02));
    for (int i = 0; i < 40; i++)
        PokeText(uint16_t(0x3000 + 40 * i), std::string("L").append(std::to_string(i)));
    const Lines aText = Text(0x0600, 0x3000);
    ASSERT_EQ(aText.size(), 30u);
    EXPECT_EQ(aText.back(), "L29");
}

TEST_F(ScreenTextTest, VerticalScrollingChangesTheLineCount) {
    // VSCROL 3: the region's first line has 5 scan lines, the 29 inside 8
    // each (245 lines so far) and the line after the region VSCROL + 1 = 4,
    // cut to the 3 lines left: 31 text lines, where 8 lines apiece give 30.
    Memory()[0x0600] = 0x62;
    PokeBytes(0x0601, {0x00, 0x30});
    PokeBytes(0x0603, std::vector<uint8_t>(29, 0x22));
    PokeBytes(0x0620, std::vector<uint8_t>(5, 0x02));
    WriteShadow()[kVSCROL] = 3;
    const Lines aText = Text(0x0600);
    EXPECT_EQ(aText.size(), 31u);
    WriteShadow()[kVSCROL] = 0;
    EXPECT_EQ(Text(0x0600).size(), 30u) << "VSCROL 0: 8 + 29 x 8, then 8";
}

TEST_F(ScreenTextTest, WidthFollowsDmactlAndTheHscrolBit) {
    PokeBytes(0x0600, {0x42, 0x00, 0x30, 0x52, 0x00, 0x30, 0x41, 0x00, 0x06});
    PokeText(0x3000, std::string(48, 'W'));
    struct Case {
        uint8_t cDmactl;
        size_t lPlain, lScrolled;
    };
    for (const Case &c : {Case{0x21, 32, 40}, Case{0x22, 40, 48}, Case{0x23, 48, 48}}) {
        WriteShadow()[kDMACTL] = c.cDmactl;
        const Lines aText = Text(0x0600);
        ASSERT_EQ(aText.size(), 2u) << "DMACTL " << int(c.cDmactl);
        EXPECT_EQ(aText[0].size(), c.lPlain) << "DMACTL " << int(c.cDmactl);
        EXPECT_EQ(aText[1].size(), c.lScrolled) << "DMACTL " << int(c.cDmactl) << " with HSCROL";
    }
    WriteShadow()[kDMACTL] = 0x20;
    EXPECT_TRUE(Text(0x0600).empty()) << "no playfield width: no display";
}

TEST_F(ScreenTextTest, ModeSixShowsTheCharacterSetHalfThatChbaseSelects) {
    PokeBytes(0x0600, {0x46, 0x00, 0x30, 0x41, 0x00, 0x06});
    PokeBytes(0x3000, {0x21, 0x62, 0xA3, 0x00, 0x10});  // A B C (colour bits differ), ' ', '0'
    WriteShadow()[kCHBASE] = 0xE0;
    EXPECT_EQ(Text(0x0600), (Lines{"ABC 0"}));
    WriteShadow()[kCHBASE] = 0xE2;  // internal codes $40-$7F: lower case, graphics
    EXPECT_EQ(Text(0x0600), (Lines{std::string("abc").append(17, '.')}));
}

}  // namespace
