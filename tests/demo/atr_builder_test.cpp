// The demo disk builder: a boot image becomes a 720-sector ATR image with the
// image bytes from offset 16 on; a boot header whose sector count does not fit
// the image is refused, so a linker layout fault cannot make a disk that
// boots into nothing.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "support/machine_fixture.h"
#include "support/run_program.h"

namespace {

int Build(const std::vector<uint8_t> &aImage) {
    korvex_test::WriteFile("boot.bin", aImage);
    remove("disk.atr");
    const std::string sCommand =
        "'" + korvex_test::DemoAtrBuilderPath() + "' boot.bin disk.atr 2>/dev/null";
    const int lStatus = system(sCommand.c_str());
    return WIFEXITED(lStatus) ? WEXITSTATUS(lStatus) : -1;
}

TEST(DemoAtrBuilder, WritesTheBootImageIntoASingleDensityDisk) {
    korvex_test::TempWorkDir dir;
    std::vector<uint8_t> aImage(300);  // 3 sectors, the last one partly filled
    for (size_t i = 0; i < aImage.size(); i++) aImage[i] = uint8_t(i * 7 + 1);
    aImage[1] = 2;  // the boot loads sectors 1-2
    ASSERT_EQ(Build(aImage), 0);
    const std::vector<uint8_t> aDisk = korvex_test::ReadFileBytes("disk.atr");
    ASSERT_EQ(aDisk.size(), 16u + 720u * 128u);
    EXPECT_EQ(aDisk[0], 0x96);
    EXPECT_EQ(aDisk[1], 0x02);
    const uint32_t lParagraphs = aDisk[2] | aDisk[3] << 8 | aDisk[6] << 16;
    EXPECT_EQ(lParagraphs, 720u * 128u / 16u);
    EXPECT_EQ(aDisk[4] | aDisk[5] << 8, 128);
    EXPECT_TRUE(std::equal(aImage.begin(), aImage.end(), aDisk.begin() + 16));
    EXPECT_EQ(aDisk[16 + 300], 0);  // rest of sector 3 and the disk: zero
    EXPECT_EQ(aDisk.back(), 0);
}

TEST(DemoAtrBuilder, RefusesAHeaderThatDoesNotFitTheImage) {
    korvex_test::TempWorkDir dir;
    std::vector<uint8_t> aImage(256, 0xEA);
    aImage[1] = 3;  // three sectors asked, two there
    EXPECT_NE(Build(aImage), 0);
    aImage[1] = 0;  // none
    EXPECT_NE(Build(aImage), 0);
    EXPECT_NE(Build({0x00, 0x01, 0x00}), 0);  // shorter than a boot header
}

}  // namespace
