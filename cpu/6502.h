// 6502 processor core: context, memory bus and the operations that drive it.
//
// What follows describes the design's processor, which a context runs by
// default; _6502_SetExact (below) switches a context to the exact NMOS one,
// which makes every bus cycle through the table at its own llCycle, prints
// nothing and never halts (cpu/exact.cpp).
//
// The memory bus is a table of one access function per address. RAM, ROM and
// chip registers differ only by the function installed there. Opcodes, operand
// bytes, zero-page pointers, the stack and vectors are read from pMemory
// directly; only an instruction's data operand goes through the table.
//
// Timing: an instruction runs whole within one _6502_Execute step and its
// table cycles are added to llCycle afterwards, so everything called during
// the instruction (access functions, _6502_Stall) sees llCycle as it stood
// when the instruction began. There is no page-crossing penalty.
//
// Flags are whole bytes: zero is clear, any non-zero value is set (often the
// masked bit itself, e.g. cN = value & 0x80). Readers test for non-zero only.
//
// Use: _6502_Init once per program (builds the shared opcode table), then
// _6502_Open; fill pMemory, mark ROM and chip registers with _6502_SetRom /
// _6502_SetIo; _6502_Reset; _6502_Execute, _6502_Run or _6502_RunBlock;
// _6502_Close (which also frees pAtari, a block from malloc/calloc).
// Undocumented instructions print their mnemonic on standard output; an
// opcode without a function halts: by default a dump and exit status -1
// (_6502_SetHaltHook). Everything the core prints goes through the log hook
// (_6502_SetLogHook).
//
// _6502_RunBlock is the fast way through long stretches: it runs whole
// instructions with the registers held in locals (direct threading where the
// compiler has computed goto) while llCycle < llUntil, and leaves the context
// exactly as the same number of _6502_Execute steps would. It stops early,
// before the step, at anything it does not do itself: a stalled processor, a
// waiting IRQ that can enter (also right after CLI, PLP or RTI let one in),
// an instruction whose data operand lies on a page flagged for the access
// table (or, for a write, watched; a quiet read, _6502_SetQuietRead, does
// not stop it), a push while page 1 is watched, BRK and
// every undocumented or halt opcode. The caller then runs that one step with
// _6502_Execute. pAccess and usAddress are left as the last _6502_Execute
// step set them.
#ifndef KORVEX_CPU_6502_H
#define KORVEX_CPU_6502_H

#include <cstdint>

struct AtariState;
struct _6502_Context;

// Access function: pValue null = read, else write *pValue. Returns a pointer
// to the byte that the location reads (after the write, for a write).
typedef uint8_t *(*_6502_AccessFunction)(_6502_Context *pContext, uint8_t *pValue);

// Writes a block kept for its caller instead of stopping (_6502_SetLoggedWrite):
// each with the processor clock at which its instruction began, in order.
constexpr uint32_t k6502WriteLogLength = 32;
struct _6502_LoggedWrite {
    uint64_t llCycle;
    uint16_t usAddress;
    uint8_t cValue;
};
struct _6502_WriteLog {
    uint32_t lCount;  // entries in aWrite
    uint32_t lRoom;   // the caller's: a block logs while lCount < lRoom (0: never)
    uint64_t llEnd;   // the block's: its llUntil - 1
    _6502_LoggedWrite aWrite[k6502WriteLogLength];
};

