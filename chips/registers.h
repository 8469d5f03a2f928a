// The register map of the machine's chips: one name for every write side and
// every read side of GTIA ($D000-$D01F), POKEY ($D200-$D20F), PIA
// ($D300-$D303) and ANTIC ($D400-$D40F), in address order, plus the bits that
// more than one part of the machine tests and the memory areas PORTB banks.
//
// A register whose two sides share a name (CONSOL, the PIA ports) has one
// constant. What a program writes lands on the write side
// (pContext->pWriteShadow at the address), what it reads comes from the read
// side (pContext->pMemory at the address); the handlers in gtia.cpp,
// pokey.cpp, pia.cpp and antic.cpp keep the two apart.
//
// To add a register: its constant here, its handler in the chip's file, its
// row (start-up values and handler) in machine/atari.cpp's register table.
#ifndef KORVEX_CHIPS_REGISTERS_H
#define KORVEX_CHIPS_REGISTERS_H

#include <cstdint>

// clang-format off

// --- GTIA, $D000-$D01F ------------------------------------------------------
//                                   write side             read side
constexpr uint16_t kHPOSP0 = 0xD000, kM0PF = 0xD000;
constexpr uint16_t kHPOSP1 = 0xD001, kM1PF = 0xD001;
constexpr uint16_t kHPOSP2 = 0xD002, kM2PF = 0xD002;
constexpr uint16_t kHPOSP3 = 0xD003, kM3PF = 0xD003;
constexpr uint16_t kHPOSM0 = 0xD004, kP0PF = 0xD004;
constexpr uint16_t kHPOSM1 = 0xD005, kP1PF = 0xD005;
constexpr uint16_t kHPOSM2 = 0xD006, kP2PF = 0xD006;
constexpr uint16_t kHPOSM3 = 0xD007, kP3PF = 0xD007;
constexpr uint16_t kSIZEP0 = 0xD008, kM0PL = 0xD008;
constexpr uint16_t kSIZEP1 = 0xD009, kM1PL = 0xD009;
constexpr uint16_t kSIZEP2 = 0xD00A, kM2PL = 0xD00A;
constexpr uint16_t kSIZEP3 = 0xD00B, kM3PL = 0xD00B;
constexpr uint16_t kSIZEM  = 0xD00C, kP0PL = 0xD00C;
constexpr uint16_t kGRAFP0 = 0xD00D, kP1PL = 0xD00D;
constexpr uint16_t kGRAFP1 = 0xD00E, kP2PL = 0xD00E;
constexpr uint16_t kGRAFP2 = 0xD00F, kP3PL = 0xD00F;
constexpr uint16_t kGRAFP3 = 0xD010, kTRIG0 = 0xD010;
constexpr uint16_t kGRAFM  = 0xD011, kTRIG1 = 0xD011;
constexpr uint16_t kCOLPM0 = 0xD012, kTRIG2 = 0xD012;
constexpr uint16_t kCOLPM1 = 0xD013, kTRIG3 = 0xD013;
constexpr uint16_t kCOLPM2 = 0xD014, kPAL   = 0xD014;
constexpr uint16_t kCOLPM3 = 0xD015;
constexpr uint16_t kCOLPF0 = 0xD016;
constexpr uint16_t kCOLPF1 = 0xD017;
constexpr uint16_t kCOLPF2 = 0xD018;
constexpr uint16_t kCOLPF3 = 0xD019;
constexpr uint16_t kCOLBK  = 0xD01A;
constexpr uint16_t kPRIOR  = 0xD01B;
constexpr uint16_t kVDELAY = 0xD01C;
constexpr uint16_t kGRACTL = 0xD01D;
constexpr uint16_t kHITCLR = 0xD01E;
constexpr uint16_t kCONSOL = 0xD01F;                  // both sides

constexpr uint16_t kCollisionRegisters = 16;          // M0PF ... P3PL

