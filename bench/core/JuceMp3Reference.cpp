// JUCE's own MP3 reader, which the program no longer compiles in, built here alone so the
// benchmark can set it against the libmpg123 reader in the same run. Nothing else uses it.
#undef JUCE_USE_MP3AUDIOFORMAT
#define JUCE_USE_MP3AUDIOFORMAT 1
#include <juce_audio_formats/juce_audio_formats.h>
#include <juce_audio_formats/codecs/juce_MP3AudioFormat.cpp>

#include "bench/core/JuceMp3Reference.h"

juce::AudioFormat* JuceMp3Reference::createFormat()
{
    return new juce::MP3AudioFormat();
}
