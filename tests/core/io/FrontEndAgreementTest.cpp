/*
 * Runs one generated song through four paths and reduces each to a Chords record of labels, chord
 * starts and beat times. The first path is AudioFileDecoder into AnalysisCore. The second feeds
 * samples that JUCE decoded to another core in 3000-frame blocks. The third pulls the window's
 * LumoAudioChain through AnalysisLoop, and the fourth reads the command-line analyzer's JSON
 * output. The file-driven core is the reference: the hand-fed core and the chain must match it
 * exactly, while the command line must match to within half a microsecond. Finally, both the core
 * and the command line are run again with the major/minor dictionary and compared. Each case runs
 * for a WAV and an MP3 file.
 */
#include "analysis/AnalysisLoop.h"
#include "analysis/LumoAudioChain.h"
#include "core/AnalysisCore.h"
#include "core/io/AudioFileDecoder.h"
#include "support/LumoAnalyzeRun.h"
#include "tests/analysis/AnalysisTestAudio.h"

#include <gtest/gtest.h>

// The core (from a file and from samples handed in), the command line and the window's
// analysis chain give the same chords and beats for the same file.
namespace
{
// The common form that each front end is reduced to; the three lists are compared separately.
struct Chords
{
    std::vector<std::string> labels;
    std::vector<double> starts;
    std::vector<double> beats;
};

Chords fromCore(const ChordAnalysis& analysis)
{
    Chords out;
    for (const auto& chord : analysis.chords)
    {
        out.labels.push_back(chord.label);
        out.starts.push_back(chord.startSeconds);
    }
    for (const auto& beat : analysis.beats)
        out.beats.push_back(beat.seconds);
    return out;
}

// What the window reads: the chain's chord result; its beats through the core's grid.
Chords fromWindowChain(const juce::File& file, ChordAnalysis& beatsOfWindow)
{
    LumoAudioChain::Ptr chain = new LumoAudioChain();
    chain->setFilename(file.getFullPathName());
    chain->setNumChannels(chain->getNumChannels());
    // The whole file is pulled in 512-frame blocks, with no progress or stop callbacks.
    EXPECT_TRUE(AnalysisLoop::pullWholeFile(*chain, chain->getTotalLength(), chain->getSampleRate(),
                                            chain->getNumChannels(), 512, nullptr, nullptr));
    Chords out;
    // Without a chord result the label list stays empty, and the comparison in the test fails on
    // it.
    if (auto* result = chain->getChordResult())
        for (int i = 0; i < result->GetNumEntries(); ++i)
        {
            out.labels.push_back(result->GetEntry(i).GetChord().GetName());
            out.starts.push_back(result->GetEntry(i).GetStartTimeInS());
        }
    // The chain's own core result is copied out through the reference parameter, so the test can
    // compare the beats on the core's grid as well as the engine's marks.
    beatsOfWindow = chain->getAnalysisSource().getCore().result();
    if (const auto* beats = chain->getAnalysisSource().getBeatResult())
        for (int i = 0; i < beats->GetNumBeatMarks(); ++i)
            out.beats.push_back(beats->GetBeatParam(i, CkaDENZResultIf::kBeatTimeSec));
    return out;
}

// The analyzer runs in the file's folder with only the file name, and any options go in before
// that name.
Chords fromCommandLine(const juce::File& file, const juce::StringArray& options = {})
{
    juce::StringArray arguments { "--format", "json" };
    arguments.addArray(options);
    arguments.add(file.getFileName());
    const auto run = LumoAnalyzeRun::runAnalyzer(file.getParentDirectory(), arguments);
    EXPECT_EQ(run.exitCode, 0) << run.err;
    const auto parsed = juce::JSON::parse(run.out);
    Chords out;
    // A missing "chords" or "beats.times" array leaves that list empty rather than failing here.
    if (auto* chords = parsed["chords"].getArray())
        for (const auto& chord : *chords)
        {
            out.labels.push_back(chord["label"].toString().toStdString());
            out.starts.push_back((double) chord["start"]);
        }
    if (auto* beats = parsed["beats"]["times"].getArray())
        for (const auto& beat : *beats)
            out.beats.push_back((double) beat);
    return out;
}

// A size mismatch ends only this helper. With a tolerance of 0 every time must be equal.
void expectSameTimes(const std::vector<double>& a, const std::vector<double>& b, double tolerance, const char* what)
{
    ASSERT_EQ(a.size(), b.size()) << what;
    for (size_t i = 0; i < a.size(); ++i)
        EXPECT_NEAR(a[i], b[i], tolerance) << what << " " << i;
}
}

