// The file the user starts: recognised by content and inserted (one line
// says what it is or what is wrong), and executables run through the boot
// disk's loader on the built-in system ROM: segments loaded in order, INIT
// called once right after its segment, RUN called last, chip registers
// written as the segment says, MEMLO above the loader.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <cstring>
#include <string>
#include <vector>

#include "chips/cartridge.h"
#include "devices/program_file.h"
#include "media/atr_image.h"
#include "support/disk_formats.h"
#include "support/machine_fixture.h"

namespace {

using korvex_test::MachineTest;
using korvex_test::WriteFile;

// Start() opens the machine and keeps what it printed. Insert() then hands a file to the machine
// already open, so the tests call Start() first. The file names are relative, so a test finds its
// files in the current folder.
class ProgramFileTest : public MachineTest {
protected:
    // The built-in system ROM (no ROM files) and no disk.
    void Start(const char *pPath = nullptr) {
        // The capture spans OpenMachine() alone, so the two strings hold just the start-up output.
        // gtest allows one capture per stream at a time, so each one must be fetched before the
        // next begins.
        testing::internal::CaptureStdout();
        testing::internal::CaptureStderr();
        OpenMachine(0, pPath);
        m_sOut = testing::internal::GetCapturedStdout();
        m_sErr = testing::internal::GetCapturedStderr();
    }
    // Looks at the byte before each frame and once more after the last, so a value already there
    // costs no frame and a program that never writes it ends in false after lFrames frames. A
    // value that comes and goes within one frame is missed.
    bool RunUntil(uint16_t usAddress, uint8_t cValue, int lFrames) {
        for (int i = 0; i < lFrames; i++) {
            if (Memory()[usAddress] == cValue) return true;
            RunFrames(1);
        }
        return Memory()[usAddress] == cValue;
    }
    AtariInsertResult Insert(const char *pPath, int lOptions, std::string *pLine) {
        return AtariInsertFile(Context(), pPath, lOptions, pLine);
    }

