#pragma once
#include "core/AnalysisCore.h"
#include "core/DecodeSettings.h"
#include "core/StoredBeats.h"

#include <string>
#include <vector>

// Everything needed to decode an analysis again without its audio, as one byte string a
// Python user can keep: the chord engine's data chunk, the beats, the audio's format, the
// source's name, the settings it was last decoded with and the engines' versions that made
// it. Little-endian, versioned by its first eight bytes; parse() checks every length
// against the bytes it is given and reads the earlier versions too.
struct StoredAnalysis
{
    std::string source; // the path as the caller gave it; empty for samples
    double sampleRate = 0.0;
    int numChannels = 0;
    long long lengthInFrames = 0;
    StoredBeats beats;
    AnalysisCore::BeatEngineVersion beatEngine = AnalysisCore::BeatEngineVersion::v4; // made the beats
    DecodeSettings settings;
    std::vector<unsigned char> chunk;
    // Empty in stored analyses of versions 1 and 2, which did not keep them.
    std::string chordEngineVersion;
    std::string beatEngineVersion;

    std::string serialise() const;
    // False with the reason in error for bytes that are not a whole stored analysis.
    static bool parse(const std::string& bytes, StoredAnalysis& out, std::string& error);
};