struct _6502_Context {
    uint8_t cA;                          // accumulator
    uint8_t cX;                          // index register X
    uint8_t cY;                          // index register Y
    uint8_t cS;                          // stack pointer (stack at $0100 + cS)
    uint8_t cN;                          // negative flag
    uint8_t cV;                          // overflow flag
    uint8_t cB;                          // break flag: a register bit of its own
    uint8_t cD;                          // decimal-mode flag
    uint8_t cI;                          // interrupt-disable flag
    uint8_t cZ;                          // zero flag
    uint8_t cC;                          // carry flag
    uint16_t usPC;                       // program counter
    uint8_t *pMemory;                    // read side of the address space, 64 KiB
    uint8_t *pWriteShadow;               // write side: chip register writes, RAM under ROM
    _6502_AccessFunction *pAccessTable;  // one access function per address
    _6502_AccessFunction pAccess;        // access function of the current instruction
    uint16_t usAddress;                  // effective address of the current instruction
    uint64_t llCycle;                    // processor cycle counter
    uint64_t llStallCycle;               // nothing executes while llCycle is below this
    uint8_t cIrqPending;                 // IRQ requests held back while cI was set
    AtariState *pAtari;                  // machine state, owned by the context
    uint8_t aPageFlags[256];             // per 256-byte page: k6502Page... bits
    uint8_t aQuietReads[8192];           // bit a % 8 of byte a / 8: _6502_SetQuietRead
    uint8_t aPlainReads[8192];           // the same: a quiet read without the call
    // The exact processor's (_6502_SetExact); the design's leaves them 0.
    uint8_t cExact;               // every step runs the exact processor (cIrqPending held at 1)
    uint8_t cJammed;              // a JAM opcode stopped it until _6502_Reset
    uint8_t cNmiLatched;          // an NMI edge came and was not yet taken
    uint8_t cNmiDue;              // ...and a sample saw it: taken at the next step
    uint8_t cIrqLines;            // IRQ sources holding the line (k6502IrqSource... bits)
    uint8_t cIrqDue;              // a sample saw the line with I clear
    uint8_t cExactSampledI;       // I as the last sample saw it
    int64_t llExactCycles;        // cycles of instructions and sequences run (no stalls)
    int64_t llExactSample;        // the last sample, in llExactCycles
    int64_t llNmiAt;              // the latched edge, in llExactCycles
    int64_t llIrqAt;              // the line's assertion, in llExactCycles
    uint8_t aLoggedWrites[8192];  // the same: _6502_SetLoggedWrite
    _6502_WriteLog writeLog;      // _6502_RunBlock's logged writes
};

// Page flags, for _6502_RunBlock. The first two follow the access table
// (_6502_SetRom, _6502_SetRam and _6502_SetIo keep them); the third belongs
// to whoever drives the core and is left alone by them.
constexpr uint8_t k6502PageWriteThroughTable = 0x01;  // some write is not a plain RAM store
constexpr uint8_t k6502PageReadThroughTable = 0x02;   // some read is not a plain memory read
constexpr uint8_t k6502PageWatched = 0x04;            // a write must stop the block

// Context and memory bus.
_6502_Context *_6502_Open();
void _6502_Close(_6502_Context *pContext);
void _6502_SetRom(_6502_Context *pContext, uint16_t usFirst, uint16_t usLast);
void _6502_SetRam(_6502_Context *pContext, uint16_t usFirst, uint16_t usLast);
void _6502_SetIo(_6502_Context *pContext, uint16_t usAddress, _6502_AccessFunction pFunction);
// A quiet read: _6502_RunBlock reads usAddress itself, by calling its access
// function (pValue null), though its page reads through the table. Only for
// a function whose read returns &pMemory[usAddress] with the value put
// there, and which takes nothing from the context that a block keeps in
// locals or leaves as it was (the clocks, the registers, pAccess and
// usAddress): a value that follows from the chips' state alone, not from
// the cycle. bPlain: the read changes nothing either (the value is the
// byte already there), so the block reads the byte without the call.
// Writes and read-modify-writes of the address still stop the block. Any
// later _6502_SetIo, _6502_SetRam or _6502_SetRom of the address ends it.
void _6502_SetQuietRead(_6502_Context *pContext, uint16_t usAddress, bool bPlain = false);
// A logged write: while its caller gives the write log room (writeLog.lRoom),
// _6502_RunBlock does not stop for a store (STA, STX, STY) to usAddress but
// appends the address, the value and the processor clock at which the
// instruction began to writeLog and goes on, the register itself untouched:
// the caller calls the access function with the value later, as a single
// step would have. Only for a register whose write changes nothing the block
// or the rest of the machine reads before then (for the frame: what is only
// drawn). A watched page still stops the block; read-modify-writes too. Any
// later _6502_SetIo, _6502_SetRam or _6502_SetRom of the address ends it, as
// does bLogged false.
void _6502_SetLoggedWrite(_6502_Context *pContext, uint16_t usAddress, bool bLogged = true);

// What the access table holds at an address: the core's RAM or ROM access,
// or a function of its own (a chip register). For save states, which keep
// the memory map as these kinds.
constexpr uint8_t k6502AccessRam = 0;
constexpr uint8_t k6502AccessRom = 1;
constexpr uint8_t k6502AccessOther = 2;
uint8_t _6502_AccessKind(const _6502_Context *pContext, uint16_t usAddress);

