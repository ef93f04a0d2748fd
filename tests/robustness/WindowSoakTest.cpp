// A long working day in the window: rounds of loading a file and cancelling it at a random
// point, loading another to the end, switching the dictionary, playing, seeking and
// dropping a damaged file; then the window closes. Nothing may crash, the live heap may not
// grow from round to round, and no thread may outlive the window. The address-sanitizer
// build adds the leak check at exit.
//
// The suite runs a few rounds. The full day, by hand, in the sanitizer build:
//   SOAK_ROUNDS=200 HOME=$(scripts/null-audio-home.sh) xvfb-run -a build-asan/tests/robustness/window_soak_tests
// SOAK_SEED picks another sequence of random points (the seed is printed).
#include "app/MainComponent.h"
#include "controllable/api/ParameterType.h"
#include "support/TestAudioFiles.h"
#include "support/TestAlertWindows.h"
#include "support/TestMessageLoop.h"
#include "support/TestMouseEvents.h"
#include "example_song/ExampleSong.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <malloc.h>
#include <random>
#include <thread>

#if defined(__has_feature)
#if __has_feature(address_sanitizer)
#define SOAK_UNDER_ASAN 1
#endif
#endif
#if defined(__SANITIZE_ADDRESS__)
#define SOAK_UNDER_ASAN 1
#endif
#if SOAK_UNDER_ASAN
// From the sanitizer runtime (GCC does not install its header).
extern "C" size_t __sanitizer_get_current_allocated_bytes();
#endif

namespace
{
constexpr double rate = 44100.0;

int environmentNumber(const char* name, int fallback)
{
    const char* text = std::getenv(name);
    return text != nullptr && *text != 0 ? std::atoi(text) : fallback;
}

// Bytes the program holds on the heap right now (the sanitizer's count under it, where
// freed memory sits in quarantine and the resident size says nothing).
long long liveHeapBytes()
{
#if SOAK_UNDER_ASAN
    return (long long) __sanitizer_get_current_allocated_bytes();
#else
    return (long long) mallinfo2().uordblks;
#endif
}

int numThreads()
{
    return juce::File("/proc/self/task").getNumberOfChildFiles(juce::File::findDirectories);
}

juce::String threadNames()
{
    juce::StringArray names;
    for (const auto& task :
         juce::RangedDirectoryIterator(juce::File("/proc/self/task"), false, "*", juce::File::findDirectories))
        names.add(task.getFile().getChildFile("comm").loadFileAsString().trim());
    return names.joinIntoString(", ");
}

void closeAlerts()
{
    juce::ModalComponentManager::getInstance()->cancelAllModalComponents();
    for (auto* alert : TestAlertWindows::visible())
        alert->exitModalState(0);
    TestMessageLoop::pump(10);
}

// Presses Cancel in the progress window once it has been up for `delayMs`.
class CancelAfter : private juce::Timer
{
public:
    explicit CancelAfter(int delayMs) : deadline(juce::Time::getMillisecondCounter() + (juce::uint32) delayMs)
    {
        startTimer(2);
    }
    bool cancelled = false;

private:
    void timerCallback() override
    {
        if (juce::Time::getMillisecondCounter() < deadline)
            return;
        for (auto* alert : TestAlertWindows::visible())
            if (alert->getName() == "Analyzing file...")
            {
                alert->exitModalState(0);
                cancelled = true;
                stopTimer();
            }
    }
    juce::uint32 deadline;
};

// Pulls the transport as a sound card would, at about twice real time, while it lives.
class StandInDevice
{
public:
    explicit StandInDevice(PlaybackTransport& source) : transport(source)
    {
        transport.prepareToPlay(512, rate);
        thread = std::thread([this] {
            juce::AudioBuffer<float> buffer(2, 512);
            while (! done)
            {
                juce::AudioSourceChannelInfo info(buffer);
                transport.getNextAudioBlock(info);
                std::this_thread::sleep_for(std::chrono::milliseconds(5));
            }
        });
    }
    ~StandInDevice()
    {
        done = true;
        thread.join();
        transport.releaseResources();
    }

private:
    PlaybackTransport& transport;
    std::atomic<bool> done { false };
    std::thread thread;
};

juce::File writeSong(const juce::File& file, int numChords, int seed)
{
    std::vector<ExampleSong::Chord> chords;
    for (int i = 0; i < numChords; ++i)
        chords.push_back({ (seed + 5 * i) % 12, (i + seed) % 3 == 1 });
    const auto audio = ExampleSong::render(chords, rate, 2.0, true);
    TestAudioFiles::Signal signal((size_t) audio.getNumChannels());
    for (int ch = 0; ch < audio.getNumChannels(); ++ch)
        signal[(size_t) ch].assign(audio.getReadPointer(ch), audio.getReadPointer(ch) + audio.getNumSamples());
    const bool written = file.hasFileExtension(".mp3") ? TestAudioFiles::writeMp3(file, signal, rate)
                                                       : TestAudioFiles::writeWavOrAiff(file, signal, rate, 16);
    EXPECT_TRUE(written) << file.getFullPathName();
    return file;
}

// A copy of `source` damaged the way files are: cut short, bytes overwritten, or both.
juce::File damagedCopy(const juce::File& source, const juce::File& target, std::mt19937& random)
{
    juce::MemoryBlock bytes;
    EXPECT_TRUE(source.loadFileAsData(bytes));
    std::uniform_int_distribution<size_t> anywhere(0, bytes.getSize() - 1);
    const int kind = (int) (random() % 3);
    if (kind != 1)
        bytes.setSize(anywhere(random) % 4096, false); // cut in or just after the header
    if (kind != 0 && bytes.getSize() > 0)
        for (int i = 0; i < 64; ++i)
            static_cast<char*>(bytes.getData())[anywhere(random) % bytes.getSize()] = (char) random();
    EXPECT_TRUE(target.replaceWithData(bytes.getData(), bytes.getSize()));
    return target;
}
}

