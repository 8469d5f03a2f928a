// Cassette images: Cas_Parse on CAS files, Cas_Write back, each fault with
// its line.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "media/cas_file.h"
#include "support/cas_image.h"

namespace {

// Lays out a chunk as a four-character type, the data length, an auxiliary word and the data, both
// numbers low byte first. The auxiliary word is the gap in milliseconds for "data" and the rate
// for "baud"; a gap of 20000 is stored as 0x20 0x4E. The data must stay under 64 KiB to fit the
// length field.
std::vector<uint8_t> Chunk(const char *pType, uint16_t usAux, std::vector<uint8_t> aData = {}) {
    std::vector<uint8_t> a(pType, pType + 4);
    a.push_back(uint8_t(aData.size()));
    a.push_back(uint8_t(aData.size() >> 8));
    a.push_back(uint8_t(usAux));
    a.push_back(uint8_t(usAux >> 8));
    a.insert(a.end(), aData.begin(), aData.end());
    return a;
}

std::vector<uint8_t> Join(std::initializer_list<std::vector<uint8_t>> parts) {
    std::vector<uint8_t> a;
    for (const auto &part : parts) a.insert(a.end(), part.begin(), part.end());
    return a;
}

TEST(CasFile, ReadsRatesGapsAndRecordsAndSkipsUnknownChunks) {
    const std::vector<uint8_t> aFile =
        Join({Chunk("FUJI", 0, {'t', 'a', 'p', 'e'}), Chunk("data", 20000, {0x55, 0x55, 0xFC}),
              Chunk("pwms", 7, {1, 2, 3}), Chunk("baud", 1200), Chunk("data", 250, {9})});
    CasTape tape;
    std::string sError;
    ASSERT_TRUE(Cas_Parse(aFile.data(), aFile.size(), &tape, &sError)) << sError;
    EXPECT_EQ(tape.sDescription, "tape");
    // The "pwms" chunk adds no record, and its three data bytes have to be stepped over for "baud"
    // to be found.
    ASSERT_EQ(tape.aRecords.size(), 2u);
    // No "baud" chunk precedes the first record, so it gets the default of 600. A rate applies to
    // the data chunks after it, not to those before.
    EXPECT_EQ(tape.aRecords[0].usBaud, 600);
    EXPECT_EQ(tape.aRecords[0].usGapMs, 20000);
    EXPECT_EQ(tape.aRecords[0].aBytes, (std::vector<uint8_t>{0x55, 0x55, 0xFC}));
    EXPECT_EQ(tape.aRecords[1].usBaud, 1200);
    EXPECT_EQ(tape.aRecords[1].usGapMs, 250);

    // Parsing the written file again shows that the writer puts out the change of rate: without it
    // the second record would come back at 600.
    const std::vector<uint8_t> aWritten = Cas_Write(tape);
    CasTape again;
    ASSERT_TRUE(Cas_Parse(aWritten.data(), aWritten.size(), &again, &sError)) << sError;
    ASSERT_EQ(again.aRecords.size(), 2u);
    EXPECT_EQ(again.aRecords[1].usBaud, 1200);
    EXPECT_EQ(again.aRecords[1].aBytes, tape.aRecords[1].aBytes);
    EXPECT_EQ(again.sDescription, "tape");
}

TEST(CasFile, RecordsAreFramedAsTheSystemWritesThem) {
    const std::vector<uint8_t> aData(130, 0x80);
    const CasTape tape = korvex_test::CasTapeOf(aData);
    // 130 bytes split into 128 and 2, and the end-of-file record follows as a third.
    ASSERT_EQ(tape.aRecords.size(), 3u);  // full, partial of 2, end of file
    const std::vector<uint8_t> &aPartial = tape.aRecords[1].aBytes;
    // Every record has the same length: two sync bytes, a control byte, 128 data bytes and the
    // checksum. A partial record keeps its count of valid bytes in the last data byte, index 3 +
    // 127.
    ASSERT_EQ(aPartial.size(), 132u);
    EXPECT_EQ(aPartial[2], 0xFA);
    EXPECT_EQ(aPartial[3 + 127], 2);
    EXPECT_EQ(tape.aRecords[2].aBytes[2], 0xFE);
    // $55 $55 $FC and 128 x $80: 0x155 + 0xFC = 0x252 -> 0x53, then carries.
    EXPECT_EQ(tape.aRecords[0].aBytes[131], Cas_Checksum(tape.aRecords[0].aBytes.data(), 131));
}

TEST(CasFile, MalformedFilesAreRefusedWithOneLine) {
    struct Case {
        const char *pName;
        std::vector<uint8_t> aFile;
        const char *pError;
    };
    // The cut header has three of the eight bytes a chunk header needs. The long chunk announces
    // nine data bytes and brings one.
    const Case aCases[] = {
        {"empty", {}, "no FUJI chunk"},
        {"data first", Chunk("data", 0, {1}), "no FUJI chunk"},
        {"cut header", Join({Chunk("FUJI", 0), {'d', 'a', 't'}}), "cut short"},
        {"long chunk", Join({Chunk("FUJI", 0), {'d', 'a', 't', 'a', 9, 0, 0, 0, 1}}),
         "runs past the end"},
        {"rate 0", Join({Chunk("FUJI", 0), Chunk("baud", 0)}), "rate 0"},
    };
    for (const Case &c : aCases) {
        CasTape tape;
        std::string sError;
        EXPECT_FALSE(Cas_Parse(c.aFile.data(), c.aFile.size(), &tape, &sError)) << c.pName;
        // Looks for a fragment anywhere in the message, so the parser may add details around it as
        // long as it stays on one line.
        EXPECT_NE(sError.find(c.pError), std::string::npos) << c.pName << ": " << sError;
        EXPECT_EQ(sError.find('\n'), std::string::npos) << c.pName;
    }
}

}  // namespace
