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
#include "machine/keyboard.h"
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

// --- the whole chip (the full machine) -------------------------------------------

class WholePiaTest : public korvex_test::MachineTest {
protected:
    void SetUp() override {
        MachineTest::SetUp();
        testing::internal::CaptureStdout();
        Boot(kAtariFlagFullMachine);
        testing::internal::GetCapturedStdout();
    }
};

// Power-up: both ports inputs, so port B and the memory read $FF: OS ROM in,
// BASIC out (RAM at $A000), self-test out.
TEST_F(WholePiaTest, PowerUpLeavesEveryPortBLineAnInputReadingOne) {
    EXPECT_EQ(Read(kPORTB), 0x00) << "the direction register (bit 2 of PBCTL is 0)";
    Write(kPBCTL, 0x04);
    EXPECT_EQ(Read(kPORTB), 0xFF);
    EXPECT_EQ(_6502_AccessKind(Context(), 0xA000), k6502AccessRam);
    EXPECT_EQ(_6502_AccessKind(Context(), 0xC000), k6502AccessRom);
    EXPECT_EQ(_6502_AccessKind(Context(), 0x5000), k6502AccessRam);
}

// Port B through its direction register: outputs read the latch, inputs the
// pull-ups, and the memory follows what the port reads, whichever register
// was written last.
TEST_F(WholePiaTest, PortBReadsTheLatchOnOutputsAndOneOnInputs) {
    struct Case {
        uint8_t cDirection, cLatch, cRead;
        bool bOsIn, bBasicIn, bSelfTestIn;
    };
    const Case aCases[] = {
        {0x00, 0x00, 0xFF, true, false, false},   // all inputs: the latch does not show
        {0xFF, 0x00, 0x00, false, true, true},    // all outputs
        {0xFF, 0xFD, 0xFD, true, true, false},    // the OS's choice with BASIC
        {0x01, 0x00, 0xFE, false, false, false},  // only bit 0 driven low
        {0x82, 0x00, 0x7D, true, true, true},     // bits 1 and 7 driven low
        {0x7E, 0xFD, 0xFD, true, true, false},    // bits 0 and 7 inputs, pulled up
    };
    for (const Case &c : aCases) {
        SCOPED_TRACE(testing::Message()
                     << "direction " << int(c.cDirection) << ", latch " << int(c.cLatch));
        Write(kPBCTL, 0x38);  // the direction register
        Write(kPORTB, c.cDirection);
        EXPECT_EQ(Read(kPORTB), c.cDirection);
        Write(kPBCTL, 0x3C);  // the port
        Write(kPORTB, c.cLatch);
        EXPECT_EQ(Read(kPORTB), c.cRead);
        EXPECT_EQ(_6502_AccessKind(Context(), 0xC000) == k6502AccessRom, c.bOsIn);
        EXPECT_EQ(_6502_AccessKind(Context(), 0xA000) == k6502AccessRom, c.bBasicIn);
        EXPECT_EQ(_6502_AccessKind(Context(), 0x5000) == k6502AccessRom, c.bSelfTestIn);
    }
}

// Port A reads its pins: the stick's and paddle buttons' lines pulled low,
// and outputs written 0.
TEST_F(WholePiaTest, PortAReadsThePinsWithTheOutputsOnThem) {
    struct Case {
        uint8_t cDirection, cLatch;
        uint8_t cStick;     // kAtariJoystick... pushed
        int nPaddleButton;  // -1: none
        uint8_t cRead;
    };
    const Case aCases[] = {
        {0x00, 0x00, 0, -1, 0xFF},
        {0x00, 0x00, kAtariJoystickUp | kAtariJoystickLeft, -1, 0xFA},
        {0x00, 0x00, 0, 3, 0x7F},
        {0xF0, 0x50, 0, -1, 0x5F},                   // outputs 1010 high nibble drive 0s
        {0xF0, 0xF0, kAtariJoystickRight, 1, 0xF7},  // stick right and paddle 1 both bit 3
    };
    for (const Case &c : aCases) {
        SCOPED_TRACE(testing::Message() << "direction " << int(c.cDirection) << ", latch "
                                        << int(c.cLatch) << ", stick " << int(c.cStick));
        AtariJoystick(Context(), 0x0F, false);
        for (int n = 0; n < 4; n++) AtariPaddleButton(Context(), n, false);
        AtariJoystick(Context(), c.cStick, true);
        if (c.nPaddleButton >= 0) AtariPaddleButton(Context(), c.nPaddleButton, true);
        Write(kPACTL, 0x38);
        Write(kPORTA, c.cDirection);
        Write(kPACTL, 0x3C);
        Write(kPORTA, c.cLatch);
        EXPECT_EQ(Read(kPORTA), c.cRead);
    }
}

