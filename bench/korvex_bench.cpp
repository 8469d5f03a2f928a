// korvex_bench: whole frames of the machine on fixed workloads, timed with
// Google Benchmark. One iteration is one AtariExecuteOneFrame (35 568
// machine cycles, one PAL frame, 20 ms of machine time), so the time per
// iteration is the time per frame; "fps" is frames per second of host time
// and "realtime" the speed as a multiple of the machine's 50 frames per
// second.
//
// The workloads are ROM images that make_workloads builds at build time
// (see bench/workloads.h); each runs 50 frames of warm-up (its start-up code
// and a first full frame) before the timed frames. KORVEX_BENCH_WORKLOADS in
// the environment overrides the directory they are read from.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <string>

#include "frontend/common/session.h"
#include "machine/atari.h"
#include "machine/atari_step.h"

namespace {

constexpr int kWarmUpFrames = 50;
constexpr double kMachineFramesPerSecond = 50.0;

std::string WorkloadDir(const char *pName) {
    const char *pRoot = getenv("KORVEX_BENCH_WORKLOADS");
    return std::string(pRoot != nullptr ? pRoot : KORVEX_BENCH_WORKLOADS) + "/" + pName;
}

// lFlags are AtariOpen's; with the full machine each frame's samples are
// also taken from the sound generator, as a front end takes them.
// pFrame runs one frame: AtariExecuteOneFrame, or the cycle-by-cycle frame
// it replaced (the "_cycles" benchmarks), so that the ratio of the two comes
// from the same run.
void Frames(benchmark::State &state, const char *pWorkload, int lFlags,
            void (*pFrame)(_6502_Context *) = AtariExecuteOneFrame) {
    const std::string sDir = WorkloadDir(pWorkload);
    if (chdir(sDir.c_str()) != 0) {
        state.SkipWithError(("no workload directory " + sDir).c_str());
        return;
    }
    _6502_Context *pContext = KorvexStartMachine(lFlags, nullptr);
    if (pContext == nullptr) {
        state.SkipWithError("the machine did not start");
        return;
    }
    for (int i = 0; i < kWarmUpFrames; i++) pFrame(pContext);

    PokeySoundState *pSound = &pContext->pAtari->pokey.sound;
    const bool bSound = pContext->pAtari->description.bPokeySound;
    static int16_t aSamples[kPokeyOutputSamples];
    for (auto _ : state) {
        pFrame(pContext);
        if (bSound) PokeySound_Read(pSound, aSamples, kPokeyOutputSamples);
    }
    benchmark::DoNotOptimize(pContext->pMemory[0x82]);

    state.counters["fps"] =
        benchmark::Counter(double(state.iterations()), benchmark::Counter::kIsRate);
    state.counters["realtime"] = benchmark::Counter(
        double(state.iterations()) / kMachineFramesPerSecond, benchmark::Counter::kIsRate);
    KorvexStopMachine(pContext);
}

}  // namespace

BENCHMARK_CAPTURE(Frames, text, "text", 0)->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(Frames, mixed, "mixed", 0)->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(Frames, dma_off, "dma-off", 0)->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(Frames, mode_f, "mode-f", 0)->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(Frames, raster, "raster", 0)->Unit(benchmark::kMicrosecond);
// The same workloads on the cycle-by-cycle frame.
BENCHMARK_CAPTURE(Frames, text_cycles, "text", 0, Atari_ExecuteOneFrameCycleByCycle)
    ->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(Frames, mixed_cycles, "mixed", 0, Atari_ExecuteOneFrameCycleByCycle)
    ->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(Frames, dma_off_cycles, "dma-off", 0, Atari_ExecuteOneFrameCycleByCycle)
    ->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(Frames, mode_f_cycles, "mode-f", 0, Atari_ExecuteOneFrameCycleByCycle)
    ->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(Frames, raster_cycles, "raster", 0, Atari_ExecuteOneFrameCycleByCycle)
    ->Unit(benchmark::kMicrosecond);
// The full machine: the text workload with POKEY idle (as most programs
// leave it), and the tune, with the same tune on the default machine.
BENCHMARK_CAPTURE(Frames, text_x, "text", kAtariFlagFullMachine)->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(Frames, tune, "tune", 0)->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(Frames, tune_x, "tune", kAtariFlagFullMachine)->Unit(benchmark::kMicrosecond);
// Players and missiles with their DMA and collisions over the mixed screen.
BENCHMARK_CAPTURE(Frames, players_x, "players", kAtariFlagFullMachine)
    ->Unit(benchmark::kMicrosecond);

// Programs that touch the chips all the time (bench/workloads.h), each
// beside the cycle-by-cycle frame of the same run: register polling, a
// VCOUNT wait, COLBK every 4 cycles, a display-list interrupt on every line;
// and with -x players moved and reshaped all line long, AUDC1 at audio
// rates, every channel at the top pitch, timer IRQs at audio rates.
#define KORVEX_BENCH_PAIR(name, workload, flags)                                                 \
    BENCHMARK_CAPTURE(Frames, name, workload, flags)->Unit(benchmark::kMicrosecond);             \
    BENCHMARK_CAPTURE(Frames, name##_cycles, workload, flags, Atari_ExecuteOneFrameCycleByCycle) \
        ->Unit(benchmark::kMicrosecond)
KORVEX_BENCH_PAIR(poll, "poll", 0);
KORVEX_BENCH_PAIR(vwait, "vwait", 0);
KORVEX_BENCH_PAIR(colbk, "colbk", 0);
KORVEX_BENCH_PAIR(dli, "dli", 0);
BENCHMARK_CAPTURE(Frames, players_x_cycles, "players", kAtariFlagFullMachine,
                  Atari_ExecuteOneFrameCycleByCycle)
    ->Unit(benchmark::kMicrosecond);
KORVEX_BENCH_PAIR(moves_x, "moves", kAtariFlagFullMachine);
KORVEX_BENCH_PAIR(shapes_x, "shapes", kAtariFlagFullMachine);
KORVEX_BENCH_PAIR(audc_x, "audc", kAtariFlagFullMachine);
KORVEX_BENCH_PAIR(high_x, "high", kAtariFlagFullMachine);
KORVEX_BENCH_PAIR(timers_x, "timers", kAtariFlagFullMachine);

BENCHMARK_MAIN();
