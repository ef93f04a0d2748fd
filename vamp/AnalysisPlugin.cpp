/*
 * Wraps the analysis core as a Vamp plugin. It describes the parameters and outputs, maps host
 * parameter values onto AnalysisSettings, streams the audio into the core while the host runs and
 * returns every feature only at the end. initialise() checks the channel count and the block and
 * step sizes, sizes the zero and tail buffers, then calls start(), which configures and prepares
 * the core; reset() calls start() again. process() feeds only each step's new frames and holds
 * back trailing zeros. getRemainingFeatures() feeds the last block's tail, finishes the core,
 * turns its result into features and releases the engines.
 */
#include "vamp/AnalysisPlugin.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdio>
#include <iostream>

namespace
{
// Beyond this hosts mix down; the engines themselves mix every channel to mono.
constexpr size_t kMaxChannels = 64;
// Silence is fed in pieces of at most this many frames.
constexpr size_t kZeroChunk = 4096;

// The chroma bins, as the chroma outputs have always named them.
const char* const kBinNames[12] = { "C", "C#", "D", "Eb", "E", "F", "F#", "G", "Ab", "A", "Bb", "B" };

// Non-finite times become zero, so a NaN or infinite time in the result cannot reach a timestamp.
Vamp::RealTime seconds(double s)
{
    return Vamp::RealTime::fromSeconds(std::isfinite(s) ? s : 0.0);
}

// snprintf truncates anything longer than 63 characters. For example, formatted("%.1f bpm",
// 120.04) gives "120.0 bpm".
std::string formatted(const char* format, double value)
{
    char text[64];
    std::snprintf(text, sizeof text, format, value);
    return text;
}

// Where name stands in a choice parameter's values (0 when it is not there).
int indexIn(const std::vector<std::string>& names, const std::string& name)
{
    // Only the first match counts.
    const auto found = std::find(names.begin(), names.end(), name);
    return found == names.end() ? 0 : (int) (found - names.begin());
}

// Variable-rate outputs carry a timestamp on every feature. A binCount of 0 gives label-only
// features; 1 gives one value per feature.
Vamp::Plugin::OutputDescriptor eventOutput(const std::string& identifier, const std::string& name,
                                           const std::string& description, size_t binCount, bool hasDuration)
{
    Vamp::Plugin::OutputDescriptor d;
    d.identifier = identifier;
    d.name = name;
    d.description = description;
    d.hasFixedBinCount = true;
    d.binCount = binCount;
    d.sampleType = Vamp::Plugin::OutputDescriptor::VariableSampleRate;
    d.hasDuration = hasDuration;
    return d;
}

// Fixed-rate, 12 bins named after kBinNames with values between 0 and 1. The rate works out to
// 11025 / 512 ≈ 21.53 frames a second.
Vamp::Plugin::OutputDescriptor chromaOutput(const std::string& identifier, const std::string& name,
                                            const std::string& description)
{
    Vamp::Plugin::OutputDescriptor d;
    d.identifier = identifier;
    d.name = name;
    d.description = description;
    d.hasFixedBinCount = true;
    d.binCount = 12;
    d.binNames.assign(std::begin(kBinNames), std::end(kBinNames));
    d.hasKnownExtents = true;
    d.minValue = 0.0f;
    d.maxValue = 1.0f;
    d.sampleType = Vamp::Plugin::OutputDescriptor::FixedSampleRate;
    // The chord engine's frames: 512 samples at 11025 Hz.
    d.sampleRate = 11025.0f / 512.0f;
    return d;
}

// Returns an unquantised descriptor; choice() and the beatsync switch add quantisation on top of
// it.
Vamp::Plugin::ParameterDescriptor parameter(const std::string& identifier, const std::string& name,
                                            const std::string& description, float minValue, float maxValue,
                                            float defaultValue)
{
    Vamp::Plugin::ParameterDescriptor d;
    d.identifier = identifier;
    d.name = name;
    d.description = description;
    d.minValue = minValue;
    d.maxValue = maxValue;
    d.defaultValue = defaultValue;
    return d;
}

Vamp::Plugin::ParameterDescriptor choice(const std::string& identifier, const std::string& name,
                                         const std::string& description, const std::vector<std::string>& values,
                                         int defaultIndex)
{
    // A choice's range runs 0..count-1 in steps of 1. For example, the three context values give
    // 0..2, and valueNames lets the host show "off", "on" and "auto" instead of the numbers.
    auto d = parameter(identifier, name, description, 0.0f, (float) values.size() - 1.0f, (float) defaultIndex);
    d.isQuantized = true;
    d.quantizeStep = 1.0f;
    d.valueNames = values;
    return d;
}

// A quantised value from a host, which may send anything: nearest index within 0..count-1.
int indexOf(float value, size_t count)
{
    // A NaN or infinite value, or an empty list, gives index 0.
    if (! std::isfinite(value) || count == 0)
        return 0;
    // lround rounds halves away from zero. With count 3, the value 1.5 gives 2, -0.7 gives -1 and
    // is clamped to 0, and 7.2 is clamped to 2.
    return (int) std::clamp(std::lround(value), 0L, (long) count - 1);
}

// Off and on first, where the parameter's 0 and 1 stood when it was a switch.
std::vector<std::string> contextValues()
{
    return { "off", "on", "auto" };
}

float weight(float value, float fallback)
{
    // A non-finite value keeps the fallback, which is the current setting. Anything else is
    // clamped, so 1.3 becomes 1.0 and -0.2 becomes 0.0.
    return std::isfinite(value) ? std::clamp(value, 0.0f, 1.0f) : fallback;
}
}

