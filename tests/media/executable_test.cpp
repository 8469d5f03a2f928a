// Executable files: the checks of Atari_ParseExecutable on small hand-made
// files, and the boot disk Atari_BuildExecutableDisk makes of one (what the
// loader in it does is tested by running it, in program_file_test.cpp).
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "media/executable.h"
#include "rom/exe_loader.h"

namespace {

// One file and the verdict on it. The name becomes part of the test's name, so it must be unique
// and made of letters and digits only.
struct ParseCase {
    const char *pName;
    std::vector<uint8_t> aFile;
    const char *pError;  // null: accepted
};

class ExecutableParseTest : public testing::TestWithParam<ParseCase> {};

// Messages are compared whole, so changing a word of one breaks its case. Segment ends are
// inclusive: $2000-$2003 wants 4 bytes, and with 2 left it is cut short. The loader's range is
// inclusive as well, so $06FF and $0880 are accepted while $087F is refused. In HeaderCutShort the
// first segment ends after 2 + 4 + 1 = 7 bytes, and only three of the next four address bytes are
// there.
TEST_P(ExecutableParseTest, AcceptsOrNamesTheFault) {
    const ParseCase &c = GetParam();
    AtariExecutable executable;
    std::string sError;
    const bool bOk = Atari_ParseExecutable(c.aFile.data(), c.aFile.size(), &executable, &sError);
    if (c.pError) {
        EXPECT_FALSE(bOk);
        EXPECT_EQ(sError, c.pError);
    } else {
        EXPECT_TRUE(bOk) << sError;
    }
}

// clang-format off
INSTANTIATE_TEST_SUITE_P(Files, ExecutableParseTest, testing::Values(
    ParseCase{"OneSegment", {0xFF, 0xFF, 0x00, 0x20, 0x01, 0x20, 0xA9, 0x00}, nullptr},
    ParseCase{"MarkersBetweenSegments",
              {0xFF, 0xFF, 0x00, 0x20, 0x00, 0x20, 0x60, 0xFF, 0xFF, 0xFF, 0xFF,
               0x00, 0x30, 0x00, 0x30, 0x60, 0xFF, 0xFF}, nullptr},
    ParseCase{"SegmentInChipRegisters", {0xFF, 0xFF, 0x1A, 0xD0, 0x1A, 0xD0, 0x34}, nullptr},
    ParseCase{"SegmentRightBelowTheLoader", {0xFF, 0xFF, 0xFF, 0x06, 0xFF, 0x06, 0x00}, nullptr},
    ParseCase{"SegmentRightAboveTheLoader", {0xFF, 0xFF, 0x80, 0x08, 0x80, 0x08, 0x00}, nullptr},
    ParseCase{"NoHeader", {0xFE, 0xFF, 0x00, 0x20, 0x00, 0x20, 0x00},
              "is not an executable: it does not start with $FF $FF"},
    ParseCase{"OnlyTheHeader", {0xFF, 0xFF}, "is an executable without any segment"},
    ParseCase{"OnlyMarkers", {0xFF, 0xFF, 0xFF, 0xFF}, "is an executable without any segment"},
    ParseCase{"HeaderCutShort", {0xFF, 0xFF, 0x00, 0x20, 0x00, 0x20, 0x60, 0x00, 0x30, 0x00},
              "segment 2: its header at offset 7 runs past the end of the file"},
    ParseCase{"EndBeforeStart", {0xFF, 0xFF, 0x00, 0x20, 0xFF, 0x1F, 0x00},
              "segment 1 ($2000-$1FFF) ends before it starts"},
    ParseCase{"DataCutShort", {0xFF, 0xFF, 0x00, 0x20, 0x03, 0x20, 0x01, 0x02},
              "segment 1 ($2000-$2003) runs past the end of the file: 4 bytes wanted, 2 left"},
    ParseCase{"OverTheLoaderStart", {0xFF, 0xFF, 0xF0, 0x06, 0x00, 0x07,
                                     0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0},
              "segment 1 ($06F0-$0700) would load over the loader at $0700-$087F"},
    ParseCase{"OverTheLoaderBuffer", {0xFF, 0xFF, 0x7F, 0x08, 0x7F, 0x08, 0x00},
              "segment 1 ($087F-$087F) would load over the loader at $0700-$087F"}),
    [](const testing::TestParamInfo<ParseCase> &info) { return std::string(info.param.pName); });
// clang-format on

TEST(ExecutableTest, InitCallsAndRunAddressAreFoundInTheSegments) {
    // code at $3000, INITAD, more code, RUNAD $3010 then RUNAD $3020 (the
    // last one counts), and a segment that covers only one byte of RUNAD.
    const std::vector<uint8_t> aFile = {
        0xFF, 0xFF, 0x00, 0x30, 0x00, 0x30, 0x60,                    // $3000: RTS
        0xE2, 0x02, 0xE3, 0x02, 0x00, 0x30,                          // INITAD = $3000
        0xE0, 0x02, 0xE1, 0x02, 0x10, 0x30,                          // RUNAD = $3010
        0xFF, 0xFF, 0xE0, 0x02, 0xE3, 0x02, 0x20, 0x30, 0x00, 0x30,  // RUNAD and INITAD
        0xE1, 0x02, 0xE1, 0x02, 0x99,  // half of RUNAD: not a run address
    };
    AtariExecutable executable;
    std::string sError;
    ASSERT_TRUE(Atari_ParseExecutable(aFile.data(), aFile.size(), &executable, &sError)) << sError;
    ASSERT_EQ(executable.aSegments.size(), 5u);
    EXPECT_EQ(executable.aSegments[3].usStart, 0x02E0);
    EXPECT_EQ(executable.aSegments[3].usEnd, 0x02E3);
    // The offset is that of the data, not of the header: the first three segments end at 19, then
    // come two marker bytes and four address bytes, which makes 25.
    EXPECT_EQ(executable.aSegments[3].lOffset, 25u);
    // Counts each segment that fills INITAD, here the second and the fourth, although both give
    // the same address.
    EXPECT_EQ(executable.lInitCalls, 2u);
    EXPECT_TRUE(executable.bRunAddressGiven);
    // The fourth segment replaces the $3010 of the third. The fifth writes only $02E1, and its $99
    // must not be mixed into the address.
    EXPECT_EQ(executable.usRunAddress, 0x3020);
}

TEST(ExecutableTest, WithoutRunAddressTheFirstSegmentStartRuns) {
    // The second segment follows without a marker, which is needed only at the start of the file.
    // Neither segment touches RUNAD, so the lower or the later address would be as easy to pick by
    // mistake; $1234 is the first.
    const std::vector<uint8_t> aFile = {0xFF, 0xFF, 0x34, 0x12, 0x34, 0x12,
                                        0x60, 0x00, 0x20, 0x00, 0x20, 0x60};
    AtariExecutable executable;
    std::string sError;
    ASSERT_TRUE(Atari_ParseExecutable(aFile.data(), aFile.size(), &executable, &sError));
    EXPECT_FALSE(executable.bRunAddressGiven);
    EXPECT_EQ(executable.usRunAddress, 0x1234);
    EXPECT_EQ(executable.lInitCalls, 0u);
}

TEST(ExecutableTest, BootDiskHoldsTheLoaderWithItsParametersAndThenTheFile) {
    std::vector<uint8_t> aFile = {0xFF, 0xFF, 0x00, 0x40, 0x2C, 0x41};  // $4000-$412C
    // $4000-$412C is 301 bytes, or $12D, after a header of six. With the seven bytes of the second
    // segment the file has 314, which is no multiple of 128 and so leaves a part of the last
    // sector to fill.
    aFile.resize(6 + 0x12D, 0xA5);
    aFile.insert(aFile.end(), {0xFF, 0xFF, 0x00, 0x50, 0x00, 0x50, 0x60});
    AtariExecutable executable;
    std::string sError;
    ASSERT_TRUE(Atari_ParseExecutable(aFile.data(), aFile.size(), &executable, &sError));
    std::vector<uint8_t> aDisk;
    ASSERT_TRUE(Atari_BuildExecutableDisk(aFile.data(), aFile.size(), executable, &aDisk, &sError));

    // 2 loader sectors + 3 file sectors (314 bytes), 128 bytes each.
    ASSERT_EQ(aDisk.size(), 16u + 5 * 128);
    EXPECT_EQ(aDisk[0], 0x96);
    EXPECT_EQ(aDisk[1], 0x02);
    // The size field counts units of 16 bytes: 5 * 128 / 16 = 40.
    EXPECT_EQ(aDisk[2] | (aDisk[3] << 8) | (aDisk[6] << 16), 5 * 128 / 16);
    EXPECT_EQ(aDisk[4] | (aDisk[5] << 8), 128);
    const uint8_t *pBoot = &aDisk[16];
    EXPECT_EQ(pBoot[1], 2) << "two boot sectors";
    EXPECT_EQ(pBoot[2] | (pBoot[3] << 8), kExecutableLoaderFirst);
    // The builder writes the number of segments into the loader, low byte first, and after it the
    // address to run when the file gives none, here the start of the first segment, $4000.
    EXPECT_EQ(pBoot[kExecutableLoaderSegmentCount], 2);
    EXPECT_EQ(pBoot[kExecutableLoaderSegmentCount + 1], 0);
    EXPECT_EQ(pBoot[kExecutableLoaderDefaultRun], 0x00);
    EXPECT_EQ(pBoot[kExecutableLoaderDefaultRun + 1], 0x40);
    const uint8_t *pLoader = AtariExecutableLoader();
    // Apart from those four bytes the loader must reach the disk unchanged, so they are left out
    // and all others compared.
    for (uint32_t i = 0; i < kExecutableLoaderBytes; i++) {
        if (i == kExecutableLoaderSegmentCount || i == kExecutableLoaderSegmentCount + 1 ||
            i == kExecutableLoaderDefaultRun || i == kExecutableLoaderDefaultRun + 1)
            continue;
        ASSERT_EQ(pBoot[i], pLoader[i]) << i;
    }
    // Sectors count from 1, hence the - 1. The file is copied whole, markers and segment headers
    // included, as one run of bytes across its sectors.
    const uint8_t *pFile = pBoot + (kExecutableFirstSector - 1) * 128;
    for (size_t i = 0; i < aFile.size(); i++) ASSERT_EQ(pFile[i], aFile[i]) << i;
    // The last sector is filled up with zeros, bytes 314-383 here.
    for (size_t i = aFile.size(); i < 3 * 128; i++) ASSERT_EQ(pFile[i], 0) << i;
}

TEST(ExecutableTest, AFileTooLongForSixteenBitSectorNumbersIsRefused) {
    // 65 533 file sectors fit after the two loader sectors; one byte more
    // does not. Only the length matters to the disk builder.
    AtariExecutable executable;
    // Made by hand because the file below is all zeros and would not parse, having no $FF $FF at
    // its start.
    executable.aSegments.push_back({0x2000, 0x2000, 6});
    std::vector<uint8_t> aFile(size_t(65533) * 128, 0);
    std::vector<uint8_t> aDisk;
    std::string sError;
    EXPECT_TRUE(Atari_BuildExecutableDisk(aFile.data(), aFile.size(), executable, &aDisk, &sError));
    EXPECT_EQ(aDisk.size(), 16u + 65535u * 128);
    // The extra byte starts file sector 65534, and with the loader's two the disk would have
    // 65536, one more than 16 bits can number.
    aFile.push_back(0);
    EXPECT_FALSE(
        Atari_BuildExecutableDisk(aFile.data(), aFile.size(), executable, &aDisk, &sError));
    EXPECT_EQ(sError, "is too long for a boot disk of 65535 sectors");
}

}  // namespace
