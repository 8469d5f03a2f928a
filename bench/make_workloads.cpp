// Builds the benchmark workloads: for each one a directory holding the two
// ROM image files the machine starts from (ATARIXL.ROM with the workload's
// program, display list, font and vectors; ATARIBAS.ROM all NOPs).
//
//   make_workloads OUTPUT-DIR   writes OUTPUT-DIR/{text,mixed,dma-off,tune}/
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
//          second) the IRQ handler acknowledges; for the full machine (-x).
#include <sys/stat.h>

#include <cstdio>
#include <string>

#include "tests/support/rom_asm.h"

using namespace korvex_rom;

namespace {

constexpr uint16_t kDisplayList = 0xC800;
constexpr uint16_t kFont = 0xE000;
constexpr uint16_t kTextScreen = 0x3000;  // 24 x 40 bytes
constexpr uint16_t kMapScreen = 0x4000;   // 4 KiB of patterns for all modes

// Start-up shared by all workloads: stack, font, display list, colours, the
// screen memory filled, then the busy loop. cDmactl 0 leaves DMA off. bTune
// starts the sound and its timer, and plays in the vertical blank.
void EmitProgram(Assembler &a, uint8_t cDmactl, uint8_t cNmien, uint16_t usScreen,
                 bool bTune = false) {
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
    // Fill 16 pages of screen memory with a changing pattern.
    a.Op(LDA_IMM, 0);
    a.Op(STA_ZP, 0x80);
    a.Op(LDA_IMM, usScreen >> 8);
    a.Op(STA_ZP, 0x81);
    a.Op(LDX_IMM, 16);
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
    a.Op(CLI);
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
    a.Op(RTI);

    // Font: any 1 KiB of changing bytes.
    a.Org(kFont);
    for (int i = 0; i < 1024; i++) a.Byte(uint8_t(i * 37 + (i >> 3)));

    a.Org(0xFFFA);
    a.Word("nmi");
    a.Word("reset");
    a.Word("irq");
}

void EmitTextDisplayList(Assembler &a) {
    a.Org(kDisplayList);
    a.Bytes({0x70, 0x70, 0x70, 0x42});
    a.Word(kTextScreen);
    for (int i = 0; i < 23; i++) a.Byte(0x02);
    a.Byte(0x41);
    a.Word(kDisplayList);
}

// Modes 2-F (89 lines) twice, each line with LMS and a display-list interrupt.
void EmitMixedDisplayList(Assembler &a) {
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

bool WriteWorkload(const std::string &sDir, Assembler &a) {
    mkdir(sDir.c_str(), 0755);
    return WriteBytes(sDir + "/ATARIXL.ROM", a.OsRom()) &&
           WriteBytes(sDir + "/ATARIBAS.ROM", std::vector<uint8_t>(kBasicBytes, NOP));
}

}  // namespace

int main(int argc, char *argv[]) {
    if (argc != 2) {
        fprintf(stderr, "usage: make_workloads OUTPUT-DIR\n");
        return 2;
    }
    const std::string sOut = argv[1];
    mkdir(sOut.c_str(), 0755);

    Assembler text;
    EmitProgram(text, 0x22, 0x00, kTextScreen);
    EmitTextDisplayList(text);

    Assembler mixed;
    EmitProgram(mixed, 0x22, 0xC0, kMapScreen);
    EmitMixedDisplayList(mixed);

    Assembler dmaOff;
    EmitProgram(dmaOff, 0x00, 0x00, kTextScreen);
    EmitTextDisplayList(dmaOff);

    Assembler tune;
    EmitProgram(tune, 0x22, 0x40, kTextScreen, true);
    EmitTextDisplayList(tune);

    if (!WriteWorkload(sOut + "/text", text) || !WriteWorkload(sOut + "/mixed", mixed) ||
        !WriteWorkload(sOut + "/dma-off", dmaOff) || !WriteWorkload(sOut + "/tune", tune)) {
        perror("make_workloads");
        return 1;
    }
    return 0;
}