AnalysisPlugin::AnalysisPlugin(float inputSampleRate) : Vamp::Plugin(inputSampleRate) {}

std::string AnalysisPlugin::getIdentifier() const
{
    return "analysis";
}

std::string AnalysisPlugin::getName() const
{
    return "Lumo Chords and Beats";
}

std::string AnalysisPlugin::getDescription() const
{
    return "Chords with their probabilities, beats counted in the bar, bars, tempo, tuning and the treble and "
           "bass chroma, from one pass of a chord recogniser and a beat tracker over the whole audio";
}

std::string AnalysisPlugin::getMaker() const
{
    return "SDK Demo";
}

int AnalysisPlugin::getPluginVersion() const
{
    return 1;
}

std::string AnalysisPlugin::getCopyright() const
{
    return "GPL v3";
}

// Block and step both equal the engine block size, so with the preferred sizes blocks never
// overlap and the tail stays empty.
size_t AnalysisPlugin::getPreferredBlockSize() const
{
    return AnalysisCore::kEngineBlockSize;
}

size_t AnalysisPlugin::getPreferredStepSize() const
{
    return AnalysisCore::kEngineBlockSize;
}

size_t AnalysisPlugin::getMaxChannelCount() const
{
    return kMaxChannels;
}

std::vector<std::string> AnalysisPlugin::beatEngineNames()
{
    return AnalysisSettings::beatEngineNames();
}

std::vector<std::string> AnalysisPlugin::keyNames()
{
    // Builds 26 names: "none", then 12 major keys, 12 minor keys, then "auto". The header's index
    // layout depends on this order. The names come from AnalysisSettings::keyName, so the lookups
    // in getParameter and setParameter use the same spellings.
    std::vector<std::string> names { "none" };
    for (bool minor : { false, true })
        for (int root = 0; root < 12; ++root)
        {
            DecodeSettings key;
            key.keyRootPitchClass = root;
            key.keyIsMinor = minor;
            names.push_back(AnalysisSettings::keyName(key));
        }
    names.push_back("auto");
    return names;
}

