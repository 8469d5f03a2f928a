// Command line of the window program and the video mode it selects.
#include <gtest/gtest.h>

#include <SDL.h>

#include <string>
#include <vector>

#include "frontend/korvex/command_line.h"

namespace {

struct CommandLineCase {
    const char *pName;
    std::vector<const char *> arguments;  // after the program name
    std::string diskPath;
    int lBasicFlag;
    uint8_t cOpenGl;
    uint8_t cFullMachine;
    bool bFullScreen;
    int lWidth;
    int lHeight;
    uint32_t lFlags;
};

constexpr uint32_t kPlain = SDL_HWSURFACE | SDL_DOUBLEBUF;

// clang-format off
const CommandLineCase kCases[] = {
    {"NoArguments", {}, "d1.atr", 0, 0, 0, false, 336, 240, kPlain},
    {"FullScreen", {"-f"}, "d1.atr", 0, 0, 0, true, 320, 240, kPlain | SDL_FULLSCREEN},
    {"OpenGl", {"-o"}, "d1.atr", 0, 1, 0, false, 1024, 768, SDL_OPENGL},
    {"OpenGlFullScreen", {"-o", "-f"}, "d1.atr", 0, 1, 0, true, 1024, 768, SDL_OPENGL | SDL_FULLSCREEN},
    {"FullScreenOpenGl", {"-f", "-o"}, "d1.atr", 0, 1, 0, true, 1024, 768, SDL_OPENGL | SDL_FULLSCREEN},
    {"Basic", {"-b"}, "d1.atr", 1, 0, 0, false, 336, 240, kPlain},
    // Upper-case letters and longer words: only the letter after "-" counts.
    {"UpperCase", {"-B", "-F", "-O"}, "d1.atr", 1, 1, 0, true, 1024, 768, SDL_OPENGL | SDL_FULLSCREEN},
    {"LongWords", {"-basic", "-fullscreen"}, "d1.atr", 1, 0, 0, true, 320, 240, kPlain | SDL_FULLSCREEN},
    // Several file names: the last one is attached.
    {"TwoFileNames", {"one.atr", "two.atr"}, "two.atr", 0, 0, 0, false, 336, 240, kPlain},
    {"NamesAndSwitchesMixed", {"one.atr", "-b", "two.atr", "-o"}, "two.atr", 1, 1, 0, false, 1024, 768, SDL_OPENGL},
    // Unknown switches and a lone "-" change nothing, and are not file names.
    {"UnknownSwitchesAndLoneDash", {"-z", "-", "-9", "--o"}, "d1.atr", 0, 0, 0, false, 336, 240, kPlain},
    {"FullMachine", {"-x"}, "d1.atr", 0, 0, 1, false, 336, 240, kPlain},
    {"FullMachineLongAndUpper", {"-X", "-basic", "-xl"}, "d1.atr", 1, 0, 1, false, 336, 240, kPlain},
    {"FileNameThenUnknown", {"game.atr", "-q", "-"}, "game.atr", 0, 0, 0, false, 336, 240, kPlain},
};
// clang-format on

class CommandLineTest : public testing::TestWithParam<CommandLineCase> {};

TEST_P(CommandLineTest, OptionsAndVideoMode) {
    const CommandLineCase &c = GetParam();
    std::vector<char *> argv;
    argv.push_back(const_cast<char *>("korvex"));
    for (const char *p : c.arguments) argv.push_back(const_cast<char *>(p));
    argv.push_back(nullptr);

    const KorvexOptions options = KorvexReadCommandLine(int(argv.size() - 1), argv.data());
    EXPECT_EQ(options.pDiskPath, c.diskPath);
    EXPECT_EQ(options.lBasicFlag, c.lBasicFlag);
    EXPECT_EQ(options.cOpenGl, c.cOpenGl);
    EXPECT_EQ(options.cFullMachine, c.cFullMachine);
    EXPECT_EQ((options.lVideoFlags & SDL_FULLSCREEN) != 0, c.bFullScreen);

    const KorvexVideoMode mode = KorvexChooseVideoMode(options);
    EXPECT_EQ(mode.lWidth, c.lWidth);
    EXPECT_EQ(mode.lHeight, c.lHeight);
    EXPECT_EQ(mode.lFlags, c.lFlags);
}

// Printing a case would dump its bytes; the name says what it is.
void PrintTo(const CommandLineCase &c, std::ostream *pStream) { *pStream << c.pName; }

INSTANTIATE_TEST_SUITE_P(Table, CommandLineTest, testing::ValuesIn(kCases),
                         [](const testing::TestParamInfo<CommandLineCase> &c) {
                             return std::string(c.param.pName);
                         });

TEST(CommandLine, PathPointsIntoArguments) {
    char program[] = "korvex";
    char disk[] = "mine.atr";
    char *argv[] = {program, disk, nullptr};
    EXPECT_EQ(KorvexReadCommandLine(2, argv).pDiskPath, disk);
}

// --memory N (or --memory=N) chooses the memory and the full machine; the
// value is the next word, which is then no file name; a value it does not
// know is handed back for the message.
TEST(CommandLine, MemoryTakesItsValueAndImpliesTheFullMachine) {
    struct Case {
        std::vector<const char *> arguments;
        AtariMemoryLayout layout;
        const char *pRefused;  // null: taken
        const char *pDiskPath;
    };
    const Case aCases[] = {
        {{"--memory", "128"}, AtariMemoryLayout::k130Xe, nullptr, "d1.atr"},
        {{"--memory=320c", "game.atr"}, AtariMemoryLayout::kCompyShop320, nullptr, "game.atr"},
        {{"--memory", "1088", "-b"}, AtariMemoryLayout::k1088, nullptr, "d1.atr"},
        {{"--memory", "64"}, AtariMemoryLayout::kXl, nullptr, "d1.atr"},
        {{"--memory", "12"}, AtariMemoryLayout::kXl, "12", "d1.atr"},
        {{"--memory"}, AtariMemoryLayout::kXl, "", "d1.atr"},
    };
    for (const Case &c : aCases) {
        std::vector<char *> argv = {const_cast<char *>("korvex")};
        for (const char *p : c.arguments) argv.push_back(const_cast<char *>(p));
        argv.push_back(nullptr);
        SCOPED_TRACE(c.arguments[c.arguments.size() - 1]);
        const KorvexOptions options = KorvexReadCommandLine(int(argv.size() - 1), argv.data());
        EXPECT_EQ(options.memoryLayout, c.layout);
        EXPECT_EQ(options.cFullMachine, 1);
        EXPECT_EQ(options.pDiskPath, std::string(c.pDiskPath));
        if (c.pRefused) {
            ASSERT_NE(options.pMemoryRefused, nullptr);
            EXPECT_EQ(std::string(options.pMemoryRefused), c.pRefused);
        } else {
            EXPECT_EQ(options.pMemoryRefused, nullptr);
        }
    }
}

}  // namespace
