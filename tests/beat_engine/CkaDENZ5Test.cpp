#include "BeatTestSignals.h"
#include "PerformedRhythm.h"
#include "beat_engine/COnsetFlux.h"
#include "beat_engine/CTempoPhaseViterbi.h"
#include "beat_engine/CTempoSalience.h"
#include "beat_engine/CkaDENZ5.h"
#include "beat_engine/CkaDENZResultIf.h"
#include "beat_engine/kaDENZErrors.h"
#include "dsp/tezHandle.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <stdexcept>
#include <functional>
#include <string>
#include <vector>

namespace
{
using PerformedRhythm::Feel;
using EnginePtr = tezHandle<CkaDENZ_If>;
using ResultPtr = tezHandle<CkaDENZResultIf>;

struct Beats
{
    std::vector<double> seconds;
    std::vector<float> tempi;
    std::vector<int> positions;
    float tempo = 0.0f;
    int beatsPerBar = 0;
};

// The program's calls: blocks of 512 on every channel, finish, process, read the beats.
Beats analyse(const std::vector<float>& mono, int rate, int numChannels = 2, float tempoHint = 0.0f)
{
    Beats out;
    CkaDENZ_If* raw = nullptr;
    EXPECT_EQ(CkaDENZ_If::CreateInstance(raw, rate, numChannels, CkaDENZ_If::kEngineV5, 30.0f), kaDENZ::kNoError);
    EnginePtr engine(raw);
    if (! engine)
        return out;
    for (size_t start = 0; start < mono.size(); start += 512)
    {
        std::vector<const float*> channels((size_t) numChannels, mono.data() + start);
        EXPECT_EQ(engine->PreAnalysis(channels.data(), (int) std::min<size_t>(512, mono.size() - start)),
                  kaDENZ::kNoError);
    }
    EXPECT_EQ(engine->FinishPreAnalysis(true), kaDENZ::kNoError);
    EXPECT_EQ(engine->Process(tempoHint, 0, false, false), kaDENZ::kNoError);
    CkaDENZResultIf* result = nullptr;
    EXPECT_EQ(CkaDENZResultIf::CreateInstance(result), kaDENZ::kNoError);
    ResultPtr owned(result);
    EXPECT_EQ(engine->GetResult(result, CkaDENZ_If::kTempoModeVariable), kaDENZ::kNoError);
    for (int i = 0; i < result->GetNumBeats(); ++i)
    {
        out.seconds.push_back(result->GetBeatSeconds(i));
        out.positions.push_back(result->GetBeatPositionInBar(i));
    }
    out.tempi = CkaDENZ_If::LocalTempi(out.seconds);
    out.tempo = result->GetOverallTempo();
    out.beatsPerBar = result->GetBeatsPerBar();
    return out;
}

// Index of the found beat within tolerance of t, -1 for none.
int matching(const std::vector<double>& found, double t, double tolerance)
{
    const auto at = std::lower_bound(found.begin(), found.end(), t - tolerance);
    return at != found.end() && *at <= t + tolerance ? (int) (at - found.begin()) : -1;
}

double recall(const std::vector<double>& truth, const std::vector<double>& found, double tolerance)
{
    int hits = 0;
    for (double t : truth)
        hits += matching(found, t, tolerance) >= 0 ? 1 : 0;
    return truth.empty() ? 0.0 : (double) hits / (double) truth.size();
}

struct PerformedCase
{
    std::string name;
    int numBeats;
    int beatsPerBar;
    Feel feel;
    std::function<double(int)> tempoAt;
    int changeBeat; // a sudden change at this beat (-1: none); the local tempo is not checked near it
};

std::vector<PerformedCase> performedCases()
{
    return {
        { "RampUpTenPercent", 80, 4, Feel::straight,
          [](int k) { return 100.0 * (1.0 + 0.1 * std::min(1.0, k / 79.0)); }, -1 },
        { "RampDownTenPercent", 80, 4, Feel::straight,
          [](int k) { return 120.0 * (1.0 - 0.1 * std::min(1.0, k / 79.0)); }, -1 },
        { "SuddenlySlower", 80, 4, Feel::straight, [](int k) { return k < 40 ? 120.0 : 102.0; }, 40 },
        { "SuddenlyFaster", 80, 4, Feel::straight, [](int k) { return k < 40 ? 100.0 : 115.0; }, 40 },
        // The last two bars slow to 80 %.
        { "Ritardando", 72, 4, Feel::straight,
          [](int k) { return k < 64 ? 110.0 : 110.0 * (1.0 - 0.2 * (k - 63) / 8.0); }, -1 },
        { "SwungEighths", 72, 4, Feel::swung, [](int) { return 96.0; }, -1 },
        { "ThreeFour", 72, 3, Feel::straight, [](int) { return 132.0; }, -1 },
        // 6/8 counted in two dotted quarters.
        { "SixEight", 48, 2, Feel::compound, [](int) { return 80.0; }, -1 },
        // Fast, where the half bars tempt.
        { "FastStraight", 120, 4, Feel::straight, [](int) { return 176.0; }, -1 },
        // A change by a third at a section boundary.
        { "SuddenlyAThirdFaster", 80, 4, Feel::straight, [](int k) { return k < 40 ? 96.0 : 128.0; }, 40 },
    };
}

class PerformedSongTest : public ::testing::TestWithParam<PerformedCase>
{
};

TEST_P(PerformedSongTest, BeatsMeterAndLocalTempoFollowThePerformance)
{
    const PerformedCase& c = GetParam();
    const double rate = 44100.0;
    const auto song = PerformedRhythm::makeSong(rate, c.numBeats, c.beatsPerBar, c.feel, c.tempoAt);
    const Beats found = analyse(song.samples, (int) rate);
    ASSERT_GE(found.seconds.size(), 2u);

    EXPECT_GE(recall(song.beatTimes, found.seconds, 0.07), 0.9) << "tempo " << found.tempo;
    EXPECT_GE(BeatTestSignals::beatFMeasure(song.beatTimes, found.seconds, 0.07, 0.0), 0.9);
    EXPECT_GE(found.tempo, 40.0f);
    EXPECT_LE(found.tempo, 220.0f);
    EXPECT_EQ(found.beatsPerBar, c.beatsPerBar);

    int checked = 0, tempoRight = 0, downbeatsRight = 0, downbeats = 0;
    for (size_t k = 2; k + 2 < song.beatTimes.size(); ++k)
    {
        const int i = matching(found.seconds, song.beatTimes[k], 0.07);
        if (i < 0)
            continue;
        if ((int) k % c.beatsPerBar == 0)
        {
            ++downbeats;
            downbeatsRight += found.positions[(size_t) i] == 1 ? 1 : 0;
        }
        if (c.changeBeat >= 0 && std::abs((int) k - c.changeBeat) <= 3)
            continue;
        // The truth's own local tempo, from the same four intervals.
        const double truth = 60.0 / (0.5 * (song.beatTimes[k + 1] - song.beatTimes[k - 1]));
        ++checked;
        tempoRight += std::fabs(found.tempi[(size_t) i] / truth - 1.0) <= 0.04 ? 1 : 0;
    }
    ASSERT_GT(checked, 0);
    EXPECT_GE((double) tempoRight / checked, 0.95) << tempoRight << " of " << checked;
    ASSERT_GT(downbeats, 0);
    EXPECT_GE((double) downbeatsRight / downbeats, 0.9) << downbeatsRight << " of " << downbeats;
}

INSTANTIATE_TEST_SUITE_P(Performances, PerformedSongTest, ::testing::ValuesIn(performedCases()),
                         [](const ::testing::TestParamInfo<PerformedCase>& param) { return param.param.name; });

// The same song made at another rate, or louder or quieter, gives the same beats.
struct Variation
{
    std::string name;
    int rate;
    double level;
    int numChannels;
};

class SameSongTest : public ::testing::TestWithParam<Variation>
{
};

TEST_P(SameSongTest, GivesTheSameTempoAndBeats)
{
    const Variation& v = GetParam();
    auto tempoAt = [](int k) { return 108.0 + 4.0 * std::sin(k / 12.0); };
    const auto reference = PerformedRhythm::makeSong(44100.0, 64, 4, Feel::straight, tempoAt);
    const Beats expected = analyse(reference.samples, 44100);
    const auto song = PerformedRhythm::makeSong(v.rate, 64, 4, Feel::straight, tempoAt, v.level);
    const Beats found = analyse(song.samples, v.rate, v.numChannels);

    ASSERT_GT(expected.tempo, 0.0f);
    EXPECT_NEAR(found.tempo / expected.tempo, 1.0, 0.02);
    ASSERT_FALSE(found.seconds.empty());
    int within = 0;
    for (double t : expected.seconds)
        within += matching(found.seconds, t, 0.02) >= 0 ? 1 : 0;
    EXPECT_GE((double) within / (double) expected.seconds.size(), 0.95);
    EXPECT_EQ(found.beatsPerBar, expected.beatsPerBar);
}

INSTANTIATE_TEST_SUITE_P(Variations, SameSongTest,
                         ::testing::Values(Variation { "At16kHzMono", 16000, 1.0, 1 },
                                           Variation { "At22kHz", 22050, 1.0, 2 },
                                           Variation { "At48kHz", 48000, 1.0, 2 },
                                           Variation { "At96kHz", 96000, 1.0, 2 },
                                           Variation { "TwelveDecibelsQuieter", 44100, 0.25, 2 },
                                           Variation { "SixDecibelsLouder", 44100, 1.4, 2 }),
                         [](const ::testing::TestParamInfo<Variation>& param) { return param.param.name; });

TEST(TempoPhaseViterbiTest, FollowsAJumpInThePeriodAndKeepsItsPhase)
{
    // Impulses every 50 frames, then every 43 from frame 1000 on.
    std::vector<float> activation(2000, 0.01f);
    std::vector<int> truth;
    for (int t = 10; t < 1000; t += 50)
        truth.push_back(t);
    for (int t = truth.back() + 43; t < 1990; t += 43)
        truth.push_back(t);
    // The path would go on beating into silence: it ends with the last impulse.
    activation.resize((size_t) truth.back() + 10);
    for (int t : truth)
        activation[(size_t) t] = 0.9f;
    const auto path = CTempoPhaseViterbi::Decode(activation.data(), (int) activation.size(), 35, 65);
    EXPECT_EQ(path.beatFrames, truth);
    ASSERT_EQ(path.beatPeriods.size(), path.beatFrames.size());
    EXPECT_EQ(path.beatPeriods[3], 50);
    EXPECT_EQ(path.beatPeriods[path.beatPeriods.size() - 3], 43);
}

TEST(TempoPhaseViterbiTest, KeepsThePeriodThroughMissingAndExtraOnsets)
{
    std::vector<float> activation(1500, 0.01f);
    std::vector<int> truth;
    for (int t = 20; t < 1480; t += 40)
        truth.push_back(t);
    for (size_t i = 0; i < truth.size(); ++i)
        if (i % 5 != 3) // every fifth beat silent
            activation[(size_t) truth[i]] = 0.8f;
    for (size_t i = 0; i + 1 < truth.size(); i += 3) // an off-beat onset now and then
        activation[(size_t) truth[i] + 20] = 0.6f;
    const auto path = CTempoPhaseViterbi::Decode(activation.data(), (int) activation.size(), 30, 54);
    EXPECT_EQ(path.beatFrames, truth);
}

// Accents every 60 frames with weaker onsets halfway: both the beat and its double fit. The
// beat prior decides, and with one beat state a beat the double earns nothing for landing
// on a narrower window.
TEST(TempoPhaseViterbiTest, TheBeatPriorChoosesBetweenTheBeatAndItsDouble)
{
    std::vector<float> activation(1800, 0.0f);
    for (int t = 30; t + 30 < (int) activation.size(); t += 60)
    {
        activation[(size_t) t] = 1.0f;
        activation[(size_t) t + 30] = 0.3f;
    }
    CTempoPhaseViterbi::Options options;
    options.beatStates = 1;
    const int minPeriod = 25, maxPeriod = 70;
    const auto preferring = [&](int period) {
        options.beatPrior.clear();
        for (int p = minPeriod; p <= maxPeriod; ++p)
            options.beatPrior.push_back(-2.0f * std::fabs(std::log2((float) p / (float) period)));
        return CTempoPhaseViterbi::Decode(activation.data(), (int) activation.size(), minPeriod, maxPeriod, options);
    };
    for (int period : { 30, 60 })
    {
        const auto path = preferring(period);
        ASSERT_GT(path.beatPeriods.size(), 10u) << period;
        EXPECT_EQ(path.beatPeriods[path.beatPeriods.size() / 2], period);
        EXPECT_EQ(path.beatFrames[1] - path.beatFrames[0], period);
    }
    options.beatPrior.assign(3, 0.0f);
    EXPECT_THROW(CTempoPhaseViterbi::Decode(activation.data(), (int) activation.size(), minPeriod, maxPeriod, options),
                 std::invalid_argument);
}

TEST(TempoPhaseViterbiTest, RefusesWhatCannotBeDecoded)
{
    const std::vector<float> activation(100, 0.5f);
    EXPECT_TRUE(CTempoPhaseViterbi::Decode(nullptr, 100, 10, 20).beatFrames.empty());
    EXPECT_TRUE(CTempoPhaseViterbi::Decode(activation.data(), 1, 10, 20).beatFrames.empty());
    EXPECT_TRUE(CTempoPhaseViterbi::Decode(activation.data(), 100, 1, 20).beatFrames.empty());
    EXPECT_TRUE(CTempoPhaseViterbi::Decode(activation.data(), 100, 20, 10).beatFrames.empty());
}

TEST(CkaDENZ5Test, NoBeatsInTheRingOutAfterTheLastHit)
{
    const double rate = 44100.0;
    auto song = PerformedRhythm::makeSong(rate, 48, 4, Feel::straight, [](int) { return 112.0; });
    // The band stops after the last beat (faded over 100 ms, so the stop is no onset); a
    // chord struck with the last beat rings on for six seconds, and the file is cut there.
    const auto last = (size_t) (song.beatTimes.back() * rate);
    const auto fadeFrom = last + (size_t) (0.35 * rate), fadeTo = last + (size_t) (0.45 * rate);
    for (size_t i = fadeFrom; i < song.samples.size(); ++i)
        song.samples[i] *= i < fadeTo ? (float) (fadeTo - i) / (float) (fadeTo - fadeFrom) : 0.0f;
    song.samples.resize(last + (size_t) (6.0 * rate), 0.0f);
    for (size_t i = last; i < song.samples.size(); ++i)
    {
        const double t = (double) (i - last) / rate;
        double tone = 0.0;
        for (double hz : { 196.0, 246.94, 293.66 })
            tone += std::sin(2.0 * M_PI * hz * t);
        song.samples[i] += (float) (0.15 * std::exp(-t / 1.5) * tone);
    }
    const Beats found = analyse(song.samples, (int) rate);
    ASSERT_GE(found.seconds.size(), 2u);
    EXPECT_LE(found.seconds.back(), song.beatTimes.back() + 0.07);
    EXPECT_GE(recall(song.beatTimes, found.seconds, 0.07), 0.9);
}

TEST(CkaDENZ5Test, TrimsOnlyTheSilentEnds)
{
    // 18 beats; the music has onsets on beats 1 to 11 but for a rest on beat 5 (a rest keeps
    // its beat). Then, after it: nothing, a last hit on the next beat (kept), or a click where
    // the file was cut, a bar of four silent beats later (dropped with the silence).
    struct Case
    {
        const char* name;
        int extraOnsetBeat; // -1: none
        int lastKept;
    };
    for (const Case& c : { Case { "silence", -1, 11 }, Case { "last hit", 12, 12 }, Case { "cut click", 16, 11 } })
    {
        std::vector<float> activation(1600, 0.0f);
        std::vector<int> beats;
        for (int b = 0; b < 18; ++b)
            beats.push_back(40 + 80 * b);
        for (int b = 1; b <= 11; ++b)
            if (b != 5)
                activation[(size_t) beats[(size_t) b] + 2] = 0.9f;
        if (c.extraOnsetBeat >= 0)
            activation[(size_t) beats[(size_t) c.extraOnsetBeat]] = 0.9f;
        std::vector<int> trimmed = beats;
        CkaDENZ5::TrimSilentEnds(trimmed, activation);
        EXPECT_EQ(trimmed, std::vector<int>(beats.begin() + 1, beats.begin() + c.lastKept + 1)) << c.name;
    }

    std::vector<int> two = { 10, 90 };
    CkaDENZ5::TrimSilentEnds(two, std::vector<float>(1000, 0.0f));
    EXPECT_EQ(two.size(), 2u);
}

// A tempo the caller gives holds where the decoding alone takes another: the beat stays
// within a third of it.
TEST(CkaDENZ5Test, AGivenTempoHolds)
{
    const auto song = PerformedRhythm::makeSong(44100.0, 64, 4, Feel::straight, [](int) { return 100.0; });
    const Beats free = analyse(song.samples, 44100);
    EXPECT_NEAR(free.tempo, 100.0f, 3.0f);
    const Beats doubled = analyse(song.samples, 44100, 2, 200.0f);
    EXPECT_NEAR(doubled.tempo, 200.0f, 6.0f);
    EXPECT_GE(recall(song.beatTimes, doubled.seconds, 0.07), 0.9);
}

TEST(CkaDENZ5Test, SilenceAndShortAudioGiveNoBeats)
{
    for (double seconds : { 1.0, 20.0 })
    {
        std::vector<float> silence((size_t) (seconds * 44100.0), 0.0f);
        const Beats found = analyse(silence, 44100);
        EXPECT_TRUE(found.seconds.empty()) << seconds;
        EXPECT_EQ(found.tempo, 0.0f);
    }
}

TEST(CkaDENZ5Test, RefusesBadArgumentsAndStoredPreAnalysis)
{
    CkaDENZ_If* raw = nullptr;
    EXPECT_EQ(CkaDENZ_If::CreateInstance(raw, 8000, 2, CkaDENZ_If::kEngineV5, 30.0f), kaDENZ::kMemError);
    EXPECT_EQ(raw, nullptr);
    EXPECT_EQ(CkaDENZ5::CreateInstance(raw, 8000, 2), kaDENZ::kSampleRateError);
    EXPECT_EQ(CkaDENZ5::CreateInstance(raw, 44100, 0), kaDENZ::kChannelCountError);
    ASSERT_EQ(CkaDENZ5::CreateInstance(raw, 44100, 1), kaDENZ::kNoError);
    EnginePtr engine(raw);
    const float* missing[] = { nullptr };
    EXPECT_EQ(engine->PreAnalysis(missing, 512), kaDENZ::kInvalidParamError);
    EXPECT_EQ(engine->Process(std::nanf(""), 0, false, false), kaDENZ::kNoError); // not finished: nothing to do
    stBeatInfoEntry* onsets = nullptr;
    stBeatGrid* grid = nullptr;
    int count = 0;
    float state = 0.0f;
    EXPECT_EQ(engine->GetPreAnalysisResult(onsets, &count, grid, &count, &state, &count, &count),
              kaDENZ::kInvalidParamError);
    stBeatInfo beat {};
    EXPECT_EQ(engine->GetBeatMark(&beat, 0, CkaDENZ_If::kTempoModeVariable), kaDENZ::kInvalidParamError);
}
}

