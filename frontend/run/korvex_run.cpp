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
// Exit status: 0 done (or --until-text found); 1 --until-text not found
// before the frames ran out; 2 bad command line, or the file named on it
// refused (missing, unreadable, not a program or disk, malformed), or the
// state of --load-state refused, or an output named that is no file to
// write (media/output_file.h: a folder, a block device, a missing folder)
// (then nothing runs); 3 screenshot not
// written; 4 WAV file not written; 5 state of --save-state not written;
// 7 video of --video not written;
// 6 the disk's changes not all written back (the drive's write-back failed
// during the run or at its end, each said on standard error; this status
// goes before the others, since data was lost); -1 halt or machine
// start-up failure.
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

#include "frontend/common/events.h"
#include "frontend/common/host_keys.h"
#include "frontend/common/session.h"
#include "frontend/common/video_file.h"
#include "frontend/run/run_options.h"
#include "frontend/run/screen_text.h"
#include "frontend/run/screenshot.h"
#include "frontend/run/wav_file.h"
#include "machine/atari.h"
#include "machine/save_state.h"

namespace {

constexpr int kStatusDone = 0;
constexpr int kStatusTextNotFound = 1;
constexpr int kStatusUsage = 2;
constexpr int kStatusScreenshotFailed = 3;
constexpr int kStatusWavFailed = 4;
constexpr int kStatusStateNotSaved = 5;
constexpr int kStatusDiskNotWritten = 6;
constexpr int kStatusVideoFailed = 7;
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

    // No window and no timer: SDL is only needed for the frame surface.
    SDL_Init(SDL_INIT_NOPARACHUTE);
    const bool bLoadState = !options.sLoadStatePath.empty();
    // A state brings its own disk: the default image is not looked for.
    const char *pDiskPath = options.bDiskPathGiven ? options.sDiskPath.c_str()
                            : bLoadState           ? nullptr
                                                   : kDefaultDiskPath;
    const int lFlags = options.lBasicFlag | (options.bFullMachine ? kAtariFlagFullMachine : 0) |
                       (options.bNtsc ? kAtariFlagNtsc : 0) |
                       (options.bStereo ? kAtariFlagStereo : 0);
    bool bRefused = false;
    _6502_Context *pContext =
        KorvexStartMachine(lFlags, pDiskPath, options.bDiskPathGiven, &bRefused);
    if (pContext == nullptr) return kStatusStartFailed;
    if (!bRefused && bLoadState &&
        !AtariLoadStateFile(pContext, options.sLoadStatePath.c_str(), &sError)) {
        fprintf(stderr, "korvex-run: %s\n", sError.c_str());
        bRefused = true;
    }
    if (!bRefused && !options.sCassettePath.empty() &&
        !KorvexInsertCassette(pContext, options.sCassettePath.c_str()))
        bRefused = true;
    if (bRefused) {
        // The file was named and refused (one line on standard error).
        KorvexStopMachine(pContext);
        SDL_Quit();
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

    std::stable_sort(options.aKeyEvents.begin(), options.aKeyEvents.end(),
                     [](const KorvexRunKeyEvent &a, const KorvexRunKeyEvent &b) {
                         return a.llFrame < b.llFrame;
                     });
    HostKeyboard keyboard;
    size_t lNextEvent = 0;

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
        while (!bQuit && lNextEvent < options.aKeyEvents.size() &&
               options.aKeyEvents[lNextEvent].llFrame <= lFrame) {
            const KorvexRunKeyEvent &key = options.aKeyEvents[lNextEvent++];
            bQuit = keyboard.Deliver(pContext, key.eSym, key.bDown, &cVerbose);
        }
        if (bQuit) break;
        usFrameDisplayList = pAtari->usDisplayListAddress;
        usFrameScan = pAtari->usScanAddress;
        if (cVerbose) {
            AtariExecuteOneFrameVerbose(pContext);
        } else {
            AtariExecuteOneFrame(pContext);
        }
        lFramesRun++;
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
        if (options.bUntilText &&
            ScreenContains(KorvexScreenText(pContext, usFrameDisplayList, usFrameScan),
                           options.sUntilText)) {
            bFound = true;
            break;
        }
    }
    const double dSeconds =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    fflush(stdout);

    int lStatus = kStatusDone;
    if (options.bUntilText && !bFound) lStatus = kStatusTextNotFound;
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
    if (options.bBench) {
        const double dFramesPerSecond =
            AtariFramesPerSecond(pContext->pAtari->description.videoStandard);
        const double dSpeed = dSeconds > 0 ? lFramesRun / dFramesPerSecond / dSeconds : 0.0;
        printf("%u frames, %.6f s, %.1f x real time\n", lFramesRun, dSeconds, dSpeed);
    }
    fflush(stdout);
    if (!KorvexStopMachine(pContext)) lStatus = kStatusDiskNotWritten;
    SDL_Quit();
    return lStatus;
}
