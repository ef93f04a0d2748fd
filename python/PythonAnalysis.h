#pragma once
#include "core/AnalysisCore.h"
#include "core/ChordAnalysis.h"
#include "core/AnalysisSettings.h"
#include "core/DecodeSettings.h"
#include "core/StoredAnalysis.h"

#include <functional>
#include <memory>
#include <string>

// One analysis as the Python module hands it out: the chords and beats, the settings they
// were decoded with, and the stored analysis that decodes them again. Plain C++: the
// bindings release the interpreter's lock around every call that runs an engine.
// Separate objects share only the immutable stored analysis.
class PythonAnalysis
{
public:
    enum class Failure
    {
        none,
        badInput, // the caller's arguments (settings, samples)
        noFile,   // the path names nothing
        isFolder, // the path names a folder
        analysis  // not audio, unsupported format or rate, engine failure
    };

    struct Outcome
    {
        Failure failure = Failure::none;
        std::string message; // one line, as the command line words it
        bool ok() const { return failure == Failure::none; }
    };

    // The file at absolutePath (path is the name reported in messages and in the JSON).
    static Outcome analyseFile(const std::string& path, const std::string& absolutePath,
                               const AnalysisSettings& settings, PythonAnalysis& out);
    // Hands out the planar channels of frames [start, start + numFrames); null when the
    // samples cannot be used (the reason in the Outcome it fills).
    using BlockSource = std::function<const float* const*(long long start, int numFrames, Outcome& problem)>;
    static constexpr int kSampleBlockSize = 1 << 16;

    // numChannels channels of numFrames samples, in blocks of at most kSampleBlockSize.
    static Outcome analyseSamples(const BlockSource& blocks, int numChannels, long long numFrames, double sampleRate,
                                  const AnalysisSettings& settings, PythonAnalysis& out);

    // A new analysis of the same audio decoded with other settings; this one is unchanged.
    Outcome redecode(const DecodeSettings& settings, PythonAnalysis& out) const;
    // Decodes a stored analysis (see StoredAnalysis) with the given settings.
    static Outcome fromStored(std::shared_ptr<const StoredAnalysis> stored, const DecodeSettings& settings,
                              PythonAnalysis& out);

    const ChordAnalysis& result() const { return analysis; }
    const DecodeSettings& settings() const { return decodeSettings; }
    bool usesBeats() const { return stored != nullptr && stored->beats.analysed; }
    const std::string& source() const;
    const std::string& warnings() const { return warningText; }
    // The stored analysis with the settings of this result, as bytes.
    std::string dataChunk() const;

    // The command line's formats, byte for byte.
    std::string toLab() const;
    std::string toJson(bool compact) const;
    // The chord chart as ChordPro or MusicXML, moved by `semitones`; at 0 as the command
    // line writes it.
    std::string toChart(bool musicXml, int semitones) const;

private:
    std::shared_ptr<const StoredAnalysis> stored;
    ChordAnalysis analysis;
    DecodeSettings decodeSettings;
    std::string warningText;
};
