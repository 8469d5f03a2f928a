// libkorvex (include/korvex.h): the machine's host-free core behind a C
// interface. A korvex_machine is one context with its harness
// (machine/harness.h) for the stops, the key waits and E:'s text.
#include "korvex.h"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "devices/drive_file.h"
#include "devices/program_file.h"
#include "frontend/run/screen_text.h"
#include "machine/atari.h"
#include "machine/harness.h"
#include "machine/keyboard.h"
#include "machine/save_state.h"
#include "video/palette.h"

namespace {

// Typing as korvex-run types: each key held this many frames, then up as
// many (frontend/run/run_options.h's kTypeHoldFrames, kTypeGapFrames).
constexpr uint64_t kHoldFrames = 3;
// Without frames up in between, a doubled character such as "LL" would look like one long press.
constexpr uint64_t kGapFrames = 3;

// KBCODE of the characters $20-$7E as the machine's keyboard types them
// (+$40: with shift); $FF: no key without control.
// clang-format off
constexpr uint8_t m_aCharCodes[0x5F] = {
    0x21, 0x5F, 0x5E, 0x5A, 0x58, 0x5D, 0x5B, 0x73,  // $20-$27
    0x70, 0x72, 0x07, 0x06, 0x20, 0x0E, 0x22, 0x26,  // $28-$2F
    0x32, 0x1F, 0x1E, 0x1A, 0x18, 0x1D, 0x1B, 0x33,  // $30-$37
    0x35, 0x30, 0x42, 0x02, 0x36, 0x0F, 0x37, 0x66,  // $38-$3F
    0x75, 0x7F, 0x55, 0x52, 0x7A, 0x6A, 0x78, 0x7D,  // $40-$47
    0x79, 0x4D, 0x41, 0x45, 0x40, 0x65, 0x63, 0x48,  // $48-$4F
    0x4A, 0x6F, 0x68, 0x7E, 0x6D, 0x4B, 0x50, 0x6E,  // $50-$57
    0x56, 0x6B, 0x57, 0x60, 0x46, 0x62, 0x47, 0x4E,  // $58-$5F
    0xFF, 0x3F, 0x15, 0x12, 0x3A, 0x2A, 0x38, 0x3D,  // $60-$67
    0x39, 0x0D, 0x01, 0x05, 0x00, 0x25, 0x23, 0x08,  // $68-$6F
    0x0A, 0x2F, 0x28, 0x3E, 0x2D, 0x0B, 0x10, 0x2E,  // $70-$77
    0x16, 0x2B, 0x17, 0xFF, 0x4F, 0xFF, 0xFF,        // $78-$7E
};
// clang-format on
constexpr uint8_t kNoCode = 0xFF;

// Gives the KBCODE for one character of a typed text, or kNoCode when no key makes it. The four
// control characters have their own cases; the rest index the table from $20. 'a' ($61) takes
// entry $41, which is 0x3F; 'A' ($41) takes entry $21, which is 0x7F, the same key with the shift
// bit $40.
uint8_t CodeOfChar(char c) {
    switch (c) {
    case '\n': return 0x0C;    // RETURN
    case '\t': return 0x2C;    // TAB
    case '\x1B': return 0x1C;  // ESC
    case '\b': return 0x34;    // DELETE
    default: break;
    }
    // This must come before the table lookup. Where char is signed, bytes from $80 up are negative
    // and fail the first test; where it is unsigned, they fail the second. Either way they never
    // become an index.
    if (c < 0x20 || c > 0x7E) return kNoCode;
    return m_aCharCodes[c - 0x20];
}

// One key of a typed text going down or up (with shift when cCode has it).
struct TypedKey {
    // Compared with the machine's llFrames: the key changes just before the frame of that number
    // runs.
    uint64_t llFrame;
    uint8_t cCode;
    bool bDown;
};

}  // namespace

