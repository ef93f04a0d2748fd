#include "app/TimePitchAudioSource.h"

#include <rubberband/RubberBandStretcher.h>
#include <cmath>

namespace
{
// Input blocks are at most this long whatever the device asks for.
constexpr int inputBlock = 1024;
}

TimePitchAudioSource::TimePitchAudioSource(juce::AudioSource& inputSource) : input(inputSource) {}

TimePitchAudioSource::~TimePitchAudioSource() = default;

void TimePitchAudioSource::setSpeed(double speed)
{
    speedSetting.store(juce::jlimit(minSpeed, maxSpeed, speed));
}

void TimePitchAudioSource::setSemitones(int semitones)
{
    semitoneSetting.store(juce::jlimit(-maxSemitones, maxSemitones, semitones));
}

void TimePitchAudioSource::prepareToPlay(int samplesPerBlockExpected, double sampleRate)
{
    input.prepareToPlay(samplesPerBlockExpected, sampleRate);
    using Stretcher = RubberBand::RubberBandStretcher;
    stretcher =
        std::make_unique<Stretcher>((size_t) juce::jmax(1.0, sampleRate), (size_t) numChannels,
                                    Stretcher::OptionProcessRealTime | Stretcher::OptionPitchHighConsistency, 1.0, 1.0);
    maxBlock = juce::jmax(inputBlock, samplesPerBlockExpected);
    stretcher->setMaxProcessSize((size_t) maxBlock);
    inputBuffer.setSize(numChannels, maxBlock);
    outputBuffer.setSize(numChannels, juce::jmax(maxBlock, samplesPerBlockExpected));
    appliedSpeed = 1.0;
    appliedSemitones = 0;
    stretching = false;
}

void TimePitchAudioSource::releaseResources()
{
    input.releaseResources();
    stretcher.reset();
}

void TimePitchAudioSource::getNextAudioBlock(const juce::AudioSourceChannelInfo& info)
{
    const auto speed = speedSetting.load();
    const auto semitones = semitoneSetting.load();
    const bool wanted = speed < 1.0 || semitones != 0;
    if (stretcher == nullptr || (! wanted && ! stretching) || info.numSamples > outputBuffer.getNumSamples())
    {
        input.getNextAudioBlock(info);
        return;
    }
    if (! wanted)
    {
        // Back to the plain signal: what the stretcher still holds is dropped.
        stretching = false;
        input.getNextAudioBlock(info);
        return;
    }
    if (! stretching)
    {
        stretcher->reset();
        stretching = true;
    }
    if (speed != appliedSpeed || semitones != appliedSemitones)
    {
        stretcher->setTimeRatio(1.0 / speed);
        stretcher->setPitchScale(std::pow(2.0, semitones / 12.0));
        appliedSpeed = speed;
        appliedSemitones = semitones;
    }

    // Feed until enough output is ready; the guard ends a stretcher that stops answering.
    for (int guard = 0; guard < 64 && stretcher->available() < info.numSamples; ++guard)
    {
        const auto required = juce::jlimit(1, maxBlock, (int) stretcher->getSamplesRequired());
        juce::AudioSourceChannelInfo block(&inputBuffer, 0, required);
        block.clearActiveBufferRegion();
        input.getNextAudioBlock(block);
        stretcher->process(inputBuffer.getArrayOfReadPointers(), (size_t) required, false);
    }

    const auto ready = juce::jmin(info.numSamples, juce::jmax(0, (int) stretcher->available()));
    const auto got = ready > 0 ? (int) stretcher->retrieve(outputBuffer.getArrayOfWritePointers(), (size_t) ready) : 0;
    for (int channel = 0; channel < info.buffer->getNumChannels(); ++channel)
    {
        const auto source = juce::jmin(channel, numChannels - 1);
        if (got > 0)
            info.buffer->copyFrom(channel, info.startSample, outputBuffer, source, 0, got);
        if (got < info.numSamples)
            info.buffer->clear(channel, info.startSample + got, info.numSamples - got);
    }
}
