// The floating-point package of the built-in system ROM, called on the
// running machine: a short stub at $0700 calls an entry point, keeps the
// status byte and loops. Numbers are 6 bytes: exponent (bit 7 sign, power
// of 100 plus 64) and five base-100 BCD digits. And the entries as a booted
// program calls them.
#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <cstring>
#include <string>

#include "support/builtin_rom_fixture.h"
#include "support/machine_fixture.h"
#include "support/test_programs.h"

namespace {

using korvex_test::BootDisk;
using korvex_test::BuiltinRomTest;
using korvex_test::MachineTest;
using korvex_test::WriteFile;
using Number = std::array<uint8_t, 6>;

// ROM entry points, called with JSR through Call(). The operands and the result travel in the
// zero-page registers FR0 ($D4-$D9) and FR1 ($E0-$E5), six bytes each, and the entries report
// failure through the carry flag.
constexpr uint16_t kAfp = 0xD800, kFasc = 0xD8E6, kFadd = 0xDA66, kFsub = 0xDA60;
constexpr uint16_t kFmul = 0xDADB, kFdiv = 0xDB28, kPlyevl = 0xDD40;
constexpr uint16_t kExp = 0xDDC0, kExp10 = 0xDDCC, kLog = 0xDECD, kLog10 = 0xDED1;
// kStatus and kDone are also written out as $06F0 and $06F1 in the stub's bytes in Call(), so both
// places have to change together. They lie above the AFP text ($0600-$063F) and the PLYEVL
// coefficients ($0640-$0657), which therefore cannot overwrite them.
constexpr uint16_t kFr0 = 0xD4, kFr1 = 0xE0, kStatus = 0x6F0, kDone = 0x6F1;

// Helpers that work on the emulated machine's memory directly. The usual path is Set() for the
// operands, Call() for the entry, then Get() for FR0. Value() and Encode() convert between the
// six-byte format and long double on the host, so expected values do not depend on the ROM under
// test.
class FloatingPointTest : public MachineTest {
protected:
    void SetUp() override {
        MachineTest::SetUp();
        OpenMachineQuietly();  // no ROM files: the built-in ROM
        RunFrames(50);         // up to the monitor
    }
    // LDA/LDX/LDY; JSR usEntry; PHP; PLA; STA $06F0; INC $06F1; JMP *.
    // Returns the status.
    uint8_t Call(uint16_t usEntry, uint8_t cA = 0, uint8_t cX = 0, uint8_t cY = 0) {
        // PHP follows the JSR directly, so the saved flags are those the entry returned with. The
        // status is stored before $06F1 is incremented, so a nonzero kDone means that kStatus is
        // valid. The last JMP sits at offset 17 ($11) and jumps to itself at $0711, which parks
        // the CPU; a byte added before it moves that target.
        Poke(0x0700, {0xA9,
                      cA,
                      0xA2,
                      cX,
                      0xA0,
                      cY,
                      0x20,
                      uint8_t(usEntry),
                      uint8_t(usEntry >> 8),
                      0x08,
                      0x68,
                      0x8D,
                      0xF0,
                      0x06,
                      0xEE,
                      0xF1,
                      0x06,
                      0x4C,
                      0x11,
                      0x07});
        // The flag is cleared before the program counter moves to the stub, or the 1 left by an
        // earlier call would end the wait at once. The monitor is simply abandoned where it was.
        Memory()[kDone] = 0;
        Context()->usPC = 0x0700;
        // At most 60 frames, so an entry that hangs fails the test instead of blocking it. After
        // such a timeout the returned status is whatever $06F0 held before.
        for (int i = 0; i < 60 && Memory()[kDone] == 0; i++) RunFrames(1);
        EXPECT_EQ(Memory()[kDone], 1) << "call did not return";
        return Memory()[kStatus];
    }
    // Copies the six bytes as they are, without checking that they form a valid number.
    void Set(uint16_t us, const Number &a) { memcpy(Memory() + us, a.data(), 6); }
    Number Get(uint16_t us) const {
        Number a;
        memcpy(a.data(), Memory() + us, 6);
        return a;
    }
    // Carry is bit 0 of the 6502 status byte.
    bool Carry(uint8_t cStatus) const { return cStatus & 1; }
    // AFP on the text (CIX = 0, INBUFF = $0600).
    uint8_t Afp(const std::string &s) {
        // The whole 64-byte buffer is filled with EOL ($9B) first, so the text is terminated
        // wherever it ends and nothing of a longer earlier text remains. The text must be shorter
        // than 64 characters to keep its terminator.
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
        // INBUFF is read after the call because FASC leaves the address of its text there; it need
        // not be the $0600 that Afp() sets.
        const uint16_t us = uint16_t(Memory()[0xF3] | (Memory()[0xF4] << 8));
        std::string s;
        // The last character is marked by bit 7, not by a terminator. The limit of 40 stops a text
        // without that mark, and the suffix added below makes the comparison fail visibly.
        for (int i = 0; i < 40; i++) {
            const uint8_t c = Memory()[uint16_t(us + i)];
            s += char(c & 0x7F);
            if (c & 0x80) return s;
        }
        return s + "<no end>";
    }
    // The value of a number (as long double: some 19 digits).
    static long double Value(const Number &a) {
        // The five BCD bytes are read as one 10-digit integer and then scaled. The first byte has
        // the weight 100^(exponent - 64), the last one four powers less. For 41 01 23 45 00 00 the
        // integer is 123450000, and 100^(65 - 64 - 4) = 1E-6 gives 123.45.
        long double d = 0;
        for (int i = 1; i <= 5; i++) d = d * 100 + (a[i] >> 4) * 10 + (a[i] & 15);
        d *= std::pow(100.0L, (a[0] & 0x7F) - 64 - 4);
        return (a[0] & 0x80) ? -d : d;
    }
    // The number nearest to d (10 digits, the last base-100 digit rounded).
    static Number Encode(long double d) {
        // Zero is the all-zero number and must leave early, since scaling it up to 1 would never
        // end. The argument has to be finite for the same reason. The exponent is not checked
        // against the ROM's range: 1E100 becomes exponent byte $72, which the PLYEVL test uses to
        // force an overflow.
        Number a{};
        if (d == 0) return a;
        const bool bMinus = d < 0;
        d = std::fabs(d);
        int e = 0;
        while (d >= 100) d /= 100, e++;
        while (d < 1) d *= 100, e--;
        // Here d is at least 1 and below 100, so the product has nine or ten digits, two for each
        // byte. 123.45 was scaled to 1.2345 with e = 1, which gives 123450000 and the bytes 01 23
        // 45 00 00.
        long long ll = std::llroundl(d * 1e8L);
        // Rounding can carry 99.999999999 up to 100, one digit pair too many; the digits then move
        // down a pair and the exponent goes up by one.
        if (ll >= 10000000000LL) ll /= 100, e++;
        // Fills from the last byte backwards, packing each pair as BCD: 45 becomes 4 x 16 + 5 =
        // $45.
        for (int i = 5; i >= 1; i--, ll /= 100) a[i] = uint8_t(ll % 100 / 10 * 16 + ll % 10);
        a[0] = uint8_t((bMinus ? 0x80 : 0) | (64 + e));
        return a;
    }
    // A function entry on FR0; the result, carry in *pCarry.
    Number Fn(uint16_t usEntry, const Number &a, bool *pCarry) {
        // FR0 is both argument and result, so it has to be loaded anew for each call.
        Set(kFr0, a);
        *pCarry = Carry(Call(usEntry));
        return Get(kFr0);
    }
    // The result is within a few units of the 9th significant digit.
    static void ExpectNear(const Number &aGot, long double dWant, const std::string &sWhat) {
        // The unit of the 9th significant digit: for 123.45 the logarithm's floor is 2, so the
        // unit is 1E-6 and the tolerance 3E-6. A wanted value of 0 has no such digit and is
        // compared byte for byte by the caller instead.
        const long double dDigit9 = std::pow(10.0L, std::floor(std::log10(std::fabs(dWant))) - 8);
        const long double dTolerance = 3 * dDigit9;
        EXPECT_NEAR(double(Value(aGot)), double(dWant), double(dTolerance)) << sWhat;
    }
    // Computes FR0 op FR1, so a is the minuend or dividend. Each call also checks that FR1
    // survives, even when the operation ends in an error.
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
    // Besides the value, CIX must stop on the first character that is not part of the number:
    // leading blanks count, the comma does not. The 11-digit text keeps its first ten digits and
    // drops the final 1, yet is read to its end. 1E10 is 100^5, hence exponent byte 64 + 5 = $45.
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
    // Text without any digit sets carry, and CIX stays at the start.
    EXPECT_TRUE(Carry(Afp("ABC")));
    EXPECT_EQ(Memory()[0xF2], 0);
    EXPECT_TRUE(Carry(Afp("-.")));
}

// The cases lie on both sides of the change of notation: exponent bytes $3F to $44 are written
// plainly, $3E and $45 with an E. The E form has one digit before the point, so 12.5 x 100^5 comes
// out as 1.25E+11.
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

// Results are compared byte for byte, so they must be normalized: no leading zero pair after 1 -
// 0.01, an extra digit pair and a higher exponent after 99 + 1, and the all-zero number for equal
// operands.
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
    // Exponent byte $70 stands for 100^48 = 1E96, so the product would be 1E192. The $10 operands
    // below are 1E-96 each, and their product of 1E-192 becomes zero with carry clear: underflow
    // is not an error.
    Op(kFmul, {0x70, 0x01, 0, 0, 0, 0}, {0x70, 0x01, 0, 0, 0, 0}, &bCarry);
    EXPECT_TRUE(bCarry) << "overflow";
    EXPECT_EQ(Op(kFmul, {0x10, 0x01, 0, 0, 0, 0}, {0x10, 0x01, 0, 0, 0, 0}, &bCarry),
              (Number{0, 0, 0, 0, 0, 0}));  // underflow: zero
    EXPECT_FALSE(bCarry);
}

