/*
 * Tests that the Vamp plugin, fed audio as a host feeds it, reports the same chords, key, beats,
 * tempo, chroma and tuning as the analysis core run directly with matching settings. run plays a
 * shared stereo progression through initialise, process and getRemainingFeatures. coreResult
 * computes the reference, and expectSameChordsAndBeats compares the two output by output. Further
 * tests cover how parameters map to settings and are clamped, host timestamp offsets, reset,
 * refused setups, and whether the description files name every parameter and output.
 */
#include "vamp/AnalysisPlugin.h"
#include "core/AnalysisSettings.h"
#include "tests/core/CoreTestSignals.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <fstream>
#include <iterator>
#include <set>
#include <sstream>
#include <string>
#include <vector>

using namespace CoreTestSignals;

namespace
{
// The sample rate of the shared test audio and of most plugins made here.
constexpr double kRate = 22050.0;

const std::vector<std::vector<float>>& stereo()
{
    // Built on first use and shared by every test: the core's test progression at kRate, made into
    // two channels.
    static const auto audio = channels(progression(kRate), 2);
    return audio;
}

double at(const Vamp::RealTime& t)
{
    // Vamp::RealTime as seconds: sec 12 and nsec 500000000 give 12.5.
    return t.sec + t.nsec * 1e-9;
}

// Runs the plugin as a host does: blocks of blockSize frames every stepSize frames, the last
// ones padded with zeros, timestamps from `start` seconds on.
Vamp::Plugin::FeatureSet run(AnalysisPlugin& plugin, const std::vector<std::vector<float>>& audio, size_t blockSize,
                             size_t stepSize, double start = 0.0)
{
    // Vamp's initialise takes channels, step size, block size in that order; a refusal is reported
    // with the plugin's message, and the loop runs anyway.
    EXPECT_TRUE(plugin.initialise(audio.size(), stepSize, blockSize)) << plugin.errorMessage();
    const size_t length = audio[0].size();
    // One buffer per channel is reused for every block; the pointers are taken once and stay valid
    // because these vectors are never resized.
    std::vector<std::vector<float>> block(audio.size(), std::vector<float>(blockSize));
    std::vector<const float*> pointers;
    for (const auto& channel : block)
        pointers.push_back(channel.data());
    // Each step starts a new block, so a step shorter than the block gives overlapping blocks:
    // block 2048 with step 700 covers frames 0–2047, 700–2747, 1400–3447, and so on.
    for (size_t offset = 0; offset < length; offset += stepSize)
    {
        for (size_t ch = 0; ch < audio.size(); ++ch)
            for (size_t i = 0; i < blockSize; ++i)
                block[ch][i] = offset + i < length ? audio[ch][offset + i] : 0.0f;
        const auto features =
            plugin.process(pointers.data(), Vamp::RealTime::fromSeconds(start + (double) offset / kRate));
        // The plugin must give nothing per block; every feature comes from getRemainingFeatures at
        // the end.
        EXPECT_TRUE(features.empty());
    }
    return plugin.getRemainingFeatures();
}

ChordAnalysis coreResult(bool beats, const DecodeSettings& settings,
                         AnalysisCore::BeatEngineVersion version = AnalysisSettings().beatEngine)
{
    // The reference run: a core configured with the same AnalysisSettings fields the plugin's
    // parameters are expected to set.
    AnalysisCore core;
    AnalysisSettings made;
    made.beats = beats;
    made.beatEngine = version;
    made.decode = settings;
    core.configure(made);
    return analyse(core, stereo(), kRate);
}

// The plugin's chords and beats against the core's: labels, starts, positions in the bar.
void expectSameChordsAndBeats(const Vamp::Plugin::FeatureSet& features, const ChordAnalysis& expected,
                              double start = 0.0)
{
    // A missing chord output is taken as an empty list, so it fails the size check below instead
    // of throwing from at().
    const auto chords =
        features.count(AnalysisPlugin::kChords) ? features.at(AnalysisPlugin::kChords) : Vamp::Plugin::FeatureList();
    ASSERT_EQ(chords.size(), expected.chords.size());
    for (size_t i = 0; i < chords.size(); ++i)
    {
        EXPECT_EQ(chords[i].label, expected.chords[i].label) << "chord " << i;
        EXPECT_NEAR(at(chords[i].timestamp), start + expected.chords[i].startSeconds, 1e-8) << "chord " << i;
        // The last chord's duration is not compared here; the block-size test checks where the
        // last chord ends against the audio's length.
        if (i + 1 < chords.size())
        {
            EXPECT_NEAR(at(chords[i].duration), expected.chords[i].endSeconds - expected.chords[i].startSeconds, 1e-8);
        }
    }
    const auto& probabilities = features.at(AnalysisPlugin::kChordProbability);
    ASSERT_EQ(probabilities.size(), expected.chords.size());
    for (size_t i = 0; i < probabilities.size(); ++i)
    {
        ASSERT_EQ(probabilities[i].values.size(), 1u);
        // Exact equality: the plugin must report the core's probability without rounding it.
        EXPECT_EQ(probabilities[i].values[0], expected.chords[i].probability);
        EXPECT_EQ(probabilities[i].label, expected.chords[i].label);
    }
    const auto& names = features.at(AnalysisPlugin::kChordNames);
    const auto& numerals = features.at(AnalysisPlugin::kNumerals);
    ASSERT_EQ(names.size(), expected.chords.size());
    ASSERT_EQ(numerals.size(), expected.chords.size());
    for (size_t i = 0; i < names.size(); ++i)
    {
        EXPECT_EQ(names[i].label, expected.chords[i].name) << "chord " << i;
        EXPECT_EQ(numerals[i].label, expected.chords[i].numeral) << "chord " << i;
        EXPECT_NEAR(at(names[i].timestamp), start + expected.chords[i].startSeconds, 1e-8) << "chord " << i;
    }
    // The key over the whole audio, and one feature per stretch in one key.
    const auto& key = features.at(AnalysisPlugin::kKey);
    ASSERT_EQ(key.size(), 1u);
    EXPECT_EQ(key[0].label, expected.key.name);
    EXPECT_FALSE(expected.key.name.empty());
    EXPECT_EQ(key[0].values.at(0), expected.key.confidence);
    const auto& keyChanges = features.at(AnalysisPlugin::kKeyChanges);
    ASSERT_EQ(keyChanges.size(), expected.keys.size());
    for (size_t i = 0; i < keyChanges.size(); ++i)
    {
        EXPECT_EQ(keyChanges[i].label, expected.keys[i].name);
        EXPECT_NEAR(at(keyChanges[i].timestamp), start + expected.keys[i].startSeconds, 1e-8);
    }

    const auto beats =
        features.count(AnalysisPlugin::kBeats) ? features.at(AnalysisPlugin::kBeats) : Vamp::Plugin::FeatureList();
    // Without a beat grid the plugin must give no beats at all, whatever the core's beat list
    // holds.
    ASSERT_EQ(beats.size(), expected.hasBeatGrid ? expected.beats.size() : 0u);
    size_t numDownbeats = 0;
    for (size_t i = 0; i < beats.size(); ++i)
    {
        EXPECT_NEAR(at(beats[i].timestamp), start + expected.beats[i].seconds, 1e-8) << "beat " << i;
        EXPECT_EQ(beats[i].label, std::to_string(expected.beats[i].positionInBar)) << "beat " << i;
        // Each beat at position 1 is a downbeat; the bars output must hold one feature per
        // downbeat, labelled 1, 2, 3 and so on.
        numDownbeats += expected.beats[i].positionInBar == 1;
    }
    const auto bars =
        features.count(AnalysisPlugin::kBars) ? features.at(AnalysisPlugin::kBars) : Vamp::Plugin::FeatureList();
    ASSERT_EQ(bars.size(), numDownbeats);
    for (size_t i = 0; i < bars.size(); ++i)
        EXPECT_EQ(bars[i].label, std::to_string(i + 1));
    // The tempo output exists only when there is a beat grid.
    EXPECT_EQ(features.count(AnalysisPlugin::kTempo), expected.hasBeatGrid ? 1u : 0u);
    if (expected.hasBeatGrid)
    {
        EXPECT_EQ(features.at(AnalysisPlugin::kTempo).at(0).values.at(0), expected.tempoBpm);
        // The tempo curve: one value a beat, at the beat.
        const auto& local = features.at(AnalysisPlugin::kLocalTempo);
        ASSERT_EQ(local.size(), beats.size());
        for (size_t i = 0; i < local.size(); ++i)
        {
            // Each local tempo sits exactly on its beat's timestamp.
            EXPECT_EQ(local[i].timestamp, beats[i].timestamp) << "beat " << i;
            EXPECT_EQ(local[i].values.at(0), expected.beats[i].tempoBpm) << "beat " << i;
        }
    }
}
}