AnalysisPlugin::ParameterList AnalysisPlugin::getParameterDescriptors() const
{
    // Defaults come from a default-constructed AnalysisSettings, so a changed default there moves
    // the parameter defaults too. The key parameter (default 0) and beatsync (default 1) are fixed
    // here instead.
    const AnalysisSettings defaults;
    return {
        choice("dictionary", "Chord dictionary",
               "The chords to choose from: majmin (major and minor triads), extended (triads, sixth and "
               "seventh chords) or inversions (extended, and chords over their third, fifth or seventh)",
               AnalysisSettings::dictionaryNames(),
               indexIn(AnalysisSettings::dictionaryNames(), AnalysisSettings::dictionaryName(defaults.decode))),
        parameter("bassweight", "Bass weight", "Weight of the bass chroma against the treble chroma", 0.0f, 1.0f,
                  defaults.decode.bassWeight),
        [] {
            // beatsync is a 0..1 switch and defaults to on no matter what the settings' defaults
            // say.
            auto d = parameter("beatsync", "Beat-synchronous chords",
                               "On: track the beats and change chords only on beats. Off: no beat tracking "
                               "(no beats, bars or tempo) and chords may change on any frame",
                               0.0f, 1.0f, 1.0f);
            d.isQuantized = true;
            d.quantizeStep = 1.0f;
            return d;
        }(),
        choice("key", "Key", "Favour the chords of this key (none: no key)", keyNames(), 0),
        parameter("keyweight", "Key weight", "How strongly the key is favoured (with a key only)", 0.0f, 1.0f,
                  defaults.decode.keyWeight),
        choice("beatengine", "Beat tracker",
               "v5: beats that follow a drifting or changing tempo; v4: the tempo a listener taps on steady "
               "songs; v3: the earlier tracker, for comparison",
               beatEngineNames(), indexIn(beatEngineNames(), AnalysisSettings::beatEngineName(defaults.beatEngine))),
        choice("context", "Chords in the key",
               "on: decode the chords in context: changes into chords outside the estimated local key cost "
               "more, sixths and sevenths only where the added note sounds through, inversions only where "
               "the bass leads, reverberation taken off the chroma. off: the plain decoding. auto: in context "
               "with the inversions dictionary, where it measured better, plain otherwise",
               contextValues(), indexIn(contextValues(), AnalysisSettings::contextName(defaults.decode.context))),
    };
}

// A choice is returned as the index of the current setting's name in its value list. A name
// missing from the list, or an unknown identifier, reads as 0.
float AnalysisPlugin::getParameter(std::string identifier) const
{
    if (identifier == "dictionary")
        return (float) indexIn(AnalysisSettings::dictionaryNames(), AnalysisSettings::dictionaryName(settings.decode));
    if (identifier == "bassweight")
        return settings.decode.bassWeight;
    if (identifier == "beatsync")
        return settings.beats ? 1.0f : 0.0f;
    if (identifier == "key")
        return (float) indexIn(keyNames(), AnalysisSettings::keyName(settings.decode));
    if (identifier == "keyweight")
        return settings.decode.keyWeight;
    if (identifier == "beatengine")
        return (float) indexIn(beatEngineNames(), AnalysisSettings::beatEngineName(settings.beatEngine));
    if (identifier == "context")
        return (float) indexIn(contextValues(), AnalysisSettings::contextName(settings.decode.context));
    return 0.0f;
}

// Settings change here at any time, but start() hands them to the core. getRemainingFeatures()
// reapplies only the decode part, so beatsync and the beat engine take effect at the next
// initialise() or reset().
void AnalysisPlugin::setParameter(std::string identifier, float value)
{
    // A choice sets the setting its name stands for, as the command line would.
    const auto choose = [&](const char* setting, const std::vector<std::string>& names) {
        std::string unused;
        // indexOf keeps the index within the list, so the subscript stays in bounds for these
        // non-empty lists. The message that settings.set writes is discarded.
        settings.set(setting, names[(size_t) indexOf(value, names.size())], unused);
    };
    // An unknown identifier matches no branch and changes nothing.
    if (identifier == "dictionary")
        choose("dictionary", AnalysisSettings::dictionaryNames());
    else if (identifier == "bassweight")
        settings.decode.bassWeight = weight(value, settings.decode.bassWeight);
    else if (identifier == "beatsync")
        settings.beats = std::isfinite(value) ? value >= 0.5f : settings.beats;
    else if (identifier == "context" && std::isfinite(value))
        choose("context", contextValues());
    else if (identifier == "key")
        choose("key", keyNames());
    else if (identifier == "keyweight")
        settings.decode.keyWeight = weight(value, settings.decode.keyWeight);
    else if (identifier == "beatengine")
        choose("beat_engine", beatEngineNames());
}