// Only A0 and A1 reach the chip: every address of the page is one of the
// four registers.
TEST_F(WholePiaTest, TheFourRegistersRepeatOverThePage) {
    for (uint32_t l = 0xD304; l <= 0xD3FF; l += 0x1D) {
        SCOPED_TRACE(l);
        const uint16_t usRegister = uint16_t(kPORTA + (l & 3));
        Write(kPBCTL, 0x38);
        Write(kPORTB, 0xFF);
        Write(kPBCTL, 0x3C);
        Write(kPORTB, 0xFF);
        Write(kPACTL, 0x3C);
        Write(uint16_t(l), 0x34);
        EXPECT_EQ(Read(usRegister),
                  usRegister == kPORTB ? 0x34 : (usRegister == kPORTA ? 0xFF : 0x34));
        EXPECT_EQ(Read(uint16_t(l)), Read(usRegister));
    }
    // A clear of the whole page leaves port B all inputs: the OS ROM stays.
    Write(kPBCTL, 0x3C);
    for (uint32_t l = 0xD300; l <= 0xD3FF; l++) Write(uint16_t(l), 0);
    EXPECT_EQ(Read(kPBCTL), 0x00);
    EXPECT_EQ(Read(kPORTB), 0x00) << "the direction register";
    Write(kPBCTL, 0x04);
    EXPECT_EQ(Read(kPORTB), 0xFF);
    EXPECT_EQ(_6502_AccessKind(Context(), 0xC000), k6502AccessRom);
}

// CA1/CB1's flag: read in bit 7, cleared by reading the port (not the
// direction register), an interrupt with bit 0; CA2/CB2 follow bit 3 in the
// set/reset mode only.
TEST_F(WholePiaTest, ControlRegistersKeepTheFlagsAndDriveTheLines) {
    // The IRQ output as the exact processor takes it: a line.
    const auto Asserted = [this] { return (Context()->cIrqLines & k6502IrqSourcePia) != 0; };
    for (int nPort = 0; nPort < 2; nPort++) {
        SCOPED_TRACE(nPort);
        const uint16_t usControl = uint16_t(kPACTL + nPort), usPort = uint16_t(kPORTA + nPort);
        Write(usControl, 0x38);
        Pia_InterruptEdge(Context(), nPort);
        EXPECT_EQ(Read(usControl), 0xB8);
        EXPECT_FALSE(Asserted()) << "bit 0 clear: no interrupt";
        Read(usPort);
        EXPECT_EQ(Read(usControl), 0xB8) << "the direction register's read keeps the flag";
        Write(usControl, 0x3D);
        EXPECT_TRUE(Asserted()) << "enabled with the flag up";
        Read(usPort);
        EXPECT_EQ(Read(usControl), 0x3D);
        EXPECT_FALSE(Asserted()) << "the port's read clears the flag and the line";
        Pia_InterruptEdge(Context(), nPort);
        EXPECT_TRUE(Asserted());
        Write(usControl, 0x3C);
        EXPECT_FALSE(Asserted()) << "disabled with the flag up";
        Write(usControl, 0x3D);
        Read(usPort);
    }
    struct Line {
        uint8_t cControl;
        bool bLow;
    };
    const Line aLines[] = {{0x34, true}, {0x3C, false}, {0x24, false}, {0x14, false}, {0x30, true}};
    for (const Line &line : aLines) {
        SCOPED_TRACE(int(line.cControl));
        Write(kPACTL, line.cControl);
        Write(kPBCTL, uint8_t(line.cControl ^ 0x08));
        EXPECT_EQ(Pia_CassetteMotorOn(Context()), line.bLow);
        EXPECT_EQ(Pia_CommandAsserted(Context()),
                  (line.cControl & 0x30) == 0x30 ? !line.bLow : false);
    }
}

