// Command line of korvex-run, the headless runner.
//
//   korvex-run [options] [file]
//
// Options are read left to right; a value follows its option as the next
// argument or after '=' ("--frames 100", "--frames=100"). Frame numbers count
// the frames run before an input event is delivered: an event at frame 0 is
// delivered before the first frame. A bad option or value is reported as one
// line; the runner then prints the usage and exits with status 2.
#ifndef KORVEX_FRONTEND_RUN_RUN_OPTIONS_H
#define KORVEX_FRONTEND_RUN_RUN_OPTIONS_H

#include <SDL.h>

#include "video/artifact.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "chips/description.h"
#include "debug/symbols.h"

constexpr uint32_t kDefaultRunFrames = 250;    // five seconds of machine time
constexpr uint32_t kDefaultKeyHoldFrames = 3;  // --key without a length
// --type holds each key this many frames and leaves as many frames before the
// next one: longer than the operating system's 3-frame key debounce, so that
// even a repeated character is seen as a new key.
constexpr uint32_t kTypeHoldFrames = 3;
constexpr uint32_t kTypeGapFrames = 3;

// One host key press or release, delivered before frame llFrame.
struct KorvexRunKeyEvent {
    uint64_t llFrame;
    SDLKey eSym;
    bool bDown;
};

// Joystick 0 moved at frame llFrame (or, for a waiting input, when the
// program waits for a key): the directions of cMask (kAtariJoystick...) and
// the trigger with bFire, for lHold frames.
struct KorvexRunJoystick {
    uint64_t llFrame;
    uint8_t cMask;
    bool bFire;
    uint64_t llHold;
};

// An input given without a frame number: delivered from the moment the
// program first waits for a key (reads the keyboard with no key pending),
// each later one when the program next waits after the one before it.
struct KorvexRunWaitingInput {
    bool bJoystick;                              // false: typed text
    std::vector<std::pair<SDLKey, bool>> aKeys;  // the text's keys, with shift
    KorvexRunJoystick joystick;                  // llFrame unused
};

// --peek ADDR[:LEN]
struct KorvexRunPeek {
    uint16_t usAddress;
    uint32_t lLength;
};

struct KorvexRunOptions {
    bool bHelp = false;
    int lBasicFlag = 0;         // AtariOpen flags: bit 0 BASIC
    bool bFullMachine = false;  // -x: AtariOpen's kAtariFlagFullMachine
    bool bNtsc = false;         // --ntsc: kAtariFlagNtsc (the full machine as NTSC)
    bool bStereo = false;       // --stereo: kAtariFlagStereo (a second POKEY)
    std::string sCassettePath;  // --cassette: the CAS tape in the deck (implies -x)
    // --memory (implies -x): AtariOpen's memory flag (AtariMemoryFlag)
    AtariMemoryLayout memoryLayout = AtariMemoryLayout::kXl;
    std::string sDiskPath;  // empty: korvex's default image name
    bool bDiskPathGiven = false;
    uint32_t lFrames = kDefaultRunFrames;
    bool bUntilText = false;
    std::string sUntilText;
    std::vector<KorvexRunKeyEvent> aKeyEvents;  // --key in the order given, then --type
    std::string sScreenshotPath;                // empty: no screenshot
    bool bFullScreenshot = false;
    bool bScreenText = false;
    bool bTrace = false;
    bool bBench = false;
    std::string sSaveStatePath;  // empty: no state written after the run
    std::string sLoadStatePath;  // empty: a cold start
    bool bSeedGiven = false;     // --seed: RANDOM's seed instead of the time
    uint64_t llSeed = 0;
    std::string asDrivePaths[3];  // --d2, --d3, --d4: drives 2-4 (empty: none)
    std::string sPrinterPath;     // --printer: the printer's file (empty: no printer)
    // The option that turned the full machine on without -x ("--d2" ...),
    // or empty.
    std::string sFullMachineBy;
    std::string sWavPath;  // empty: no WAV file (needs bFullMachine)
    uint32_t lWavRate = 44100;
    bool bWavRateGiven = false;
    bool bExitOnWrite = false;  // --exit-on-write: stop at a write of usExitAddress
    uint16_t usExitAddress = 0;
    bool bArmAt = false;  // --arm-at: writes count from the first time PC = usArmAt
    uint16_t usArmAt = 0;
    bool bUntilPc = false;  // --until-pc
    uint16_t usUntilPc = 0;
    std::vector<KorvexRunPeek> aPeeks;                  // in the order given
    bool bPrint = false;                                // E:'s text to standard output
    std::vector<KorvexRunJoystick> aJoystick;           // --joy FRAME:DIRS[:N]
    std::vector<KorvexRunWaitingInput> aWaitingInputs;  // --type TEXT, --joy DIRS, in order
    std::string sReportPath;                            // empty: no JSON report
    std::string sVideoPath;                             // empty: no video
    AtariArtifact eArtifact = AtariArtifact::kNone;     // screenshots' and the video's colours
    bool bNoConfig = false;                 // --no-config: the settings file was not read
    std::string sRomFolder;                 // --rom-folder; empty: the working directory
    std::vector<std::string> aSymbolPaths;  // --symbols, in the order given
    DebugSymbols symbols;                   // what they hold, read as they come
    bool bDebug = false;                    // --debug: the debugger's commands from stdin
    std::string sProfilePath;               // empty: no profile written
};

// An address as every option reads it: "$" and 1-4 hexadecimal digits, or
// a decimal number, 0-65535. False for anything else.
bool KorvexParseAddress(const std::string &sText, uint16_t *pAddress);

// Reads argv[1..argc-1]. Returns false with a one-line *pError on a bad
// option or value.
bool KorvexParseRunOptions(int argc, char *const argv[], KorvexRunOptions *pOptions,
                           std::string *pError);

// Checks every output named (--screenshot, --wav, --save-state, --report) by the
// output rule (media/output_file.h) before anything runs: a folder, a
// block device, a name in a missing folder or one that cannot be written is
// refused with a one-line *pError naming the file and the option.
bool KorvexCheckRunOutputs(const KorvexRunOptions &options, std::string *pError);

// The usage text (several lines, ending in a newline), made from the table.
const char *KorvexRunUsage();

// One option of korvex-run. A one-letter name is a flag written "-b" (the
// upper case letter is taken as well); any other name is "--name". The
// getopt_long table, the parser's dispatch and the usage all come from the
// rows, so an option is added by adding its row.
struct KorvexRunParse;  // the parse under way (run_options.cpp)
struct KorvexRunOptionRow {
    const char *pName;
    // As the usage shows it; nullptr: takes no value; "[=...]": a value only
    // after '=' ("--artifact", "--artifact=ntsc").
    const char *pValueName;
    // Takes the value ("" without one) into the parse; false with a one-line
    // *pError when it is refused.
    bool (*pfnApply)(const std::string &sValue, KorvexRunParse *pParse, std::string *pError);
    const char *pHelp;  // lines separated by '\n', without the last one's
};

// The rows in the order of the usage.
const KorvexRunOptionRow *KorvexRunOptionTable(size_t *pCount);

#endif
