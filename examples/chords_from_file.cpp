// The chords of an audio file (WAV, AIFF, FLAC, Ogg Vorbis, MP3) as "start end label" lines.
#include "core/AnalysisCore.h"
#include "core/io/AudioFileDecoder.h"

#include <cstdio>

int main(int argc, char** argv)
{
    if (argc != 2)
    {
        std::fprintf(stderr, "usage: %s FILE\n", argv[0]);
        return 2;
    }
    AudioFileDecoder decoder;
    if (!decoder.open(argv[1]))
    {
        std::fprintf(stderr, "%s: %s\n", argv[1], decoder.errorMessage().c_str());
        return 1;
    }
    AnalysisCore core;
    // The decoder prepares the core for the file's rate and channels and finishes it.
    if (!decoder.analyse(core))
    {
        const std::string& reason = decoder.errorMessage().empty() ? core.errorMessage() : decoder.errorMessage();
        std::fprintf(stderr, "%s: %s\n", argv[1], reason.c_str());
        return 1;
    }
    for (const ChordAnalysis::Chord& chord : core.result().chords)
        std::printf("%.6f\t%.6f\t%s\n", chord.startSeconds, chord.endSeconds, chord.label.c_str());
    return 0;
}
