// What the playback chain does on the audio thread: every allocation (a replaced operator
// new), every mutex taken (pthread_mutex_lock interposed) and every read from a file
// (read and pread interposed) is counted while a stand-in audio thread pulls blocks, with
// Speed and Key changed on another thread meanwhile. All must stay zero. The sanitizers
// have their own allocator and interceptors: there the test is skipped.
#include "app/LoopingAudioSource.h"
#include "app/Playback.h"
#include "app/PlaybackTransport.h"
#include "app/TimePitchAudioSource.h"
#include "support/PacedNullDevice.h"
#include "support/TestAudioFiles.h"
#include "support/TestMessageLoop.h"

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <dlfcn.h>
#include <gtest/gtest.h>
#include <new>
#include <pthread.h>
#include <thread>
#include <unistd.h>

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
std::atomic<int> fileReads { 0 };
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

extern "C" ssize_t read(int fd, void* buffer, size_t size)
{
    using Read = ssize_t (*)(int, void*, size_t);
    static const auto real = (Read) dlsym(RTLD_NEXT, "read");
    if (counting)
        ++fileReads;
    return real(fd, buffer, size);
}

extern "C" ssize_t pread(int fd, void* buffer, size_t size, off_t offset)
{
    using Read = ssize_t (*)(int, void*, size_t, off_t);
    static const auto real = (Read) dlsym(RTLD_NEXT, "pread");
    if (counting)
        ++fileReads;
    return real(fd, buffer, size, offset);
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

// The whole window's chain from a file on disk, as the device calls it: the file read
// ahead on its own thread, loop, transport, speed and Key. The device thread reads nothing
// from the file while the user seeks, loops, pauses and drags Speed and Key.
TEST(AudioThread, TheDeviceCallbackNeitherReadsTheFileNorAllocatesNorLocks)
{
    if (! SDKDEMO_COUNTS_AUDIO_THREAD)
        GTEST_SKIP() << "the sanitizers replace the allocator and the locks";
    TestAudioFiles::TemporaryDirectory directory;
    const auto file = directory.getFile("song.wav");
    ASSERT_TRUE(
        TestAudioFiles::writeWavOrAiff(file, TestAudioFiles::makeSine(2, 48000 * 20, 48000.0, 440.0, 0.5f), 48000.0));
    Playback playback(Playback::Output::none);
    ASSERT_TRUE(playback.open(file));
    auto& callback = playback.getDeviceCallback();
    std::unique_ptr<juce::AudioIODevice> device(PacedNullDeviceType().createDevice({}, {}));
    callback.audioDeviceAboutToStart(device.get());
    playback.play();

    std::atomic<bool> done { false };
    std::atomic<int> blocks { 0 };
    std::atomic<float> loudest { 0.0f };
    std::thread audioThread([&] {
        juce::AudioBuffer<float> buffer(2, blockSize);
        counting = true;
        while (! done)
        {
            callback.audioDeviceIOCallbackWithContext(nullptr, 0, buffer.getArrayOfWritePointers(), 2, blockSize, {});
            loudest = juce::jmax(loudest.load(), buffer.getMagnitude(0, blockSize));
            ++blocks;
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        counting = false;
    });
    const auto waitBlocks = [&](int count) {
        const auto target = blocks.load() + count;
        while (blocks.load() < target)
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
    };
    waitBlocks(40);
    for (int step = 0; step < 6; ++step)
    {
        playback.setSpeed(step % 2 == 0 ? 0.75 : 1.0);
        playback.setSemitones(step % 3 - 1);
        switch (step)
        {
            case 0: playback.setLoop({ 1.0, 1.5 }); break;
            case 1: playback.setPosition(15.0); break; // far outside what was read ahead
            case 2: playback.pause(); break;
            case 3: playback.play(); break;
            case 4: playback.setLoop({}); break;
            default: playback.stop(); break;
        }
        waitBlocks(40);
    }
    done = true;
    audioThread.join();
    callback.audioDeviceStopped();
    EXPECT_GT(loudest.load(), 0.1f) << "the chain played";
    EXPECT_EQ(allocations.load(), 0);
    EXPECT_EQ(locks.load(), 0);
    EXPECT_EQ(fileReads.load(), 0);
}

// The counters themselves: an allocation, a mutex and a file read on a counted thread are
// seen.
TEST(AudioThread, TheCountersSeeAllocationsLocksAndFileReads)
{
    if (! SDKDEMO_COUNTS_AUDIO_THREAD)
        GTEST_SKIP() << "the sanitizers replace the allocator and the locks";
    TestAudioFiles::TemporaryDirectory directory;
    const auto file = directory.getFile("text.txt");
    ASSERT_TRUE(file.replaceWithText("some text"));
    const auto before = std::make_tuple(allocations.load(), locks.load(), fileReads.load());
    std::thread([&] {
        // Made before counting: only the read is counted.
        juce::FileInputStream stream(file);
        char text[4] = {};
        counting = true;
        auto* p = new int(3);
        std::mutex mutex;
        {
            const std::lock_guard<std::mutex> lock(mutex);
            *p += 1;
        }
        delete p;
        stream.read(text, 4);
        counting = false;
    }).join();
    EXPECT_EQ(allocations.load(), std::get<0>(before) + 1);
    EXPECT_EQ(locks.load(), std::get<1>(before) + 1);
    EXPECT_GE(fileReads.load(), std::get<2>(before) + 1);
    allocations = std::get<0>(before);
    locks = std::get<1>(before);
    fileReads = std::get<2>(before);
}
}
