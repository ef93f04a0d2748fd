#pragma once
#include <juce_audio_devices/juce_audio_devices.h>

// An output device for tests that plays nothing but asks for its blocks at the pace of
// real time, on a thread of its own, as a sound card does (the ALSA null device takes
// samples as fast as they come). Two outputs at 44.1 kHz in blocks of 512.
class PacedNullDeviceType : public juce::AudioIODeviceType
{
public:
    static constexpr const char* typeName = "Paced null";

    PacedNullDeviceType();

    void scanForDevices() override {}
    juce::StringArray getDeviceNames(bool wantInputNames = false) const override;
    int getDefaultDeviceIndex(bool) const override { return 0; }
    int getIndexOfDevice(juce::AudioIODevice* device, bool asInput) const override;
    bool hasSeparateInputsAndOutputs() const override { return false; }
    juce::AudioIODevice* createDevice(const juce::String& outputDeviceName, const juce::String&) override;
};
