// Accuracy check of the chord engine on a folder of songs (not a test): every
// NAME.mp3/.wav/.aiff with a NAME.lab truth is decoded without beats, and the
// share of time where root and major/minor quality agree with the truth is
// printed per song and in total (labels that reduce to neither major nor minor,
// such as dim or aug, are left out; N must match N).
//
// usage: chord_corpus_accuracy FOLDER [OUTPUT_FOLDER]
// With OUTPUT_FOLDER the detected chords are also written there as NAME.lab.

#include "chord_engine/LumoIf.h"
#include "chord_engine/LumoResultIf.h"
#include "core/io/formats/ProgramAudioFormats.h"
#include "dsp/tezHandle.h"

#include <juce_audio_formats/juce_audio_formats.h>

#include <cstdio>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

namespace
{
// A labelled span in seconds, used both for the truth read from a .lab file and for the detected
// chords.
struct Segment
{
    double start = 0.0, end = 0.0;
    std::string label;
};

// -1: not evaluated; otherwise root * 2 + (minor ? 1 : 0), or 24 for N.
int reduceToMajMin(const std::string& label)
{
    if (label == "N")
        return 24;
    // With no colon the whole label is the root and the quality defaults to maj, so "C" scores
    // like "C:maj".
    const auto colon = label.find(':');
    const std::string rootText = label.substr(0, colon);
    std::string quality = colon == std::string::npos ? "maj" : label.substr(colon + 1);
    // Any bass note after '/' is dropped, so "maj/3" becomes "maj". Without a '/', find gives npos
    // and substr keeps everything.
    quality = quality.substr(0, quality.find('/'));

    // Each letter sits at its semitone index, with spaces filling the gaps: C 0, D 2, E 4, F 5, G
    // 7, A 9, B 11. The space check below keeps a leading space from matching a gap.
    static const std::string letters = "C D EF G A B";
    const auto letter = rootText.empty() ? std::string::npos : letters.find(rootText[0]);
    if (letter == std::string::npos || rootText[0] == ' ')
        return -1;
    int root = int(letter);
    // Each '#' raises the root and each 'b' lowers it; other characters are ignored. For example,
    // "Bb" gives 11 − 1 = 10.
    for (size_t i = 1; i < rootText.size(); ++i)
        root += rootText[i] == '#' ? 1 : rootText[i] == 'b' ? -1 : 0;
    // This wraps negative values too: "Cb" gives −1, and ((−1 % 12) + 12) % 12 = 11.
    root = ((root % 12) + 12) % 12;

    // For example, "A:min7" gives 9 × 2 + 1 = 19, and "G:7" gives 14.
    if (quality == "maj" || quality == "maj7" || quality == "7" || quality == "maj6")
        return root * 2;
    if (quality == "min" || quality == "min7" || quality == "min6")
        return root * 2 + 1;
    return -1;
}

std::vector<Segment> readLab(const juce::File& file)
{
    std::vector<Segment> segments;
    std::ifstream in(file.getFullPathName().toStdString());
    Segment s;
    // Whitespace-separated triples are read until one fails, so a malformed line ends the list and
    // a missing file gives no segments.
    while (in >> s.start >> s.end >> s.label)
        segments.push_back(s);
    return segments;
}

std::vector<Segment> detectChords(juce::AudioFormatReader& reader)
{
    const int numChannels = int(reader.numChannels);
    const float sampleRate = float(reader.sampleRate);
    LumoIf* raw = nullptr;
    if (LumoIf::CreateInstance(raw, sampleRate, int(30 * sampleRate), numChannels) != 0)
        return {};
    tezHandle<LumoIf> engine(raw);

    juce::AudioBuffer<float> buffer(numChannels, 512);
    // The last read may be shorter than 512 frames; PreProcess is told the count, so the buffer's
    // stale tail is not passed on.
    for (juce::int64 position = 0; position < reader.lengthInSamples; position += 512)
    {
        const int count = int(std::min<juce::int64>(512, reader.lengthInSamples - position));
        reader.read(&buffer, 0, count, position, true, true);
        engine->PreProcess(buffer.getArrayOfReadPointers(), count);
    }
    engine->FinishPreProcess();
    engine->SetBassWeight(0.35f);
    // No beats are given. On failure the song gets no chords, so its evaluated time still counts
    // in the totals but none of it matches.
    if (engine->Process(nullptr) != 0)
        return {};

    LumoResultIf* rawResult = nullptr;
    LumoResultIf::CreateInstance(rawResult);
    tezHandle<LumoResultIf> result(rawResult);
    engine->GetResult(result.get(), false);

    // This reader ignores the encoder delay of MP3 files: the audio starts late
    // by 576 + 529 samples.
    const double delaySeconds = reader.getFormatName().containsIgnoreCase("mp3") ? 1105.0 / reader.sampleRate : 0.0;
    // The song length in seconds, which closes the last detected segment.
    const double length = double(reader.lengthInSamples) / reader.sampleRate;
    std::vector<Segment> segments;
    for (int i = 0; i < result->GetNumEntries(); ++i)
    {
        const auto entry = result->GetEntry(i);
        // Each entry's start, shifted by the delay and clamped at zero, closes the previous
        // segment. Segments therefore touch end to start, and entries that all clamp to 0 leave
        // zero-length segments.
        const double start = std::max(0.0, double(entry.GetStartTimeInS()) - delaySeconds);
        if (! segments.empty())
            segments.back().end = start;
        segments.push_back({ start, length, entry.GetChord().GetName() });
    }
    return segments;
}

// Seconds of the truth that were evaluated and that matched.
std::pair<double, double> score(const std::vector<Segment>& truth, const std::vector<Segment>& detected)
{
    double evaluated = 0.0, matched = 0.0;
    for (const auto& t : truth)
    {
        // Truth labels that reduce to −1 are skipped, so a −1 detection never counts as a match.
        const int expected = reduceToMajMin(t.label);
        if (expected < 0)
            continue;
        evaluated += t.end - t.start;
        for (const auto& d : detected)
        {
            // For example, truth 10–14 s C:maj against detected C at 9–12 s and A:min at 12–15 s:
            // evaluated 4 s, matched 2 s.
            const double overlap = std::min(t.end, d.end) - std::max(t.start, d.start);
            if (overlap > 0.0 && reduceToMajMin(d.label) == expected)
                matched += overlap;
        }
    }
    return { evaluated, matched };
}
}

