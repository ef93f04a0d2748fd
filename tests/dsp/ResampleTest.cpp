/*
 * Tests the streaming resampler through its C-style interface, from output pitch, gain and alias
 * rejection down to exact output counts and bit-identical streams. The helpers build sines, feed
 * interleaved input block by block into a resampler, and measure the result by zero crossings and
 * RMS. Each resampler is owned by a tezHandle that destroys it at scope exit. Output depends on
 * the stream's history, so tests that compare outputs start from fresh instances or from
 * ResampleReset. Block size, channel layout, prebuffering and fixed-output mode must not change a
 * single float of the stream.
 */
#include "DspTestSignals.h"
#include "dsp/Resample.h"
#include "dsp/tezErrors.h"
#include "dsp/tezHandle.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <memory>
#include <random>
#include <vector>

using DspTestSignals::randomSignal;

namespace
{
using ResamplerPtr = tezHandle<CResampleBase, &ResampleDestroyInstance>;

// Creates an instance with the given half length, frame limit, channel count and format, which is
// 0 for float and 1 for int16 as the tests below use it. A nonzero creation status is only
// recorded as a test failure, and the handle is still returned.
ResamplerPtr makeResampler(int channels = 1, int format = 0, int halfLength = 6, int maxFrames = 16384)
{
    CResampleBase* r = nullptr;
    EXPECT_EQ(ResampleCreateInstance(r, halfLength, maxFrames, channels, format, 0), 0);
    return ResamplerPtr(r);
}

// Sample i is amplitude * sin(2π hz i / rate); 441 Hz at 44100 gives a period of exactly 100
// frames.
std::vector<float> makeSine(double hz, double rate, int frames, float amplitude = 0.5f)
{
    std::vector<float> x(static_cast<size_t>(frames));
    for (int i = 0; i < frames; ++i)
        x[static_cast<size_t>(i)] = amplitude * static_cast<float>(std::sin(2.0 * M_PI * hz * i / rate));
    return x;
}

// Feeds interleaved input in blocks of blockFrames and collects every output frame.
template <typename Sample>
std::vector<Sample> resampleAll(CResampleBase* r, const std::vector<Sample>& input, int channels, float inRate,
                                float outRate, int blockFrames)
{
    std::vector<Sample> output;
    // Upper bound on output frames per call, with slack for fractional phase. For example, 512
    // frames from 44100 to 11025 give 128 + 3 = 131, and the block holds one frame more than that.
    const int maxOut = static_cast<int>(blockFrames * static_cast<double>(outRate) / inRate) + 3;
    std::vector<Sample> block(static_cast<size_t>(channels) * static_cast<size_t>(maxOut + 1));
    const int frames = static_cast<int>(input.size()) / channels;
    for (int start = 0; start < frames; start += blockFrames)
    {
        const int n = std::min(blockFrames, frames - start);
        const int written = Resample(r, input.data() + static_cast<size_t>(start) * channels, block.data(), channels, n,
                                     inRate, outRate);
        // Any count outside 0..maxOut, including a negative error code, fails the test and stops
        // feeding, so a bad count is never used as a copy length.
        if (written < 0 || written > maxOut)
        {
            ADD_FAILURE() << "Resample returned " << written;
            break;
        }
        // written counts frames, so it is multiplied by channels to get interleaved samples.
        output.insert(output.end(), block.begin(), block.begin() + static_cast<long>(written) * channels);
    }
    return output;
}

// Keeps the central fraction by trimming equal amounts from both ends, so measurements skip the
// start and end of the stream. For 1000 samples and fraction 0.8, skip is 100 and 800 samples
// remain.
std::vector<float> middle(const std::vector<float>& x, double fraction)
{
    const auto skip = static_cast<size_t>(static_cast<double>(x.size()) * (1.0 - fraction) / 2.0);
    return { x.begin() + static_cast<long>(skip), x.end() - static_cast<long>(skip) };
}

// Frequency from the first and last upward zero crossing (linearly interpolated).
double measureFrequency(const std::vector<float>& x, double rate)
{
    double first = -1.0, last = -1.0;
    int crossings = 0;
    for (size_t i = 1; i < x.size(); ++i)
    {
        if (x[i - 1] < 0.0f && x[i] >= 0.0f)
        {
            // Linear interpolation between the two samples that straddle zero. x[i-1] = -0.2 and
            // x[i] = 0.6 put the crossing a quarter of the way along, at i - 0.75.
            const double t = static_cast<double>(i - 1) + x[i - 1] / (x[i - 1] - x[i]);
            if (first < 0.0)
                first = t;
            last = t;
            ++crossings;
        }
    }
    // n crossings span n - 1 whole periods over last - first samples. Fewer than two crossings
    // give no period, so the result is 0.
    return crossings < 2 ? 0.0 : (crossings - 1) * rate / (last - first);
}

double rms(const std::vector<float>& x)
{
    double sum = 0.0;
    for (float v : x)
        sum += static_cast<double>(v) * v;
    // A sine of amplitude A has RMS A/√2, which is why the tests multiply by √2 to compare against
    // an amplitude.
    return std::sqrt(sum / static_cast<double>(x.size()));
}

// toneHz is ignored by the block-size tests, which feed random noise.
struct RateCase
{
    float inRate;
    float outRate;
    double toneHz;
};

class ResamplerKeepsPitch : public ::testing::TestWithParam<RateCase>
{
};

TEST_P(ResamplerKeepsPitch, ToneKeepsFrequencyAndAmplitude)
{
    const auto [inRate, outRate, toneHz] = GetParam();
    auto r = makeResampler();
    // Two seconds of input, for example 88200 frames at 44100.
    const auto input = makeSine(toneHz, inRate, static_cast<int>(2 * inRate));
    const auto output = resampleAll(r.get(), input, 1, inRate, outRate, 512);

    // Two seconds in give two seconds out, less the look-ahead the output lags by.
    EXPECT_NEAR(static_cast<double>(output.size()), 2.0 * outRate, 0.01 * outRate);
    const auto steady = middle(output, 0.8);
    // 0.05 Hz over 1.6 s of tone: far inside one log-frequency bin.
    EXPECT_NEAR(measureFrequency(steady, outRate), toneHz, 0.05);
    // Passband gain is the output gain 0.99; the windowed sinc adds ripple well below 1 %.
    EXPECT_NEAR(rms(steady) * std::sqrt(2.0), 0.5 * 0.99, 0.5 * 0.01) << toneHz;
}

INSTANTIATE_TEST_SUITE_P(Rates, ResamplerKeepsPitch,
                         ::testing::Values(RateCase { 44100, 11025, 441.0 }, RateCase { 48000, 11025, 300.0 },
                                           RateCase { 22050, 11025, 2000.0 }, RateCase { 8000, 11025, 441.0 },
                                           RateCase { 11025, 44100, 3000.0 }, RateCase { 11025, 11025, 441.0 },
                                           RateCase { 44100, 11025, 3000.0 },
                                           // 320 filter phases: more than the resampler keeps at once.
                                           RateCase { 44100, 32000, 5000.0 }));

class ResamplerSuppressesAliases : public ::testing::TestWithParam<RateCase>
{
};

TEST_P(ResamplerSuppressesAliases, ToneAboveTheNewNyquistIsRemoved)
{
    const auto [inRate, outRate, toneHz] = GetParam();
    // Guards the case table: the tone must lie above half the output rate, for example 7000 >
    // 5512.5, or the test would measure a passband tone.
    ASSERT_GT(toneHz, outRate / 2.0);
    auto r = makeResampler();
    const auto input = makeSine(toneHz, inRate, static_cast<int>(inRate));
    const auto output = resampleAll(r.get(), input, 1, inRate, outRate, 4096);
    // At least 40 dB below the input tone.
    EXPECT_LT(rms(middle(output, 0.8)) * std::sqrt(2.0), 0.5 * 0.01);
}

INSTANTIATE_TEST_SUITE_P(Rates, ResamplerSuppressesAliases,
                         ::testing::Values(RateCase { 44100, 11025, 7000.0 }, RateCase { 44100, 11025, 15000.0 },
                                           RateCase { 48000, 11025, 9000.0 }, RateCase { 22050, 11025, 8000.0 }));

class ResamplerBlockSizes : public ::testing::TestWithParam<RateCase>
{
};

TEST_P(ResamplerBlockSizes, UnevenBlocksGiveTheSameStreamAsOneCall)
{
    const auto [inRate, outRate, unused] = GetParam();
    (void) unused;
    const auto input = randomSignal(16384, 5u);
    auto reference = makeResampler();
    // A block size of 16384 equals the whole input, so the reference comes from a single call.
    const auto expected = resampleAll(reference.get(), input, 1, inRate, outRate, 16384);
    ASSERT_GT(expected.size(), 0u);

    // Block sizes include 1 and primes, so block edges fall at every phase of the filter.
    for (int block : { 1, 7, 29, 333, 512, 4096 })
    {
        auto r = makeResampler();
        const auto actual = resampleAll(r.get(), input, 1, inRate, outRate, block);
        ASSERT_EQ(actual.size(), expected.size()) << "block " << block;
        size_t differing = 0;
        for (size_t i = 0; i < expected.size(); ++i)
            differing += actual[i] != expected[i];
        EXPECT_EQ(differing, 0u) << "block " << block;
    }
}

INSTANTIATE_TEST_SUITE_P(Rates, ResamplerBlockSizes,
                         ::testing::Values(RateCase { 44100, 11025, 0 }, RateCase { 48000, 11025, 0 },
                                           RateCase { 22050, 11025, 0 }, RateCase { 8000, 11025, 0 },
                                           RateCase { 11025, 48000, 0 },
                                           // One, three and eight input frames an output; nine are
                                           // more than are summed side by side.
                                           RateCase { 11025, 11025, 0 }, RateCase { 33075, 11025, 0 },
                                           RateCase { 88200, 11025, 0 }, RateCase { 99225, 11025, 0 }));

TEST(Resampler, PredictedCountsAndNeededInputAreExact)
{
    const auto input = randomSignal(20000, 16u);
    auto r = makeResampler();
    std::vector<float> out(20000);
    size_t position = 0;
    for (int frames : { 3, 40, 512, 7, 1000, 1, 4096 })
    {
        // The prediction depends on the state left by earlier calls, so it is taken before each
        // Resample that feeds the continuing stream.
        const int predicted = r->GetNumOfOutputSamples(frames, 48000, 11025);
        EXPECT_EQ(Resample(r.get(), input.data() + position, out.data(), 1, frames, 48000, 11025), predicted) << frames;
        position += static_cast<size_t>(frames);
    }
    for (int wanted : { 1, 17, 300 })
    {
        // Asked of the current stream state without feeding. needed must be the smallest count: it
        // reaches wanted, while needed - 1 falls short.
        const int needed = ResampleGetSamplesNeeded(r.get(), wanted, 48000, 11025);
        ASSERT_GT(needed, 0);
        EXPECT_GE(r->GetNumOfOutputSamples(needed, 48000, 11025), wanted);
        EXPECT_LT(r->GetNumOfOutputSamples(needed - 1, 48000, 11025), wanted)
            << "the least input that gives " << wanted;
    }
}

TEST(Resampler, PreBufferIsTheHistoryBeforeTheFirstFrame)
{
    const auto signal = randomSignal(4160, 17u);
    auto oneShot = makeResampler();
    const auto expected = resampleAll(oneShot.get(), signal, 1, 44100, 11025, 4160);

    // 64 frames of history are 16 outputs at a quarter of the rate.
    auto prefilled = makeResampler();
    // The first 64 frames go in as raw bytes and produce no output. The remaining frames then
    // continue the same stream.
    prefilled->FillPreBuffer(reinterpret_cast<const char*>(signal.data()), 1, 64);
    const std::vector<float> rest(signal.begin() + 64, signal.end());
    const auto actual = resampleAll(prefilled.get(), rest, 1, 44100, 11025, 4096);
    // At a ratio of 4:1, the 64 prefilled frames account for the 16 outputs the one-shot run has
    // in front.
    ASSERT_EQ(actual.size() + 16, expected.size());
    for (size_t i = 0; i < actual.size(); ++i)
        ASSERT_EQ(actual[i], expected[i + 16]) << i;
}

TEST(Resampler, StreamingOutputCounts)
{
    auto r = makeResampler();
    std::vector<float> in(512, 0.25f), out(1024);
    // 121 is 7 short of the steady 512 / 4 = 128. After that call, GetNumOfFillPreBufferSamples
    // reports 29 held frames, and every later call of 512 frames gives exactly 128.
    EXPECT_EQ(r->GetNumOfOutputSamples(512, 44100, 11025), 121);
    EXPECT_EQ(Resample(r.get(), in.data(), out.data(), 1, 512, 44100, 11025), 121);
    EXPECT_EQ(r->GetNumOfFillPreBufferSamples(), 29) << "Xoff = int(4 * 7 + 1)";
    for (int call = 0; call < 20; ++call)
        EXPECT_EQ(Resample(r.get(), in.data(), out.data(), 1, 512, 44100, 11025), 128) << call;
}

// The chord engine sizes its buffer for one call of 16384 frames by this bound.
TEST(Resampler, OutputStaysWithinTheCallersBound)
{
    for (float inRate : { 8000.0f, 11025.0f, 22050.0f, 44100.0f, 48000.0f, 96000.0f })
    {
        auto r = makeResampler();
        // For inRate 44100, the bound is 4096 + 256 = 4352. The 64 samples past it stay at -7 as a
        // sentinel, so any write beyond the bound shows up.
        const int bound = static_cast<int>(11025.0f * 16384.0f / inRate) + 256;
        std::vector<float> out(static_cast<size_t>(bound) + 64, -7.0f);
        const auto input = randomSignal(16384, 3u);
        for (int call = 0; call < 4; ++call)
        {
            // The short second call shifts the phase of the calls that follow, so the bound is
            // checked from more than one starting phase.
            const int frames = call == 1 ? 100 : 16384;
            const int written = Resample(r.get(), input.data(), out.data(), 1, frames, inRate, 11025);
            EXPECT_LE(written, static_cast<int>(frames * 11025.0 / inRate) + 2) << inRate;
            EXPECT_LE(written, bound);
            for (size_t i = static_cast<size_t>(bound); i < out.size(); ++i)
                ASSERT_EQ(out[i], -7.0f);
        }
    }
}

TEST(Resampler, ChannelsAreConvertedIndependently)
{
    const int frames = 8000;
    // Left carries a tone and right carries noise, so a channel mix-up would change values.
    const auto left = makeSine(440.0, 44100, frames), right = randomSignal(frames, 8u);
    std::vector<float> stereo(2 * frames);
    for (int i = 0; i < frames; ++i)
    {
        stereo[static_cast<size_t>(2 * i)] = left[static_cast<size_t>(i)];
        stereo[static_cast<size_t>(2 * i + 1)] = right[static_cast<size_t>(i)];
    }
    auto r2 = makeResampler(2);
    const auto both = resampleAll(r2.get(), stereo, 2, 44100, 11025, 700);
    auto rl = makeResampler(), rr = makeResampler();
    const auto l = resampleAll(rl.get(), left, 1, 44100, 11025, 700);
    const auto rOut = resampleAll(rr.get(), right, 1, 44100, 11025, 700);
    // The stereo instance must give each channel exactly what a separate mono instance gives for
    // that channel alone.
    ASSERT_EQ(both.size(), 2 * l.size());
    for (size_t i = 0; i < l.size(); ++i)
    {
        ASSERT_EQ(both[2 * i], l[i]) << i;
        ASSERT_EQ(both[2 * i + 1], rOut[i]) << i;
    }
}

// Mono outputs a whole number of input frames apart are summed side by side; a stereo stream's
// channel takes them one phase at a time. Both must give the same floats, at any block size.
TEST_P(ResamplerBlockSizes, MonoOutputsSideBySideMatchAChannelOfAStereoStream)
{
    const auto [inRate, outRate, unused] = GetParam();
    (void) unused;
    const int frames = 9000;
    const auto signal = randomSignal(frames, 12u);
    std::vector<float> stereo(2 * frames);
    for (int i = 0; i < frames; ++i)
        stereo[static_cast<size_t>(2 * i)] = stereo[static_cast<size_t>(2 * i + 1)] = signal[static_cast<size_t>(i)];
    for (int block : { 9, 512, 4096 })
    {
        auto mono = makeResampler(), pair = makeResampler(2);
        const auto one = resampleAll(mono.get(), signal, 1, inRate, outRate, block);
        const auto both = resampleAll(pair.get(), stereo, 2, inRate, outRate, block);
        ASSERT_EQ(both.size(), 2 * one.size()) << "block " << block;
        ASSERT_GT(one.size(), 0u);
        size_t differing = 0;
        for (size_t i = 0; i < one.size(); ++i)
            differing += std::memcmp(&one[i], &both[2 * i], sizeof(float)) != 0;
        EXPECT_EQ(differing, 0u) << inRate << " to " << outRate << ", block " << block;
    }
}

TEST(Resampler, ResetStartsAFreshStream)
{
    auto fresh = makeResampler();
    auto reused = makeResampler();
    const auto input = randomSignal(5000, 9u);
    const auto expected = resampleAll(fresh.get(), input, 1, 48000, 11025, 1000);
    // Leaves the instance mid-stream at a different input rate. After the reset, it must reproduce
    // the fresh output exactly.
    resampleAll(reused.get(), randomSignal(3000, 10u), 1, 44100, 11025, 1000);
    ResampleReset(reused.get());
    EXPECT_EQ(resampleAll(reused.get(), input, 1, 48000, 11025, 1000), expected);
}

TEST(Resampler, ScalingFactorSetsTheGain)
{
    auto r = makeResampler();
    // Zero and negative factors are rejected; 2.0 is accepted.
    EXPECT_EQ(ResampleSetScalingFactor(r.get(), 0.0f), tezDspError::kInvalidParamError);
    EXPECT_EQ(ResampleSetScalingFactor(r.get(), -1.0f), tezDspError::kInvalidParamError);
    EXPECT_EQ(ResampleSetScalingFactor(r.get(), 2.0f), 0);
    const auto output = resampleAll(r.get(), makeSine(441.0, 44100, 44100), 1, 44100, 11025, 512);
    // A 0.5 amplitude tone with a factor of 2 should come out at peak 1.0.
    EXPECT_NEAR(rms(middle(output, 0.8)) * std::sqrt(2.0), 1.0, 0.01);
}

TEST(Resampler, SixteenBitVariantMatchesTheFloatVariant)
{
    const auto sine = makeSine(441.0, 44100, 44100, 0.5f);
    std::vector<int16_t> pcm(sine.size());
    for (size_t i = 0; i < sine.size(); ++i)
        pcm[i] = static_cast<int16_t>(std::lround(sine[i] * 32767.0f));
    auto intResampler = makeResampler(1, 1);
    auto floatResampler = makeResampler(1, 0);
    const auto fixed = resampleAll(intResampler.get(), pcm, 1, 44100, 11025, 512);
    const auto reference = resampleAll(floatResampler.get(), sine, 1, 44100, 11025, 512);
    ASSERT_EQ(fixed.size(), reference.size());
    double worst = 0.0;
    // The first 100 outputs are skipped.
    for (size_t i = 100; i < fixed.size(); ++i)
        worst = std::max(worst, std::fabs(fixed[i] / 32767.0 - reference[i]));
    // 16-bit tables and the integer shifts cost a few least significant bits per tap sum.
    EXPECT_LT(worst, 2e-3);
}

TEST(Resampler, SixteenBitOutputSaturatesInsteadOfWrapping)
{
    // A full-scale square wave overshoots after band-limiting.
    std::vector<int16_t> square(8820);
    for (size_t i = 0; i < square.size(); ++i)
        square[i] = (i / 50) % 2 == 0 ? INT16_MAX : INT16_MIN;
    auto r = makeResampler(1, 1);
    // With a gain of 1.5 the output exceeds int16 range, so clamping must occur.
    ResampleSetScalingFactor(r.get(), 1.5f);
    const auto output = resampleAll(r.get(), square, 1, 44100, 11025, 882);
    bool sawMaximum = false;
    for (size_t i = 40; i < output.size(); ++i)
        sawMaximum = sawMaximum || output[i] == INT16_MAX;
    EXPECT_TRUE(sawMaximum);
    // Output i lies at input frame 4 i (the look-ahead is taken from the first call); a
    // wrapped sample would flip sign in the middle of a half period of 50 frames.
    for (size_t i = 40; i + 40 < output.size(); ++i)
    {
        // Phases 20..30 lie in the middle of the high half and 70..80 in the middle of the low
        // half, away from the edges, where the sign is unambiguous.
        const size_t phase = (i * 4) % 100;
        if (phase > 20 && phase < 30)
        {
            EXPECT_GT(output[i], 0) << i;
        }
        else if (phase > 70 && phase < 80)
        {
            EXPECT_LT(output[i], 0) << i;
        }
    }
}

TEST(Resampler, FixedOutputDeliversExactlyWhatWasAskedFor)
{
    const auto input = randomSignal(30000, 12u);
    auto streaming = makeResampler();
    const auto expected = resampleAll(streaming.get(), input, 1, 48000, 11025, 16384);

    auto fixedOut = makeResampler();
    std::vector<float> collected, block(256);
    size_t consumed = 0;
    while (true)
    {
        // Each round asks for the exact input that yields 256 outputs and feeds that much. The
        // loop stops once the input left cannot cover a round.
        const int needed = GetNumFramesNeededFixedOutput(fixedOut.get(), 256, 48000, 11025);
        if (consumed + static_cast<size_t>(needed) > input.size())
            break;
        const int delivered =
            ResampleFixedOutput(fixedOut.get(), input.data() + consumed, block.data(), 1, needed, 256, 48000, 11025);
        consumed += static_cast<size_t>(needed);
        ASSERT_EQ(delivered, 256);
        collected.insert(collected.end(), block.begin(), block.end());
    }
    ASSERT_GT(collected.size(), 5000u);
    // Fixed-output mode must give the same floats as plain streaming, as a prefix of that stream.
    ASSERT_LE(collected.size(), expected.size());
    for (size_t i = 0; i < collected.size(); ++i)
        ASSERT_EQ(collected[i], expected[i]) << i;
}

TEST(Resampler, FixedOutputWithTooLittleInputDeliversWhatItHas)
{
    auto r = makeResampler();
    const auto input = randomSignal(1000, 13u);
    std::vector<float> out(2000, -3.0f);
    // 1000 frames at 4:1 cannot give 1000 outputs. The count delivered must equal what a fresh
    // instance's single Resample call returns for the same input, written to a separate part of
    // out.
    const int delivered = ResampleFixedOutput(r.get(), input.data(), out.data(), 1, 1000, 1000, 44100, 11025);
    EXPECT_EQ(delivered, Resample(makeResampler().get(), input.data(), out.data() + 1000, 1, 1000, 44100, 11025));
    EXPECT_LT(delivered, 1000);
    // More input than asked for: the FIFO keeps the surplus for the next call.
    const auto more = randomSignal(16384, 14u);
    // 16384 frames give about 4096 outputs, so after the 10 delivered here, the next call with no
    // input still has 1000 to hand over.
    EXPECT_EQ(ResampleFixedOutput(r.get(), more.data(), out.data(), 1, 16384, 10, 44100, 11025), 10);
    EXPECT_EQ(ResampleFixedOutput(r.get(), more.data(), out.data(), 1, 0, 1000, 44100, 11025), 1000);
}

TEST(Resampler, CallsThatDoNotFitTheInstanceWriteNothing)
{
    auto r = makeResampler(2, 0, 6, 1024);
    std::vector<float> in(3 * 2048, 0.5f), out(3 * 2048, -1.0f);
    struct Call
    {
        int channels;
        int frames;
        float inRate;
        float outRate;
    };
    // Each call is invalid: more frames than the 1024 limit, negative frames, a channel count
    // differing from the instance's 2, a zero channel count, a zero or negative rate, a 4000:1
    // ratio, or a NaN rate. Both Resample and ResampleFixedOutput must reject each one.
    for (const Call& call :
         { Call { 2, 1025, 44100, 11025 }, Call { 2, -1, 44100, 11025 }, Call { 3, 512, 44100, 11025 },
           Call { 0, 512, 44100, 11025 }, Call { 2, 512, 0, 11025 }, Call { 2, 512, 44100, -1 },
           Call { 2, 512, 44100000, 11025 }, Call { 2, 512, NAN, 11025 } })
    {
        EXPECT_EQ(Resample(r.get(), in.data(), out.data(), call.channels, call.frames, call.inRate, call.outRate),
                  tezDspError::kInvalidParamError);
        EXPECT_EQ(ResampleFixedOutput(r.get(), in.data(), out.data(), call.channels, call.frames, 100, call.inRate,
                                      call.outRate),
                  tezDspError::kInvalidParamError);
    }
    // The rejected calls never wrote to out.
    EXPECT_TRUE(std::all_of(out.begin(), out.end(), [](float v) { return v == -1.0f; }));
    EXPECT_EQ(Resample(nullptr, in.data(), out.data(), 1, 10, 44100, 11025), tezDspError::kInvalidParamError);

    // The rejected calls left the stream untouched.
    auto fresh = makeResampler(2, 0, 6, 1024);
    std::vector<float> expected(3 * 2048);
    // If a rejected call had advanced the stream, the next valid call would differ from this fresh
    // instance's output.
    const int n = Resample(fresh.get(), in.data(), expected.data(), 2, 1024, 44100, 11025);
    ASSERT_EQ(Resample(r.get(), in.data(), out.data(), 2, 1024, 44100, 11025), n);
    EXPECT_TRUE(std::equal(expected.begin(), expected.begin() + 2 * n, out.begin()));
}

TEST(Resampler, ExtremeRatiosStayInsideTheBuffers)
{
    // 1/1000 (the slowest supported) and 1000: the look-ahead grows to its largest.
    auto down = makeResampler(1, 0, 120, 4096);
    const auto input = randomSignal(4096, 15u);
    // The buffer is 8016 samples, far more than the few outputs a 4096-frame call gives at 1000:1.
    std::vector<float> out(8 * 4096 * 1000 / 4096 + 16);
    int total = 0;
    for (int call = 0; call < 70; ++call)
        total += Resample(down.get(), input.data(), out.data(), 1, 4096, 1000000, 1000);
    EXPECT_GT(total, 0);
    // Half length 120 is the largest the creation test accepts.
    auto up = makeResampler(1, 0, 120, 64);
    std::vector<float> big(64 * 1000 + 16);
    total = 0;
    for (int call = 0; call < 4; ++call)
        total += Resample(up.get(), input.data(), big.data(), 1, 64, 1000, 1000000);
    // With half length 120, 2·120 + 2 = 242 of the 256 frames fed are held back. That leaves 14
    // frames, each of which gives 1000 outputs, for a total of 14000.
    EXPECT_EQ(total, (4 * 64 - 242) * 1000) << "the look-ahead starts at 2a + 2 frames";
}

TEST(Resampler, CreationChecksItsArguments)
{
    struct Args
    {
        int halfLength, maxFrames, channels, format;
    };
    // Rejected arguments are half length 0 or 121, format 2, a zero frame limit, zero channels,
    // and 2^30 frames times 8 channels, a product beyond int range.
    for (const Args& a : { Args { 0, 512, 1, 0 }, Args { 121, 512, 1, 0 }, Args { 6, 512, 1, 2 }, Args { 6, 0, 1, 0 },
                           Args { 6, 512, 0, 0 }, Args { 6, 1 << 30, 8, 0 } })
    {
        // A non-null sentinel shows that a failed creation resets the out pointer to null.
        CResampleBase* r = reinterpret_cast<CResampleBase*>(0x1);
        EXPECT_EQ(ResampleCreateInstance(r, a.halfLength, a.maxFrames, a.channels, a.format, 0),
                  tezDspError::kInvalidParamError);
        EXPECT_EQ(r, nullptr);
    }
    CResampleBase* r = nullptr;
    ASSERT_EQ(ResampleCreateInstance(r, 120, 64, 1, 1, 99), 0);
    EXPECT_EQ(r->GetSampleFormat(), 1);
    EXPECT_EQ(ResampleDestroyInstance(r), 0);
    EXPECT_EQ(r, nullptr);
}

TEST(Resampler, VersionAndBuildDate)
{
    // Each version field and the build string must match fixed values.
    EXPECT_EQ(ResampleGetVersion(0), 3);
    EXPECT_EQ(ResampleGetVersion(1), 1);
    EXPECT_EQ(ResampleGetVersion(2), 7);
    EXPECT_EQ(ResampleGetVersion(3), 27032);
    EXPECT_EQ(ResampleGetVersion(4), 3);
    EXPECT_STREQ(ResampleGetBuildDate(), "Dec 16 2021");
}
}
