#pragma once
#include "core/AnalysisSettings.h"
#include "core/StoredBeats.h"

#include <string>
#include <vector>

class AnalysisCore;

// Everything needed to decode an analysis again without its audio, as one byte string:
// the chord engine's data chunk, the beats, the audio's format, the source's name, the
// settings it was made and last decoded with and the engines' versions that made it. The
// command line's cache keeps it behind its header, the Python module hands it out.
// Little-endian, versioned by its first eight bytes; parse() checks every length against
// the bytes it is given and reads the earlier versions too.
struct StoredAnalysis
{
    std::string source; // the path as the caller gave it; empty for samples
    double sampleRate = 0.0;
    int numChannels = 0;
    long long lengthInFrames = 0;
    StoredBeats beats;
    // Beat tracking (as beats.analysed) and the variant that made the beats; the decoding last used.
    AnalysisSettings settings;
    std::vector<unsigned char> chunk;
    // Empty in stored analyses of versions 1 and 2, which did not keep them.
    std::string chordEngineVersion;
    std::string beatEngineVersion;

    // What a core holds after finish(), decode() or restore(), with the settings of its result.
    static StoredAnalysis of(const AnalysisCore& core, const std::string& source);
    // Hands the analysis to core, ready for decode(); withBeats false leaves the beats out, as
    // an analysis without beat tracking. False with the reason in core.errorMessage().
    bool restoreInto(AnalysisCore& core, bool withBeats = true) const;

    std::string serialise() const;
    // False with the reason in error for bytes that are not a whole stored analysis.
    static bool parse(const std::string& bytes, StoredAnalysis& out, std::string& error);
};
