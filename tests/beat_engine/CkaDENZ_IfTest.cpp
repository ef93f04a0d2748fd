/*
 * Tests the engine interface's static entry points: the reported version numbers, refusal of bad
 * variants and window lengths at creation, refusal to destroy null, and the memory error when
 * every allocation fails. FixedMarks implements the interface with fixed sample positions, so the
 * shared filler fillResult can be checked on its own. The check is that fillResult converts
 * positions to seconds correctly beyond the point where a float loses integer precision. A failing
 * creation must return its error code and also null the out pointer. The tests therefore seed that
 * pointer with a non-null value first.
 */
#include "beat_engine/CDownbeat.h"
#include "beat_engine/CFIRFilter.h"
#include "beat_engine/CkaDENZ3.h"
#include "beat_engine/CkaDENZ_If.h"
#include "beat_engine/CkaDENZResultIf.h"
#include "beat_engine/COnsetTrackingIntern.h"
#include "beat_engine/kaDENZErrors.h"
#include "dsp/tezAllocator.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <vector>

TEST(CkaDENZ_If, VersionAndBuildDate)
{
    EXPECT_EQ(CkaDENZ_If::GetVersion(CkaDENZ_If::kMajor), 3);
    EXPECT_EQ(CkaDENZ_If::GetVersion(CkaDENZ_If::kMinor), 2);
    EXPECT_EQ(CkaDENZ_If::GetVersion(CkaDENZ_If::kPatch), 9);
    EXPECT_EQ(CkaDENZ_If::GetVersion(CkaDENZ_If::kBuild), 27026);
    // A selector outside the four named ones answers the major number.
    EXPECT_EQ(CkaDENZ_If::GetVersion(static_cast<CkaDENZ_If::Version_t>(7)), 3);
    EXPECT_STREQ(CkaDENZ_If::GetBuildDate(), "Dec 16 2021");
}

struct RefusedCreation
{
    int variant;
    float windowSeconds;
};

class CkaDENZ_IfRefuses : public ::testing::TestWithParam<RefusedCreation>
{
};

TEST_P(CkaDENZ_IfRefuses, BadVariantOrWindowLength)
{
    const auto [variant, windowSeconds] = GetParam();
    // Points at its own storage, so a null afterwards proves that CreateInstance wrote it.
    CkaDENZ_If* engine = reinterpret_cast<CkaDENZ_If*>(&engine); // not null before the call
    EXPECT_EQ(
        CkaDENZ_If::CreateInstance(engine, 44100, 2, static_cast<CkaDENZ_If::ekaDENZVersion_t>(variant), windowSeconds),
        kaDENZ::kInvalidParamError);
    EXPECT_EQ(engine, nullptr);
}

// Variants 4 and -1, windows of 0.5 s and 301 s, NaN and both infinities must each be refused.
INSTANTIATE_TEST_SUITE_P(Cases, CkaDENZ_IfRefuses,
                         ::testing::Values(RefusedCreation { 4, 30.0f }, RefusedCreation { -1, 30.0f },
                                           RefusedCreation { 1, 0.5f }, RefusedCreation { 1, 301.0f },
                                           RefusedCreation { 1, std::numeric_limits<float>::quiet_NaN() },
                                           RefusedCreation { 1, std::numeric_limits<float>::infinity() },
                                           RefusedCreation { 0, -std::numeric_limits<float>::infinity() }));

TEST(CkaDENZ_If, DestroyingNullIsRefused)
{
    CkaDENZ_If* engine = nullptr;
    // Unlike the result container, the engine interface refuses a null pointer on destroy.
    EXPECT_EQ(CkaDENZ_If::DestroyInstance(engine), kaDENZ::kInvalidParamError);
}

namespace
{
// Hands out fixed beat marks, so the conversion to seconds is seen alone.
class FixedMarks : public CkaDENZ_If
{
public:
    FixedMarks(std::vector<int32_t> positions, int sampleRate) : marks(std::move(positions)), rate(sampleRate) {}

    // Every step other than mark lookup and result filling answers success or a fixed value, so
    // only the conversion under test can go wrong.
    int Reset() override { return 0; }
    int PreAnalysis(const float* const*, int) override { return 0; }
    int FinishPreAnalysis(bool) override { return 0; }
    bool IsBPMEstimateReady() const override { return true; }
    float CalculateInitialBPMEstimate() override { return 120.0f; }
    int GetPreAnalysisResult(stBeatInfoEntry*&, int*, stBeatGrid*&, int*, float*, int*, int*) const override
    {
        return 0;
    }
    int SetPreAnalysisResult(const stBeatInfoEntry*, int, const stBeatGrid*, int, float, int, int) override
    {
        return 0;
    }
    float GetInitialBPMEstimate() const override { return 120.0f; }
    int SetInitialBPMEstimate(float) override { return 0; }
    int Process(float, int, bool, bool) override { return 0; }
    int GetNumBeatMarks(eTempoModes_t) const override { return (int) marks.size(); }
    float GetOverallTempo(eTempoModes_t) const override { return 120.0f; }
    int GetTimeSignatureIdx(eTempoModes_t) const override { return 0; }
    int GetFirstDownBeatEstimate(int, eTempoModes_t) const override { return 0; }
    int GetBeatMark(stBeatInfo* out, int i, eTempoModes_t) const override
    {
        *out = { marks[(size_t) i], 120.0f, 1.0f };
        return 0;
    }
    void SetBeatMusicOpt(bool) override {}
    // Passes this object's rate to the interface's own filler, so it is the shared conversion that
    // gets checked.
    int GetResult(CkaDENZResultIf* result, eTempoModes_t mode) const override { return fillResult(result, mode, rate); }

private:
    std::vector<int32_t> marks;
    int rate;
};
}

