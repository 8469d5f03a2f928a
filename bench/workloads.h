// The benchmark workloads as ROM images, shared by make_workloads (which
// writes them for korvex_bench) and the frame probe test (which runs each one
// on the fast and on the cycle-by-cycle machine):
//
// text     a normal-width mode 2 screen of 24 lines (the usual text screen),
//          processor busy in a load/add/store loop all frame long;
// mixed    every mode 2-F twice with LMS, a display-list interrupt on every
//          mode line whose handler waits for WSYNC and changes COLBK, COLPF0
//          and COLPF2, and the busy loop between;
// dma-off  DMACTL 0 (no display list, every line blank), the busy loop only;
// tune     the text screen and busy loop, with POKEY playing: channels 1-3
//          pure tones whose dividers the vertical-blank interrupt changes
//          every frame, channel 4 noise whose timer interrupt (about 250 a
//          second) the IRQ handler acknowledges; for the full machine (-x);
// mode-f   192 lines of mode F (the 320-dot bitmap screen), busy loop;
// raster   the text screen with the processor in a WSYNC loop that gives
//          every scan line a new COLBK and COLPF2, moving each frame (the
//          vertical-blank interrupt steps the phase);
// players  the mixed screen with player/missile DMA (one-line resolution):
//          the vertical-blank interrupt moves the four players and missiles,
//          changes their sizes and PRIOR (fifth player, multicolour, the
//          priority bits, combinations included) every frame and copies the
//          collision registers to RAM before HITCLR; each display-list
//          interrupt moves player 1 and widens missile 0 in the middle of a
//          line; for the full machine (-x).
//
// Programs that touch the chips all the time (the text screen and nothing
// else unless said):
// poll     VCOUNT and RANDOM read every 4 cycles, the result stored;
// vwait    a VCOUNT wait loop: the value stored each time it changes;
// colbk    COLBK written every 4 cycles, new values each round;
// dli      192 lines of mode E, a display-list interrupt on every one whose
//          handler changes COLBK and COLPF2 at once (no WSYNC);
// and for the full machine (-x):
// moves    players on (DMA, text screen), HPOSP0-3 written every 4 cycles;
// shapes   players placed, no player DMA, GRAFP0-3 written every 4 cycles;
// audc     channel 1 at 64 kHz / 11, AUDC1 written every 4 cycles;
// high     all four channels at the top pitch (1 and 3 at 1.79 MHz, 2 and
//          4 at 64 kHz, dividers 0), no writes at all;
// timers   timer 1 at 1.79 MHz / 66 (539 IRQs a frame, silent), each IRQ
//          only acknowledged and counted.
#ifndef KORVEX_BENCH_WORKLOADS_H
#define KORVEX_BENCH_WORKLOADS_H

#include <initializer_list>
#include <map>
#include <string>
#include <vector>

#include "tests/support/rom_asm.h"

