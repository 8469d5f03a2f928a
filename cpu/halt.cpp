// The halt handler: every opcode without a function of its own runs
// _6502_XXX, which hands the halt to the halt hook (cpu/6502.h) or, with
// none, does the default: the processor state, the stack and the code around
// PC on standard output, one line on standard error that says where the
// processor halted and on which opcode, and exit status -1. The
// undocumented instructions themselves are inline in cpu/undocumented.h.
#include "cpu/6502_internal.h"

#include <cstdlib>

// Halt dump: PC of the opcode, 20 stack bytes around cS, a listing from 30
// bytes before to 30 bytes after PC. The line on standard error comes after
// the dump is flushed and after anything a hook said, so that on a terminal
// it is the last line shown; then exit(-1) with no other cleanup.
constexpr int k6502HaltStackBelow = 10;
constexpr int k6502HaltStackAbove = 9;
constexpr int k6502HaltListingReach = 30;

namespace {

_6502_HaltHook m_pHaltHook = nullptr;

}  // namespace

void _6502_SetHaltHook(_6502_HaltHook pHook) { m_pHaltHook = pHook; }

bool _6502_OpcodeHalts(uint8_t cOpcode) {
    return m_a6502CodeTable[cOpcode].cInstruction == k6502XXX;
}

// PC has moved past the halting opcode by one (its fetch).
void _6502_HaltDump(_6502_Context *pContext) {
    const uint16_t usOpcodeAddress = uint16_t(pContext->usPC - 1);
    _6502_Log(k6502LogTrace, "\nPC = $%04X, SP = $01%02X\n", usOpcodeAddress, pContext->cS);
    for (int i = pContext->cS - k6502HaltStackBelow; i <= pContext->cS + k6502HaltStackAbove; i++)
        _6502_Log(k6502LogTrace, "$01%02X: $%02X\n", i & 0xFF,
                  pContext->pMemory[k6502StackPage + (i & 0xFF)]);
    // The start wraps to 16 bits; the bound and the $FFFF limit do not.
    uint32_t lEnd = uint32_t(pContext->usPC) + k6502HaltListingReach;
    for (uint32_t l = uint16_t(pContext->usPC - k6502HaltListingReach); l < lEnd && l <= 0xFFFF;)
        l += _6502_Disassemble(pContext, uint16_t(l));
    // A message, so that the dump is flushed before what follows.
    _6502_Log(k6502LogMessage, "\n\n");
}

void _6502_HaltExit(_6502_Context *pContext) {
    const uint16_t usOpcodeAddress = uint16_t(pContext->usPC - 1);
    _6502_Log(k6502LogError, "processor halted at $%04X: opcode $%02X\n", usOpcodeAddress,
              pContext->pMemory[usOpcodeAddress]);
    exit(-1);
}

void _6502_XXX(_6502_Context *pContext) {
    if (!m_pHaltHook) {
        _6502_HaltDump(pContext);
        _6502_HaltExit(pContext);
    }
    m_pHaltHook(pContext);
    // The hook came back: the processor stays on the opcode.
    pContext->usPC = uint16_t(pContext->usPC - 1);
}