// The default machine keeps its PIA: direction bytes mask nothing and the
// page beyond the four registers is no chip's.
TEST_F(PiaTest, TheDefaultMachineHasNoneOfTheWholeChip) {
    Boot();
    Write(kPBCTL, 0x38);
    Write(kPORTB, 0x00);
    Write(kPBCTL, 0x3C);
    EXPECT_EQ(Read(kPORTB), 0xFD) << "the direction register masks nothing";
    EXPECT_EQ(_6502_AccessKind(Context(), 0xD304), k6502AccessRom);
    EXPECT_EQ(Read(kPBCTL), 0x3C);
}

// A program of our own (in RAM, as a cartridge's would be in its ROM)
// clears $D000-$D4FF, then lets the vertical blank in and counts: the NMI
// goes through the OS ROM's vector, which must still be there.
TEST_F(PiaTest, AProgramClearingTheChipPagesKeepsRunningOnTheFullMachine) {
    // ROM at $C000: copy the program to $0600 and jump there.
    SetCode(0xC000, {0xA2, 0x00,          // LDX #0
                     0xBD, 0x00, 0xC1,    // copy: LDA $C100,X
                     0x9D, 0x00, 0x06,    // STA $0600,X
                     0xE8, 0xD0, 0xF7,    // INX / BNE copy
                     0x4C, 0x00, 0x06});  // JMP $0600
    // Port B set up as the OS does (all outputs, $FF), then every byte of
    // the pages cleared: the latch goes 0 (the ROM out under the program)
    // until the mirrored direction register goes 0 too (every line an input).
    SetCode(0xC100, {0xA9, 0x38, 0x8D, 0x03, 0xD3,  // PBCTL = $38 (direction)
                     0xA9, 0xFF, 0x8D, 0x01, 0xD3,  // all outputs
                     0xA9, 0x3C, 0x8D, 0x03, 0xD3,  // PBCTL = $3C (the port)
                     0xA9, 0xFF, 0x8D, 0x01, 0xD3,  // PORTB = $FF
                     0xA9, 0xD0, 0x85, 0xF1,        // $F1 = $D0
                     0xA9, 0x00, 0x85, 0xF0,        // $F0 = 0
                     0xA8,                          // page: TAY
                     0x91, 0xF0,                    // clr: STA ($F0),Y
                     0xC8, 0xD0, 0xFB,              // INY / BNE clr
                     0xE6, 0xF1,                    // INC $F1
                     0xA6, 0xF1, 0xE0, 0xD5,        // LDX $F1 / CPX #$D5
                     0xD0, 0xF3,                    // BNE clr
                     0xA9, 0x40, 0x8D, 0x0E, 0xD4,  // NMIEN = $40
                     0xE6, 0xF2,                    // loop: INC $F2
                     0x4C, 0x2F, 0x06});            // JMP loop
    // The NMI handler in the OS ROM counts vertical blanks in $F3.
    SetCode(0xFF10, {0xE6, 0xF3, 0x8D, 0x0F, 0xD4, 0x40});  // INC $F3 / STA NMIRES / RTI
    SetCode(0xFFFA, {0x10, 0xFF});
    testing::internal::CaptureStdout();
    Boot(kAtariFlagFullMachine);
    testing::internal::GetCapturedStdout();
    RunFrames(20);
    EXPECT_EQ(_6502_AccessKind(Context(), 0xFFFA), k6502AccessRom) << "the OS ROM is in";
    EXPECT_GE(Memory()[0xF3], 10) << "vertical blanks through the ROM's vector";
    const uint8_t cCount = Memory()[0xF2];
    RunFrames(1);
    EXPECT_NE(Memory()[0xF2], cCount) << "still counting";
    EXPECT_GE(Context()->usPC, 0x0600);
}

}  // namespace
