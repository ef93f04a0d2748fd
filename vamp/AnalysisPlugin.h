#pragma once
#include "core/AnalysisCore.h"
#include "core/AnalysisSettings.h"

#include <vamp-sdk/Plugin.h>

#include <string>
#include <vector>

// The analysis core as a Vamp plugin: the audio streams into one chord engine and one beat
// engine, and at the end come the chords, their probabilities, the beats and bars, the
// tempo, the tuning and the chroma the chords were decoded from. Hosts may hand in any
// block size; the core regroups the audio into the engines' own blocks, so every block
// size gives the command line's result.
class AnalysisPlugin : public Vamp::Plugin
{
public:
    explicit AnalysisPlugin(float inputSampleRate);

    std::string getIdentifier() const override;
    std::string getName() const override;
    std::string getDescription() const override;
    std::string getMaker() const override;
    int getPluginVersion() const override;
    std::string getCopyright() const override;

    InputDomain getInputDomain() const override { return TimeDomain; }
    size_t getPreferredBlockSize() const override;
    size_t getPreferredStepSize() const override;
    size_t getMinChannelCount() const override { return 1; }
    size_t getMaxChannelCount() const override;

    ParameterList getParameterDescriptors() const override;
    float getParameter(std::string identifier) const override;
    void setParameter(std::string identifier, float value) override;
    OutputList getOutputDescriptors() const override;

    bool initialise(size_t channels, size_t stepSize, size_t blockSize) override;
    void reset() override;
    FeatureSet process(const float* const* inputBuffers, Vamp::RealTime timestamp) override;
    FeatureSet getRemainingFeatures() override;

    // The output indices, in the order getOutputDescriptors() lists them.
    enum Output
    {
        kChords = 0,
        kChordProbability,
        kBeats,
        kBars,
        kTempo,
        kTuning,
        kTrebleChroma,
        kBassChroma,
        kSettings,
        kKey,
        kKeyChanges,
        kChordNames,
        kNumerals,
        kLocalTempo,
        kNumOutputs
    };

    // The key parameter's values: 0 no key, 1..12 major on C..B, 13..24 minor on C..B,
    // 25 the key estimated from the audio.
    static std::vector<std::string> keyNames();
    // The beat engine parameter's values, oldest first.
    static std::vector<std::string> beatEngineNames();
    // Why the last initialise() or analysis failed (empty when nothing failed).
    const std::string& errorMessage() const { return error; }

private:
    bool start();
    bool feedZeros(size_t numFrames);
    void report(const std::string& message);

    AnalysisCore core;
    // The parameters' values: a parameter changes its setting alone.
    AnalysisSettings settings;

    size_t numChannels = 0;
    size_t stepSize = 0;
    size_t blockSize = 0;
    bool initialised = false;
    bool running = false;
    bool haveOrigin = false;
    Vamp::RealTime origin;
    // Hosts pad the last block with zeros, which the command line never sees: trailing zero
    // frames wait here, up to one step's worth, and are fed only when sound follows them.
    size_t heldZeros = 0;
    std::vector<float> zeros;
    std::vector<const float*> zeroPointers;
    // With steps shorter than the block, the frames after the step of the latest block: a
    // host that stops at the end of the file delivers them in no later step.
    std::vector<std::vector<float>> tail;
    std::vector<const float*> tailPointers;
    std::string error;
};
