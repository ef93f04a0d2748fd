/*
 * Turns one path into a chord analysis. The path "-" reads a WAV stream from standard input into a
 * temporary spool file. Other paths are checked for extension, folder and existence, then served
 * from the cache when a stored entry fits the settings, or else decoded and analysed. Both audio
 * routes end in analyseOpened, which runs a fresh AnalysisCore over the decoder, passes progress
 * fractions to the caller's atomic, and stores a cache entry for real files only. Failures return
 * false with a one-line reason; std::bad_alloc and other standard exceptions become reasons
 * instead of escaping.
 */
#include "cli/FileAnalyzer.h"

#include "core/AnalysisCore.h"
#include "core/AudioFileTypes.h"
#include "core/io/AudioFileDecoder.h"
#include "cli/AnalysisCache.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <unistd.h>

FileAnalyzer::FileAnalyzer(const AnalyzerOptions& analyzerOptions) : options(analyzerOptions) {}

bool FileAnalyzer::isSupportedAudioFile(const juce::File& file)
{
    return AudioFileTypes::hasSupportedExtension(file.getFileName().toStdString());
}

juce::String FileAnalyzer::chordEngineVersion()
{
    return juce::String(AnalysisCore::chordEngineVersion());
}

juce::String FileAnalyzer::beatEngineVersion(BeatEngineVersion variant)
{
    return juce::String(AnalysisCore::beatEngineVersion(variant));
}

bool FileAnalyzer::analyse(const juce::String& path, Result& result, juce::String& reason,
                           std::atomic<double>* progress) const
{
    // A relative path is resolved against the current directory.
    const auto file = juce::File::getCurrentWorkingDirectory().getChildFile(path);
    // Cleared so that no field left from an earlier use, such as fromCache or cacheError, leaks
    // into this result.
    result = Result();

    // Tested before the extension check, since "-" has no extension.
    if (path == kStandardInput)
    {
        try
        {
            return analyseStandardInput(result, reason, progress);
        }
        catch (const std::bad_alloc&)
        {
            reason = "out of memory";
        }
        return false;
    }
    // The extension is tested before folder and existence, so a missing file with a wrong
    // extension is reported as not audio.
    if (! isSupportedAudioFile(file))
    {
        reason = "not a " + juce::String(AudioFileTypes::describe()) + " file (by its extension)";
        return false;
    }
    if (file.isDirectory())
    {
        reason = "is a folder, not an audio file";
        return false;
    }
    if (! file.existsAsFile())
    {
        reason = "no such file";
        return false;
    }

    try
    {
        // A miss or an unusable entry falls through to full analysis. A hit reports no fractions,
        // so progress jumps straight to 1.
        if (options.hasCache() && analyseCached(file, result, reason))
        {
            if (progress != nullptr)
                *progress = 1.0;
            return true;
        }
        return analyseAudio(file, result, reason, progress);
    }
    catch (const std::bad_alloc&)
    {
        reason = "out of memory";
    }
    catch (const std::exception& e)
    {
        reason = juce::String("internal error: ") + e.what();
    }
    return false;
}

bool FileAnalyzer::analyseAudio(const juce::File& file, Result& result, juce::String& reason,
                                std::atomic<double>* progress) const
{
    AudioFileDecoder decoder;
    if (! decoder.open(file.getFullPathName().toStdString()))
    {
        reason = juce::String(decoder.errorMessage());
        return false;
    }
    return analyseOpened(decoder, &file, result, reason, progress);
}

