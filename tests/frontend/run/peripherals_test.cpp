// Drives 2-4 and the printer through korvex-run, as a user has them: BASIC
// copies a file from drive 1's DOS 2 disk to drive 2's (another DOS 2
// layout) with D1: and D2:, and prints a listing and a line with LIST "P:"
// and LPRINT into the printer's file. Either option turns the full machine
// on with one line.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>

#include <string>
#include <vector>

#include "media/dos2.h"
#include "support/machine_fixture.h"
#include "support/run_program.h"

namespace {

using korvex_test::ReadFileBytes;
using korvex_test::RunProgramHere;

Dos2Name NameOf(const char *pText) {
    Dos2Name name;
    size_t lUsed;
    EXPECT_EQ(Dos2_ParseName(reinterpret_cast<const uint8_t *>(pText), strlen(pText), false, &name,
                             &lUsed),
              kDos2Ok);
    return name;
}

// A DOS 2 disk of lSectors with one file, or none.
std::vector<uint8_t> Dos2Disk(uint32_t lSectors, const char *pName, const std::string &sText) {
    std::vector<uint8_t> aDisk = Dos2_BlankImage(lSectors);
    Dos2Image image;
    EXPECT_TRUE(Dos2_Attach(aDisk.data(), aDisk.size(), &image));
    if (pName) {
        EXPECT_EQ(Dos2_WriteFile(image, NameOf(pName),
                                 reinterpret_cast<const uint8_t *>(sText.data()), sText.size()),
                  kDos2Ok);
    }
    return aDisk;
}

// The file pName of the DOS 2 image in the file sPath, or "(missing)".
std::string FileOnDisk(const std::string &sPath, const char *pName) {
    std::vector<uint8_t> aDisk = ReadFileBytes(sPath);
    Dos2Image image;
    if (!Dos2_Attach(aDisk.data(), aDisk.size(), &image)) return "(no DOS 2 disk)";
    const int lIndex = Dos2_Find(image, NameOf(pName));
    std::vector<uint8_t> aData;
    if (lIndex < 0 || Dos2_ReadFile(image, uint32_t(lIndex), &aData) != kDos2Ok) return "(missing)";
    return std::string(aData.begin(), aData.end());
}

TEST(PeripheralsTest, TwoDrivesCopyAFileWithD) {
    korvex_test::TempWorkDir dir;
    // 300 bytes: three sectors of the single-density disk, one sector and
    // a part of the other disk's.
    std::string sText;
    for (int i = 0; i < 300; i++) sText += char('A' + i % 26);
    korvex_test::WriteFile("one.atr", Dos2Disk(kDos2SingleSectors, "SRC.TXT", sText));
    korvex_test::WriteFile("two.atr", Dos2Disk(kDos2EnhancedSectors, nullptr, ""));
    const korvex_test::ProgramRun run =
        RunProgramHere(korvex_test::KorvexRunPath(),
                       {"-b", "one.atr", "--d2", "two.atr", "--frames", "4000", "--until-text",
                        "COPIED", "--screen-text", "--type",
                        "60:10 TRAP 40:OPEN #1,4,0,\"D1:SRC.TXT\":OPEN #2,8,0,\"D2:DST.TXT\"\\n"
                        "20 GET #1,A:PUT #2,A:GOTO 20\\n"
                        "40 CLOSE #1:CLOSE #2:PRINT \"COP\";\"IED\";PEEK(195)\\nRUN\\n"},
                       60);
    EXPECT_EQ(run.lStatus, 0) << run.sOut << run.sErr;
    EXPECT_NE(run.sOut.find("COPIED136"), std::string::npos) << "the copy ended at the end of file";
    EXPECT_NE(run.sOut.find("--d2 needs the full machine's serial bus: -x is on\n"),
              std::string::npos)
        << run.sOut;
    EXPECT_NE(run.sOut.find("two.atr: ATR disk image, 1040 sectors of 128 bytes\n"),
              std::string::npos)
        << run.sOut;
    EXPECT_EQ(FileOnDisk("two.atr", "DST.TXT"), sText);
    EXPECT_EQ(FileOnDisk("one.atr", "SRC.TXT"), sText) << "drive 1's disk was changed";
    EXPECT_EQ(FileOnDisk("one.atr", "DST.TXT"), "(missing)");

    // D3: is not there: 160, as D5: is.
    const korvex_test::ProgramRun absent =
        RunProgramHere(korvex_test::KorvexRunPath(),
                       {"-b", "one.atr", "--d2", "two.atr", "--frames", "3000", "--until-text",
                        "160 160 END", "--type",
                        "60:10 TRAP 20:OPEN #1,4,0,\"D3:SRC.TXT\"\\n20 A=PEEK(195):TRAP 30:OPEN "
                        "#1,4,0,\"D5:X\"\\n30 PRINT A;\" \";PEEK(195);\" E\";\"ND\"\\nRUN\\n"},
                       60);
    EXPECT_EQ(absent.lStatus, 0) << absent.sOut << absent.sErr;
}

TEST(PeripheralsTest, PrinterPrintsABasicListingIntoItsFile) {
    korvex_test::TempWorkDir dir;
    korvex_test::WriteFile("paper.txt", {'o', 'l', 'd', '\n'});
    const korvex_test::ProgramRun run = RunProgramHere(
        korvex_test::KorvexRunPath(),
        {"-b", "--printer", "paper.txt", "--frames", "3000", "--until-text", "DONE", "--type",
         "60:10 PRINT \"HI\"\\n20 LPRINT \"THIS LINE IS LONGER THAN FORTY CHARACTERS, SO "
         "IT TAKES TWO\"\\nLIST \"P:\"\\nLPRINT 1;\"+\";2\\nRUN\\n? \"DONE\"\\n"},
        60);
    EXPECT_EQ(run.lStatus, 0) << run.sOut << run.sErr;
    EXPECT_NE(run.sOut.find("--printer needs the full machine's serial bus: -x is on\n"),
              std::string::npos);
    const std::vector<uint8_t> aPaper = ReadFileBytes("paper.txt");
    EXPECT_EQ(std::string(aPaper.begin(), aPaper.end()),
              "old\n"
              "10 PRINT \"HI\"\n"
              "20 LPRINT \"THIS LINE IS LONGER THAN FORTY CHARACTERS, SO IT TAKES TWO\"\n"
              "1+2\n"
              "THIS LINE IS LONGER THAN FORTY CHARACTERS, SO IT TAKES TWO\n");
}

// A printer file the host stops taking (the file size limit, SIGXFSZ
// ignored so that the write fails with EFBIG): the program gets 144, one
// line says so, nothing more is printed and the run ends with status 6.
TEST(PeripheralsTest, APrinterFileThatCannotBeWrittenEndsWithStatus6) {
    korvex_test::TempWorkDir dir;
    korvex_test::WriteFile("paper.txt", std::vector<uint8_t>(1000, '.'));
    struct rlimit old;
    ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &old), 0);
    void (*pOldHandler)(int) = signal(SIGXFSZ, SIG_IGN);
    struct rlimit small = old;
    small.rlim_cur = 1010;
    ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &small), 0);
    const korvex_test::ProgramRun run = RunProgramHere(
        korvex_test::KorvexRunPath(),
        {"-b", "--printer", "paper.txt", "--frames", "2000", "--until-text", "GAVE 144", "--type",
         "60:TRAP 10:LPRINT \"A LINE OF MORE THAN TEN\"\n10 ? \"GA\";\"VE\";PEEK(195)\nRUN\n"},
        60);
    setrlimit(RLIMIT_FSIZE, &old);
    signal(SIGXFSZ, pOldHandler);
    EXPECT_EQ(run.lStatus, 6) << run.sOut << run.sErr;
    EXPECT_NE(run.sErr.find("paper.txt: the printer's output was not written"), std::string::npos)
        << run.sErr;
}

