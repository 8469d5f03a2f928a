// A tiny 6502 assembler for test programs and the benchmark workloads:
// code and data placed at absolute addresses in a 64 KiB image, labels with
// forward references (16-bit operands and relative branches), and the
// operating-system ROM file image taken from $C000-$FFFF.
//
// The OS ROM file lays out as the machine loads it: file bytes 0-4095 at
// $C000-$CFFF, 4096-6143 the self-test part (image $D000-$D7FF here), and
// 6144-16383 at $D800-$FFFF, so file offset = address - $C000 throughout.
#ifndef KORVEX_TESTS_SUPPORT_ROM_ASM_H
#define KORVEX_TESTS_SUPPORT_ROM_ASM_H

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <initializer_list>
#include <map>
#include <string>
#include <vector>

#include "chips/registers.h"  // the chip registers the programs touch

namespace korvex_rom {

// Opcodes used by the workloads and tests (documented instructions only).
// clang-format off
enum Opcode : uint8_t {
    ADC_IMM = 0x69, ADC_ZP = 0x65, AND_IMM = 0x29, ASL_A = 0x0A, BCC = 0x90, BCS = 0xB0,
    BEQ = 0xF0, BMI = 0x30, BNE = 0xD0, BPL = 0x10, CLC = 0x18, CLD = 0xD8, CLI = 0x58,
    CMP_IMM = 0xC9, CPX_IMM = 0xE0, CPY_IMM = 0xC0, DEC_ZP = 0xC6, DEX = 0xCA, DEY = 0x88,
    EOR_IMM = 0x49, EOR_ZP = 0x45, INC_ZP = 0xE6, INC_ABS = 0xEE, INX = 0xE8, INY = 0xC8,
    JMP_ABS = 0x4C, JSR_ABS = 0x20, LDA_IMM = 0xA9, LDA_ZP = 0xA5, LDA_ZPX = 0xB5,
    LDA_ABS = 0xAD, LDA_ABSX = 0xBD, LDA_ABSY = 0xB9, LDA_INDY = 0xB1, LDX_IMM = 0xA2,
    LDY_IMM = 0xA0, LSR_A = 0x4A, NOP = 0xEA, ORA_IMM = 0x09, PHA = 0x48, PLA = 0x68,
    ROL_A = 0x2A, RTI = 0x40, RTS = 0x60, SEC = 0x38, SEI = 0x78, STA_ZP = 0x85,
    STA_ZPX = 0x95, STA_ABS = 0x8D, STA_ABSX = 0x9D, STA_ABSY = 0x99, STA_INDY = 0x91,
    STX_ZP = 0x86, STY_ZP = 0x84, TAX = 0xAA, TAY = 0xA8, TXA = 0x8A, TXS = 0x9A,
    TYA = 0x98, BIT_ABS = 0x2C, EOR_ABS = 0x4D, STX_ABS = 0x8E, STY_ABS = 0x8C, CMP_ABS = 0xCD,
};
// clang-format on

constexpr uint16_t kOsFirst = 0xC000;
constexpr size_t kOsBytes = 16384;
constexpr size_t kBasicBytes = 8192;

class Assembler {
public:
    Assembler() : m_aImage(65536, NOP) {}

    void Org(uint16_t usAddress) { m_usPc = usAddress; }
    uint16_t Here() const { return m_usPc; }
    void Label(const std::string &sName) {
        if (!m_aLabels.emplace(sName, m_usPc).second) Fail("label defined twice: " + sName);
    }

    void Byte(uint8_t c) { m_aImage[m_usPc++] = c; }
    void Bytes(std::initializer_list<uint8_t> aBytes) {
        for (uint8_t c : aBytes) Byte(c);
    }
    void Bytes(const std::vector<uint8_t> &aBytes) {
        for (uint8_t c : aBytes) Byte(c);
    }
    void Word(uint16_t us) {
        Byte(uint8_t(us));
        Byte(uint8_t(us >> 8));
    }
    void Word(const std::string &sLabel) {
        Fixup(sLabel, false);
        Word(0);
    }

