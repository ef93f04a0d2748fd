#include "chord_engine/KeyEstimator.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace
{
constexpr double kHopSeconds = 512.0 / 11025.0;

// A chord of a generated progression: root and chord tones as semitones above the tonic,
// the bass as semitones above the tonic, in bars of four beats.
struct ProgressionChord
{
    std::vector<int> tones;
    int bass;
    double bars = 1.0;
};

// Chroma frames as the engine stacks them (treble 12, bass 12), each summing to 1, for a
// progression transposed to tonic, at a tempo of 120 BPM (2 s a bar).
struct Chroma
{
    std::vector<float> times, stacked;
    double duration = 0.0;

    void append(const std::vector<ProgressionChord>& progression, int tonic)
    {
        for (const auto& chord : progression)
        {
            const int numFrames = (int) (chord.bars * 2.0 / kHopSeconds);
            for (int f = 0; f < numFrames; ++f)
            {
                times.push_back((float) duration);
                duration += kHopSeconds;
                float frame[24] = {};
                // The root sounds strongest, as its partials add up in a real chroma.
                for (size_t t = 0; t < chord.tones.size(); ++t)
                    frame[(tonic + chord.tones[t]) % 12] += t == 0 ? 1.5f : 1.0f;
                frame[12 + (tonic + chord.bass) % 12] = 1.0f;
                float trebleSum = 0.0f;
                for (int i = 0; i < 12; ++i)
                    trebleSum += frame[i];
                for (int i = 0; i < 12; ++i)
                    frame[i] /= trebleSum;
                stacked.insert(stacked.end(), frame, frame + 24);
            }
        }
    }
};

ProgressionChord major(int root, double bars = 1.0)
{
    return { { root, root + 4, root + 7 }, root, bars };
}
ProgressionChord minor(int root, double bars = 1.0)
{
    return { { root, root + 3, root + 7 }, root, bars };
}
ProgressionChord dominantSeventh(int root, double bars = 1.0)
{
    return { { root, root + 4, root + 7, root + 10 }, root, bars };
}

// Cadential progressions in each mode; minor uses the major V of the harmonic minor,
// and both contain the chords their relative key shares, so the cadence decides.
const std::vector<ProgressionChord> kMajorSong { major(0), minor(9), minor(2), dominantSeventh(7), major(0),   major(5),
                                                 minor(4), minor(9), major(5), dominantSeventh(7), major(0, 2) };
const std::vector<ProgressionChord> kMinorSong { minor(0), major(8),           major(3),   dominantSeventh(7),
                                                 minor(0), minor(5),           major(10),  major(3),
                                                 minor(5), dominantSeventh(7), minor(0, 2) };

std::string keyText(int tonic, bool isMinor)
{
    static const char* const names[] = { "C", "C#", "D", "D#", "E", "F", "F#", "G", "G#", "A", "A#", "B" };
    return tonic < 0 ? "none" : std::string(names[tonic]) + (isMinor ? ":min" : ":maj");
}

std::string keyText(const KeyEstimator::Key& key)
{
    return keyText(key.tonic, key.minor);
}

Chroma repeated(const std::vector<ProgressionChord>& progression, int tonic, int times)
{
    Chroma chroma;
    for (int i = 0; i < times; ++i)
        chroma.append(progression, tonic);
    return chroma;
}
}

TEST(KeyEstimator, FindsTheTonicAndModeOfAProgressionInEveryKey)
{
    for (int tonic = 0; tonic < 12; ++tonic)
    {
        for (bool isMinor : { false, true })
        {
            const auto chroma = repeated(isMinor ? kMinorSong : kMajorSong, tonic, 3);
            const auto estimate = KeyEstimator::estimate(chroma.times, chroma.stacked, chroma.duration);
            EXPECT_EQ(keyText(estimate.global), keyText(tonic, isMinor));
            // The relative key shares every triad but the dominant: the cadence must win.
            ASSERT_EQ(estimate.segments.size(), 1u) << keyText(tonic, isMinor);
            EXPECT_EQ(keyText(estimate.segments[0].key), keyText(tonic, isMinor));
            EXPECT_GT(estimate.global.confidence, 0.5f) << keyText(tonic, isMinor);
            EXPECT_DOUBLE_EQ(estimate.segments[0].startSeconds, 0.0);
            EXPECT_DOUBLE_EQ(estimate.segments[0].endSeconds, chroma.duration);
        }
    }
}