int main(int argc, char** argv)
{
    if (argc < 2)
    {
        std::fprintf(stderr, "usage: %s FOLDER [OUTPUT_FOLDER]\n", argv[0]);
        return 2;
    }
    const juce::File folder(juce::File::getCurrentWorkingDirectory().getChildFile(argv[1]));
    const juce::File output = argc > 2 ? juce::File::getCurrentWorkingDirectory().getChildFile(argv[2]) : juce::File();
    if (output != juce::File())
        output.createDirectory();

    juce::AudioFormatManager formats;
    ProgramAudioFormats::registerAll(formats, true);

    double totalEvaluated = 0.0, totalMatched = 0.0;
    // The .lab files drive the run; audio without a truth file is never opened.
    auto labs = folder.findChildFiles(juce::File::findFiles, false, "*.lab");
    labs.sort();
    for (const auto& lab : labs)
    {
        juce::File audio;
        // Every existing extension overwrites the last, so an .aif wins over an .mp3 of the same
        // name.
        for (const char* extension : { ".mp3", ".wav", ".aiff", ".aif" })
            if (lab.withFileExtension(extension).existsAsFile())
                audio = lab.withFileExtension(extension);
        if (audio == juce::File())
            continue;
        std::unique_ptr<juce::AudioFormatReader> reader(formats.createReaderFor(audio));
        if (reader == nullptr)
            continue;

        const auto detected = detectChords(*reader);
        const auto [evaluated, matched] = score(readLab(lab), detected);
        totalEvaluated += evaluated;
        totalMatched += matched;
        // The ratio printed for a song is 0 when none of its truth could be evaluated.
        std::printf("%-12s %6.1f s  majmin %.3f  (%d chords)\n", lab.getFileNameWithoutExtension().toRawUTF8(),
                    evaluated, evaluated > 0.0 ? matched / evaluated : 0.0, int(detected.size()));

        if (output != juce::File())
        {
            std::ostringstream text;
            for (const auto& d : detected)
                text << d.start << '\t' << d.end << '\t' << d.label << '\n';
            // The output is written under the truth file's own name, and any file already there is
            // replaced.
            output.getChildFile(lab.getFileName()).replaceWithText(text.str());
        }
    }
    // The total is weighted by time (summed matches over summed evaluated seconds), so longer
    // songs weigh more.
    std::printf("total        %6.1f s  majmin %.3f\n", totalEvaluated,
                totalEvaluated > 0.0 ? totalMatched / totalEvaluated : 0.0);
    return 0;
}