// Dispatch, timing and interrupts.
void _6502_Init();
void _6502_Execute(_6502_Context *pContext);
uint64_t _6502_Run(_6502_Context *pContext, uint64_t llUntil);
uint64_t _6502_RunBlock(_6502_Context *pContext, uint64_t llUntil);
void _6502_Stall(_6502_Context *pContext, uint64_t llCycles);
void _6502_Nmi(_6502_Context *pContext);
void _6502_Irq(_6502_Context *pContext);
void _6502_Reset(_6502_Context *pContext);

// The exact NMOS processor (cpu/exact.cpp, which says what it models): with
// bExact, every later step of the context is the NMOS part's, cycle by
// cycle, on a bare context as in the machine. Every bus access of a step
// (opcode and operand fetches, dummy reads, the read-modify-write's two
// writes, stack accesses, vector fetches) goes through the access table
// entry of its address, in order, and while its function runs llCycle is
// the cycle of that access (the step's first cycle plus its position from
// 0); usAddress and pAccess are those of the access. Page crossings and
// taken branches cost their cycles; all 256 opcodes run (the JAM opcodes
// stop the processor until _6502_Reset; nothing is printed, nothing halts).
// _6502_Nmi and _6502_Irq request interrupts at the current llCycle, taken
// where the NMOS part samples them (the end of an instruction's next-to-last
// cycle); BRK, IRQ and NMI set I. _6502_RunBlock runs the same processor
// over plain memory. Without bExact the design's processor comes back (the
// pending interrupts of the exact one are dropped). Chosen once, when the
// context is set up.
void _6502_SetExact(_6502_Context *pContext, bool bExact);

// An NMI edge at cycle llCycle (the clock a driver keeps beside llCycle, in
// the same count): the exact processor takes it where its sample first sees
// that cycle, the design's processor at once, as _6502_Nmi.
void _6502_NmiAt(_6502_Context *pContext, uint64_t llCycle);

// The exact processor's IRQ line, a level: asserted while any source holds
// it, from cycle llCycle (as for _6502_NmiAt). A chip raises its source bit
// when its interrupt becomes active and lowers it when the program clears
// it. The design's processor takes IRQs only through _6502_Irq, and ignores
// this.
constexpr uint8_t k6502IrqSourcePokey = 0x01;  // an IRQST bit active and enabled
constexpr uint8_t k6502IrqSourcePia = 0x02;    // a PIA IRQ flag active and enabled
void _6502_IrqLine(_6502_Context *pContext, uint8_t cSource, bool bAsserted, uint64_t llCycle);

// A halt (an opcode without a function) calls the halt hook in place of the
// default, which is _6502_HaltDump and then _6502_HaltExit: the processor
// state, the stack and the code around PC on standard output, one line on
// standard error that says where and on which opcode, and exit status -1. A
// hook may do its own work between the two (the machine writes back its
// disk), or return: the processor then stays on the opcode, jammed, and each
// later step (2 cycles) halts again. One for the process; null is the default.
typedef void (*_6502_HaltHook)(_6502_Context *pContext);
void _6502_SetHaltHook(_6502_HaltHook pHook);
void _6502_HaltDump(_6502_Context *pContext);
// Whether the opcode halts the processor (it has no function of its own),
// for a debugger that stops before it. Valid after _6502_Init.
bool _6502_OpcodeHalts(uint8_t cOpcode);
[[noreturn]] void _6502_HaltExit(_6502_Context *pContext);

// What the core prints, by kind: a message for the user (standard output,
// flushed at once), a trace line (standard output: the verbose step, the
// undocumented mnemonics, the halt dump) or an error (standard error). The
// log hook gets each piece of text as the core would have printed it; null
// puts back the default, which prints it there. One for the process.
enum _6502_LogKind : uint8_t { k6502LogMessage, k6502LogTrace, k6502LogError };
typedef void (*_6502_LogHook)(_6502_LogKind eKind, const char *pText);
void _6502_SetLogHook(_6502_LogHook pHook);
void _6502_Log(_6502_LogKind eKind, const char *pFormat, ...) __attribute__((format(printf, 2, 3)));
// An undocumented instruction's mnemonic as a trace line of its own. Kept out
// of line and cold: the instructions that print it are inlined into the
// dispatch, which a formatted call there would make slower for every opcode.
__attribute__((cold)) void _6502_LogMnemonic(const char *pMnemonic);

// Disassembler and status trace (the log hook's trace lines).
uint16_t _6502_Disassemble(_6502_Context *pContext, uint16_t usAddress);
uint16_t _6502_DisassembleLive(_6502_Context *pContext, uint16_t usAddress);
void _6502_Status(_6502_Context *pContext);

#endif