// The range ends at 9.99999999E+97 (exponent byte $70): a larger result of
// any entry sets carry, the largest number itself is a result like any other.
TEST_F(FloatingPointTest, ResultsAboveTheRangeOverflow) {
    const Number kMax = {0x70, 0x99, 0x99, 0x99, 0x99, 0x99};  // 9.999999999E+97, the largest
    struct Case {
        uint16_t usEntry;
        Number a, b;
        bool bCarry;
    };
    // Pairs just inside and just outside the limit. 1E49 x 1E49 is 100^49 and needs exponent byte
    // $71, while 1E48 x 1E49 still fits $70. 1E88 is one unit in the last digit of kMax, so that
    // sum is exactly 1E98.
    const Case aCases[] = {
        {kFmul, Encode(1E90L), Encode(1E20L), true},
        {kFmul, Encode(1E49L), Encode(1E49L), true},  // 1E98: exponent byte $71
        {kFmul, Encode(1E48L), Encode(1E49L), false},
        {kFmul, Encode(9.99999999E48L), Encode(1E49L), false},
        {kFadd, kMax, Encode(1E88L), true},  // rounds up past the end
        {kFadd, kMax, kMax, true},
        {kFsub, kMax, Encode(-1E97L), true},
        {kFsub, kMax, Encode(1E97L), false},
        {kFdiv, Encode(1E97L), Encode(0.1L), true},
        {kFdiv, Encode(1E97L), Encode(0.5L), false},
        {kFmul, Encode(-1E90L), Encode(1E20L), true},  // either sign
    };
    for (const Case &c : aCases) {
        // Starts as the opposite of the expected flag, so the check cannot pass unless Op() really
        // stores the carry.
        bool bCarry = !c.bCarry;
        const Number aGot = Op(c.usEntry, c.a, c.b, &bCarry);
        EXPECT_EQ(bCarry, c.bCarry)
            << std::hex << c.usEntry << " " << double(Value(c.a)) << " " << double(Value(c.b));
        if (!c.bCarry) {
            EXPECT_LE(aGot[0] & 0x7F, 0x70);
            // The rows with carry clear use FMUL, FDIV or FSUB, so the last branch is the
            // difference. A row with an FADD that fits would need a sum here.
            ExpectNear(aGot,
                       c.usEntry == kFmul   ? Value(c.a) * Value(c.b)
                       : c.usEntry == kFdiv ? Value(c.a) / Value(c.b)
                                            : Value(c.a) - Value(c.b),
                       "in range");
        }
    }
    EXPECT_FALSE(Carry(Afp("9.99999999E+97")));
    EXPECT_EQ(Get(kFr0), (Number{0x70, 0x99, 0x99, 0x99, 0x99, 0x90}));
    EXPECT_TRUE(Carry(Afp("1E+98")));
    EXPECT_TRUE(Carry(Afp("-1.5E+99")));
}

