// Command line of the window program and the video mode it selects.
#include <gtest/gtest.h>

#include <SDL.h>

#include <string>
#include <vector>

#include "frontend/korvex/command_line.h"
#include "machine/atari.h"

namespace {

// A row holds the words given, what the parser must make of them, and the video mode chosen from
// that result. Each row runs through both steps, so a misread switch can show in the options and
// again in the size or flags.
struct CommandLineCase {
    const char *pName;
    std::vector<const char *> arguments;  // after the program name
    // A std::string, so that EXPECT_EQ compares the text behind options.pDiskPath and not two
    // addresses.
    std::string diskPath;
    int lBasicFlag;
    uint8_t cOpenGl;
    uint8_t cFullMachine;
    // Checked against the flags in the options, before a mode is chosen; lFlags covers the same
    // bit in the finished mode.
    bool bFullScreen;
    // Width and height are both 0 in the rows that combine --scale with full screen.
    int lWidth;
    int lHeight;
    // The whole word is compared, so a flag too many fails as surely as one missing: --scale 2
    // must add SDL_RESIZABLE, while --scale 4 with -f must not have it.
    uint32_t lFlags;
};

// What the software modes share. The OpenGL rows spell their flags without it, since SDL_OPENGL
// stands in place of these two.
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
    // --scale: a resizable window N times the picture, or the desktop's size.
    {"Scale1", {"--scale", "1"}, "d1.atr", 0, 0, 0, false, 336, 240, kPlain | SDL_RESIZABLE},
    {"Scale2", {"--scale", "2", "game.atr"}, "game.atr", 0, 0, 0, false, 672, 480, kPlain | SDL_RESIZABLE},
    {"Scale3Joined", {"--scale=3"}, "d1.atr", 0, 0, 0, false, 1008, 720, kPlain | SDL_RESIZABLE},
    {"ScaleOpenGl", {"-o", "--scale", "2"}, "d1.atr", 0, 1, 0, false, 672, 480, SDL_OPENGL | SDL_RESIZABLE},
    {"ScaleFullScreen", {"--scale", "4", "-f"}, "d1.atr", 0, 0, 0, true, 0, 0, kPlain | SDL_FULLSCREEN},
    {"ScaleOpenGlFullScreen", {"-f", "-o", "--scale", "4"}, "d1.atr", 0, 1, 0, true, 0, 0, SDL_OPENGL | SDL_FULLSCREEN},
    {"NoConfigAndPaddlesAreNoFileNames", {"--no-config", "--mouse-paddles"}, "d1.atr", 0, 0, 0, false, 336, 240, kPlain},
};
// clang-format on

class CommandLineTest : public testing::TestWithParam<CommandLineCase> {};

TEST_P(CommandLineTest, OptionsAndVideoMode) {
    const CommandLineCase &c = GetParam();
    std::vector<char *> argv;
    // Slot 0 is the program name and must not be taken for a file: in the NoArguments row the disk
    // stays d1.atr.
    argv.push_back(const_cast<char *>("korvex"));
    for (const char *p : c.arguments) argv.push_back(const_cast<char *>(p));
    argv.push_back(nullptr);

    // The count leaves out the closing null, as main's argc does: for -o -f the vector holds four
    // entries and the count is 3.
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
    // A fitted mode goes with a scale, in a window or full screen; without --scale lScale is 0 and
    // the fixed sizes apply.
    EXPECT_EQ(mode.bFitted, options.lScale != 0);
    EXPECT_EQ(options.sError, "");
}

// Printing a case would dump its bytes; the name says what it is.
void PrintTo(const CommandLineCase &c, std::ostream *pStream) { *pStream << c.pName; }

// The test names come from pName, so it must be unique in the table and made of characters
// GoogleTest accepts in a name, which rules out spaces and dashes.
INSTANTIATE_TEST_SUITE_P(Table, CommandLineTest, testing::ValuesIn(kCases),
                         [](const testing::TestParamInfo<CommandLineCase> &c) {
                             return std::string(c.param.pName);
                         });

// Builds a main-style argument list. The vector is gone on return, yet pDiskPath stays usable
// because it points at the argument's characters, here string literals, and not at the vector's
// slots. A null pSettings parses without stored settings.
KorvexOptions Read(std::vector<const char *> arguments, const KorvexSettings *pSettings) {
    std::vector<char *> argv;
    argv.push_back(const_cast<char *>("korvex"));
    for (const char *p : arguments) argv.push_back(const_cast<char *>(p));
    argv.push_back(nullptr);
    return KorvexReadCommandLine(int(argv.size() - 1), argv.data(), pSettings);
}

