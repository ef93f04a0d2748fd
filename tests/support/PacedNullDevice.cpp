/*
 * An audio output device for tests that calls its callback with a two-channel block of 512 frames
 * every 512/44100 seconds, on its own high-priority thread, and a device type that offers only
 * this device. start hands the callback to the thread through an atomic pointer that is read once
 * per block. stop ends the thread before telling the old callback it has stopped, so no block runs
 * after audioDeviceStopped. Opening only sets a flag; rate, block size and channels are fixed.
 */
#include "support/PacedNullDevice.h"

#include <chrono>

namespace
{
constexpr double rate = 44100.0;
constexpr int blockSize = 512;
const char* const deviceName = "Paced null output";

class PacedNullDevice : public juce::AudioIODevice, private juce::Thread
{
public:
    PacedNullDevice() : juce::AudioIODevice(deviceName, PacedNullDeviceType::typeName), juce::Thread("paced null") {}
    ~PacedNullDevice() override { close(); }

    juce::StringArray getOutputChannelNames() override { return { "Left", "Right" }; }
    juce::StringArray getInputChannelNames() override { return {}; }
    juce::Array<double> getAvailableSampleRates() override { return { rate }; }
    juce::Array<int> getAvailableBufferSizes() override { return { blockSize }; }
    int getDefaultBufferSize() override { return blockSize; }
    juce::String open(const juce::BigInteger&, const juce::BigInteger&, double, int) override
    {
        opened = true;
        return {};
    }
    void close() override
    {
        // The destructor calls close, so stopping here means the thread never outlives the device.
        stop();
        opened = false;
    }
    bool isOpen() override { return opened; }
    void start(juce::AudioIODeviceCallback* newCallback) override
    {
        // A new callback replaces a running one only after the old one is stopped; a null callback
        // leaves the device stopped.
        stop();
        if (newCallback == nullptr)
            return;
        // The callback is prepared before the pointer is published and the thread starts, so its
        // first block never comes before audioDeviceAboutToStart.
        newCallback->audioDeviceAboutToStart(this);
        callback = newCallback;
        startThread(juce::Thread::Priority::high);
    }
    void stop() override
    {
        stopThread(2000);
        if (auto* old = callback.exchange(nullptr))
            old->audioDeviceStopped();
    }
    bool isPlaying() override { return callback.load() != nullptr; }
    juce::String getLastError() override { return {}; }
    int getCurrentBufferSizeSamples() override { return blockSize; }
    double getCurrentSampleRate() override { return rate; }
    int getCurrentBitDepth() override { return 32; }
    // 3 is the bit mask 0b11: output channels 0 and 1 are active.
    juce::BigInteger getActiveOutputChannels() const override { return 3; }
    juce::BigInteger getActiveInputChannels() const override { return 0; }
    int getOutputLatencyInSamples() override { return 0; }
    int getInputLatencyInSamples() override { return 0; }

private:
    void run() override
    {
        juce::AudioBuffer<float> buffer(2, blockSize);
        // One block lasts 512 / 44100 ≈ 11.6 ms; `next` is the time the following block is due.
        const auto period = std::chrono::duration<double>(blockSize / rate);
        auto next = std::chrono::steady_clock::now();
        while (! threadShouldExit())
        {
            if (auto* current = callback.load())
                current->audioDeviceIOCallbackWithContext(nullptr, 0, buffer.getArrayOfWritePointers(), 2, blockSize,
                                                          {});
            next += std::chrono::duration_cast<std::chrono::steady_clock::duration>(period);
            // A late block is not made up by a burst: the clock starts again from now.
            const auto now = std::chrono::steady_clock::now();
            if (next < now)
                next = now;
            else
                juce::Thread::sleep((int) std::chrono::duration_cast<std::chrono::milliseconds>(next - now).count());
        }
    }

    std::atomic<juce::AudioIODeviceCallback*> callback { nullptr };
    bool opened = false;
};
}

PacedNullDeviceType::PacedNullDeviceType() : juce::AudioIODeviceType(typeName) {}

juce::StringArray PacedNullDeviceType::getDeviceNames(bool wantInputNames) const
{
    return wantInputNames ? juce::StringArray() : juce::StringArray(deviceName);
}

int PacedNullDeviceType::getIndexOfDevice(juce::AudioIODevice* device, bool asInput) const
{
    return device != nullptr && ! asInput ? 0 : -1;
}

juce::AudioIODevice* PacedNullDeviceType::createDevice(const juce::String& outputDeviceName, const juce::String&)
{
    // An empty name picks the default, which is the only device; any other name gives null.
    return outputDeviceName.isEmpty() || outputDeviceName == deviceName ? new PacedNullDevice() : nullptr;
}
