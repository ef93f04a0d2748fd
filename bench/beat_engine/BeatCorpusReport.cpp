// Beat F-measure of the beat engine over a folder of audio files with `.beats` truth
// (one "time<TAB>position-in-bar" line per beat). Files are decoded through the program's readers here;
// the engine itself never reads files.
//
// usage: beat_corpus_report CORPUS_DIR [DECODER_DELAY_SAMPLES]
// The delay (default 0) is subtracted from the beat times: an MP3 decoder that ignores
// the encoder-delay header returns audio late by that many samples.
// Columns: F(marks) scores every mark of the result as a beat; F(beats) every other mark
// in the phase of the first downbeat (the engine writes two marks per beat of its
// tempo); F(pulse) the best of every 1st, 2nd or 4th mark in any phase (truth-aided).

#include "beat_engine/BeatTestSignals.h"
#include "beat_engine/CkaDENZResultIf.h"
#include "beat_engine/CkaDENZ_If.h"
#include "core/io/formats/ProgramAudioFormats.h"

#include <juce_audio_formats/juce_audio_formats.h>

#include <cstdio>
#include <fstream>
#include <sstream>
#include <vector>

namespace
{
struct Truth
{
    std::vector<double> times;
    int beatsPerBar = 0;
};

Truth readTruth(const juce::File& file)
{
    Truth truth;
    std::ifstream in(file.getFullPathName().toStdString());
    std::string line;
    while (std::getline(in, line))
    {
        std::istringstream fields(line);
        double time = 0.0;
        int position = 0;
        if (fields >> time >> position)
        {
            truth.times.push_back(time);
            truth.beatsPerBar = std::max(truth.beatsPerBar, position);
        }
    }
    return truth;
}

struct Outcome
{
    std::vector<double> marks;
    float tempo = 0.0f;
    int marksPerBar = 0;
    int firstDownbeat = 0;
};

Outcome analyse(const juce::AudioBuffer<float>& audio, int rate)
{
    Outcome outcome;
    CkaDENZ_If* engine = nullptr;
    if (CkaDENZ_If::CreateInstance(engine, rate, audio.getNumChannels(), CkaDENZ_If::kEngineV3, 30.0f) != 0
        || engine == nullptr)
        return outcome;
    engine->SetBeatMusicOpt(true);
    std::vector<const float*> channels((size_t) audio.getNumChannels());
    for (int start = 0; start < audio.getNumSamples(); start += 512)
    {
        for (int c = 0; c < audio.getNumChannels(); ++c)
            channels[(size_t) c] = audio.getReadPointer(c, start);
        engine->PreAnalysis(channels.data(), std::min(512, audio.getNumSamples() - start));
    }
    engine->FinishPreAnalysis(true);
    CkaDENZResultIf* result = nullptr;
    CkaDENZResultIf::CreateInstance(result);
    if (engine->Process(0.0f, 0, false, false) == 0)
        engine->GetResult(result, CkaDENZ_If::kTempoModeVariable);
    for (int i = 0; i < result->GetNumBeatMarks(); ++i)
        outcome.marks.push_back(result->GetBeatParam(i, CkaDENZResultIf::kBeatTimeSec));
    outcome.tempo = result->GetOverallTempo();
    outcome.marksPerBar = result->GetTimeSignatureIdx();
    outcome.firstDownbeat = result->GetFirstDownBeatIdx();
    CkaDENZResultIf::DestroyInstance(result);
    CkaDENZ_If::DestroyInstance(engine);
    return outcome;
}
}

int main(int argc, char** argv)
{
    if (argc < 2)
    {
        std::fprintf(stderr, "usage: beat_corpus_report CORPUS_DIR [DECODER_DELAY_SAMPLES]\n");
        return 2;
    }
    const juce::File folder(juce::File::getCurrentWorkingDirectory().getChildFile(argv[1]));
    const int delaySamples = argc > 2 ? std::atoi(argv[2]) : 0;
    juce::AudioFormatManager formats;
    ProgramAudioFormats::registerAll(formats, true);

    auto files = folder.findChildFiles(juce::File::findFiles, false, "*.mp3;*.wav;*.aif;*.aiff");
    files.sort();
    double sumMarks = 0.0, sumBeats = 0.0, sumPulse = 0.0;
    int count = 0;
    std::printf("%-10s %7s %7s %8s %5s %9s %9s %9s\n", "file", "truth", "tempo", "perBar", "meter", "F(marks)",
                "F(beats)", "F(pulse)");
    for (const auto& file : files)
    {
        const auto truthFile = file.withFileExtension("beats");
        if (! truthFile.existsAsFile())
            continue;
        std::unique_ptr<juce::AudioFormatReader> reader(formats.createReaderFor(file));
        if (reader == nullptr)
            continue;
        const int rate = (int) reader->sampleRate;
        juce::AudioBuffer<float> audio((int) reader->numChannels, (int) reader->lengthInSamples);
        reader->read(&audio, 0, (int) reader->lengthInSamples, 0, true, true);

        const Truth truth = readTruth(truthFile);
        Outcome outcome = analyse(audio, rate);
        for (double& t : outcome.marks)
            t -= (double) delaySamples / rate;
        // The engine writes two marks per beat of its tempo; the beats are every other
        // mark, in the phase of the first downbeat.
        std::vector<double> beats;
        for (size_t i = (size_t) (outcome.firstDownbeat % 2); i < outcome.marks.size(); i += 2)
            beats.push_back(outcome.marks[i]);
        const double fMarks = BeatTestSignals::beatFMeasure(truth.times, outcome.marks);
        const double fBeats = BeatTestSignals::beatFMeasure(truth.times, beats);
        // With the truth's help: every k-th mark (k = 1, 2, 4) in the best phase, i.e. how
        // well the marks follow the pulse whatever its octave.
        double fPulse = 0.0;
        for (size_t k : { 1, 2, 4 })
            for (size_t phase = 0; phase < k; ++phase)
            {
                std::vector<double> pulse;
                for (size_t i = phase; i < outcome.marks.size(); i += k)
                    pulse.push_back(outcome.marks[i]);
                fPulse = std::max(fPulse, BeatTestSignals::beatFMeasure(truth.times, pulse));
            }
        const double truthTempo = truth.times.size() > 1 ? 60.0 * (double) (truth.times.size() - 1)
                                                               / (truth.times.back() - truth.times.front())
                                                         : 0.0;
        std::printf("%-10s %7.1f %7.1f %8d %5d %9.3f %9.3f %9.3f\n", file.getFileNameWithoutExtension().toRawUTF8(),
                    truthTempo, outcome.tempo, outcome.marksPerBar, truth.beatsPerBar, fMarks, fBeats, fPulse);
        sumMarks += fMarks;
        sumBeats += fBeats;
        sumPulse += fPulse;
        ++count;
    }
    if (count > 0)
        std::printf("mean over %d files: F(marks) %.3f  F(beats) %.3f  F(pulse) %.3f\n", count, sumMarks / count,
                    sumBeats / count, sumPulse / count);
    return 0;
}
