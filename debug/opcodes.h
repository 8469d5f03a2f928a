// The debugger's own table of the 256 opcodes: mnemonic, addressing mode and
// what the instruction does with its data byte, for the disassembly, the
// watchpoints and the profile. The undocumented opcodes carry their usual
// names; the twelve that stop the processor are JAM. It does not ask the
// processor core, whose tables are its own business: only which opcodes
// halt it (_6502_OpcodeHalts) comes from there.
#ifndef KORVEX_DEBUG_OPCODES_H
#define KORVEX_DEBUG_OPCODES_H

#include <cstdint>

enum DebugMode : uint8_t {
    kDebugImplied,
    kDebugAccumulator,
    kDebugImmediate,
    kDebugZeroPage,
    kDebugZeroPageX,
    kDebugZeroPageY,
    kDebugAbsolute,
    kDebugAbsoluteX,
    kDebugAbsoluteY,
    kDebugIndirect,
    kDebugIndexedIndirect,  // (zp,X)
    kDebugIndirectIndexed,  // (zp),Y
    kDebugRelative,
};

// What an instruction does with the byte at its effective address.
enum DebugAccess : uint8_t {
    kDebugAccessNone,
    kDebugAccessRead,
    kDebugAccessWrite,
    kDebugAccessModify
};

struct DebugOpcode {
    const char *pMnemonic;
    DebugMode eMode;
    DebugAccess eAccess;
};

const DebugOpcode &DebugOpcode_Of(uint8_t cOpcode);
// Bytes of the instruction (1-3).
uint8_t DebugOpcode_Length(DebugMode eMode);

constexpr uint8_t kDebugOpcodeBrk = 0x00;
constexpr uint8_t kDebugOpcodeJsr = 0x20;
constexpr uint8_t kDebugOpcodeRti = 0x40;
constexpr uint8_t kDebugOpcodeRts = 0x60;

#endif