TEST(AnalysisPlugin, EveryBlockAndStepSizeGivesTheCoresChordsAndBeats)
{
    const auto expected = coreResult(true, DecodeSettings());
    ASSERT_TRUE(expected.hasBeatGrid);
    // Checks the reference itself: if the core stopped finding the progression's chords, matching
    // it would prove little.
    ASSERT_TRUE(containsInOrder(changes(expected), expectedChanges()));

    struct Case
    {
        size_t block, step;
    };
    // The preferred size, one frame, odd sizes on both sides of the engine's block, one beyond
    // the engine's largest block, and overlapping blocks of which only the new part counts.
    for (const auto& c :
         std::vector<Case> { { 512, 512 }, { 1, 1 }, { 999, 999 }, { 4097, 4097 }, { 20000, 20000 }, { 2048, 700 } })
    {
        // Names the block and step sizes in any failure inside this case.
        SCOPED_TRACE("block " + std::to_string(c.block) + ", step " + std::to_string(c.step));
        AnalysisPlugin plugin((float) kRate);
        const auto features = run(plugin, stereo(), c.block, c.step);
        expectSameChordsAndBeats(features, expected);
        // The host's padding is not taken for audio (nor the signal's one silent last sample).
        const auto& last = features.at(AnalysisPlugin::kChords).back();
        // The last chord must end at the audio's length within 1.5 samples (1.5 / 22050 ≈ 68 µs),
        // so the zeros padding the last block do not lengthen it.
        EXPECT_NEAR(at(last.timestamp) + at(last.duration), expected.durationSeconds, 1.5 / kRate);
    }
}