AnalysisPlugin::OutputList AnalysisPlugin::getOutputDescriptors() const
{
    // The vector is sized to kNumOutputs and filled by enum index, so the order of the assignments
    // below does not matter. Each index must still be assigned, or its descriptor stays empty.
    OutputList outputs(kNumOutputs);
    outputs[kChords] = eventOutput(
        "chords", "Chords", "One labelled feature per chord change, lasting to the next (\"N\": no chord)", 0, true);
    outputs[kChordProbability] =
        eventOutput("chordprobability", "Chord probability",
                    "How sure the recogniser is of each chord, 0..1, labelled with the chord", 1, true);
    // The probability has known bounds 0..1, so hosts can scale it without scanning the data.
    outputs[kChordProbability].hasKnownExtents = true;
    outputs[kChordProbability].minValue = 0.0f;
    outputs[kChordProbability].maxValue = 1.0f;
    outputs[kBeats] = eventOutput("beats", "Beats",
                                  "Every beat, labelled with its position in the bar (1 on the downbeat)", 0, false);
    outputs[kBars] = eventOutput("bars", "Bars", "Every downbeat, labelled with the bar number", 0, false);
    outputs[kTempo] = eventOutput("tempo", "Tempo", "The overall tempo, one feature over the whole audio", 1, true);
    outputs[kTempo].unit = "bpm";
    outputs[kLocalTempo] = eventOutput("localtempo", "Local tempo",
                                       "The tempo at each beat, as it drifts or changes through the song", 1, false);
    outputs[kLocalTempo].unit = "bpm";
    outputs[kTuning] = eventOutput("tuning", "Tuning frequency",
                                   "The estimated frequency of A4, one feature over the whole audio", 1, true);
    outputs[kTuning].unit = "Hz";
    outputs[kTrebleChroma] = chromaOutput("treblechroma", "Treble chroma",
                                          "The 12 pitch classes above the bass the chords are decoded from, each "
                                          "frame summing to 1");
    outputs[kBassChroma] = chromaOutput("basschroma", "Bass chroma",
                                        "The 12 pitch classes of the bass the chords are decoded from, each frame "
                                        "summing to 1");
    // With a bin count of 0 the feature carries only its label.
    outputs[kSettings] = eventOutput("settings", "Settings and versions",
                                     "One feature over the whole audio whose label names every setting the result "
                                     "was made with and the engines' versions",
                                     0, true);
    outputs[kKey] = eventOutput("key", "Key",
                                "The key of the song, one feature over the whole audio labelled with its name "
                                "(\"F major\"); the value is the confidence, 0..1",
                                1, true);
    outputs[kKeyChanges] = eventOutput("keychanges", "Key changes",
                                       "One feature per stretch in one key, labelled with its name and lasting to "
                                       "the next change; the value is the confidence, 0..1",
                                       1, true);
    outputs[kChordNames] = eventOutput("chordnames", "Chord names",
                                       "The chords with their roots spelled in the local key (\"Bb:maj\" in F "
                                       "major)",
                                       0, true);
    outputs[kNumerals] = eventOutput("numerals", "Roman numerals",
                                     "The chords as Roman numerals in the local key (\"IV\", \"V7\", \"bVII\"; "
                                     "empty for no chord)",
                                     0, true);
    return outputs;
}

