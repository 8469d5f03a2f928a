// korvex-run --cassette: a tape loaded with CLOAD, and files that are not
// tapes refused with one line and status 2.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "support/cas_image.h"
#include "support/machine_fixture.h"
#include "support/run_program.h"

namespace {

using korvex_test::ProgramRun;

TEST(CassetteRunTest, CsaveThenCloadInTwoRunsThroughTheFile) {
    korvex_test::TempWorkDir dir;
    // The tape does not exist yet, which the run reports as 0 records; CSAVE then fills it for the
    // second run.
    ProgramRun run =
        korvex_test::RunProgramHere(korvex_test::KorvexRunPath(),
                                    {"-b", "--cassette", "t.cas", "--frames", "1500", "--type",
                                     "100:10 ? \"ON\";\"TAPE\"\\n", "--type", "200:CSAVE\\n"},
                                    60);
    ASSERT_EQ(run.lStatus, 0) << run.sOut << run.sErr;
    EXPECT_NE(run.sOut.find("Cassette: t.cas, 0 records"), std::string::npos) << run.sOut;
    // ONTAPE appears in no typed line, since the program holds it as two strings that the
    // semicolon prints without a gap. Finding it means the loaded program really ran.
    run = korvex_test::RunProgramHere(
        korvex_test::KorvexRunPath(),
        {"-b", "--cassette", "t.cas", "--frames", "1500", "--type", "100:CLOAD\\n", "--type",
         "1000:RUN\\n", "--until-text", "ONTAPE"},
        60);
    EXPECT_EQ(run.lStatus, 0) << run.sOut << run.sErr;
    EXPECT_NE(run.sOut.find("Cassette: t.cas, 2 records"), std::string::npos) << run.sOut;
}

TEST(CassetteRunTest, FilesThatAreNotTapesAreRefused) {
    korvex_test::TempWorkDir dir;
    std::vector<uint8_t> aCut = korvex_test::CasImage({1, 2, 3});
    // One byte short, so the last chunk claims more data than the file holds.
    aCut.resize(aCut.size() - 1);
    const struct {
        const char *pName;
        std::vector<uint8_t> aFile;
        const char *pWhy;
    } aCases[] = {
        {"atr.cas", {0x96, 0x02, 0x80, 0x16}, "no FUJI chunk"},
        {"cut.cas", aCut, "runs past the end"},
    };
    for (const auto &c : aCases) {
        korvex_test::WriteFile(c.pName, c.aFile);
        const ProgramRun run = korvex_test::RunProgramHere(
            korvex_test::KorvexRunPath(), {"--cassette", c.pName, "--frames", "1"}, 60);
        EXPECT_EQ(run.lStatus, 2) << c.pName;
        // The reason is checked as well as the status, so a file refused on other grounds does not
        // pass.
        EXPECT_NE(run.sErr.find(c.pWhy), std::string::npos) << run.sErr;
        // The first newline must also be the last character, which makes the message exactly one
        // line.
        EXPECT_EQ(run.sErr.find('\n'), run.sErr.size() - 1) << run.sErr;
    }
}

}  // namespace
