/*
 * Runs the chord analysis for the Python layer in three ways: from an audio file path, from sample
 * blocks supplied by the caller, or by decoding a stored analysis again. Each way configures an
 * AnalysisCore, requires a result, then resets `out` and copies in the result, decode settings,
 * warnings and a shared StoredAnalysis. `redecode` and `dataChunk` reuse that stored analysis
 * without the audio. The lab, JSON and chart texts are rendered from the copied result, and the
 * JSON and chart are named from the stored source. An allocation failure inside the analysis
 * becomes an "out of memory" Outcome.
 */
#include "python/PythonAnalysis.h"

#include "core/AnalysisCore.h"
#include "core/AudioFileTypes.h"
#include "core/io/AudioFileDecoder.h"
#include "output/ChartWriter.h"
#include "output/ResultWriter.h"

#include <algorithm>
#include <new>
#include <sys/stat.h>
#include <vector>

namespace
{
using Outcome = PythonAnalysis::Outcome;
using Failure = PythonAnalysis::Failure;

Outcome failed(Failure failure, std::string message)
{
    return { failure, std::move(message) };
}

// Keeps what a finished core needs to decode again without the audio.
std::shared_ptr<StoredAnalysis> storeOf(const AnalysisCore& core, const std::string& source)
{
    return std::make_shared<StoredAnalysis>(StoredAnalysis::of(core, source));
}

juce::String fileNameOf(const std::string& source)
{
    return juce::String::fromUTF8(source.data(), (int) source.size());
}
}

const std::string& PythonAnalysis::source() const
{
    // A static empty string, so the returned reference stays valid when there is no stored
    // analysis.
    static const std::string none;
    return stored != nullptr ? stored->source : none;
}

PythonAnalysis::Outcome PythonAnalysis::analyseFile(const std::string& path, const std::string& absolutePath,
                                                    const AnalysisSettings& settings, PythonAnalysis& out)
{
    // The command line's checks in its order, so both report the same reason; a folder is
    // a folder whatever its name.
    struct stat info
    {
    };
    // The folder test runs before the extension test, so a folder with an audio extension reports
    // isFolder. A missing file with a wrong extension reports the extension.
    if (::stat(absolutePath.c_str(), &info) == 0 && S_ISDIR(info.st_mode))
        return failed(Failure::isFolder, path + ": is a folder, not an audio file");
    if (! AudioFileTypes::hasSupportedExtension(absolutePath))
        return failed(Failure::analysis, path + ": not a " + AudioFileTypes::describe() + " file (by its extension)");
    // A second stat turns anything that is not a regular file, including a missing path, into
    // noFile.
    if (::stat(absolutePath.c_str(), &info) != 0 || ! S_ISREG(info.st_mode))
        return failed(Failure::noFile, path + ": no such file");

    try
    {
        AudioFileDecoder decoder;
        if (! decoder.open(absolutePath))
            return failed(Failure::analysis, path + ": " + decoder.errorMessage());
        AnalysisCore core;
        core.configure(settings);
        // The decoder's own message is preferred; the generic text is used only when it is empty.
        if (! decoder.analyse(core) || ! core.hasResult())
            return failed(Failure::analysis, path + ": "
                                                 + (decoder.errorMessage().empty() ? "the chord engine gave no result"
                                                                                   : decoder.errorMessage()));
        // `out` is reset and filled only after success, so every failure return leaves it
        // untouched, and no field from an earlier analysis survives.
        out = PythonAnalysis();
        out.analysis = core.result();
        out.decodeSettings = core.decodeSettings();
        out.warningText = core.warnings();
        // The stored source is the reported `path`, not `absolutePath`, so the JSON and chart
        // titles use that name.
        out.stored = storeOf(core, path);
        return {};
    }
    catch (const std::bad_alloc&)
    {
        return failed(Failure::analysis, path + ": out of memory");
    }
}