bool AnalysisPlugin::initialise(size_t channels, size_t newStepSize, size_t newBlockSize)
{
    // State is cleared before the checks, so a failed call leaves the plugin neither initialised
    // nor running, and process() then does nothing.
    error.clear();
    initialised = false;
    running = false;
    if (channels < getMinChannelCount() || channels > getMaxChannelCount())
    {
        report("takes 1 to " + std::to_string(kMaxChannels) + " channels, not " + std::to_string(channels));
        return false;
    }
    // Blocks larger than INT_MAX are refused because the counts passed to core.process() are ints.
    if (newBlockSize == 0 || newStepSize == 0 || newBlockSize > (size_t) INT_MAX)
    {
        report("block size " + std::to_string(newBlockSize) + " and step size " + std::to_string(newStepSize)
               + " are not usable");
        return false;
    }
    // Steps longer than the block would leave audio unheard; shorter steps overlap, and only
    // the new part of each block is read.
    if (newStepSize > newBlockSize)
    {
        report("step size " + std::to_string(newStepSize) + " is larger than block size " + std::to_string(newBlockSize)
               + ": the audio between blocks would be missed");
        return false;
    }
    numChannels = channels;
    stepSize = newStepSize;
    blockSize = newBlockSize;
    // The zero buffer holds at most 4096 frames. With step 512 it holds 512; with step 10000 it
    // holds 4096, and feedZeros() feeds longer runs in chunks.
    zeros.assign(std::min(stepSize, kZeroChunk), 0.0f);
    // Every channel points at the same zero buffer, which is only read.
    zeroPointers.assign(numChannels, zeros.data());
    // Each channel keeps block − step frames. With block 2048 and step 512 that is 1536; with
    // equal sizes the tails are empty.
    tail.assign(numChannels, std::vector<float>(blockSize - stepSize, 0.0f));
    // The pointers are rebuilt because assign() above may have moved the channel storage.
    tailPointers.clear();
    for (const auto& channel : tail)
        tailPointers.push_back(channel.data());
    initialised = true;
    return start();
}

void AnalysisPlugin::reset()
{
    // Before initialise() there are no sizes or buffers, so there is nothing to restart.
    if (initialised)
        start();
}

bool AnalysisPlugin::start()
{
    // A new run takes its origin from its first block and starts with no held zeros and a silent
    // tail.
    haveOrigin = false;
    origin = Vamp::RealTime::zeroTime;
    heldZeros = 0;
    for (auto& channel : tail)
        std::fill(channel.begin(), channel.end(), 0.0f);
    core.configure(settings);
    // If prepare() fails, running stays false, so process() and getRemainingFeatures() return
    // nothing until a later start() succeeds.
    running = core.prepare(getInputSampleRate(), (int) numChannels);
    if (! running)
        report(core.errorMessage());
    return running;
}

// Always returns an empty set; every feature is produced in getRemainingFeatures().
AnalysisPlugin::FeatureSet AnalysisPlugin::process(const float* const* inputBuffers, Vamp::RealTime timestamp)
{
    if (! running)
        return {};
    if (! haveOrigin)
    {
        // The first block's timestamp becomes the zero point for every feature time.
        origin = timestamp;
        haveOrigin = true;
    }
    // Missing buffers stop the run, and the later calls then return nothing.
    if (inputBuffers == nullptr
        || std::any_of(inputBuffers, inputBuffers + numChannels, [](const float* c) { return c == nullptr; }))
    {
        report("the host gave no audio");
        running = false;
        return {};
    }

    // Only the step's new frames count; overlapping blocks repeat the rest.
    size_t sounding = stepSize;
    // Counts back from the end of the step while every channel is zero. For example, with step 512
    // and the last 100 frames silent on all channels, sounding becomes 412. Zeros before a
    // non-zero frame are kept.
    while (sounding > 0 && std::all_of(inputBuffers, inputBuffers + numChannels, [&](const float* c) {
               return c[sounding - 1] == 0.0f;
           }))
        --sounding;
    bool fed = true;
    if (sounding > 0)
    {
        // Sound follows the held zeros, so they are real silence and go in before this step's
        // sounding frames, keeping the timeline intact.
        fed = feedZeros(heldZeros) && core.process(inputBuffers, (int) sounding);
        heldZeros = 0;
    }
    // This step's trailing zeros join the held ones: 412 sounding frames of 512 add 100.
    heldZeros += stepSize - sounding;
    // Padding is shorter than a step: longer silence is the audio's own.
    if (fed && heldZeros >= stepSize)
    {
        // Keeps step − 1 zeros back and feeds the rest. With step 512 and 600 held, 89 are fed and
        // 511 stay held.
        fed = feedZeros(heldZeros - (stepSize - 1));
        heldZeros = stepSize - 1;
    }
    for (size_t ch = 0; ch < numChannels; ++ch)
        std::copy(inputBuffers[ch] + stepSize, inputBuffers[ch] + blockSize, tail[ch].begin());
    if (! fed)
    {
        report(core.errorMessage());
        running = false;
    }
    return {};
}

