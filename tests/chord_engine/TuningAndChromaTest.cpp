/*
 * Checks tuning estimation and pitch-class folding on spectra with three bins per semitone. The
 * tuning tests give TuningFrequencyEstimation one of two inputs and compare its estimate with the
 * frequency that input implies: a synthetic comb of peaks on every third bin, or the treble
 * salience of PitchExtraction summed over frames of detuned harmonic tones. The chroma tests build
 * SimpleChroma from bin frequencies and a 440 Hz reference. They check which of the 12 classes,
 * counted from C as 0, each bin falls in, and how process and getResult sum salience per class.
 */
#include "chord_engine/PitchExtraction.h"
#include "chord_engine/SimpleChroma.h"
#include "chord_engine/TuningFrequencyEstimation.h"
#include "support/ChordTestSignals.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace
{
struct PeakPatternCase
{
    int firstPeakBin;
    double expectedHz;
};

class TuningFromPeakPattern : public ::testing::TestWithParam<PeakPatternCase>
{
};

// Puts a peak on every bin congruent to firstPeakBin modulo 3, so 147, 148 and 146 give the comb's
// three phases 0, 1 and 2.
Vector<float> peaksEveryThirdBin(int firstPeakBin)
{
    Vector<float> x(256);
    for (int bin = firstPeakBin % 3; bin < 256; bin += 3)
        x[bin] = 1.0f + 0.01f * float(bin % 7); // uneven heights: only the phase matters
    return x;
}
}

TEST_P(TuningFromPeakPattern, PhaseOfPeaksGivesTheTuning)
{
    const auto [firstPeakBin, expectedHz] = GetParam();
    TuningFrequencyEstimation estimation(Lumo::PitchExtraction::kMinFreq, 3, 256);
    // A few float roundings in the phase: far below a cent (0.25 Hz).
    EXPECT_NEAR(estimation.estimateTuningFrequency(peaksEveryThirdBin(firstPeakBin)), expectedHz, 0.01);
}

// Bin 147 is where 440 Hz lands, as the next test checks, and each bin is a third of a semitone,
// or 1/36 octave. Moving the comb up one bin to 148 raises the tuning by 2^(1/36); moving it down
// to 146 lowers it by the same factor.
INSTANTIATE_TEST_SUITE_P(Patterns, TuningFromPeakPattern,
                         ::testing::Values(PeakPatternCase { 147, 440.0 },
                                           PeakPatternCase { 148, 440.0 * std::pow(2.0, 1.0 / 36.0) },    // 448.5 Hz
                                           PeakPatternCase { 146, 440.0 * std::pow(2.0, -1.0 / 36.0) })); // 431.6 Hz

TEST(TuningFrequencyEstimation, ReferencePhaseOf440IsNearMinusPi)
{
    TuningFrequencyEstimation estimation(Lumo::PitchExtraction::kMinFreq, 3, 256);
    EXPECT_NEAR(std::fabs(estimation.getReferencePhase()), 3.1415927f, 1e-3f);
    // frequency2BinIndex(440) being 147 is what ties the 147 comb above to exactly 440 Hz.
    EXPECT_NEAR(estimation.frequency2BinIndex(440.0f), 147.0f, 1e-3f);
}

class TuningOfRealTones : public ::testing::TestWithParam<double>
{
};

TEST_P(TuningOfRealTones, DetunedHarmonicTonesAreMeasured)
{
    const double cents = GetParam();
    // For example, -20 cents gives 440 * 2^(-20/1200), about 434.9 Hz, and every note of the scale
    // is then built from that reference.
    const double tuning = 440.0 * std::pow(2.0, cents / 1200.0);
    // A few notes of a scale so that no single bin decides.
    std::vector<float> signal(size_t(11025 * 2), 0.0f);
    for (int pitch : { 57, 60, 64, 67, 69 })
        ChordTestSignals::addHarmonicTone(signal, 11025.0, ChordTestSignals::midiToHz(pitch, tuning), 0,
                                          int64_t(signal.size()), 0.1f);

    Lumo::PitchExtraction extraction;
    extraction.initialize();
    Vector<float> frame(4096), treble(256), bass(112), sum(256);
    int numFrames = 0;
    // Frames of 4096 samples advance by 512, so 22050 samples give 36 full frames and a shorter
    // tail is dropped. Only the 256 treble bins are summed, and the tuning is estimated once over
    // that sum.
    for (size_t start = 0; start + 4096 <= signal.size(); start += 512, ++numFrames)
    {
        std::copy(signal.begin() + long(start), signal.begin() + long(start + 4096), frame.data());
        ASSERT_TRUE(extraction.process(frame, treble, bass));
        for (int i = 0; i < 256; ++i)
            sum[i] += treble[i];
    }
    TuningFrequencyEstimation estimation(Lumo::PitchExtraction::kMinFreq, 3, 256);
    const float estimate = estimation.estimateTuningFrequency(sum);
    // Three bins per semitone sample each peak coarsely, so the phase is not
    // exactly linear in the detuning: within 6 cents (a semitone is 100).
    EXPECT_NEAR(1200.0 * std::log2(estimate / 440.0), cents, 6.0);
}

