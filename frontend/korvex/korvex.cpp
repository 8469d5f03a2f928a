// Korvex, the window program: command line, SDL 1.2 window (plain or OpenGL,
// windowed or full screen), machine start-up, and the 50 Hz main loop.
//
// One thread does everything in turn: run one emulated PAL frame, present it,
// take the pending host events, then wait until 20 ms have passed since the
// previous frame. There is no catch-up. While the disk drive transfers, the
// frames run back to back and a picture is shown every 20 ms (pacing.h),
// the sound muted; the caption, which then shows the sector read, goes back
// to the program's name after a second of drive idle. With the full machine
// each frame's sound goes to SDL's audio callback (audio.h), which runs on
// SDL's own thread. F9 and F10 save and load the machine's state
// (state_keys.h); the caption says which for a second. The settings file
// (frontend/common/settings.h) comes before the command line; gamepads, the
// keypad's stick and the mouse's paddles go through
// frontend/common/controllers.h; with --scale the window may be resized and
// the picture keeps its aspect. Pause (and --debug at the start) stops the
// machine and opens the debugger on the terminal korvex was started from
// (frontend/common/debug_session.h); the window waits meanwhile, and the
// debugger's c resumes it, its q quits.
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include <GL/gl.h>
#include <SDL.h>

#include "chips/pokey.h"
#include "devices/cassette.h"
#include "devices/program_file.h"
#include "frontend/common/controllers.h"
#include "frontend/common/debug_session.h"
#include "frontend/common/events.h"
#include "frontend/common/host_keys.h"
#include "frontend/common/session.h"
#include "frontend/common/settings.h"
#include "frontend/korvex/audio.h"
#include "frontend/korvex/command_line.h"
#include "frontend/korvex/pacing.h"
#include "frontend/korvex/present.h"
#include "frontend/korvex/record_key.h"
#include "frontend/korvex/state_keys.h"
#include "machine/atari.h"

#if defined(__SANITIZE_ADDRESS__)
#define KORVEX_LEAK_CHECK 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define KORVEX_LEAK_CHECK 1
#endif
#endif
#if KORVEX_LEAK_CHECK
#include <sanitizer/lsan_interface.h>
#endif

constexpr int kStatusDiskNotWritten = 6;
constexpr int kStatusRecordingNotWritten = 7;  // as korvex-run's --video
constexpr int kStatusBadSettings = 2;          // as korvex-run's bad option