TEST(AnalysisPlugin, ParametersDecodeAsTheCoreWithTheSameSettings)
{
    struct Case
    {
        std::string name;
        std::vector<std::pair<std::string, float>> parameters;
        bool beats;
        DecodeSettings settings;
        // Cases that set no beat engine expect v5, so the plugin's default engine must be v5.
        AnalysisCore::BeatEngineVersion version = AnalysisCore::BeatEngineVersion::v5;
    };
    DecodeSettings majmin;
    majmin.extendedDictionary = false;
    DecodeSettings inversions;
    inversions.withInversions = true;
    DecodeSettings inAMinor;
    inAMinor.keyRootPitchClass = 9;
    inAMinor.keyIsMinor = true;
    inAMinor.keyWeight = 0.8f;
    DecodeSettings estimatedKey;
    estimatedKey.autoKey = true;
    DecodeSettings inContext;
    inContext.context = ContextDecoding::on;
    DecodeSettings plainInversions = inversions;
    plainInversions.context = ContextDecoding::off;
    DecodeSettings heavyBass;
    heavyBass.bassWeight = 0.9f;
    const auto keys = AnalysisPlugin::keyNames();
    // The "key" parameter is an index into keyNames: 0 is "none", 1 "C:maj", 13 "C:min" and 25
    // "auto", as checked at the end. A:min's index is found by searching the list.
    const float aMinor = (float) (std::find(keys.begin(), keys.end(), "A:min") - keys.begin());

    std::set<std::string> settingsLabels;
    size_t numCases = 0;
    for (const auto& c : std::vector<Case> {
             { "the defaults", {}, true, DecodeSettings() },
             { "major and minor triads", { { "dictionary", 0.0f } }, true, majmin },
             { "extended with inversions", { { "dictionary", 2.0f } }, true, inversions },
             { "a key", { { "key", aMinor }, { "keyweight", 0.8f } }, true, inAMinor },
             { "the estimated key", { { "key", 25.0f } }, true, estimatedKey },
             { "in context", { { "context", 1.0f } }, true, inContext },
             { "inversions, plain", { { "dictionary", 2.0f }, { "context", 0.0f } }, true, plainInversions },
             { "bass weight", { { "bassweight", 0.9f } }, true, heavyBass },
             { "no beat tracking", { { "beatsync", 0.0f } }, false, DecodeSettings() },
             { "the earlier beat tracker",
               { { "beatengine", 0.0f } },
               true,
               DecodeSettings(),
               AnalysisCore::BeatEngineVersion::v3 },
             { "the steady-song beat tracker",
               { { "beatengine", 1.0f } },
               true,
               DecodeSettings(),
               AnalysisCore::BeatEngineVersion::v4 },
         })
    {
        SCOPED_TRACE(c.name);
        AnalysisPlugin plugin((float) kRate);
        for (const auto& [identifier, value] : c.parameters)
        {
            plugin.setParameter(identifier, value);
            // Each value set must read back unchanged, so the values used here lie in range and
            // are whole where the parameter is quantized.
            EXPECT_EQ(plugin.getParameter(identifier), value) << identifier;
        }
        const auto expected = coreResult(c.beats, c.settings, c.version);
        // Blocks and steps of 1000 frames, a size that is not a power of two.
        const auto features = run(plugin, stereo(), 1000, 1000);
        expectSameChordsAndBeats(features, expected);

        // One feature names what made the result: the settings in their one vocabulary
        // and the engines' versions, the beat engine's of its variant.
        AnalysisSettings made;
        made.beats = c.beats;
        made.beatEngine = c.version;
        made.decode = c.settings;
        const auto& settings = features.at(AnalysisPlugin::kSettings);
        ASSERT_EQ(settings.size(), 1u);
        // The label is the settings' own print form followed by the chord engine version and the
        // version of the beat engine variant in use.
        EXPECT_EQ(settings[0].label, made.print() + " chord_engine_version=" + AnalysisCore::chordEngineVersion()
                                         + " beat_engine_version=" + AnalysisCore::beatEngineVersion(c.version));
        settingsLabels.insert(settings[0].label);
        ++numCases;
    }
    // A set holds each label once, so two cases with the same label would mean different settings
    // that print alike.
    EXPECT_EQ(settingsLabels.size(), numCases) << "every case's settings differ";
    EXPECT_EQ(AnalysisPlugin::keyNames().size(), 26u);
    EXPECT_EQ(keys[0], "none");
    EXPECT_EQ(keys[1], "C:maj");
    EXPECT_EQ(keys[13], "C:min");
    EXPECT_EQ(keys[25], "auto");
}

