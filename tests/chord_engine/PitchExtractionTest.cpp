/*
 * Exercises the pitch extractor on 4096-sample frames at 11025 Hz, which must be initialized
 * before process accepts a frame and fills a 256-bin treble vector and a 112-bin bass vector. The
 * tests pin the constants bit for bit and check that an uninitialized or reset extractor leaves
 * its outputs alone. They also check that silence gives zeros and that a pure or harmonic tone
 * peaks at the bin its frequency predicts. Two local helpers pick the largest bin and cut a signal
 * down to one frame.
 */
#include "chord_engine/PitchExtraction.h"
#include "support/ChordTestSignals.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstring>

namespace
{
// Returns the first index holding the largest value, since max_element keeps the earliest of equal
// maxima.
int argMax(const Vector<float>& v)
{
    return int(std::max_element(v.begin(), v.end()) - v.begin());
}

// Copies only the first 4096 samples, so the signal must hold at least that many.
Vector<float> frameOf(const std::vector<float>& samples)
{
    Vector<float> frame(4096);
    std::copy(samples.begin(), samples.begin() + 4096, frame.data());
    return frame;
}
}

TEST(PitchExtraction, ConstantsAreExact)
{
    // Compares raw bit patterns, so a constant that differs only in its last float bit still
    // fails.
    const auto bitsOf = [](float value) {
        std::uint32_t bits;
        std::memcpy(&bits, &value, sizeof bits);
        return bits;
    };
    EXPECT_EQ(bitsOf(Lumo::PitchExtraction::kMinFreq), 0x41CFA6FEu);
    EXPECT_EQ(bitsOf(Lumo::PitchExtraction::kNumOctaves), 0x40E38E39u);
    EXPECT_EQ(bitsOf(Lumo::PitchExtraction::kHighestBassFundamental), 0x4482D333u);

    Lumo::PitchExtraction extraction;
    extraction.initialize();
    EXPECT_EQ(extraction.getNumTreblePitches(), 256);
    EXPECT_EQ(extraction.getNumBassPitches(), 112);
    EXPECT_EQ(extraction.getNumBinsPerSemitone(), 3);
    EXPECT_EQ(extraction.getRequiredBlockSize(), 4096);
    EXPECT_EQ(extraction.getRequiredSampleRate(), 11025.0f);
    EXPECT_NEAR(extraction.getTreblePitchFreq(0), 25.956539f, 1e-6f);
    EXPECT_NEAR(extraction.getTreblePitchFreq(255), 3520.0f, 0.01f);
    Vector<float> bassFreqs(112);
    extraction.getBassPitchFreqs(bassFreqs);
    EXPECT_NEAR(bassFreqs[111], 220.0f, 0.001f);
}

TEST(PitchExtraction, RefusesToRunBeforeInitialize)
{
    Lumo::PitchExtraction extraction;
    Vector<float> frame(4096), treble(256), bass(112);
    treble.fill(7.0f);
    // Process reports failure without writing anything: treble[0] keeps the 7 it was filled with.
    EXPECT_FALSE(extraction.process(frame, treble, bass));
    EXPECT_EQ(treble[0], 7.0f);
    extraction.initialize();
    // After reset the extractor refuses frames again, so initialize has to run once more before
    // processing.
    extraction.reset();
    EXPECT_FALSE(extraction.process(frame, treble, bass));
}

TEST(PitchExtraction, SilenceGivesZeros)
{
    Lumo::PitchExtraction extraction;
    extraction.initialize();
    Vector<float> frame(4096), treble(256), bass(112);
    // Both outputs start as ones, so the zero checks prove that process overwrote every bin.
    treble.fill(1.0f);
    bass.fill(1.0f);
    ASSERT_TRUE(extraction.process(frame, treble, bass));
    for (float v : treble)
        EXPECT_EQ(v, 0.0f);
    for (float v : bass)
        EXPECT_EQ(v, 0.0f);
}

TEST(PitchExtraction, A440PeaksAtTrebleBin147)
{
    Lumo::PitchExtraction extraction;
    extraction.initialize();
    Vector<float> treble(256), bass(112);
    ASSERT_TRUE(extraction.process(frameOf(ChordTestSignals::makeSine(11025.0, 440.0, 4096)), treble, bass));
    // Bins are three per semitone with 3520 Hz at bin 255. 440 Hz is three octaves lower, 3 × 12 ×
    // 3 = 108 bins down, which gives 255 − 108 = 147.
    EXPECT_EQ(argMax(treble), 147);
}

TEST(PitchExtraction, BassNoteIsFoundByTheBassSieve)
{
    Lumo::PitchExtraction extraction;
    extraction.initialize();
    std::vector<float> signal(4096, 0.0f);
    ChordTestSignals::addHarmonicTone(signal, 11025.0, 110.0, 0, 4096, 0.3f, 8, 0.7); // A2, bin 75
    ChordTestSignals::addHarmonicTone(signal, 11025.0, 329.63, 0, 4096, 0.1f);        // E4 above it
    Vector<float> treble(256), bass(112);
    ASSERT_TRUE(extraction.process(frameOf(signal), treble, bass));
    // Bass bin 111 is 220 Hz, and 110 Hz lies one octave (36 bins) below it, which gives 75. The
    // added 329.63 Hz tone lies above the bass range's 220 Hz top.
    EXPECT_EQ(argMax(bass), 75);
}
