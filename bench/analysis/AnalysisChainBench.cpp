// Real-time factor of the analysis chain (decode + both engines) on a 4-minute 44.1 kHz
// stereo MP3, next to the time to decode the same file alone. Target: the chain takes at
// most 1.5 x the decode time + 0.5 s.
#include "analysis/AnalysisLoop.h"
#include "analysis/LumoAudioChain.h"
#include "controllable/api/ParameterType.h"
#include "core/io/formats/ProgramAudioFormats.h"
#include "bench/support/BenchSong.h"

#include <benchmark/benchmark.h>
#include <juce_events/juce_events.h>

namespace
{
using BenchSong::kSampleRate;
using BenchSong::reportRealTime;

void BM_DecodeOnly(benchmark::State& state)
{
    juce::AudioFormatManager formats;
    ProgramAudioFormats::registerAll(formats, true);
    double seconds = 0.0;
    for (auto _ : state)
    {
        std::unique_ptr<juce::AudioFormatReader> reader(formats.createReaderFor(BenchSong::mp3File()));
        juce::AudioFormatReaderSource source(reader.release(), true);
        source.prepareToPlay(512, kSampleRate);
        juce::AudioBuffer<float> buffer(2, 512);
        juce::AudioSourceChannelInfo info(&buffer, 0, 512);
        const auto length = source.getTotalLength();
        for (juce::int64 done = 0; done < length; done += 512)
        {
            info.numSamples = (int) juce::jmin((juce::int64) 512, length - done);
            source.getNextAudioBlock(info);
        }
        benchmark::DoNotOptimize(buffer.getSample(0, 0));
        seconds = (double) length / kSampleRate;
    }
    reportRealTime(state, seconds);
}

// Argument 1: both engines, as the program runs; 0: the chord engine alone.
void BM_WholeAnalysisChain(benchmark::State& state)
{
    double seconds = 0.0;
    for (auto _ : state)
    {
        LumoAudioChain::Ptr chain = new LumoAudioChain();
        chain->getAnalysisSource().setUseBeatEngine(state.range(0) != 0);
        chain->setFilename(BenchSong::mp3File().getFullPathName());
        chain->setNumChannels(chain->getNumChannels());
        AnalysisLoop::pullWholeFile(*chain, chain->getTotalLength(), chain->getSampleRate(), chain->getNumChannels(),
                                    512, nullptr, nullptr);
        benchmark::DoNotOptimize(chain->getNumberOfChords());
        seconds = (double) chain->getTotalLength() / chain->getSampleRate();
        // Not part of the analysis: the kept engines would otherwise finish a second time.
        state.PauseTiming();
        chain->getAnalysisSource().releaseSdkResources();
        chain = nullptr;
        state.ResumeTiming();
    }
    reportRealTime(state, seconds);
}

void BM_ReDecodeDictionarySwitch(benchmark::State& state)
{
    LumoAudioChain::Ptr chain = new LumoAudioChain();
    chain->setFilename(BenchSong::mp3File().getFullPathName());
    chain->setNumChannels(chain->getNumChannels());
    AnalysisLoop::pullWholeFile(*chain, chain->getTotalLength(), chain->getSampleRate(), chain->getNumChannels(), 512,
                                nullptr, nullptr);
    int type = 0;
    for (auto _ : state)
    {
        benchmark::DoNotOptimize(chain->reProcess(static_cast<LumoIf::ChordDictionaryType>(type)));
        type = 1 - type;
    }
    chain->getAnalysisSource().releaseSdkResources();
}
}

BENCHMARK(BM_DecodeOnly)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_WholeAnalysisChain)->Arg(1)->Arg(0)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_ReDecodeDictionarySwitch)->Unit(benchmark::kMillisecond)->Iterations(4);

int main(int argc, char** argv)
{
    juce::ScopedJuceInitialiser_GUI juce; // the chain's parameters live on the message thread
    tezControllableAPI::ParameterType::initTimersForAllTypes();
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    BenchSong::mp3File();
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    tezControllableAPI::ParameterType::stopTimersForAllTypes();
    return 0;
}
