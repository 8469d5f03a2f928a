// korvex-disk as a user runs it: create, add, list, extract, delete on
// images in a temporary folder, the image bytes read back against the DOS 2
// format, and damaged or protected images refused with a message and left
// byte for byte as they were.
#include <dirent.h>
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cstring>
#include <iterator>
#include <string>
#include <vector>

#include "media/atr_image.h"
#include "media/dos2.h"
#include "support/disk_formats.h"
#include "support/fifo_reader.h"
#include "support/machine_fixture.h"
#include "support/run_program.h"

namespace {

using korvex_test::ProgramRun;
using korvex_test::ReadWholeFile;
using korvex_test::Series;
using korvex_test::TempWorkDir;
using korvex_test::WriteFile;

ProgramRun Disk(const std::vector<std::string> &aArgs) {
    return korvex_test::RunProgramHere(korvex_test::KorvexDiskPath(), aArgs, 30);
}

std::string Text(const std::vector<uint8_t> &a) { return std::string(a.begin(), a.end()); }

// A double-density disk: made, added to, listed and extracted as the
// others; layouts it cannot read are named, not taken for a missing header.
TEST(KorvexDiskTest, DoubleDensityDisksAndLayoutsItCannotRead) {
    TempWorkDir dir;
    ASSERT_EQ(Disk({"create", "dd.atr", "--double"}).lStatus, 0);
    EXPECT_EQ(ReadWholeFile("dd.atr").size(), 16u + 3 * 128 + 717 * 256);
    WriteFile("big.bin", Series(1000, 31, 1));  // 4 sectors of 253 bytes
    ProgramRun run = Disk({"add", "dd.atr", "big.bin"});
    ASSERT_EQ(run.lStatus, 0) << run.sErr;
    run = Disk({"list", "dd.atr"});
    EXPECT_EQ(run.sOut, "  BIG     BIN 004\n703 FREE SECTORS\n");
    run = Disk({"extract", "dd.atr", "--to", "out"});
    ASSERT_EQ(run.lStatus, 0) << run.sErr;
    EXPECT_EQ(ReadWholeFile("out/big.bin"), Text(Series(1000, 31, 1)));
    EXPECT_EQ(Disk({"check", "dd.atr"}).lStatus, 0);

    const struct {
        const char *pName;
        std::vector<uint8_t> aImage;
        const char *pSays;
    } aCases[] = {
        {"ds.atr", korvex_atr::Image({}, 1440, 256), "an ATR of 1440 sectors of 256 bytes"},
        {"full.atr", korvex_atr::ImageWithHeader(256, 720 * 256 / 16, 720 * 256),
         "keeps sectors 1-3 as whole 256-byte sectors"},
        {"small.atr", korvex_atr::Image({}, 100), "an ATR of 100 sectors of 128 bytes"},
    };
    for (const auto &c : aCases) {
        WriteFile(c.pName, c.aImage);
        run = Disk({"list", c.pName});
        EXPECT_EQ(run.lStatus, 1) << c.pName;
        EXPECT_NE(run.sErr.find(c.pSays), std::string::npos) << run.sErr;
        EXPECT_NE(run.sErr.find("it reads DOS 2.0S's 720 sectors"), std::string::npos) << run.sErr;
    }
}

// A DOS 2 disk with a file, as a DCM archive and as a PRO image: list and
// extract read them; the commands that write refuse them and leave them.
TEST(KorvexDiskTest, DcmAndProImagesAreReadOnly) {
    TempWorkDir dir;
    ASSERT_EQ(Disk({"create", "d.atr"}).lStatus, 0);
    WriteFile("data.bin", Series(700, 13, 5));
    ASSERT_EQ(Disk({"add", "d.atr", "data.bin"}).lStatus, 0);
    const std::string sAtr = ReadWholeFile("d.atr");
    const std::vector<uint8_t> aAtr(sAtr.begin(), sAtr.end());
    WriteFile("d.dcm", korvex_test::DcmArchive(aAtr));
    std::vector<korvex_test::ProSector> aPro(720);
    for (size_t s = 0; s < 720; s++)
        aPro[s].aData.assign(&aAtr[16 + s * 128], &aAtr[16 + s * 128 + 128]);
    WriteFile("d.pro", korvex_test::ProImage(aPro));
    for (const char *pImage : {"d.dcm", "d.pro"}) {
        SCOPED_TRACE(pImage);
        const std::string sBefore = ReadWholeFile(pImage);
        ProgramRun run = Disk({"list", pImage});
        EXPECT_EQ(run.lStatus, 0) << run.sErr;
        EXPECT_EQ(run.sOut, "  DATA    BIN 006\n701 FREE SECTORS\n");
        EXPECT_EQ(Disk({"check", pImage}).lStatus, 0);
        ASSERT_EQ(mkdir("out", 0755), 0);
        run = Disk({"extract", pImage, "--to", "out"});
        EXPECT_EQ(run.lStatus, 0) << run.sErr;
        EXPECT_EQ(ReadWholeFile("out/data.bin"), Text(Series(700, 13, 5)));
        ASSERT_EQ(unlink("out/data.bin"), 0);
        ASSERT_EQ(rmdir("out"), 0);
        run = Disk({"add", pImage, "data.bin", "--as", "MORE.BIN"});
        EXPECT_EQ(run.lStatus, 1);
        EXPECT_NE(run.sErr.find("images are read-only here"), std::string::npos) << run.sErr;
        EXPECT_EQ(ReadWholeFile(pImage), sBefore);
    }
}

TEST(KorvexDiskTest, CreateAddListExtractDelete) {
    TempWorkDir dir;
    for (const char *pDensity : {"single", "enhanced"}) {
        const bool bEnhanced = std::string(pDensity) == "enhanced";
        std::vector<std::string> aCreate = {"create", "d.atr"};
        if (bEnhanced) aCreate.push_back("--enhanced");
        ASSERT_EQ(Disk(aCreate).lStatus, 0) << pDensity;
        EXPECT_EQ(ReadWholeFile("d.atr").size(), 16u + (bEnhanced ? 1040 : 720) * 128);
        EXPECT_EQ(Disk({"create", "d.atr"}).lStatus, 1) << "an existing file is not replaced";

        WriteFile("atr8.tgi", Series(1000, 31, 1));
        WriteFile("exact.bin", Series(250, 31, 2));  // two full sectors
        WriteFile("empty.dat", {});
        ProgramRun run = Disk({"add", "d.atr", "atr8.tgi", "exact.bin", "empty.dat"});
        ASSERT_EQ(run.lStatus, 0) << run.sErr;
        run = Disk({"add", "d.atr", "exact.bin", "--as", "COPY.BIN"});
        ASSERT_EQ(run.lStatus, 0) << run.sErr;
        run = Disk({"list", "d.atr"});
        EXPECT_EQ(run.lStatus, 0);
        const std::string sFree = bEnhanced ? "997" : "694";  // 13 sectors used
        EXPECT_EQ(run.sOut,
                  "  ATR8    TGI 008\n  EXACT   BIN 002\n  EMPTY   DAT 001\n"
                  "  COPY    BIN 002\n" +
                      sFree + " FREE SECTORS\n");

        // the image, read by the library, holds exactly the host bytes
        std::string sImage = ReadWholeFile("d.atr");
        std::vector<uint8_t> aImage(sImage.begin(), sImage.end());
        Dos2Image image;
        ASSERT_TRUE(Dos2_Attach(aImage.data(), aImage.size(), &image));
        EXPECT_EQ(Dos2_Check(image), "");
        std::vector<uint8_t> aData;
        ASSERT_EQ(Dos2_ReadFile(image, 0, &aData), kDos2Ok);
        EXPECT_EQ(aData, Series(1000, 31, 1));
        const uint8_t *pExact = Dos2_Entry(image, 1);
        const uint8_t *pLast = Dos2_Sector(image, Dos2_Next(Dos2_Sector(image, pExact[3])));
        EXPECT_EQ(pLast[127], 125);  // 125 x 2: the last sector full
        EXPECT_EQ(Dos2_Next(pLast), 0u);

        const std::string sOut = std::string("out-") + pDensity;
        ASSERT_EQ(mkdir(sOut.c_str(), 0755), 0);
        run = Disk({"extract", "d.atr", "*.BIN", "ATR8.TGI", "--to", sOut});
        EXPECT_EQ(run.lStatus, 0) << run.sErr;
        EXPECT_EQ(ReadWholeFile(sOut + "/exact.bin"), Text(Series(250, 31, 2)));
        EXPECT_EQ(ReadWholeFile(sOut + "/copy.bin"), Text(Series(250, 31, 2)));
        EXPECT_EQ(ReadWholeFile(sOut + "/atr8.tgi"), Text(Series(1000, 31, 1)));
        struct stat st;
        EXPECT_NE(stat((sOut + "/empty.dat").c_str(), &st), 0);

        run = Disk({"delete", "d.atr", "E*.*"});
        EXPECT_EQ(run.lStatus, 0) << run.sErr;
        run = Disk({"list", "d.atr", "*.*"});
        EXPECT_EQ(run.sOut, "  ATR8    TGI 008\n  COPY    BIN 002\n" +
                                std::to_string(std::stoi(sFree) + 3) + " FREE SECTORS\n");
        EXPECT_EQ(Disk({"check", "d.atr"}).lStatus, 0);
        EXPECT_EQ(Disk({"delete", "d.atr", "NOTHERE"}).lStatus, 1);
        remove("d.atr");
    }
}

// An XFD image (the sectors alone, as D: takes it) is read and written back
// as XFD: same size, no header put in front.
TEST(KorvexDiskTest, XfdImagesStayXfd) {
    TempWorkDir dir;
    for (const uint32_t lSectors : {kDos2SingleSectors, kDos2EnhancedSectors}) {
        const std::vector<uint8_t> aAtr = Dos2_BlankImage(lSectors);
        const std::vector<uint8_t> aHeader(aAtr.begin(), aAtr.begin() + 16);
        WriteFile("d.xfd", std::vector<uint8_t>(aAtr.begin() + 16, aAtr.end()));
        Dos2Image blank;
        std::vector<uint8_t> aBlank = aAtr;
        ASSERT_TRUE(Dos2_Attach(aBlank.data(), aBlank.size(), &blank));
        const uint32_t lFree = Dos2_FreeSectors(blank);
        ProgramRun run = Disk({"list", "d.xfd"});
        EXPECT_EQ(run.lStatus, 0) << run.sErr;
        EXPECT_EQ(run.sOut, std::to_string(lFree) + " FREE SECTORS\n") << lSectors;

        WriteFile("f.dat", Series(300, 31, 4));  // 3 sectors
        run = Disk({"add", "d.xfd", "f.dat"});
        ASSERT_EQ(run.lStatus, 0) << run.sErr;
        const std::string s = ReadWholeFile("d.xfd");
        ASSERT_EQ(s.size(), size_t(lSectors) * 128) << "still XFD";
        std::vector<uint8_t> aImage = aHeader;
        aImage.insert(aImage.end(), s.begin(), s.end());
        Dos2Image image;
        ASSERT_TRUE(Dos2_Attach(aImage.data(), aImage.size(), &image));
        EXPECT_EQ(Dos2_Check(image), "");
        std::vector<uint8_t> aData;
        ASSERT_EQ(Dos2_ReadFile(image, 0, &aData), kDos2Ok);
        EXPECT_EQ(aData, Series(300, 31, 4));
        run = Disk({"check", "d.xfd"});
        EXPECT_EQ(run.lStatus, 0) << run.sErr;
        EXPECT_EQ(run.sOut, "d.xfd: sound, " + std::to_string(lSectors) + " sectors, " +
                                std::to_string(lFree - 3) + " free\n");
        ASSERT_EQ(Disk({"delete", "d.xfd", "F.DAT"}).lStatus, 0);
        EXPECT_EQ(ReadWholeFile("d.xfd").size(), size_t(lSectors) * 128);
        EXPECT_EQ(Disk({"list", "d.xfd"}).sOut, std::to_string(lFree) + " FREE SECTORS\n");
    }
    // a size of neither form is refused as before
    WriteFile("odd.xfd", std::vector<uint8_t>(92160 - 128, 0));
    const ProgramRun run = Disk({"list", "odd.xfd"});
    EXPECT_EQ(run.lStatus, 1);
    EXPECT_NE(run.sErr.find("not an ATR or XFD image"), std::string::npos) << run.sErr;
}

TEST(KorvexDiskTest, RefusesNamesWithoutADosForm) {
    TempWorkDir dir;
    ASSERT_EQ(Disk({"create", "d.atr"}).lStatus, 0);
    const std::string sBefore = ReadWholeFile("d.atr");
    WriteFile("__.txt", {1});
    ProgramRun run = Disk({"add", "d.atr", "__.txt"});
    EXPECT_EQ(run.lStatus, 1);
    EXPECT_NE(run.sErr.find("--as"), std::string::npos) << run.sErr;
    EXPECT_EQ(Disk({"add", "d.atr", "--as", "../X", "__.txt"}).lStatus, 1);
    EXPECT_EQ(Disk({"add", "d.atr", "--as", "A*", "__.txt"}).lStatus, 1);
    EXPECT_EQ(Disk({"add", "d.atr", "--as", "MY_FILE", "__.txt"}).lStatus, 1)
        << "an image keeps DOS 2's names";
    EXPECT_EQ(Disk({"list", "d.atr", "lower"}).lStatus, 1);
    EXPECT_EQ(ReadWholeFile("d.atr"), sBefore);
    EXPECT_EQ(Disk({"frobnicate", "d.atr"}).lStatus, 2);
    EXPECT_EQ(Disk({}).lStatus, 2);
}

// A host name that is no DOS name is mapped to one, a number in place of
// the last character where the name is taken (on the image, or by an
// earlier file of the same add); each mapping is printed. A DOS name is
// itself and replaces its file as before; --as chooses.
TEST(KorvexDiskTest, LongHostNamesAreMapped) {
    TempWorkDir dir;
    ASSERT_EQ(Disk({"create", "d.atr"}).lStatus, 0);
    ASSERT_EQ(mkdir("a", 0755), 0);
    ASSERT_EQ(mkdir("b", 0755), 0);
    const struct {
        const char *pHost, *pDos;
    } aCases[] = {
        {"mandelbrot.xex", "MANDELBR.XEX"},
        {"a/mandelbrot.xex", "MANDELB1.XEX"},  // the same name, another folder
        {"MandelBrot2.xex", "MANDELB2.XEX"},
        {"mousedemo.xex", "MOUSEDEM.XEX"},
        {"my-game.data", "MYGAME.DAT"},
        {"b/my_game.dat", "MYGAME1.DAT"},
        {"1942.xex", "X1942.XEX"},
        {"archive.tar.gz", "ARCHIVET.GZ"},
        {".profile", "PROFILE"},
        {"caf\xc3\xa9.bas", "CAF.BAS"},
        {"atr8.tgi", "ATR8.TGI"},  // a DOS name: no mapping
    };
    std::vector<std::string> aAdd = {"add", "d.atr"};
    std::string sWant;
    for (const auto &c : aCases) {
        WriteFile(c.pHost, {uint8_t(aAdd.size())});
        aAdd.push_back(c.pHost);
        if (std::string(c.pHost) != "atr8.tgi")
            sWant += std::string(c.pHost) == "caf\xc3\xa9.bas"
                         ? "caf\\xc3\\xa9.bas -> CAF.BAS\n"
                         : std::string(c.pHost) + " -> " + c.pDos + "\n";
    }
    ProgramRun run = Disk(aAdd);
    ASSERT_EQ(run.lStatus, 0) << run.sErr;
    EXPECT_EQ(run.sOut, sWant);
    // each file under its name, with its own byte
    ASSERT_EQ(mkdir("out", 0755), 0);
    for (size_t i = 0; i < std::size(aCases); i++) {
        run = Disk({"extract", "d.atr", aCases[i].pDos, "--to", "out"});
        ASSERT_EQ(run.lStatus, 0) << aCases[i].pDos << run.sErr;
        std::string sHost = aCases[i].pDos;
        for (char &ch : sHost) ch = char(tolower(ch));
        EXPECT_EQ(ReadWholeFile("out/" + sHost), std::string(1, char(i + 2))) << aCases[i].pDos;
    }
    // once more: MANDELBR.XEX is on the image now, so the next number
    run = Disk({"add", "d.atr", "mandelbrot.xex"});
    EXPECT_EQ(run.sOut, "mandelbrot.xex -> MANDELB3.XEX\n") << run.sErr;
    // a DOS name replaces its file, unmapped; --as wins over the mapping
    WriteFile("atr8.tgi", Series(3, 31, 7));
    run = Disk({"add", "d.atr", "atr8.tgi"});
    EXPECT_EQ(run.lStatus, 0) << run.sErr;
    EXPECT_EQ(run.sOut, "");
    run = Disk({"add", "d.atr", "mousedemo.xex", "--as", "MOUSE.COM"});
    EXPECT_EQ(run.lStatus, 0) << run.sErr;
    EXPECT_EQ(run.sOut, "");
    run = Disk({"list", "d.atr", "M*.*"});
    EXPECT_EQ(run.sOut.find("MOUSEDE1"), std::string::npos) << run.sOut;
    EXPECT_NE(run.sOut.find("  MOUSE   COM 001\n"), std::string::npos) << run.sOut;
    run = Disk({"extract", "d.atr", "ATR8.TGI", "--to", "out"});
    EXPECT_EQ(ReadWholeFile("out/atr8.tgi"), Text(Series(3, 31, 7)));
}

// extract --to makes a missing folder (one level); a file in its place,
// or a missing parent, is refused.
TEST(KorvexDiskTest, ExtractToMakesTheFolder) {
    TempWorkDir dir;
    ASSERT_EQ(Disk({"create", "d.atr"}).lStatus, 0);
    WriteFile("game.xex", Series(10, 31, 3));
    ASSERT_EQ(Disk({"add", "d.atr", "game.xex"}).lStatus, 0);
    ProgramRun run = Disk({"extract", "d.atr", "--to", "new"});
    EXPECT_EQ(run.lStatus, 0) << run.sErr;
    EXPECT_EQ(ReadWholeFile("new/game.xex"), Text(Series(10, 31, 3)));
    run = Disk({"extract", "d.atr", "--to", "new"});
    EXPECT_EQ(run.lStatus, 0) << "an existing folder is used: " << run.sErr;
    WriteFile("plain", {1});
    run = Disk({"extract", "d.atr", "--to", "plain"});
    EXPECT_EQ(run.lStatus, 1);
    EXPECT_NE(run.sErr.find("not a folder"), std::string::npos) << run.sErr;
    EXPECT_EQ(ReadWholeFile("plain"), std::string(1, char(1)));
    EXPECT_EQ(Disk({"extract", "d.atr", "--to", "no/such"}).lStatus, 1);
    struct stat st;
    EXPECT_NE(stat("no", &st), 0);
}

// Damage of each kind the issue names: the VTOC against the chains, a loop,
// an entry past the image. Writes are refused untouched; reads warn.
TEST(KorvexDiskTest, RefusesToWriteDamagedImages) {
    TempWorkDir dir;
    ASSERT_EQ(Disk({"create", "good.atr"}).lStatus, 0);
    WriteFile("f.dat", Series(400, 31, 3));
    ASSERT_EQ(Disk({"add", "good.atr", "f.dat"}).lStatus, 0);
    const std::string sGood = ReadWholeFile("good.atr");
    // f.dat: sectors 4, 5, 6, 7 of a blank disk
    struct Case {
        const char *pWhat;
        void (*fnDamage)(std::string &, char *(*)(std::string &, uint32_t));
    };
    const Case aCases[] = {
        {"VTOC marks a file sector free",
         [](std::string &s, char *(*fn)(std::string &, uint32_t)) {
             fn(s, 360)[10] |= 0x08;  // sector 4
             fn(s, 360)[3]++;
         }},
        {"loop", [](std::string &s, char *(*fn)(std::string &, uint32_t)) { fn(s, 5)[126] = 4; }},
        {"entry past the image",
         [](std::string &s, char *(*fn)(std::string &, uint32_t)) {
             fn(s, 361)[3] = char(0xD0);
             fn(s, 361)[4] = 0x07;
         }},
        {"VTOC takes a free sector, its count adjusted (leaked)",
         [](std::string &s, char *(*fn)(std::string &, uint32_t)) {
             fn(s, 360)[10 + 100 / 8] &= char(~0x08);  // sector 100
             fn(s, 360)[3]--;
         }},
        {"flags $FF leave the file's sectors allocated",
         [](std::string &s, char *(*fn)(std::string &, uint32_t)) { fn(s, 361)[0] = char(0xFF); }},
    };
    for (const Case &c : aCases) {
        std::string s = sGood;
        c.fnDamage(
            s, +[](std::string &t, uint32_t n) { return &t[16 + (n - 1) * 128]; });
        WriteFile("bad.atr", std::vector<uint8_t>(s.begin(), s.end()));
        for (const std::vector<std::string> &aArgs :
             {std::vector<std::string>{"add", "bad.atr", "f.dat", "--as", "NEW"},
              std::vector<std::string>{"delete", "bad.atr", "F.DAT"}}) {
            const ProgramRun run = Disk(aArgs);
            EXPECT_EQ(run.lStatus, 1) << c.pWhat;
            EXPECT_NE(run.sErr.find("damaged, not written"), std::string::npos) << run.sErr;
            EXPECT_EQ(ReadWholeFile("bad.atr"), s) << c.pWhat;
        }
        EXPECT_EQ(Disk({"check", "bad.atr"}).lStatus, 1) << c.pWhat;
        const ProgramRun list = Disk({"list", "bad.atr"});
        EXPECT_EQ(list.lStatus, 0);
        EXPECT_NE(list.sErr.find("warning"), std::string::npos) << c.pWhat;
    }
    WriteFile("short.atr", std::vector<uint8_t>(sGood.begin(), sGood.begin() + 5000));
    EXPECT_EQ(Disk({"list", "short.atr"}).lStatus, 1);
}

// Names on the image are untrusted: list shows control bytes and bytes
// above $7E escaped, extract never makes a hidden host name or one with
// such bytes, '/', '*' or '?', prints each name it changed, and gives two
// entries that map alike two names.
TEST(KorvexDiskTest, UnsafeNamesAreEscapedAndMapped) {
    TempWorkDir dir;
    std::vector<uint8_t> aImage = Dos2_BlankImage(720);
    Dos2Image image;
    ASSERT_TRUE(Dos2_Attach(aImage.data(), aImage.size(), &image));
    const struct {
        const char aName[12];  // 8 + 3, as the entry holds it
        const char *pShown, *pHost;
    } aCases[] = {
        {"\x1b[2J    DAT", "\\x1b[2J.DAT", "_[2j.dat"},
        {"        DAT", ".DAT", "_dat"},
        {"..      DAT", "...DAT", "_..dat"},
        {"A*         ", "A*", "a_"},
        {"A/         ", "A/", "a_-2"},
        {"B?         ", "B?", "b_"},
        {"\x9bX      \x01  ", "\\x9bX.\\x01", "_x._"},
        {"A/B     ..\x7f", "A/B...\\x7f", "a_b..._"},
        {"GOOD    TXT", nullptr, "good.txt"},
    };
    for (const auto &c : aCases) {
        Dos2Name name;
        memcpy(name.aName, c.aName, 11);
        const uint8_t aData[] = {uint8_t(c.pHost[0])};
        ASSERT_EQ(Dos2_WriteFile(image, name, aData, 1), kDos2Ok) << c.pHost;
    }
    WriteFile("n.atr", aImage);
    ProgramRun run = Disk({"list", "n.atr"});
    EXPECT_EQ(run.lStatus, 0) << run.sErr;
    for (const char c : run.sOut)
        EXPECT_TRUE(c == '\n' || (uint8_t(c) >= 0x20 && uint8_t(c) <= 0x7E)) << int(uint8_t(c));
    EXPECT_NE(run.sOut.find("  \\x1b[2J    DAT 001\n"), std::string::npos) << run.sOut;

    ASSERT_EQ(mkdir("out", 0755), 0);
    run = Disk({"extract", "n.atr", "--to", "out"});
    EXPECT_EQ(run.lStatus, 0) << run.sErr;
    std::string sMapping;
    for (const auto &c : aCases) {
        EXPECT_EQ(ReadWholeFile(std::string("out/") + c.pHost), std::string(1, c.pHost[0]))
            << c.pHost;
        if (c.pShown) sMapping += std::string(c.pShown) + " -> " + c.pHost + "\n";
    }
    EXPECT_EQ(run.sOut, sMapping);
    std::vector<std::string> aMade;
    DIR *pDir = opendir("out");
    ASSERT_NE(pDir, nullptr);
    while (const dirent *p = readdir(pDir)) {
        if (strcmp(p->d_name, ".") != 0 && strcmp(p->d_name, "..") != 0) aMade.push_back(p->d_name);
    }
    closedir(pDir);
    EXPECT_EQ(aMade.size(), std::size(aCases)) << "nothing else was made";
}

TEST(KorvexDiskTest, WriteProtectedImageIsRefused) {
    TempWorkDir dir;
    ASSERT_EQ(Disk({"create", "d.atr"}).lStatus, 0);
    ASSERT_EQ(chmod("d.atr", 0444), 0);
    WriteFile("f.dat", {1, 2});
    const ProgramRun run = Disk({"add", "d.atr", "f.dat"});
    EXPECT_EQ(run.lStatus, 1);
    EXPECT_NE(run.sErr.find("write protected"), std::string::npos) << run.sErr;
    EXPECT_EQ(Disk({"list", "d.atr"}).sOut, "707 FREE SECTORS\n");
}

// An image that is a FIFO: every command refuses it at once, as korvex-run
// does, rather than wait in open for a writer that never comes.
TEST(KorvexDiskTest, AFifoImageIsRefusedAtOnce) {
    TempWorkDir dir;
    ASSERT_EQ(mkfifo("f.atr", 0644), 0);
    WriteFile("x.dat", {1, 2, 3});
    const std::vector<std::vector<std::string>> aCommands = {
        {"list", "f.atr"},    {"check", "f.atr"},           {"add", "f.atr", "x.dat"},
        {"extract", "f.atr"}, {"delete", "f.atr", "X.DAT"},
    };
    for (const std::vector<std::string> &aArgs : aCommands) {
        // The limit only guards against a hang; it measures nothing.
        const ProgramRun run =
            korvex_test::RunProgramHere(korvex_test::KorvexDiskPath(), aArgs, 10);
        EXPECT_EQ(run.lStatus, 1) << aArgs[0];
        EXPECT_NE(run.sErr.find("f.atr: is a FIFO"), std::string::npos) << aArgs[0] << run.sErr;
    }
}

// A FIFO named as a file to add: add refuses it at once (nothing waits in
// open or read for a writer) and leaves the image as it was.
TEST(KorvexDiskTest, AFifoToAddIsRefusedAtOnce) {
    TempWorkDir dir;
    ASSERT_EQ(Disk({"create", "d.atr"}).lStatus, 0);
    const std::string sBefore = ReadWholeFile("d.atr");
    ASSERT_EQ(mkfifo("x.dat", 0644), 0);
    // The limit only guards against a hang; it measures nothing.
    const ProgramRun run =
        korvex_test::RunProgramHere(korvex_test::KorvexDiskPath(), {"add", "d.atr", "x.dat"}, 10);
    EXPECT_EQ(run.lStatus, 1);
    EXPECT_EQ(run.sErr, "korvex-disk: x.dat: is a FIFO, not a regular file (nothing written)\n");
    EXPECT_EQ(ReadWholeFile("d.atr"), sBefore);
}

// An image named through a symbolic link: add writes the file the link
// names, and the link stays a link.
TEST(KorvexDiskTest, AnImageThroughALinkKeepsTheLink) {
    TempWorkDir dir;
    ASSERT_EQ(mkdir("real", 0755), 0);
    ASSERT_EQ(Disk({"create", "real/d.atr"}).lStatus, 0);
    ASSERT_EQ(symlink("real/d.atr", "link.atr"), 0);
    WriteFile("f.dat", Series(300, 31, 5));
    const ProgramRun run = Disk({"add", "link.atr", "f.dat"});
    ASSERT_EQ(run.lStatus, 0) << run.sErr;
    struct stat st;
    ASSERT_EQ(lstat("link.atr", &st), 0);
    EXPECT_TRUE(S_ISLNK(st.st_mode)) << "the link was replaced by a file";
    EXPECT_EQ(Disk({"list", "real/d.atr", "F.DAT"}).sOut, "  F       DAT 003\n704 FREE SECTORS\n");
}

}  // namespace