TEST(CommandLine, DebugAndSymbolFiles) {
    // Both spellings of --symbols are mixed with other switches: the paths add up in the order
    // given, and game.xex, the one word no option claims, becomes the disk path.
    const KorvexOptions options =
        Read({"--symbols", "a.lbl", "-x", "--debug", "--symbols=b.dbg", "game.xex"}, nullptr);
    EXPECT_TRUE(options.bDebug);
    EXPECT_EQ(options.aSymbolPaths, (std::vector<std::string>{"a.lbl", "b.dbg"}));
    EXPECT_STREQ(options.pDiskPath, "game.xex") << "a symbol file is no file to start";
    EXPECT_EQ(options.cFullMachine, 1);
    EXPECT_FALSE(Read({}, nullptr).bDebug);
    // With no next word to take, the option is reported in sError instead of being passed over.
    EXPECT_EQ(Read({"--symbols"}, nullptr).sError, "--symbols needs a file");
}

TEST(CommandLine, BadScalesAreRefused) {
    // 0 and 9 lie just outside the range; 2x and 12 begin with a digit that would pass alone, so
    // the whole word has to be judged; -1 is taken as the value despite its dash.
    for (const char *pValue : {"0", "9", "2x", "", "-1", "12"}) {
        SCOPED_TRACE(pValue);
        const KorvexOptions options = Read({"--scale", pValue}, nullptr);
        EXPECT_EQ(options.sError,
                  std::string("--scale wants a whole number from 1 to 8, got '") + pValue + "'");
        // A refused value leaves the scale at 0, the same as when no --scale is given.
        EXPECT_EQ(options.lScale, 0);
    }
    EXPECT_EQ(Read({"--scale"}, nullptr).sError, "--scale needs a value");
}

TEST(CommandLine, SettingsGoFirstAndTheCommandLineWins) {
    KorvexSettings settings;
    settings.bFullMachine = true;
    settings.bOpenGl = true;
    settings.lScale = 2;
    settings.controllers.bMousePaddles = true;
    KorvexOptions options = Read({}, &settings);
    EXPECT_EQ(options.cFullMachine, 1);
    EXPECT_EQ(options.cOpenGl, 1);
    EXPECT_EQ(options.lBasicFlag, 0);
    EXPECT_EQ(options.lScale, 2);
    EXPECT_TRUE(options.bMousePaddles);
    // The 3 replaces the stored 2 and -b adds to the settings, while OpenGL, not mentioned, stays
    // on. The mode below shows both sources at once: 3 * 336 = 1008 wide, with SDL_OPENGL from the
    // settings.
    options = Read({"--scale", "3", "-b"}, &settings);
    EXPECT_EQ(options.lScale, 3);
    EXPECT_EQ(options.lBasicFlag, 1);
    const KorvexVideoMode mode = KorvexChooseVideoMode(options);
    EXPECT_EQ(mode.lWidth, 1008);
    EXPECT_EQ(mode.lFlags, SDL_OPENGL | SDL_RESIZABLE);

    settings.sRomFolder = "from-settings";
    EXPECT_EQ(Read({}, &settings).sRomFolder, "from-settings");
    EXPECT_EQ(Read({"--rom-folder", "roms", "game.atr"}, &settings).sRomFolder, "roms");
    // The folder is used up by its option, so the word after it is still the disk.
    EXPECT_STREQ(Read({"--rom-folder", "roms", "game.atr"}, &settings).pDiskPath, "game.atr");
    EXPECT_EQ(Read({"--rom-folder=/my roms"}, &settings).sRomFolder, "/my roms");
    EXPECT_EQ(Read({"--rom-folder"}, &settings).sError, "--rom-folder needs a folder");

    // Start afresh: a scale left over from above would make full screen ask for width 0 instead of
    // the fixed 320.
    settings = KorvexSettings();
    settings.bBasic = true;
    settings.bFullScreen = true;
    options = Read({}, &settings);
    EXPECT_EQ(options.lBasicFlag, 1);
    EXPECT_EQ(KorvexChooseVideoMode(options).lWidth, 320) << "the design's full screen";
}

TEST(CommandLine, PathPointsIntoArguments) {
    char program[] = "korvex";
    char disk[] = "mine.atr";
    char *argv[] = {program, disk, nullptr};
    // Compares addresses, not text: the options keep a pointer to the caller's characters, which
    // must therefore outlive them.
    EXPECT_EQ(KorvexReadCommandLine(2, argv).pDiskPath, disk);
}