TEST_F(FloatingPointTest, TextRoundTrip) {
    // Each text is already in the form FASC writes, or the strings would differ although the value
    // is right: 0.005 would come back as 5E-03.
    for (const char *p : {"1", "-42", "3.75", "0.5", "99999.5", "1E+20", "-2.5E-07", "0.07"}) {
        ASSERT_FALSE(Carry(Afp(p))) << p;
        EXPECT_EQ(Fasc(Get(kFr0)), p);
    }
}

TEST_F(FloatingPointTest, PlyevlEvaluatesByHorner) {
    // 2x^3 - 3x^2 + 0.5x + 7 at $0640, highest power first
    const Number aCoef[] = {Encode(2), Encode(-3), Encode(0.5), Encode(7)};
    // The coefficients follow each other without gaps, six bytes apart, from $0640 to $0657.
    for (int i = 0; i < 4; i++) Set(uint16_t(0x640 + 6 * i), aCoef[i]);
    for (long double x : {0.0L, 1.5L, -2.25L, 10.0L}) {
        Set(kFr0, Encode(x));
        EXPECT_FALSE(Carry(Call(kPlyevl, 4, 0x40, 0x06)));  // A = 4 coefficients at $0640
        EXPECT_EQ(Get(kFr0), Encode(((2 * x - 3) * x + 0.5L) * x + 7)) << double(x);  // exact here
    }
    // With a single coefficient x plays no part, so the 10 in FR0 must be replaced by the 2 at
    // $0640.
    Set(kFr0, Encode(10));
    EXPECT_FALSE(Carry(Call(kPlyevl, 1, 0x40, 0x06)));  // one coefficient: itself
    EXPECT_EQ(Get(kFr0), Encode(2));
    // The first Horner step multiplies 1E100 by 1E90, and its carry must reach the caller of
    // PLYEVL. The second coefficient is still the -3 stored above.
    Set(0x640, Encode(1E100L));
    Set(kFr0, Encode(1E90L));
    EXPECT_TRUE(Carry(Call(kPlyevl, 2, 0x40, 0x06))) << "overflow in FMUL";
}

