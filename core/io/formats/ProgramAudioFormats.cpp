#include "core/io/formats/ProgramAudioFormats.h"

#include "core/io/formats/Mpg123AudioFormat.h"

void ProgramAudioFormats::registerAll(juce::AudioFormatManager& manager, bool withFlacAndOgg)
{
    manager.registerFormat(new juce::WavAudioFormat(), true);
    manager.registerFormat(new juce::AiffAudioFormat(), false);
    if (withFlacAndOgg)
    {
        manager.registerFormat(new juce::FlacAudioFormat(), false);
        manager.registerFormat(new juce::OggVorbisAudioFormat(), false);
    }
    manager.registerFormat(new Mpg123AudioFormat(), false);
}
