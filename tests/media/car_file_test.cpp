// Cartridge images: Atari_ParseCartridge on CAR images and raw dumps, each
// fault with its line.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "media/car_file.h"
#include "support/car_image.h"

namespace {

// A CAR image of lType with lKilobytes of ROM bytes (byte i = i * 7), its
// checksum right unless lChecksumError is added to it.
std::vector<uint8_t> Car(uint32_t lType, uint32_t lKilobytes, uint32_t lChecksumError = 0) {
    std::vector<uint8_t> aRom(size_t(lKilobytes) * 1024);
    // Since 7 is odd, every 256 bytes hold each value once and sum to 32640. For 16 KB that is 64
    // * 32640 = $1FE000, the sum the Checksum case expects in its message.
    for (size_t i = 0; i < aRom.size(); i++) aRom[i] = uint8_t(i * 7);
    return korvex_test::CarImage(lType, aRom, lChecksumError);
}

// Works on its own copy and cuts from the end, so a CAR header stays whole and only ROM bytes go
// missing. lBy must not exceed the size, or the unsigned subtraction wraps.
std::vector<uint8_t> Shortened(std::vector<uint8_t> a, size_t lBy) {
    a.resize(a.size() - lBy);
    return a;
}

struct CarCase {
    // Also becomes the name of the generated test, so it must be unique and made of letters,
    // digits and underscores only.
    const char *pName;
    std::vector<uint8_t> aFile;
    // Zero can stand for refusal because it is no cartridge type; the lookup test below checks
    // that.
    uint32_t lType;      // 0: refused
    const char *pError;  // when refused
};

class CartridgeParseTest : public testing::TestWithParam<CarCase> {};

TEST_P(CartridgeParseTest, TypeOrFault) {
    const CarCase &c = GetParam();
    AtariCartridgeImage image;
    std::string sError;
    const bool bOk = Atari_ParseCartridge(c.aFile.data(), c.aFile.size(), &image, &sError);
    if (c.lType == 0) {
        EXPECT_FALSE(bOk);
        // The whole message is compared, so a change of wording in the parser has to be made in
        // the table too.
        EXPECT_EQ(sError, c.pError);
        return;
    }
    ASSERT_TRUE(bOk) << sError;
    ASSERT_NE(image.pType, nullptr);
    EXPECT_EQ(image.pType->lType, c.lType);
    // A raw dump is all ROM and gets its type from its size, 8 KiB giving type 1 and 16 KiB type
    // 2. A CAR image has 16 header bytes that must not end up in aRom.
    const size_t lHeader = image.bRaw ? 0 : 16;
    // Has to stop the test on a mismatch: the std::equal below walks the file by aRom's length and
    // could otherwise run past its end.
    ASSERT_EQ(image.aRom.size(), c.aFile.size() - lHeader);
    EXPECT_TRUE(std::equal(image.aRom.begin(), image.aRom.end(), c.aFile.begin() + lHeader));
}

// clang-format off
INSTANTIATE_TEST_SUITE_P(Images, CartridgeParseTest, testing::Values(
    CarCase{"Raw8", std::vector<uint8_t>(8192, 0x11), 1, nullptr},
    CarCase{"Raw16", std::vector<uint8_t>(16384, 0x22), 2, nullptr},
    CarCase{"Standard8", Car(1, 8), 1, nullptr},
    CarCase{"Standard16", Car(2, 16), 2, nullptr},
    CarCase{"Xegs32", Car(12, 32), 12, nullptr},
    CarCase{"Xegs1M", Car(25, 1024), 25, nullptr},
    CarCase{"SwitchableXegs128", Car(35, 128), 35, nullptr},
    CarCase{"Atarimax128", Car(41, 128), 41, nullptr},
    CarCase{"Atarimax1M", Car(42, 1024), 42, nullptr},
    CarCase{"Atarimax1MNew", Car(75, 1024), 75, nullptr},
    CarCase{"HeaderCut", {'C', 'A', 'R', 'T', 0, 0, 0, 1}, 0,
            "CAR header cut short: 8 of 16 bytes"},
    CarCase{"UnknownType", Car(99, 8), 0, "CAR type 99 is not a known cartridge type"},
    CarCase{"TooShort", Shortened(Car(14, 128), 1), 0,
            "CAR type 14 (XEGS 128 KB) needs 131072 bytes of ROM, the file holds 131071"},
    CarCase{"SizeOfAnotherType", Car(1, 16), 0,
            "CAR type 1 (standard 8 KB) needs 8192 bytes of ROM, the file holds 16384"},
    CarCase{"Checksum", Car(2, 16, 1), 0,
            "CAR checksum is $001FE001, the ROM bytes sum to $001FE000"},
    CarCase{"NotBuilt", Car(5, 32), 0,
            "CAR type 5 (DB 32 KB) is a cartridge type this machine does not run yet"},
    CarCase{"NoHeaderOddSize", std::vector<uint8_t>(4096, 0), 0,
            "is not a cartridge image: no CART header, and 4096 bytes are no raw 8 or 16 KiB "
            "dump"}),
    [](const testing::TestParamInfo<CarCase> &info) { return std::string(info.param.pName); });
// clang-format on

TEST(CartridgeTypeTest, EveryTypeHasItsSizeAndTheUnknownNumbersNone) {
    // A few rows of the list, and numbers between them that are no type.
    const struct {
        uint32_t lType, lKilobytes;
    } aRows[] = {{1, 8}, {2, 16}, {12, 32}, {13, 64}, {23, 256}, {24, 512}, {38, 1024}, {41, 128}};
    for (const auto &row : aRows) {
        // Being listed does not mean being runnable: the parser names type 5 in its message above
        // and still refuses it.
        const AtariCartridgeType *pType = Atari_CartridgeType(row.lType);
        ASSERT_NE(pType, nullptr) << row.lType;
        EXPECT_EQ(pType->lKilobytes, row.lKilobytes) << row.lType;
    }
    // Gaps inside the list as well as its outside, so a lookup that indexes by number without
    // checking would be caught.
    for (uint32_t l : {0u, 4u, 6u, 7u, 16u, 19u, 20u, 44u, 66u, 76u}) {
        EXPECT_EQ(Atari_CartridgeType(l), nullptr) << l;
    }
}

}  // namespace
