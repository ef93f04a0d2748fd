#pragma once
#include "controllable/lib/IntShortcutValue.h"
#include <juce_audio_basics/juce_audio_basics.h>
#include <memory>

namespace tezControllableAudio
{
// A positionable source over a replaceable inner source (held in its
// owner's slot) that keeps an int "nextReadPosition" parameter in step with
// the inner read position: a new parameter value seeks, every pull writes
// the position back. The slot is replaced, and the inner source used, only
// under this proxy's lock, so one thread may swap files while another pulls.
// Positions are 64-bit; the parameter shows them clamped to the int range.
template <typename InnerSource>
class PositionableAudioProxy : public juce::PositionableAudioSource
{
public:
    explicit PositionableAudioProxy(std::unique_ptr<InnerSource>* innerSlot) : slot(innerSlot) {}

    // Binds the position parameter's value; call before sharing the proxy.
    void bindPosition(tezControllableAPI::ParameterValue* positionValue) { position.updateTarget(positionValue); }

    // Installs `replacement` (may be null) and starts it at sample 0; the
    // previous inner source is released and returned for deletion.
    std::unique_ptr<InnerSource> replaceInnerSource(std::unique_ptr<InnerSource> replacement)
    {
        bool changed = false;
        {
            const juce::ScopedLock scopedLock(lock);
            if (*slot != nullptr)
                (*slot)->releaseResources();
            std::swap(*slot, replacement);
            if (*slot != nullptr)
            {
                (*slot)->setNextReadPosition(0);
                changed = position.store(0);
            }
        }
        announceIf(changed);
        return replacement;
    }

    void prepareToPlay(int samplesPerBlockExpected, double sampleRate) override
    {
        const juce::ScopedLock scopedLock(lock);
        if (*slot != nullptr)
            (*slot)->prepareToPlay(samplesPerBlockExpected, sampleRate);
    }

    void releaseResources() override
    {
        const juce::ScopedLock scopedLock(lock);
        if (*slot != nullptr)
            (*slot)->releaseResources();
    }

    void getNextAudioBlock(const juce::AudioSourceChannelInfo& info) override
    {
        bool changed = false;
        {
            const juce::ScopedLock scopedLock(lock);
            auto* inner = slot->get();
            if (inner == nullptr)
            {
                info.clearActiveBufferRegion();
                return;
            }
            if (position.isBound())
            {
                const int requested = position.get();
                if (requested != clampToInt(inner->getNextReadPosition()))
                    inner->setNextReadPosition(requested);
            }
            inner->getNextAudioBlock(info);
            changed = position.store(clampToInt(inner->getNextReadPosition()));
        }
        // Listeners run outside the lock.
        announceIf(changed);
    }

    void setNextReadPosition(juce::int64 newPosition) override
    {
        bool changed = false;
        {
            const juce::ScopedLock scopedLock(lock);
            if (*slot != nullptr)
                (*slot)->setNextReadPosition(newPosition);
            // Kept in step, or the next pull would seek back to the old value.
            changed = position.store(clampToInt(newPosition));
        }
        announceIf(changed);
    }

    juce::int64 getNextReadPosition() const override
    {
        const juce::ScopedLock scopedLock(lock);
        return *slot != nullptr ? (*slot)->getNextReadPosition() : 0;
    }

    juce::int64 getTotalLength() const override
    {
        const juce::ScopedLock scopedLock(lock);
        return *slot != nullptr ? (*slot)->getTotalLength() : 0;
    }

    bool isLooping() const override
    {
        const juce::ScopedLock scopedLock(lock);
        return *slot != nullptr && (*slot)->isLooping();
    }

    void setLooping(bool shouldLoop) override
    {
        const juce::ScopedLock scopedLock(lock);
        if (*slot != nullptr)
            (*slot)->setLooping(shouldLoop);
    }

    const juce::CriticalSection& getLock() const { return lock; }

    static int clampToInt(juce::int64 samples)
    {
        return (int) juce::jlimit<juce::int64>(std::numeric_limits<int>::min(), std::numeric_limits<int>::max(),
                                               samples);
    }

private:
    void announceIf(bool changed)
    {
        if (changed)
            if (auto* parameter = position.getFinalParameter())
                parameter->informChangeListeners(true, false);
    }

    std::unique_ptr<InnerSource>* slot;
    juce::CriticalSection lock;
    tezControllableLib::IntShortcutValue position;
};
}
