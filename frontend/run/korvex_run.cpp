// korvex-run: the machine without a window, for scripts, tests and timing.
//
// Starts the machine exactly as korvex does (ROM images from the working
// directory, AtariOpen, reset) and runs whole frames back to back, with no
// pacing: the host's speed is the only limit. Host key events given on the
// command line are delivered between frames, as korvex's event loop delivers
// them, through the same event handler: a press of Escape ends the run (as
// it quits korvex) and F12 switches to the tracing frame for good. After the
// run it writes what was asked for: a screenshot, the screen
// text, the speed. It prints nothing of its own otherwise; the machine's own
// messages (undocumented opcodes, serial commands, the halt dump) still go to
// standard output, and a halt still ends the process with status -1.
//
// The settings file (frontend/common/settings.h) is read first, unless
// --no-config is given: its full_machine, basic, ntsc, stereo and
// rom_folder are -x, -b, --ntsc, --stereo and --rom-folder.
//
// Exit status: 0 done (or --until-text found, or --until-pc reached); with
// --exit-on-write the value the program wrote; 1 --until-text, --until-pc or
// --exit-on-write not met before the frames ran out; 2 bad command line or settings file, or the file named on it
// refused (missing, unreadable, not a program or disk, malformed), or the
// state of --load-state refused, or an output named that is no file to
// write (media/output_file.h: a folder, a block device, a missing folder)
// (then nothing runs); 3 screenshot not
// written; 4 WAV file not written; 5 state of --save-state not written;
// 7 video of --video not written; 8 the --report file not written; 9 the
// profile of --profile not written;
// 6 the disk's changes not all written back (the drive's write-back failed
// during the run or at its end, each said on standard error; this status
// goes before the others, since data was lost); -1 halt or machine
// start-up failure.
//
// The test harness (machine/harness.h) watches what --exit-on-write,
// --until-pc and --print ask for, and notices the program waiting for a key
// for --type TEXT and --joy DIRS without a frame. A stop it takes ends the
// run after that frame; --report writes its summary last, with the status.
//
// --load-state: the machine is started as for a cold start (the file named
// is inserted, so that a folder named is served by D:), then the state
// replaces all of it: processor, memory, disk, cartridge. The frames and the
// key events count from there.
#include <SDL.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "devices/program_file.h"
#include "frontend/common/debug_session.h"
#include "frontend/common/events.h"
#include "frontend/common/host_keys.h"
#include "frontend/common/session.h"
#include "frontend/common/settings.h"
#include "frontend/common/video_file.h"
#include "frontend/run/run_options.h"
#include "frontend/run/screen_text.h"
#include "frontend/run/screenshot.h"
#include "frontend/run/wav_file.h"
#include "machine/atari.h"
#include "machine/harness.h"
#include "machine/keyboard.h"
#include "machine/save_state.h"
#include "media/output_file.h"

namespace {

constexpr int kStatusDone = 0;
constexpr int kStatusTextNotFound = 1;
constexpr int kStatusUsage = 2;
constexpr int kStatusScreenshotFailed = 3;
constexpr int kStatusWavFailed = 4;
constexpr int kStatusStateNotSaved = 5;
constexpr int kStatusDiskNotWritten = 6;
constexpr int kStatusVideoFailed = 7;
constexpr int kStatusReportFailed = 8;
constexpr int kStatusProfileFailed = 9;
constexpr int kStatusStartFailed = -1;

// The host keyboard as SDL would report it: a key's press is delivered when
// it goes down and its release when the last holder lets go, and every event
// carries the modifier mask of the modifier keys held at that moment.
struct HostKeyboard {
    uint16_t aHeld[SDLK_LAST] = {};

    SDLMod Modifiers() const {
        // clang-format off
        static constexpr struct { SDLKey eSym; SDLMod eMod; } m_aModifierKeys[] = {
            {SDLK_LSHIFT, KMOD_LSHIFT}, {SDLK_RSHIFT, KMOD_RSHIFT}, {SDLK_LCTRL, KMOD_LCTRL},
            {SDLK_RCTRL, KMOD_RCTRL},   {SDLK_LALT, KMOD_LALT},     {SDLK_RALT, KMOD_RALT},
            {SDLK_LMETA, KMOD_LMETA},   {SDLK_RMETA, KMOD_RMETA},   {SDLK_MODE, KMOD_MODE},
        };
        // clang-format on
        int lMod = KMOD_NONE;
        for (const auto &key : m_aModifierKeys) {
            if (aHeld[key.eSym] != 0) lMod |= key.eMod;
        }
        return static_cast<SDLMod>(lMod);
    }