bool FileAnalyzer::analyseStandardInput(Result& result, juce::String& reason, std::atomic<double>* progress) const
{
    const juce::String howTo = "pipe audio in as WAV, e.g. ffmpeg -i SONG -f wav - | lumo-analyze -";
    if (isatty(STDIN_FILENO))
    {
        reason = "standard input is a terminal: " + howTo;
        return false;
    }
    // The whole stream first: a pipe cannot seek, and the sizes in its header are often
    // placeholders that only the number of bytes that came can replace. It goes to a
    // temporary file, not memory (an hour of CD audio is 635 MB), removed when done.
    const char* folder = std::getenv("TMPDIR");
    // An unset or empty TMPDIR falls back to /tmp. mkstemp replaces XXXXXX inside spoolPath's own
    // buffer, so spoolPath then names the created file.
    std::string spoolPath =
        std::string(folder != nullptr && *folder != '\0' ? folder : "/tmp") + "/lumo-analyze-stdin-XXXXXX";
    const int descriptor = ::mkstemp(spoolPath.data());
    if (descriptor < 0)
    {
        reason = "cannot make a temporary file to hold standard input in "
                 + juce::String(spoolPath).upToLastOccurrenceOf("/", false, false) + ": "
                 + juce::String(std::strerror(errno));
        return false;
    }
    // The destructor unlinks the spool on every return after creation, including those caused by
    // exceptions.
    struct Removal
    {
        std::string path;
        ~Removal() { ::unlink(path.c_str()); }
    } removal { spoolPath };
    std::FILE* spool = ::fdopen(descriptor, "wb");
    if (spool == nullptr)
    {
        ::close(descriptor);
        reason =
            "cannot write the temporary file " + juce::String(spoolPath) + ": " + juce::String(std::strerror(errno));
        return false;
    }
    std::vector<char> chunk(1 << 16);
    long long numBytes = 0;
    bool written = true;
    // Copies in 64 KiB chunks until fread returns 0 (end or read error) or a write comes up short.
    for (size_t numRead; written && (numRead = std::fread(chunk.data(), 1, chunk.size(), stdin)) > 0;)
    {
        written = std::fwrite(chunk.data(), 1, numRead, spool) == numRead;
        numBytes += (long long) numRead;
    }
    // errno is saved before fclose can overwrite it. On a short write that saved value is
    // reported; otherwise errno comes from fclose.
    const int writeError = errno;
    if (std::fclose(spool) != 0 || ! written)
    {
        reason = "cannot hold standard input in " + juce::String(spoolPath) + ": "
                 + juce::String(std::strerror(written ? errno : writeError));
        return false;
    }
    // Checked separately because a zero fread means either end of input or a read error.
    if (std::ferror(stdin))
    {
        reason = "cannot read standard input";
        return false;
    }
    if (numBytes == 0)
    {
        reason = "nothing on standard input: " + howTo;
        return false;
    }
    AudioFileDecoder decoder;
    if (! decoder.openWavSpool(spoolPath))
    {
        // A rate the engines do not take is named as such; anything else is not a WAV stream.
        reason = juce::String(decoder.errorMessage()).startsWith("sample rate")
                     ? juce::String(decoder.errorMessage())
                     : "no audio data on standard input (not a WAV stream, or a damaged one): " + howTo;
        return false;
    }
    // A null cache key means standard input is never stored in the cache.
    return analyseOpened(decoder, nullptr, result, reason, progress);
}

bool FileAnalyzer::analyseOpened(AudioFileDecoder& decoder, const juce::File* cacheKey, Result& result,
                                 juce::String& reason, std::atomic<double>* progress) const
{
    // A new core for each call keeps threads analysing different files from sharing engine state.
    AnalysisCore core;
    core.configure(options.settings);
    core.setConcurrentEngines(concurrentEngines);
    const bool analysed = decoder.analyse(core, [progress](double fraction) {
        if (progress != nullptr)
            *progress = fraction;
    });
    // The decoder may finish while the core still has no result; with no decoder message, a
    // generic reason is given.
    if (! analysed || ! core.hasResult())
    {
        reason =
            decoder.errorMessage().empty() ? "the chord engine gave no result" : juce::String(decoder.errorMessage());
        return false;
    }

    result.analysis = core.result();
    result.warnings = juce::String(core.warnings());
    // A failed cache write only fills cacheError; the analysis still returns true.
    if (options.hasCache() && cacheKey != nullptr)
    {
        const auto entry = StoredAnalysis::of(core, cacheKey->getFullPathName().toStdString());
        AnalysisCache(options.cacheDirectory).store(*cacheKey, entry, result.cacheError);
    }
    return true;
}

// `reason` is unused: every miss returns false quietly so that the caller analyses the audio
// instead.
bool FileAnalyzer::analyseCached(const juce::File& file, Result& result, juce::String&) const
{
    StoredAnalysis entry;
    if (! AnalysisCache(options.cacheDirectory).load(file, entry))
        return false;
    // Beats of another engine variant, or of an earlier revision of it, are a miss: the file is
    // analysed again. (Entries from before versions were kept name none.)
    if (options.settings.beats
        && (! entry.beats.analysed || entry.settings.beatEngine != options.settings.beatEngine
            || (! entry.beatEngineVersion.empty()
                && entry.beatEngineVersion != AnalysisCore::beatEngineVersion(options.settings.beatEngine))))
        return false;
    // The entry is restored into a fresh core, then decoded with this run's decode settings; if
    // either step fails, the hit becomes a miss.
    AnalysisCore core;
    core.configure(options.settings);
    // A chunk this engine cannot read, or settings it refuses: analyse the audio instead.
    if (! entry.restoreInto(core, options.settings.beats) || ! core.decode(options.settings.decode))
        return false;

    result.analysis = core.result();
    // This flag makes the batch's log line add "(cached)".
    result.fromCache = true;
    return true;
}