namespace {

// korvex-disk's outputs follow the same rule as korvex-run's: extract
// replaces a link's target whole (the link stays) and writes a FIFO in
// place; create never replaces a file, writes a new image into a FIFO and
// refuses a folder.
TEST(KorvexDiskTest, OutputsFollowTheOutputRule) {
    TempWorkDir dir;
    ASSERT_EQ(Disk({"create", "d.atr"}).lStatus, 0);
    WriteFile("one.dat", Series(300, 31, 1));
    WriteFile("two.dat", Series(200, 31, 2));
    ASSERT_EQ(Disk({"add", "d.atr", "one.dat", "two.dat"}).lStatus, 0);
    ASSERT_EQ(mkdir("out", 0755), 0);
    ASSERT_EQ(mkdir("kept", 0755), 0);
    WriteFile("kept/one.dat", {'o', 'l', 'd'});
    ASSERT_EQ(symlink("../kept/one.dat", "out/one.dat"), 0);
    {
        korvex_test::FifoReader reader("out/two.dat");
        const ProgramRun run = Disk({"extract", "d.atr", "--to", "out"});
        ASSERT_EQ(run.lStatus, 0) << run.sErr;
        EXPECT_EQ(reader.Finish(), Text(Series(200, 31, 2)));
    }
    struct stat st;
    ASSERT_EQ(lstat("out/one.dat", &st), 0);
    EXPECT_TRUE(S_ISLNK(st.st_mode)) << "the link stays a link";
    EXPECT_EQ(ReadWholeFile("kept/one.dat"), Text(Series(300, 31, 1)));
    ASSERT_EQ(lstat("out/two.dat", &st), 0);
    EXPECT_TRUE(S_ISFIFO(st.st_mode)) << "the FIFO stays a FIFO";

    {
        korvex_test::FifoReader reader("image.fifo");
        const ProgramRun run = Disk({"create", "image.fifo"});
        ASSERT_EQ(run.lStatus, 0) << run.sErr;
        ASSERT_EQ(Disk({"create", "blank.atr"}).lStatus, 0);
        EXPECT_EQ(reader.Finish(), ReadWholeFile("blank.atr"));
    }
    const ProgramRun folder = Disk({"create", "out"});
    EXPECT_EQ(folder.lStatus, 1);
    EXPECT_EQ(folder.sErr, "korvex-disk: out: a folder, not a file\n");
}

}  // namespace
