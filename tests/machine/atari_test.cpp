// Machine start-up: register table (both sides), memory map, ROM image
// loading and its failures, BASIC flag, drive-1 image size cap.
#include <fcntl.h>
#include <unistd.h>

#include <cstring>

#include <gmock/gmock.h>

#include "chips/gtia.h"
#include "chips/registers.h"
#include "media/atr_image.h"
#include "rom/builtin_rom.h"
#include "support/machine_fixture.h"

namespace {

using korvex_test::MachineTest;
using korvex_test::WriteFile;

class AtariOpenTest : public MachineTest {};

struct RegisterStart {
    uint16_t usAddress;
    uint8_t cWrite;  // pWriteShadow after AtariOpen
    uint8_t cRead;   // pMemory after AtariOpen
};

// The 65 chip registers and their start-up values. The addresses are written
// out here on purpose rather than taken from chips/registers.h: this table pins
// the register map itself to the hardware's addresses.
std::vector<RegisterStart> ExpectedRegisters() {
    std::vector<RegisterStart> a;
    for (uint16_t r = 0xD000; r <= 0xD00F; r++) a.push_back({r, 0x00, 0x00});  // collisions
    a.push_back({0xD010, 0x00, 0x01});                                         // TRIG0
    a.push_back({0xD011, 0x00, 0x01});                                         // TRIG1
    a.push_back({0xD012, 0x00, 0x01});                                         // TRIG2
    a.push_back({0xD013, 0x00, 0x00});                                         // TRIG3
    a.push_back({0xD014, 0x00, 0x01});                                         // PAL
    for (uint16_t r = 0xD015; r <= 0xD01A; r++) a.push_back({r, 0x00, 0x0F});  // colours
    for (uint16_t r = 0xD01B; r <= 0xD01E; r++) a.push_back({r, 0x00, 0xFF});
    a.push_back({0xD01F, 0x00, 0x07});  // CONSOL
    for (uint16_t r = 0xD200; r <= 0xD20F; r++)
        if (r != 0xD20C) a.push_back({r, 0x00, 0xFF});  // POKEY
    a.push_back({0xD300, 0xFF, 0xFF});                  // PORTA
    a.push_back({0xD301, 0xFD, 0xFD});                  // PORTB
    a.push_back({0xD302, 0x00, 0x3C});                  // PACTL
    a.push_back({0xD303, 0x00, 0x3C});                  // PBCTL
    for (uint16_t r = 0xD400; r <= 0xD40F; r++) {
        if (r == 0xD406 || r == 0xD408) continue;
        uint8_t cRead = (r == 0xD40B || r == 0xD40F) ? 0x00 : 0xFF;  // VCOUNT, NMIST
        a.push_back({r, 0x00, cRead});
    }
    return a;
}

TEST_F(AtariOpenTest, RegisterTableFillsBothSidesAndInstallsSixtyFiveHandlers) {
    Boot();
    std::vector<RegisterStart> aExpected = ExpectedRegisters();
    ASSERT_EQ(aExpected.size(), 65u);
    // $D020 has no register: whatever sits there is the ROM access of the I/O area.
    _6502_AccessFunction pRomAccess = Context()->pAccessTable[0xD020];
    EXPECT_EQ(Context()->pAccessTable[0xC000], pRomAccess);
    for (const RegisterStart &r : aExpected) {
        SCOPED_TRACE(testing::Message() << "register $" << std::hex << r.usAddress);
        EXPECT_EQ(WriteShadow()[r.usAddress], r.cWrite);
        EXPECT_EQ(Memory()[r.usAddress], r.cRead);
        EXPECT_NE(Context()->pAccessTable[r.usAddress], pRomAccess);
    }
    // The three holes of the table, and everything else in $D000-$D7FF, stay ROM.
    size_t lHandlers = 0;
    for (uint32_t a = 0xD000; a <= 0xD7FF; a++)
        if (Context()->pAccessTable[a] != pRomAccess) lHandlers++;
    EXPECT_EQ(lHandlers, 65u);
    EXPECT_EQ(Context()->pAccessTable[0xD20C], pRomAccess);
    EXPECT_EQ(Context()->pAccessTable[0xD406], pRomAccess);
    EXPECT_EQ(Context()->pAccessTable[0xD408], pRomAccess);
}

TEST_F(AtariOpenTest, StartUpStateAndClocks) {
    Boot();
    AtariState *p = Atari();
    EXPECT_EQ(p->llClock, 8u);
    EXPECT_EQ(Context()->llCycle, 8u + 7u);  // start value plus the reset entry
    EXPECT_EQ(p->llEventCycle, kNoEvent);
    for (uint64_t llSlot : {p->llDliCycle, p->llSerialOutputNeededCycle, p->llSerialOutputDoneCycle,
                            p->llSerialInputReadyCycle, p->llTimer1Cycle, p->llTimer2Cycle,
                            p->llTimer4Cycle, p->antic.llPlayerDmaCycle})
        EXPECT_EQ(llSlot, kNoEvent);
    EXPECT_EQ(p->gtia.pPlayfieldClass, nullptr) << "the default machine records no classes";
    EXPECT_EQ(p->lScanline, 0u);
    EXPECT_EQ(p->usDisplayListAddress, 0u);
    EXPECT_EQ(p->usScanAddress, 0u);
    EXPECT_EQ(Context()->usPC, korvex_test::kDefaultResetEntry);
    ASSERT_NE(p->pSurface, nullptr);
    EXPECT_EQ(p->pSurface->w, 456);
    EXPECT_EQ(p->pSurface->h, 312);
    EXPECT_EQ(p->pSurface->format->BitsPerPixel, 8);
    EXPECT_EQ(p->pSurface->pitch, 456);
}

TEST_F(AtariOpenTest, MemoryMapHoldsRomImagesAndZeroRam) {
    for (size_t i = 0; i < OsImage().size(); i++) OsImage()[i] = uint8_t(i * 7 + (i >> 8));
    for (size_t i = 0; i < BasicImage().size(); i++) BasicImage()[i] = uint8_t(i * 3 + 1);
    SetVectors(korvex_test::kDefaultNmiHandler, 0xC000, korvex_test::kDefaultIrqHandler);
    Boot();
    // RAM is zero apart from the three bytes the reset entry pushed.
    for (uint32_t a = 0; a < 0xA000; a++) {
        if (a >= 0x01FE && a <= 0x01FF) continue;
        if (a == 0x0100) continue;  // first push of the reset, cS = 0
        ASSERT_EQ(Memory()[a], 0) << "RAM at $" << std::hex << a;
    }
    EXPECT_EQ(memcmp(Memory() + 0xA000, BasicImage().data(), 8192), 0);
    EXPECT_EQ(memcmp(Memory() + 0xC000, OsImage().data(), 4096), 0);
    EXPECT_EQ(memcmp(Memory() + 0xD800, OsImage().data() + 6144, 10240), 0);
    EXPECT_EQ(memcmp(Atari()->pBasicRom, BasicImage().data(), 8192), 0);
    EXPECT_EQ(memcmp(Atari()->pOsRomC000, OsImage().data(), 4096), 0);
    EXPECT_EQ(memcmp(Atari()->pSelfTestRom, OsImage().data() + 4096, 2048), 0);
    EXPECT_EQ(memcmp(Atari()->pOsRomD800, OsImage().data() + 6144, 10240), 0);
    // The self-test part is not in memory: the I/O area is zero off the registers.
    std::vector<RegisterStart> aRegs = ExpectedRegisters();
    for (uint32_t a = 0xD000; a <= 0xD7FF; a++) {
        bool bRegister = false;
        for (const RegisterStart &r : aRegs) bRegister |= r.usAddress == a;
        if (bRegister) continue;
        ASSERT_EQ(Memory()[a], 0) << "I/O area at $" << std::hex << a;
    }
}

// A program that probes the memory map through the processor's own accesses.
TEST_F(AtariOpenTest, RomWritesAreDroppedAndUnhandledIoReadsZero) {
    BasicImage()[0] = 0x11;  // $A000
    std::vector<uint8_t> aCode = {
        0xA9, 0x55,        // LDA #$55
        0x8D, 0x00, 0xA0,  // STA $A000  (BASIC ROM)
        0x8D, 0x80, 0xC0,  // STA $C080  (OS ROM)
        0x8D, 0xFF, 0xFF,  // STA $FFFF  (OS ROM, last byte)
        0x8D, 0x20, 0xD0,  // STA $D020  (no register)
        0x8D, 0x06, 0xD4,  // STA $D406  (no register)
        0xAD, 0x20, 0xD0,  // LDA $D020
        0x8D, 0x00, 0x06,  // STA $0600
        0xAD, 0x06, 0xD4,  // LDA $D406
        0x8D, 0x01, 0x06,  // STA $0601
        0xAD, 0x0C, 0xD2,  // LDA $D20C
        0x8D, 0x02, 0x06,  // STA $0602
        0xEE, 0x80, 0xC0,  // INC $C080
    };
    uint16_t usEnd = uint16_t(0xC000 + aCode.size());
    aCode.insert(aCode.end(), {0x4C, uint8_t(usEnd), uint8_t(usEnd >> 8)});  // JMP *
    SetCode(0xC000, aCode);
    uint8_t cC080 = OsImage()[0x80];
    uint8_t cFFFF = OsImage()[0x3FFF];
    Boot();
    Memory()[0x0600] = Memory()[0x0601] = Memory()[0x0602] = 0xAA;
    RunCycles(400);
    ASSERT_EQ(Context()->usPC, usEnd) << "test program did not finish";
    EXPECT_EQ(Memory()[0xA000], 0x11);
    EXPECT_EQ(Memory()[0xC080], cC080);
    EXPECT_EQ(Memory()[0xFFFF], cFFFF);
    EXPECT_EQ(Memory()[0xD020], 0);
    EXPECT_EQ(Memory()[0xD406], 0);
    EXPECT_EQ(Memory()[0x0600], 0);
    EXPECT_EQ(Memory()[0x0601], 0);
    EXPECT_EQ(Memory()[0x0602], 0);
}

// Start-up read values as the processor sees them through the handlers.
TEST_F(AtariOpenTest, ProcessorReadsStartUpRegisterValues) {
    // clang-format off
    struct { uint16_t usRegister; uint8_t cExpected; const char *pName; } aReads[] = {
        {0xD302, 0x3C, "PACTL"}, {0xD303, 0x3C, "PBCTL"}, {0xD01F, 0x07, "CONSOL"},
        {0xD010, 0x01, "TRIG0"}, {0xD011, 0x01, "TRIG1"}, {0xD012, 0x01, "TRIG2"},
        {0xD013, 0x00, "TRIG3"}, {0xD016, 0x0F, "COLPF0"}, {0xD01A, 0x0F, "COLBK"},
        {0xD40B, 0x00, "VCOUNT"}, {0xD40F, 0x00, "NMIST"}, {0xD400, 0xFF, "DMACTL"},
        {0xD300, 0x00, "PORTA (direction)"}, {0xD301, 0x00, "PORTB (direction)"},
    };
    // clang-format on
    std::vector<uint8_t> aCode;
    uint16_t usStore = 0x0600;
    for (const auto &r : aReads) {
        aCode.insert(aCode.end(), {0xAD, uint8_t(r.usRegister), uint8_t(r.usRegister >> 8)});
        aCode.insert(aCode.end(), {0x8D, uint8_t(usStore), uint8_t(usStore >> 8)});
        usStore++;
    }
    uint16_t usEnd = uint16_t(0xC000 + aCode.size());
    aCode.insert(aCode.end(), {0x4C, uint8_t(usEnd), uint8_t(usEnd >> 8)});
    SetCode(0xC000, aCode);
    Boot();
    memset(Memory() + 0x0600, 0xAA, 16);
    RunCycles(600);
    ASSERT_EQ(Context()->usPC, usEnd);
    for (size_t i = 0; i < std::size(aReads); i++)
        EXPECT_EQ(Memory()[0x0600 + i], aReads[i].cExpected) << aReads[i].pName;
    EXPECT_EQ(WriteShadow()[0xD400], 0x00) << "DMACTL write side";
}

TEST_F(AtariOpenTest, BasicFlagOnlyChangesTheConsolDecisionByte) {
    Boot(0);
    EXPECT_EQ(Atari()->gtia.cConsolHack, 3);
    std::vector<uint8_t> aWithout(Memory(), Memory() + 0x10000);
    Boot(1);
    EXPECT_EQ(Atari()->gtia.cConsolHack, 7);
    std::vector<uint8_t> aWith(Memory(), Memory() + 0x10000);
    EXPECT_EQ(aWithout, aWith) << "BASIC is mapped whatever the flag";
    EXPECT_EQ(memcmp(Memory() + 0xA000, BasicImage().data(), 8192), 0);
    Boot(2);  // other bits are ignored
    EXPECT_EQ(Atari()->gtia.cConsolHack, 3);
    Boot(3);
    EXPECT_EQ(Atari()->gtia.cConsolHack, 7);
}

TEST_F(AtariOpenTest, LongerRomFilesUseTheirFirstBytes) {
    std::vector<uint8_t> aOs(20000), aBasic(9000);
    for (size_t i = 0; i < aOs.size(); i++) aOs[i] = uint8_t(i ^ (i >> 8));
    for (size_t i = 0; i < aBasic.size(); i++) aBasic[i] = uint8_t(i * 5);
    WriteFile("ATARIXL.ROM", aOs);
    WriteFile("ATARIBAS.ROM", aBasic);
    OpenMachine();
    EXPECT_EQ(memcmp(Memory() + 0xC000, aOs.data(), 4096), 0);
    EXPECT_EQ(memcmp(Memory() + 0xD800, aOs.data() + 6144, 10240), 0);
    EXPECT_EQ(memcmp(Memory() + 0xA000, aBasic.data(), 8192), 0);
    EXPECT_EQ(memcmp(Atari()->pSelfTestRom, aOs.data() + 4096, 2048), 0);
}

// A missing or short image is replaced: the OS image by the built-in system
// ROM, BASIC by an empty cartridge slot ($FF bytes); one line on standard
// output says which file was not usable.
struct RomFailure {
    const char *pName;
    size_t lOsBytes;     // size of ATARIXL.ROM, SIZE_MAX: no file
    size_t lBasicBytes;  // size of ATARIBAS.ROM, SIZE_MAX: no file
    const char *pMessage;
};
void PrintTo(const RomFailure &f, std::ostream *pOut) { *pOut << f.pName; }

class RomFailureTest : public MachineTest, public testing::WithParamInterface<RomFailure> {};

TEST_P(RomFailureTest, PrintsOneLineAndUsesTheReplacement) {
    const RomFailure &f = GetParam();
    if (f.lOsBytes != SIZE_MAX) WriteFile("ATARIXL.ROM", std::vector<uint8_t>(f.lOsBytes, 0xEA));
    if (f.lBasicBytes != SIZE_MAX)
        WriteFile("ATARIBAS.ROM", std::vector<uint8_t>(f.lBasicBytes, 0xEA));
    testing::internal::CaptureStdout();
    OpenMachine();
    EXPECT_THAT(testing::internal::GetCapturedStdout(), testing::MatchesRegex(f.pMessage));
    const bool bOsReplaced = f.lOsBytes == SIZE_MAX || f.lOsBytes < 16384;
    const uint8_t *pOs = AtariBuiltinOsRom();
    if (bOsReplaced) {
        EXPECT_EQ(memcmp(Memory() + 0xC000, pOs, 4096), 0);
        EXPECT_EQ(memcmp(Atari()->pSelfTestRom, pOs + 4096, 2048), 0);
        EXPECT_EQ(memcmp(Memory() + 0xD800, pOs + 6144, 10240), 0);
    } else {
        EXPECT_EQ(Memory()[0xC000], 0xEA);
    }
    const bool bBasicReplaced = f.lBasicBytes == SIZE_MAX || f.lBasicBytes < 8192;
    for (uint32_t a = 0xA000; a < 0xC000; a++)
        ASSERT_EQ(Memory()[a], bBasicReplaced ? 0xFF : 0xEA) << a;
}

INSTANTIATE_TEST_SUITE_P(
    Files, RomFailureTest,
    testing::Values(RomFailure{"OsMissing", SIZE_MAX, 8192,
                               "ROM image ATARIXL\\.ROM: not found; "
                               "using the built-in system ROM instead\n"},
                    RomFailure{"OsShort", 16383, 8192,
                               "ROM image ATARIXL\\.ROM: 16383 bytes found, 16384 bytes expected; "
                               "using the built-in system ROM instead\n"},
                    RomFailure{"BasicMissing", 16384, SIZE_MAX,
                               "ROM image ATARIBAS\\.ROM: not found; the "
                               "BASIC area is left as an empty cartridge slot\n"},
                    RomFailure{"BasicShort", 16384, 100,
                               "ROM image ATARIBAS\\.ROM: 100 bytes found, 8192 bytes expected; "
                               "the BASIC area is left as an empty cartridge slot\n"},
                    RomFailure{"OsLonger", 16400, 8192,
                               "ROM image ATARIXL\\.ROM: 16400 bytes, 16 extra bytes after the "
                               "first 16384 ignored\n"},
                    RomFailure{"BasicLonger", 16384, 8193,
                               "ROM image ATARIBAS\\.ROM: 8193 bytes, 1 extra byte after the "
                               "first 8192 ignored\n"},
                    RomFailure{"BasicEmpty", 16384, 0,
                               "ROM image ATARIBAS\\.ROM: 0 bytes found, 8192 bytes expected; the "
                               "BASIC area is left as an empty cartridge slot\n"}),
    [](const testing::TestParamInfo<RomFailure> &c) { return std::string(c.param.pName); });

// With BASIC asked for, a missing or short BASIC image gives the built-in
// BASIC instead: 16 KiB at $8000-$BFFF, its cartridge header at $BFFA.
TEST_F(AtariOpenTest, BuiltinBasicReplacesAMissingImageWhenBasicIsOn) {
    for (size_t lBytes : {size_t(0), size_t(8191)}) {
        WriteFile("ATARIXL.ROM", std::vector<uint8_t>(16384, 0xEA));
        if (lBytes)
            WriteFile("ATARIBAS.ROM", std::vector<uint8_t>(lBytes, 0xEA));
        else
            unlink("ATARIBAS.ROM");
        testing::internal::CaptureStdout();
        OpenMachine(1);
        EXPECT_EQ(testing::internal::GetCapturedStdout(),
                  "ROM image ATARIBAS.ROM: " +
                      (lBytes ? std::to_string(lBytes) + " bytes found, 8192 bytes expected"
                              : std::string("not found")) +
                      "; using the built-in BASIC instead\n");
        // bank 0 of the two at $A000; $8000-$9FFF stays RAM
        EXPECT_EQ(memcmp(Memory() + 0xA000, AtariBuiltinBasicRom(), 8192), 0);
        EXPECT_EQ(Memory()[0xBFFC], 0x00);  // a cartridge is present
        // ROM: a write is dropped; RAM below it keeps one
        const uint8_t c = Memory()[0xA000];
        Poke(0x0600, {0xA9, uint8_t(~c), 0x8D, 0x00, 0xA0, 0x8D, 0xFF, 0x9F, 0x4C, 0x08, 0x06});
        Context()->usPC = 0x0600;
        RunCycles(30);
        EXPECT_EQ(Memory()[0xA000], c);
        EXPECT_EQ(Memory()[0x9FFF], uint8_t(~c));
    }
}

TEST_F(AtariOpenTest, DiskImageOverSixteenMebibytesIsRefused) {
    // A sparse 20 MiB file with a valid header and markers at the last byte
    // the buffer could hold and beyond: nothing of it is read.
    int fd = open("big.atr", O_CREAT | O_WRONLY | O_TRUNC, 0644);
    ASSERT_GE(fd, 0);
    ASSERT_EQ(ftruncate(fd, 20 * 1024 * 1024), 0);
    const std::vector<uint8_t> aHeader = korvex_atr::Image({}, 720);
    ASSERT_EQ(pwrite(fd, aHeader.data(), 16, 0), 16);
    const uint8_t cLast = 0x5A, cBeyond = 0xC3;
    ASSERT_EQ(pwrite(fd, &cLast, 1, kDiskImageBytes - 1), 1);
    ASSERT_EQ(pwrite(fd, &cBeyond, 1, kDiskImageBytes), 1);
    close(fd);
    testing::internal::CaptureStderr();
    Boot(0, "big.atr");
    EXPECT_EQ(testing::internal::GetCapturedStderr(),
              "big.atr: is 20971520 bytes, over the limit of 16777216 bytes\n");
    EXPECT_EQ(Atari()->lDiskImageSize, 0u);
    EXPECT_EQ(Atari()->pDiskImage[0], 0);
    EXPECT_EQ(Atari()->pDiskImage[kDiskImageBytes - 1], 0);
}

TEST_F(AtariOpenTest, SmallDiskImageIsReadAndTheRestIsZero) {
    std::vector<uint8_t> aSectors(7 * 128);
    for (size_t i = 0; i < aSectors.size(); i++) aSectors[i] = uint8_t(i + 1);
    const std::vector<uint8_t> aDisk = korvex_atr::Image(aSectors, 7);
    WriteFile("d1.atr", aDisk);
    testing::internal::CaptureStdout();
    Boot(0, "d1.atr");
    EXPECT_EQ(testing::internal::GetCapturedStdout(),
              "d1.atr: ATR disk image, 7 sectors of 128 bytes\n");
    EXPECT_EQ(Atari()->lDiskImageSize, 912u);
    EXPECT_EQ(memcmp(Atari()->pDiskImage, aDisk.data(), 912), 0);
    for (uint32_t i = 912; i < 70000; i++) ASSERT_EQ(Atari()->pDiskImage[i], 0) << i;
    EXPECT_EQ(Atari()->pDiskImage[kDiskImageBytes - 1], 0);
}

TEST_F(AtariOpenTest, NoDiskPathOrMissingFileGivesAnEmptyDrive) {
    Boot(0, nullptr);
    EXPECT_EQ(Atari()->lDiskImageSize, 0u);
    ASSERT_NE(Atari()->pDiskImage, nullptr);
    EXPECT_EQ(Atari()->pDiskImage[0], 0);
    Boot(0, "no-such-file.atr");
    EXPECT_EQ(Atari()->lDiskImageSize, 0u);
    EXPECT_EQ(Atari()->pDiskImage[0], 0);
}

// The full machine's chips repeat over their pages (GTIA every 32 bytes,
// POKEY and ANTIC every 16): a write through a mirror reaches the register,
// a read there reads it; addresses without a read register read what the
// chip leaves there. The default machine's pages have their registers only.
TEST_F(AtariOpenTest, TheFullMachinesChipsRepeatOverTheirPages) {
    struct Mirror {
        uint16_t usMirror, usRegister;
    };
    const Mirror aMirrors[] = {
        {0xD03A, kCOLBK}, {0xD0FB, kPRIOR},  {0xD0E1, kHPOSP1}, {0xD218, kAUDCTL},
        {0xD2F0, kAUDF1}, {0xD4F5, kVSCROL}, {0xD419, kCHBASE}, {0xD4EE, kNMIEN},
    };
    struct Unread {
        uint16_t usAddress;
        uint8_t cRead;
    };
    const Unread aUnread[] = {
        {0xD015, 0x0F}, {0xD01B, 0x0F}, {0xD0BD, 0x0F}, {0xD20C, 0xFF},
        {0xD2EC, 0xFF}, {0xD406, 0xFF}, {0xD408, 0xFF}, {0xD4F8, 0xFF},
    };
    testing::internal::CaptureStdout();
    Boot(kAtariFlagFullMachine);
    testing::internal::GetCapturedStdout();
    for (const Mirror &m : aMirrors) {
        SCOPED_TRACE(m.usMirror);
        Write(m.usMirror, 0x0C);
        EXPECT_EQ(WriteShadow()[m.usRegister], 0x0C);
        EXPECT_EQ(Read(m.usMirror), Read(m.usRegister));
    }
    for (const Unread &u : aUnread) EXPECT_EQ(Read(u.usAddress), u.cRead) << u.usAddress;
    Memory()[kVCOUNT] = 77;
    EXPECT_EQ(Read(0xD47B), 77) << "VCOUNT's mirror";

    Boot();
    for (const Mirror &m : aMirrors) {
        EXPECT_EQ(_6502_AccessKind(Context(), m.usMirror), k6502AccessRom) << m.usMirror;
    }
}

}  // namespace