bool AnalysisPlugin::feedZeros(size_t numFrames)
{
    // Feeds in chunks the size of the zero buffer. For example, 10000 frames with a 4096-frame
    // buffer go in as 4096, 4096 and 1808. Zero frames return true without calling the core, and
    // the first failing chunk ends the loop.
    while (numFrames > 0)
    {
        const size_t chunk = std::min(numFrames, zeros.size());
        if (! core.process(zeroPointers.data(), (int) chunk))
            return false;
        numFrames -= chunk;
    }
    return true;
}

AnalysisPlugin::FeatureSet AnalysisPlugin::getRemainingFeatures()
{
    FeatureSet features;
    if (! running)
        return features;
    // running is cleared first, so a second call returns nothing and an early failure below also
    // ends the run.
    running = false;
    // The last block's frames beyond its step, without the padding after them.
    size_t sounding = blockSize - stepSize;
    while (sounding > 0 && std::all_of(tail.begin(), tail.end(), [&](const std::vector<float>& c) {
               return c[sounding - 1] == 0.0f;
           }))
        --sounding;
    if (sounding > 0 && ! (feedZeros(heldZeros) && core.process(tailPointers.data(), (int) sounding)))
    {
        report(core.errorMessage());
        return features;
    }
    // Parameters set since start() change the decoding only; the audio was analysed as started.
    auto decoding = core.settings();
    // Keeps the settings the audio was analysed with (beats, beat engine) and takes only the
    // decode part from the current parameters.
    decoding.decode = settings.decode;
    core.configure(decoding);
    if (! core.finish())
    {
        report(core.errorMessage());
        return features;
    }
    // Problems that did not stop the analysis (no beats at a low rate, say).
    if (! core.warnings().empty())
        std::cerr << "lumo-vamp: " << core.warnings() << std::endl;

    const auto& result = core.result();
    // Converts a result time in seconds into a host timestamp relative to origin.
    const auto at = [this](double s) { return origin + seconds(s); };

    // Each chord yields one feature in each of four outputs, all with the same start and duration:
    // its label, its probability as the only value, its name spelled in the key, and its numeral.
    for (const auto& chord : result.chords)
    {
        Feature f;
        f.hasTimestamp = true;
        f.timestamp = at(chord.startSeconds);
        f.hasDuration = true;
        f.duration = seconds(chord.endSeconds - chord.startSeconds);
        f.label = chord.label;
        features[kChords].push_back(f);
        f.values.push_back(chord.probability);
        features[kChordProbability].push_back(f);
        // The value is cleared so that the name and numeral features carry only labels.
        f.values.clear();
        f.label = chord.name;
        features[kChordNames].push_back(f);
        f.label = chord.numeral;
        features[kNumerals].push_back(f);
    }

    const auto keyFeature = [&](const ChordAnalysis::Key& key) {
        Feature f;
        f.hasTimestamp = true;
        f.timestamp = at(key.startSeconds);
        f.hasDuration = true;
        f.duration = seconds(key.endSeconds - key.startSeconds);
        f.values.push_back(key.confidence);
        f.label = key.name;
        return f;
    };
    // The overall key appears only when it is known; every stretch in result.keys gives a
    // key-change feature regardless.
    if (result.key.isKnown())
        features[kKey].push_back(keyFeature(result.key));
    for (const auto& key : result.keys)
        features[kKeyChanges].push_back(keyFeature(key));

    if (result.hasBeatGrid)
    {
        // The bar number rises at each beat in position 1, so the first downbeat is bar 1. Beats
        // before it get no bar, and a position of 0 gives an empty beat label.
        int bar = 0;
        for (const auto& beat : result.beats)
        {
            Feature f;
            f.hasTimestamp = true;
            f.timestamp = at(beat.seconds);
            f.label = beat.positionInBar > 0 ? std::to_string(beat.positionInBar) : std::string();
            features[kBeats].push_back(f);
            if (beat.positionInBar == 1)
            {
                f.label = std::to_string(++bar);
                features[kBars].push_back(f);
            }
            // Each beat also yields a local tempo feature at the same time, with the tempo as its
            // value and as a one-decimal label.
            Feature local;
            local.hasTimestamp = true;
            local.timestamp = f.timestamp;
            local.values.push_back(beat.tempoBpm);
            local.label = formatted("%.1f bpm", beat.tempoBpm);
            features[kLocalTempo].push_back(local);
        }
        // The overall tempo spans the whole audio from origin and is reported only with a beat
        // grid.
        Feature tempo;
        tempo.hasTimestamp = true;
        tempo.timestamp = origin;
        tempo.hasDuration = true;
        tempo.duration = seconds(result.durationSeconds);
        tempo.values.push_back(result.tempoBpm);
        tempo.label = formatted("%.1f bpm", result.tempoBpm);
        features[kTempo].push_back(tempo);
    }

    // The tuning is reported whether or not there is a beat grid.
    Feature tuning;
    tuning.hasTimestamp = true;
    tuning.timestamp = origin;
    tuning.hasDuration = true;
    tuning.duration = seconds(result.durationSeconds);
    tuning.values.push_back(result.tuningFrequencyHz);
    tuning.label = formatted("%.1f Hz", result.tuningFrequencyHz);
    features[kTuning].push_back(tuning);

    Feature made;
    made.hasTimestamp = true;
    made.timestamp = origin;
    made.hasDuration = true;
    made.duration = seconds(result.durationSeconds);
    // The label appends both engine versions to the settings string, e.g. "...
    // chord_engine_version=X beat_engine_version=Y".
    made.label = result.settings + " chord_engine_version=" + result.chordEngineVersion
                 + " beat_engine_version=" + result.beatEngineVersion;
    features[kSettings].push_back(made);

    ChromaFrames chroma;
    // Treble and bass share each frame's timestamp. If the chroma cannot be read, the reason is
    // reported but every other feature is still returned.
    if (core.chroma(chroma))
    {
        for (size_t i = 0; i < chroma.size(); ++i)
        {
            Feature f;
            f.hasTimestamp = true;
            f.timestamp = at(chroma.seconds[i]);
            f.values.assign(chroma.treble[i].begin(), chroma.treble[i].end());
            features[kTrebleChroma].push_back(f);
            f.values.assign(chroma.bass[i].begin(), chroma.bass[i].end());
            features[kBassChroma].push_back(f);
        }
    }
    else
    {
        report(core.errorMessage());
    }
    // Called only after the chroma has been read. Another run needs reset() or initialise() to
    // prepare the core again.
    core.releaseEngines();
    return features;
}

void AnalysisPlugin::report(const std::string& message)
{
    // A host shows a plugin's standard error at best; the message also stays readable here.
    error = message;
    std::cerr << "lumo-vamp: " << message << std::endl;
}
