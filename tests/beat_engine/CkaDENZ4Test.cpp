#include "BeatTestSignals.h"
#include "beat_engine/CkaDENZ4.h"
#include "beat_engine/CkaDENZResultIf.h"
#include "beat_engine/kaDENZErrors.h"
#include "dsp/tezHandle.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <random>
#include <string>
#include <vector>

namespace
{
constexpr int kRate = 44100;

using EnginePtr = tezHandle<CkaDENZ_If>;
using ResultPtr = tezHandle<CkaDENZResultIf>;

// The program's calls: stereo blocks of 512, finish, process, read the variable beats.
ResultPtr analyse(const std::vector<float>& mono)
{
    CkaDENZ_If* raw = nullptr;
    EXPECT_EQ(CkaDENZ_If::CreateInstance(raw, kRate, 2, CkaDENZ_If::kEngineV4, 30.0f), kaDENZ::kNoError);
    EnginePtr engine(raw);
    if (! engine)
        return nullptr;
    engine->SetBeatMusicOpt(true);
    for (size_t start = 0; start < mono.size(); start += 512)
    {
        const float* channels[] = { mono.data() + start, mono.data() + start };
        engine->PreAnalysis(channels, (int) std::min<size_t>(512, mono.size() - start));
    }
    EXPECT_EQ(engine->FinishPreAnalysis(true), kaDENZ::kNoError);
    EXPECT_EQ(engine->Process(0.0f, 0, false, false), kaDENZ::kNoError);
    CkaDENZResultIf* result = nullptr;
    EXPECT_EQ(CkaDENZResultIf::CreateInstance(result), kaDENZ::kNoError);
    ResultPtr owned(result);
    EXPECT_EQ(engine->GetResult(result, CkaDENZ_If::kTempoModeVariable), kaDENZ::kNoError);
    return owned;
}

std::vector<double> beats(const CkaDENZResultIf& result)
{
    std::vector<double> times;
    for (int i = 0; i < result.GetNumBeats(); ++i)
        times.push_back(result.GetBeatSeconds(i));
    return times;
}

// Fraction of the true downbeats after the first 5 s whose nearest reported beat (within
// 70 ms) is reported as position 1.
double downbeatsRight(const CkaDENZResultIf& result, const BeatTestSignals::Rhythm& rhythm, int beatsPerBar)
{
    int checked = 0, right = 0;
    for (size_t b = 0; b < rhythm.beatTimes.size(); b += (size_t) beatsPerBar)
    {
        const double truth = rhythm.beatTimes[b];
        if (truth < 5.0)
            continue;
        ++checked;
        for (int i = 0; i < result.GetNumBeats(); ++i)
            if (std::fabs(result.GetBeatSeconds(i) - truth) <= 0.07)
            {
                right += result.GetBeatPositionInBar(i) == 1 ? 1 : 0;
                break;
            }
    }
    return checked > 0 ? (double) right / checked : 0.0;
}

enum class Material
{
    Clicks,
    Drums,
    Chords,
    Arpeggio
};

struct Case
{
    Material material;
    double bpm;
    int beatsPerBar;
};

std::string name(const ::testing::TestParamInfo<Case>& info)
{
    const char* names[] = { "Clicks", "Drums", "Chords", "Arpeggio" };
    return names[(int) info.param.material] + std::to_string((int) info.param.bpm) + "Bpm"
           + std::to_string(info.param.beatsPerBar) + "Beats";
}

BeatTestSignals::Rhythm make(const Case& c)
{
    switch (c.material)
    {
        case Material::Clicks: return BeatTestSignals::makeClickTrack(kRate, 40, c.bpm, c.beatsPerBar);
        case Material::Drums: return BeatTestSignals::makeDrumAndBass(kRate, 40, c.bpm, c.beatsPerBar);
        case Material::Chords: return BeatTestSignals::makeChordPattern(kRate, 40, c.bpm, c.beatsPerBar, false);
        case Material::Arpeggio: return BeatTestSignals::makeChordPattern(kRate, 40, c.bpm, c.beatsPerBar, true);
    }
    return {};
}
}

class CkaDENZ4Tracks : public ::testing::TestWithParam<Case>
{
};