// The state behind the public handle. The harness's pOwner and the print callback's user pointer
// both point back at this object, so it must stay at one address for its whole life and is never
// copied; korvex_start_file moves a new context into it instead.
struct korvex_machine {
    // Its two string pointers are nulled in korvex_open; the copies in sRomFolder and sFile are
    // what count.
    korvex_config config;
    std::string sRomFolder;
    std::string sFile;
    _6502_Context *pContext = nullptr;
    AtariHarness harness;
    // What the caller asked for, kept apart from the harness, so that the watches can be attached
    // again to another context.
    AtariHarnessSettings settings;
    uint64_t llFrames = 0;
    // Set by LibraryHalt during a frame. It stays set, and korvex_run refuses further frames,
    // until another file is started or a state is loaded.
    bool bHalted = false;
    uint8_t cWritten = 0;
    korvex_registers stopRegisters = {};
    std::vector<TypedKey> aTyped;  // in frame order
    uint64_t llTypingFree = 0;     // the first frame after the last text typed
    bool bCollectPrint = false;
    std::string sPrinted;
    // Where the display list and the screen scan stood when the last frame began.
    // korvex_screen_text reads from there, since the program may move either one while the frame
    // runs.
    uint16_t usFrameDisplayList = 0;
    uint16_t usFrameScan = 0;
};