INSTANTIATE_TEST_SUITE_P(Cents, TuningOfRealTones, ::testing::Values(-20.0, 0.0, 20.0));

TEST(SimpleChroma, PitchesFoldToTheirPitchClass)
{
    Vector<float> freqs(256);
    for (int k = 0; k < 256; ++k)
        freqs[k] = Lumo::PitchExtraction::kMinFreq * std::pow(2.0f, float(k) / 36.0f);
    SimpleChroma chroma(freqs, 440.0f);

    // Bin 3n is the semitone n above the lowest pitch (G#0); bins 3n-1, 3n, 3n+1 share its class.
    for (int n = 1; n < 85; ++n)
    {
        // Bin 0 is G#0, class 8 with C as 0, so semitone n has class (8 + n) % 12; for n = 4, bins
        // 11 to 13 are all C, class 0. Bins 0, 1, 254 and 255 lie outside this loop.
        const int expected = (8 + n) % 12;
        EXPECT_EQ(chroma.getChromaIndex(3 * n - 1), expected) << "bin " << 3 * n - 1;
        EXPECT_EQ(chroma.getChromaIndex(3 * n), expected) << "bin " << 3 * n;
        EXPECT_EQ(chroma.getChromaIndex(3 * n + 1), expected) << "bin " << 3 * n + 1;
    }

    Vector<float> twoBins(2);
    twoBins[0] = 261.63f; // C4
    twoBins[1] = 440.0f;  // A4
    SimpleChroma c4a4(twoBins, 440.0f);
    // Classes come from the frequency and the 440 Hz reference, with C as 0 and A as 9, not from
    // the position of the bin.
    EXPECT_EQ(c4a4.getChromaIndex(0), 0);
    EXPECT_EQ(c4a4.getChromaIndex(1), 9);
}

TEST(SimpleChroma, SumsSaliencePerClass)
{
    Vector<float> freqs(4);
    freqs[0] = 261.63f; // C4
    freqs[1] = 523.25f; // C5
    freqs[2] = 440.0f;  // A4
    freqs[3] = 0.0f;    // zero vector below also covers this bin
    SimpleChroma chroma(freqs, 440.0f);
    Vector<float> x(4), out;
    x[0] = 1.0f;
    x[1] = 2.0f;
    x[2] = 4.0f;
    chroma.process(x);
    chroma.getResult(out);
    ASSERT_EQ(out.size(), 12);
    // C4 and C5 fold into class 0, so their 1 and 2 add to 3, while A4 alone gives class 9 its 4.
    EXPECT_EQ(out[0], 3.0f);
    EXPECT_EQ(out[9], 4.0f);

    Vector<float> zeros(4);
    // A second call with all zeros must leave every class at zero, so results do not accumulate
    // across process calls.
    chroma.process(zeros);
    chroma.getResult(out);
    for (float v : out)
        EXPECT_EQ(v, 0.0f);
}

TEST(SimpleChroma, FrequenciesOutsideThePitchRangeStayInsideTheTwelveClasses)
{
    Vector<float> freqs(5);
    // Tiny, zero, infinite and NaN frequencies have no usable pitch, yet getChromaIndex must still
    // return an index from 0 to 11 for each of them.
    freqs[0] = 1e-30f;
    freqs[1] = 0.0f;
    freqs[2] = std::numeric_limits<float>::infinity();
    freqs[3] = std::numeric_limits<float>::quiet_NaN();
    freqs[4] = 0.001f;
    SimpleChroma chroma(freqs, 440.0f);
    for (int i = 0; i < 5; ++i)
    {
        EXPECT_GE(chroma.getChromaIndex(i), 0) << "bin " << i;
        EXPECT_LT(chroma.getChromaIndex(i), 12) << "bin " << i;
    }
}
