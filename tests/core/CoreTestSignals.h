/*
 * Supplies the synthetic audio and helpers that the core tests share. progression builds a mono
 * chord sequence with a kick every half second, and channels copies it into planar channels.
 * analyse drives an AnalysisCore through prepare, block-wise feeding and finish, then returns its
 * result. labels, changes and expectedChanges reduce a result to chord label lists for comparison.
 * expectSame checks two results field by field with exact equality, so runs meant to give
 * identical output can be compared. A failing step in analyse records a non-fatal failure, but the
 * result is still returned.
 */
#pragma once
#include "core/AnalysisCore.h"
#include "support/ChordLabels.h"
#include "support/ChordTestSignals.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <string>
#include <vector>

// A chord progression with a steady kick for the core's tests: C, G, A minor, F twice, 2 s
// each at 120 BPM, so the beat tracker finds beats (no JUCE, no files).
namespace CoreTestSignals
{
inline std::vector<float> progression(double sampleRate)
{
    std::vector<ChordTestSignals::ChordSpan> chords;
    // Two passes append the same four spans, 0, 7, 9 (minor) and 5. These are the C, G, A minor
    // and F of the comment above, so the labels come out in the order that expectedChanges lists.
    for (int pass = 0; pass < 2; ++pass)
        for (const auto& chord : std::vector<ChordTestSignals::ChordSpan> {
                 { 0, false, 2.0 }, { 7, false, 2.0 }, { 9, true, 2.0 }, { 5, false, 2.0 } })
            chords.push_back(chord);
    auto out = ChordTestSignals::makeProgression(chords, sampleRate);
    // A decaying low thump on every beat.
    const int64_t beat = (int64_t) (0.5 * sampleRate);
    // Each thump lasts 0.12 s (5292 frames at 44100 Hz), well under a beat, so consecutive thumps
    // never overlap.
    const int64_t length = (int64_t) (0.12 * sampleRate);
    // Thumps start at frame 0 and at every beat after it; the inner bound cuts the last one short
    // if it would run past the buffer.
    for (int64_t start = 0; start < (int64_t) out.size(); start += beat)
        for (int64_t i = 0; i < length && start + i < (int64_t) out.size(); ++i)
        {
            // t restarts at zero for each thump, so every thump has the same shape.
            const double t = (double) i / sampleRate;
            // The frequency term falls from 130 Hz at t = 0 toward 50 Hz, and the amplitude 0.6
            // decays by e^(-18t), to about 0.07 at t = 0.12 s. The result is added to the chord
            // samples rather than replacing them.
            out[(size_t) (start + i)] +=
                (float) (0.6 * std::sin(6.283185307179586 * (50.0 + 80.0 * std::exp(-30.0 * t)) * t)
                         * std::exp(-18.0 * t));
        }
    return out;
}

// The same samples in every channel.
inline std::vector<std::vector<float>> channels(const std::vector<float>& mono, int numChannels)
{
    // Each channel is a full copy of mono, so every channel carries identical samples.
    return std::vector<std::vector<float>>((size_t) numChannels, mono);
}

// Feeds planar audio in blocks of blockSize; answers whether every call succeeded.
inline bool feed(AnalysisCore& core, const std::vector<std::vector<float>>& audio, int blockSize)
{
    // The frame count comes from channel 0, so audio must be non-empty and every channel at least
    // that long.
    const int numFrames = (int) audio[0].size();
    // One pointer array is reused for every block; only its offsets change.
    std::vector<const float*> pointers(audio.size());
    for (int start = 0; start < numFrames; start += blockSize)
    {
        for (size_t ch = 0; ch < audio.size(); ++ch)
            pointers[ch] = audio[ch].data() + start;
        // The last block is the remainder: 1000 frames in blocks of 512 go in as 512 then 488. The
        // first failing call stops feeding, and nothing after it is sent.
        if (! core.process(pointers.data(), std::min(blockSize, numFrames - start)))
            return false;
    }
    return true;
}

// prepare, feed, finish: answers the core's result; fails the test when a step fails.
inline ChordAnalysis analyse(AnalysisCore& core, const std::vector<std::vector<float>>& audio, double sampleRate,
                             int blockSize = 512)
{
    // EXPECT rather than ASSERT lets the later steps run and a result be returned even after a
    // failure, with the core's error message attached.
    EXPECT_TRUE(core.prepare(sampleRate, (int) audio.size())) << core.errorMessage();
    EXPECT_TRUE(feed(core, audio, blockSize)) << core.errorMessage();
    EXPECT_TRUE(core.finish()) << core.errorMessage();
    return core.result();
}

// The labels keep the order of analysis.chords, repeats and "N" included.
inline std::vector<std::string> labels(const ChordAnalysis& analysis)
{
    std::vector<std::string> out;
    for (const auto& chord : analysis.chords)
        out.push_back(chord.label);
    return out;
}

// The labels with repeats and "N" removed.
inline std::vector<std::string> changes(const ChordAnalysis& analysis)
{
    return ChordLabels::changes(labels(analysis));
}

using ChordLabels::containsInOrder;

// Every value of two results, exactly.
inline void expectSame(const ChordAnalysis& a, const ChordAnalysis& b)
{
    // Doubles are compared with exact equality, so this suits only runs that must be
    // bit-identical.
    EXPECT_EQ(a.sampleRate, b.sampleRate);
    EXPECT_EQ(a.lengthInFrames, b.lengthInFrames);
    EXPECT_EQ(a.durationSeconds, b.durationSeconds);
    EXPECT_EQ(a.tuningFrequencyHz, b.tuningFrequencyHz);
    // The sizes are asserted so the indexing below stays in range; a failing ASSERT here returns
    // from expectSame only, not from the calling test.
    ASSERT_EQ(a.chords.size(), b.chords.size());
    for (size_t i = 0; i < a.chords.size(); ++i)
    {
        const auto& x = a.chords[i];
        const auto& y = b.chords[i];
        EXPECT_EQ(x.label, y.label) << "chord " << i;
        EXPECT_EQ(x.startSeconds, y.startSeconds) << "chord " << i;
        EXPECT_EQ(x.endSeconds, y.endSeconds) << "chord " << i;
        EXPECT_EQ(x.probability, y.probability) << "chord " << i;
        EXPECT_EQ(x.rootPitchClass, y.rootPitchClass) << "chord " << i;
        EXPECT_EQ(x.name, y.name) << "chord " << i;
        EXPECT_EQ(x.numeral, y.numeral) << "chord " << i;
        ASSERT_EQ(x.alternatives.size(), y.alternatives.size()) << "chord " << i;
        for (size_t k = 0; k < x.alternatives.size(); ++k)
        {
            EXPECT_EQ(x.alternatives[k].label, y.alternatives[k].label);
            EXPECT_EQ(x.alternatives[k].probability, y.alternatives[k].probability);
        }
    }
    // One lambda checks both the overall key and each entry of keys with the same fields.
    const auto sameKey = [](const ChordAnalysis::Key& x, const ChordAnalysis::Key& y) {
        EXPECT_EQ(x.label, y.label);
        EXPECT_EQ(x.name, y.name);
        EXPECT_EQ(x.tonicPitchClass, y.tonicPitchClass);
        EXPECT_EQ(x.minor, y.minor);
        EXPECT_EQ(x.confidence, y.confidence);
        EXPECT_EQ(x.startSeconds, y.startSeconds);
        EXPECT_EQ(x.endSeconds, y.endSeconds);
    };
    sameKey(a.key, b.key);
    ASSERT_EQ(a.keys.size(), b.keys.size());
    for (size_t i = 0; i < a.keys.size(); ++i)
        sameKey(a.keys[i], b.keys[i]);
    EXPECT_EQ(a.hasBeatGrid, b.hasBeatGrid);
    EXPECT_EQ(a.tempoBpm, b.tempoBpm);
    EXPECT_EQ(a.beatsPerBar, b.beatsPerBar);
    EXPECT_EQ(a.firstDownbeat, b.firstDownbeat);
    ASSERT_EQ(a.beats.size(), b.beats.size());
    for (size_t i = 0; i < a.beats.size(); ++i)
    {
        EXPECT_EQ(a.beats[i].seconds, b.beats[i].seconds) << "beat " << i;
        EXPECT_EQ(a.beats[i].positionInBar, b.beats[i].positionInBar) << "beat " << i;
    }
}

// The function-local static is built once; its eight entries are the two passes of progression.
inline const std::vector<std::string>& expectedChanges()
{
    static const std::vector<std::string> changes { "C:maj", "G:maj", "A:min", "F:maj",
                                                    "C:maj", "G:maj", "A:min", "F:maj" };
    return changes;
}
}
