#pragma once
#include "controllable/audio/CrossfadeableSource.h"
#include "controllable/handle/BoolParamDefHandle.h"
#include "controllable/handle/IntParamDefHandle.h"
#include "controllable/lib/BasicControllable.h"
#include <juce_audio_formats/juce_audio_formats.h>

namespace tezControllableAudio
{
// Plays samples held in memory from a movable read position, optionally
// looping; "nextReadPosition", "totalLength" and "sourceLooping" are its
// parameters. The block callback holds bufferLock, which any thread takes
// briefly to swap the samples (replaceSampleData); files are read outside
// the lock. Position and looping are read and written raw on the audio path,
// and "nextReadPosition" listeners are told once per block.
class MemoryAudioSource : public juce::PositionableAudioSource,
                          public tezControllableLib::BasicControllable,
                          public CrossfadeableSource
{
public:
    // Result codes of readFromFile.
    enum ReadResult
    {
        readOk = 0,
        noReader = 1,
        noChannels = 2,
        noSamples = 3,
        tooManySamples = 4,
        // The header claims more audio than the file can hold, or more than
        // maxSampleBytes of memory.
        implausibleLength = 5
    };

    // Largest sample memory readFromFile allocates (1 GiB: about 50 minutes
    // of stereo at 44.1 kHz).
    static constexpr juce::int64 maxSampleBytes = juce::int64(1) << 30;

    MemoryAudioSource();
    ~MemoryAudioSource() override;

    void prepareToPlay(int, double) override {}
    void releaseResources() override {}
    void getNextAudioBlock(const juce::AudioSourceChannelInfo& info) override;

    // Raw write: no clamping, no notification, no lock.
    void setNextReadPosition(juce::int64 newPosition) override;
    juce::int64 getNextReadPosition() const override;
    juce::int64 getTotalLength() const override;
    bool isLooping() const override;

    void onBeginCrossfadeOut() override;
    void onEndCrossfadeOut() override;

    // Swaps in `buffer` (may be null) under the lock, sets "totalLength" and
    // rewinds "nextReadPosition" (listeners hear both). With deleteOld the
    // source deletes the previous buffer and owns the new one (deleting it
    // when replaced or destroyed); without, the caller keeps both. A buffer
    // the source read from a file is always its own.
    virtual void replaceSampleData(juce::AudioBuffer<float>* buffer, bool deleteOld);

    // Loads the whole file (WAV, AIFF, MP3, FLAC, Ogg); a ReadResult. On
    // failure the samples, length and position stay as they were.
    int readFromFile(const juce::File& file);
    int readFromFile(const juce::String& path);

    // Writes all samples as a 16-bit WAV at the sample rate of the last file
    // read (44100 without one), replacing the file through a temporary one.
    // 0 on success; 1 without samples, 2 when the file cannot be written.
    int writeToFile(const juce::String& path);

    double getSampleRate() const { return sampleRate; }

    // A new buffer, owned by the caller, with every channel reversed.
    static juce::AudioBuffer<float>* reverseBuffer(juce::AudioBuffer<float>* buffer);

protected:
    void clearRegion(const juce::AudioSourceChannelInfo& info, int start, int numSamples);

    juce::CriticalSection bufferLock;
    juce::AudioBuffer<float>* sampleBuffer = nullptr;
    bool ownsSampleBuffer = false;
    int savedReadPosition = 0;
    double sampleRate = 44100.0;

    tezControllableHandle::IntParamDefHandle nextReadPosition;
    tezControllableHandle::IntParamDefHandle totalLength;
    tezControllableHandle::BoolParamDefHandle sourceLooping;

private:
    void swapBuffer(juce::AudioBuffer<float>* buffer, bool deleteOld, bool takeOwnership);
};
}
