#include "app/Playback.h"

#include "core/io/formats/ProgramAudioFormats.h"

namespace
{
// More output channels than this get silence; an AudioBuffer refers to fewer than 32
// without allocating.
constexpr int maxOutputChannels = 16;
}

Playback::Playback(Output output)
{
    ProgramAudioFormats::registerAll(formats, false);
    // Without a usable device the program simply runs silent.
    if (output == Output::defaultDevice)
        deviceManager.initialise(0, 2, nullptr, true, {}, nullptr);
    // Also without: a device set later plays the chain.
    deviceManager.addAudioCallback(this);
}

Playback::~Playback()
{
    // The device thread may be inside the chain: the transport lets go of the file first
    // (it waits until that thread has left), then the device goes, then the sources.
    transport.stop();
    transport.setSource(nullptr);
    deviceManager.removeAudioCallback(this);
    deviceManager.closeAudioDevice();
    loopingSource = nullptr;
    fileSource = nullptr;
}

bool Playback::open(const juce::File& file)
{
    close();
    std::unique_ptr<juce::AudioFormatReader> reader(formats.createReaderFor(file));
    if (reader == nullptr)
        return false;
    fileRate = reader->sampleRate;
    fileSource = std::make_unique<ReadAheadAudioSource>(std::move(reader));
    fileSource->setRealTime(deviceRunning.load());
    loopingSource = std::make_unique<LoopingAudioSource>(*fileSource);
    // The transport converts the file's rate to the device's; at most 2 channels.
    transport.setSource(loopingSource.get(), 0, nullptr, fileRate, 2);
    return true;
}

void Playback::close()
{
    transport.stop();
    // The change message asks for the stream's state, which needs a source: deliver it
    // while the source is still there.
    transport.dispatchPendingMessages();
    // Waits until the device thread has left the old chain.
    transport.setSource(nullptr);
    loopingSource = nullptr;
    fileSource = nullptr;
    fileRate = 0.0;
}

double Playback::getLengthInSeconds() const
{
    return fileRate > 0.0 ? (double) getLengthInSamples() / fileRate : 0.0;
}

void Playback::play()
{
    if (transport.hasStreamFinished())
        transport.setPosition(0.0);
    transport.start();
}

void Playback::pause()
{
    transport.stop();
}

void Playback::stop()
{
    transport.stop();
    const auto loop = getLoop();
    transport.setPosition(loop.isEmpty() ? 0.0 : loop.getStart());
}

void Playback::setLoop(juce::Range<double> seconds)
{
    if (loopingSource == nullptr)
        return;
    juce::Range<juce::int64> samples;
    if (! seconds.isEmpty() && fileRate > 0.0)
        samples = { (juce::int64) std::llround(seconds.getStart() * fileRate),
                    (juce::int64) std::llround(seconds.getEnd() * fileRate) };
    loopingSource->setLoopRange(samples);
    fileSource->setLoopHint(loopingSource->getLoopRange());
}

juce::Range<double> Playback::getLoop() const
{
    if (loopingSource == nullptr || fileRate <= 0.0)
        return {};
    const auto samples = loopingSource->getLoopRange();
    return { (double) samples.getStart() / fileRate, (double) samples.getEnd() / fileRate };
}

void Playback::audioDeviceAboutToStart(juce::AudioIODevice* device)
{
    deviceRunning = true;
    if (fileSource != nullptr)
        fileSource->setRealTime(true);
    timePitch.prepareToPlay(device->getCurrentBufferSizeSamples(), device->getCurrentSampleRate());
    prepared = true;
}

void Playback::audioDeviceStopped()
{
    prepared = false;
    timePitch.releaseResources();
    deviceRunning = false;
    if (fileSource != nullptr)
        fileSource->setRealTime(false);
}

void Playback::audioDeviceIOCallbackWithContext(const float* const*, int, float* const* outputChannelData,
                                                int numOutputChannels, int numSamples,
                                                const juce::AudioIODeviceCallbackContext&)
{
    float* channels[maxOutputChannels] = {};
    int numChannels = 0;
    for (int i = 0; i < numOutputChannels; ++i)
        if (auto* channel = outputChannelData[i])
        {
            juce::FloatVectorOperations::clear(channel, numSamples);
            if (numChannels < maxOutputChannels)
                channels[numChannels++] = channel;
        }
    if (! prepared.load() || numChannels == 0)
        return;
    // Refers to the device's memory: no allocation for up to 16 channels.
    juce::AudioBuffer<float> buffer(channels, numChannels, numSamples);
    juce::AudioSourceChannelInfo info(&buffer, 0, numSamples);
    timePitch.getNextAudioBlock(info);
}
