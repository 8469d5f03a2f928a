// The floating-point package of the built-in system ROM, called on the
// running machine: a short stub at $0700 calls an entry point, keeps the
// status byte and loops. Numbers are 6 bytes: exponent (bit 7 sign, power
// of 100 plus 64) and five base-100 BCD digits.
#include <gtest/gtest.h>

#include <array>
#include <cstring>
#include <string>

#include "support/machine_fixture.h"

namespace {

using korvex_test::MachineTest;
using Number = std::array<uint8_t, 6>;

constexpr uint16_t kAfp = 0xD800, kFasc = 0xD8E6, kFadd = 0xDA66, kFsub = 0xDA60;
constexpr uint16_t kFmul = 0xDADB, kFdiv = 0xDB28;
constexpr uint16_t kFr0 = 0xD4, kFr1 = 0xE0, kStatus = 0x6F0, kDone = 0x6F1;

class FloatingPointTest : public MachineTest {
protected:
    void SetUp() override {
        MachineTest::SetUp();
        testing::internal::CaptureStdout();
        OpenMachine();  // no ROM files: the built-in ROM
        testing::internal::GetCapturedStdout();
        RunFrames(50);  // up to the monitor
    }
    // JSR usEntry; PHP; PLA; STA $06F0; INC $06F1; JMP *. Returns the status.
    uint8_t Call(uint16_t usEntry) {
        Poke(0x0700, {0x20, uint8_t(usEntry), uint8_t(usEntry >> 8), 0x08, 0x68, 0x8D, 0xF0, 0x06,
                      0xEE, 0xF1, 0x06, 0x4C, 0x0B, 0x07});
        Memory()[kDone] = 0;
        Context()->usPC = 0x0700;
        for (int i = 0; i < 20 && Memory()[kDone] == 0; i++) RunFrames(1);
        EXPECT_EQ(Memory()[kDone], 1) << "call did not return";
        return Memory()[kStatus];
    }
    void Set(uint16_t us, const Number &a) { memcpy(Memory() + us, a.data(), 6); }
    Number Get(uint16_t us) const {
        Number a;
        memcpy(a.data(), Memory() + us, 6);
        return a;
    }
    bool Carry(uint8_t cStatus) const { return cStatus & 1; }
    // AFP on the text (CIX = 0, INBUFF = $0600).
    uint8_t Afp(const std::string &s) {
        memset(Memory() + 0x600, 0x9B, 64);
        memcpy(Memory() + 0x600, s.data(), s.size());
        Memory()[0xF3] = 0x00;
        Memory()[0xF4] = 0x06;
        Memory()[0xF2] = 0;
        return Call(kAfp);
    }
    // FASC of the number, as a string (bit 7 of the last character removed).
    std::string Fasc(const Number &a) {
        Set(kFr0, a);
        EXPECT_FALSE(Carry(Call(kFasc)));
        const uint16_t us = uint16_t(Memory()[0xF3] | (Memory()[0xF4] << 8));
        std::string s;
        for (int i = 0; i < 40; i++) {
            const uint8_t c = Memory()[uint16_t(us + i)];
            s += char(c & 0x7F);
            if (c & 0x80) return s;
        }
        return s + "<no end>";
    }
    Number Op(uint16_t usEntry, const Number &a, const Number &b, bool *pCarry = nullptr) {
        Set(kFr0, a);
        Set(kFr1, b);
        const bool bCarry = Carry(Call(usEntry));
        if (pCarry) *pCarry = bCarry;
        EXPECT_EQ(Get(kFr1), b) << "FR1 changed";
        return Get(kFr0);
    }
};

TEST_F(FloatingPointTest, AfpReadsNumbers) {
    struct Case {
        const char *pText;
        Number aValue;
        int lEnd;  // CIX after the number
    };
    const Case aCases[] = {
        {"123.45", {0x41, 0x01, 0x23, 0x45, 0, 0}, 6},
        {"-0.5", {0xBF, 0x50, 0, 0, 0, 0}, 4},
        {"1E10", {0x45, 0x01, 0, 0, 0, 0}, 4},
        {"0.001234,", {0x3E, 0x12, 0x34, 0, 0, 0}, 8},
        {"12345678901", {0x45, 0x01, 0x23, 0x45, 0x67, 0x89}, 11},
        {"  7", {0x40, 0x07, 0, 0, 0, 0}, 3},
        {"5E-3", {0x3E, 0x50, 0, 0, 0, 0}, 4},
        {"2.5EX", {0x40, 0x02, 0x50, 0, 0, 0}, 3},  // an E without digits is not read
        {"0", {0, 0, 0, 0, 0, 0}, 1},
    };
    for (const Case &c : aCases) {
        const uint8_t cStatus = Afp(c.pText);
        EXPECT_FALSE(Carry(cStatus)) << c.pText;
        EXPECT_EQ(Get(kFr0), c.aValue) << c.pText;
        EXPECT_EQ(Memory()[0xF2], c.lEnd) << c.pText;
    }
    EXPECT_TRUE(Carry(Afp("ABC")));
    EXPECT_EQ(Memory()[0xF2], 0);
    EXPECT_TRUE(Carry(Afp("-.")));
}

TEST_F(FloatingPointTest, FascWritesNumbers) {
    EXPECT_EQ(Fasc({0x41, 0x01, 0x23, 0x45, 0, 0}), "123.45");
    EXPECT_EQ(Fasc({0xBF, 0x50, 0, 0, 0, 0}), "-0.5");
    EXPECT_EQ(Fasc({0x3F, 0x05, 0, 0, 0, 0}), "0.05");
    EXPECT_EQ(Fasc({0x3E, 0x50, 0, 0, 0, 0}), "5E-03");
    EXPECT_EQ(Fasc({0x45, 0x01, 0, 0, 0, 0}), "1E+10");
    EXPECT_EQ(Fasc({0x44, 0x12, 0x34, 0x56, 0x78, 0x90}), "1234567890");
    EXPECT_EQ(Fasc({0x40, 0x07, 0, 0, 0, 0}), "7");
    EXPECT_EQ(Fasc({0x40, 0x03, 0x14, 0x15, 0x92, 0x65}), "3.14159265");
    EXPECT_EQ(Fasc({0, 0, 0, 0, 0, 0}), "0");
    EXPECT_EQ(Fasc({0xC5, 0x12, 0x50, 0, 0, 0}), "-1.25E+11");
}

TEST_F(FloatingPointTest, ArithmeticInBaseHundred) {
    const Number k1_5 = {0x40, 0x01, 0x50, 0, 0, 0}, k2_25 = {0x40, 0x02, 0x25, 0, 0, 0};
    EXPECT_EQ(Op(kFadd, k1_5, k2_25), (Number{0x40, 0x03, 0x75, 0, 0, 0}));
    EXPECT_EQ(Op(kFsub, {0x40, 0x01, 0, 0, 0, 0}, {0x3F, 0x01, 0, 0, 0, 0}),
              (Number{0x3F, 0x99, 0, 0, 0, 0}));  // 1 - 0.01
    EXPECT_EQ(Op(kFadd, {0x40, 0x99, 0, 0, 0, 0}, {0x40, 0x01, 0, 0, 0, 0}),
              (Number{0x41, 0x01, 0, 0, 0, 0}));  // 99 + 1
    EXPECT_EQ(Op(kFadd, {0xC0, 0x02, 0, 0, 0, 0}, {0x40, 0x05, 0, 0, 0, 0}),
              (Number{0x40, 0x03, 0, 0, 0, 0}));  // -2 + 5
    EXPECT_EQ(Op(kFsub, {0x40, 0x05, 0, 0, 0, 0}, {0x40, 0x07, 0x50, 0, 0, 0}),
              (Number{0xC0, 0x02, 0x50, 0, 0, 0}));  // 5 - 7.5
    EXPECT_EQ(Op(kFsub, k1_5, k1_5), (Number{0, 0, 0, 0, 0, 0}));
    EXPECT_EQ(Op(kFmul, {0x40, 0x12, 0, 0, 0, 0}, {0x40, 0x12, 0x50, 0, 0, 0}),
              (Number{0x41, 0x01, 0x50, 0, 0, 0}));  // 12 x 12.5
    EXPECT_EQ(Op(kFmul, {0x3F, 0x50, 0, 0, 0, 0}, {0xBF, 0x50, 0, 0, 0, 0}),
              (Number{0xBF, 0x25, 0, 0, 0, 0}));  // 0.5 x -0.5
    EXPECT_EQ(Op(kFmul, {0x40, 0x99, 0x99, 0x99, 0x99, 0x99}, {0x40, 0x99, 0x99, 0x99, 0x99, 0x99}),
              (Number{0x41, 0x99, 0x99, 0x99, 0x99, 0x98}));  // 99.99999999 squared, rounded
    EXPECT_EQ(Op(kFdiv, {0x40, 0x01, 0, 0, 0, 0}, {0x40, 0x03, 0, 0, 0, 0}),
              (Number{0x3F, 0x33, 0x33, 0x33, 0x33, 0x33}));  // 1 / 3
    EXPECT_EQ(Op(kFdiv, {0x40, 0x02, 0, 0, 0, 0}, {0x40, 0x03, 0, 0, 0, 0}),
              (Number{0x3F, 0x66, 0x66, 0x66, 0x66, 0x67}));  // 2 / 3, rounded
    EXPECT_EQ(Op(kFdiv, {0x40, 0x10, 0, 0, 0, 0}, {0x40, 0x04, 0, 0, 0, 0}),
              (Number{0x40, 0x02, 0x50, 0, 0, 0}));  // 10 / 4
    bool bCarry = false;
    Op(kFdiv, k1_5, {0, 0, 0, 0, 0, 0}, &bCarry);
    EXPECT_TRUE(bCarry) << "division by zero";
    Op(kFmul, {0x70, 0x01, 0, 0, 0, 0}, {0x70, 0x01, 0, 0, 0, 0}, &bCarry);
    EXPECT_TRUE(bCarry) << "overflow";
    EXPECT_EQ(Op(kFmul, {0x10, 0x01, 0, 0, 0, 0}, {0x10, 0x01, 0, 0, 0, 0}, &bCarry),
              (Number{0, 0, 0, 0, 0, 0}));  // underflow: zero
    EXPECT_FALSE(bCarry);
}

TEST_F(FloatingPointTest, TextRoundTrip) {
    for (const char *p : {"1", "-42", "3.75", "0.5", "99999.5", "1E+20", "-2.5E-07", "0.07"}) {
        ASSERT_FALSE(Carry(Afp(p))) << p;
        EXPECT_EQ(Fasc(Get(kFr0)), p);
    }
}

}  // namespace
