#include "core/AnalysisCore.h"
#include "tests/core/CoreTestSignals.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <string>
#include <vector>

using namespace CoreTestSignals;

namespace
{
constexpr double kRate = 22050.0;
constexpr double kBeat = 0.5; // 120 BPM
constexpr double kBar = 4 * kBeat;

// One bar: held treble notes, bass notes (each held the bar through) and melody notes, one a beat
// (0: rest), each as MIDI pitches.
struct Bar
{
    std::vector<int> treble;
    std::vector<std::pair<int, float>> bass; // pitch, level
    std::vector<int> melody;
    float melodyLevel = 0.25f;
};

// The bars one after another, with a low thump on every beat for the beat tracker.
std::vector<float> song(const std::vector<Bar>& bars)
{
    std::vector<float> out((size_t) (bars.size() * kBar * kRate) + 1, 0.0f);
    const auto samples = [](double seconds) { return (int64_t) (seconds * kRate); };
    for (size_t b = 0; b < bars.size(); ++b)
    {
        const double start = (double) b * kBar;
        for (int pitch : bars[b].treble)
            ChordTestSignals::addHarmonicTone(out, kRate, ChordTestSignals::midiToHz(pitch), samples(start),
                                              samples(kBar), 0.15f);
        for (const auto& [pitch, level] : bars[b].bass)
            ChordTestSignals::addHarmonicTone(out, kRate, ChordTestSignals::midiToHz(pitch), samples(start),
                                              samples(kBar), level, 8, 0.7);
        for (size_t beat = 0; beat < bars[b].melody.size(); ++beat)
            if (bars[b].melody[beat] > 0)
                ChordTestSignals::addHarmonicTone(out, kRate, ChordTestSignals::midiToHz(bars[b].melody[beat]),
                                                  samples(start + (double) beat * kBeat), samples(kBeat),
                                                  bars[b].melodyLevel);
    }
    const int64_t length = samples(0.12);
    for (int64_t start = 0; start < (int64_t) out.size(); start += samples(kBeat))
        for (int64_t i = 0; i < length && start + i < (int64_t) out.size(); ++i)
        {
            const double t = (double) i / kRate;
            out[(size_t) (start + i)] +=
                (float) (0.6 * std::sin(6.283185307179586 * (50.0 + 80.0 * std::exp(-30.0 * t)) * t)
                         * std::exp(-18.0 * t));
        }
    return out;
}

// The chord sounding in the middle of each bar.
std::vector<std::string> barChords(const ChordAnalysis& analysis, size_t numBars)
{
    std::vector<std::string> names;
    for (size_t b = 0; b < numBars; ++b)
    {
        const double middle = ((double) b + 0.5) * kBar;
        std::string label;
        for (const auto& chord : analysis.chords)
            if (chord.startSeconds <= middle)
                label = chord.label;
        names.push_back(label);
    }
    return names;
}

ChordAnalysis analyseWith(const std::vector<Bar>& bars, const DecodeSettings& settings)
{
    AnalysisCore core;
    AnalysisSettings configured;
    configured.decode = settings;
    core.configure(configured);
    return analyse(core, channels(song(bars), 1), kRate);
}
}

TEST(ContextDecoding, NamesTheChordsThatSoundInGeneratedBars)
{
    struct Case
    {
        const char* what;
        Bar bar;
        std::string expected;
    };
    const std::vector<Case> cases {
        { "a triad", { { 60, 64, 67 }, { { 36, 0.25f } }, {} }, "C:maj" },
        { "a triad with a loud melody B on one beat",
          { { 60, 64, 67 }, { { 36, 0.25f } }, { 0, 71, 0, 0 }, 2.5f },
          "C:maj" },
        { "a dominant seventh held through", { { 55, 59, 62, 65 }, { { 43, 0.25f } }, {} }, "G:7" },
        { "a triad over its third alone", { { 60, 64, 67 }, { { 40, 0.25f } }, {} }, "C:maj/3" },
        { "a triad over its third with the root nearly as loud",
          { { 60, 64, 67 }, { { 36, 0.19f }, { 40, 0.25f } }, {} },
          "C:maj" },
    };
    // Each case between bars of C major, so that every bar is its own chord.
    std::vector<Bar> bars { cases[0].bar };
    for (const auto& c : cases)
    {
        bars.push_back(c.bar);
        bars.push_back(cases[0].bar);
    }
    DecodeSettings settings;
    settings.withInversions = true;
    settings.context = ContextDecoding::on;
    const auto names = barChords(analyseWith(bars, settings), bars.size());
    for (size_t i = 0; i < cases.size(); ++i)
        EXPECT_EQ(names[1 + 2 * i], cases[i].expected) << cases[i].what;
}

// The default decides by the dictionary: in context with inversions (where it measured
// better), plain otherwise; on and off force it either way.
TEST(ContextDecoding, AutoDecodesInContextWithInversionsAndPlainOtherwise)
{
    // Between G7 bars: C with a Bb held under the treble (plainly C:7, in context C:maj), and
    // C over a loud E with a faint C (plainly C:maj/3 with inversions, in context C:maj).
    const Bar g { { 55, 59, 62, 65 }, { { 43, 0.25f } }, {} };
    const Bar withBFlat { { 60, 64, 67 }, { { 36, 0.25f } }, { 70, 70, 70, 70 }, 0.45f };
    const Bar overE { { 60, 64, 67 }, { { 36, 0.05f }, { 40, 0.25f } }, {} };
    AnalysisCore core;
    analyse(core, channels(song({ g, withBFlat, g, overE, g }), 1), kRate);

    const auto chordsWith = [&](bool extended, bool inversions, ContextDecoding context) {
        DecodeSettings settings;
        settings.extendedDictionary = extended;
        settings.withInversions = inversions;
        settings.context = context;
        EXPECT_TRUE(core.decode(settings)) << core.errorMessage();
        // The result names the decoding used.
        const bool used = context == ContextDecoding::on || (context == ContextDecoding::automatic && inversions);
        EXPECT_NE(core.result().settings.find(used ? "context=true" : "context=false"), std::string::npos);
        std::vector<std::pair<double, std::string>> chords;
        for (const auto& chord : core.result().chords)
            chords.emplace_back(chord.startSeconds, chord.label);
        return chords;
    };
    struct Case
    {
        const char* dictionary;
        bool extended, inversions;
        bool autoIsInContext;
    };
    const Case cases[] = { { "inversions", true, true, true },
                           { "extended", true, false, false },
                           { "majmin", false, false, false } };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.dictionary);
        const auto automatic = chordsWith(c.extended, c.inversions, ContextDecoding::automatic);
        const auto on = chordsWith(c.extended, c.inversions, ContextDecoding::on);
        const auto off = chordsWith(c.extended, c.inversions, ContextDecoding::off);
        EXPECT_EQ(automatic, c.autoIsInContext ? on : off);
        // The bars tell the two decodings apart, so the sameness above says which was used.
        if (c.extended)
        {
            EXPECT_NE(on, off);
        }
    }
}