// Compares the functions with the host's math library. The arguments reach towards both ends of
// the range: 10^-125.7 has exponent byte $01, and 9.87654321E99 has $71, above the largest result
// but still accepted as an argument of LOG10.
TEST_F(FloatingPointTest, ExpAndLogFunctions) {
    struct Case {
        uint16_t usEntry;
        const char *pName;
        long double dArg;
        long double (*pfnRef)(long double);
    };
    // The lambdas capture nothing and so convert to the plain function pointer in Case; they also
    // pick the long double overloads.
    auto exp10 = [](long double x) { return std::pow(10.0L, x); };
    auto exp = [](long double x) { return std::exp(x); };
    auto log10 = [](long double x) { return std::log10(x); };
    auto log = [](long double x) { return std::log(x); };
    // clang-format off
    const Case aCases[] = {
        {kExp10, "EXP10", 2, exp10},         {kExp10, "EXP10", 0.5L, exp10},
        {kExp10, "EXP10", -3.25L, exp10},    {kExp10, "EXP10", 0, exp10},
        {kExp10, "EXP10", 7, exp10},         {kExp10, "EXP10", 0.999999L, exp10},
        {kExp10, "EXP10", 97.3L, exp10},     {kExp10, "EXP10", -125.7L, exp10},
        {kExp10, "EXP10", -0.0001L, exp10},  {kExp, "EXP", 1, exp},
        {kExp, "EXP", -1, exp},              {kExp, "EXP", 10.5L, exp},
        {kLog10, "LOG10", 1000, log10},      {kLog10, "LOG10", 2, log10},
        {kLog10, "LOG10", 0.5L, log10},      {kLog10, "LOG10", 7.5E-40L, log10},
        {kLog10, "LOG10", 1.0001L, log10},   {kLog10, "LOG10", 0.99999L, log10},
        {kLog10, "LOG10", 54321, log10},     {kLog10, "LOG10", 9.87654321E99L, log10},
        {kLog, "LOG", 1, log},               {kLog, "LOG", 2.718281828L, log},
        {kLog, "LOG", 0.3678794412L, log},   {kLog, "LOG", 1E-3L, log},
    };
    // clang-format on
    for (const Case &c : aCases) {
        const std::string sWhat = std::string(c.pName) + "(" + std::to_string(double(c.dArg)) + ")";
        const Number aArg = Encode(c.dArg);
        bool bCarry = true;
        const Number aGot = Fn(c.usEntry, aArg, &bCarry);
        EXPECT_FALSE(bCarry) << sWhat;
        // The reference takes the argument as encoded, not dArg, so rounding it to ten digits is
        // not counted as an error of the ROM.
        const long double dWant = c.pfnRef(Value(aArg));
        if (dWant == 0) {
            EXPECT_EQ(aGot, (Number{0, 0, 0, 0, 0, 0})) << sWhat;
        } else {
            ExpectNear(aGot, dWant, sWhat);
        }
    }
    // exact where the result is a whole number
    bool bCarry = true;
    EXPECT_EQ(Fn(kExp10, Encode(3), &bCarry), Encode(1000));
    EXPECT_EQ(Fn(kLog10, Encode(1E-6L), &bCarry), Encode(-6));
    EXPECT_EQ(Fn(kLog10, Encode(1), &bCarry), (Number{0, 0, 0, 0, 0, 0}));
}