PythonAnalysis::Outcome PythonAnalysis::analyseSamples(const BlockSource& blocks, int numChannels, long long numFrames,
                                                       double sampleRate, const AnalysisSettings& settings,
                                                       PythonAnalysis& out)
{
    try
    {
        AnalysisCore core;
        core.configure(settings);
        if (! core.prepare(sampleRate, numChannels))
            return failed(Failure::analysis, core.errorMessage());

        // The frames are fed in blocks of at most kSampleBlockSize. For example, 150000 frames go
        // in as 65536, 65536 and 18928. With zero frames the loop is skipped and finish runs at
        // once.
        for (long long start = 0; start < numFrames; start += kSampleBlockSize)
        {
            const int n = (int) std::min((long long) kSampleBlockSize, numFrames - start);
            Outcome problem;
            // The source fills `problem` itself, so its Outcome, with whatever failure kind it
            // chose, is returned unchanged.
            const float* const* block = blocks(start, n, problem);
            if (block == nullptr)
                return problem;
            if (! core.process(block, n))
                return failed(Failure::analysis, core.errorMessage());
        }
        if (! core.finish() || ! core.hasResult())
            return failed(Failure::analysis,
                          core.errorMessage().empty() ? "the chord engine gave no result" : core.errorMessage());
        out = PythonAnalysis();
        out.analysis = core.result();
        out.decodeSettings = core.decodeSettings();
        out.warningText = core.warnings();
        // With no source name, source() returns the empty string, and the JSON and chart get an
        // empty file name.
        out.stored = storeOf(core, {});
        return {};
    }
    catch (const std::bad_alloc&)
    {
        return failed(Failure::analysis, "out of memory");
    }
}

PythonAnalysis::Outcome PythonAnalysis::fromStored(std::shared_ptr<const StoredAnalysis> stored,
                                                   const DecodeSettings& settings, PythonAnalysis& out)
{
    try
    {
        AnalysisCore core;
        // `stored` must be non-null; redecode checks this before calling.
        if (! stored->restoreInto(core) || ! core.decode(settings))
            return failed(Failure::analysis, core.errorMessage());
        out = PythonAnalysis();
        out.analysis = core.result();
        // The beats are those of the engine that made them, perhaps an earlier build.
        if (! stored->beatEngineVersion.empty())
            out.analysis.beatEngineVersion = stored->beatEngineVersion;
        out.decodeSettings = core.decodeSettings();
        out.warningText = core.warnings();
        // The new result shares the same immutable stored analysis instead of copying it.
        out.stored = std::move(stored);
        return {};
    }
    catch (const std::bad_alloc&)
    {
        return failed(Failure::analysis, "out of memory");
    }
}

PythonAnalysis::Outcome PythonAnalysis::redecode(const DecodeSettings& settings, PythonAnalysis& out) const
{
    if (stored == nullptr)
        return failed(Failure::analysis, "no analysis to decode");
    // `stored` is passed by value, so the copy keeps the stored analysis alive even if `out` is
    // this object and gets reset inside fromStored.
    return fromStored(stored, settings, out);
}

std::string PythonAnalysis::dataChunk() const
{
    if (stored == nullptr)
        return {};
    // The shared stored analysis is copied, not changed. The copy takes this result's decode
    // settings so the chunk reproduces this decoding.
    StoredAnalysis copy = *stored;
    copy.settings.decode = decodeSettings;
    return copy.serialise();
}

std::string PythonAnalysis::toLab() const
{
    return ResultWriter::toLab(analysis).toStdString();
}

std::string PythonAnalysis::toJson(bool compact) const
{
    return ResultWriter::toJson(analysis, fileNameOf(source()), compact).toStdString();
}

std::string PythonAnalysis::toChart(bool musicXml, int semitones) const
{
    // The chart is built untransposed, then moved by `semitones`; at 0 the chord names are left as
    // built.
    auto chart = ChordChart::build(analysis);
    chart.setTransposition(semitones);
    const auto title = ChartWriter::titleOf(fileNameOf(source()));
    return (musicXml ? ChartWriter::toMusicXml(chart, title) : ChartWriter::toChordPro(chart, title)).toStdString();
}
