/*
 * Plays the input slower or transposed through a RubberBand stretcher without allocating on the
 * audio thread. Each setter clamps and stores its value atomically, then builds a new stretcher on
 * the calling thread into `pending`. getNextAudioBlock swaps that stretcher in and parks the old
 * one in `handedBack`, which the next setter, prepareToPlay, releaseResources or the destructor
 * deletes. prepareToPlay must run before playback: it sizes both buffers and makes the first
 * stretcher. Until then, and after releaseResources, setters publish nothing.
 */
#include "app/TimePitchAudioSource.h"

#include <rubberband/RubberBandStretcher.h>
#include <cmath>

namespace
{
// Input blocks are at most this long whatever the device asks for.
constexpr int inputBlock = 1024;
}

TimePitchAudioSource::TimePitchAudioSource(juce::AudioSource& inputSource) : input(inputSource) {}

TimePitchAudioSource::~TimePitchAudioSource()
{
    delete pending.exchange(nullptr);
    deleteHandedBack();
}

void TimePitchAudioSource::setSpeed(double speed)
{
    speedSetting.store(juce::jlimit(minSpeed, maxSpeed, speed));
    publishStretcher();
}

void TimePitchAudioSource::setSemitones(int semitones)
{
    semitoneSetting.store(juce::jlimit(-maxSemitones, maxSemitones, semitones));
    publishStretcher();
}

std::unique_ptr<TimePitchAudioSource::Stretcher> TimePitchAudioSource::makeStretcher() const
{
    // The time ratio is the inverse of speed, so speed 0.5 gives ratio 2. The pitch scale is
    // 2^(semitones/12), so -6 gives about 0.707. The rate is floored at 1 so the stretcher is
    // never built for rate 0.
    auto made = std::make_unique<Stretcher>((size_t) juce::jmax(1.0, preparedRate.load()), (size_t) numChannels,
                                            Stretcher::OptionProcessRealTime | Stretcher::OptionPitchHighConsistency,
                                            1.0 / speedSetting.load(), std::pow(2.0, semitoneSetting.load() / 12.0));
    made->setMaxProcessSize((size_t) maxBlock);
    return made;
}

void TimePitchAudioSource::publishStretcher()
{
    deleteHandedBack();
    // There is no rate to build for yet. prepareToPlay builds a stretcher from the stored settings
    // anyway.
    if (preparedRate.load() <= 0.0)
        return;
    // One the audio thread has not taken up yet is replaced: it never will be.
    delete pending.exchange(makeStretcher().release());
}

void TimePitchAudioSource::deleteHandedBack()
{
    delete handedBack.exchange(nullptr);
}

void TimePitchAudioSource::prepareToPlay(int samplesPerBlockExpected, double sampleRate)
{
    input.prepareToPlay(samplesPerBlockExpected, sampleRate);
    maxBlock = juce::jmax(inputBlock, samplesPerBlockExpected);
    preparedRate.store(juce::jmax(1.0, sampleRate));
    delete pending.exchange(nullptr);
    deleteHandedBack();
    stretcher = makeStretcher();
    inputBuffer.setSize(numChannels, maxBlock);
    outputBuffer.setSize(numChannels, juce::jmax(maxBlock, samplesPerBlockExpected));
    stretching = false;
    stale = false;
}

void TimePitchAudioSource::releaseResources()
{
    input.releaseResources();
    preparedRate.store(0.0);
    delete pending.exchange(nullptr);
    deleteHandedBack();
    stretcher.reset();
}

void TimePitchAudioSource::getNextAudioBlock(const juce::AudioSourceChannelInfo& info)
{
    // A new stretcher is taken up once the last one handed back has been collected.
    if (pending.load() != nullptr && handedBack.load() == nullptr)
        if (auto* fresh = pending.exchange(nullptr))
        {
            handedBack.store(stretcher.release());
            stretcher.reset(fresh);
            stretching = false;
            stale = false;
        }

    const auto speed = speedSetting.load();
    const auto semitones = semitoneSetting.load();
    const bool wanted = speed < 1.0 || semitones != 0;
    // Plain input in four cases: with no stretcher, at plain settings, when the device block
    // exceeds outputBuffer, or when the stretcher still holds audio from before a return to plain
    // playback.
    if (stretcher == nullptr || (! wanted && ! stretching) || info.numSamples > outputBuffer.getNumSamples()
        || (wanted && stale))
    {
        input.getNextAudioBlock(info);
        return;
    }
    if (! wanted)
    {
        // Back to the plain signal: what the stretcher still holds is dropped with it, when
        // the next change brings a new one.
        stretching = false;
        stale = true;
        input.getNextAudioBlock(info);
        return;
    }
    stretching = true;
    // Feed until enough output is ready; the guard ends a stretcher that stops answering.
    for (int guard = 0; guard < 64 && stretcher->available() < info.numSamples; ++guard)
    {
        // The stretcher's request is clamped to 1..maxBlock. Each feed then fits inputBuffer, and
        // every pass gives it at least one sample.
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
        // Device channels beyond the stretcher's two repeat its last channel.
        const auto source = juce::jmin(channel, numChannels - 1);
        if (got > 0)
            info.buffer->copyFrom(channel, info.startSample, outputBuffer, source, 0, got);
        if (got < info.numSamples)
            info.buffer->clear(channel, info.startSample + got, info.numSamples - got);
    }
}
