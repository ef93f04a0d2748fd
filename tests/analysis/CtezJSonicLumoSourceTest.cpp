#include "analysis/CtezJSonicLumoSource.h"
#include "tests/analysis/AnalysisTestAudio.h"

#include <gtest/gtest.h>

#include <cmath>

namespace
{
// Feeds the whole signal in blocks of 512, as the analysis task does.
void feed(CtezJSonicLumoSource& source, const TestAudioFiles::Signal& signal, double sampleRate)
{
    const int numChannels = (int) signal.size();
    const int numFrames = (int) signal[0].size();
    source.setNumChannels(numChannels);
    source.prepareToPlay(512, sampleRate);
    juce::AudioBuffer<float> block(numChannels, 512);
    for (int start = 0; start < numFrames; start += 512)
    {
        const int n = juce::jmin(512, numFrames - start);
        for (int ch = 0; ch < numChannels; ++ch)
            block.copyFrom(ch, 0, signal[(size_t) ch].data() + start, n);
        juce::AudioSourceChannelInfo info(&block, 0, n);
        source.getNextAudioBlock(info);
        for (int ch = 0; ch < numChannels; ++ch)
            for (int i = 0; i < n; i += 31)
                ASSERT_EQ(block.getSample(ch, i), signal[(size_t) ch][(size_t) (start + i)]) << "block changed";
    }
    source.releaseResources();
}

std::vector<std::string> labelsOf(LumoResultIf* result)
{
    std::vector<std::string> labels;
    if (result != nullptr)
        for (int i = 0; i < result->GetNumEntries(); ++i)
            labels.push_back(result->GetEntry(i).GetChord().GetName());
    return labels;
}
}

TEST(CtezJSonicLumoSource, AnalysesWithBothEnginesAndKeepsThemForReDecoding)
{
    CtezJSonicLumoSource source;
    source.setAllowReprocess(true);
    feed(source, AnalysisTestAudio::progression(), 44100.0);

    EXPECT_TRUE(source.getErrorText().isEmpty()) << source.getErrorText();
    EXPECT_EQ(source.getSDKVersionString(), "1.4.2.27486");
    ASSERT_NE(source.getChordResult(), nullptr);
    ASSERT_NE(source.getBeatResult(), nullptr);
    EXPECT_GT(source.getBeatResult()->GetNumBeatMarks(), 8);
    const int n = source.getNumberOfChords();
    ASSERT_GT(n, 3);
    for (int i = 0; i < n; ++i)
    {
        const auto entry = source.getChordResult()->GetEntry(i);
        EXPECT_TRUE(source.getChord(i) == entry.GetChord());
        EXPECT_EQ(source.getStartTimeForChordChord(i), entry.GetStartTimeInS());
    }
    EXPECT_NE(source.getChordEngine(), nullptr);
    EXPECT_EQ(source.reProcess(LumoIf::kMajorMinor), 0);
}

TEST(CtezJSonicLumoSource, WithoutReprocessTheEnginesGoAndReDecodingAnswersFour)
{
    CtezJSonicLumoSource source;
    feed(source, AnalysisTestAudio::progression(), 44100.0);
    ASSERT_NE(source.getChordResult(), nullptr);
    const auto before = labelsOf(source.getChordResult());
    EXPECT_EQ(source.getChordEngine(), nullptr);
    EXPECT_EQ(source.reProcess(LumoIf::kMajorMinor), 4);
    EXPECT_EQ(labelsOf(source.getChordResult()), before);
}

TEST(CtezJSonicLumoSource, ReDecodingBeforeAnyAnalysisAnswersFour)
{
    CtezJSonicLumoSource source;
    EXPECT_EQ(source.reProcess(LumoIf::kExtended), 4);
    EXPECT_EQ(source.getChordResult(), nullptr);
    source.releaseResources(); // nothing to finish
    EXPECT_TRUE(source.getErrorText().isEmpty());
}