    // The usual start of a test ROM: the label "reset" at $C000 (where its
    // reset vector points), interrupts masked, binary arithmetic, the stack
    // pointer at $FF.
    void ResetEntry() {
        Org(0xC000);
        Label("reset");
        Op(SEI);
        Op(CLD);
        Op(LDX_IMM, 0xFF);
        Op(TXS);
    }

    // Instructions: implied, with a byte operand, with a 16-bit operand or
    // label, and relative branches to a label.
    void Op(Opcode e) { Byte(e); }
    void Op(Opcode e, uint8_t cOperand) {
        Byte(e);
        Byte(cOperand);
    }
    void OpW(Opcode e, uint16_t usOperand) {
        Byte(e);
        Word(usOperand);
    }
    void OpL(Opcode e, const std::string &sLabel) {
        Byte(e);
        Word(sLabel);
    }
    void Branch(Opcode e, const std::string &sLabel) {
        Byte(e);
        Fixup(sLabel, true);
        Byte(0);
    }

    // Resolves the labels and returns the whole 64 KiB image.
    const std::vector<uint8_t> &Image() {
        for (const FixupEntry &fix : m_aFixups) {
            auto it = m_aLabels.find(fix.sLabel);
            if (it == m_aLabels.end()) Fail("undefined label: " + fix.sLabel);
            if (fix.bRelative) {
                const int lOffset = int(it->second) - int(uint16_t(fix.usAt + 1));
                if (lOffset < -128 || lOffset > 127) Fail("branch out of range: " + fix.sLabel);
                m_aImage[fix.usAt] = uint8_t(lOffset);
            } else {
                m_aImage[fix.usAt] = uint8_t(it->second);
                m_aImage[uint16_t(fix.usAt + 1)] = uint8_t(it->second >> 8);
            }
        }
        m_aFixups.clear();
        return m_aImage;
    }

    // ATARIXL.ROM: the image from $C000 to $FFFF.
    std::vector<uint8_t> OsRom() {
        const std::vector<uint8_t> &aImage = Image();
        return std::vector<uint8_t>(aImage.begin() + kOsFirst, aImage.end());
    }

private:
    struct FixupEntry {
        uint16_t usAt;
        std::string sLabel;
        bool bRelative;
    };

    void Fixup(const std::string &sLabel, bool bRelative) {
        m_aFixups.push_back({m_usPc, sLabel, bRelative});
    }
    [[noreturn]] static void Fail(const std::string &sMessage) {
        fprintf(stderr, "rom_asm: %s\n", sMessage.c_str());
        abort();
    }

    std::vector<uint8_t> m_aImage;
    uint16_t m_usPc = kOsFirst;
    std::map<std::string, uint16_t> m_aLabels;
    std::vector<FixupEntry> m_aFixups;
};

// Internal (screen) codes of an ASCII string: $20-$5F -> $00-$3F,
// $60-$7F unchanged.
inline std::vector<uint8_t> ScreenCodes(const std::string &sText) {
    std::vector<uint8_t> aCodes;
    for (char c : sText) {
        const uint8_t u = uint8_t(c);
        aCodes.push_back(u >= 0x20 && u < 0x60 ? uint8_t(u - 0x20) : u);
    }
    return aCodes;
}

// Writes bytes to a file; false when it cannot be written whole.
inline bool WriteBytes(const std::string &sPath, const std::vector<uint8_t> &aBytes) {
    FILE *pFile = fopen(sPath.c_str(), "wb");
    if (pFile == nullptr) return false;
    const bool bOk = fwrite(aBytes.data(), 1, aBytes.size(), pFile) == aBytes.size();
    return fclose(pFile) == 0 && bOk;
}

}  // namespace korvex_rom

#endif