TEST(AnalysisPlugin, ParameterValuesOutsideTheirRangeAreHeldInIt)
{
    AnalysisPlugin plugin((float) kRate);
    const auto descriptors = plugin.getParameterDescriptors();
    ASSERT_EQ(descriptors.size(), 7u);
    for (const auto& d : descriptors)
    {
        SCOPED_TRACE(d.identifier);
        EXPECT_EQ(plugin.getParameter(d.identifier), d.defaultValue);
        // A value above the maximum, one below the minimum, and NaN must each be held in range.
        // Quantized parameters must land on a whole number. Comparisons with NaN fail, so NaN must
        // be replaced by a number.
        for (float value : { d.maxValue + 7.0f, d.minValue - 3.0f, NAN })
        {
            plugin.setParameter(d.identifier, value);
            const float held = plugin.getParameter(d.identifier);
            EXPECT_GE(held, d.minValue);
            EXPECT_LE(held, d.maxValue);
            if (d.isQuantized)
            {
                EXPECT_EQ(held, std::round(held));
            }
        }
    }
}

TEST(AnalysisPlugin, FeaturesStartWhereTheHostsTimestampsStart)
{
    AnalysisPlugin plugin((float) kRate);
    // Blocks of 4096 frames with timestamps from 12.5 s: every time in the output must be the
    // core's time plus 12.5 s.
    const auto features = run(plugin, stereo(), 4096, 4096, 12.5);
    expectSameChordsAndBeats(features, coreResult(true, DecodeSettings()), 12.5);
    EXPECT_NEAR(at(features.at(AnalysisPlugin::kTuning).at(0).timestamp), 12.5, 1e-9);
    EXPECT_NEAR(at(features.at(AnalysisPlugin::kTrebleChroma).at(0).timestamp), 12.5, 1e-9);
}

