// PIA ports and PORTB memory banking: port against data direction by the
// control registers' bit 2, control read-back, and each ROM switched in and
// out with the RAM beneath it kept byte for byte; plus a 6502 program that
// sees the new map from its next instruction on.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "chips/pia.h"
#include "chips/registers.h"
#include "machine/atari.h"
#include "support/machine_fixture.h"

namespace {

struct Range {
    const char *pName;
    uint16_t usFirst;
    uint32_t lBytes;
    uint32_t lImageOffset;  // where the ROM comes from in the image
    bool bBasic;            // BASIC image, else OS image
};

const Range kSelfTest = {"self-test", 0x5000, 2048, 0x1000, false};
const Range kBasic = {"BASIC", 0xA000, 8192, 0, true};
const Range kOsC000 = {"OS $C000", 0xC000, 4096, 0, false};
const Range kOsD800 = {"OS $D800", 0xD800, 10240, 0x1800, false};

class PiaTest : public korvex_test::MachineTest {
protected:
    // Distinct bytes all over both ROM images (the reset loop, the default
    // interrupt handlers at $FF00 and the vectors kept), so that a byte from
    // the wrong place shows.
    void BootPatterned() {
        for (size_t i = 3; i < 0x3FFA; i++) {
            if (i != 0x3F00 && i != 0x3F01) OsImage()[i] = uint8_t(i * 3 + (i >> 8));
        }
        for (size_t i = 0; i < 0x2000; i++) BasicImage()[i] = uint8_t(i * 5 + (i >> 8) + 1);
        Boot();
    }

