// The WAV writer's header against its contents, with the plain RIFF limit
// lowered (the writer's test parameter) so that a few hundred samples stand
// for 4 GiB: a recording that could pass it is RF64 from the start, one that
// does not stays a plain WAV file, and one that passes it anyway ends at the
// last sample that fits. Every file is read back by libsndfile.
#include "frontend/run/wav_file.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "support/machine_fixture.h"
#include "support/run_program.h"

namespace {

uint64_t Le(const std::string &s, size_t lAt, int lBytes) {
    uint64_t llValue = 0;
    for (int i = lBytes - 1; i >= 0; i--) llValue = llValue << 8 | uint8_t(s[lAt + size_t(i)]);
    return llValue;
}

// The offset of a chunk's header, or npos.
size_t FindChunk(const std::string &s, const char *pId) {
    for (size_t i = 12; i + 8 <= s.size(); i += 8 + size_t(Le(s, i + 4, 4) + 1) / 2 * 2) {
        if (s.compare(i, 4, pId) == 0) return i;
        if (s.compare(i, 4, "data") == 0) break;
    }
    return std::string::npos;
}

TEST(WavFileTest, HeaderSaysWhatTheFileHoldsOnBothSidesOfTheLimit) {
    korvex_test::TempWorkDir dir;
    // A limit of 236 bytes leaves room for (236 - 36) / 2 = 100 samples.
    constexpr uint64_t kLimit = 236;
    struct Case {
        const char *pName;
        uint64_t llMost;  // what the run could give
        size_t lWritten;  // what it gives
        bool bRf64;
        size_t lKept;  // what the file holds
        bool bAppendOk;
    };
    const Case aCases[] = {
        {"fits", 100, 100, false, 100, true},
        {"could pass", 101, 300, true, 300, true},
        {"passes anyway", 100, 150, false, 100, false},
    };
    for (const Case &c : aCases) {
        SCOPED_TRACE(c.pName);
        std::vector<int16_t> aSamples(c.lWritten);
        for (size_t i = 0; i < aSamples.size(); i++) aSamples[i] = int16_t(i * 97 - 9000);
        KorvexWavWriter wav;
        std::string sError;
        ASSERT_TRUE(KorvexWav_Open(&wav, "out.wav", 8000, c.llMost, &sError, kLimit)) << sError;
        EXPECT_EQ(wav.bRf64, c.bRf64);
        // Written in two pieces, as frames come.
        const size_t lHalf = c.lWritten / 2;
        EXPECT_TRUE(KorvexWav_Append(&wav, aSamples.data(), lHalf, &sError)) << sError;
        EXPECT_EQ(KorvexWav_Append(&wav, aSamples.data() + lHalf, c.lWritten - lHalf, &sError),
                  c.bAppendOk);
        if (!c.bAppendOk) {
            EXPECT_EQ(sError,
                      "cannot write out.wav: the sound passes the 4 GiB a WAV file can "
                      "hold; the file ends after 0.0 s");
        }
        ASSERT_TRUE(KorvexWav_Finish(&wav, &sError)) << sError;

        const std::string s = korvex_test::ReadWholeFile("out.wav");
        ASSERT_GT(s.size(), 44u);
        const size_t lData = FindChunk(s, "data");
        ASSERT_NE(lData, std::string::npos);
        EXPECT_EQ(s.size(), lData + 8 + 2 * c.lKept) << "nothing after the samples";
        if (c.bRf64) {
            EXPECT_EQ(s.compare(0, 4, "RF64"), 0);
            const size_t lDs64 = FindChunk(s, "ds64");
            ASSERT_EQ(lDs64, 12u) << "ds64 comes first";
            EXPECT_EQ(Le(s, lDs64 + 8, 8), s.size() - 8) << "RIFF size";
            EXPECT_EQ(Le(s, lDs64 + 16, 8), 2 * c.lKept) << "data size";
            EXPECT_EQ(Le(s, lDs64 + 24, 8), c.lKept) << "sample count";
        } else {
            EXPECT_EQ(s.compare(0, 4, "RIFF"), 0);
            EXPECT_EQ(Le(s, 4, 4), s.size() - 8);
            EXPECT_EQ(Le(s, lData + 4, 4), 2 * c.lKept);
            EXPECT_EQ(lData, 36u) << "the plain layout: RIFF, fmt, data";
        }

        SF_INFO info = {};
        SNDFILE *pRead = sf_open("out.wav", SFM_READ, &info);
        ASSERT_NE(pRead, nullptr) << sf_strerror(nullptr);
        EXPECT_EQ(info.frames, sf_count_t(c.lKept));
        std::vector<int16_t> aBack(c.lKept);
        EXPECT_EQ(sf_read_short(pRead, aBack.data(), sf_count_t(aBack.size())),
                  sf_count_t(c.lKept));
        sf_close(pRead);
        EXPECT_EQ(aBack, std::vector<int16_t>(aSamples.begin(), aSamples.begin() + c.lKept));
    }
}

}  // namespace