    std::string m_sOut, m_sErr;
};

// $3000 INIT: INC $0610, RTS. $3004 RUN: $0611 = $0610 (INIT ran before
// RUN), $0612 = $5A, RTS (back to the loader, which ends in DOSVEC).
const std::vector<uint8_t> m_aInitAndRun = {
    0xFF, 0xFF, 0x00, 0x30, 0x13, 0x30,        // $3000-$3013
    0xEE, 0x10, 0x06, 0x60,                    // INC $0610 / RTS
    0xAD, 0x10, 0x06, 0x8D, 0x11, 0x06,        // LDA $0610 / STA $0611
    0xA9, 0x5A, 0x8D, 0x12, 0x06, 0x60,        // LDA #$5A / STA $0612 / RTS
    0x00, 0x00, 0x00, 0x00,                    //
    0xE2, 0x02, 0xE3, 0x02, 0x00, 0x30,        // INITAD = $3000
    0x00, 0x31, 0x02, 0x31, 0x01, 0x02, 0x03,  // $3100-$3102: INIT not again
    0xFF, 0xFF, 0x00, 0xD2, 0x00, 0xD2, 0x77,  // AUDF1 = $77, after a marker
    0xE0, 0x02, 0xE1, 0x02, 0x04, 0x30,        // RUNAD = $3004
};

TEST_F(ProgramFileTest, ExecutableSegmentsInitAndRunOnTheBuiltInRom) {
    WriteFile("prog.xex", m_aInitAndRun);
    Start("prog.xex");
    // The segments that set INITAD and RUNAD count too: $3000, INITAD, $3100, $D200 and RUNAD make
    // five.
    EXPECT_NE(m_sOut.find("prog.xex: executable, 5 segments, 1 init call, run address $3004\n"),
              std::string::npos)
        << m_sOut << m_sErr;
    EXPECT_STREQ(AtariExecutablePath(Context()), "prog.xex");
    EXPECT_EQ(AtariExecutableFolder(Context()), ".");
    // $0612 is the last byte RUN stores, so once it reads $5A both $0610 and $0611 are settled. An
    // ASSERT, because the checks below mean nothing if the program never got that far.
    ASSERT_TRUE(RunUntil(0x0612, 0x5A, 300));
    uint8_t *m = Memory();
    // INC counts up from 0, so a second call, for instance after the $3100 segment, would leave 2
    // here.
    EXPECT_EQ(m[0x0610], 1) << "INIT called once";
    // RUN copied $0610 at its start; 0 here would mean that it ran before INIT.
    EXPECT_EQ(m[0x0611], 1) << "INIT before RUN";
    EXPECT_EQ(m[0x3100], 1);
    EXPECT_EQ(m[0x3102], 3);
    // On POKEY, $D200 is AUDF1 when written but POT0 when read, so the byte is looked up in the
    // shadow of writes and not in memory.
    EXPECT_EQ(WriteShadow()[0xD200], 0x77) << "the segment's byte went to the chip register";
    // MEMLO is a little-endian word at $02E7: $80 and $08 give $0880, the first address past the
    // range tested for DOSVEC below.
    EXPECT_EQ(m[0x02E7] | (m[0x02E8] << 8), 0x0880) << "MEMLO above the loader";
    const uint16_t usDosvec = uint16_t(m[0x0A] | (m[0x0B] << 8));
    // RUN's RTS goes on through DOSVEC, so a vector still between $0700 and $087F would lead back
    // into the loader's memory.
    EXPECT_TRUE(usDosvec < 0x0700 || usDosvec > 0x087F) << "DOSVEC given back: " << usDosvec;
}

// With no RUNAD segment the run address falls back to $4000, where the first segment begins. The
// code takes 2 + 3 bytes up to $4005 and then jumps to itself, so it never returns to the loader
// and $A5 stays in $0615 for RunUntil() to find.
TEST_F(ProgramFileTest, ExecutableWithoutRunAddressStartsAtItsFirstSegment) {
    WriteFile("loop.xex", {0xFF, 0xFF, 0x00, 0x40, 0x07, 0x40,  // $4000-$4007
                           0xA9, 0xA5, 0x8D, 0x15, 0x06,        // LDA #$A5 / STA $0615
                           0x4C, 0x05, 0x40});                  // JMP $4005
    Start("loop.xex");
    EXPECT_NE(m_sOut.find("run address $4000 (the first segment's start)"), std::string::npos)
        << m_sOut;
    EXPECT_TRUE(RunUntil(0x0615, 0xA5, 300));
}

// Cuts lBy bytes off the end of a copy. lBy must not exceed the size: the subtraction is unsigned
// and would wrap to a huge length.
std::vector<uint8_t> Shortened(std::vector<uint8_t> a, size_t lBy) {
    a.resize(a.size() - lBy);
    return a;
}

// Overwrites bytes in place and keeps the length, which the cases of exactly 8192 bytes depend on.
// lAt plus the size of aNew must stay within a, as std::copy checks no bounds. With 8192 bytes of
// $FF, lAt 2 and 00 20 FF 1F, the file starts FF FF 00 20 FF 1F: a marker, then $2000-$1FFF.
std::vector<uint8_t> Bytes(std::vector<uint8_t> a, size_t lAt, const std::vector<uint8_t> &aNew) {
    std::copy(aNew.begin(), aNew.end(), a.begin() + long(lAt));
    return a;
}

// What each kind of file is said to be, and that a refused one leaves the
// drive as it was.
struct KindCase {
    // Becomes part of the gtest test name, so it must be unique and made of letters and digits.
    const char *pName;
    std::vector<uint8_t> aFile;
    AtariInsertResult eResult;
    // Compared in full, and its start also steers the test: a line beginning with "cartridge,"
    // means that the drive must stay empty.
    const char *pLine;  // after "f: "
};

// A header with the given fields, right or wrong, and lData zero bytes.
std::vector<uint8_t> AtrWithHeader(uint32_t lSectorSize, uint32_t lParagraphs, size_t lData) {
    // An ATR paragraph is 16 bytes, so 8 of them match 128 data bytes. The bad sector size case is
    // therefore wrong in that one field alone.
    return korvex_atr::ImageWithHeader(lSectorSize, lParagraphs, lData);
}

// WithParamInterface adds just the parameter; TestWithParam would bring in a second testing::Test
// base beside the fixture's own.
class FileKindTest : public ProgramFileTest, public testing::WithParamInterface<KindCase> {};

TEST_P(FileKindTest, OneLineSaysWhatTheFileIs) {
    const KindCase &c = GetParam();
    // No path, so the drive starts out empty and whatever is found in it later came from Insert().
    Start();
    WriteFile("f", c.aFile);
    std::string sLine;
    EXPECT_EQ(Insert("f", 0, &sLine), c.eResult);
    EXPECT_EQ(sLine, std::string("f: ") + c.pLine);
    // rfind() with position 0 can match at the very start only, so this is a "starts with" test.
    // The refusal that mentions a cartridge image further along its line does not count.
    const bool bCartridge = std::string(c.pLine).rfind("cartridge,", 0) == 0;
    if (c.eResult == kInsertRefused || bCartridge) {
        EXPECT_EQ(Atari()->lDiskImageSize, 0u);
        EXPECT_EQ(Atari()->pDiskImage[0], 0);
    } else {
        // $96 is the first byte of the ATR signature. It is expected for XFD, DCM, PRO, ATX and
        // executables as well, so these reach the drive as an ATR image; the XFD files here are
        // all zeros and cannot have supplied the byte themselves.
        EXPECT_EQ(Atari()->pDiskImage[0], 0x96) << "the drive holds an ATR image";
    }
    // Comparing two truth values checks both directions: an accepted cartridge must have a bank at
    // $A000, and after any other file there must be none.
    EXPECT_EQ(Cartridge_BankA000(Context()) >= 0, bCartridge && c.eResult == kInsertDone);
}

// clang-format off
INSTANTIATE_TEST_SUITE_P(Kinds, FileKindTest, testing::Values(
    KindCase{"Atr", korvex_atr::Image({}, 720), kInsertDone,
             "ATR disk image, 720 sectors of 128 bytes"},
    KindCase{"AtrDoubleDensity", korvex_atr::Image({}, 720, 256), kInsertDone,
             "ATR disk image, 720 sectors of 256 bytes"},
    KindCase{"AtrShorterThanItsHeader", Shortened(korvex_atr::Image({}, 10), 128), kInsertDone,
             "ATR disk image, 10 sectors of 128 bytes (the last 128 bytes the header gives are "
             "missing)"},
    KindCase{"Xfd", std::vector<uint8_t>(92160, 0), kInsertDone,
             "XFD disk image, 720 sectors of 128 bytes"},
    KindCase{"XfdEnhanced", std::vector<uint8_t>(133120, 0), kInsertDone,
             "XFD disk image, 1040 sectors of 128 bytes"},
    KindCase{"Executable", {0xFF, 0xFF, 0x00, 0x20, 0x00, 0x20, 0x60}, kInsertDone,
             "executable, 1 segment, 0 init calls, run address $2000 (the first segment's start)"},
    KindCase{"AtrBadSectorSize", AtrWithHeader(100, 8, 128), kInsertRefused,
             "ATR header gives a sector size of 100 bytes (128, 256 or 512 expected)"},
    KindCase{"AtrNoImage", AtrWithHeader(128, 0, 128), kInsertRefused,
             "ATR header gives an image size of 0 bytes"},
    KindCase{"AtrHeaderCut", {0x96, 0x02, 0x08, 0x00, 0x80}, kInsertRefused,
             "ATR header cut short: 5 of 16 bytes"},
    KindCase{"ExecutableBroken", {0xFF, 0xFF, 0x00, 0x20, 0xFF, 0x1F, 0x00}, kInsertRefused,
             "segment 1 ($2000-$1FFF) ends before it starts"},
    KindCase{"Unknown", {'h', 'e', 'l', 'l', 'o'}, kInsertRefused,
             "is not a disk image (ATR, XFD, ATX, DCM, PRO), an executable or a cartridge image (5 bytes)"},
    KindCase{"Empty", {}, kInsertRefused, "is empty"},
    KindCase{"RawCartridge", std::vector<uint8_t>(16384, 0), kInsertDone,
             "cartridge, type 2 (standard 16 KB), a raw dump without a header"},
    // $FF $FF, then $2000-$1FFF: no executable, so a cartridge.
    KindCase{"RawCartridgeStartingLikeAnExecutable",
             Bytes(std::vector<uint8_t>(8192, 0xFF), 2, {0x00, 0x20, 0xFF, 0x1F}),
             kInsertDone, "cartridge, type 1 (standard 8 KB), a raw dump without a header"},
    // $FF $FF, then $2000-$3FF9: 8 186 bytes fill the 8 KiB.
    KindCase{"ExecutableOfACartridgeSize",
             Bytes(std::vector<uint8_t>(8192, 0xFF), 2, {0x00, 0x20, 0xF9, 0x3F}), kInsertDone,
             "executable, 1 segment, 0 init calls, run address $2000 (the first segment's start)"},
    KindCase{"CarCutShort", {'C', 'A', 'R', 'T', 0, 0}, kInsertRefused,
             "CAR header cut short: 6 of 16 bytes"},
    KindCase{"Dcm", korvex_test::DcmArchive(korvex_atr::Image({1, 2, 3}, 720)), kInsertDone,
             "DCM disk image, 720 sectors of 128 bytes (read-only)"},
    KindCase{"DcmBroken", {0xFA, 0x81, 0x01, 0x00, 0x30}, kInsertRefused,
             "DCM block of unknown type $30 at byte 5"},
    KindCase{"ProPlain", korvex_test::ProImage({}), kInsertDone,
             "PRO disk image, 40 tracks of 18 sectors of 128 bytes, no protection (read-only)"},
    KindCase{"ProPhantoms", korvex_test::ProImage({{{1}, 0xFF, {{2}}}}), kInsertDone,
             "PRO disk image, 40 tracks of 18 sectors of 128 bytes, its timing lost without -x "
             "(read-only)"},
    KindCase{"Atx", korvex_test::AtxImage(0, {{}}), kInsertDone,
             "ATX disk image, 40 tracks of 18 sectors of 128 bytes, its timing lost without -x "
             "(read-only)"}),
    [](const testing::TestParamInfo<KindCase> &info) { return std::string(info.param.pName); });
// clang-format on

TEST_F(ProgramFileTest, WhileRunningOnlyTheDriveTakesAFile) {
    Start();
    // 8192 zero bytes have the size of a raw 8 KB cartridge and no ATR signature. The name says
    // ATR, yet the content decides.
    WriteFile("D1.ATR", std::vector<uint8_t>(8192, 0));
    std::string sLine;
    EXPECT_EQ(Insert("D1.ATR", kInsertDriveOnly, &sLine), kInsertRefused);
    EXPECT_EQ(
        sLine,
        "D1.ATR: is a cartridge image: cartridges are put in at start-up, on the command line");
    EXPECT_EQ(Cartridge_BankA000(Context()), -1);
}

TEST_F(ProgramFileTest, MissingFileIsSilentOnlyWhenAsked) {
    Start();
    std::string sLine;
    // The option turns a missing file into a result of its own with no message; without it, the
    // same name is refused with a line.
    EXPECT_EQ(Insert("none.atr", kInsertMissingIsEmpty, &sLine), kInsertMissing);
    EXPECT_EQ(sLine, "");
    EXPECT_EQ(Insert("none.atr", 0, &sLine), kInsertRefused);
    EXPECT_EQ(sLine, "none.atr: not found");
}

// A folder is a disk of its files for D: (devices/disk_device.h); FIFOs and
// devices are refused.
TEST_F(ProgramFileTest, FoldersAreServedFifosAndDevicesRefusedWithoutWaiting) {
    Start();
    ASSERT_EQ(mkdir("folder", 0755), 0);
    ASSERT_EQ(mkfifo("fifo", 0644), 0);
    std::string sLine;
    EXPECT_EQ(Insert("folder", 0, &sLine), kInsertDone);
    EXPECT_EQ(sLine, "folder: a folder, served as D:");
    EXPECT_EQ(Insert("fifo", 0, &sLine), kInsertRefused);  // no writer: would block
    EXPECT_EQ(sLine, "fifo: is a FIFO, not a regular file");
    // Reading /dev/zero never reaches an end, so a check that came only after reading the whole
    // file would hang here.
    EXPECT_EQ(Insert("/dev/zero", 0, &sLine), kInsertRefused);
    EXPECT_EQ(sLine, "/dev/zero: is a device, not a regular file");
}

TEST_F(ProgramFileTest, UnreadableFileSaysWhy) {
    if (geteuid() == 0) GTEST_SKIP() << "root reads every file";
    // A well-formed image of one sector, so the permission is the only reason left to refuse it.
    // It has to be written before chmod() takes the access away.
    WriteFile("locked.atr", korvex_atr::Image({}, 1));
    ASSERT_EQ(chmod("locked.atr", 0), 0);
    Start();
    std::string sLine;
    EXPECT_EQ(Insert("locked.atr", 0, &sLine), kInsertRefused);
    EXPECT_EQ(sLine, "locked.atr: cannot be read: Permission denied");
}

TEST_F(ProgramFileTest, LongNamesAreCutInTheLine) {
    Start();
    // 100 + 1 + 20 + 4 = 125 characters, long enough to be cut in the message but still short
    // enough for a usual file system, so the lookup fails with "not found" and not over the
    // length.
    const std::string sName = std::string(100, 'a') + "\n" + std::string(20, 'b') + ".atr";
    std::string sLine;
    EXPECT_EQ(Insert(sName.c_str(), 0, &sLine), kInsertRefused);
    // The first 28 and the last 29 characters remain around the dots, 60 in all: the tail is 4 + 1
    // + 20 + 4. The newline turns into "?", which keeps the message on one line.
    EXPECT_EQ(sLine, std::string(28, 'a') + "..." + std::string(4, 'a') + "?" +
                         std::string(20, 'b') + ".atr: not found");
}

}  // namespace
