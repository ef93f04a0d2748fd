// Decoding the chroma of a five-minute song with the extended dictionary (133 states) and
// with the extended dictionary with inversions (349 states), as a re-decode does: build the
// mapper (reusing the previous decoder), decode, read the result.

#include "beat_engine/CkaDENZResultIf.h"
#include "chord_engine/Chromagram2ChordSequenceMapper.h"
#include "chord_engine/LumoResult.h"

#include <benchmark/benchmark.h>

#include <memory>
#include <random>

namespace
{
const float kFramePeriodInS = 512.0f / 11025.0f;
const int kNumFrames = 6460; // 300 s at 11025 / 512 frames per second

// Chord tones in the treble and the root in the bass, with noise, changing every one to
// four seconds; each half L1-normalised like the extraction's chroma.
struct SongChroma : CTimeSeries<float>
{
    SongChroma()
    {
        init(kNumFrames + 1, 24, 108);
        std::mt19937 random(2026);
        std::uniform_real_distribution<float> noise(0.0f, 0.35f);
        const int shapes[][4] = { { 0, 4, 7, -1 }, { 0, 3, 7, -1 }, { 0, 4, 7, 10 }, { 0, 3, 7, 10 }, { 0, 4, 7, 11 } };
        int frame = 0;
        while (frame < kNumFrames)
        {
            const int root = int(random() % 12);
            const int* shape = shapes[random() % 5];
            const int length = 22 + int(random() % 66);
            for (int i = 0; i < length && frame < kNumFrames; ++i, ++frame)
            {
                float values[24];
                for (float& v : values)
                    v = noise(random);
                for (int t = 0; t < 4 && shape[t] >= 0; ++t)
                    values[(root + shape[t]) % 12] += 1.0f;
                values[12 + root] += 1.0f;
                for (int half = 0; half < 2; ++half)
                {
                    float sum = 0.0f;
                    for (int k = 0; k < 12; ++k)
                        sum += values[half * 12 + k];
                    for (int k = 0; k < 12; ++k)
                        values[half * 12 + k] /= sum;
                }
                append(values, float(frame) * kFramePeriodInS);
            }
        }
    }
};

const SongChroma& song()
{
    static const SongChroma chroma;
    return chroma;
}

// Two marks per beat at 120 BPM, as the beat engine reports them.
CkaDENZResultIf* beatGrid()
{
    static CkaDENZResultIf* beats = [] {
        CkaDENZResultIf* result = nullptr;
        CkaDENZResultIf::CreateInstance(result);
        const int numBeats = int(300.0f / 0.25f);
        result->SetNumBeats(numBeats);
        for (int i = 0; i < numBeats; ++i)
            result->SetBeat(i, 0.1f + 0.25f * float(i), 120.0f, 1.0f);
        return result;
    }();
    return beats;
}

// A re-decode hands the previous mapper's decoder to the next one, as the engine does;
// without recycling every iteration is a first decode that allocates its matrices anew.
void decode(benchmark::State& state, bool withBeats, bool useFrameDescriptions,
            LumoIf::ChordDictionaryType type = LumoIf::kExtended, bool recycle = true, bool inContext = false)
{
    const SongChroma& chroma = song();
    const CkaDENZResultIf* beats = withBeats ? beatGrid() : nullptr;
    int numEntries = 0;
    std::unique_ptr<Viterbi> decoder;
    for (auto _ : state)
    {
        Chromagram2ChordSequenceMapper mapper(chroma.getNumFrames(), type, nullptr, std::move(decoder));
        mapper.setUseFrameDescriptions(useFrameDescriptions);
        // In context: C major, then A minor from the middle on.
        if (inContext)
            mapper.setKeyContext({ { 0.0, 0 }, { 150.0, 21 } }, 0.5f, 0.25f);
        mapper.process(chroma, 0, 12, 0.65f, beats, LumoGlobals::Key(), 0.0f);
        LumoResult result;
        mapper.getResult(&result, false);
        numEntries = result.GetNumEntries();
        benchmark::DoNotOptimize(numEntries);
        if (recycle)
            decoder = mapper.releaseDecoder();
    }
    state.counters["entries"] = numEntries;
}

void BM_DecodeExtended(benchmark::State& state)
{
    decode(state, false, true);
}
void BM_DecodeExtendedWithBeats(benchmark::State& state)
{
    decode(state, true, true);
}
// The reference evaluation that asks the transition model for every transition.
void BM_DecodeExtendedPlain(benchmark::State& state)
{
    decode(state, false, false);
}
void BM_DecodeExtendedWithBeatsPlain(benchmark::State& state)
{
    decode(state, true, false);
}
// 349 chords instead of 133.
void BM_DecodeInversions(benchmark::State& state)
{
    decode(state, false, true, LumoIf::kExtendedWithInversions);
}
void BM_DecodeInversionsWithBeats(benchmark::State& state)
{
    decode(state, true, true, LumoIf::kExtendedWithInversions);
}
void BM_DecodeInversionsFirstTime(benchmark::State& state)
{
    decode(state, false, true, LumoIf::kExtendedWithInversions, false);
}
// Decoding in context asks for every change on the frames where chords may change.
void BM_DecodeExtendedInContext(benchmark::State& state)
{
    decode(state, false, true, LumoIf::kExtended, true, true);
}
void BM_DecodeExtendedWithBeatsInContext(benchmark::State& state)
{
    decode(state, true, true, LumoIf::kExtended, true, true);
}
void BM_DecodeInversionsWithBeatsInContext(benchmark::State& state)
{
    decode(state, true, true, LumoIf::kExtendedWithInversions, true, true);
}
} // namespace

BENCHMARK(BM_DecodeExtended)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_DecodeExtendedWithBeats)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_DecodeInversions)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_DecodeInversionsWithBeats)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_DecodeInversionsFirstTime)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_DecodeExtendedPlain)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_DecodeExtendedWithBeatsPlain)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_DecodeExtendedInContext)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_DecodeExtendedWithBeatsInContext)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_DecodeInversionsWithBeatsInContext)->Unit(benchmark::kMillisecond);
