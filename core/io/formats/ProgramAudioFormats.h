#pragma once
#include <juce_audio_formats/juce_audio_formats.h>

// The one place that decides which audio readers the program has. The window, its
// playback and thumbnail, the analysis chain, the analysis core and the command line all
// register their readers here, so a file reads the same everywhere.
class ProgramAudioFormats
{
public:
    // WAV (the default format), AIFF and MP3 (gapless, through libmpg123); with
    // withFlacAndOgg also FLAC and Ogg Vorbis.
    static void registerAll(juce::AudioFormatManager& manager, bool withFlacAndOgg);

    // False when the length a reader reports cannot be right for a file of fileSize bytes
    // (a damaged header claiming more than the file holds), so the file is refused.
    static bool lengthFitsFile(const juce::AudioFormatReader& reader, juce::int64 fileSize);
};