// --- POKEY, $D200-$D20F -----------------------------------------------------
//                                   write side             read side
constexpr uint16_t kAUDF1  = 0xD200, kPOT0   = 0xD200;
constexpr uint16_t kAUDC1  = 0xD201, kPOT1   = 0xD201;
constexpr uint16_t kAUDF2  = 0xD202, kPOT2   = 0xD202;
constexpr uint16_t kAUDC2  = 0xD203, kPOT3   = 0xD203;
constexpr uint16_t kAUDF3  = 0xD204, kPOT4   = 0xD204;
constexpr uint16_t kAUDC3  = 0xD205, kPOT5   = 0xD205;
constexpr uint16_t kAUDF4  = 0xD206, kPOT6   = 0xD206;
constexpr uint16_t kAUDC4  = 0xD207, kPOT7   = 0xD207;
constexpr uint16_t kAUDCTL = 0xD208, kALLPOT = 0xD208;
constexpr uint16_t kSTIMER = 0xD209, kKBCODE = 0xD209;
constexpr uint16_t kSKREST = 0xD20A, kRANDOM = 0xD20A;
constexpr uint16_t kPOTGO  = 0xD20B;
//                 $D20C: no register
constexpr uint16_t kSEROUT = 0xD20D, kSERIN  = 0xD20D;
constexpr uint16_t kIRQEN  = 0xD20E, kIRQST  = 0xD20E;
constexpr uint16_t kSKCTL  = 0xD20F, kSKSTAT = 0xD20F;

// IRQEN enable bits and IRQST status bits (IRQST active low).
constexpr uint8_t kIrqBreak              = 0x80;
constexpr uint8_t kIrqKeyboard           = 0x40;
constexpr uint8_t kIrqSerialInputReady   = 0x20;
constexpr uint8_t kIrqSerialOutputNeeded = 0x10;
constexpr uint8_t kIrqSerialOutputDone   = 0x08;
constexpr uint8_t kIrqTimer4             = 0x04;
constexpr uint8_t kIrqTimer2             = 0x02;
constexpr uint8_t kIrqTimer1             = 0x01;

// --- PIA, $D300-$D303 (both sides) ------------------------------------------
constexpr uint16_t kPORTA  = 0xD300;
constexpr uint16_t kPORTB  = 0xD301;
constexpr uint16_t kPACTL  = 0xD302;
constexpr uint16_t kPBCTL  = 0xD303;

// --- ANTIC, $D400-$D40F -----------------------------------------------------
//                                   write side             read side
constexpr uint16_t kDMACTL = 0xD400;
constexpr uint16_t kCHACTL = 0xD401;
constexpr uint16_t kDLISTL = 0xD402;
constexpr uint16_t kDLISTH = 0xD403;
constexpr uint16_t kHSCROL = 0xD404;
constexpr uint16_t kVSCROL = 0xD405;
//                 $D406: no register
constexpr uint16_t kPMBASE = 0xD407;
//                 $D408: no register
constexpr uint16_t kCHBASE = 0xD409;
constexpr uint16_t kWSYNC  = 0xD40A;
constexpr uint16_t kVCOUNT = 0xD40B;                  // read side only
constexpr uint16_t kPENH   = 0xD40C;                  // read side only
constexpr uint16_t kPENV   = 0xD40D;                  // read side only
constexpr uint16_t kNMIEN  = 0xD40E;
constexpr uint16_t kNMIRES = 0xD40F, kNMIST  = 0xD40F;

constexpr uint8_t kDmactlWidthMask = 0x03;  // 0 playfield off, 1 narrow, 2 normal, 3 wide
constexpr uint8_t kFineScrollMask  = 0x0F;  // HSCROL and VSCROL hold 4 bits
// NMIEN enable bits and NMIST status bits.
constexpr uint8_t kNmiDisplayList   = 0x80;
constexpr uint8_t kNmiVerticalBlank = 0x40;

// --- Memory areas -----------------------------------------------------------
// The chip area: every address without a register reads 0 and drops writes.
constexpr uint16_t kIoFirst       = 0xD000, kIoLast       = 0xD7FF;
// What PORTB banks (bit 7, bit 1, bit 0): the RAM under each ROM is kept.
constexpr uint16_t kSelfTestFirst = 0x5000, kSelfTestLast = 0x57FF;
constexpr uint16_t kBasicFirst    = 0xA000, kBasicLast    = 0xBFFF;  // the cartridge slot
constexpr uint16_t kOsC000First   = 0xC000, kOsC000Last   = 0xCFFF;
constexpr uint16_t kOsD800First   = 0xD800, kOsD800Last   = 0xFFFF;

// clang-format on

#endif
