/*
 * Times the beat engine's whole call sequence on five minutes of synthetic stereo music at 44.1
 * kHz, once per engine variant. The input is built once by a function-local static and is reached
 * before the timed loop, so building it costs no benchmark time. Each iteration creates, drives
 * and destroys its own engine, while one result object is reused throughout.
 */
#include "beat_engine/BeatTestSignals.h"
#include "beat_engine/CkaDENZResultIf.h"
#include "beat_engine/CkaDENZ_If.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <vector>

namespace
{
constexpr int kRate = 44100;
constexpr double kSeconds = 300.0;

// Drums and bass at 124 BPM with a few sustained chord tones on top, in stereo.
struct StereoMusic
{
    std::vector<float> left, right;

    StereoMusic()
    {
        auto rhythm = BeatTestSignals::makeDrumAndBass(kRate, kSeconds, 124.0, 4);
        left = rhythm.samples;
        // Both channels start as the same rhythm; the chord tones below go only into the right
        // one, so the two differ.
        right = rhythm.samples;
        const double chordRoots[] = { 261.63, 220.0, 174.61, 196.0 };
        // Frames per four-beat bar at 124 BPM: 44100 × 240 / 124 ≈ 85354. The tone length passed
        // below is that same bar in seconds.
        const int barLength = (int) (kRate * 4 * 60.0 / 124.0);
        for (int bar = 0; bar * barLength < (int) left.size(); ++bar)
        {
            const double root = chordRoots[bar % 4];
            for (double ratio : { 1.0, 1.26, 1.5 })
                BeatTestSignals::addTone(right, bar * barLength, kRate, root * ratio, 0.08, 1.5, 4 * 60.0 / 124.0);
        }
    }
};

const StereoMusic& music()
{
    static const StereoMusic instance;
    return instance;
}
}

// PreAnalysis in 512-frame blocks, FinishPreAnalysis, Process and GetResult, as the
// application calls them. cpu_s_per_audio_minute: CPU seconds per minute of audio (one thread).
// Argument: the engine variant (1: v3, 2: v4, 3: v5).
static void BM_BeatEngineFiveMinutes(benchmark::State& state)
{
    const auto variant = static_cast<CkaDENZ_If::ekaDENZVersion_t>(state.range(0));
    const StereoMusic& input = music();
    const int numFrames = (int) input.left.size();
    CkaDENZResultIf* result = nullptr;
    CkaDENZResultIf::CreateInstance(result);
    int numBeats = 0;
    for (auto _ : state)
    {
        CkaDENZ_If* engine = nullptr;
        CkaDENZ_If::CreateInstance(engine, kRate, 2, variant, 30.0f);
        engine->SetBeatMusicOpt(true);
        // The blocks point straight into the vectors, and the last block takes what is left: 1000
        // frames would give 512, then 488.
        for (int start = 0; start < numFrames; start += 512)
        {
            const float* channels[] = { input.left.data() + start, input.right.data() + start };
            engine->PreAnalysis(channels, std::min(512, numFrames - start));
        }
        engine->FinishPreAnalysis(true);
        if (engine->Process(0.0f, 0, false, false) == 0)
            engine->GetResult(result, CkaDENZ_If::kTempoModeVariable);
        // This is overwritten on each pass, so the counter shows the last iteration's count.
        numBeats = result->GetNumBeatMarks();
        CkaDENZ_If::DestroyInstance(engine);
    }
    state.counters["beats"] = numBeats;
    // The value counts audio minutes processed. kIsRate divides it by the measured time and
    // kInvert turns it over: 3 runs of 5 minutes in 6 s give 2.5 per second, shown as 0.4 s per
    // minute.
    state.counters["cpu_s_per_audio_minute"] = benchmark::Counter(
        (double) state.iterations() * kSeconds / 60.0, benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
    CkaDENZResultIf::DestroyInstance(result);
}
BENCHMARK(BM_BeatEngineFiveMinutes)
    ->ArgName("variant")
    ->Arg(CkaDENZ_If::kEngineV3)
    ->Arg(CkaDENZ_If::kEngineV4)
    ->Arg(CkaDENZ_If::kEngineV5)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(3);

BENCHMARK_MAIN();
