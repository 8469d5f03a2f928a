// What a test run watches in the machine: a write to one address (the
// program's result), the processor reaching an address, the text the
// program writes to E: through CIO, and the moments the program waits for a
// key. korvex-run (frontend/run) and libkorvex (lib/) drive it; the machine
// itself never looks at it unless one is attached.
//
// Costs nothing when unused, and little when used:
//   - the written address is watched by wrapping its access-table entry
//     (the page's instructions then run as single steps in the fast frame;
//     nothing else changes);
//   - the key wait is a wrapped entry on CH ($02FC): a read that finds $FF
//     (no key pending) is a wait, whichever OS or program reads it;
//   - a check of the processor's address (--until-pc, --arm-at, the start
//     of the program, CIOV for E:'s text) needs a look before each
//     instruction: while one is wanted, AtariHarness_RunFrame runs the
//     cycle-by-cycle frame (the tracing frame, with the hook of
//     Atari_TraceStep), which gives the same machine as the fast frame, only
//     slower. Once nothing needs it the frames are fast again.
//
// A stop (the write, the address) is taken where it happens: the registers
// and cycle are kept as they were then, and the run ends after that frame.
//
// When writes count: a watched write counts once the program has started,
// so that the OS clearing memory or a loader filling it is not taken for
// the result. The program has started when the processor is about to run
//   JMP ($02E2) or JMP ($02E0)  an executable's INIT or RUN call (any loader
//                               or DOS that calls through INITAD and RUNAD),
//   JMP ($BFFA)                 a cartridge's start (the OS's last step),
//   JMP ($0004)                 a boot sector's entry (JSR BOOTAD+6 through
//                               RAMLO, as the built-in ROM makes it),
// or, with usArmAt, when the processor first reaches that address. A
// machine resumed from a state is running its program already: armed.
//
// The debugger's breakpoints and history are checks of the same kind:
// they join AtariHarness_Step (and NeedsSteps in harness.cpp) when it
// comes, so that one look before each instruction serves them all.
#ifndef KORVEX_MACHINE_HARNESS_H
#define KORVEX_MACHINE_HARNESS_H

#include <cstddef>
#include <cstdint>

#include "cpu/6502.h"

// Why a run stopped.
enum AtariHarnessStop : uint8_t {
    kAtariHarnessRunning,  // not stopped
    kAtariHarnessWrite,    // the watched address was written
    kAtariHarnessPc,       // the processor reached the address
};

// What to watch, given to AtariHarness_Attach.
struct AtariHarnessSettings {
    bool bWatchWrite = false;  // stop at the first counted write of usWriteAddress
    uint16_t usWriteAddress = 0;
    bool bArmAt = false;  // writes count from the first time PC = usArmAt
    uint16_t usArmAt = 0;
    bool bUntilPc = false;  // stop when PC = usUntilPc
    uint16_t usUntilPc = 0;
    bool bStarted = false;  // the program runs already (a state): writes count at once
    bool bTrace = false;    // the tracing frame's lines too (F12, --trace)
    // E:'s text as the program writes it through CIOV (end of line as '\n'),
    // handed out as it comes; null: not watched.
    void (*pfnPrint)(void *pUser, const char *pText, size_t lBytes) = nullptr;
    void *pPrintUser = nullptr;
    bool bWatchKeyWait = false;  // notice the program waiting for a key
};

// The registers as they were at a stop.
struct AtariHarnessRegisters {
    uint8_t cA, cX, cY, cS, cP;
    uint16_t usPC;
};

struct AtariHarness {
    AtariHarnessSettings settings;
    bool bArmed = false;
    AtariHarnessStop eStop = kAtariHarnessRunning;
    uint8_t cWritten = 0;      // the value written, for kAtariHarnessWrite
    uint64_t llStopCycle = 0;  // the processor's cycle at the stop
    AtariHarnessRegisters stopRegisters = {};
    bool bKeyWaited = false;  // a wait for a key since AtariHarness_TakeKeyWait
    // The access functions the wrappers replaced (null: none installed).
    _6502_AccessFunction pfnWriteOriginal = nullptr;
    _6502_AccessFunction pfnKeyOriginal = nullptr;
    _6502_Context *pContext = nullptr;
    void *pOwner = nullptr;  // the driver's own record (libkorvex's machine)
};

// Attaches the harness to the machine (one at a time): the wrappers go on
// the access table, AtariState::pHarness points at it. The caller keeps it
// and detaches it before the machine closes or saves a state.
void AtariHarness_Attach(_6502_Context *pContext, AtariHarness *pHarness,
                         const AtariHarnessSettings &settings);
// Puts the access table back as it was; the harness keeps what it saw.
void AtariHarness_Detach(AtariHarness *pHarness);

// Takes the wrappers off and puts them back (a save state holds the memory
// map, and a loaded one replaces it): everything seen is kept.
void AtariHarness_Suspend(AtariHarness *pHarness);
void AtariHarness_Resume(AtariHarness *pHarness);
// New settings for an attached harness; what it saw is kept, and writes
// count as before unless an --arm-at address is new.
void AtariHarness_Change(AtariHarness *pHarness, const AtariHarnessSettings &settings);

// One frame: the fast frame while no address check is wanted, else the
// cycle-by-cycle frame with the checks (and the trace lines with bTrace).
void AtariHarness_RunFrame(AtariHarness *pHarness);

// True once after the program waited for a key (read CH with none pending).
bool AtariHarness_TakeKeyWait(AtariHarness *pHarness);

// The processor's registers now, P as PHP pushes it (B and bit 5 set).
AtariHarnessRegisters AtariHarness_Registers(const _6502_Context *pContext);

// The tracing frame's hook (Atari_TraceStep), before each instruction:
// returns whether the trace line is wanted.
bool AtariHarness_Step(_6502_Context *pContext, AtariHarness *pHarness);

#endif