namespace {

bool s_bQuiet = false;

// Silence needs a hook of its own, because a null hook gives the core's default output.
void QuietLog(_6502_LogKind, const char *) {}

// Cuts the text to fit and ends it with NUL. A caller that passes no buffer gets only the return
// value; an empty text clears what an earlier call left.
void SetError(char *pError, size_t lSize, const std::string &sText) {
    if (pError == nullptr || lSize == 0) return;
    snprintf(pError, lSize, "%s", sText.c_str());
}

// A halt leaves the processor jammed and stops this machine's runs; the
// process goes on.
void LibraryHalt(_6502_Context *pContext) {
    // Changes to a disk are written out at once, as a jammed program will not get further.
    AtariDriveFile_Flush(pContext);
    AtariHarness *pHarness = pContext->pAtari->pHarness;
    // The hook is one for the whole process, so the machine that halted is found through its
    // context's harness. A context without a harness or an owner is flushed but not marked.
    if (pHarness != nullptr && pHarness->pOwner != nullptr)
        static_cast<korvex_machine *>(pHarness->pOwner)->bHalted = true;
}

// The harness calls this with the text the program prints. It gathers in sPrinted until
// korvex_take_print fetches it.
void CollectPrint(void *pUser, const char *pText, size_t lBytes) {
    static_cast<korvex_machine *>(pUser)->sPrinted.append(pText, lBytes);
}

// The messages the core gives while the file goes in, for a refusal.
std::string *s_pCaught = nullptr;
// Holds errors back from standard output, so that PowerOn can hand them to the caller as the
// reason for a refusal. Other messages go out as usual unless the library is quiet.
void CatchLog(_6502_LogKind eKind, const char *pText) {
    if (eKind == k6502LogError && s_pCaught != nullptr) *s_pCaught += pText;
    if (!s_bQuiet && eKind != k6502LogError) fputs(pText, stdout);
}

// Ends the catching of messages and puts back the hook that s_bQuiet asks for.
void RestoreLog() { _6502_SetLogHook(s_bQuiet ? QuietLog : nullptr); }

// The machine made afresh: power on, the file, the reset. ROM images are
// read in the ROM folder (the working directory meanwhile, put back after).
bool PowerOn(korvex_machine *pMachine, std::string *pError) {
    // On failure everything made here is closed again and pMachine->pContext is left as it was;
    // the machine's fields are set only once nothing more can be refused.
    _6502_Init();
    _6502_Context *pContext = _6502_Open();
    if (pContext == nullptr) {
        *pError = "cannot make the machine's context";
        return false;
    }
    const int lFlags = (pMachine->config.basic ? kAtariFlagBasic : 0) |
                       (pMachine->config.full_machine ? kAtariFlagFullMachine : 0) |
                       (pMachine->config.ntsc ? kAtariFlagNtsc : 0) |
                       (pMachine->config.stereo ? kAtariFlagStereo : 0);
    // Stays -1 when no ROM folder is given, and then the working directory is not touched.
    int lOldFolder = -1;
    if (!pMachine->sRomFolder.empty()) {
        // The old folder is held as an open descriptor, not as a path, so that fchdir can return
        // to it whatever it is called.
        lOldFolder = open(".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
        if (lOldFolder < 0 || chdir(pMachine->sRomFolder.c_str()) != 0) {
            if (lOldFolder >= 0) close(lOldFolder);
            _6502_Close(pContext);
            *pError = "cannot enter the ROM folder " + pMachine->sRomFolder;
            return false;
        }
    }
    std::string sCaught;
    // Points at a local string, so it must be null again before every return below.
    s_pCaught = &sCaught;
    _6502_SetLogHook(CatchLog);
    AtariOpenOnFrame(pContext, AtariDescribe(lFlags), lFlags, nullptr, AtariFrameBuffer{});
    // The return comes before the file is inserted, so a relative file name is taken from the
    // caller's working directory and not from the ROM folder.
    if (lOldFolder >= 0) {
        const int lBack = fchdir(lOldFolder);
        close(lOldFolder);
        if (lBack != 0) {
            s_pCaught = nullptr;
            RestoreLog();
            AtariClose(pContext);
            _6502_Close(pContext);
            *pError = "cannot return to the working folder";
            return false;
        }
    }
    AtariSetRandomSeed(pContext, pMachine->config.seed);
    bool bRefused = false;
    if (!pMachine->sFile.empty()) {
        bRefused = AtariInsertFileAndSay(pContext, pMachine->sFile.c_str(), 0) != kInsertDone;
    }
    // Catching ends here for both outcomes, before sCaught goes out of scope. When the start
    // succeeds, the errors gathered are dropped with it.
    s_pCaught = nullptr;
    RestoreLog();
    if (bRefused) {
        AtariClose(pContext);
        _6502_Close(pContext);
        while (!sCaught.empty() && sCaught.back() == '\n') sCaught.pop_back();
        *pError = sCaught.empty() ? "the file was refused" : sCaught;
        return false;
    }
    // The reset follows the insertion, so the processor starts with the file already in place.
    _6502_Reset(pContext);
    _6502_SetHaltHook(LibraryHalt);
    pMachine->pContext = pContext;
    AtariHarness_Attach(pContext, &pMachine->harness, pMachine->settings);
    // LibraryHalt needs this to find the machine it has to mark.
    pMachine->harness.pOwner = pMachine;
    pMachine->llFrames = 0;
    pMachine->bHalted = false;
    pMachine->aTyped.clear();
    pMachine->llTypingFree = 0;
    // Gives korvex_screen_text a starting point before the first frame has run.
    pMachine->usFrameDisplayList = pContext->pAtari->usDisplayListAddress;
    pMachine->usFrameScan = pContext->pAtari->usScanAddress;
    return true;
}

// Returns false when a disk's changes were lost.
bool PowerOff(korvex_machine *pMachine) {
    // The harness comes off while its context still exists, and the flush comes before the
    // question about lost changes, since the flush is what tries to write them. The null pointer
    // at the end makes a second call do nothing.
    _6502_Context *pContext = pMachine->pContext;
    if (pContext == nullptr) return true;
    AtariHarness_Detach(&pMachine->harness);
    AtariDriveFile_Flush(pContext);
    const bool bKept = !AtariDriveFile_Lost(pContext);
    AtariClose(pContext);
    _6502_Close(pContext);
    pMachine->pContext = nullptr;
    // Closing a machine puts the process's halt hook back to the default.
    _6502_SetHaltHook(LibraryHalt);
    return bKept;
}

// Each setter first alters settings and then calls this, so the stored wishes and the running
// harness agree.
void ChangeSettings(korvex_machine *pMachine) {
    AtariHarness_Change(&pMachine->harness, pMachine->settings);
}

korvex_registers ToRegisters(const AtariHarnessRegisters &r) {
    return korvex_registers{r.cA, r.cX, r.cY, r.cS, r.cP, r.usPC};
}

}  // namespace

extern "C" {

void korvex_config_init(korvex_config *config) {
    *config = korvex_config{0, 0, 0, 0, nullptr, nullptr, 0};
}

// Copies both strings of config, so the caller may free or reuse them once this returns.
korvex_machine *korvex_open(const korvex_config *config, char *error, size_t error_size) {
    korvex_machine *pMachine = new korvex_machine;
    pMachine->config = *config;
    if (config->rom_folder != nullptr) pMachine->sRomFolder = config->rom_folder;
    if (config->file != nullptr) pMachine->sFile = config->file;
    pMachine->config.rom_folder = nullptr;
    pMachine->config.file = nullptr;
    std::string sError;
    if (!PowerOn(pMachine, &sError)) {
        SetError(error, error_size, sError);
        delete pMachine;
        return nullptr;
    }
    SetError(error, error_size, "");
    return pMachine;
}

// A null machine counts as closed with nothing lost.
int korvex_close(korvex_machine *machine) {
    if (machine == nullptr) return 1;
    const bool bKept = PowerOff(machine);
    delete machine;
    return bKept ? 1 : 0;
}

int korvex_start_file(korvex_machine *machine, const char *file, char *error, size_t error_size) {
    // The new machine is made first, so that a refused file changes nothing.
    korvex_machine *pNew = new korvex_machine;
    pNew->config = machine->config;
    pNew->sRomFolder = machine->sRomFolder;
    pNew->sFile = file != nullptr ? file : "";
    pNew->settings = machine->settings;
    // The file's program has not begun on the new machine, so the old machine's started mark must
    // not carry over.
    pNew->settings.bStarted = false;
    pNew->bCollectPrint = machine->bCollectPrint;
    // pNew is deleted below, so the print callback must be given the machine that lives on.
    if (pNew->bCollectPrint) pNew->settings.pPrintUser = machine;
    std::string sError;
    if (!PowerOn(pNew, &sError)) {
        delete pNew;
        SetError(error, error_size, sError);
        // The old machine's halt hook stays the library's.
        _6502_SetHaltHook(LibraryHalt);
        return 0;
    }
    // From here nothing can be refused, so the old context may go. The new one then changes owner,
    // from pNew to machine.
    PowerOff(machine);
    machine->sFile = pNew->sFile;
    machine->settings = pNew->settings;
    machine->pContext = pNew->pContext;
    machine->sPrinted.clear();
    // The context must let go of pNew's harness before pNew is deleted; machine's own harness is
    // attached in its place below.
    AtariHarness_Detach(&pNew->harness);
    pNew->pContext = nullptr;
    delete pNew;
    AtariHarness_Attach(machine->pContext, &machine->harness, machine->settings);
    machine->harness.pOwner = machine;
    // PowerOn did these resets on pNew, so they are repeated for the object the caller holds.
    machine->llFrames = 0;
    machine->bHalted = false;
    machine->aTyped.clear();
    machine->llTypingFree = 0;
    machine->usFrameDisplayList = machine->pContext->pAtari->usDisplayListAddress;
    machine->usFrameScan = machine->pContext->pAtari->usScanAddress;
    SetError(error, error_size, "");
    return 1;
}

void korvex_quiet(int quiet) {
    s_bQuiet = quiet != 0;
    RestoreLog();
}

// Each round plays the keys that are due, notes the display list, runs a frame, and then looks for
// a stop. The frame with the stop in it is counted in llFrames. With frames 0 the answer is
// KORVEX_STOP_FRAMES, even on a halted machine.
korvex_stop korvex_run(korvex_machine *machine, uint32_t frames) {
    _6502_Context *pContext = machine->pContext;
    AtariState *pAtari = pContext->pAtari;
    for (uint32_t i = 0; i < frames; i++) {
        if (machine->bHalted) return KORVEX_STOP_HALT;
        size_t lDone = 0;
        for (const TypedKey &key : machine->aTyped) {
            // The list is in frame order, so the first key still to come ends the search.
            if (key.llFrame > machine->llFrames) break;
            if (!key.bDown) {
                AtariKeyUp(pContext);
                // Shift goes up after its key and down before it, so it is held for the key's
                // whole press.
                if (key.cCode & kAtariKeyShift) AtariShiftKey(pContext, false);
            } else {
                if (key.cCode & kAtariKeyShift) AtariShiftKey(pContext, true);
                AtariKeyDown(pContext, key.cCode);
            }
            lDone++;
        }
        // Removes just the keys played above; later ones wait for their frame, even across calls.
        machine->aTyped.erase(machine->aTyped.begin(), machine->aTyped.begin() + long(lDone));
        machine->usFrameDisplayList = pAtari->usDisplayListAddress;
        machine->usFrameScan = pAtari->usScanAddress;
        AtariHarness_RunFrame(&machine->harness);
        machine->llFrames++;
        AtariHarness &harness = machine->harness;
        // Asked before the halt: if both happen in one frame, this call reports the stop and the
        // next one reports KORVEX_STOP_HALT.
        if (harness.eStop != kAtariHarnessRunning) {
            const AtariHarnessStop eStop = harness.eStop;
            machine->cWritten = harness.cWritten;
            machine->stopRegisters = ToRegisters(harness.stopRegisters);
            harness.eStop = kAtariHarnessRunning;  // taken: the next run goes on
            return eStop == kAtariHarnessWrite ? KORVEX_STOP_WRITE : KORVEX_STOP_PC;
        }
        if (machine->bHalted) return KORVEX_STOP_HALT;
    }
    return KORVEX_STOP_FRAMES;
}

uint64_t korvex_frames(const korvex_machine *machine) { return machine->llFrames; }

uint64_t korvex_cycles(const korvex_machine *machine) { return machine->pContext->pAtari->llClock; }

// Any address outside 0-65535 turns the watch off, not only -1: 65536 clears bWatchWrite instead
// of wrapping to address 0. korvex_arm_at and korvex_stop_at treat theirs the same way.
void korvex_watch_write(korvex_machine *machine, int32_t address) {
    machine->settings.bWatchWrite = address >= 0 && address <= 0xFFFF;
    machine->settings.usWriteAddress = uint16_t(machine->settings.bWatchWrite ? address : 0);
    ChangeSettings(machine);
}

void korvex_arm_at(korvex_machine *machine, int32_t arm_at) {
    machine->settings.bArmAt = arm_at >= 0 && arm_at <= 0xFFFF;
    machine->settings.usArmAt = uint16_t(machine->settings.bArmAt ? arm_at : 0);
    ChangeSettings(machine);
}

uint8_t korvex_written(const korvex_machine *machine) { return machine->cWritten; }

void korvex_stop_at(korvex_machine *machine, int32_t address) {
    machine->settings.bUntilPc = address >= 0 && address <= 0xFFFF;
    machine->settings.usUntilPc = uint16_t(machine->settings.bUntilPc ? address : 0);
    ChangeSettings(machine);
}

int korvex_type(korvex_machine *machine, const char *text) {
    // All characters are translated before any key is queued, so a text with an unknown character
    // leaves nothing half typed.
    std::vector<uint8_t> aCodes;
    for (const char *p = text; *p != '\0'; p++) {
        const uint8_t cCode = CodeOfChar(*p);
        if (cCode == kNoCode) return 0;
        aCodes.push_back(cCode);
    }
    // Starts now, or after the text still being typed. With "ab" given at frame 10 and nothing
    // queued, 'a' is down at 10 and up at 13, 'b' down at 16 and up at 19, and the next text
    // starts at 22 at the earliest. This keeps aTyped in the order korvex_run relies on.
    uint64_t llFrame = std::max(machine->llFrames, machine->llTypingFree);
    for (uint8_t cCode : aCodes) {
        machine->aTyped.push_back({llFrame, cCode, true});
        machine->aTyped.push_back({llFrame + kHoldFrames, cCode, false});
        llFrame += kHoldFrames + kGapFrames;
    }
    machine->llTypingFree = llFrame;
    return 1;
}

int korvex_key_waited(korvex_machine *machine) {
    // The watch is switched on by the first call, so a caller makes one call before the run whose
    // waits matter. It stays on when another file is started.
    if (!machine->settings.bWatchKeyWait) {
        machine->settings.bWatchKeyWait = true;
        ChangeSettings(machine);
    }
    return AtariHarness_TakeKeyWait(&machine->harness) ? 1 : 0;
}

void korvex_key_down(korvex_machine *machine, uint8_t code) {
    if (code & kAtariKeyShift) AtariShiftKey(machine->pContext, true);
    AtariKeyDown(machine->pContext, code);
}

void korvex_key_up(korvex_machine *machine) {
    AtariKeyUp(machine->pContext);
    // No code is given here, so shift is let go whether or not the key had it.
    AtariShiftKey(machine->pContext, false);
}

void korvex_console(korvex_machine *machine, uint8_t keys, int pressed) {
    AtariConsoleKeys(machine->pContext, uint8_t(keys & 0x07), pressed != 0);
}

void korvex_joystick(korvex_machine *machine, uint8_t directions, int fire) {
    const uint8_t cAll =
        kAtariJoystickUp | kAtariJoystickDown | kAtariJoystickLeft | kAtariJoystickRight;
    // All directions are released first, so that none is left from the call before: after 1 and
    // then 8, up is let go and only right is held.
    AtariJoystick(machine->pContext, cAll, false);
    if (directions & cAll) AtariJoystick(machine->pContext, uint8_t(directions & cAll), true);
    AtariTrigger(machine->pContext, fire != 0);
}

uint8_t korvex_peek(const korvex_machine *machine, uint16_t address) {
    return machine->pContext->pMemory[address];
}

void korvex_read(const korvex_machine *machine, uint16_t address, uint8_t *bytes, size_t size) {
    // The cast makes the address wrap: four bytes from $FFFE come from $FFFE, $FFFF, $0000 and
    // $0001.
    for (size_t i = 0; i < size; i++) bytes[i] = machine->pContext->pMemory[uint16_t(address + i)];
}

size_t korvex_write(korvex_machine *machine, uint16_t address, const uint8_t *bytes, size_t size) {
    size_t lWritten = 0;
    _6502_Context *pContext = machine->pContext;
    for (size_t i = 0; i < size; i++) {
        const uint16_t usAddress = uint16_t(address + i);
        // A skipped address does not end the write; the bytes after it still go to their own
        // addresses. A result below size tells that some were skipped, not which.
        if (_6502_AccessKind(pContext, usAddress) != k6502AccessRam) continue;
        pContext->pMemory[usAddress] = bytes[i];
        lWritten++;
    }
    return lWritten;
}

korvex_registers korvex_get_registers(const korvex_machine *machine) {
    return ToRegisters(AtariHarness_Registers(machine->pContext));
}

// Bits 4 and 5 of p have no field here and are ignored. A p of $C1 sets cN to $80, cV to $40 and
// cC to $01, and clears the other three.
void korvex_set_registers(korvex_machine *machine, const korvex_registers *registers) {
    _6502_Context *pContext = machine->pContext;
    pContext->cA = registers->a;
    pContext->cX = registers->x;
    pContext->cY = registers->y;
    pContext->cS = registers->s;
    pContext->usPC = registers->pc;
    // Flags as the processor keeps them: the bit itself, or zero.
    pContext->cN = registers->p & 0x80;
    pContext->cV = registers->p & 0x40;
    pContext->cD = registers->p & 0x08;
    pContext->cI = registers->p & 0x04;
    pContext->cZ = registers->p & 0x02;
    pContext->cC = registers->p & 0x01;
}

korvex_registers korvex_stop_registers(const korvex_machine *machine) {
    // All zero until korvex_run has reported a first write or address stop; a halt does not update
    // it.
    return machine->stopRegisters;
}

size_t korvex_screen_text(const korvex_machine *machine, char *text, size_t size) {
    std::string sText;
    for (const std::string &sLine :
         KorvexScreenText(machine->pContext, machine->usFrameDisplayList, machine->usFrameScan)) {
        sText += sLine;
        sText += '\n';
    }
    // A short buffer gets the beginning of the text. The length returned leaves out the NUL, so
    // the whole text needs one byte more.
    if (size > 0) snprintf(text, size, "%s", sText.c_str());
    return sText.size();
}

void korvex_collect_print(korvex_machine *machine, int on) {
    machine->bCollectPrint = on != 0;
    // Switching off stops the gathering only; text already in sPrinted can still be taken.
    machine->settings.pfnPrint = on ? CollectPrint : nullptr;
    machine->settings.pPrintUser = machine;
    ChangeSettings(machine);
}

size_t korvex_take_print(korvex_machine *machine, char *text, size_t size) {
    const size_t lLength = machine->sPrinted.size();
    if (size > 0) {
        const size_t lCopy = std::min(lLength, size - 1);
        memcpy(text, machine->sPrinted.data(), lCopy);
        text[lCopy] = '\0';
        // Only what was copied is removed. With 10 characters waiting and a size of 4, three are
        // handed over, 10 is returned, and seven stay for the next call. A size of 0 just asks for
        // the length.
        machine->sPrinted.erase(0, lCopy);
    }
    return lLength;
}

const uint8_t *korvex_picture(const korvex_machine *machine, uint32_t *width, uint32_t *height,
                              uint32_t *pitch) {
    const AtariFrameBuffer &frame = machine->pContext->pAtari->frame;
    if (width) *width = kSurfaceWidth;
    if (height) *height = kSurfaceHeight;
    if (pitch) *pitch = frame.lPitch;
    // The pixels are not copied: this points into the machine's own frame, which later frames draw
    // over and which goes with the context on korvex_close or korvex_start_file.
    return frame.pPixels;
}

void korvex_palette(const korvex_machine *machine, uint8_t rgb[768]) {
    const AtariColor *pPalette = machine->pContext->pAtari->pPalette;
    for (int i = 0; i < 256; i++) {
        rgb[3 * i] = pPalette[i].r;
        rgb[3 * i + 1] = pPalette[i].g;
        rgb[3 * i + 2] = pPalette[i].b;
    }
}

void korvex_sound_rate(korvex_machine *machine, uint32_t rate) {
    // Rates outside the core's range are moved to its nearest end, without telling the caller.
    const uint32_t lRate = std::clamp(rate, kPokeyMinRate, kPokeyMaxRate);
    PokeySound_SetRate(&machine->pContext->pAtari->pokey.sound, lRate);
}

size_t korvex_sound(korvex_machine *machine, int16_t *samples, size_t size) {
    if (!machine->pContext->pAtari->description.bPokeySound) return 0;
    size_t lTaken = 0;
    // One read asks for kPokeyOutputSamples at most, so a larger buffer takes several; a read of 0
    // means nothing is waiting, and the result is then below size.
    while (lTaken < size) {
        const uint32_t lRead =
            PokeySound_Read(&machine->pContext->pAtari->pokey.sound, samples + lTaken,
                            uint32_t(std::min<size_t>(size - lTaken, kPokeyOutputSamples)));
        if (lRead == 0) break;
        lTaken += lRead;
    }
    return lTaken;
}

size_t korvex_save_state(const korvex_machine *machine, uint8_t *bytes, size_t size) {
    // The const is cast away only to take the wrappers off and put them back around the save.
    korvex_machine *pMachine = const_cast<korvex_machine *>(machine);
    // The watches' wrappers are no part of the machine's memory map.
    AtariHarness_Suspend(&pMachine->harness);
    const std::vector<uint8_t> aState = AtariSaveState(machine->pContext);
    AtariHarness_Resume(&pMachine->harness);
    // A call with size 0 learns the size without writing, though the state is built in full for
    // it.
    if (aState.size() <= size) memcpy(bytes, aState.data(), aState.size());
    return aState.size();
}

int korvex_load_state(korvex_machine *machine, const uint8_t *bytes, size_t size, char *error,
                      size_t error_size) {
    AtariHarness_Suspend(&machine->harness);
    std::string sError;
    const bool bLoaded = AtariLoadState(machine->pContext, bytes, size, &sError);
    if (bLoaded) {
        // The state's program runs already.
        machine->harness.bArmed = !machine->settings.bArmAt;
        // Keys still queued were meant for the program that ran before. llFrames is not set back;
        // it goes on counting from where it was.
        machine->aTyped.clear();
        machine->llTypingFree = 0;
        // A loaded state lets a jammed machine run again.
        machine->bHalted = false;
    }
    // Needed after a refusal too, or the watches would stay off.
    AtariHarness_Resume(&machine->harness);
    SetError(error, error_size, sError);
    return bLoaded ? 1 : 0;
}

}  // extern "C"
