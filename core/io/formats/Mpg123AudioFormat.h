#pragma once
#include <juce_audio_formats/juce_audio_formats.h>

// Reads MP3 through libmpg123, gapless: the delay and padding that the encoder declares in
// its Xing/Info header are left out, so a file made from a recording has that recording's
// length and timing to the sample. Files without the header are read frame for frame from
// their first sample. Reads only; the readers it makes are used by one thread at a time.
class Mpg123AudioFormat : public juce::AudioFormat
{
public:
    Mpg123AudioFormat();
    ~Mpg123AudioFormat() override;

    juce::Array<int> getPossibleSampleRates() override;
    juce::Array<int> getPossibleBitDepths() override;
    bool canDoStereo() override;
    bool canDoMono() override;
    bool isCompressed() override;

    // The reader takes the stream; null when the stream holds no decodable MPEG audio.
    juce::AudioFormatReader* createReaderFor(juce::InputStream* sourceStream, bool deleteStreamIfOpeningFails) override;
    // Writing MP3 is not offered: always null.
    juce::AudioFormatWriter* createWriterFor(juce::OutputStream*, double sampleRateToUse, unsigned int numberOfChannels,
                                             int bitsPerSample, const juce::StringPairArray& metadataValues,
                                             int qualityOptionIndex) override;
    using juce::AudioFormat::createWriterFor;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR(Mpg123AudioFormat)
};