TEST(AnalysisPlugin, ChromaTuningAndTempoOutputsMatchTheirDescriptions)
{
    AnalysisPlugin plugin((float) kRate);
    const auto outputs = plugin.getOutputDescriptors();
    ASSERT_EQ(outputs.size(), (size_t) AnalysisPlugin::kNumOutputs);
    const auto features = run(plugin, stereo(), 512, 512);

    AnalysisCore core;
    analyse(core, stereo(), kRate);
    ChromaFrames expected;
    ASSERT_TRUE(core.chroma(expected));
    for (int output : { AnalysisPlugin::kTrebleChroma, AnalysisPlugin::kBassChroma })
    {
        const auto& d = outputs[(size_t) output];
        EXPECT_EQ(d.binCount, 12u);
        EXPECT_EQ(d.binNames.size(), 12u);
        // For fixed-rate outputs sampleRate is frames per second, so its inverse must equal the
        // core's hop between chroma frames.
        EXPECT_NEAR(1.0 / d.sampleRate, expected.hopSeconds, 1e-9);
        const auto& frames = features.at(output);
        ASSERT_EQ(frames.size(), expected.size());
        for (size_t i = 0; i < frames.size(); ++i)
        {
            const auto& values = output == AnalysisPlugin::kTrebleChroma ? expected.treble[i] : expected.bass[i];
            // Each frame's twelve values must equal the core's exactly after conversion to float.
            ASSERT_EQ(frames[i].values, std::vector<float>(values.begin(), values.end())) << "frame " << i;
            // Hosts place fixed-rate features on multiples of the output's period.
            EXPECT_NEAR(at(frames[i].timestamp) * d.sampleRate, (double) i, 1e-3) << "frame " << i;
        }
    }

    const auto& tuning = features.at(AnalysisPlugin::kTuning);
    ASSERT_EQ(tuning.size(), 1u);
    EXPECT_EQ(tuning[0].values.at(0), core.result().tuningFrequencyHz);
    EXPECT_EQ(outputs[AnalysisPlugin::kTuning].unit, "Hz");
    const auto& tempo = features.at(AnalysisPlugin::kTempo);
    ASSERT_EQ(tempo.size(), 1u);
    // The progression's tempo is expected near 120 bpm, within 3 bpm.
    EXPECT_NEAR(tempo[0].values.at(0), 120.0f, 3.0f);
    EXPECT_EQ(outputs[AnalysisPlugin::kTempo].unit, "bpm");
}

TEST(AnalysisPlugin, ResetStartsAFreshAnalysis)
{
    AnalysisPlugin plugin((float) kRate);
    const auto first = run(plugin, stereo(), 512, 512);
    // No new initialise follows the reset, so the plugin must keep its setup while dropping all
    // analysed audio.
    plugin.reset();
    // A short silence after the reset: nothing of the first audio may remain.
    const std::vector<std::vector<float>> silence(2, std::vector<float>((size_t) kRate, 0.0f));
    std::vector<const float*> pointers { silence[0].data(), silence[1].data() };
    // Only whole 512-frame blocks are played: 22050 frames give 43 blocks, and the last 34 frames
    // are never sent.
    for (size_t offset = 0; offset + 512 <= silence[0].size(); offset += 512)
    {
        // Each block points into the silence at its offset, so no copy is needed.
        const float* block[2] = { pointers[0] + offset, pointers[1] + offset };
        plugin.process(block, Vamp::RealTime::fromSeconds((double) offset / kRate));
    }
    const auto second = plugin.getRemainingFeatures();
    ASSERT_FALSE(first.at(AnalysisPlugin::kChords).empty());
    for (const auto& chord :
         second.count(AnalysisPlugin::kChords) ? second.at(AnalysisPlugin::kChords) : Vamp::Plugin::FeatureList())
        EXPECT_EQ(chord.label, "N");
    // Fewer chroma frames than after the first run shows that the first run's frames were
    // discarded.
    EXPECT_LT(second.at(AnalysisPlugin::kTrebleChroma).size(), first.at(AnalysisPlugin::kTrebleChroma).size());
}