// Returns 0 after an orderly quit (Escape or window close), or
// kStatusDiskNotWritten when some of the disk's changes could not be written
// back (as korvex-run's status 6); ends the process with status -1 when the
// window or the machine cannot be set up, with kStatusBadSettings on an
// error in the settings file or a bad --scale.
extern "C" int SDL_main(int argc, char *argv[]) {
    SDL_Init(SDL_INIT_TIMER | SDL_INIT_VIDEO);  // a failure shows at SDL_SetVideoMode

    KorvexSettings settings;
    if (!KorvexLoadSettings("korvex", argc, argv, &settings)) exit(kStatusBadSettings);
    KorvexOptions options = KorvexReadCommandLine(argc, argv, &settings);
    if (!options.sError.empty()) {
        fprintf(stderr, "korvex: %s\n", options.sError.c_str());
        exit(kStatusBadSettings);
    }
    // A disk whose timing only the full machine's drive serves implies -x.
    std::string sFullLine;
    if (!options.cFullMachine && AtariFileNeedsFullMachine(options.pDiskPath, &sFullLine)) {
        puts(sFullLine.c_str());
        options.cFullMachine = 1;
    }
    const KorvexVideoMode mode = KorvexChooseVideoMode(options);

    // SDL 1.2 dereferences its missing video device when GL attributes are set
    // without video, so they are skipped then; SDL_SetVideoMode reports it.
    if (options.cOpenGl && SDL_WasInit(SDL_INIT_VIDEO)) {
        SDL_GL_SetAttribute(SDL_GL_RED_SIZE, 8);
        SDL_GL_SetAttribute(SDL_GL_GREEN_SIZE, 8);
        SDL_GL_SetAttribute(SDL_GL_BLUE_SIZE, 8);
        SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, 32);
        SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
    }
    SDL_Surface *pScreen = SDL_SetVideoMode(mode.lWidth, mode.lHeight, 0, mode.lFlags);
    if (pScreen == nullptr) {
        puts("SDL_SetVideoMode() failed!");
        exit(-1);
    }
    KorvexGlOutput glOutput = {};
    KorvexScaledOutput scaled = {};
    // A window of the user's size keeps whole steps; full screen fills.
    const bool bWholeSteps = (mode.lFlags & SDL_FULLSCREEN) == 0;
    const auto openOutput = [&]() {
        const SDL_Rect picture = KorvexFitPicture(pScreen->w, pScreen->h, bWholeSteps);
        const bool bOpened =
            !mode.bFitted ? !options.cOpenGl || KorvexGlOpen(&glOutput, mode.lWidth, mode.lHeight)
            : options.cOpenGl ? KorvexGlOpenFitted(&glOutput, pScreen->w, pScreen->h, picture)
                              : KorvexScaled_Open(&scaled, pScreen, picture);
        if (!bOpened) {
            puts(options.cOpenGl ? "SDL_CreateRGBSurface() failed for the OpenGL texture!"
                                 : "SDL_CreateRGBSurface() failed for the picture!");
            exit(-1);
        }
    };
    openOutput();
    SDL_WM_SetCaption(options.cFullMachine ? kAtariCaptionFullMachine : kAtariCaption, nullptr);

    if (options.pFullMachineBy)
        printf("%s\n", KorvexFullMachineLine(options.pFullMachineBy).c_str());
    const int lFlags = KorvexMachineFlags(options);
    KorvexSetPictureArtifact(options.eArtifact);
    // A refused file was reported; the window starts without it.
    bool bRefused = false;
    const bool bNamed = options.pDiskPath != kDefaultDiskPath;
    AtariSetRomFolder(options.sRomFolder);
    _6502_Context *pContext = KorvexStartMachine(lFlags, options.pDiskPath, bNamed, &bRefused);
    if (pContext == nullptr) {
        exit(-1);  // KorvexStartMachine has said why
    }
    KorvexAttachPeripherals(pContext, options.peripherals);
    if (options.pCassettePath && !KorvexInsertCassette(pContext, options.pCassettePath)) {
        KorvexStopMachine(pContext);
        exit(2);
    }

    // The debugger on the terminal: --debug stops before the first
    // instruction, the Pause key at any time; c goes back to the window.
    static KorvexDebugSession debug;
    std::string sSymbolsError;
    if (!KorvexDebugSession_LoadSymbols(&debug, options.aSymbolPaths, &sSymbolsError))
        fprintf(stderr, "korvex: %s (--symbols)\n", sSymbolsError.c_str());
    if (options.bDebug) KorvexDebugSession_Stop(&debug, pContext);

    // The sound, when the full machine makes it and a device takes it: one
    // channel, or two for a stereo machine, at the machine's frame rate.
    static KorvexAudio audio;
    const uint32_t lFramesPerSecond =
        AtariFramesPerSecond(pContext->pAtari->description.videoStandard);
    const uint32_t lChannels = AtariSoundChannels(pContext);
    if (lChannels != 0 && KorvexAudio_Open(&audio, lChannels, lFramesPerSecond))
        AtariSetSoundRate(pContext, audio.lRate);
    static KorvexRecorder recorder;
    uint64_t llFrame = 0;

    // The game controllers beside the design's keys.
    static KorvexControllers controllers;
    KorvexControllerSettings controllerSettings = settings.controllers;
    controllerSettings.bMousePaddles = options.bMousePaddles;
    KorvexControllers_Init(&controllers, controllerSettings, pScreen->w);
    KorvexControllers_OpenDevices(&controllers);

    const char *pCaption = options.cFullMachine ? kAtariCaptionFullMachine : kAtariCaption;
    const std::string sStateFile =
        KorvexStateFileName(options.pDiskPath, options.cFullMachine != 0);
    uint32_t lStateCaptionUntil = 0;  // SDL ticks: the state caption shows until then
    uint8_t cVerbose = 0;
    uint32_t lLastFrameTime = 0;
    uint32_t lLastPresent = 0;
    uint64_t llCaptionRestoredFor = 0;
    for (;;) {
        KorvexDebugSession_Frame(&debug, pContext, cVerbose);
        // While the drive transfers: frames back to back, a picture every
        // 20 ms (see pacing.h), no sound (it would come too fast).
        const uint64_t llClock = pContext->pAtari->llClock;
        const uint64_t llDriveActivity = Pokey_SioLastActivity(pContext);
        const bool bLoading = KorvexDriveBusy(llClock, llDriveActivity);
        {
            static int16_t aSamples[2 * kPokeyOutputSamples];
            const uint32_t lRead =
                lChannels ? AtariReadSound(pContext, aSamples, kPokeyOutputSamples) : 0;
            if (audio.bOpen) {
                KorvexAudio_SetMuted(&audio, bLoading);
                KorvexAudio_Push(&audio, aSamples, lRead);
            }
            KorvexRecorder_Frame(&recorder, pContext->pAtari, aSamples, lRead * lChannels);
        }
        const uint32_t lNow = SDL_GetTicks();
        if (!bLoading || KorvexPresentDue(lNow, lLastPresent)) {
            lLastPresent = lNow;
            if (options.cOpenGl) {
                KorvexGlPresent(pContext, &glOutput);
            } else if (mode.bFitted) {
                KorvexScaled_Present(pContext, &scaled, pScreen);
                SDL_Flip(pScreen);
            } else {
                KorvexDrawPicture(pContext, pScreen, mode.lWidth, mode.lHeight);
                SDL_Flip(pScreen);
            }
        }
        if (KorvexCaptionIdle(llClock, llDriveActivity, llCaptionRestoredFor)) {
            SDL_WM_SetCaption(pCaption, nullptr);
            llCaptionRestoredFor = llDriveActivity;
        }
        if (lStateCaptionUntil != 0 && int32_t(lNow - lStateCaptionUntil) >= 0) {
            SDL_WM_SetCaption(pCaption, nullptr);
            lStateCaptionUntil = 0;
        }

        KorvexControllers_Poll(&controllers, pContext, lNow);
        SDL_Event event;
        // The debugger's q quits as closing the window does.
        if (KorvexDebugSession_Quit(debug)) {
            SDL_Event quit;
            memset(&quit, 0, sizeof quit);
            quit.type = SDL_QUIT;
            SDL_PushEvent(&quit);
        }
        while (SDL_PollEvent(&event)) {
            if (event.type == SDL_KEYDOWN &&
                KorvexHostKeyOf(event.key.keysym.sym) == kKorvexKeyDebugger) {
                KorvexDebugSession_Stop(&debug, pContext);
                continue;
            }
            if (KorvexControllers_HandleEvent(&controllers, pContext, &event)) continue;
            if (event.type == SDL_VIDEORESIZE && (mode.lFlags & SDL_RESIZABLE)) {
                // A new surface (and, with OpenGL, a new context) of the new size.
                KorvexGlClose(&glOutput);
                pScreen = SDL_SetVideoMode(event.resize.w, event.resize.h, 0, mode.lFlags);
                if (pScreen == nullptr) {
                    puts("SDL_SetVideoMode() failed!");
                    exit(-1);
                }
                openOutput();
                controllers.lWindowWidth = pScreen->w;
                continue;
            }
            std::string sMessage;
            const uint32_t lRecordRate = audio.bOpen ? audio.lRate : kPokeyDefaultRate;
            if (KorvexHandleRecordKey(pContext, &event, &recorder, options.pDiskPath, lRecordRate,
                                      options.eArtifact, &sMessage) ||
                KorvexHandleStateKey(pContext, &event, sStateFile, &sMessage)) {
                // A loaded state brings its own sound generator: back to the
                // device's rate.
                if (audio.bOpen) AtariSetSoundRate(pContext, audio.lRate);
                SDL_WM_SetCaption((std::string(pCaption) + "  " + sMessage).c_str(), nullptr);
                lStateCaptionUntil = SDL_GetTicks() + 1000;
                if (lStateCaptionUntil == 0) lStateCaptionUntil = 1;
                continue;
            }
            // Ctrl+F11: the tape back to its start.
            if (event.type == SDL_KEYDOWN && event.key.keysym.sym == SDLK_F11 &&
                (event.key.keysym.mod & KMOD_CTRL)) {
                Cassette_Rewind(pContext);
                continue;
            }
            if (KorvexHandleEvent(pContext, &event, &cVerbose, AtariKeyboardEvent)) {
                std::string sRecording;
                const bool bRecorded = KorvexRecorder_Stop(&recorder, &sRecording);
                KorvexAudio_Close(&audio);
                KorvexSetPictureArtifact(AtariArtifact::kNone);
                KorvexControllers_Close(&controllers);
                KorvexScaled_Close(&scaled);
                const bool bKept = KorvexStopMachine(pContext);
                KorvexGlClose(&glOutput);
                if (bKept) return bRecorded ? 0 : kStatusRecordingNotWritten;
                fputs("korvex: some of the disk's changes were not written back (see above)\n",
                      stderr);
                return kStatusDiskNotWritten;
            }
        }

        lLastFrameTime = bLoading ? SDL_GetTicks()
                                  : KorvexPace(lLastFrameTime, SDL_GetTicks, SDL_Delay,
                                               KorvexFrameMilliseconds(lFramesPerSecond, llFrame));
        llFrame++;
    }
}

// SDL 1.2 has no entry wrapper on this platform: this is it. SDL is shut down
// when the process ends, whichever way it ends (return or exit).
int main(int argc, char *argv[]) {
    atexit(SDL_Quit);
#if KORVEX_LEAK_CHECK
    // Exit handlers run last registered first, so this looks for leaks before
    // SDL_Quit unloads the OpenGL driver: once it is unmapped, the blocks its
    // data pointed to would all look leaked.
    atexit([] { __lsan_do_leak_check(); });
#endif
    return SDL_main(argc, argv);
}