    // Returns true when the event ends the run (Escape).
    bool Deliver(_6502_Context *pContext, SDLKey eSym, bool bDown, uint8_t *pVerbose) {
        if (bDown) {
            if (aHeld[eSym]++ != 0) return false;
        } else {
            if (aHeld[eSym] == 0 || --aHeld[eSym] != 0) return false;
        }
        SDL_Event event;
        memset(&event, 0, sizeof event);
        event.type = bDown ? SDL_KEYDOWN : SDL_KEYUP;
        event.key.type = event.type;
        event.key.state = bDown ? SDL_PRESSED : SDL_RELEASED;
        event.key.keysym.sym = eSym;
        event.key.keysym.mod = Modifiers();
        return KorvexHandleEvent(pContext, &event, pVerbose, AtariKeyboardEvent);
    }
};

// A joystick change due before frame llFrame.
struct JoystickEvent {
    uint64_t llFrame;
    uint8_t cMask;
    bool bFire;
    bool bDown;
};

void AddJoystick(std::vector<JoystickEvent> *pEvents, const KorvexRunJoystick &joystick,
                 uint64_t llFrame) {
    pEvents->push_back({llFrame, joystick.cMask, joystick.bFire, true});
    pEvents->push_back({llFrame + joystick.llHold, joystick.cMask, joystick.bFire, false});
}

// The waiting input's events from frame llFrame on; returns the first frame
// after them (the last key's gap included).
uint64_t ScheduleWaitingInput(const KorvexRunWaitingInput &input, uint64_t llFrame,
                              std::vector<KorvexRunKeyEvent> *pKeys,
                              std::vector<JoystickEvent> *pJoystick) {
    if (input.bJoystick) {
        AddJoystick(pJoystick, input.joystick, llFrame);
        return llFrame + input.joystick.llHold + kTypeGapFrames;
    }
    for (const auto &[eSym, bShift] : input.aKeys) {
        if (bShift) pKeys->push_back({llFrame, SDLK_LSHIFT, true});
        pKeys->push_back({llFrame, eSym, true});
        pKeys->push_back({llFrame + kTypeHoldFrames, eSym, false});
        if (bShift) pKeys->push_back({llFrame + kTypeHoldFrames, SDLK_LSHIFT, false});
        llFrame += kTypeHoldFrames + kTypeGapFrames;
    }
    return llFrame;
}

void SortByFrame(std::vector<KorvexRunKeyEvent> *pEvents, size_t lFrom) {
    std::stable_sort(pEvents->begin() + long(lFrom), pEvents->end(),
                     [](const KorvexRunKeyEvent &a, const KorvexRunKeyEvent &b) {
                         return a.llFrame < b.llFrame;
                     });
}

void PrintToStandardOutput(void *, const char *pText, size_t lBytes) {
    fwrite(pText, 1, lBytes, stdout);
    fflush(stdout);
}

// With --print the program's text alone is standard output: the machine's
// own lines (what the file is, serial commands...) go to standard error.
void LogToStandardError(_6502_LogKind eKind, const char *pText) {
    fputs(pText, eKind == k6502LogTrace ? stdout : stderr);
}

// The --report summary: one JSON object.
std::string ReportJson(uint32_t lFrames, uint64_t llCycles, const char *pStop,
                       const AtariHarness &harness, const AtariHarnessRegisters &registers,
                       int lStatus) {
    char aText[512];
    std::string sWritten;
    if (harness.eStop == kAtariHarnessWrite) {
        sWritten = ",\n  \"written\": " + std::to_string(harness.cWritten);
    }
    if (harness.eStop != kAtariHarnessRunning) {
        sWritten += ",\n  \"stop_cycle\": " + std::to_string(harness.llStopCycle);
    }
    snprintf(aText, sizeof aText,
             "{\n  \"frames\": %u,\n  \"cycles\": %llu,\n  \"stop\": \"%s\"%s,\n"
             "  \"registers\": {\"a\": %u, \"x\": %u, \"y\": %u, \"s\": %u, \"p\": %u, "
             "\"pc\": %u},\n  \"status\": %d\n}\n",
             lFrames, static_cast<unsigned long long>(llCycles), pStop, sWritten.c_str(),
             registers.cA, registers.cX, registers.cY, registers.cS, registers.cP, registers.usPC,
             lStatus);
    return aText;
}

bool ScreenContains(const std::vector<std::string> &aLines, const std::string &sText) {
    std::string sScreen;
    for (const std::string &sLine : aLines) {
        sScreen += sLine;
        sScreen += '\n';
    }
    return sScreen.find(sText) != std::string::npos;
}

}  // namespace