TEST(AnalysisPlugin, UnusableSetupsAreRefusedWithTheReason)
{
    struct Case
    {
        float rate;
        size_t channels, step, block;
        std::string reason;
    };
    // Zero or 65 channels, a step larger than the block, a step of zero, and a 500 Hz rate must
    // each be refused.
    for (const auto& c : std::vector<Case> { { 22050.0f, 0, 512, 512, "channels" },
                                             { 22050.0f, 65, 512, 512, "channels" },
                                             { 22050.0f, 2, 1024, 512, "larger than block size" },
                                             { 22050.0f, 2, 0, 512, "not usable" },
                                             { 500.0f, 1, 512, 512, "not supported" } })
    {
        AnalysisPlugin plugin(c.rate);
        EXPECT_FALSE(plugin.initialise(c.channels, c.step, c.block));
        // The reason only has to appear somewhere in the message.
        EXPECT_NE(plugin.errorMessage().find(c.reason), std::string::npos) << plugin.errorMessage();
        // Nothing runs after a refusal.
        const float* none[1] = { nullptr };
        // After a refused initialise, process with a null channel pointer must return nothing, so
        // it must not read the audio.
        EXPECT_TRUE(plugin.process(none, Vamp::RealTime::zeroTime).empty());
        EXPECT_TRUE(plugin.getRemainingFeatures().empty());
    }
}

TEST(AnalysisPlugin, TheDescriptionFilesNameWhatThePluginOffers)
{
    std::ifstream file(LUMO_VAMP_N3_PATH);
    ASSERT_TRUE(file) << LUMO_VAMP_N3_PATH;
    const std::string n3((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
    const auto quoted = [](const std::string& text) { return "\"" + text + "\""; };

    AnalysisPlugin plugin(44100.0f);
    for (const auto& d : plugin.getParameterDescriptors())
    {
        // The .n3 text is searched literally, so the spacing here must match the file exactly.
        EXPECT_NE(n3.find("vamp:identifier     " + quoted(d.identifier)), std::string::npos) << d.identifier;
        std::string values;
        for (const auto& name : d.valueNames)
            values += " " + quoted(name);
        if (! values.empty())
        {
            EXPECT_NE(n3.find("vamp:value_names     (" + values + ")"), std::string::npos)
                << d.identifier << ":" << values;
        }
        std::ostringstream range;
        // The maximum is printed in ostream's default format, e.g. 25 for 25.0f, and must appear
        // in that form.
        range << "vamp:max_value       " << d.maxValue << " ;";
        EXPECT_NE(n3.find(range.str()), std::string::npos) << d.identifier;
    }
    for (const auto& d : plugin.getOutputDescriptors())
        EXPECT_NE(n3.find("plugbase:" + plugin.getIdentifier() + "_output_" + d.identifier + " a"), std::string::npos)
            << d.identifier;

    std::ifstream cat(LUMO_VAMP_CAT_PATH);
    std::string line;
    ASSERT_TRUE(std::getline(cat, line));
    // rfind from position 0 tests for a prefix: the category file's first line must begin with
    // vamp:lumo-vamp:<identifier>::.
    EXPECT_EQ(line.rfind("vamp:lumo-vamp:" + plugin.getIdentifier() + "::", 0), 0u) << line;
}
