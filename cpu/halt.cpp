// The halt handler: every opcode without a function of its own runs
// _6502_XXX, which prints the processor state, the stack and the code around
// PC on standard output, lets the halt hook (cpu/6502.h) write back what
// the machine owes the host, prints one line on standard error that says
// where the processor halted and on which opcode, and ends the process with
// status -1. The undocumented instructions themselves are inline in
// cpu/undocumented.h.
#include "cpu/6502_internal.h"

#include <cstdio>
#include <cstdlib>

// Halt dump: PC of the opcode, 20 stack bytes around cS, a listing from 30
// bytes before to 30 bytes after PC; then the hook; then the line on
// standard error (after the dump is flushed and anything the hook said, so
// that on a terminal it is the last line shown), and exit(-1) with no other
// cleanup.
constexpr int k6502HaltStackBelow = 10;
constexpr int k6502HaltStackAbove = 9;
constexpr int k6502HaltListingReach = 30;

namespace {

_6502_HaltHook m_pHaltHook = nullptr;

}  // namespace

void _6502_SetHaltHook(_6502_HaltHook pHook) { m_pHaltHook = pHook; }

void _6502_XXX(_6502_Context *pContext) {
    const uint16_t usOpcodeAddress = uint16_t(pContext->usPC - 1);  // the fetch moved PC past it
    printf("\nPC = $%04X, SP = $01%02X\n", usOpcodeAddress, pContext->cS);
    for (int i = pContext->cS - k6502HaltStackBelow; i <= pContext->cS + k6502HaltStackAbove; i++)
        printf("$01%02X: $%02X\n", i & 0xFF, pContext->pMemory[k6502StackPage + (i & 0xFF)]);
    // The start wraps to 16 bits; the bound and the $FFFF limit do not.
    uint32_t lEnd = uint32_t(pContext->usPC) + k6502HaltListingReach;
    for (uint32_t l = uint16_t(pContext->usPC - k6502HaltListingReach); l < lEnd && l <= 0xFFFF;)
        l += _6502_Disassemble(pContext, uint16_t(l));
    puts("\n");
    fflush(stdout);
    if (m_pHaltHook) m_pHaltHook(pContext);
    fprintf(stderr, "processor halted at $%04X: opcode $%02X\n", usOpcodeAddress,
            pContext->pMemory[usOpcodeAddress]);
    exit(-1);
}