// Beats at the true tempo (no folding into a preferred range), and for material with an
// accented bar the true meter and downbeat.
TEST_P(CkaDENZ4Tracks, BeatsTempoMeterAndDownbeatMatchTheTruth)
{
    const Case c = GetParam();
    const auto rhythm = make(c);
    const auto result = analyse(rhythm.samples);
    ASSERT_NE(result, nullptr);
    EXPECT_NEAR(result->GetOverallTempo(), c.bpm, 0.04 * c.bpm);
    EXPECT_GE(BeatTestSignals::beatFMeasure(rhythm.beatTimes, beats(*result)), 0.9);
    if (c.material == Material::Clicks || c.material == Material::Drums)
    {
        EXPECT_EQ(result->GetBeatsPerBar(), c.beatsPerBar);
        EXPECT_GE(downbeatsRight(*result, rhythm, c.beatsPerBar), 0.9);
    }
}

// Clicks cover 60..190 BPM in both meters. The drum pattern (kick on 1 and 3, snare between,
// hi-hat on every half beat) is heard at half tempo from about 150 BPM and at its hi-hat
// tempo below about 75, as many listeners hear it; those tempi are left to the clicks.
INSTANTIATE_TEST_SUITE_P(Rhythms, CkaDENZ4Tracks,
                         ::testing::Values(Case { Material::Clicks, 60, 4 }, Case { Material::Clicks, 72, 3 },
                                           Case { Material::Clicks, 90, 3 }, Case { Material::Clicks, 120, 4 },
                                           Case { Material::Clicks, 150, 3 }, Case { Material::Clicks, 165, 4 },
                                           Case { Material::Clicks, 190, 4 }, Case { Material::Clicks, 190, 3 },
                                           Case { Material::Drums, 80, 4 }, Case { Material::Drums, 95, 4 },
                                           Case { Material::Drums, 110, 3 }, Case { Material::Drums, 128, 3 },
                                           Case { Material::Drums, 132, 4 }, Case { Material::Chords, 72, 4 },
                                           Case { Material::Chords, 110, 3 }, Case { Material::Chords, 140, 4 },
                                           Case { Material::Arpeggio, 66, 3 }, Case { Material::Arpeggio, 100, 4 },
                                           Case { Material::Arpeggio, 132, 4 }),
                         name);

struct FoldCase
{
    float barBeats; // bar length in beats
    int expected;
};

class CkaDENZ4Fold : public ::testing::TestWithParam<FoldCase>
{
};

TEST_P(CkaDENZ4Fold, BarLengthBecomesBeatsPerBar)
{
    const auto [barBeats, expected] = GetParam();
    EXPECT_EQ(CkaDENZ4::FoldBeatsPerBar(barBeats * 22050.0f, 22050.0f), expected);
}

// Two-bar periodicities fold to one bar; half bars double; an empty bar is unknown.
INSTANTIATE_TEST_SUITE_P(Cases, CkaDENZ4Fold,
                         ::testing::Values(FoldCase { 4.0f, 4 }, FoldCase { 3.1f, 3 }, FoldCase { 8.0f, 4 },
                                           FoldCase { 6.0f, 3 }, FoldCase { 16.0f, 4 }, FoldCase { 12.0f, 3 },
                                           FoldCase { 9.0f, 3 }, FoldCase { 5.0f, 5 }, FoldCase { 7.0f, 7 },
                                           FoldCase { 2.0f, 4 }, FoldCase { 1.4f, 4 }, FoldCase { 0.0f, 0 }));

// Onsets every 0.5 s (120 BPM) with a weaker one halfway: the comb picks the beat, not the
// half beat, from a bar-derived start that is half or double; without a start it searches.
TEST(CkaDENZ4, TempoChoiceFindsTheBeatAmongRatios)
{
    std::vector<stBeatInfoEntry> onsets;
    for (int i = 0; i < 120; ++i)
    {
        onsets.push_back({ i * 22050, 0.9f, 0.0f, 0.0f });
        onsets.push_back({ i * 22050 + 11025, 0.3f, 0.0f, 0.0f });
    }
    for (float base : { 60.0f, 120.0f, 240.0f, 0.0f })
        EXPECT_NEAR(CkaDENZ4::ChooseTempo(onsets.data(), (int) onsets.size(), kRate, base), 120.0f, 2.4f) << base;
    EXPECT_EQ(CkaDENZ4::ChooseTempo(onsets.data(), 3, kRate, 90.0f), 90.0f);
}

