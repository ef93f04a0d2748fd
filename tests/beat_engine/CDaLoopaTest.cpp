/*
 * Checks CDaLoopa's static tempo folding, how many bands an instance keeps at a given sample rate,
 * and that it finds the tempo of 24 s synthetic click and drum rhythms. Instances are created and
 * destroyed by hand through the static CreateInstance and DestroyInstance pair. A found tempo
 * counts as right within 3 % after allowing for any octave.
 */
#include "BeatTestSignals.h"
#include "beat_engine/CDaLoopa.h"
#include "beat_engine/kaDENZErrors.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <vector>

struct FoldCase
{
    float bpm;
    float folded;
};

class CDaLoopaFold : public ::testing::TestWithParam<FoldCase>
{
};

TEST_P(CDaLoopaFold, TempoFoldsInto50To180)
{
    // FoldTempo halves or doubles into 50..180: 400 goes to 200 and then 100, and 30 goes to 60.
    // Zero, negative, infinite and NaN tempos come back as 0.
    const auto [bpm, folded] = GetParam();
    EXPECT_FLOAT_EQ(CDaLoopa::FoldTempo(bpm), folded);
}

// Tempos that cannot be folded give 0 instead of halving or doubling for ever.
INSTANTIATE_TEST_SUITE_P(Cases, CDaLoopaFold,
                         ::testing::Values(FoldCase { 400.0f, 100.0f }, FoldCase { 30.0f, 60.0f },
                                           FoldCase { 120.0f, 120.0f }, FoldCase { 0.0f, 0.0f },
                                           FoldCase { -120.0f, 0.0f },
                                           FoldCase { std::numeric_limits<float>::infinity(), 0.0f },
                                           FoldCase { std::numeric_limits<float>::quiet_NaN(), 0.0f }));

TEST(CDaLoopa, BandCountFollowsTheSampleRate)
{
    struct Case
    {
        int bands;
        int rate;
        int expected;
    };
    // Three bands are kept at 44100 Hz but cut as the rate drops: 2 at 22050, 1 at 4000 and 0 at
    // 300. Two requested bands stay 2 at 44100.
    for (const Case& c : { Case { 3, 44100, 3 }, Case { 3, 22050, 2 }, Case { 3, 4000, 1 }, Case { 2, 4000, 1 },
                           Case { 3, 300, 0 }, Case { 1, 300, 0 }, Case { 2, 44100, 2 } })
    {
        CDaLoopa* loopa = nullptr;
        // The fourth argument is the audio length in samples; the other tests pass their buffer
        // size there.
        ASSERT_EQ(CDaLoopa::CreateInstance(loopa, c.bands, 2048, 256, 10 * c.rate, c.rate), kaDENZ::kNoError);
        EXPECT_EQ(loopa->GetNumBands(), c.expected) << c.bands << " " << c.rate;
        CDaLoopa::DestroyInstance(loopa);
    }
    CDaLoopa* refused = nullptr;
    // A frame length of 1000 is refused, and the pointer stays null.
    EXPECT_EQ(CDaLoopa::CreateInstance(refused, 3, 1000, 256, 44100, 44100), kaDENZ::kInvalidParamError);
    EXPECT_EQ(refused, nullptr);
}

TEST(CDaLoopa, AudioShorterThanAFrameHasNoTempo)
{
    // 1000 samples is shorter than the 2048-sample frame, so GetBPM is expected to report 0.
    std::vector<float> audio(1000, 0.5f);
    CDaLoopa* loopa = nullptr;
    ASSERT_EQ(CDaLoopa::CreateInstance(loopa, 3, 2048, 256, (int) audio.size(), 44100), kaDENZ::kNoError);
    loopa->Process(audio.data());
    EXPECT_FLOAT_EQ(loopa->GetBPM(), 0.0f);
    CDaLoopa::DestroyInstance(loopa);
}

struct LoopCase
{
    double bpm;
    bool drums;
};

class CDaLoopaTempo : public ::testing::TestWithParam<LoopCase>
{
};

TEST_P(CDaLoopaTempo, FindsTheTempoOfARhythm)
{
    const auto [bpm, drums] = GetParam();
    const int rate = 44100;
    const auto rhythm =
        drums ? BeatTestSignals::makeDrumAndBass(rate, 24, bpm, 4) : BeatTestSignals::makeClickTrack(rate, 24, bpm, 4);
    CDaLoopa* loopa = nullptr;
    ASSERT_EQ(CDaLoopa::CreateInstance(loopa, 3, 2048, 256, (int) rhythm.samples.size(), rate), kaDENZ::kNoError);
    loopa->Process(rhythm.samples.data());
    // The period is a whole number of 5.8 ms frames: 3 % covers it; the tempo may come
    // out an octave away, as the classic engine folds it again.
    const float found = loopa->GetBPM();
    // The truth is folded the same way before the comparison.
    const double expected = CDaLoopa::FoldTempo((float) bpm);
    const double ratio = found / expected;
    // octave is the power of two nearest the ratio. A found 60 against an expected 120 gives ratio
    // 0.5 and octave 0.5, which normalises to 1.0.
    const double octave = std::pow(2.0, std::round(std::log2(ratio)));
    EXPECT_NEAR(ratio / octave, 1.0, 0.03) << found;
    // A start above -1 means one was found.
    EXPECT_GT(loopa->GetStart(), -1);
    CDaLoopa::DestroyInstance(loopa);
}

INSTANTIATE_TEST_SUITE_P(Rhythms, CDaLoopaTempo,
                         ::testing::Values(LoopCase { 90, false }, LoopCase { 120, false }, LoopCase { 100, true },
                                           LoopCase { 140, true }));