TEST(KeyEstimator, EveryProfileTellsRelativeAndParallelKeysApart)
{
    // C major, its relative A minor and its parallel C minor, each by its own cadence.
    struct Case
    {
        const std::vector<ProgressionChord>* song;
        int tonic;
        bool isMinor;
    };
    for (auto profile : { KeyEstimator::Profile::krumhanslKessler, KeyEstimator::Profile::temperley })
    {
        KeyEstimator::Settings settings;
        settings.profile = profile;
        for (const auto& c :
             { Case { &kMajorSong, 0, false }, Case { &kMinorSong, 9, true }, Case { &kMinorSong, 0, true } })
        {
            const auto chroma = repeated(*c.song, c.tonic, 2);
            const auto estimate = KeyEstimator::estimate(chroma.times, chroma.stacked, chroma.duration, settings);
            EXPECT_EQ(keyText(estimate.global), keyText(c.tonic, c.isMinor)) << (int) profile;
        }
    }
}

TEST(KeyEstimator, AModulationGivesTwoSegmentsSplitNearTheChange)
{
    // 22 bars in the first key, 22 in the second, at 2 s a bar.
    struct Case
    {
        int fromTonic;
        bool fromMinor;
        int toTonic;
        bool toMinor;
    };
    for (const auto& c : { Case { 0, false, 7, false }, Case { 0, false, 4, false }, Case { 0, false, 2, false },
                           Case { 9, true, 4, true }, Case { 5, false, 8, false } })
    {
        Chroma chroma;
        chroma.append(c.fromMinor ? kMinorSong : kMajorSong, c.fromTonic);
        chroma.append(c.fromMinor ? kMinorSong : kMajorSong, c.fromTonic);
        const double change = chroma.duration;
        chroma.append(c.toMinor ? kMinorSong : kMajorSong, c.toTonic);
        chroma.append(c.toMinor ? kMinorSong : kMajorSong, c.toTonic);
        const auto estimate = KeyEstimator::estimate(chroma.times, chroma.stacked, chroma.duration);
        const std::string name = keyText(c.fromTonic, c.fromMinor) + " to " + keyText(c.toTonic, c.toMinor);
        ASSERT_EQ(estimate.segments.size(), 2u) << name;
        EXPECT_EQ(keyText(estimate.segments[0].key), keyText(c.fromTonic, c.fromMinor)) << name;
        EXPECT_EQ(keyText(estimate.segments[1].key), keyText(c.toTonic, c.toMinor)) << name;
        // Within two bars of 2 s.
        EXPECT_NEAR(estimate.segments[1].startSeconds, change, 4.0) << name;
        EXPECT_DOUBLE_EQ(estimate.segments[0].endSeconds, estimate.segments[1].startSeconds);
        EXPECT_DOUBLE_EQ(estimate.segments[1].endSeconds, chroma.duration);
    }
}

TEST(KeyEstimator, BorrowedChordsDoNotMoveTheKey)
{
    // bVII and iv in major, the major IV of the dorian in minor: colour, not a new key.
    const std::vector<ProgressionChord> majorWithBorrowed { major(0), major(10), major(5),           major(0),
                                                            minor(5), major(0),  dominantSeventh(7), major(0, 2) };
    const std::vector<ProgressionChord> minorWithBorrowed { minor(9),           major(2),           minor(9),
                                                            dominantSeventh(4), minor(9),           major(5),
                                                            major(7),           dominantSeventh(4), minor(9, 2) };
    auto chroma = repeated(majorWithBorrowed, 2, 4);
    auto estimate = KeyEstimator::estimate(chroma.times, chroma.stacked, chroma.duration);
    EXPECT_EQ(keyText(estimate.global), "D:maj");
    EXPECT_EQ(estimate.segments.size(), 1u);

    chroma = repeated(minorWithBorrowed, 0, 4);
    estimate = KeyEstimator::estimate(chroma.times, chroma.stacked, chroma.duration);
    EXPECT_EQ(keyText(estimate.global), "A:min");
    EXPECT_EQ(estimate.segments.size(), 1u);
}

TEST(KeyEstimator, SilenceHasNoKey)
{
    std::vector<float> times { 0.0f, 0.05f, 0.1f };
    std::vector<float> stacked(3 * 24, 0.0f);
    const auto estimate = KeyEstimator::estimate(times, stacked, 0.15);
    EXPECT_EQ(estimate.global.tonic, -1);
    EXPECT_TRUE(estimate.segments.empty());
    EXPECT_EQ(KeyEstimator::estimate({}, {}, 0.0).global.tonic, -1);
}
