// Speed of the chord engine: the whole engine on five minutes of 44.1 kHz
// stereo (blocks of 512 frames, as the application streams), with the time of
// each stage, plus the per-frame pitch extraction that dominates the audio side.

#include "beat_engine/CkaDENZResultIf.h"
#include "chord_engine/CLumo.h"
#include "chord_engine/KeyEstimator.h"
#include "chord_engine/LumoIf.h"
#include "chord_engine/LumoResultIf.h"
#include "chord_engine/PitchExtraction.h"
#include "support/ChordTestSignals.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <ctime>
#include <vector>

namespace
{
constexpr double kSampleRate = 44100.0;
constexpr double kSeconds = 300.0;

// An eight-chord progression of 16 s, tiled to five minutes.
const std::vector<float>& fiveMinutes()
{
    // The lambda runs on the first call only; every benchmark then shares the same samples.
    static const std::vector<float> signal = [] {
        const auto pattern = ChordTestSignals::makeProgression({ { 0, false, 2.0 },
                                                                 { 9, true, 2.0 },
                                                                 { 5, false, 2.0 },
                                                                 { 7, false, 2.0 },
                                                                 { 4, true, 2.0 },
                                                                 { 2, true, 2.0 },
                                                                 { 10, false, 2.0 },
                                                                 { 7, false, 2.0 } },
                                                               kSampleRate);
        // 300 s × 44100 Hz = 13,230,000 samples.
        std::vector<float> out(size_t(kSeconds * kSampleRate));
        for (size_t i = 0; i < out.size(); ++i)
            out[i] = pattern[i % (pattern.size() - 1)];
        return out;
    }();
    return signal;
}

// A beat every half second through the example (120 BPM); the caller destroys it.
CkaDENZResultIf* steadyBeats()
{
    CkaDENZResultIf* beats = nullptr;
    CkaDENZResultIf::CreateInstance(beats);
    // This gives 600 beats at 0, 0.5, …, 299.5 s.
    const int numBeats = int(kSeconds / 0.5);
    beats->SetNumBeats(numBeats);
    for (int i = 0; i < numBeats; ++i)
        beats->SetBeat(i, float(i) * 0.5f, 120.0f, 1.0f);
    return beats;
}

// Stages are timed in CPU time of this thread: the machine is shared, and the
// target is real-time speed on one core.
double threadSeconds()
{
    timespec now {};
    // This is the POSIX per-thread CPU clock, combined from whole seconds and nanoseconds.
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return double(now.tv_sec) + 1e-9 * double(now.tv_nsec);
}

void runWholeEngine(benchmark::State& state, bool withBeats)
{
    const auto& left = fiveMinutes();
    // The right channel is the left scaled by 0.8, so the two channels differ only in level.
    std::vector<float> right(left.size());
    for (size_t i = 0; i < left.size(); ++i)
        right[i] = 0.8f * left[i];

    // The beats are made once outside the loop, shared by all iterations and destroyed after it.
    CkaDENZResultIf* beats = steadyBeats();

    // Per-stage sums over all iterations; each is divided by the iteration count at the end.
    double preProcess = 0.0, finish = 0.0, process = 0.0, result = 0.0, key = 0.0;
    for (auto _ : state)
    {
        LumoIf* engine = nullptr;
        // Creating the engine falls outside every stage sum, though the benchmark's own timer
        // includes it.
        LumoIf::CreateInstance(engine, float(kSampleRate), int(30 * kSampleRate), 2);

        double start = threadSeconds();
        const int length = int(left.size());
        for (int position = 0; position < length; position += 512)
        {
            const float* channels[2] = { left.data() + position, right.data() + position };
            // 13,230,000 = 25839 × 512 + 432, so the final call gets 432 frames.
            engine->PreProcess(channels, std::min(512, length - position));
        }
        preProcess += threadSeconds() - start;

        start = threadSeconds();
        engine->FinishPreProcess();
        finish += threadSeconds() - start;

        start = threadSeconds();
        engine->SetBassWeight(0.35f);
        engine->Process(withBeats ? beats : nullptr);
        process += threadSeconds() - start;

        start = threadSeconds();
        LumoResultIf* chords = nullptr;
        LumoResultIf::CreateInstance(chords);
        engine->GetResult(chords, false);
        benchmark::DoNotOptimize(chords->GetNumEntries());
        result += threadSeconds() - start;

        // The key as the analysis core estimates it: the chroma read out, then the estimate.
        start = threadSeconds();
        std::vector<float> times, values;
        // The cast reaches GetChroma through CLumo, which relies on CreateInstance having built a
        // CLumo.
        static_cast<CLumo*>(engine)->GetChroma(times, values);
        benchmark::DoNotOptimize(KeyEstimator::estimate(times, values, kSeconds).global.tonic);
        key += threadSeconds() - start;

        LumoResultIf::DestroyInstance(chords);
        LumoIf::DestroyInstance(engine);
    }
    CkaDENZResultIf::DestroyInstance(beats);

    const double runs = double(state.iterations());
    state.counters["preprocess_cpu_s"] = preProcess / runs;
    state.counters["finish_cpu_s"] = finish / runs;
    state.counters["process_cpu_s"] = process / runs;
    state.counters["getresult_cpu_s"] = result / runs;
    state.counters["key_cpu_s"] = key / runs;
    // The key stage is left out here. If the four stages take 6 s per run, this gives 300 / 6 =
    // 50.
    state.counters["x_realtime_cpu"] = kSeconds / ((preProcess + finish + process + result) / runs);
}

void BM_ChordEngineFiveMinutesStereo(benchmark::State& state)
{
    runWholeEngine(state, false);
}

void BM_ChordEngineFiveMinutesStereoWithBeats(benchmark::State& state)
{
    runWholeEngine(state, true);
}

// Five minutes analysed once (the audio side), for the re-decodes below.
CLumo& analysedEngine()
{
    // The engine is allocated once and kept for the life of the process, so the re-decode
    // benchmarks time only Process and GetResult. It is mono, unlike the stereo whole-engine runs.
    static CLumo* engine = [] {
        const auto& mono = fiveMinutes();
        auto* analysed = new CLumo(float(kSampleRate), int(30 * kSampleRate), 1);
        for (int position = 0; position < int(mono.size()); position += 512)
        {
            const float* channels[1] = { mono.data() + position };
            analysed->PreProcess(channels, std::min(512, int(mono.size()) - position));
        }
        analysed->FinishPreProcess();
        return analysed;
    }();
    return *engine;
}

// A re-decode of the kept analysis with beats (a dictionary switch): plain, or in context as
// the analysis core asks for it (key stretches, added-note and inversion checks, the
// reverberation taken off the salience).
void reDecode(benchmark::State& state, LumoIf::ChordDictionaryType type, bool inContext)
{
    CLumo& engine = analysedEngine();
    CkaDENZResultIf* beats = steadyBeats();
    // Every setting is applied to the shared engine before the loop, and each call sets all of
    // them again, so one benchmark's context does not carry into the next. When not in context,
    // shaping stays default-constructed.
    engine.SetChordDictionaryType(type);
    ChromagramExtraction::Shaping shaping;
    if (inContext)
    {
        shaping.tailSuppression = 0.6f;
        shaping.tailHalfLifeInS = 0.2f;
    }
    // In context there is one key stretch from 0 s with key 0; plain runs pass an empty list.
    engine.SetKeyContext(inContext ? std::vector<Chromagram2ChordSequenceMapper::KeyStretch> { { 0.0, 0 } }
                                   : std::vector<Chromagram2ChordSequenceMapper::KeyStretch> {},
                         0.5f, 0.25f);
    engine.SetAddedNoteCheck(inContext ? 0.5f : 0.0f);
    engine.SetInversionCheck(inContext ? 1.5f : 0.0f);
    engine.SetChromaShaping(shaping);
    for (auto _ : state)
    {
        // The same beats and the same kept analysis are decoded on every pass.
        engine.Process(beats);
        LumoResultIf* chords = nullptr;
        LumoResultIf::CreateInstance(chords);
        engine.GetResult(chords, false);
        benchmark::DoNotOptimize(chords->GetNumEntries());
        LumoResultIf::DestroyInstance(chords);
    }
    CkaDENZResultIf::DestroyInstance(beats);
}

void BM_ReDecodeExtended(benchmark::State& state)
{
    reDecode(state, LumoIf::kExtended, false);
}
void BM_ReDecodeExtendedInContext(benchmark::State& state)
{
    reDecode(state, LumoIf::kExtended, true);
}
void BM_ReDecodeInversions(benchmark::State& state)
{
    reDecode(state, LumoIf::kExtendedWithInversions, false);
}
void BM_ReDecodeInversionsInContext(benchmark::State& state)
{
    reDecode(state, LumoIf::kExtendedWithInversions, true);
}

void BM_PitchExtractionFrame(benchmark::State& state)
{
    Lumo::PitchExtraction extraction;
    extraction.initialize();
    // The signal holds one chord at 11025 Hz; the 4096-sample frame below starts 2048 samples in.
    // Treble and bass receive the two outputs.
    const auto signal = ChordTestSignals::makeProgression({ { 0, false, 1.0 } }, 11025.0);
    Vector<float> frame(4096), treble(256), bass(112);
    std::copy(signal.begin() + 2048, signal.begin() + 2048 + 4096, frame.data());
    for (auto _ : state)
    {
        // The same frame is processed on every pass, so this times one call.
        extraction.process(frame, treble, bass);
        benchmark::DoNotOptimize(treble.data());
    }
}
}

// The whole-engine runs are fixed at three iterations; the frame benchmark lets the library choose
// its count and reports in microseconds.
BENCHMARK(BM_ChordEngineFiveMinutesStereo)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_ChordEngineFiveMinutesStereoWithBeats)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_PitchExtractionFrame)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_ReDecodeExtended)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ReDecodeExtendedInContext)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ReDecodeInversions)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ReDecodeInversionsInContext)->Unit(benchmark::kMillisecond);

BENCHMARK_MAIN();
