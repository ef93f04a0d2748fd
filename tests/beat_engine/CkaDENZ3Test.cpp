#include "BeatTestSignals.h"
#include "beat_engine/CkaDENZ3.h"
#include "beat_engine/CkaDENZResultIf.h"
#include "beat_engine/kaDENZErrors.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <vector>

namespace
{
struct EngineDeleter
{
    void operator()(CkaDENZ_If* engine) const { CkaDENZ_If::DestroyInstance(engine); }
};
using EnginePtr = std::unique_ptr<CkaDENZ_If, EngineDeleter>;

struct ResultDeleter
{
    void operator()(CkaDENZResultIf* result) const { CkaDENZResultIf::DestroyInstance(result); }
};
using ResultPtr = std::unique_ptr<CkaDENZResultIf, ResultDeleter>;

struct Analysis
{
    std::vector<double> beatTimes;
    float tempo = 0.0f;
    int marksPerBar = 0;
    int processStatus = -1;
};

// The application's calls: 512-frame blocks of a stereo stream.
Analysis analyse(const std::vector<float>& mono, int rate, int blockSize = 512)
{
    CkaDENZ_If* raw = nullptr;
    EXPECT_EQ(CkaDENZ_If::CreateInstance(raw, rate, 2, CkaDENZ_If::kEngineV3, 30.0f), kaDENZ::kNoError);
    EnginePtr engine(raw);
    engine->SetBeatMusicOpt(true);
    std::vector<float> left(mono), right(mono);
    for (size_t start = 0; start < mono.size(); start += (size_t) blockSize)
    {
        const float* channels[] = { left.data() + start, right.data() + start };
        engine->PreAnalysis(channels, (int) std::min((size_t) blockSize, mono.size() - start));
    }
    engine->FinishPreAnalysis(true);
    Analysis analysis;
    analysis.processStatus = engine->Process(0.0f, 0, false, getenv("ADAPT") != nullptr);
    CkaDENZResultIf* rawResult = nullptr;
    CkaDENZResultIf::CreateInstance(rawResult);
    ResultPtr result(rawResult);
    engine->GetResult(result.get(), CkaDENZ_If::kTempoModeVariable);
    for (int i = 0; i < result->GetNumBeatMarks(); ++i)
        analysis.beatTimes.push_back(result->GetBeatParam(i, CkaDENZResultIf::kBeatTimeSec));
    analysis.tempo = result->GetOverallTempo();
    analysis.marksPerBar = result->GetTimeSignatureIdx();
    return analysis;
}

// Marks come two per beat; the beats are every other mark, in the phase that fits best.
double bestFMeasure(const std::vector<double>& truth, const std::vector<double>& marks)
{
    double best = 0.0;
    for (int phase = 0; phase < 2; ++phase)
    {
        std::vector<double> beats;
        for (size_t i = (size_t) phase; i < marks.size(); i += 2)
            beats.push_back(marks[i]);
        best = std::max(best, BeatTestSignals::beatFMeasure(truth, beats));
    }
    return best;
}
}

struct RhythmCase
{
    double bpm;
    int beatsPerBar;
    bool drums;
};

class CkaDENZ3Tracks : public ::testing::TestWithParam<RhythmCase> {};

TEST_P(CkaDENZ3Tracks, Print)
{
    const auto [bpm, beatsPerBar, drums] = GetParam();
    const int rate = 44100;
    auto rhythm = drums ? BeatTestSignals::makeDrumAndBass(rate, 40, bpm, beatsPerBar)
                        : BeatTestSignals::makeClickTrack(rate, 40, bpm, beatsPerBar);
    auto analysis = analyse(rhythm.samples, rate);
    if (getenv("BEAT_DEBUG"))
    {
        for (size_t i = 0; i < analysis.beatTimes.size(); ++i)
            printf("%.3f ", analysis.beatTimes[i]);
        printf("\n");
    }
    printf("bpm %g/%d drums %d: marks %zu tempo %f perBar %d F(all marks) %f F(beats) %f\n", bpm, beatsPerBar, drums,
           analysis.beatTimes.size(), analysis.tempo, analysis.marksPerBar,
           BeatTestSignals::beatFMeasure(rhythm.beatTimes, analysis.beatTimes), bestFMeasure(rhythm.beatTimes, analysis.beatTimes));
}

INSTANTIATE_TEST_SUITE_P(Cases, CkaDENZ3Tracks, ::testing::Values(
    RhythmCase { 60, 4, false }, RhythmCase { 90, 4, false }, RhythmCase { 120, 4, false }, RhythmCase { 150, 4, false },
    RhythmCase { 180, 4, false }, RhythmCase { 60, 3, false }, RhythmCase { 90, 3, false }, RhythmCase { 120, 3, false },
    RhythmCase { 150, 3, false }, RhythmCase { 180, 3, false },
    RhythmCase { 60, 4, true }, RhythmCase { 90, 4, true }, RhythmCase { 120, 4, true }, RhythmCase { 150, 4, true },
    RhythmCase { 180, 4, true }, RhythmCase { 60, 3, true }, RhythmCase { 90, 3, true }, RhythmCase { 120, 3, true },
    RhythmCase { 150, 3, true }, RhythmCase { 180, 3, true }));