int main(int argc, char *argv[]) {
    KorvexRunOptions options;
    // The settings file's switches first; the command line adds to them.
    KorvexSettings settings;
    if (!KorvexLoadSettings("korvex-run", argc, argv, &settings)) return kStatusUsage;
    options.bFullMachine = settings.bFullMachine;
    options.lBasicFlag = settings.bBasic ? 1 : 0;
    options.sRomFolder = settings.sRomFolder;
    options.bNtsc = settings.bNtsc;
    options.memoryLayout = settings.memoryLayout;
    options.bStereo = settings.bStereo;
    std::string sError;
    if (!KorvexParseRunOptions(argc, argv, &options, &sError)) {
        fprintf(stderr, "korvex-run: %s\n", sError.c_str());
        fputs(KorvexRunUsage(), stderr);
        return kStatusUsage;
    }
    if (options.bHelp) {
        fputs(KorvexRunUsage(), stdout);
        return kStatusDone;
    }
    if (!KorvexCheckRunOutputs(options, &sError)) {
        fprintf(stderr, "korvex-run: %s\n", sError.c_str());
        return kStatusUsage;
    }

    if (options.bPrint) _6502_SetLogHook(LogToStandardError);
    // No window, no sound device, no SDL: the machine draws into pixels of
    // its own, and SDL is loaded only to name keys (key_names.cpp).
    const bool bLoadState = !options.sLoadStatePath.empty();
    // A state brings its own disk: the default image is not looked for.
    const char *pDiskPath = options.bDiskPathGiven ? options.sDiskPath.c_str()
                            : bLoadState           ? nullptr
                                                   : kDefaultDiskPath;
    if (!options.sFullMachineBy.empty())
        printf("%s\n", KorvexFullMachineLine(options.sFullMachineBy.c_str()).c_str());
    std::string sFullLine;
    if (!options.bFullMachine && pDiskPath && AtariFileNeedsFullMachine(pDiskPath, &sFullLine)) {
        puts(sFullLine.c_str());
        options.bFullMachine = true;
    }
    const int lFlags = options.lBasicFlag | (options.bFullMachine ? kAtariFlagFullMachine : 0) |
                       (options.bNtsc ? kAtariFlagNtsc : 0) |
                       (options.bStereo ? kAtariFlagStereo : 0) |
                       AtariMemoryFlag(options.memoryLayout);
    bool bRefused = false;
    AtariSetRomFolder(options.sRomFolder);
    _6502_Context *pContext = KorvexStartMachine(lFlags, pDiskPath, options.bDiskPathGiven,
                                                 &bRefused, KorvexOpenWithoutWindow);
    if (pContext == nullptr) return kStatusStartFailed;
    KorvexPeripherals peripherals;
    for (int i = 0; i < 3; i++) {
        if (!options.asDrivePaths[i].empty())
            peripherals.apDrives[i] = options.asDrivePaths[i].c_str();
    }
    if (!options.sPrinterPath.empty()) peripherals.pPrinter = options.sPrinterPath.c_str();
    if (!bRefused && !KorvexAttachPeripherals(pContext, peripherals)) bRefused = true;
    if (!bRefused && bLoadState &&
        !AtariLoadStateFile(pContext, options.sLoadStatePath.c_str(), &sError)) {
        fprintf(stderr, "korvex-run: %s\n", sError.c_str());
        bRefused = true;
    }
    if (!bRefused && !options.sCassettePath.empty() &&
        !KorvexInsertCassette(pContext, options.sCassettePath.c_str()))
        bRefused = true;
    KorvexDebugSession debug;
    if (!bRefused && !KorvexDebugSession_LoadSymbols(&debug, options.aSymbolPaths, &sError)) {
        fprintf(stderr, "korvex-run: %s (--symbols)\n", sError.c_str());
        bRefused = true;
    }
    if (!options.sProfilePath.empty()) KorvexDebugSession_Profile(&debug, pContext);
    if (options.bDebug) KorvexDebugSession_Stop(&debug, pContext);
    if (bRefused) {
        // The file was named and refused (one line on standard error).
        KorvexStopMachine(pContext);
        return kStatusUsage;
    }

    // The sound goes to the file frame by frame; the most a run can give is
    // rate / 50 samples a frame (rate / 60 on NTSC) and what the generator
    // holds back.
    bool bWav = !options.sWavPath.empty();
    bool bVideo = !options.sVideoPath.empty();
    const uint32_t lChannels = AtariSoundChannels(pContext);
    const bool bSound = lChannels > 0 && (bWav || bVideo);
    int lWavStatus = kStatusDone;
    int lVideoStatus = kStatusDone;
    KorvexWavWriter wav;
    KorvexVideoWriter video;
    std::vector<int16_t> aSound(bSound ? size_t(kPokeyOutputSamples) * lChannels : 0);
    if (options.bSeedGiven) AtariSetRandomSeed(pContext, options.llSeed);
    if (bSound) AtariSetSoundRate(pContext, options.lWavRate);
    const uint32_t lFramesPerSecond =
        AtariFramesPerSecond(pContext->pAtari->description.videoStandard);
    if (bVideo &&
        !KorvexVideo_Open(&video, options.sVideoPath.c_str(), lFramesPerSecond,
                          bSound ? options.lWavRate : 0, lChannels, options.eArtifact, &sError)) {
        fprintf(stderr, "korvex-run: %s\n", sError.c_str());
        lVideoStatus = kStatusVideoFailed;
        bVideo = false;
    }
    if (bWav) {
        const uint64_t llMostSamples =
            (uint64_t(options.lFrames) * (options.lWavRate / 50 + 1) + kPokeyOutputSamples) *
            lChannels;
        if (!KorvexWav_Open(&wav, options.sWavPath.c_str(), options.lWavRate, llMostSamples,
                            &sError, kWavRiffLimitBytes, lChannels)) {
            fprintf(stderr, "korvex-run: %s\n", sError.c_str());
            lWavStatus = kStatusWavFailed;
            bWav = false;
        }
    }

    std::vector<KorvexRunKeyEvent> aKeyEvents = options.aKeyEvents;
    SortByFrame(&aKeyEvents, 0);
    std::vector<JoystickEvent> aJoystick;
    for (const KorvexRunJoystick &joystick : options.aJoystick)
        AddJoystick(&aJoystick, joystick, joystick.llFrame);
    HostKeyboard keyboard;
    size_t lNextEvent = 0;
    size_t lNextJoystick = 0;
    size_t lNextWaiting = 0;     // the next of options.aWaitingInputs
    uint64_t llWaitingFree = 0;  // the first frame after the last waiting input given

    AtariHarnessSettings harnessSettings;
    harnessSettings.bWatchWrite = options.bExitOnWrite;
    harnessSettings.usWriteAddress = options.usExitAddress;
    harnessSettings.bArmAt = options.bArmAt;
    harnessSettings.usArmAt = options.usArmAt;
    harnessSettings.bUntilPc = options.bUntilPc;
    harnessSettings.usUntilPc = options.usUntilPc;
    harnessSettings.bStarted = bLoadState;
    if (options.bPrint) harnessSettings.pfnPrint = PrintToStandardOutput;
    harnessSettings.bWatchKeyWait = !options.aWaitingInputs.empty();
    AtariHarness harness;
    AtariHarness_Attach(pContext, &harness, harnessSettings);

    // The display list and scan counter the last frame started from, so that
    // the screen text reads the picture that frame drew.
    AtariState *pAtari = pContext->pAtari;
    uint16_t usFrameDisplayList = pAtari->usDisplayListAddress;
    uint16_t usFrameScan = pAtari->usScanAddress;

    bool bFound = false;
    bool bQuit = false;
    uint8_t cVerbose = options.bTrace ? 1 : 0;
    uint32_t lFramesRun = 0;
    const auto start = std::chrono::steady_clock::now();
    for (uint32_t lFrame = 0; lFrame < options.lFrames && !bQuit; lFrame++) {
        while (!bQuit && lNextEvent < aKeyEvents.size() &&
               aKeyEvents[lNextEvent].llFrame <= lFrame) {
            const KorvexRunKeyEvent &key = aKeyEvents[lNextEvent++];
            bQuit = keyboard.Deliver(pContext, key.eSym, key.bDown, &cVerbose);
        }
        if (bQuit) break;
        while (lNextJoystick < aJoystick.size() && aJoystick[lNextJoystick].llFrame <= lFrame) {
            const JoystickEvent &joystick = aJoystick[lNextJoystick++];
            if (joystick.cMask != 0) AtariJoystick(pContext, joystick.cMask, joystick.bDown);
            if (joystick.bFire) AtariTrigger(pContext, joystick.bDown);
        }
        usFrameDisplayList = pAtari->usDisplayListAddress;
        usFrameScan = pAtari->usScanAddress;
        harness.settings.bTrace = cVerbose != 0;
        if (KorvexDebugSession_Takes(&debug, pContext, cVerbose)) {
            Debugger_RunFrame(&debug.debugger);
        } else {
            AtariHarness_RunFrame(&harness);
        }
        lFramesRun++;
        if (KorvexDebugSession_Quit(debug)) bQuit = true;
        if (bVideo && !KorvexVideo_AddFrame(&video, pAtari, &sError)) {
            fprintf(stderr, "korvex-run: %s: %s\n", options.sVideoPath.c_str(), sError.c_str());
            lVideoStatus = kStatusVideoFailed;
            bVideo = false;
            KorvexVideo_Abandon(&video);
        }
        while (bWav || (bVideo && bSound)) {
            const uint32_t lRead =
                AtariReadSound(pContext, aSound.data(), kPokeyOutputSamples) * lChannels;
            if (lRead == 0) break;
            if (bVideo && bSound && !KorvexVideo_AddSound(&video, aSound.data(), lRead, &sError)) {
                fprintf(stderr, "korvex-run: %s: %s\n", options.sVideoPath.c_str(), sError.c_str());
                lVideoStatus = kStatusVideoFailed;
                bVideo = false;
                KorvexVideo_Abandon(&video);
            }
            if (bWav && !KorvexWav_Append(&wav, aSound.data(), lRead, &sError)) {
                // The file keeps what was written when it is full; after a
                // failed write it is dropped.
                fprintf(stderr, "korvex-run: %s\n", sError.c_str());
                lWavStatus = kStatusWavFailed;
                bWav = false;
                if (!wav.bFull) KorvexWav_Abandon(&wav);
            }
        }
        if (harness.eStop != kAtariHarnessRunning) break;
        if (options.bUntilText &&
            ScreenContains(KorvexScreenText(pContext, usFrameDisplayList, usFrameScan),
                           options.sUntilText)) {
            bFound = true;
            break;
        }
        // A wait for a key once the last waiting input is through: the next
        // one from the next frame on.
        if (AtariHarness_TakeKeyWait(&harness) && lNextWaiting < options.aWaitingInputs.size() &&
            lFrame + 1 >= llWaitingFree) {
            llWaitingFree = ScheduleWaitingInput(options.aWaitingInputs[lNextWaiting++], lFrame + 1,
                                                 &aKeyEvents, &aJoystick);
            SortByFrame(&aKeyEvents, lNextEvent);
            std::stable_sort(aJoystick.begin() + long(lNextJoystick), aJoystick.end(),
                             [](const JoystickEvent &x, const JoystickEvent &y) {
                                 return x.llFrame < y.llFrame;
                             });
        }
    }
    AtariHarness_Detach(&harness);
    const double dSeconds =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    fflush(stdout);

    int lStatus = kStatusDone;
    const char *pStop = bQuit ? "escape" : "frames";
    if (harness.eStop == kAtariHarnessWrite) {
        pStop = "exit-on-write";
        lStatus = harness.cWritten;
    } else if (harness.eStop == kAtariHarnessPc) {
        pStop = "until-pc";
    } else if (bFound) {
        pStop = "until-text";
    } else if (options.bUntilText || options.bUntilPc || options.bExitOnWrite) {
        lStatus = kStatusTextNotFound;
    }
    if (!options.sScreenshotPath.empty() &&
        !KorvexWriteScreenshot(pContext, options.sScreenshotPath.c_str(), options.bFullScreenshot,
                               options.eArtifact, &sError)) {
        fprintf(stderr, "korvex-run: %s\n", sError.c_str());
        lStatus = kStatusScreenshotFailed;
    }
    if ((bWav || wav.bFull) && !KorvexWav_Finish(&wav, &sError)) {
        fprintf(stderr, "korvex-run: %s\n", sError.c_str());
        lWavStatus = kStatusWavFailed;
    }
    if (lWavStatus != kStatusDone) lStatus = lWavStatus;
    if (bVideo && !KorvexVideo_Finish(&video, &sError)) {
        fprintf(stderr, "korvex-run: %s: %s\n", options.sVideoPath.c_str(), sError.c_str());
        lVideoStatus = kStatusVideoFailed;
    }
    if (lVideoStatus != kStatusDone) lStatus = lVideoStatus;
    if (!options.sProfilePath.empty() &&
        !KorvexDebugSession_WriteProfile(debug, options.sProfilePath, &sError)) {
        fprintf(stderr, "korvex-run: %s\n", sError.c_str());
        lStatus = kStatusProfileFailed;
    }
    if (!options.sSaveStatePath.empty() &&
        !AtariSaveStateFile(pContext, options.sSaveStatePath.c_str(), &sError)) {
        fprintf(stderr, "korvex-run: %s\n", sError.c_str());
        lStatus = kStatusStateNotSaved;
    }
    if (options.bScreenText) {
        for (const std::string &sLine :
             KorvexScreenText(pContext, usFrameDisplayList, usFrameScan)) {
            puts(sLine.c_str());
        }
    }
    for (const KorvexRunPeek &peek : options.aPeeks) {
        for (uint32_t lLine = 0; lLine < peek.lLength; lLine += 16) {
            printf("$%04X:", unsigned(peek.usAddress + lLine));
            for (uint32_t i = lLine; i < std::min(peek.lLength, lLine + 16); i++)
                printf(" %02X", pContext->pMemory[peek.usAddress + i]);
            printf("\n");
        }
    }
    if (options.bBench) {
        const double dFramesPerSecond =
            AtariFramesPerSecond(pContext->pAtari->description.videoStandard);
        const double dSpeed = dSeconds > 0 ? lFramesRun / dFramesPerSecond / dSeconds : 0.0;
        printf("%u frames, %.6f s, %.1f x real time\n", lFramesRun, dSeconds, dSpeed);
    }
    fflush(stdout);
    const AtariHarnessRegisters registers = harness.eStop != kAtariHarnessRunning
                                                ? harness.stopRegisters
                                                : AtariHarness_Registers(pContext);
    const uint64_t llCycles = pAtari->llClock;
    if (!KorvexStopMachine(pContext)) lStatus = kStatusDiskNotWritten;
    if (!options.sReportPath.empty()) {
        const std::string sReport =
            ReportJson(lFramesRun, llCycles, pStop, harness, registers, lStatus);
        std::string sWhy;
        if (!OutputFile_Write(options.sReportPath.c_str(),
                              reinterpret_cast<const uint8_t *>(sReport.data()), sReport.size(),
                              &sWhy)) {
            fprintf(stderr, "korvex-run: cannot write %s: %s (--report)\n",
                    options.sReportPath.c_str(), sWhy.c_str());
            lStatus = kStatusReportFailed;
        }
    }
    return lStatus;
}