TEST_F(FloatingPointTest, ExpAndLogErrors) {
    struct Case {
        uint16_t usEntry;
        Number aArg;
        bool bCarry;
        Number aResult;  // when carry is clear
    };
    const Number kZero = {0, 0, 0, 0, 0, 0};
    // Too large a result is an error, too small a one is not. 10^98 is the first whole power past
    // the range. 10^-127 would need exponent byte 0 and gives zero instead. aResult is looked at
    // only where carry is clear.
    const Case aCases[] = {
        {kLog, kZero, true, {}},
        {kLog, Encode(-1), true, {}},
        {kLog10, Encode(-0.5L), true, {}},
        {kExp10, Encode(200), true, {}},
        {kExp10, Encode(128), true, {}},
        {kExp10, Encode(127.3L), true, {}},  // 2E127: past the range's end
        {kExp10, Encode(98), true, {}},
        {kExp, Encode(300), true, {}},
        {kExp10, Encode(-200), false, kZero},  // too small: 0
        {kExp10, Encode(-127), false, kZero},
        {kExp10, Encode(-1E30L), false, kZero},
    };
    for (const Case &c : aCases) {
        bool bCarry = !c.bCarry;
        const Number aGot = Fn(c.usEntry, c.aArg, &bCarry);
        EXPECT_EQ(bCarry, c.bCarry) << std::hex << c.usEntry << " " << double(Value(c.aArg));
        if (!c.bCarry) {
            EXPECT_EQ(aGot, c.aResult) << double(Value(c.aArg));
        }
    }
}

TEST_F(FloatingPointTest, Log10ThenExp10GivesTheNumberBack) {
    for (long double x : {2.0L, 3.14159265L, 0.0123456789L, 98765.4321L, 4.4E-70L, 7.7E97L}) {
        bool bCarry = true;
        Number a = Fn(kLog10, Encode(x), &bCarry);
        // Asserted, because FR0 is no usable argument for EXP10 once LOG10 has failed.
        ASSERT_FALSE(bCarry);
        a = Fn(kExp10, a, &bCarry);
        ASSERT_FALSE(bCarry);
        // the logarithm's digits (fewer for a larger one) limit the way back
        const double dRelative = 1E-8 * (1 + 2.3 * std::fabs(std::log10(double(x))));
        EXPECT_NEAR(double(Value(a) / Value(Encode(x))), 1.0, dRelative) << double(x);
    }
}

// --- the entries called by a booted program ------------------------------------

TEST_F(BuiltinRomTest, FloatingPointEntriesConvertIntegersAndExpOverflows) {
    // programs/boot_fp.s: IFP of 12345 (FR0 to $0620-$0625), FPI back
    // ($0626-$0627, carry to $0628), EXP of 30.45E64 (carry to $0629);
    // $062A = 1 when done.
    WriteFile("fp.atr", BootDisk("boot_fp.bin", 10));
    Start(0, "fp.atr");
    // The results are read only once the program has set its done flag; the limit of 100 frames
    // turns a failed boot or a hang into a test failure.
    ASSERT_LE(RunUntil([&] { return Peek(0x62A) == 1; }, 100), 100);
    // 12345 is 1 x 100^2 + 23 x 100 + 45, hence exponent byte 64 + 2 = $42.
    const uint8_t aNumber[6] = {0x42, 0x01, 0x23, 0x45, 0x00, 0x00};  // 1 23 45 (base 100)
    for (int i = 0; i < 6; i++) EXPECT_EQ(Peek(uint16_t(0x620 + i)), aNumber[i]) << i;
    // The integer comes back low byte first: $39 and $30 make $3039 = 12345.
    EXPECT_EQ(Peek(0x626) | (Peek(0x627) << 8), 12345);
    EXPECT_EQ(Peek(0x628), 0);  // FPI: carry clear
    EXPECT_EQ(Peek(0x629), 1);  // EXP: carry set, e^(3E65) overflows
}

}  // namespace