class FrontEndAgreement : public ::testing::TestWithParam<const char*>
{
};

TEST_P(FrontEndAgreement, CoreCommandLineAndWindowGiveTheSameChordsAndBeats)
{
    TestAudioFiles::TemporaryDirectory folder;
    // GetParam is ".wav" or ".mp3", so the same song is checked in both formats.
    const auto file = folder.getFile(juce::String("song") + GetParam());
    ASSERT_TRUE(AnalysisTestAudio::write(file, AnalysisTestAudio::progression()));

    AudioFileDecoder decoder;
    ASSERT_TRUE(decoder.open(file.getFullPathName().toStdString())) << decoder.errorMessage();
    AnalysisCore core;
    ASSERT_TRUE(decoder.analyse(core)) << decoder.errorMessage();
    const auto viaCore = fromCore(core.result());
    ASSERT_FALSE(viaCore.beats.empty());
    // The check is on changes with containsInOrder, so extra chords between the expected ones are
    // allowed.
    EXPECT_TRUE(
        ChordLabels::containsInOrder(ChordLabels::changes(viaCore.labels),
                                     { "C:maj", "G:maj", "A:min", "F:maj", "C:maj", "G:maj", "A:min", "F:maj" }));

    // Samples the caller decoded itself, in blocks unlike the file reader's.
    const auto samples = TestAudioFiles::readWithJuce(file);
    AnalysisCore fed;
    ASSERT_TRUE(fed.prepare(decoder.sampleRate(), (int) samples.size()));
    std::vector<const float*> pointers(samples.size());
    // Blocks of 3000 frames differ from the decoder's 512, so the result must not depend on block
    // size; the last block is the remainder.
    for (size_t start = 0; start < samples[0].size(); start += 3000)
    {
        for (size_t ch = 0; ch < samples.size(); ++ch)
            pointers[ch] = samples[ch].data() + start;
        ASSERT_TRUE(fed.process(pointers.data(), (int) std::min<size_t>(3000, samples[0].size() - start)));
    }
    ASSERT_TRUE(fed.finish());
    const auto viaSamples = fromCore(fed.result());
    EXPECT_EQ(viaSamples.labels, viaCore.labels);
    expectSameTimes(viaSamples.starts, viaCore.starts, 0.0, "chord start");
    expectSameTimes(viaSamples.beats, viaCore.beats, 0.0, "beat");

    ChordAnalysis windowAnalysis;
    const auto viaWindow = fromWindowChain(file, windowAnalysis);
    EXPECT_EQ(viaWindow.labels, viaCore.labels);
    expectSameTimes(viaWindow.starts, viaCore.starts, 0.0, "chord start");
    // The window keeps the engine's marks; the core's beats are every other one of them.
    const auto marks = core.storedBeats().marks;
    ASSERT_EQ(viaWindow.beats.size(), marks.size());
    for (size_t i = 0; i < marks.size(); ++i)
        EXPECT_EQ((float) viaWindow.beats[i], marks[i][0]) << "mark " << i;
    expectSameTimes(fromCore(windowAnalysis).beats, viaCore.beats, 0.0, "beat");

    // The command line prints times with six decimals.
    const auto viaCommandLine = fromCommandLine(file);
    EXPECT_EQ(viaCommandLine.labels, viaCore.labels);
    expectSameTimes(viaCommandLine.starts, viaCore.starts, 0.5e-6, "chord start");
    expectSameTimes(viaCommandLine.beats, viaCore.beats, 0.5e-6, "beat");

    // And the other dictionary: the core's re-decoding, the command line's option.
    DecodeSettings majorMinor;
    majorMinor.extendedDictionary = false;
    ASSERT_TRUE(core.decode(majorMinor));
    const auto majorMinorCommandLine = fromCommandLine(file, { "--dictionary", "majmin" });
    // The core's result is read after the second decode, so it reflects the major/minor
    // dictionary.
    EXPECT_EQ(majorMinorCommandLine.labels, fromCore(core.result()).labels);
    expectSameTimes(majorMinorCommandLine.starts, fromCore(core.result()).starts, 0.5e-6, "chord start");
}

INSTANTIATE_TEST_SUITE_P(Files, FrontEndAgreement, ::testing::Values(".wav", ".mp3"));
