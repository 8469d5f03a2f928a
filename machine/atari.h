// The emulated Atari XL machine: the operations that the front ends call. The
// machine state record and its timing are in chips/atari_state.h, under the
// chips.
#ifndef KORVEX_MACHINE_ATARI_H
#define KORVEX_MACHINE_ATARI_H

#include <string>

#include "chips/atari_state.h"
#include "chips/extended_memory.h"

// AtariOpen flags.
constexpr int kAtariFlagBasic = 1;        // BASIC on
constexpr int kAtariFlagFullMachine = 2;  // the full machine (-x): players and missiles, sound...
constexpr int kAtariFlagNtsc = 4;         // the full machine as NTSC (implies the full machine)
constexpr int kAtariFlagStereo = 8;       // a second POKEY (implies the full machine)

// Window caption, and the same with the full machine on; the drive adds the
// sector it reads. KORVEX_VERSION is the project's version, handed in by the
// build (CMakeLists.txt).
#ifndef KORVEX_VERSION
#error "KORVEX_VERSION is defined by the build: project(Korvex VERSION ...) in CMakeLists.txt"
#endif
constexpr const char *kAtariCaption = "Korvex " KORVEX_VERSION;
constexpr const char *kAtariCaptionFullMachine = "Korvex " KORVEX_VERSION " (full machine)";

// The memory (--memory): an AtariMemoryLayout other than kXl in these bits
// gives the full machine with that memory.
constexpr int kAtariFlagMemoryShift = 4;
constexpr int kAtariFlagMemoryMask = 0xF << kAtariFlagMemoryShift;
inline int AtariMemoryFlag(AtariMemoryLayout layout) {
    return int(layout) << kAtariFlagMemoryShift;
}
// Both clocks when the machine is opened: frame 0 starts there, and every
// scan line starts at this value modulo kCyclesPerLine.
constexpr uint64_t kAtariStartClock = 8;

// The machine AtariOpen (frontend/common/sdl_machine.h) builds for lFlags: the full machine with
// kAtariFlagFullMachine, kAtariFlagNtsc or a memory flag, else the design's.
inline AtariDescription AtariDescribe(int lFlags) {
    const AtariMemoryLayout layout =
        AtariMemoryLayout((lFlags & kAtariFlagMemoryMask) >> kAtariFlagMemoryShift);
    if (!(lFlags & (kAtariFlagFullMachine | kAtariFlagNtsc | kAtariFlagStereo)) &&
        layout == AtariMemoryLayout::kXl)
        return kAtariDefaultMachine;
    AtariDescription description = kAtariFullMachine;
    if (lFlags & kAtariFlagNtsc) description.videoStandard = AtariVideoStandard::kNtsc;
    if (lFlags & kAtariFlagStereo) description.cPokeys = 2;
    description.memoryLayout = layout;
    description.lMemoryBytes = ExtendedMemory_Bytes(layout);
    return description;
}

// The machine's sound (machine/sound_output.cpp): 0 channels without POKEY's
// sound, 1 for the full machine, 2 for a stereo one (left the first POKEY,
// right the second). The rate applies to every chip; a read takes up to
// lMaxFrames sample frames, a sample per channel, interleaved, and returns
// the frames read.
uint32_t AtariSoundChannels(const _6502_Context *pContext);
void AtariSetSoundRate(_6502_Context *pContext, uint32_t lRate);
uint32_t AtariReadSound(_6502_Context *pContext, int16_t *pSamples, uint32_t lMaxFrames);

// Builds the machine on a fresh context, drawing into frame (a null pPixels:
// pixels of its own; pSurface stays null). Of lFlags only kAtariFlagBasic
// counts here: the description says what the machine has. pDiskPath names
// the file to start (devices/program_file.h: a disk image, an executable
// or a cartridge); it may be null (no disk), and a missing file is an empty
// drive. What the file is, or why it is refused, is said as one line (the
// log hook, cpu/6502.h). The window's AtariOpen and AtariOpenMachine
// (frontend/common/sdl_machine.h) come here with an SDL surface's pixels.
void AtariOpenOnFrame(_6502_Context *pContext, const AtariDescription &description, int lFlags,
                      const char *pDiskPath, const AtariFrameBuffer &frame);
// The full machine's chip registers repeated over their pages ($D000-$D0FF,
// $D200-$D2FF, $D400-$D4FF; the PIA's own install does $D300-$D3FF), and
// what their addresses without a read register read. AtariOpen calls it
// once every register's handler is in; a state from before the mirrors too.
void AtariInstallMirrors(_6502_Context *pContext);
// The folder every later open reads the ROM images (ATARIXL.ROM,
// ATARIBAS.ROM) from, for the whole process (the front ends' --rom-folder);
// empty, as at the start: the working directory. Their messages then name
// the file with its folder.
void AtariSetRomFolder(const std::string &sFolder);

// Frees what the open made (the frame's pixels and every buffer in the
// record) and writes back a changed drive file; _6502_Close frees the record.
void AtariClose(_6502_Context *pContext);

// One whole frame; the verbose form also traces every instruction.
void AtariExecuteOneFrame(_6502_Context *pContext);
void AtariExecuteOneFrameVerbose(_6502_Context *pContext);
// The same frame cycle by cycle with a hook before every processor step (an
// instruction, a stalled cycle or an IRQ's entry), in place of the verbose
// frame's trace line, and one after it: a debugger's or profiler's run loop.
// The machine runs exactly as AtariExecuteOneFrame runs it; the hooks may
// read everything, and stop (they are called from inside the frame). They
// hold for this call on this thread only, so machines on other threads run
// apart.
typedef void (*AtariStepHook)(_6502_Context *pContext, void *pUser);
struct AtariStepHooks {
    AtariStepHook pBefore = nullptr;
    AtariStepHook pAfter = nullptr;
    void *pUser = nullptr;
};
void AtariExecuteOneFrameStepped(_6502_Context *pContext, const AtariStepHooks &hooks);

// RANDOM's generator on the default machine (the full machine reads POKEY's
// polynomial counter instead): a generator of our own whose whole state is
// llRandomState, so a save state carries it and a seed fixes every byte.
// AtariOpen seeds it from the time; AtariSetRandomSeed fixes the seed, so
// that two runs with the same seed and the same input are the same.
void AtariSetRandomSeed(_6502_Context *pContext, uint64_t llSeed);
// (AtariRandomByte, the next byte, is in chips/atari_state.h.)

#endif
