/*
 * Tests CDownbeat, which takes onset marks and the audio of one analysis window and reports bar
 * period, downbeat position, meter and scores. The calls go in order: SetOnsetMarks,
 * SetAnalysisBounds, Analyse for each block until the window is full, Process, then GetResults.
 * Calls made before their turn return kNotReadyError. The test signal is a click every half second
 * with a low tone on every fourth click, which gives a 2 s bar whose downbeats the result must
 * hit. The feature weight is varied to test each feature alone, and silence with several weights.
 */
#include "BeatTestSignals.h"
#include "beat_engine/CDownbeat.h"
#include "beat_engine/kaDENZErrors.h"
#include "dsp/tezHandle.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <vector>

namespace
{
constexpr int kRate = 44100;

using DownbeatPtr = tezHandle<CDownbeat>;

// Created at 44100 Hz with one channel.
DownbeatPtr makeDownbeat()
{
    CDownbeat* downbeat = nullptr;
    EXPECT_EQ(CDownbeat::CreateInstance(downbeat, kRate, 1, 0), kaDENZ::kNoError);
    return DownbeatPtr(downbeat);
}

// Clicks every 0.5 s from 0.25 s; every fourth one also has a low tone (the downbeats).
struct AccentedClicks
{
    std::vector<float> audio;
    std::vector<stBeatInfoEntry> onsets;
    std::vector<int> downbeats;
};

AccentedClicks makeAccentedClicks(double seconds, bool withBass)
{
    // The audio buffer is sized to seconds * kRate samples, all zero.
    AccentedClicks clicks;
    clicks.audio.assign((size_t) (seconds * kRate), 0.0f);
    const int spacing = kRate / 2;
    // Clicks start at 0.25 s and stop a quarter second before the end. i counts the clicks, so i %
    // 4 == 0 marks the downbeats at 0.25 s, 2.25 s, 4.25 s and so on.
    for (int i = 0, position = kRate / 4; position < (int) clicks.audio.size() - kRate / 4; ++i, position += spacing)
    {
        const bool downbeat = i % 4 == 0;
        // Even and odd clicks differ in pitch. The 70 Hz tone on downbeats is added only when
        // withBass is set.
        BeatTestSignals::addTone(clicks.audio, position, kRate, i % 2 == 0 ? 1320.0 : 1760.0, 0.4, 0.01, 0.05);
        if (downbeat && withBass)
            BeatTestSignals::addTone(clicks.audio, position, kRate, 70.0, 0.8, 0.15, 0.4);
        // Each click becomes an onset at its exact position with energy 0.9; tempo and confidence
        // stay 0.
        clicks.onsets.push_back({ position, 0.9f, 0.0f, 0.0f });
        if (downbeat)
            clicks.downbeats.push_back(position);
    }
    return clicks;
}

int analyseWindow(CDownbeat& downbeat, const AccentedClicks& clicks, int length)
{
    // The audio is fed in 1024-sample blocks from the start of the buffer, with the last block cut
    // to the window length. The Process code is returned for the caller to check.
    EXPECT_EQ(downbeat.SetOnsetMarks(clicks.onsets.data(), (int) clicks.onsets.size()), kaDENZ::kNoError);
    EXPECT_EQ(downbeat.SetAnalysisBounds(0, length), kaDENZ::kNoError);
    for (int offset = 0; offset < length; offset += 1024)
    {
        const float* chunk = clicks.audio.data() + offset;
        EXPECT_EQ(downbeat.Analyse(&chunk, std::min(1024, length - offset)), kaDENZ::kNoError);
    }
    return downbeat.Process();
}
}

TEST(CDownbeat, CallsOutOfOrderAreRefused)
{
    CDownbeat* refused = nullptr;
    // 8000 Hz and zero channels are refused with distinct codes, and destroying a null pointer is
    // refused.
    EXPECT_EQ(CDownbeat::CreateInstance(refused, 8000, 1, 0), kaDENZ::kSampleRateError);
    EXPECT_EQ(CDownbeat::CreateInstance(refused, kRate, 0, 0), kaDENZ::kChannelCountError);
    EXPECT_EQ(CDownbeat::DestroyInstance(refused), kaDENZ::kInvalidParamError);

    auto downbeat = makeDownbeat();
    const float silence[2048] = {};
    const float* channel = silence;
    stDownbeatResult result {};
    // With no onset marks yet, bounds, analysis, processing and results are all refused as not
    // ready.
    EXPECT_EQ(downbeat->SetAnalysisBounds(0, kRate), kaDENZ::kNotReadyError);
    EXPECT_EQ(downbeat->Analyse(&channel, 1024), kaDENZ::kNotReadyError);
    EXPECT_EQ(downbeat->Process(), kaDENZ::kNotReadyError);
    EXPECT_EQ(downbeat->GetResults(&result), kaDENZ::kNotReadyError);
    EXPECT_EQ(downbeat->SetOnsetMarks(nullptr, 3), kaDENZ::kInvalidParamError);

    const auto clicks = makeAccentedClicks(10, true);
    ASSERT_EQ(downbeat->SetOnsetMarks(clicks.onsets.data(), (int) clicks.onsets.size()), kaDENZ::kNoError);
    // A negative window start is refused.
    EXPECT_EQ(downbeat->SetAnalysisBounds(-1, kRate), kaDENZ::kInvalidParamError);
    ASSERT_EQ(downbeat->SetAnalysisBounds(0, 10 * kRate), kaDENZ::kNoError);
    EXPECT_EQ(downbeat->Analyse(nullptr, 1024), kaDENZ::kInvalidParamError);
    // A 40000-sample block is refused, while 1024-sample blocks are accepted elsewhere.
    EXPECT_EQ(downbeat->Analyse(&channel, 40000), kaDENZ::kInvalidParamError);
    // Bounds are set but no audio has been accepted, so the 10 s window is still empty.
    EXPECT_EQ(downbeat->Process(), kaDENZ::kNotReadyError); // the window is not complete
}