// What the bus cannot take is refused with one line and status 2, before
// anything runs: a FIFO as the printer's file, an executable in drive 2.
TEST(PeripheralsTest, RefusedPeripheralsSayWhy) {
    korvex_test::TempWorkDir dir;
    ASSERT_EQ(mkfifo("fifo", 0644), 0);
    korvex_test::WriteFile("prog.xex", {0xFF, 0xFF, 0x00, 0x20, 0x00, 0x20, 0x60});
    const struct {
        std::vector<std::string> aArgs;
        std::string sErr;
    } aCases[] = {
        {{"--printer", "fifo"},
         "fifo: is not a regular file, so the printer does not print into it\n"},
        {{"--d2", "prog.xex"},
         "prog.xex: is not a disk image (ATR, XFD, ATX, DCM, PRO): drives 2-4 take disks and "
         "folders\n"},
    };
    for (const auto &c : aCases) {
        std::vector<std::string> aArgs = c.aArgs;
        aArgs.insert(aArgs.end(), {"--frames", "1"});
        const korvex_test::ProgramRun run = RunProgramHere(korvex_test::KorvexRunPath(), aArgs, 30);
        EXPECT_EQ(run.lStatus, 2) << c.sErr;
        EXPECT_EQ(run.sErr, c.sErr);
    }
}

}  // namespace