namespace
{
TEST(TempoSalienceTest, FindsTheBeatOfAnAccentedPulse)
{
    // 100 frames a second: a beat at 100 BPM with softer eighths between.
    std::vector<float> pulse(3000, 0.0f);
    for (int t = 0; t < 3000; t += 60)
    {
        pulse[(size_t) t] = 1.0f;
        pulse[(size_t) t + 30] = 0.4f;
    }
    EXPECT_NEAR(CTempoSalience::Estimate(pulse.data(), (int) pulse.size(), 100.0f), 100.0f, 2.0f);

    EXPECT_EQ(CTempoSalience::Estimate(pulse.data(), 200, 100.0f), 0.0f); // shorter than two slow beats
}
}

// The same sounds at any rate meet the same analysis grid: the onset curve of a piano-like
// chord sequence, written as a function of time at each rate, matches the one at 44.1 kHz
// frame for frame (each rate's own FFT grid put the bands elsewhere).
TEST(OnsetFluxTest, EveryRateGivesTheSameOnsetCurve)
{
    const auto song = [](int rate) {
        std::vector<float> samples((size_t) (6.0 * rate), 0.0f);
        const double notes[][3] = { { 110.0, 277.2, 659.3 }, { 146.8, 370.0, 880.0 }, { 98.0, 246.9, 1568.0 } };
        for (int k = 0; k < 12; ++k)
        {
            const double onset = 0.25 + 0.47 * k;
            const auto* chord = notes[k % 3];
            for (size_t i = (size_t) (onset * rate); i < samples.size(); ++i)
            {
                const double t = (double) i / rate - onset;
                double v = 0.0;
                for (int n = 0; n < 3; ++n)
                    for (int h = 1; h <= 4; ++h)
                        if (chord[n] * h < 7000.0)
                            v += std::sin(2.0 * M_PI * chord[n] * h * t) / (h * h);
                samples[i] += (float) (0.05 * v * std::exp(-t / 0.3));
            }
        }
        return samples;
    };
    const auto fluxAt = [&](int rate) {
        const auto samples = song(rate);
        COnsetFlux flux(rate, 1);
        const float* channels[] = { samples.data() };
        flux.Process(channels, (int) samples.size());
        flux.Finish();
        return flux.Flux();
    };
    const std::vector<float> reference = fluxAt(44100);
    const float top = *std::max_element(reference.begin(), reference.end());
    ASSERT_GT(top, 0.0f);
    for (int rate : { 16000, 22050, 48000, 96000 })
    {
        const std::vector<float> flux = fluxAt(rate);
        ASSERT_EQ(flux.size(), reference.size()) << rate;
        double sum = 0.0;
        for (size_t t = 0; t < flux.size(); ++t)
            sum += std::fabs(flux[t] - reference[t]);
        // Each rate's own grid: 0.003 of the peak on average.
        EXPECT_LT(sum / (double) flux.size(), 0.001 * top) << rate;
    }
}
