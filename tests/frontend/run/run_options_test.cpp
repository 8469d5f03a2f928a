// korvex-run's command line, parsed in the process: every refusal's exact
// one-line message, and the forms that are accepted (a value attached with
// '=' or as the next word whatever it starts with, options and the disk image
// in any order, no abbreviated option names, no bundled short options). The
// parser is called many times in one process, so leftover state of one call
// would show in the next.
#include <gtest/gtest.h>

#include <fstream>
#include <set>
#include <string>
#include <vector>

#include "frontend/run/run_options.h"
#include "machine/keyboard.h"
#include "support/machine_fixture.h"

namespace {

// Holds everything one call of the parser gives back, so that a test can check the result, the
// message and the options together. Each call of Parse makes a new one, so a value carried over
// from an earlier call can only come from the parser itself.
struct Parsed {
    bool bOk = false;
    std::string sError;
    KorvexRunOptions options;
};

// Builds the argument list the way main receives it: a program name in word 0, then the words
// under test, then a null pointer. aWords must be complete before the first pointer is taken,
// because adding a string could move the others. The words are gone once this returns, so an
// option that kept a pointer into them would dangle in the result.
Parsed Parse(const std::vector<std::string> &aArgs) {
    std::vector<std::string> aWords = {"korvex-run"};
    aWords.insert(aWords.end(), aArgs.begin(), aArgs.end());
    std::vector<char *> aArgv;
    // The loop variable has to be a reference: data() of a copy would point into a string that
    // ends with the round.
    for (std::string &s : aWords) aArgv.push_back(s.data());
    // The null ends the array as in a real argv, but it is not part of the count, which is taken
    // from aWords.
    aArgv.push_back(nullptr);
    Parsed parsed;
    parsed.bOk =
        KorvexParseRunOptions(int(aWords.size()), aArgv.data(), &parsed.options, &parsed.sError);
    return parsed;
}

// Puts each word in brackets for failure messages, so that empty words and words with spaces stay
// visible: "--frames" followed by an empty word shows as [--frames][].
std::string Shown(const std::vector<std::string> &aArgs) {
    std::string s;
    for (const std::string &sArg : aArgs) s += "[" + sArg + "]";
    return s;
}

TEST(RunOptionsTest, EveryRefusalSaysWhatWasWrongInOneLine) {
    struct Case {
        std::vector<std::string> aArgs;
        std::string sMessage;
    };
    // Some rows fix which of two faults is named: the words are judged from left to right, so an
    // unknown option ahead of the second disk image wins, and a bad --frames value wins over a
    // later unknown option. A long option is named without its attached value, while '-x=1' is
    // echoed whole. In "x:{" the part before the colon is no frame number, so the whole text is to
    // be typed and the brace is what fails, just as in "5:{".
    const Case aCases[] = {
        {{"--bogus"}, "unknown option '--bogus'"},
        {{"--bogus=1"}, "unknown option '--bogus'"},
        {{"-q"}, "unknown option '-q'"},
        {{"-bx"}, "unknown option '-bx'"},
        {{"-x=1"}, "unknown option '-x=1'"},
        {{"-"}, "unknown option '-'"},
        {{"--"}, "unknown option '--'"},
        {{"--", "disk.atr"}, "unknown option '--'"},
        {{"--fr", "10"}, "unknown option '--fr'"},
        {{"--frame=10"}, "unknown option '--frame'"},
        {{"-frames", "10"}, "unknown option '-frames'"},
        {{"--FRAMES", "10"}, "unknown option '--FRAMES'"},
        {{"--frames"}, "option '--frames' needs a value"},
        {{"--memory", "256"}, "--memory wants 64, 128, 320, 320c, 576 or 1088 (KiB), got '256'"},
        {{"--memory"}, "option '--memory' needs a value"},
        {{"--key"}, "option '--key' needs a value"},
        {{"-b", "--screenshot"}, "option '--screenshot' needs a value"},
        {{"--frames", "ten"}, "--frames wants a number of frames from 0 to 1000000000, got 'ten'"},
        {{"--frames="}, "--frames wants a number of frames from 0 to 1000000000, got ''"},
        {{"--frames", "-1"}, "--frames wants a number of frames from 0 to 1000000000, got '-1'"},
        {{"--frames=1000000001"},
         "--frames wants a number of frames from 0 to 1000000000, got '1000000001'"},
        {{"--until-text", ""}, "--until-text wants a non-empty text"},
        {{"--until-text="}, "--until-text wants a non-empty text"},
        {{"--type", ""}, "--type wants a text"},
        {{"--type", "x:{"}, "--type: the machine's keyboard has no key for character $7B"},
        {{"--type", "5:a\\q"}, "--type: unknown escape '\\q' (known: \\n \\t \\e \\b \\\\)"},
        {{"--type", "5:a\\"}, "--type: unknown escape '\\' (known: \\n \\t \\e \\b \\\\)"},
        {{"--type", "5:{"}, "--type: the machine's keyboard has no key for character $7B"},
        {{"--key", "a"}, "--key wants FRAME:NAME[:FRAMES], got 'a'"},
        {{"--key", "5:nosuchkey"}, "--key: unknown key name 'nosuchkey'"},
        {{"--key", "5:nosuchkey:3"}, "--key: unknown key name 'nosuchkey:3'"},
        {{"--key", "5:a:0"}, "--key: the key must be held for at least 1 frame"},
        {{"--screenshot", ""}, "--screenshot wants a file name"},
        {{"--full=yes"}, "option '--full' takes no value"},
        {{"--help="}, "option '--help' takes no value"},
        {{"--full"}, "--full needs --screenshot FILE.png"},
        {{"one.atr", "two.atr"}, "more than one disk image: 'one.atr' and 'two.atr'"},
        {{"one.atr", "--bogus", "two.atr"}, "unknown option '--bogus'"},
        {{"one.atr", "--frames", "3", "two.atr"},
         "more than one disk image: 'one.atr' and 'two.atr'"},
        {{"--frames", "x", "--bogus"},
         "--frames wants a number of frames from 0 to 1000000000, got 'x'"},
        // Values echoed are cut to 60 characters (28 + "..." + 29), control
        // characters shown as '?'.
        {{"--frames", std::string(100, '9')},
         "--frames wants a number of frames from 0 to 1000000000, got '" + std::string(28, '9') +
             "..." + std::string(29, '9') + "'"},
        {{"--key", "a\x1b[2J"}, "--key wants FRAME:NAME[:FRAMES], got 'a?[2J'"},
        {{"--seed", "x"}, "--seed wants a number from 0 to 4294967295, got 'x'"},
        {{"--seed=4294967296"}, "--seed wants a number from 0 to 4294967295, got '4294967296'"},
        {{"--seed", "-1"}, "--seed wants a number from 0 to 4294967295, got '-1'"},
        {{"--save-state", ""}, "--save-state wants a file name"},
        {{"--load-state="}, "--load-state wants a file name"},
        {{"--load-state"}, "option '--load-state' needs a value"},
        {{"--load-state", "s.kst", "--seed", "1"},
         "--seed does not go with --load-state: the state carries RANDOM's generator"},
        {{"--exit-on-write", "$10000"},
         "--exit-on-write wants an address ($hex or decimal, 0-65535), got '$10000'"},
        {{"--until-pc", "65536"},
         "--until-pc wants an address ($hex or decimal, 0-65535), got '65536'"},
        {{"--until-pc", "$"}, "--until-pc wants an address ($hex or decimal, 0-65535), got '$'"},
        {{"--until-pc", "0x600"},
         "--until-pc wants an address ($hex or decimal, 0-65535), got '0x600'"},
        {{"--arm-at", "$2000"}, "--arm-at needs --exit-on-write ADDR"},
        {{"--peek", "$FFFF:2"},
         "--peek wants ADDR[:LEN] ($hex or decimal, inside $0000-$FFFF), got '$FFFF:2'"},
        {{"--peek", "$600:0"},
         "--peek wants ADDR[:LEN] ($hex or decimal, inside $0000-$FFFF), got '$600:0'"},
        {{"--joy", "up+sideways"},
         "--joy wants [FRAME:]DIRS[:N] (DIRS: up, down, left, right, fire joined by '+'), got "
         "'up+sideways'"},
        {{"--joy", "5:left:0"},
         "--joy wants [FRAME:]DIRS[:N] (DIRS: up, down, left, right, fire joined by '+'), got "
         "'5:left:0'"},
        {{"--report", ""}, "--report wants a file name"},
        {{"--" + std::string(70, 'z')},
         "unknown option '--" + std::string(26, 'z') + "..." + std::string(29, 'z') + "'"},
    };
    for (const Case &c : aCases) {
        const Parsed parsed = Parse(c.aArgs);
        // EXPECT rather than ASSERT, so that one wrong row does not hide the rows after it.
        EXPECT_FALSE(parsed.bOk) << Shown(c.aArgs);
        EXPECT_EQ(parsed.sError, c.sMessage) << Shown(c.aArgs);
    }
}

TEST(RunOptionsTest, ValuesComeAttachedOrAsTheNextWordWhateverTheyStartWith) {
    struct Case {
        std::vector<std::string> aArgs;
        // Rows without --frames expect kDefaultRunFrames here, which also shows that the count of
        // the row before has not stuck.
        uint32_t lFrames;
        const char *pUntil;  // null: no --until-text
        const char *pDisk;   // null: no disk image named
    };
    // A value option takes the next word even if that word is itself an option name, so
    // "--until-text --frames" searches for the text "--frames". Only the first '=' separates name
    // and value: "--until-text=a=b" gives "a=b". A repeated option keeps its last value, here 6
    // after 5. The count 1000000000 is the highest accepted; one more is refused in the test
    // above. An empty word counts as a disk image with an empty name.
    const Case aCases[] = {
        {{}, kDefaultRunFrames, nullptr, nullptr},
        {{"--frames", "100"}, 100, nullptr, nullptr},
        {{"--frames=0"}, 0, nullptr, nullptr},
        {{"--frames", "1000000000"}, 1000000000, nullptr, nullptr},
        {{"--until-text", "-x"}, kDefaultRunFrames, "-x", nullptr},
        {{"--until-text", "--frames"}, kDefaultRunFrames, "--frames", nullptr},
        {{"--until-text", "-"}, kDefaultRunFrames, "-", nullptr},
        {{"--until-text=a=b", "--frames=7"}, 7, "a=b", nullptr},
        {{"disk.atr", "--frames", "3"}, 3, nullptr, "disk.atr"},
        {{"--frames", "3", "disk.atr"}, 3, nullptr, "disk.atr"},
        {{"-b", "disk.atr", "-x"}, kDefaultRunFrames, nullptr, "disk.atr"},
        {{""}, kDefaultRunFrames, nullptr, ""},
        {{"--frames", "5", "--frames", "6"}, 6, nullptr, nullptr},
    };
    for (const Case &c : aCases) {
        const Parsed parsed = Parse(c.aArgs);
        // ASSERT leaves the test at the first refused row, since the options of a refused command
        // line are not worth comparing.
        ASSERT_TRUE(parsed.bOk) << Shown(c.aArgs) << ": " << parsed.sError;
        EXPECT_EQ(parsed.options.lFrames, c.lFrames) << Shown(c.aArgs);
        EXPECT_EQ(parsed.options.bUntilText, c.pUntil != nullptr) << Shown(c.aArgs);
        // The null has to be replaced before the comparison: a std::string must not be compared
        // with a null pointer.
        EXPECT_EQ(parsed.options.sUntilText, c.pUntil ? c.pUntil : "") << Shown(c.aArgs);
        // The flag is checked apart from the path because an empty path is ambiguous: the row with
        // one empty word expects the flag set, the row with no words expects it clear, and both
        // have the path "".
        EXPECT_EQ(parsed.options.bDiskPathGiven, c.pDisk != nullptr) << Shown(c.aArgs);
        EXPECT_EQ(parsed.options.sDiskPath, c.pDisk ? c.pDisk : "") << Shown(c.aArgs);
    }
}

TEST(RunOptionsTest, SeedIsTakenWhenGiven) {
    const Parsed none = Parse({"--frames", "3"});
    ASSERT_TRUE(none.bOk);
    // Seed 0 is a valid choice, so only this flag can tell "--seed 0" from no seed at all.
    EXPECT_FALSE(none.options.bSeedGiven);
    // The first element spells out the pair type because the braced elements after it give the
    // compiler nothing to deduce it from. 4294967295 is the largest 32-bit value and the top of
    // the accepted range.
    for (const auto &[sValue, llSeed] :
         {std::pair<std::string, uint64_t>{"0", 0}, {"42", 42}, {"4294967295", 4294967295u}}) {
        const Parsed parsed = Parse({"--seed", sValue});
        ASSERT_TRUE(parsed.bOk) << sValue << ": " << parsed.sError;
        EXPECT_TRUE(parsed.options.bSeedGiven);
        EXPECT_EQ(parsed.options.llSeed, llSeed);
    }
}

// --memory: the layout, and the full machine (so that --wav goes with it).
TEST(RunOptionsTest, MemoryChoosesTheLayoutAndTheFullMachine) {
    // The defaults come first, because the value 64 below asks for the same kXl layout. What sets
    // it apart from giving no --memory is bFullMachine, so that flag cannot be worked out from the
    // layout.
    const Parsed none = Parse({"--frames", "3"});
    ASSERT_TRUE(none.bOk);
    EXPECT_EQ(none.options.memoryLayout, AtariMemoryLayout::kXl);
    EXPECT_FALSE(none.options.bFullMachine);
    for (const auto &[sValue, layout] :
         {std::pair<std::string, AtariMemoryLayout>{"128", AtariMemoryLayout::k130Xe},
          {"320", AtariMemoryLayout::kRambo320},
          {"576", AtariMemoryLayout::kCompyShop576},
          {"64", AtariMemoryLayout::kXl}}) {
        const Parsed parsed = Parse({"--memory=" + sValue, "--wav", "out.wav"});
        ASSERT_TRUE(parsed.bOk) << sValue << ": " << parsed.sError;
        EXPECT_EQ(parsed.options.memoryLayout, layout) << sValue;
        EXPECT_TRUE(parsed.options.bFullMachine) << sValue;
    }
}

TEST(RunOptionsTest, StateFilesAreTakenAsGiven) {
    // "-x" is used as a file name on purpose: it is also an option of its own, and here it must be
    // taken only as the value of --load-state.
    const Parsed parsed =
        Parse({"--load-state", "-x", "--save-state=out.kst", "--frames", "9", "disk.atr"});
    ASSERT_TRUE(parsed.bOk) << parsed.sError;
    EXPECT_EQ(parsed.options.sLoadStatePath, "-x");
    EXPECT_EQ(parsed.options.sSaveStatePath, "out.kst");
    // The -x option would have set this flag, so false shows that the word was not read a second
    // time as an option.
    EXPECT_FALSE(parsed.options.bFullMachine);
    EXPECT_EQ(parsed.options.lFrames, 9u);
    EXPECT_EQ(parsed.options.sDiskPath, "disk.atr");
    // A call without words after one that set both paths: an empty path means that no state file
    // was named, which is unambiguous because an empty file name is refused.
    const Parsed none = Parse({});
    ASSERT_TRUE(none.bOk);
    EXPECT_EQ(none.options.sLoadStatePath, "");
    EXPECT_EQ(none.options.sSaveStatePath, "");
}

TEST(RunOptionsTest, FlagsSwitchOnlyWhatTheyName) {
    // The rows fill these members by position, so a new flag must be added at the same place in
    // every row.
    struct Case {
        std::vector<std::string> aArgs;
        int lBasic;
        bool bFull, bHelp, bScreenText, bTrace, bBench, bFullShot;
        const char *pShot;
    };
    // Each row lists the expected value of all the flags, not just of the one it sets, so an
    // option that also switched something else would fail. "-X", "-b" shows that the two short
    // options add up, and the --full row that it may stand before the --screenshot it depends on;
    // that need can therefore be judged only after the last word.
    const Case aCases[] = {
        {{"-b"}, 1, false, false, false, false, false, false, ""},
        {{"-B"}, 1, false, false, false, false, false, false, ""},
        {{"-x"}, 0, true, false, false, false, false, false, ""},
        {{"-X", "-b"}, 1, true, false, false, false, false, false, ""},
        {{"--help"}, 0, false, true, false, false, false, false, ""},
        {{"--screen-text"}, 0, false, false, true, false, false, false, ""},
        {{"--trace"}, 0, false, false, false, true, false, false, ""},
        {{"--bench"}, 0, false, false, false, false, true, false, ""},
        {{"--full", "--screenshot", "a.png"}, 0, false, false, false, false, false, true, "a.png"},
        {{"--screenshot=b.png"}, 0, false, false, false, false, false, false, "b.png"},
    };
    for (const Case &c : aCases) {
        const Parsed parsed = Parse(c.aArgs);
        ASSERT_TRUE(parsed.bOk) << Shown(c.aArgs) << ": " << parsed.sError;
        const KorvexRunOptions &o = parsed.options;
        EXPECT_EQ(o.lBasicFlag, c.lBasic) << Shown(c.aArgs);
        EXPECT_EQ(o.bFullMachine, c.bFull) << Shown(c.aArgs);
        EXPECT_EQ(o.bHelp, c.bHelp) << Shown(c.aArgs);
        EXPECT_EQ(o.bScreenText, c.bScreenText) << Shown(c.aArgs);
        EXPECT_EQ(o.bTrace, c.bTrace) << Shown(c.aArgs);
        EXPECT_EQ(o.bBench, c.bBench) << Shown(c.aArgs);
        EXPECT_EQ(o.bFullScreenshot, c.bFullShot) << Shown(c.aArgs);
        EXPECT_EQ(o.sScreenshotPath, c.pShot) << Shown(c.aArgs);
        EXPECT_TRUE(o.aKeyEvents.empty()) << Shown(c.aArgs);
    }
}

TEST(RunOptionsTest, HarnessOptionsTakeAddressesAndInputsWithoutFrames) {
    // Addresses are given in both notations and cases: $06ff, $E456 and the decimal 8192, which is
    // $2000. For --joy, a number before the directions is the frame and one after them is the
    // hold: "7:left" starts at frame 7, "up+fire:9" has no frame and is held for 9.
    const Parsed parsed = Parse(
        {"--exit-on-write", "$06ff",  "--arm-at", "8192",    "--until-pc", "$E456",    "--peek",
         "$FFFF",           "--peek", "0:65536",  "--print", "--type",     "AB",       "--joy",
         "up+fire:9",       "--type", "12:c",     "--joy",   "7:left",     "--report", "r.json"});
    ASSERT_TRUE(parsed.bOk) << parsed.sError;
    const KorvexRunOptions &o = parsed.options;
    EXPECT_TRUE(o.bExitOnWrite && o.bArmAt && o.bUntilPc && o.bPrint);
    EXPECT_EQ(o.usExitAddress, 0x06FF);
    EXPECT_EQ(o.usArmAt, 0x2000);
    EXPECT_EQ(o.usUntilPc, 0xE456);
    ASSERT_EQ(o.aPeeks.size(), 2u);
    EXPECT_EQ(o.aPeeks[0].usAddress, 0xFFFF);
    // Without a length one byte is read, which is all that fits at $FFFF; "$FFFF:2" is refused
    // above.
    EXPECT_EQ(o.aPeeks[0].lLength, 1u);
    // From address 0, a length of 65536 ends exactly at the top of the address space. It is one
    // more than 16 bits can hold, so the length needs a wider type than the address.
    EXPECT_EQ(o.aPeeks[1].lLength, 65536u);
    EXPECT_EQ(o.sReportPath, "r.json");
    // Without a frame: waiting inputs in their order; with one: timed.
    ASSERT_EQ(o.aWaitingInputs.size(), 2u);
    EXPECT_FALSE(o.aWaitingInputs[0].bJoystick);
    // One entry for each typed character, not for each key movement: as timed events, a capital
    // such as A would take four, with shift and the letter each going down and up.
    EXPECT_EQ(o.aWaitingInputs[0].aKeys.size(), 2u);
    EXPECT_TRUE(o.aWaitingInputs[1].bJoystick);
    // Fire is not part of the direction mask; it has its own flag, checked next.
    EXPECT_EQ(o.aWaitingInputs[1].joystick.cMask, kAtariJoystickUp);
    EXPECT_TRUE(o.aWaitingInputs[1].joystick.bFire);
    EXPECT_EQ(o.aWaitingInputs[1].joystick.llHold, 9u);
    // The press and the release of the one letter in "12:c". The text without a frame, "AB", must
    // add nothing here.
    ASSERT_EQ(o.aKeyEvents.size(), 2u);
    EXPECT_EQ(o.aKeyEvents[0].llFrame, 12u);
    ASSERT_EQ(o.aJoystick.size(), 1u);
    EXPECT_EQ(o.aJoystick[0].llFrame, 7u);
    EXPECT_EQ(o.aJoystick[0].cMask, kAtariJoystickLeft);
    EXPECT_EQ(o.aJoystick[0].llHold, kDefaultKeyHoldFrames);
}

// Address options take symbols of a --symbols file given before them.
TEST(RunOptionsTest, AddressOptionsTakeSymbolsOfAnEarlierSymbolFile) {
    korvex_test::TempWorkDir work;
    // The unnamed stream is destroyed at the end of this statement, which writes out and closes
    // the file before the parser opens it. Each line holds a hex address and a name after a dot;
    // the dot is not part of the name, so "._main" is asked for as "_main".
    std::ofstream("game.lbl") << "al 002081 ._main\nal 002098 .loop\nal 000600 .result\n";
    // A symbol may carry an offset or a length: loop+2 is $2098 + 2 = $209A, _main-1 is $2081 - 1
    // = $2080, and result:4 is four bytes from $0600.
    const Parsed parsed =
        Parse({"--symbols", "game.lbl", "--exit-on-write", "result", "--arm-at", "_main",
               "--until-pc", "loop+2", "--peek", "result:4", "--peek", "_main-1"});
    ASSERT_TRUE(parsed.bOk) << parsed.sError;
    const KorvexRunOptions &o = parsed.options;
    EXPECT_EQ(o.usExitAddress, 0x0600);
    EXPECT_EQ(o.usArmAt, 0x2081);
    EXPECT_EQ(o.usUntilPc, 0x209A);
    ASSERT_EQ(o.aPeeks.size(), 2u);
    EXPECT_EQ(o.aPeeks[0].usAddress, 0x0600);
    EXPECT_EQ(o.aPeeks[0].lLength, 4u);
    EXPECT_EQ(o.aPeeks[1].usAddress, 0x2080);
    // A name before its file, a name no file has, and a file that is none.
    for (const std::vector<std::string> &aArgs :
         {std::vector<std::string>{"--arm-at", "_main", "--symbols", "game.lbl"},
          std::vector<std::string>{"--symbols", "game.lbl", "--until-pc", "nosuch"},
          std::vector<std::string>{"--symbols", "missing.lbl"}}) {
        // Symbols count only from their file onwards, so the first list fails although its file is
        // good and defines the name.
        const Parsed refused = Parse(aArgs);
        EXPECT_FALSE(refused.bOk) << Shown(aArgs);
        // Only the presence of a message is checked; its wording is left open here.
        EXPECT_FALSE(refused.sError.empty());
    }
}

TEST(RunOptionsTest, TypedTextAndNamedKeysBecomeTimedEvents) {
    struct Event {
        uint64_t llFrame;
        SDLKey eSym;
        bool bDown;
        // Compares an expected event with one from the parser, whose type differs, so the expected
        // one has to stand on the left.
        bool operator==(const KorvexRunKeyEvent &e) const {
            return llFrame == e.llFrame && eSym == e.eSym && bDown == e.bDown;
        }
    };
    struct Case {
        std::vector<std::string> aArgs;
        std::vector<Event> aEvents;
    };
    // Expected frames are written with these two so that the rows follow the constants. A
    // character typed at frame f is released at f + h, and the next one starts at f + h + g.
    const uint64_t h = kTypeHoldFrames, g = kTypeGapFrames;
    // Shift goes down before its key and comes up after it, within the same frames. In "5:::2" the
    // key name is the colon between the outer two, held for 2 frames. The list is not sorted by
    // frame: --key events come first, in command-line order, then the typed texts. "0:aa" ends at
    // 2h + g, so the text due at frame 1 starts at 2h + 2g. The F1 row has its release written as
    // 8, which ties it to a default hold of 3, and the last row needs h + g to be at most 20.
    const Case aCases[] = {
        {{"--type", "2:aA"},
         {{2, SDLK_a, true},
          {2 + h, SDLK_a, false},
          {2 + h + g, SDLK_LSHIFT, true},
          {2 + h + g, SDLK_a, true},
          {2 + 2 * h + g, SDLK_a, false},
          {2 + 2 * h + g, SDLK_LSHIFT, false}}},
        {{"--type=0:\\n\\\\"},
         {{0, SDLK_RETURN, true},
          {h, SDLK_RETURN, false},
          {h + g, SDLK_LSHIFT, true},
          {h + g, SDLK_QUOTE, true},
          {2 * h + g, SDLK_QUOTE, false},
          {2 * h + g, SDLK_LSHIFT, false}}},
        {{"--key", "40:RETURN"},
         {{40, SDLK_RETURN, true}, {40 + kDefaultKeyHoldFrames, SDLK_RETURN, false}}},
        {{"--key=50:left_shift:12"}, {{50, SDLK_LSHIFT, true}, {62, SDLK_LSHIFT, false}}},
        {{"--key", "5:::2"}, {{5, SDLK_COLON, true}, {7, SDLK_COLON, false}}},
        {{"--key", "5:1:4"}, {{5, SDLK_1, true}, {9, SDLK_1, false}}},
        {{"--key", "5:f1", "--key", "1:a:1"},
         {{5, SDLK_F1, true}, {8, SDLK_F1, false}, {1, SDLK_a, true}, {2, SDLK_a, false}}},
        // A text due while another is still being typed follows it, in the
        // order of their frames, whatever the order on the command line; a
        // --key is never moved.
        {{"--type", "1:b", "--type", "0:aa", "--key", "2:f1"},
         {{2, SDLK_F1, true},
          {2 + kDefaultKeyHoldFrames, SDLK_F1, false},
          {0, SDLK_a, true},
          {h, SDLK_a, false},
          {h + g, SDLK_a, true},
          {2 * h + g, SDLK_a, false},
          {2 * h + 2 * g, SDLK_b, true},
          {3 * h + 2 * g, SDLK_b, false}}},
        {{"--type", "0:a", "--type", "20:b"},
         {{0, SDLK_a, true}, {h, SDLK_a, false}, {20, SDLK_b, true}, {20 + h, SDLK_b, false}}},
    };
    for (const Case &c : aCases) {
        const Parsed parsed = Parse(c.aArgs);
        ASSERT_TRUE(parsed.bOk) << Shown(c.aArgs) << ": " << parsed.sError;
        const std::vector<KorvexRunKeyEvent> &aGot = parsed.options.aKeyEvents;
        // Has to stop the test on a mismatch, because the loop below uses one index for both
        // lists.
        ASSERT_EQ(aGot.size(), c.aEvents.size()) << Shown(c.aArgs);
        for (size_t i = 0; i < aGot.size(); i++) {
            EXPECT_TRUE(c.aEvents[i] == aGot[i])
                << Shown(c.aArgs) << " event " << i << ": frame " << aGot[i].llFrame << " key "
                << aGot[i].eSym << (aGot[i].bDown ? " down" : " up");
        }
    }
}

// The README's table of korvex-run's options names the same options, with
// the same value names, as the table the parser and the usage come from: an
// option added, renamed or dropped in one is seen missing from the other.
TEST(RunOptionsTest, ReadmeListsTheOptionsOfTheTable) {
    std::ifstream readme(KORVEX_SOURCE_DIR "/README.md");
    ASSERT_TRUE(readme) << "cannot read " << KORVEX_SOURCE_DIR "/README.md";
    std::set<std::string> aReadme;
    bool bInSection = false;
    for (std::string sLine; std::getline(readme, sLine);) {
        // rfind with position 0 can match only at the start of the line, so this is a prefix test.
        // A "### " heading does not match and leaves the section open; the next "## " heading
        // closes it.
        if (sLine.rfind("## ", 0) == 0) {
            // The heading must match to the letter. If it is reworded in the README, no row is
            // collected and every option of the table is reported as missing.
            bInSection = sLine == "## korvex-run: the machine without a window";
            continue;
        }
        // A row "| `--frames N` | effect |": its first cell, without the quotes.
        if (!bInSection || sLine.rfind("| `-", 0) != 0) continue;
        // Position 3 is the first character after the opening quote, so the search finds the
        // closing one, and the text between them is the option with its value name.
        const size_t lEnd = sLine.find('`', 3);
        ASSERT_NE(lEnd, std::string::npos) << sLine;
        // insert reports false in second if the text was already there, which catches an option
        // listed twice in the README.
        EXPECT_TRUE(aReadme.insert(sLine.substr(3, lEnd - 3)).second) << "twice: " << sLine;
    }
    std::set<std::string> aTable;
    size_t lCount = 0;
    const KorvexRunOptionRow *pRows = KorvexRunOptionTable(&lCount);
    for (size_t i = 0; i < lCount; i++) {
        // Rebuilds the README's spelling from a table row: a one-letter name gets one dash, a
        // longer one two, so "frames" with the value name "N" becomes "--frames N".
        std::string sOption =
            (pRows[i].pName[1] == '\0' ? "-" : "--") + std::string(pRows[i].pName);
        // A null value name marks an option that takes no value. A value name starting with "[="
        // is joined without a space, since its '=' has to touch the option name.
        if (pRows[i].pValueName != nullptr)
            sOption += (pRows[i].pValueName[0] == '[' && pRows[i].pValueName[1] == '=' ? "" : " ") +
                       std::string(pRows[i].pValueName);
        aTable.insert(sOption);
    }
    // Both directions are needed: this loop finds options the README lacks, the next one finds
    // rows the table no longer has. A changed value name shows up in both.
    for (const std::string &s : aTable) EXPECT_TRUE(aReadme.count(s)) << "not in README: " << s;
    for (const std::string &s : aReadme) EXPECT_TRUE(aTable.count(s)) << "not in the table: " << s;
}

}  // namespace
