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

bool ProgramAudioFormats::lengthFitsFile(const juce::AudioFormatReader& reader, juce::int64 fileSize)
{
    if (reader.lengthInSamples < 0)
        return false;
    const auto format = reader.getFormatName();
    // The densest MP3 frames hold 24 samples per byte: a reader that trusts a damaged
    // frame count in an Info/Xing header would claim thousands of hours for a few kilobytes.
    if (format.containsIgnoreCase("MP3"))
        return reader.lengthInSamples <= fileSize * 64;
    if (! format.containsIgnoreCase("WAV") && ! format.containsIgnoreCase("AIFF"))
        return true;
    // WAV and AIFF store plain frames, so their declared length must fit in the file; a
    // damaged header would otherwise promise hours of silence.
    const juce::int64 bytesPerFrame = (juce::int64) reader.numChannels * (juce::int64)(reader.bitsPerSample / 8);
    // JUCE's WAV and AIFF readers copy whole frames through a 5760-byte buffer
    // and never finish reading a larger frame (thousands of channels).
    const juce::int64 readerBufferBytes = 480 * 3 * 4;
    return bytesPerFrame > 0 && bytesPerFrame <= readerBufferBytes
           && reader.lengthInSamples <= fileSize / bytesPerFrame;
}
