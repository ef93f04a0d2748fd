/*
 * Helpers that build test signals as one float vector per channel, write them as WAV, AIFF or MP3,
 * read files back through the program's registered formats, and make a temporary folder per test.
 * writeMp3 first writes a 16-bit WAV through writeWavOrAiff. It then runs the external lame
 * encoder on that WAV and deletes it.
 */
#include "support/TestAudioFiles.h"

#include "core/io/formats/ProgramAudioFormats.h"

#include <cmath>
#include <cstdlib>
#include <unistd.h>

namespace TestAudioFiles
{
Signal makeSignal(int numChannels, juce::int64 numFrames, const std::function<float(int, juce::int64)>& generator)
{
    // Every channel gets numFrames samples, filled channel by channel, so the generator is called
    // numChannels × numFrames times.
    Signal signal((size_t) numChannels, std::vector<float>((size_t) numFrames));
    for (int channel = 0; channel < numChannels; ++channel)
        for (juce::int64 frame = 0; frame < numFrames; ++frame)
            signal[(size_t) channel][(size_t) frame] = generator(channel, frame);
    return signal;
}

Signal makeSine(int numChannels, juce::int64 numFrames, double sampleRate, double frequencyHz, float amplitude)
{
    return makeSignal(numChannels, numFrames, [=](int, juce::int64 frame) {
        return amplitude
               * (float) std::sin(2.0 * juce::MathConstants<double>::pi * frequencyHz * (double) frame / sampleRate);
    });
}

bool writeWavOrAiff(const juce::File& file, const Signal& signal, double sampleRate, int bitsPerSample,
                    bool floatingPoint)
{
    std::unique_ptr<juce::AudioFormat> format;
    // hasFileExtension takes a semicolon-separated list, so both .aif and .aiff pick AIFF; any
    // other extension writes WAV.
    if (file.hasFileExtension(".aif;.aiff"))
        format = std::make_unique<juce::AiffAudioFormat>();
    else
        format = std::make_unique<juce::WavAudioFormat>();

    // Deleting first makes the writer start from an empty file instead of after an existing file's
    // bytes.
    file.deleteFile();
    auto stream = std::make_unique<juce::FileOutputStream>(file);
    if (! stream->openedOk())
        return false;

    const int numChannels = (int) signal.size();
    juce::StringPairArray metadata;
    if (floatingPoint)
        bitsPerSample = 32;
    std::unique_ptr<juce::AudioFormatWriter> writer(
        format->createWriterFor(stream.get(), sampleRate, (unsigned int) numChannels, bitsPerSample, metadata, 0));
    if (writer == nullptr)
        return false;
    // Once a writer exists it deletes the stream itself, so ownership is dropped here; if no
    // writer was made, the unique_ptr still frees the stream.
    stream.release(); // the writer owns it now

    // Every channel is taken to be as long as channel 0; an empty signal writes a file with no
    // frames.
    const auto numFrames = numChannels > 0 ? signal[0].size() : 0;
    std::vector<const float*> channels;
    for (auto& channel : signal)
        channels.push_back(channel.data());
    // Frames are written in slices of 65536 so each count passed as int stays small: 200000 frames
    // go as 65536, 65536, 65536 and 3392.
    const size_t chunk = 65536;
    for (size_t start = 0; start < numFrames; start += chunk)
    {
        const auto count = std::min(chunk, numFrames - start);
        std::vector<const float*> offsetChannels;
        for (auto* channel : channels)
            offsetChannels.push_back(channel + start);
        if (! writer->writeFromFloatArrays(offsetChannels.data(), numChannels, (int) count))
            return false;
    }
    return true;
}

bool writeMp3(const juce::File& file, const Signal& signal, double sampleRate, const juce::StringArray& lameOptions)
{
    // The temporary WAV sits beside the target, e.g. song_mp3source.wav for song.mp3.
    auto wav = file.getSiblingFile(file.getFileNameWithoutExtension() + "_mp3source.wav");
    if (! writeWavOrAiff(wav, signal, sampleRate, 16))
        return false;
    juce::ChildProcess lame;
    juce::StringArray command { "lame", "--quiet" };
    command.addArray(lameOptions);
    command.addArray({ wav.getFullPathName(), file.getFullPathName() });
    const bool started = lame.start(command);
    // lame gets at most 120 s; a process that cannot start or does not finish counts as failure,
    // and the temporary WAV is deleted in every case once it was written.
    const bool finished = started && lame.waitForProcessToFinish(120000);
    wav.deleteFile();
    return finished && lame.getExitCode() == 0 && file.existsAsFile();
}

bool hasLame()
{
    return std::system("command -v lame >/dev/null 2>&1") == 0;
}

Signal readWithJuce(const juce::File& file, double* sampleRateOut)
{
    juce::AudioFormatManager manager;
    ProgramAudioFormats::registerAll(manager, true);
    std::unique_ptr<juce::AudioFormatReader> reader(manager.createReaderFor(file));
    // An unreadable file gives an empty Signal with no channels and leaves sampleRateOut
    // untouched.
    if (reader == nullptr)
        return {};
    if (sampleRateOut != nullptr)
        *sampleRateOut = reader->sampleRate;
    juce::AudioBuffer<float> buffer((int) reader->numChannels, (int) reader->lengthInSamples);
    reader->read(&buffer, 0, (int) reader->lengthInSamples, 0, true, true);
    Signal signal((size_t) buffer.getNumChannels());
    for (int channel = 0; channel < buffer.getNumChannels(); ++channel)
        signal[(size_t) channel].assign(buffer.getReadPointer(channel),
                                        buffer.getReadPointer(channel) + buffer.getNumSamples());
    return signal;
}

TemporaryDirectory::TemporaryDirectory()
{
    // Test processes run in parallel: a name that is merely free now could be taken by
    // another process before it is created, so the name carries this process's id and
    // a random part, and a folder that already exists is never reused.
    const auto tempRoot = juce::File::getSpecialLocation(juce::File::tempDirectory);
    auto& random = juce::Random::getSystemRandom();
    // After 100 names that were taken or could not be created, `directory` keeps the last name
    // tried.
    for (int attempt = 0; attempt < 100; ++attempt)
    {
        directory = tempRoot.getChildFile("sdkdemo_test_" + juce::String((int) getpid()) + "_"
                                          + juce::String::toHexString(random.nextInt64()));
        if (! directory.exists() && directory.createDirectory())
            break;
    }
}

TemporaryDirectory::~TemporaryDirectory()
{
    // Removes the folder together with everything the test left in it.
    directory.deleteRecursively();
}
}