TEST(WindowSoak, RoundsOfLoadCancelSwitchPlaySeekAndDamagedFilesThenQuit)
{
    const int rounds = juce::jmax(1, environmentNumber("SOAK_ROUNDS", 3));
    const auto seed = (unsigned) environmentNumber("SOAK_SEED", 20261213);
    std::mt19937 random(seed);
    std::cout << "window soak: " << rounds << " rounds, seed " << seed << std::endl;

    TestAudioFiles::TemporaryDirectory folder;
    // Long files to cancel, short ones to load to the end, in every format the window reads.
    const std::vector<juce::File> longFiles { writeSong(folder.getFile("long.wav"), 30, 1),
                                              writeSong(folder.getFile("long.mp3"), 30, 2) };
    const std::vector<juce::File> shortFiles { writeSong(folder.getFile("short.wav"), 4, 3),
                                               writeSong(folder.getFile("short.aiff"), 3, 4),
                                               writeSong(folder.getFile("short.mp3"), 4, 5) };
    const auto damaged = folder.getFile("damaged.wav");
    const auto damagedMp3 = folder.getFile("damaged.mp3");

    // As the application does: parameter changes reach the message thread by timers.
    tezControllableAPI::ParameterType::initTimersForAllTypes();

    // A first window opened and closed, so that what lives as long as the process
    // (JUCE's timer thread, fonts, ...) is there before the count.
    {
        MainComponent warmUp;
        warmUp.getDeviceManager().closeAudioDevice();
    }
    TestMessageLoop::pump(20);
    const int threadsBefore = numThreads();

    // How long a whole load of a long file takes here: cancels fall anywhere in it, and
    // now and then just after it.
    int fullLoadMs = 0;
    {
        MainComponent timing;
        timing.getDeviceManager().closeAudioDevice();
        const auto start = juce::Time::getMillisecondCounter();
        timing.filesDropped({ longFiles[0].getFullPathName() }, 0, 0);
        fullLoadMs = (int) (juce::Time::getMillisecondCounter() - start);
        ASSERT_TRUE(timing.getHasResult());
        closeAlerts();
    }
    std::cout << "window soak: a long file loads in " << fullLoadMs << " ms" << std::endl;

    std::vector<long long> heapAfterRound;
    int numCancelled = 0, numDamagedAlerts = 0, threadsInFirstRound = 0;
    {
        MainComponent window;
        window.setSize(800, 400);
        window.setVisible(true);
        window.getDeviceManager().closeAudioDevice();
        StandInDevice device(window.getTransportSource());
        auto& transport = window.getTransportSource();

        for (int round = 1; round <= rounds; ++round)
        {
            SCOPED_TRACE("round " + std::to_string(round));

            // Load, and cancel at a random point (sometimes before the window is up).
            {
                // The first at once, so that even the suite's few rounds see a cancel.
                const int delayMs = round == 1 ? 0 : (int) (random() % (unsigned) (fullLoadMs + fullLoadMs / 5 + 1));
                CancelAfter cancel(delayMs);
                window.filesDropped({ longFiles[random() % longFiles.size()].getFullPathName() }, 0, 0);
                numCancelled += cancel.cancelled ? 1 : 0;
            }
            closeAlerts();

            // Load another to the end.
            const auto& file = shortFiles[random() % shortFiles.size()];
            window.filesDropped({ file.getFullPathName() }, 0, 0);
            closeAlerts();
            ASSERT_TRUE(window.getHasResult()) << file.getFullPathName();
            ASSERT_GT(window.getThumbnail().getNumOfCuepoints(), 0);

            // Switch the dictionary there and back.
            window.getDictionaryBox().setSelectedId(2, juce::sendNotificationSync);
            EXPECT_GT(window.getThumbnail().getNumOfCuepoints(), 0);
            window.getDictionaryBox().setSelectedId(1, juce::sendNotificationSync);

            // Play, seek by a click in the waveform, let it run a little, stop.
            window.switchPlayStop();
            EXPECT_TRUE(transport.isPlaying());
            auto& zone = window.getThumbnail().getZone();
            const float x = (float) (random() % (unsigned) juce::jmax(1, zone.getWidth()));
            zone.mouseDown(TestMouseEvents::makeEvent(zone, { x, 50.0f }));
            TestMessageLoop::pump(30);
            window.timerCallback();
            if (transport.isPlaying())
                window.switchPlayStop();

            // Drop a damaged file: an alert, or a short file that still plays; never a crash.
            const auto& target = random() % 2 == 0 ? damaged : damagedMp3;
            const auto& source = target == damaged ? shortFiles[0] : shortFiles[2];
            window.filesDropped({ damagedCopy(source, target, random).getFullPathName() }, 0, 0);
            TestMessageLoop::pump(10);
            for (auto* alert : TestAlertWindows::visible())
                numDamagedAlerts += alert->getName() == "Error" ? 1 : 0;
            window.createComponentSnapshot(window.getLocalBounds()); // draws whatever is left
            closeAlerts();

            heapAfterRound.push_back(liveHeapBytes());
            if (round == 1)
                threadsInFirstRound = numThreads();
            if (round % 25 == 0)
                std::cout << "window soak: round " << round << ", live heap " << heapAfterRound.back() / 1024
                          << " KiB, threads " << numThreads() << std::endl;
        }
        // A file's reading thread or an analysis worker may still be winding down when a round
        // ends; only more threads than after the first round would be a pile-up.
        EXPECT_LE(numThreads(), threadsInFirstRound) << "threads pile up: " << threadNames();
    }
    // Quit: the window and every thread it started are gone.
    tezControllableAPI::ParameterType::stopTimersForAllTypes();
    TestMessageLoop::pump(50);
    EXPECT_EQ(numThreads(), threadsBefore) << "left behind: " << threadNames();
    std::cout << "window soak: " << numCancelled << " of " << rounds << " loads cancelled, " << numDamagedAlerts
              << " damaged files refused" << std::endl;
    EXPECT_GT(numCancelled, 0);
    EXPECT_LT(numCancelled, rounds >= 20 ? rounds : rounds + 1) << "no load ran to its end before the cancel";

    // Between round 50 and the last the heap may not grow: a leak there adds up over a day.
    if (rounds >= 100)
    {
        // Averages of ten rounds, against the noise of caches that fill and empty.
        const auto averageAround = [&](size_t lastRound) {
            long long sum = 0;
            for (size_t i = lastRound - 10; i < lastRound; ++i)
                sum += heapAfterRound[i];
            return sum / 10;
        };
        const long long atFifty = averageAround(50);
        const long long atEnd = averageAround(heapAfterRound.size());
        std::cout << "window soak: live heap around round 50 " << atFifty / 1024 << " KiB, around round " << rounds
                  << " " << atEnd / 1024 << " KiB (growth " << (atEnd - atFifty) / 1024 << " KiB)" << std::endl;
        EXPECT_LT(atEnd - atFifty, 1024 * 1024);
    }
}
