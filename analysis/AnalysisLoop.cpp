/*
 * Drives an analysis chain from start to end in fixed-size blocks on the calling thread. It asks
 * the stop query before each block and reports the fraction read after it. The chain is prepared
 * first and released last, whether the loop finished, stopped or read nothing.
 */
#include "analysis/AnalysisLoop.h"

bool AnalysisLoop::pullWholeFile(tezControllableAudio::AudioSourceChain& chain, juce::int64 totalLength,
                                 double sampleRate, int numChannels, int blockSize, const StopQuery& shouldStop,
                                 const ProgressSink& setProgress)
{
    // Without a positionable root, nothing is rewound and the chain is pulled from wherever its
    // source stands.
    if (auto* root = chain.getPositionableRootSource())
        root->setNextReadPosition(0);

    auto* source = chain.getAudioSource();
    source->prepareToPlay(blockSize, sampleRate);

    // A loop with no block to pull would never end: such sizes read nothing.
    const bool sizesValid = blockSize > 0 && numChannels > 0 && totalLength >= 0;
    juce::int64 remaining = sizesValid ? totalLength : 0;
    if (sizesValid && totalLength > 0)
    {
        juce::AudioBuffer<float> buffer(numChannels, blockSize);
        juce::AudioSourceChannelInfo info(&buffer, 0, blockSize);
        while (remaining > 0)
        {
            if (shouldStop && shouldStop())
                break;
            // Example: totalLength 10000 and blockSize 4096 give blocks of 4096, 4096 and 1808
            // samples.
            info.numSamples = (int) juce::jmin((juce::int64) blockSize, remaining);
            source->getNextAudioBlock(info);
            remaining -= info.numSamples;
            if (setProgress)
                setProgress((double) (totalLength - remaining) / (double) totalLength);
        }
    }

    source->releaseResources();
    // A stop leaves remaining above zero, so a cancelled pull answers false even though the chain
    // was still released.
    return sizesValid && remaining == 0;
}
