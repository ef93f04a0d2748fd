// What the playback chain does on the audio thread: every allocation (a replaced operator
// new) and every mutex taken (pthread_mutex_lock interposed) is counted while a stand-in
// audio thread pulls blocks, with Speed and Key changed on another thread meanwhile. Both
// must stay zero. The sanitizers have their own allocator and lock interceptors: there the
// test is skipped.
#include "app/LoopingAudioSource.h"
#include "app/PlaybackTransport.h"
#include "app/TimePitchAudioSource.h"
#include "support/TestMessageLoop.h"

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <dlfcn.h>
#include <gtest/gtest.h>
#include <new>
#include <pthread.h>
#include <thread>

#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
#define SDKDEMO_COUNTS_AUDIO_THREAD 0
#else
#define SDKDEMO_COUNTS_AUDIO_THREAD 1
#endif

namespace
{
thread_local bool counting = false;
std::atomic<int> allocations { 0 };
std::atomic<int> locks { 0 };
}

#if SDKDEMO_COUNTS_AUDIO_THREAD
void* operator new(std::size_t size)
{
    if (counting)
        ++allocations;
    if (auto* p = std::malloc(size == 0 ? 1 : size))
        return p;
    throw std::bad_alloc();
}

void* operator new[](std::size_t size)
{
    return operator new(size);
}

void* operator new(std::size_t size, std::align_val_t alignment)
{
    if (counting)
        ++allocations;
    const auto align = juce::jmax((std::size_t) alignment, sizeof(void*));
    void* p = nullptr;
    if (posix_memalign(&p, align, size == 0 ? 1 : size) == 0)
        return p;
    throw std::bad_alloc();
}

void* operator new[](std::size_t size, std::align_val_t alignment)
{
    return operator new(size, alignment);
}

void operator delete(void* p) noexcept
{
    std::free(p);
}
void operator delete[](void* p) noexcept
{
    std::free(p);
}
void operator delete(void* p, std::size_t) noexcept
{
    std::free(p);
}
void operator delete[](void* p, std::size_t) noexcept
{
    std::free(p);
}
void operator delete(void* p, std::align_val_t) noexcept
{
    std::free(p);
}
void operator delete[](void* p, std::align_val_t) noexcept
{
    std::free(p);
}
void operator delete(void* p, std::size_t, std::align_val_t) noexcept
{
    std::free(p);
}
void operator delete[](void* p, std::size_t, std::align_val_t) noexcept
{
    std::free(p);
}

extern "C" int pthread_mutex_lock(pthread_mutex_t* mutex)
{
    using Lock = int (*)(pthread_mutex_t*);
    static const auto real = (Lock) dlsym(RTLD_NEXT, "pthread_mutex_lock");
    if (counting)
        ++locks;
    return real(mutex);
}
#endif

namespace
{
constexpr double rate = 44100.0;
constexpr int blockSize = 512;

juce::AudioBuffer<float> tone(int numSamples)
{
    juce::AudioBuffer<float> buffer(2, numSamples);
    for (int i = 0; i < numSamples; ++i)
    {
        const auto value = 0.5f * (float) std::sin(2.0 * juce::MathConstants<double>::pi * 440.0 * i / rate);
        buffer.setSample(0, i, value);
        buffer.setSample(1, i, value);
    }
    return buffer;
}

TEST(AudioThread, PlaybackBlocksNeitherAllocateNorLockWhileSpeedAndKeyChange)
{
    if (! SDKDEMO_COUNTS_AUDIO_THREAD)
        GTEST_SKIP() << "the sanitizers replace the allocator and the locks";
    // The program's chain: file (here in memory, at 48 kHz for the rate conversion) ->
    // loop -> transport -> speed and transposition -> the device at 44.1 kHz.
    auto audio = tone((int) rate * 4);
    juce::MemoryAudioSource memory(audio, false, false);
    LoopingAudioSource looping(memory);
    PlaybackTransport transport;
    transport.setSource(&looping, 0, nullptr, 48000.0, 2);
    TimePitchAudioSource timePitch(transport);
    timePitch.prepareToPlay(blockSize, rate);
    looping.setLoopRange({ 22050, 66150 });
    transport.start();

    std::atomic<bool> done { false };
    std::atomic<int> blocks { 0 };
    std::atomic<float> loudest { 0.0f };
    std::thread audioThread([&] {
        juce::AudioBuffer<float> buffer(2, blockSize);
        counting = true;
        while (! done)
        {
            juce::AudioSourceChannelInfo info(buffer);
            timePitch.getNextAudioBlock(info);
            loudest = juce::jmax(loudest.load(), buffer.getMagnitude(0, blockSize));
            ++blocks;
        }
        counting = false;
    });
    // Speed and Key as a user drags them: every few blocks, both ways, back to plain.
    const double speeds[] = { 0.75, 0.5, 1.0, 0.9, 1.0 };
    const int keys[] = { 2, -3, 0, 5, 0 };
    // Between the changes the user pauses, seeks and plays on.
    for (int step = 0; step < 5; ++step)
    {
        timePitch.setSpeed(speeds[step]);
        timePitch.setSemitones(keys[step]);
        if (step == 2)
            transport.stop();
        if (step == 3)
        {
            transport.setPosition(0.25);
            transport.start();
        }
        const auto target = blocks.load() + 40;
        while (blocks.load() < target)
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    done = true;
    audioThread.join();
    EXPECT_GT(blocks.load(), 200);
    EXPECT_GT(loudest.load(), 0.1f) << "the chain played";
    EXPECT_EQ(allocations.load(), 0);
    EXPECT_EQ(locks.load(), 0);
    EXPECT_TRUE(transport.isPlaying());
    timePitch.releaseResources();
    transport.setSource(nullptr);
}

// The counters themselves: an allocation and a mutex on a counted thread are seen.
TEST(AudioThread, TheCountersSeeAllocationsAndLocks)
{
    if (! SDKDEMO_COUNTS_AUDIO_THREAD)
        GTEST_SKIP() << "the sanitizers replace the allocator and the locks";
    const auto before = std::make_pair(allocations.load(), locks.load());
    std::thread([] {
        counting = true;
        auto* p = new int(3);
        std::mutex mutex;
        {
            const std::lock_guard<std::mutex> lock(mutex);
            *p += 1;
        }
        delete p;
        counting = false;
    }).join();
    EXPECT_EQ(allocations.load(), before.first + 1);
    EXPECT_EQ(locks.load(), before.second + 1);
    allocations = before.first;
    locks = before.second;
}
}
