#pragma once
#include <juce_audio_formats/juce_audio_formats.h>
#include <functional>
#include <vector>

// Audio files made by the tests themselves (no test needs the song corpus).
namespace TestAudioFiles
{
// One sample per channel per frame, as float in -1..1.
using Signal = std::vector<std::vector<float>>;

// A signal of `numChannels` channels and `numFrames` frames from a generator
// called with (channel, frame).
Signal makeSignal(int numChannels, juce::int64 numFrames, const std::function<float(int, juce::int64)>& generator);

// A sine of `frequencyHz` at `amplitude` on every channel.
Signal makeSine(int numChannels, juce::int64 numFrames, double sampleRate, double frequencyHz, float amplitude);

// Writes `signal` as WAV or AIFF (by the file's extension) with the given bit depth.
// Answers false when the writer could not be made.
bool writeWavOrAiff(const juce::File& file, const Signal& signal, double sampleRate, int bitsPerSample = 16,
                    bool floatingPoint = false);

// Writes `signal` as MP3 through the `lame` encoder (installed by the build scripts):
// a temporary WAV is encoded with lameOptions (default 192 kb/s CBR). Answers false when
// encoding failed.
bool writeMp3(const juce::File& file, const Signal& signal, double sampleRate,
              const juce::StringArray& lameOptions = { "-b", "192" });

// True when the `lame` encoder is on the PATH.
bool hasLame();

// Reads the whole file through the program's readers as the reference.
Signal readWithJuce(const juce::File& file, double* sampleRateOut = nullptr);

// A fresh temporary directory, deleted when the object goes.
class TemporaryDirectory
{
public:
    TemporaryDirectory();
    ~TemporaryDirectory();
    const juce::File& getDirectory() const { return directory; }
    juce::File getFile(const juce::String& name) const { return directory.getChildFile(name); }

private:
    juce::File directory;
};
}
