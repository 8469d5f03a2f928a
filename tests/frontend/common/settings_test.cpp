// The settings file: what each setting does, unknown names, errors with
// their file and line, where the file is looked for.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "frontend/common/settings.h"
#include "support/machine_fixture.h"

namespace {

// Feeds settings text to KorvexParseSettings and checks the values, warnings and error that come
// back, then checks where KorvexSettingsPath looks and what KorvexLoadSettings does with a real
// file. The parsing tests go through Parse, which bundles the parser's return value and its three
// outputs in one Parsed, so they need no files. The path and loading tests change environment
// variables through EnvironmentTest, which puts the old values back after each test.
struct Parsed {
    bool bRead;
    KorvexSettings settings;
    std::vector<std::string> aWarnings;
    std::string sError;
};

// The name korvex.conf is only a label here: no file is opened, and it comes back as the prefix of
// warnings and errors.
Parsed Parse(const std::string &sText) {
    Parsed parsed;
    parsed.bRead = KorvexParseSettings(sText, "korvex.conf", &parsed.settings, &parsed.aWarnings,
                                       &parsed.sError);
    return parsed;
}

TEST(Settings, EverySettingTakesEffect) {
    // The text also varies the syntax: with and without spaces round the equals sign, on, yes,
    // true and 1 as true values, both comment signs, a blank line, a value containing a space, and
    // a comment after a value.
    const Parsed parsed = Parse(
        "# the machine\n"
        "full_machine = on\n"
        "basic=yes\n"
        "ntsc = on\n"
        "stereo = on\n"
        "memory = 320c\n"
        "; the window\n"
        "opengl = true\n"
        "fullscreen = 1\n"
        "scale = 3\n"
        "rom_folder = /opt/atari roms\n"
        "\n"
        "keypad_stick = off\n"
        "mouse_paddles = on\n"
        "dead_zone = 12000\n"
        "joy1_button5 = select\n"
        "joy0_axis3 = paddle2  ; the right stick\n");
    ASSERT_TRUE(parsed.bRead) << parsed.sError;
    EXPECT_TRUE(parsed.aWarnings.empty());
    const KorvexSettings &s = parsed.settings;
    EXPECT_TRUE(s.bFullMachine);
    EXPECT_TRUE(s.bBasic);
    EXPECT_TRUE(s.bNtsc);
    EXPECT_TRUE(s.bStereo);
    EXPECT_EQ(s.memoryLayout, AtariMemoryLayout::kCompyShop320);
    EXPECT_TRUE(s.bOpenGl);
    EXPECT_TRUE(s.bFullScreen);
    EXPECT_EQ(s.lScale, 3);
    EXPECT_EQ(s.sRomFolder, "/opt/atari roms");
    EXPECT_FALSE(s.controllers.bKeypadStick);
    EXPECT_TRUE(s.controllers.bMousePaddles);
    EXPECT_EQ(s.controllers.lDeadZone, 12000);
    EXPECT_EQ(s.controllers.aaButtons[1][5], kKorvexButtonSelect);
    // The text sets only button 5 of joystick 1, so button 4 must still hold its default.
    EXPECT_EQ(s.controllers.aaButtons[1][4], kKorvexButtonTrigger);
    EXPECT_EQ(s.controllers.aaAxes[0][3], kKorvexAxisPaddle2);

    const Parsed none = Parse("");
    ASSERT_TRUE(none.bRead);
    EXPECT_FALSE(none.settings.bFullMachine);
    // 0 lies outside the 1 to 8 a scale line may give, so it can only mean that no scale was set.
    EXPECT_EQ(none.settings.lScale, 0);
    EXPECT_TRUE(none.settings.controllers.bKeypadStick);
}

TEST(Settings, UnknownNamesAreReportedWithTheirLineAndSkipped) {
    const Parsed parsed = Parse("sacle = 2\nscale = 2\n\n# comment\nfull_machin = on\n");
    ASSERT_TRUE(parsed.bRead) << parsed.sError;
    EXPECT_EQ(parsed.settings.lScale, 2);
    EXPECT_FALSE(parsed.settings.bFullMachine);
    ASSERT_EQ(parsed.aWarnings.size(), 2u);
    EXPECT_EQ(parsed.aWarnings[0], "korvex.conf:1: unknown setting 'sacle', ignored");
    EXPECT_EQ(parsed.aWarnings[1], "korvex.conf:5: unknown setting 'full_machin', ignored");
}

TEST(Settings, ErrorsNameTheFileAndLine) {
    const struct {
        const char *pText;
        const char *pError;
    } aCases[] = {
        {"scale = 2\nfull_machine\n", "korvex.conf:2: not a 'name = value' line"},
        {"\n\nscale = 9\n", "korvex.conf:3: '9': scale wants a whole number from 1 to 8"},
        {"scale = 2x\n", "korvex.conf:1: '2x': scale wants a whole number from 1 to 8"},
        {"memory = 12\n", "korvex.conf:1: '12': memory wants 64, 128, 320, 320c, 576 or 1088"},
        {"basic = maybe\n", "korvex.conf:1: 'maybe': basic wants on or off"},
        {"[window]\nscale = 2\n",
         "korvex.conf:2: sections are not used; write name = value lines only"},
        {"joy0_button0 = fire\n",
         "korvex.conf:1: 'fire': joy0_button0 wants one of: none trigger up down left right "
         "option select start space escape return help break reset paddle0 paddle1 paddle2 "
         "paddle3"},
    };
    for (const auto &c : aCases) {
        SCOPED_TRACE(c.pText);
        const Parsed parsed = Parse(c.pText);
        EXPECT_FALSE(parsed.bRead);
        EXPECT_EQ(parsed.sError, c.pError);
    }
    // A line longer than the parser's buffer still counts as one line.
    const Parsed parsed = Parse("name_" + std::string(500, 'x') + " = 1\nscale = 0\n");
    EXPECT_EQ(parsed.sError, "korvex.conf:2: '0': scale wants a whole number from 1 to 8");
}

// Sets an environment variable for the test's length.
class EnvironmentTest : public testing::Test {
protected:
    // Saves the present value before changing it; a null pValue removes the variable.
    void Set(const char *pName, const char *pValue) {
        const char *pOld = getenv(pName);
        // The value is copied into a string at once, because setenv may invalidate the pointer
        // from getenv. The flag keeps an unset variable apart from an empty one.
        m_aSaved.push_back({pName, pOld != nullptr, pOld ? pOld : ""});
        if (pValue == nullptr) {
            unsetenv(pName);
        } else {
            setenv(pName, pValue, 1);
        }
    }
    void TearDown() override {
        // Newest first matters when a test sets one variable several times: the oldest entry,
        // holding the value from before the test, is restored last.
        for (auto it = m_aSaved.rbegin(); it != m_aSaved.rend(); ++it) {
            if (it->bSet) {
                setenv(it->sName.c_str(), it->sValue.c_str(), 1);
            } else {
                unsetenv(it->sName.c_str());
            }
        }
    }
    struct Saved {
        std::string sName;
        bool bSet;
        std::string sValue;
    };
    std::vector<Saved> m_aSaved;
};

TEST_F(EnvironmentTest, WhereTheFileIsLookedFor) {
    Set("XDG_CONFIG_HOME", "/somewhere/config");
    Set("HOME", "/home/player");
    EXPECT_EQ(KorvexSettingsPath(), "/somewhere/config/korvex/korvex.conf");
    // An empty XDG_CONFIG_HOME counts as unset, so the path falls back to HOME.
    Set("XDG_CONFIG_HOME", "");
    EXPECT_EQ(KorvexSettingsPath(), "/home/player/.config/korvex/korvex.conf");
    Set("XDG_CONFIG_HOME", nullptr);
    EXPECT_EQ(KorvexSettingsPath(), "/home/player/.config/korvex/korvex.conf");
    Set("HOME", nullptr);
    // With neither variable set there is no place to look, and the path is empty.
    EXPECT_EQ(KorvexSettingsPath(), "");
}

TEST_F(EnvironmentTest, LoadReadsTheFileUnlessNoConfig) {
    korvex_test::TempWorkDir work;
    // A relative folder, so the file is looked for under the current directory, where the test
    // creates it below.
    Set("XDG_CONFIG_HOME", "config");
    char aProgram[] = "korvex";
    char aNoConfig[] = "--no-config";
    // Both arguments stay in the array; the count passed with it, 1 or 2, decides whether
    // --no-config is seen.
    char *aArgv[] = {aProgram, aNoConfig, nullptr};

    KorvexSettings settings;
    EXPECT_TRUE(KorvexLoadSettings("korvex", 1, aArgv, &settings)) << "no file: no settings";
    EXPECT_FALSE(settings.bFullMachine);

    ASSERT_EQ(system("mkdir -p config/korvex"), 0);
    // The text has no newline at its end, so this also checks that an unfinished last line is
    // read.
    korvex_test::WriteFile("config/korvex/korvex.conf",
                           {'f', 'u', 'l', 'l', '_', 'm', 'a', 'c', 'h', 'i', 'n', 'e', '=', '1'});
    // This must come before the plain load below, since both fill the same settings object and
    // that load turns bFullMachine on.
    EXPECT_TRUE(KorvexLoadSettings("korvex", 2, aArgv, &settings));
    EXPECT_FALSE(settings.bFullMachine) << "--no-config";
    EXPECT_TRUE(KorvexLoadSettings("korvex", 1, aArgv, &settings));
    EXPECT_TRUE(settings.bFullMachine);

    korvex_test::WriteFile("config/korvex/korvex.conf", {'s', 'c', 'a', 'l', 'e', '\n'});
    // Capture has to start before the load, and GetCapturedStderr ends it, so the folder case
    // below can start another.
    testing::internal::CaptureStderr();
    EXPECT_FALSE(KorvexLoadSettings("korvex", 1, aArgv, &settings));
    EXPECT_EQ(testing::internal::GetCapturedStderr(),
              "korvex: config/korvex/korvex.conf:1: not a 'name = value' line\n");

    // Not a regular file: refused without being opened for long.
    ASSERT_EQ(system("rm config/korvex/korvex.conf && mkdir config/korvex/korvex.conf"), 0);
    testing::internal::CaptureStderr();
    EXPECT_FALSE(KorvexLoadSettings("korvex", 1, aArgv, &settings));
    // No line number follows the name, as the failure concerns the file itself and not a line in
    // it.
    EXPECT_NE(testing::internal::GetCapturedStderr().find("korvex.conf: "), std::string::npos);
}

}  // namespace