// Three hours in, a sample position no longer fits a float: the seconds must still be the
// float nearest to the true time, not a rounded position divided again.
TEST(CkaDENZ_If, BeatSecondsStayExactPastTwoToThe24Samples)
{
    // 2^24+1 is the first integer a float cannot hold, and the others lie further past it.
    // 476280000 samples at 44100 Hz is 10800 s, three hours.
    const std::vector<int32_t> positions { 44100, (1 << 24) + 1, 123456789, 300000001, 476279999, 476280000 - 3 };
    for (const int rate : { 44100, 48000, 96000 })
    {
        FixedMarks engine(positions, rate);
        CkaDENZResultIf* result = nullptr;
        ASSERT_EQ(CkaDENZResultIf::CreateInstance(result), 0);
        ASSERT_EQ(engine.GetResult(result, CkaDENZ_If::kTempoModeVariable), 0);
        ASSERT_EQ(result->GetNumBeatMarks(), (int) positions.size());
        for (size_t i = 0; i < positions.size(); ++i)
        {
            const double exact = (double) positions[i] / rate;
            const float seconds = result->GetBeatParam((int) i, CkaDENZResultIf::kBeatTimeSec);
            // Half the gap to the next float up; staying within it of the exact double quotient
            // means correctly rounded. Example: 16777217 rounds to 16777216 as a float, an error
            // of 1/44100 ≈ 2.3e-5 s, more than half the float step near 380 s (2^-15/2 ≈ 1.5e-5
            // s).
            const double halfStep = 0.5 * ((double) std::nextafter(seconds, 1.0e9f) - (double) seconds);
            EXPECT_LE(std::fabs((double) seconds - exact), halfStep) << positions[i] << " at " << rate << " Hz";
        }
        CkaDENZResultIf::DestroyInstance(result);
    }
}

namespace
{
// Ignores the request and always returns null, in the allocator hook's signature.
void* failingMalloc(int, tezAlloc::MemoryAlignment_t)
{
    return nullptr;
}

// Every allocation through the engine's allocator fails while one of these lives.
struct OutOfMemory
{
    OutOfMemory() { tezAllocatorIf::setCustomAllocator(failingMalloc); }
    // Clearing the hook on destruction lets later code allocate normally again.
    ~OutOfMemory() { tezAllocatorIf::setCustomAllocator(nullptr); }
};
}

TEST(CkaDENZ_If, CreationOutOfMemoryAnswersTheMemoryCodeAndNoObject)
{
    for (auto variant :
         { CkaDENZ_If::kEngineClassic, CkaDENZ_If::kEngineV3, CkaDENZ_If::kEngineV4, CkaDENZ_If::kEngineV5 })
    {
        // Declared inside the loop so the hook is installed and removed on each pass.
        OutOfMemory outOfMemory;
        CkaDENZ_If* engine = reinterpret_cast<CkaDENZ_If*>(&engine);
        EXPECT_EQ(CkaDENZ_If::CreateInstance(engine, 44100, 2, variant, 30.0f), kaDENZ::kMemError) << variant;
        EXPECT_EQ(engine, nullptr) << variant;
    }
    // The other components must fail creation the same way, with the memory code and a null out
    // pointer.
    OutOfMemory outOfMemory;
    CDownbeat* downbeat = nullptr;
    EXPECT_EQ(CDownbeat::CreateInstance(downbeat, 44100, 1, CDownbeat::kModeClassic), kaDENZ::kMemError);
    EXPECT_EQ(downbeat, nullptr);
    COnsetTracking* onsets = nullptr;
    EXPECT_EQ(COnsetTrackingIntern::CreateInstance(onsets, 44100, 1, 0, 1, nullptr, 0), kaDENZ::kMemError);
    EXPECT_EQ(onsets, nullptr);
    const float taps[] = { 0.5f, 0.5f };
    tezOnsetTracking::CFIRFilter* filter = nullptr;
    EXPECT_EQ(tezOnsetTracking::CFIRFilter::CreateInstance(filter, taps, 2), kaDENZ::kMemError);
    EXPECT_EQ(filter, nullptr);
}

TEST(CkaDENZ3, ArgumentsAreCheckedRateFirstThenChannelsThenWindow)
{
    struct Case
    {
        int sampleRate;
        int numChannels;
        float windowSeconds;
        int expected;
    };
    // The first row has both a bad rate and no channels but must report the rate; the second has a
    // good rate and reports the channels; only with both valid is the window checked.
    const Case cases[] = {
        { 8000, 0, 0.5f, kaDENZ::kSampleRateError },
        { 44100, 0, 0.5f, kaDENZ::kChannelCountError },
        { 44100, 2, 0.5f, kaDENZ::kInvalidParamError },
        { 44100, 2, 301.0f, kaDENZ::kInvalidParamError },
        { 44100, 2, std::numeric_limits<float>::quiet_NaN(), kaDENZ::kInvalidParamError },
    };
    for (const Case& c : cases)
    {
        // Seeded non-null so that the expected null shows the refusal wrote it.
        CkaDENZ_If* engine = reinterpret_cast<CkaDENZ_If*>(&engine);
        EXPECT_EQ(CkaDENZ3::CreateInstance(engine, c.sampleRate, c.numChannels, c.windowSeconds), c.expected)
            << c.sampleRate << " " << c.numChannels << " " << c.windowSeconds;
        EXPECT_EQ(engine, nullptr);
    }
}