namespace korvex_workloads {

using namespace korvex_rom;

inline constexpr uint16_t kDisplayList = 0xC800;
inline constexpr uint16_t kFont = 0xE000;
inline constexpr uint16_t kTextScreen = 0x3000;  // 24 x 40 bytes
inline constexpr uint16_t kMapScreen = 0x4000;   // 4 KiB of patterns for all modes

// Start-up shared by all workloads: stack, font, display list, colours, the
// screen memory filled, then the busy loop. cDmactl 0 leaves DMA off.
enum class WorkloadLoop {
    kBusy,
    kRaster,
    kTune,
    kPlayers,
    kPoll,
    kVcountWait,
    kColours,
    kDli,
    kMoves,
    kShapes,
    kAudc,
    kHigh,
    kTimers
};

// An unrolled run of lCount 4-cycle accesses (absolute addressing) cycling
// through the opcodes and registers given.
inline void EmitAccesses(Assembler &a, int lCount, std::initializer_list<Opcode> aOpcodes,
                         std::initializer_list<uint16_t> aRegisters) {
    for (int i = 0; i < lCount; i++) {
        a.OpW(aOpcodes.begin()[size_t(i) % aOpcodes.size()],
              aRegisters.begin()[size_t(i) % aRegisters.size()]);
    }
}

// The sound set-up of the workloads that play: SKCTL out of its reset
// state, AUDCTL, then each channel's AUDF and AUDC (AUDC 0 leaves it off).
inline void EmitSound(Assembler &a, uint8_t cAudctl, const uint8_t (&aAudf)[4],
                      const uint8_t (&aAudc)[4]) {
    a.Op(LDA_IMM, 3);
    a.OpW(STA_ABS, kSKCTL);
    a.Op(LDA_IMM, cAudctl);
    a.OpW(STA_ABS, kAUDCTL);
    for (uint16_t i = 0; i < 4; i++) {
        a.Op(LDA_IMM, aAudf[i]);
        a.OpW(STA_ABS, uint16_t(kAUDF1 + 2 * i));
        a.Op(LDA_IMM, aAudc[i]);
        a.OpW(STA_ABS, uint16_t(kAUDC1 + 2 * i));
    }
}

// Start-up shared by all workloads: stack, font, display list, colours,
// cScreenPages of screen memory filled, then the main loop. cDmactl 0 leaves
// DMA off. kTune starts the sound and its timer and plays in the vertical
// blank; kRaster runs the WSYNC loop instead of the busy one.
inline void EmitProgram(Assembler &a, uint8_t cDmactl, uint8_t cNmien, uint16_t usScreen,
                        uint8_t cScreenPages = 16, WorkloadLoop eLoop = WorkloadLoop::kBusy) {
    const bool bTune = eLoop == WorkloadLoop::kTune;
    const bool bRaster = eLoop == WorkloadLoop::kRaster;
    const bool bPlayers = eLoop == WorkloadLoop::kPlayers;
    const bool bShapes = eLoop == WorkloadLoop::kShapes;
    const bool bObjects = bPlayers || eLoop == WorkloadLoop::kMoves || bShapes;
    const bool bDli = eLoop == WorkloadLoop::kDli;
    const bool bTimers = eLoop == WorkloadLoop::kTimers;
    a.Org(0xC000);
    a.Label("reset");
    a.Op(SEI);
    a.Op(CLD);
    a.Op(LDX_IMM, 0xFF);
    a.Op(TXS);
    a.Op(LDA_IMM, kFont >> 8);
    a.OpW(STA_ABS, kCHBASE);
    a.Op(LDA_IMM, uint8_t(kDisplayList));
    a.OpW(STA_ABS, kDLISTL);
    a.Op(LDA_IMM, kDisplayList >> 8);
    a.OpW(STA_ABS, kDLISTH);
    a.Op(LDA_IMM, 0x0F);
    a.OpW(STA_ABS, kCOLPF1);
    a.Op(LDA_IMM, 0x94);
    a.OpW(STA_ABS, kCOLPF2);
    a.Op(LDA_IMM, 0x34);
    a.OpW(STA_ABS, kCOLBK);
    a.Op(LDA_IMM, 0xC8);
    a.OpW(STA_ABS, kCOLPF0);
    a.Op(LDA_IMM, 0x46);
    a.OpW(STA_ABS, kCOLPF3);
    // Fill cScreenPages pages of screen memory with a changing pattern.
    a.Op(LDA_IMM, 0);
    a.Op(STA_ZP, 0x80);
    a.Op(LDA_IMM, uint8_t(usScreen >> 8));
    a.Op(STA_ZP, 0x81);
    a.Op(LDX_IMM, cScreenPages);
    a.Op(LDY_IMM, 0);
    a.Label("fill");
    a.Op(TYA);
    a.Op(EOR_ZP, 0x81);
    a.Op(AND_IMM, 0x7F);
    a.Op(STA_INDY, 0x80);
    a.Op(INY);
    a.Branch(BNE, "fill");
    a.Op(INC_ZP, 0x81);
    a.Op(DEX);
    a.Branch(BNE, "fill");
    if (bObjects) {
        // P/M area $5000-$57FF: a pattern in every byte, then DMA into GTIA.
        a.Op(LDA_IMM, 0x50);
        a.Op(STA_ZP, 0x81);
        a.Op(LDX_IMM, 8);
        a.Label("pm_fill");
        a.Op(TYA);
        a.Op(EOR_ZP, 0x81);
        a.Op(ROL_A);
        a.Op(STA_INDY, 0x80);
        a.Op(INY);
        a.Branch(BNE, "pm_fill");
        a.Op(INC_ZP, 0x81);
        a.Op(DEX);
        a.Branch(BNE, "pm_fill");
        a.Op(LDA_IMM, 0x50);
        a.OpW(STA_ABS, kPMBASE);
        a.Op(LDA_IMM, bShapes ? 0x00 : 0x03);
        a.OpW(STA_ABS, kGRACTL);
        for (uint16_t i = 0; i < 4; i++) {
            a.Op(LDA_IMM, uint8_t(0x16 + 0x32 * i));
            a.OpW(STA_ABS, uint16_t(kCOLPM0 + i));
            a.Op(LDA_IMM, uint8_t(0x50 + 0x18 * i));
            a.OpW(STA_ABS, uint16_t(kHPOSP0 + i));
        }
    }
    a.Op(LDA_IMM, cDmactl);
    a.OpW(STA_ABS, kDMACTL);
    a.Op(LDA_IMM, cNmien);
    a.OpW(STA_ABS, kNMIEN);
    if (bTune) {
        a.Op(LDA_IMM, 3);
        a.OpW(STA_ABS, kSKCTL);
        a.Op(LDA_IMM, 0);
        a.OpW(STA_ABS, kAUDCTL);
        const uint8_t aAudc[4] = {0xA8, 0xA6, 0xA4, 0x83};
        for (uint16_t i = 0; i < 4; i++) {
            a.Op(LDA_IMM, uint8_t(60 + 40 * i));
            a.OpW(STA_ABS, uint16_t(kAUDF1 + 2 * i));
            a.Op(LDA_IMM, aAudc[i]);
            a.OpW(STA_ABS, uint16_t(kAUDC1 + 2 * i));
        }
        a.Op(LDA_IMM, 0x04);
        a.OpW(STA_ABS, kIRQEN);
        a.OpW(STA_ABS, kSTIMER);
    }
    if (eLoop == WorkloadLoop::kAudc) EmitSound(a, 0x00, {10, 0, 0, 0}, {0xA8, 0, 0, 0});
    if (eLoop == WorkloadLoop::kHigh) EmitSound(a, 0x60, {0, 0, 0, 0}, {0xA8, 0xA6, 0xA4, 0xA2});
    if (bTimers) {
        EmitSound(a, 0x40, {62, 0, 0, 0}, {0xA0, 0, 0, 0});
        a.Op(LDA_IMM, 0x01);
        a.OpW(STA_ABS, kIRQEN);
        a.OpW(STA_ABS, kSTIMER);
    }
    a.Op(CLI);
    if (eLoop == WorkloadLoop::kPoll) {
        a.Op(LDX_IMM, 0);
        a.Label("poll");
        a.OpW(LDA_ABS, kVCOUNT);
        EmitAccesses(a, 15, {EOR_ABS}, {kRANDOM, kVCOUNT});
        a.OpW(STA_ABSX, 0x0600);
        a.Op(INX);
        a.OpL(JMP_ABS, "poll");
    }
    if (eLoop == WorkloadLoop::kVcountWait) {
        a.Op(LDX_IMM, 0);
        a.Label("vwait");
        a.OpW(LDA_ABS, kVCOUNT);
        a.Label("vwait_same");
        a.OpW(CMP_ABS, kVCOUNT);
        a.Branch(BEQ, "vwait_same");
        a.OpW(STA_ABSX, 0x0600);
        a.Op(INX);
        a.OpL(JMP_ABS, "vwait");
    }
    if (eLoop == WorkloadLoop::kColours || eLoop == WorkloadLoop::kMoves || bShapes ||
        eLoop == WorkloadLoop::kAudc) {
        // Three values from A, X and Y in turn, 24 writes a round.
        static const std::map<WorkloadLoop, std::vector<uint16_t>> kTargets = {
            {WorkloadLoop::kColours, {kCOLBK}},
            {WorkloadLoop::kMoves, {kHPOSP0, kHPOSP1, kHPOSP2, kHPOSP3}},
            {WorkloadLoop::kShapes, {kGRAFP0, kGRAFP1, kGRAFP2, kGRAFP3}},
            {WorkloadLoop::kAudc, {kAUDC1}}};
        const std::vector<uint16_t> &aTargets = kTargets.at(eLoop);
        a.Op(LDA_IMM, 0x40);
        a.Op(LDX_IMM, 0x80);
        a.Op(LDY_IMM, 0xC0);
        a.Label("writes");
        static const Opcode aStores[3] = {STA_ABS, STX_ABS, STY_ABS};
        for (size_t i = 0; i < 24; i++) a.OpW(aStores[i % 3], aTargets[i % aTargets.size()]);
        a.Op(ADC_IMM, 0x07);
        a.Op(INX);
        a.Op(DEY);
        a.OpL(JMP_ABS, "writes");
    }
    if (bRaster) {
        // The raster loop: wait for the end of the line, then a colour for
        // the next one from the scan line and the frame's phase.
        a.Label("raster");
        a.OpW(LDA_ABS, kVCOUNT);
        a.Op(ASL_A);
        a.Op(ADC_ZP, 0x85);
        a.OpW(STA_ABS, kWSYNC);
        a.OpW(STA_ABS, kCOLBK);
        a.Op(EOR_IMM, 0x0F);
        a.OpW(STA_ABS, kCOLPF2);
        a.OpL(JMP_ABS, "raster");
    }
    // The busy loop: loads, adds and stores through RAM all frame long.
    a.Label("busy");
    a.Op(LDY_IMM, 0);
    a.Label("busy_byte");
    a.OpW(LDA_ABSY, 0x0500);
    a.Op(ADC_ZP, 0x82);
    a.Op(STA_ZP, 0x82);
    a.Op(EOR_IMM, 0x55);
    a.OpW(STA_ABSY, 0x0600);
    a.Op(INY);
    a.Branch(BNE, "busy_byte");
    a.Op(INC_ZP, 0x83);
    a.OpL(JMP_ABS, "busy");

    // NMI: a display-list interrupt (NMIST bit 7) waits for the end of the
    // line and sets three colours from a running value; the vertical-blank
    // interrupt resets that value.
    a.Label("nmi");
    a.Op(PHA);
    a.OpW(BIT_ABS, kNMIST);
    a.Branch(BPL, "vbi");
    a.Op(LDA_ZP, 0x84);
    a.Op(CLC);
    a.Op(ADC_IMM, 0x13);
    a.Op(STA_ZP, 0x84);
    if (bDli) {
        // At once, wherever on the line the interrupt came.
        a.OpW(STA_ABS, kCOLBK);
        a.Op(EOR_IMM, 0xFF);
        a.OpW(STA_ABS, kCOLPF2);
        a.Op(PLA);
        a.Op(RTI);
    }
    if (bPlayers) {
        // In the middle of the line: player 1 moves, missile 0 widens.
        a.OpW(STA_ABS, kHPOSP1);
        a.OpW(STA_ABS, kSIZEM);
    }
    a.OpW(STA_ABS, kWSYNC);
    a.OpW(STA_ABS, kCOLBK);
    a.OpW(STA_ABS, kCOLPF0);
    a.Op(EOR_IMM, 0xFF);
    a.OpW(STA_ABS, kCOLPF2);
    a.Op(PLA);
    a.Op(RTI);
    a.Label("vbi");
    a.OpW(STA_ABS, kNMIRES);
    a.Op(LDA_IMM, 0);
    a.Op(STA_ZP, 0x84);
    if (bRaster) a.Op(INC_ZP, 0x85);  // the raster's phase
    if (bPlayers) {
        // The collisions of the frame to RAM, then HITCLR.
        a.Op(TXA);
        a.Op(PHA);
        a.Op(LDX_IMM, 15);
        a.Label("hits");
        a.OpW(LDA_ABSX, kM0PF);
        a.OpW(STA_ABSX, 0x0700);
        a.Op(DEX);
        a.Branch(BPL, "hits");
        a.OpW(STA_ABS, kHITCLR);
        // Positions, sizes and PRIOR from a frame counter.
        a.Op(INC_ZP, 0x88);
        a.Op(LDA_ZP, 0x88);
        a.Op(LDX_IMM, 7);
        a.Label("moves");
        a.OpW(STA_ABSX, kHPOSP0);
        a.Op(ADC_IMM, 0x1D);
        a.Op(DEX);
        a.Branch(BPL, "moves");
        a.Op(LDX_IMM, 3);
        a.Label("sizes");
        a.OpW(STA_ABSX, kSIZEP0);
        a.Op(LSR_A);
        a.Op(DEX);
        a.Branch(BPL, "sizes");
        a.OpW(STA_ABS, kSIZEM);
        a.Op(LDA_ZP, 0x88);
        a.Op(LSR_A);
        a.Op(LSR_A);
        a.Op(LSR_A);
        a.Op(TAX);
        a.OpW(LDA_ABSX, 0xC700);  // PRIOR table below
        a.OpW(STA_ABS, kPRIOR);
        a.Op(PLA);
        a.Op(TAX);
    }
    if (bTune) {
        // Next step of the tune: three dividers from a frame counter.
        a.Op(INC_ZP, 0x86);
        a.Op(LDA_ZP, 0x86);
        a.Op(AND_IMM, 0x3F);
        a.Op(ADC_IMM, 40);
        a.OpW(STA_ABS, kAUDF1);
        a.Op(ASL_A);
        a.OpW(STA_ABS, kAUDF2);
        a.Op(LSR_A);
        a.Op(LSR_A);
        a.Op(ADC_IMM, 20);
        a.OpW(STA_ABS, kAUDF3);
    }
    a.Op(PLA);
    a.Op(RTI);
    a.Label("irq");
    if (bTune) {
        // Timer 4: acknowledged, counted.
        a.Op(PHA);
        a.Op(LDA_IMM, 0);
        a.OpW(STA_ABS, kIRQEN);
        a.Op(LDA_IMM, 0x04);
        a.OpW(STA_ABS, kIRQEN);
        a.Op(INC_ZP, 0x87);
        a.Op(PLA);
    }
    if (bTimers) {
        // Timer 1: acknowledged, counted.
        a.Op(PHA);
        a.Op(LDA_IMM, 0);
        a.OpW(STA_ABS, kIRQEN);
        a.Op(LDA_IMM, 0x01);
        a.OpW(STA_ABS, kIRQEN);
        a.Op(INC_ZP, 0x87);
        a.Op(PLA);
    }
    a.Op(RTI);

    // Font: any 1 KiB of changing bytes.
    a.Org(kFont);
    for (int i = 0; i < 1024; i++) a.Byte(uint8_t(i * 37 + (i >> 3)));

    if (bPlayers) {
        // PRIOR, 8 frames each: the four priorities, none, conflicting
        // combinations, fifth player and multicolour.
        a.Org(0xC700);
        for (int i = 0; i < 256; i++) {
            static const uint8_t aPrior[16] = {0x01, 0x02, 0x04, 0x08, 0x00, 0x0A, 0x05, 0x11,
                                               0x21, 0x34, 0x0F, 0x28, 0x31, 0x03, 0x0C, 0x14};
            a.Byte(aPrior[i % 16]);
        }
    }

    a.Org(0xFFFA);
    a.Word("nmi");
    a.Word("reset");
    a.Word("irq");
}

inline void EmitTextDisplayList(Assembler &a) {
    a.Org(kDisplayList);
    a.Bytes({0x70, 0x70, 0x70, 0x42});
    a.Word(kTextScreen);
    for (int i = 0; i < 23; i++) a.Byte(0x02);
    a.Byte(0x41);
    a.Word(kDisplayList);
}

// Modes 2-F (89 lines) twice, each line with LMS and a display-list interrupt.
inline void EmitMixedDisplayList(Assembler &a) {
    a.Org(kDisplayList);
    a.Bytes({0x70, 0x70, 0x70});
    for (int lPass = 0; lPass < 2; lPass++) {
        for (uint8_t cMode = 2; cMode <= 0x0F; cMode++) {
            a.Byte(uint8_t(0x80 | 0x40 | cMode));
            a.Word(uint16_t(kMapScreen + 0x100 * cMode + 0x30 * lPass));
        }
    }
    a.Byte(0x41);
    a.Word(kDisplayList);
}

// 192 lines of mode F: 102 lines from kMapScreen (4 080 bytes, the most a
// 4 KiB block holds), then a second LMS for the other 90. cLine is each
// line's instruction without LMS (mode E with a display-list interrupt:
// $8E, the same 40 bytes a line).
inline void EmitModeFDisplayList(Assembler &a, uint8_t cLine = 0x0F) {
    a.Org(kDisplayList);
    a.Bytes({0x70, 0x70, 0x70, uint8_t(0x40 | cLine)});
    a.Word(kMapScreen);
    for (int i = 1; i < 102; i++) a.Byte(cLine);
    a.Byte(uint8_t(0x40 | cLine));
    a.Word(uint16_t(kMapScreen + 0x1000));
    for (int i = 1; i < 90; i++) a.Byte(cLine);
    a.Byte(0x41);
    a.Word(kDisplayList);
}

inline const std::vector<std::string> &WorkloadNames() {
    static const std::vector<std::string> aNames = {"text", "mixed", "dma-off", "mode-f", "raster",
                                                    "poll", "vwait", "colbk",   "dli"};
    return aNames;
}

// The workloads made for the full machine (-x).
inline const std::vector<std::string> &FullMachineWorkloadNames() {
    static const std::vector<std::string> aNames = {"tune", "players", "moves", "shapes",
                                                    "audc", "high",    "timers"};
    return aNames;
}

// The workloads on the text screen with their main loop alone.
inline const std::map<std::string, WorkloadLoop> &WorkloadLoops() {
    static const std::map<std::string, WorkloadLoop> aLoops = {
        {"poll", WorkloadLoop::kPoll},     {"vwait", WorkloadLoop::kVcountWait},
        {"colbk", WorkloadLoop::kColours}, {"shapes", WorkloadLoop::kShapes},
        {"audc", WorkloadLoop::kAudc},     {"high", WorkloadLoop::kHigh},
        {"timers", WorkloadLoop::kTimers}};
    return aLoops;
}

// The ATARIXL.ROM image of a workload (empty for an unknown name).
inline std::vector<uint8_t> WorkloadOsRom(const std::string &sName) {
    Assembler a;
    if (sName == "text") {
        EmitProgram(a, 0x22, 0x00, kTextScreen);
        EmitTextDisplayList(a);
    } else if (sName == "mixed") {
        EmitProgram(a, 0x22, 0xC0, kMapScreen);
        EmitMixedDisplayList(a);
    } else if (sName == "dma-off") {
        EmitProgram(a, 0x00, 0x00, kTextScreen);
        EmitTextDisplayList(a);
    } else if (sName == "tune") {
        EmitProgram(a, 0x22, 0x40, kTextScreen, 16, WorkloadLoop::kTune);
        EmitTextDisplayList(a);
    } else if (sName == "mode-f") {
        EmitProgram(a, 0x22, 0x00, kMapScreen, 32);
        EmitModeFDisplayList(a);
    } else if (sName == "players") {
        EmitProgram(a, 0x3E, 0xC0, kMapScreen, 16, WorkloadLoop::kPlayers);
        EmitMixedDisplayList(a);
    } else if (sName == "raster") {
        EmitProgram(a, 0x22, 0x40, kTextScreen, 16, WorkloadLoop::kRaster);
        EmitTextDisplayList(a);
    } else if (sName == "dli") {
        EmitProgram(a, 0x22, 0xC0, kMapScreen, 32, WorkloadLoop::kDli);
        EmitModeFDisplayList(a, 0x8E);
    } else if (sName == "moves") {
        EmitProgram(a, 0x3E, 0x00, kTextScreen, 16, WorkloadLoop::kMoves);
        EmitTextDisplayList(a);
    } else if (WorkloadLoops().count(sName)) {
        EmitProgram(a, 0x22, 0x00, kTextScreen, 16, WorkloadLoops().at(sName));
        EmitTextDisplayList(a);
    } else {
        return {};
    }
    return a.OsRom();
}

// ATARIBAS.ROM of every workload: all NOPs.
inline std::vector<uint8_t> WorkloadBasicRom() { return std::vector<uint8_t>(kBasicBytes, NOP); }

}  // namespace korvex_workloads

#endif