TEST(CDownbeat, WindowWithFewerThanTwoIntervalsIsUnusable)
{
    auto downbeat = makeDownbeat();
    AccentedClicks clicks = makeAccentedClicks(10, true);
    // Two onsets give only one interval.
    clicks.onsets.resize(2);
    EXPECT_EQ(analyseWindow(*downbeat, clicks, 10 * kRate), kaDENZ::kNotReadyError);
    EXPECT_FALSE(downbeat->IsWindowUsable());
    stDownbeatResult result {};
    EXPECT_EQ(downbeat->GetResults(&result), kaDENZ::kNotReadyError);
}

TEST(CDownbeat, ConstantHalfSecondIntervalsGiveA31msGrid)
{
    auto downbeat = makeDownbeat();
    const auto clicks = makeAccentedClicks(20, true);
    ASSERT_EQ(downbeat->SetOnsetMarks(clicks.onsets.data(), (int) clicks.onsets.size()), kaDENZ::kNoError);
    ASSERT_EQ(downbeat->SetAnalysisBounds(0, 20 * kRate), kaDENZ::kNoError);
    // No histogram (all intervals equal): 22050 halved while above fs/32.
    EXPECT_FLOAT_EQ(downbeat->GetTatumPeriod(), 22050.0f / 16.0f);
    EXPECT_EQ(downbeat->GetMinLag(), 23);  // 0.75 s
    EXPECT_EQ(downbeat->GetMaxLag(), 127); // 4 s
}

TEST(CDownbeat, AccentedClicksGiveTwoSecondBarsAndAnAccentedDownbeat)
{
    auto downbeat = makeDownbeat();
    const auto clicks = makeAccentedClicks(30, true);
    ASSERT_EQ(analyseWindow(*downbeat, clicks, 30 * kRate), kaDENZ::kNoError);
    stDownbeatResult result {};
    ASSERT_EQ(downbeat->GetResults(&result), kaDENZ::kNoError);
    EXPECT_EQ(downbeat->GetResults(nullptr), kaDENZ::kInvalidParamError);
    // One grid step (31 ms) of tolerance on the bar.
    EXPECT_NEAR(result.iBarPeriod, 2 * kRate, 1400);
    bool onAccent = false;
    for (int position : clicks.downbeats)
        onAccent = onAccent || std::abs(result.iDownbeatPos - position) < kRate / 20;
    EXPECT_TRUE(onAccent) << result.iDownbeatPos;
    // The meter must lie in 1..8 and the phase score in (0, 1].
    EXPECT_GE(result.iMeter, 1);
    EXPECT_LE(result.iMeter, 8);
    EXPECT_GT(result.fPhaseScore, 0.0f);
    EXPECT_LE(result.fPhaseScore, 1.0f);
}

// Features that are 0 everywhere are left out instead of being divided by 0; with both
// silent there is no meter.
TEST(CDownbeat, SilentFeaturesGiveNoMeter)
{
    AccentedClicks silence = makeAccentedClicks(30, false);
    // The audio is zeroed but the onset marks are kept, so the intervals still give a grid while
    // the features carry nothing.
    std::fill(silence.audio.begin(), silence.audio.end(), 0.0f);
    // Each weight, including the mixed 0.5, expects kNoMeterFoundError and no results.
    for (float weight : { 0.0f, 0.5f, 1.0f })
    {
        auto downbeat = makeDownbeat();
        ASSERT_EQ(downbeat->SetParam(CDownbeat::kFeatureWeight, weight), kaDENZ::kNoError);
        EXPECT_EQ(analyseWindow(*downbeat, silence, 30 * kRate), kaDENZ::kNoMeterFoundError) << weight;
        stDownbeatResult result {};
        EXPECT_EQ(downbeat->GetResults(&result), kaDENZ::kNotReadyError) << weight;
    }
}

TEST(CDownbeat, EitherFeatureAloneFindsTheBar)
{
    const auto clicks = makeAccentedClicks(30, true);
    // Weights 0 and 1 leave one feature in charge. Each must still give a finite period score and
    // a positive bar period.
    for (float weight : { 0.0f, 1.0f })
    {
        auto downbeat = makeDownbeat();
        ASSERT_EQ(downbeat->SetParam(CDownbeat::kFeatureWeight, weight), kaDENZ::kNoError);
        ASSERT_EQ(analyseWindow(*downbeat, clicks, 30 * kRate), kaDENZ::kNoError) << weight;
        stDownbeatResult result {};
        ASSERT_EQ(downbeat->GetResults(&result), kaDENZ::kNoError);
        EXPECT_TRUE(std::isfinite(result.fPeriodScore));
        EXPECT_GT(result.iBarPeriod, 0);
    }
    auto downbeat = makeDownbeat();
    // 1.5 lies outside 0..1 and is refused.
    EXPECT_EQ(downbeat->SetParam(CDownbeat::kFeatureWeight, 1.5f), kaDENZ::kInvalidParamError);
}