// Drives 2-4 and the printer take the next word (or what follows '=') and
// turn the full machine on, naming the first option that did; with -x
// given, nothing is said. A --d2 at the end, without its file, is ignored.
TEST(CommandLine, BusDevicesTakeTheirFileAndTurnTheFullMachineOn) {
    std::vector<std::string> aWords = {
        "korvex", "--d2", "two.atr", "one.atr", "--printer=paper.txt", "--d4"};
    std::vector<char *> argv;
    // Taken by reference, since data() of a loop copy would dangle as soon as the step ends.
    for (std::string &s : aWords) argv.push_back(s.data());
    argv.push_back(nullptr);
    KorvexOptions options = KorvexReadCommandLine(int(aWords.size()), argv.data());
    EXPECT_STREQ(options.pDiskPath, "one.atr");
    EXPECT_STREQ(options.peripherals.apDrives[0], "two.atr");
    EXPECT_EQ(options.peripherals.apDrives[1], nullptr);
    // Slot 0 is drive 2, so slot 2 is drive 4, whose switch came last with no file to take.
    EXPECT_EQ(options.peripherals.apDrives[2], nullptr);
    EXPECT_STREQ(options.peripherals.pPrinter, "paper.txt");
    EXPECT_EQ(options.cFullMachine, 1);
    // The printer switch turns the machine on as well, but the first option to do so is the one
    // named.
    EXPECT_STREQ(options.pFullMachineBy, "--d2");

    // Inserting moves the strings, so the pointers collected in argv and options no longer hold;
    // argv is rebuilt and options replaced before either is read again.
    aWords.insert(aWords.begin() + 1, "-x");
    argv.clear();
    for (std::string &s : aWords) argv.push_back(s.data());
    argv.push_back(nullptr);
    options = KorvexReadCommandLine(int(aWords.size()), argv.data());
    EXPECT_EQ(options.cFullMachine, 1);
    EXPECT_EQ(options.pFullMachineBy, nullptr);
}

// --memory N (or --memory=N) chooses the memory and the full machine (and
// KorvexMachineFlags passes it on); the value is the next word, which is
// then no file name; a value it does not know is refused in one line.
TEST(CommandLine, MemoryTakesItsValueAndImpliesTheFullMachine) {
    struct Case {
        std::vector<const char *> arguments;
        AtariMemoryLayout layout;
        // Empty when the value is accepted, otherwise the full message expected.
        const char *pError;
        const char *pDiskPath;
    };
    const Case aCases[] = {
        {{"--memory", "128"}, AtariMemoryLayout::k130Xe, "", "d1.atr"},
        {{"--memory=320c", "game.atr"}, AtariMemoryLayout::kCompyShop320, "", "game.atr"},
        {{"--memory", "1088", "-b"}, AtariMemoryLayout::k1088, "", "d1.atr"},
        {{"--memory", "64"}, AtariMemoryLayout::kXl, "", "d1.atr"},
        {{"--memory", "12"},
         AtariMemoryLayout::kXl,
         "--memory wants 64, 128, 320, 320c, 576 or 1088 (KiB), got '12'",
         "d1.atr"},
        {{"--memory"}, AtariMemoryLayout::kXl, "--memory needs a value", "d1.atr"},
    };
    for (const Case &c : aCases) {
        std::vector<char *> argv = {const_cast<char *>("korvex")};
        for (const char *p : c.arguments) argv.push_back(const_cast<char *>(p));
        argv.push_back(nullptr);
        SCOPED_TRACE(c.arguments[c.arguments.size() - 1]);
        const KorvexOptions options = KorvexReadCommandLine(int(argv.size() - 1), argv.data());
        EXPECT_EQ(options.sError, c.pError);
        // A refused row ends here; its layout and disk path are not looked at.
        if (*c.pError) continue;
        EXPECT_EQ(options.memoryLayout, c.layout);
        // Holds for 64 too: naming a memory size is enough, whichever it is.
        EXPECT_EQ(options.cFullMachine, 1);
        EXPECT_EQ(options.pDiskPath, std::string(c.pDiskPath));
        // Goes out through the machine flags and back through AtariDescribe, so the layout must
        // survive the encoding and not just the parsing.
        EXPECT_EQ(AtariDescribe(KorvexMachineFlags(options)).memoryLayout, c.layout);
    }
}

}  // namespace
