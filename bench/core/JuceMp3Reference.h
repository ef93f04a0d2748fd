#pragma once
#include <juce_audio_formats/juce_audio_formats.h>

// The MP3 reader that ships with JUCE, for comparison in benchmarks only.
class JuceMp3Reference
{
public:
    static juce::AudioFormat* createFormat();
};
