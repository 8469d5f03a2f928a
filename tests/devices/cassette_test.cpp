// The cassette recorder: a tape's bytes reaching a program through SERIN at
// the tape's rate while the motor runs, and the built-in ROM's C: with
// BASIC reading and writing tapes.
#include <gtest/gtest.h>

#include <algorithm>
#include <iterator>
#include <string>
#include <vector>

#include "chips/registers.h"
#include "devices/cassette.h"
#include "media/cas_file.h"
#include "support/builtin_rom_fixture.h"
#include "support/cas_image.h"
#include "support/machine_fixture.h"
#include "support/run_program.h"

namespace {

constexpr uint16_t kCountAddress = 0x0600;  // serial-input interrupts taken
constexpr uint16_t kBytesAddress = 0x0610;  // the bytes they read

class CassetteTimingTest : public korvex_test::MachineTest {
protected:
    // The program: motor on (PACTL $34), the serial-input interrupt enabled,
    // then a loop; the handler stores SERIN at kBytesAddress + count.
    void StartWithTape(const CasTape &tape) {
        SetCode(0xC000, {0xA9, 0x34, 0x8D, 0x02, 0xD3,  // LDA #$34, STA PACTL
                         0xA9, 0x20, 0x8D, 0x0E, 0xD2,  // LDA #$20, STA IRQEN
                         0x58,                          // CLI
                         0x4C, 0x0B, 0xC0});            // JMP *
        SetCode(0xC100, {0x48,                          // PHA
                         0xAD, 0x0D, 0xD2,              // LDA SERIN
                         0xAE, 0x00, 0x06,              // LDX count
                         0x9D, 0x10, 0x06,              // STA bytes,X
                         0xEE, 0x00, 0x06,              // INC count
                         0xA9, 0x00, 0x8D, 0x0E, 0xD2,  // IRQEN 0 then $20
                         0xA9, 0x20, 0x8D, 0x0E, 0xD2,  //
                         0x68, 0x40});                  // PLA, RTI
        SetVectors(kDefaultNmiHandler, 0xC000, 0xC100);
        korvex_test::WriteFile("tape.cas", Cas_Write(tape));
        Boot(kAtariFlagFullMachine);
        std::string sError;
        ASSERT_TRUE(Cassette_Insert(Context(), "tape.cas", &sError)) << sError;
        RunFrames(1);  // the motor is seen at the end of the frame
    }
    static constexpr uint16_t kDefaultNmiHandler = korvex_test::kDefaultNmiHandler;
};

// One record of 60 bytes (i * 3) with no gap before it.
CasTape SixtyBytes(uint16_t usBaud) {
    CasTape tape;
    CasRecord record{usBaud, 0, {}};
    for (int i = 0; i < 60; i++) record.aBytes.push_back(uint8_t(i * 3));
    tape.aRecords.push_back(record);
    return tape;
}

TEST_F(CassetteTimingTest, BytesComeAtTheTapesRateAndWaitWhileTheMotorStops) {
    // A PAL frame is 35 568 cycles; at 600 baud a byte (10 bits) takes
    // 1 778 400 / 60 = 29 640 cycles: 1.2 bytes a frame, 8 in 7 frames;
    // 1200 baud 2.4 a frame, 16 in 7 frames.
    const struct {
        uint16_t usBaud;
        uint8_t cBytesIn7Frames;
    } aCases[] = {{600, 8}, {1200, 16}};
    for (const auto &c : aCases) {
        StartWithTape(SixtyBytes(c.usBaud));
        RunFrames(7);
        EXPECT_EQ(Peek(kCountAddress), c.cBytesIn7Frames) << c.usBaud << " baud";
        for (uint8_t i = 0; i < Peek(kCountAddress); i++)
            ASSERT_EQ(Peek(uint16_t(kBytesAddress + i)), uint8_t(i * 3)) << i;

        // Motor off (seen within a frame): nothing comes; on again: the tape
        // goes on where it was.
        Write(kPACTL, 0x3C);
        RunFrames(1);
        const uint8_t cBefore = Peek(kCountAddress);
        RunFrames(10);
        EXPECT_EQ(Peek(kCountAddress), cBefore) << c.usBaud << " baud, motor stopped";
        Write(kPACTL, 0x34);
        RunFrames(1 + 7);
        EXPECT_GE(Peek(kCountAddress), cBefore + c.cBytesIn7Frames) << c.usBaud << " baud";
        for (uint8_t i = 0; i < Peek(kCountAddress); i++)
            ASSERT_EQ(Peek(uint16_t(kBytesAddress + i)), uint8_t(i * 3)) << i;
    }
}

TEST_F(CassetteTimingTest, SkstatShowsTheLineBitByBit) {
    // 600 baud: 2 964 cycles a bit. The byte $01 after no gap: the start
    // bit (0), data bit 0 (1), data bit 1 (0) ... the stop bit (1).
    CasTape tape;
    tape.aRecords.push_back(CasRecord{600, 0, {0x01}});
    StartWithTape(tape);
    const struct {
        uint64_t llCycle;  // from the motor's start
        bool bMark;
    } aSamples[] = {{1000, false}, {4446, true}, {7410, false}, {28158, true}, {40000, true}};
    const uint64_t llStart = Atari()->llClock;
    for (const auto &sample : aSamples) {
        while (Atari()->llClock < llStart + sample.llCycle) RunCycles(1);  // a step each
        EXPECT_EQ((Read(kSKSTAT) & 0x10) != 0, sample.bMark) << "cycle " << sample.llCycle;
    }
}

class CassetteBasicTest : public korvex_test::BuiltinRomTest {
protected:
    void StartBasicWithTape(const std::vector<uint8_t> &aCas) {
        if (!aCas.empty()) korvex_test::WriteFile("tape.cas", aCas);
        Start(kAtariFlagBasic | kAtariFlagFullMachine);
        std::string sError;
        ASSERT_TRUE(Cassette_Insert(Context(), "tape.cas", &sError)) << sError;
        ASSERT_GE(RunUntilScreenHas("READY", 300), 0);
    }
    // Types a line and waits (at most lFrames) for the READY after it.
    void Enter(const std::string &sLine, int lFrames) {
        const size_t lReadies = Readies();
        Type(sLine + "\n");
        RunUntil([&] { return Readies() > lReadies; }, lFrames);
    }
    size_t Readies() const {
        size_t n = 0;
        for (const std::string &s : ScreenLines()) n += s.find("READY") != std::string::npos;
        return n;
    }
};

TEST_F(CassetteBasicTest, BasicReadsATapeThroughCRecordByRecordToItsEnd) {
    // 300 bytes: two full records, a partial one of 44, the end record.
    std::vector<uint8_t> aFile(300);
    uint32_t lSum = 0;
    for (size_t i = 0; i < aFile.size(); i++) {
        aFile[i] = uint8_t(i * 7 + 1);
        lSum += aFile[i];
    }
    StartBasicWithTape(korvex_test::CasImage(aFile));
    Enter("9 ? N;\" \";S;\" \";PEEK(195):END", 60);
    Enter("TRAP 9:OPEN #1,4,0,\"C:\":S=0:N=0", 60);
    Enter("TRAP 9:FOR I=1 TO 301:GET #1,A:S=S+A:N=N+1:NEXT I", 3000);
    EXPECT_TRUE(ScreenHas("300 " + std::to_string(lSum) + " 136")) << ScreenText();
}

TEST_F(CassetteBasicTest, CsaveThenCloadBringsTheProgramBack) {
    StartBasicWithTape({});  // no file yet: a blank tape
    Enter("10 PRINT \"TAPE\";6*7", 60);
    Enter("20 REM " + std::string(200, 'X'), 120);  // two records and a partial one
    Enter("CSAVE", 3000);
    Cassette_Rewind(Context());
    Enter("NEW", 60);
    Enter("CLOAD", 3000);
    Enter("RUN", 120);
    EXPECT_TRUE(ScreenHas("TAPE42")) << ScreenText();

    // The file holds the tape as C: wrote it: full records, a partial one,
    // the end record, each with its checksum.
    ASSERT_TRUE(Cassette_Flush(Context()));
    const std::vector<uint8_t> aFile = korvex_test::ReadFileBytes("tape.cas");
    CasTape tape;
    std::string sError;
    ASSERT_TRUE(Cas_Parse(aFile.data(), aFile.size(), &tape, &sError)) << sError;
    ASSERT_GE(tape.aRecords.size(), 3u);
    for (size_t i = 0; i < tape.aRecords.size(); i++) {
        const std::vector<uint8_t> &a = tape.aRecords[i].aBytes;
        ASSERT_EQ(a.size(), 132u) << i;
        const uint8_t cControl = i + 1 == tape.aRecords.size()   ? 0xFE
                                 : i + 2 == tape.aRecords.size() ? 0xFA
                                                                 : 0xFC;
        EXPECT_EQ(a[2], cControl) << i;
        EXPECT_EQ(a[131], Cas_Checksum(a.data(), 131)) << i;
    }
}

TEST_F(CassetteBasicTest, NoTapeMovingMeansATimeOutNotAHang) {
    StartBasicWithTape({});
    Enter("9 ? PEEK(195):END", 60);
    Enter("TRAP 9:OPEN #1,4,0,\"C:\":GET #1,A", 4000);
    EXPECT_TRUE(ScreenHas("138")) << ScreenText();
}

}  // namespace