// A beat every 0.5 s, jittered by up to 5 ms, with weaker onsets at random places between:
// the path meets every beat's onset exactly and none of the others, also when the spacing
// it is given is 3 % off the music's.
TEST(CkaDENZ4, MarkPathMeetsEveryBeatOnsetAndSkipsTheRest)
{
    std::mt19937 random(7);
    std::uniform_real_distribution<float> between(0.15f, 0.85f);
    std::vector<stBeatInfoEntry> onsets;
    std::vector<int> beats;
    for (int i = 0; i < 60; ++i)
    {
        const int beat = 1000 + i * 22050 + (i % 3 - 1) * 200;
        beats.push_back(beat);
        onsets.push_back({ beat, 0.8f, 0.0f, 0.0f });
        if (i + 1 < 60 && i % 2 == 0)
            onsets.push_back({ beat + (int) (between(random) * 22050.0f), 0.3f, 0.0f, 0.0f });
    }
    for (float spacing : { 22050.0f, 22050.0f * 1.03f, 22050.0f * 0.97f })
        EXPECT_EQ(CkaDENZ4::BestMarkPath(onsets.data(), (int) onsets.size(), spacing, beats.front(), beats.back()),
                  beats)
            << spacing;
}

// Eight beats without onsets: the path goes on at the spacing through them and is back on
// the onsets after.
TEST(CkaDENZ4, MarkPathKeepsTheSpacingThroughAGap)
{
    std::vector<stBeatInfoEntry> onsets;
    for (int i = 0; i <= 40; ++i)
        if (i < 16 || i > 23)
            onsets.push_back({ i * 22050, 0.7f, 0.0f, 0.0f });
    const std::vector<int> path = CkaDENZ4::BestMarkPath(onsets.data(), (int) onsets.size(), 22050.0f, 0, 40 * 22050);
    ASSERT_EQ(path.size(), 41u);
    for (int i = 0; i <= 40; ++i)
        EXPECT_NEAR(path[(size_t) i], i * 22050, i < 16 || i > 23 ? 0 : 22050 / 32) << i;
}

// Nothing to place marks by: no path.
TEST(CkaDENZ4, MarkPathNeedsASpacingAndASpan)
{
    const std::vector<stBeatInfoEntry> onsets = { { 0, 0.5f, 0.0f, 0.0f }, { 22050, 0.5f, 0.0f, 0.0f } };
    EXPECT_TRUE(CkaDENZ4::BestMarkPath(onsets.data(), 2, 0.0f, 0, 22050).empty());
    EXPECT_TRUE(CkaDENZ4::BestMarkPath(onsets.data(), 2, 16.0f, 0, 22050).empty());
    EXPECT_TRUE(CkaDENZ4::BestMarkPath(onsets.data(), 2, std::nanf(""), 0, 22050).empty());
    EXPECT_TRUE(CkaDENZ4::BestMarkPath(onsets.data(), 2, 22050.0f, 22050, 22050).empty());
}

// A bar of two beats at 70 BPM that the downbeat stage counted as 5 or 7 beats: those rare
// counts let 2, 3, 4, 6 and 8 beats a bar compete, and the onsets pick 2. Without a meter
// the choice keeps to the simple ratios of the counted tempo, none of which is 70.
TEST(CkaDENZ4, TempoChoiceLooksPastOddBeatCounts)
{
    std::vector<stBeatInfoEntry> onsets;
    for (int i = 0; i < 60; ++i)
        onsets.push_back({ i * 37800, 0.9f, 0.0f, 0.0f });
    const int count = (int) onsets.size();
    const float barTempo = 35.0f;
    for (int meter : { 5, 7 })
        EXPECT_NEAR(CkaDENZ4::ChooseTempo(onsets.data(), count, kRate, barTempo * (float) meter, meter), 70.0f, 1.4f)
            << meter;
    EXPECT_GT(std::fabs(CkaDENZ4::ChooseTempo(onsets.data(), count, kRate, barTempo * 5.0f) - 70.0f), 5.0f);
}
