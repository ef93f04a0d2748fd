#pragma once
#include <juce_audio_basics/juce_audio_basics.h>
#include <atomic>
#include <memory>

namespace RubberBand
{
class RubberBandStretcher;
}

// The playback's last stage: slower playback without a change of pitch, and transposition,
// through a real-time time stretcher. At speed 1 without transposition the input passes
// untouched. Speed and transposition are set on the message thread and read on the audio
// thread through atomics; the stretcher and its buffers are made in prepareToPlay, so
// getNextAudioBlock neither allocates nor locks. Stereo.
class TimePitchAudioSource : public juce::AudioSource
{
public:
    static constexpr double minSpeed = 0.5;
    static constexpr double maxSpeed = 1.0;
    static constexpr int maxSemitones = 6;

    // `input` is not owned and must outlive this source.
    explicit TimePitchAudioSource(juce::AudioSource& input);
    ~TimePitchAudioSource() override;

    // Clamped to minSpeed..maxSpeed.
    void setSpeed(double speed);
    double getSpeed() const { return speedSetting.load(); }
    // Clamped to -maxSemitones..maxSemitones.
    void setSemitones(int semitones);
    int getSemitones() const { return semitoneSetting.load(); }

    void prepareToPlay(int samplesPerBlockExpected, double sampleRate) override;
    void releaseResources() override;
    void getNextAudioBlock(const juce::AudioSourceChannelInfo& info) override;

private:
    static constexpr int numChannels = 2;

    juce::AudioSource& input;
    std::unique_ptr<RubberBand::RubberBandStretcher> stretcher;
    juce::AudioBuffer<float> inputBuffer;
    juce::AudioBuffer<float> outputBuffer;
    int maxBlock = 0;
    std::atomic<double> speedSetting { 1.0 };
    std::atomic<int> semitoneSetting { 0 };
    // Audio thread only: what the stretcher was last set to, and whether it is in use.
    double appliedSpeed = 1.0;
    int appliedSemitones = 0;
    bool stretching = false;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR(TimePitchAudioSource)
};
