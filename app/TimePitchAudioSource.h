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
// untouched. The stretcher's own setters allocate, so they are never called while playing:
// each change of speed or transposition makes a new stretcher on the calling (message)
// thread, handed to the audio thread through an atomic pointer; the audio thread hands the
// old one back the same way, and the next change (or releaseResources) deletes it. So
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

    // Clamped to minSpeed..maxSpeed. Message thread (not the audio thread).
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
    using Stretcher = RubberBand::RubberBandStretcher;

    std::unique_ptr<Stretcher> makeStretcher() const;
    // A stretcher for the current settings, for the audio thread to take up.
    void publishStretcher();
    void deleteHandedBack();

    juce::AudioSource& input;
    // Audio thread only while playing.
    std::unique_ptr<Stretcher> stretcher;
    // New stretchers on their way to the audio thread, and old ones on their way back.
    std::atomic<Stretcher*> pending { nullptr };
    std::atomic<Stretcher*> handedBack { nullptr };
    std::atomic<double> preparedRate { 0.0 };
    juce::AudioBuffer<float> inputBuffer;
    juce::AudioBuffer<float> outputBuffer;
    int maxBlock = 0;
    std::atomic<double> speedSetting { 1.0 };
    std::atomic<int> semitoneSetting { 0 };
    // Audio thread only: the stretcher is in use, or holds audio from before a plain stretch.
    bool stretching = false;
    bool stale = false;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR(TimePitchAudioSource)
};