    std::vector<uint8_t> RomBytes(const Range &r) {
        const std::vector<uint8_t> &aImage = r.bBasic ? BasicImage() : OsImage();
        return std::vector<uint8_t>(aImage.begin() + r.lImageOffset,
                                    aImage.begin() + r.lImageOffset + r.lBytes);
    }
    // What the processor reads through the access table over the range.
    std::vector<uint8_t> Seen(const Range &r) {
        std::vector<uint8_t> a(r.lBytes);
        for (uint32_t i = 0; i < r.lBytes; i++) a[i] = Read(uint16_t(r.usFirst + i));
        return a;
    }
    // Writes a pattern through the access table (dropped where ROM is in).
    void Fill(const Range &r, uint8_t cSalt) {
        for (uint32_t i = 0; i < r.lBytes; i++)
            Write(uint16_t(r.usFirst + i), uint8_t(i * 11 + cSalt));
    }
    std::vector<uint8_t> Pattern(const Range &r, uint8_t cSalt) {
        std::vector<uint8_t> a(r.lBytes);
        for (uint32_t i = 0; i < r.lBytes; i++) a[i] = uint8_t(i * 11 + cSalt);
        return a;
    }
};

TEST_F(PiaTest, ControlRegistersReadBackBitsZeroTwoThreeAndFourFive) {
    Boot();
    EXPECT_EQ(Read(kPACTL), 0x3C);
    EXPECT_EQ(Read(kPBCTL), 0x3C);
    const std::pair<uint8_t, uint8_t> aCases[] = {
        {0xFF, 0x3D}, {0x00, 0x30}, {0x34, 0x34}, {0xC2, 0x30}, {0x09, 0x39}};
    for (auto [cWritten, cRead] : aCases) {
        SCOPED_TRACE(int(cWritten));
        Write(kPACTL, cWritten);
        Write(kPBCTL, cWritten);
        EXPECT_EQ(Read(kPACTL), cRead);
        EXPECT_EQ(Read(kPBCTL), cRead);
        EXPECT_EQ(WriteShadow()[kPACTL], cWritten);
        EXPECT_EQ(WriteShadow()[kPBCTL], cWritten);
    }
}

TEST_F(PiaTest, PortAAgainstItsDataDirectionRegister) {
    Boot();
    EXPECT_EQ(Read(kPORTA), 0x00) << "direction register selected at start-up";
    Write(kPORTA, 0x0F);
    EXPECT_EQ(Atari()->cPortADirection, 0x0F);
    EXPECT_EQ(Read(kPORTA), 0x0F);
    EXPECT_EQ(WriteShadow()[kPORTA], 0xFF);

    Write(kPACTL, 0x3C);
    EXPECT_EQ(Read(kPORTA), 0xFF) << "port: the joystick bits";
    Write(kPORTA, 0x12);
    EXPECT_EQ(WriteShadow()[kPORTA], 0x12);
    EXPECT_EQ(Read(kPORTA), 0xFF) << "a port write does not change what the port reads";
    EXPECT_EQ(Atari()->cPortADirection, 0x0F);

    Memory()[kPORTA] = 0xFB;  // joystick left, as the keyboard sets it
    EXPECT_EQ(Read(kPORTA), 0xFB);
    Write(kPACTL, 0x38);
    EXPECT_EQ(Read(kPORTA), 0x0F);
}

TEST_F(PiaTest, PortBDataDirectionModeSwitchesNothing) {
    BootPatterned();
    Write(kPBCTL, 0x30);
    Write(kPORTB, 0x00);
    EXPECT_EQ(Atari()->cPortBDirection, 0x00);
    EXPECT_EQ(Read(kPORTB), 0x00);
    EXPECT_EQ(Seen(kOsC000), RomBytes(kOsC000));
    EXPECT_EQ(Seen(kBasic), RomBytes(kBasic));
    EXPECT_EQ(Read(0x5000), 0x00);
    Write(kPBCTL, 0x34);
    EXPECT_EQ(Read(kPORTB), 0xFD);
}

struct SwitchCase {
    Range range;
    uint8_t cIn;   // PORTB value with the ROM in
    uint8_t cOut;  // and out
};

// Each ROM in turn: RAM under it written while out, hidden while in (writes
// dropped, ROM bytes seen), back byte for byte when out again.
TEST_F(PiaTest, EachRomSwitchesInAndOutKeepingTheRamBeneath) {
    const SwitchCase aCases[] = {
        {kBasic, 0xFD, 0xFF},
        {kSelfTest, 0x7D, 0xFD},
        {kOsC000, 0xFF, 0xFE},
        {kOsD800, 0xFF, 0xFE},
    };
    for (const SwitchCase &c : aCases) {
        SCOPED_TRACE(c.range.pName);
        BootPatterned();
        Write(kPBCTL, 0x34);
        Write(kPORTB, c.cOut);
        EXPECT_EQ(Read(kPORTB), c.cOut | 0x7C);
        EXPECT_EQ(Seen(c.range), std::vector<uint8_t>(c.range.lBytes, 0)) << "fresh RAM";
        Fill(c.range, 1);
        ASSERT_EQ(Seen(c.range), Pattern(c.range, 1));

        Write(kPORTB, c.cIn);
        EXPECT_EQ(Seen(c.range), RomBytes(c.range));
        Fill(c.range, 2);
        EXPECT_EQ(Seen(c.range), RomBytes(c.range)) << "writes to ROM are dropped";
        Write(kPORTB, c.cIn);  // the same value again copies nothing

        Write(kPORTB, c.cOut);
        EXPECT_EQ(Seen(c.range), Pattern(c.range, 1)) << "the RAM comes back";
        // And once more round.
        Write(kPORTB, c.cIn);
        EXPECT_EQ(Seen(c.range), RomBytes(c.range));
        Write(kPORTB, c.cOut);
        EXPECT_EQ(Seen(c.range), Pattern(c.range, 1));
    }
}

TEST_F(PiaTest, PortBZeroSwapsOsOutAndSelfTestIn) {
    BootPatterned();
    Write(kPBCTL, 0x34);
    Write(kPORTB, 0x00);
    EXPECT_EQ(Read(kPORTB), 0x7C);
    EXPECT_EQ(WriteShadow()[kPORTB], 0x7C);
    EXPECT_EQ(Seen(kOsC000), std::vector<uint8_t>(4096, 0));
    EXPECT_EQ(Seen(kOsD800), std::vector<uint8_t>(10240, 0));
    EXPECT_EQ(Seen(kBasic), RomBytes(kBasic));
    EXPECT_EQ(Seen(kSelfTest), RomBytes(kSelfTest));
    // The I/O area is never banked: the PIA still answers.
    EXPECT_EQ(Read(kPBCTL), 0x34);

    Write(kPORTB, 0xFF);
    EXPECT_EQ(Seen(kOsC000), RomBytes(kOsC000));
    EXPECT_EQ(Seen(kOsD800), RomBytes(kOsD800));
    EXPECT_EQ(Seen(kBasic), std::vector<uint8_t>(8192, 0));
    EXPECT_EQ(Seen(kSelfTest), std::vector<uint8_t>(2048, 0));
}

// The access table changes between one instruction and the next.
TEST_F(PiaTest, ProgramSeesTheNewMapAtItsNextInstruction) {
    SetCode(0xC000, {
                        0xA9, 0x34, 0x8D, 0x03, 0xD3,        // LDA #$34 / STA PBCTL (port mode)
                        0xA9, 0xFF, 0x8D, 0x01, 0xD3,        // LDA #$FF / STA PORTB (BASIC out)
                        0xA9, 0x55, 0x8D, 0x00, 0xA0,        // LDA #$55 / STA $A000 (RAM)
                        0xAD, 0x00, 0xA0, 0x8D, 0x00, 0x06,  // LDA $A000 / STA $0600
                        0xA9, 0xFD, 0x8D, 0x01, 0xD3,        // LDA #$FD / STA PORTB (BASIC in)
                        0xA9, 0x66, 0x8D, 0x00, 0xA0,        // LDA #$66 / STA $A000 (dropped)
                        0xAD, 0x00, 0xA0, 0x8D, 0x01, 0x06,  // LDA $A000 / STA $0601
                        0xA9, 0xFF, 0x8D, 0x01, 0xD3,        // LDA #$FF / STA PORTB (BASIC out)
                        0xAD, 0x00, 0xA0, 0x8D, 0x02, 0x06,  // LDA $A000 / STA $0602
                        0xA9, 0x7F, 0x8D, 0x01, 0xD3,        // LDA #$7F / STA PORTB (self-test in)
                        0x20, 0x00, 0x50,              // JSR $5000 (code in the self-test ROM)
                        0xA9, 0xFF, 0x8D, 0x01, 0xD3,  // LDA #$FF / STA PORTB (self-test out)
                        0xAD, 0x00, 0x50, 0x8D, 0x04, 0x06,  // LDA $5000 / STA $0604
                        0x4C, 0x43, 0xC0,                    // done: JMP done
                    });
    // Self-test part of the OS image (belongs at $5000): LDA #$77 / STA $0603 / RTS.
    const uint8_t aSelfTestCode[] = {0xA9, 0x77, 0x8D, 0x03, 0x06, 0x60};
    for (size_t i = 0; i < sizeof aSelfTestCode; i++) OsImage()[0x1000 + i] = aSelfTestCode[i];
    BasicImage()[0] = 0xBA;
    Boot();
    Poke(0x5000, {0x99});  // RAM under the self-test ROM

    RunCycles(400);
    EXPECT_EQ(Context()->usPC, 0xC043) << "program finished";
    EXPECT_EQ(Memory()[0x0600], 0x55) << "RAM at $A000 right after BASIC went out";
    EXPECT_EQ(Memory()[0x0601], 0xBA) << "BASIC at $A000 right after it came in";
    EXPECT_EQ(Memory()[0x0602], 0x55) << "RAM back, the dropped write left no trace";
    EXPECT_EQ(Memory()[0x0603], 0x77) << "code in the self-test ROM ran";
    EXPECT_EQ(Memory()[0x0604], 0x99) << "RAM under the self-test ROM kept";
    EXPECT_EQ(Memory()[kPORTB], 0xFF);
}

}  // namespace
