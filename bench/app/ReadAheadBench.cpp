// How soon the playback's read-ahead has a new place ready, and what it holds, over a set
// of songs: read-ahead-bench FILE|FOLDER... For each file, 20 seeks spread over the song
// are asked for as the device thread asks (never waiting); the time until the first block
// plays is the seek latency. Also the time to read 2 s ahead from a cold start (as after
// opening), in times real time, and the memory the read-ahead holds.
#include "app/ReadAheadAudioSource.h"
#include "core/io/formats/ProgramAudioFormats.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <thread>
#include <vector>

namespace
{
using Clock = std::chrono::steady_clock;

double millisecondsSince(Clock::time_point start)
{
    return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
}

struct Figures
{
    double medianSeekMs = 0.0, worstSeekMs = 0.0, fillTimesRealTime = 0.0;
    juce::int64 heldBytes = 0;
};

// Pulls 512-frame blocks every 0.2 ms until the position moves; the time that took.
double timeUntilPlaying(ReadAheadAudioSource& source, juce::AudioBuffer<float>& block)
{
    const auto start = Clock::now();
    const auto from = source.getNextReadPosition();
    while (source.getNextReadPosition() == from && millisecondsSince(start) < 5000.0)
    {
        juce::AudioSourceChannelInfo info(block);
        source.getNextAudioBlock(info);
        if (source.getNextReadPosition() == from)
            std::this_thread::sleep_for(std::chrono::microseconds(200));
    }
    return millisecondsSince(start);
}

bool measure(juce::AudioFormatManager& formats, const juce::File& file, Figures& figures)
{
    std::unique_ptr<juce::AudioFormatReader> reader(formats.createReaderFor(file));
    if (reader == nullptr || reader->lengthInSamples <= 0)
        return false;
    const auto rate = reader->sampleRate;
    const auto length = reader->lengthInSamples;
    const auto start = Clock::now();
    ReadAheadAudioSource source(std::move(reader));
    source.setRealTime(true);
    juce::AudioBuffer<float> block(2, 512);
    // From a cold start the source waits for 2 s to be read: pulled offline, that is the
    // reading thread's speed.
    source.setRealTime(false);
    const auto twoSeconds = (int) (2.0 * rate);
    juce::AudioBuffer<float> big(2, twoSeconds);
    juce::AudioSourceChannelInfo all(big);
    source.getNextAudioBlock(all);
    figures.fillTimesRealTime = 2000.0 / juce::jmax(1.0e-6, millisecondsSince(start));
    source.setRealTime(true);

    std::vector<double> latencies;
    for (int i = 0; i < 20; ++i)
    {
        source.setNextReadPosition((juce::int64)((double) length * (i * 7 % 20) / 20.0));
        latencies.push_back(timeUntilPlaying(source, block));
    }
    std::sort(latencies.begin(), latencies.end());
    figures.medianSeekMs = latencies[latencies.size() / 2];
    figures.worstSeekMs = latencies.back();
    figures.heldBytes = source.getNumFramesHeld() * 2 * (juce::int64) sizeof(float);
    return true;
}
}

int main(int argc, char** argv)
{
    juce::AudioFormatManager formats;
    ProgramAudioFormats::registerAll(formats, false);
    juce::Array<juce::File> files;
    for (int i = 1; i < argc; ++i)
    {
        const juce::File path(juce::File::getCurrentWorkingDirectory().getChildFile(argv[i]));
        if (path.isDirectory())
            files.addArray(path.findChildFiles(juce::File::findFiles, false, "*.mp3;*.wav;*.aif;*.aiff;*.flac"));
        else
            files.add(path);
    }
    files.sort();
    if (files.isEmpty())
    {
        std::fprintf(stderr, "usage: read-ahead-bench FILE|FOLDER...\n");
        return 2;
    }
    std::vector<double> medians, worsts, fills;
    std::printf("%-28s %10s %10s %12s %10s\n", "file", "seek ms", "worst ms", "fill x rt", "held KB");
    for (const auto& file : files)
    {
        Figures figures;
        if (! measure(formats, file, figures))
        {
            std::printf("%-28s unreadable\n", file.getFileName().toRawUTF8());
            continue;
        }
        std::printf("%-28s %10.2f %10.2f %12.0f %10lld\n", file.getFileName().toRawUTF8(), figures.medianSeekMs,
                    figures.worstSeekMs, figures.fillTimesRealTime, (long long) (figures.heldBytes / 1024));
        medians.push_back(figures.medianSeekMs);
        worsts.push_back(figures.worstSeekMs);
        fills.push_back(figures.fillTimesRealTime);
    }
    if (medians.empty())
        return 1;
    std::sort(medians.begin(), medians.end());
    std::sort(fills.begin(), fills.end());
    std::printf("%zu files: median seek %.2f ms (median over files), worst %.2f ms, fill at least %.0f x real time\n",
                medians.size(), medians[medians.size() / 2], *std::max_element(worsts.begin(), worsts.end()),
                fills.front());
    return 0;
}