TEST(CtezJSonicLumoSource, BelowTheBeatEnginesRateChordsAndReDecodingStillWork)
{
    // The beat engine refuses 8 kHz; the chord engine decodes without a beat grid, and
    // switching dictionaries needs only the chord engine.
    const double rate = 8000.0;
    CtezJSonicLumoSource source;
    source.setAllowReprocess(true);
    feed(source, AnalysisTestAudio::progression(rate), rate);

    EXPECT_TRUE(source.getErrorText().startsWith("CkaDENZ_If::CreateInstance() failed with error code "))
        << source.getErrorText();
    EXPECT_EQ(source.getBeatResult(), nullptr);
    const auto changes = ChordLabels::changes(labelsOf(source.getChordResult()));
    EXPECT_TRUE(ChordLabels::containsInOrder(changes, { "C:maj", "G:maj", "A:min", "F:maj" }));
    EXPECT_EQ(source.reProcess(LumoIf::kMajorMinor), 0);
    EXPECT_FALSE(labelsOf(source.getChordResult()).empty());
}

TEST(CtezJSonicLumoSource, WithoutBeatsEveryChordChangeSurvives)
{
    // Sustained chords with no drums and no attacks leave the beat tracker without
    // beats; the chord engine must then decode frame by frame, not on an empty grid.
    std::vector<ExampleSong::Chord> chords = { { 0, false }, { 7, false }, { 9, true }, { 5, false } };
    auto audio = ExampleSong::render(chords, 22050.0, 3.0, false);
    CtezJSonicLumoSource source;
    source.setUseBeatEngine(false);
    feed(source, AnalysisTestAudio::toSignal(audio), 22050.0);

    EXPECT_EQ(source.getBeatResult(), nullptr);
    const auto changes = ChordLabels::changes(labelsOf(source.getChordResult()));
    EXPECT_TRUE(ChordLabels::containsInOrder(changes, { "C:maj", "G:maj", "A:min", "F:maj" }));
}

TEST(CtezJSonicLumoSource, ABeatResultWithoutBeatsIsNotHandedToTheChordEngine)
{
    // Four sustained organ chords with slow cross-fades: too few onsets for the beat
    // tracker. An empty grid would leave only the first chord.
    const double rate = 22050.0;
    const int framesPerChord = (int) (3.0 * rate);
    const int fade = (int) (0.4 * rate);
    const int roots[] = { 60, 67, 69, 65 };
    const bool minor[] = { false, false, true, false };
    auto signal = TestAudioFiles::makeSignal(1, 4 * framesPerChord, [&](int, juce::int64 frame) {
        double value = 0.0;
        for (int c = 0; c < 4; ++c)
        {
            const double start = (double) c * framesPerChord;
            const double gain = juce::jlimit(0.0, 1.0, ((double) frame - start + fade) / fade)
                                * juce::jlimit(0.0, 1.0, (start + framesPerChord + fade - (double) frame) / fade);
            if (gain <= 0.0)
                continue;
            for (int note : { roots[c] - 12, roots[c], roots[c] + (minor[c] ? 3 : 4), roots[c] + 7 })
                value += gain * 0.1
                         * std::sin(2.0 * juce::MathConstants<double>::pi * 440.0 * std::pow(2.0, (note - 69) / 12.0)
                                    * (double) frame / rate);
        }
        return (float) value;
    });

    CtezJSonicLumoSource source;
    source.setAllowReprocess(true); // keeps the beat result to look at
    feed(source, signal, rate);

    // The beat engine ran without a failure and its result holds no beats; were there
    // beats, these pads would no longer test the case.
    EXPECT_TRUE(source.getErrorText().isEmpty()) << source.getErrorText();
    const auto* beats = source.getBeatResult();
    ASSERT_TRUE(beats == nullptr || beats->GetNumBeatMarks() == 0)
        << "the beat tracker found " << beats->GetNumBeatMarks() << " beats in the pads";
    EXPECT_EQ(beats, nullptr) << "a result without beats was handed to the chord engine";

    // Decoded frame by frame, exactly as without the beat engine.
    const auto labels = labelsOf(source.getChordResult());
    EXPECT_TRUE(ChordLabels::containsInOrder(ChordLabels::changes(labels), { "C:maj", "G:maj", "A:min", "F:maj" }))
        << ChordLabels::joined(labels);
    CtezJSonicLumoSource withoutBeatEngine;
    withoutBeatEngine.setUseBeatEngine(false);
    feed(withoutBeatEngine, signal, rate);
    EXPECT_EQ(labels, labelsOf(withoutBeatEngine.getChordResult()));
}
