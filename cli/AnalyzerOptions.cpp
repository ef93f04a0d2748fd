/*
 * Turns the lumo-analyze argument list into an AnalyzerOptions, reporting bad usage through an
 * error string and never exiting. parse() walks the arguments once. Plain words, "-" and anything
 * after "--" are files, flags without values set booleans, and every other option takes its value
 * after "=" or from the next argument. Analysis options are passed to AnalysisSettings::set by way
 * of a table of names. After the loop, parse() checks how the options fit together, and
 * filesOfShard() picks this shard's files by stride.
 */
#include "cli/AnalyzerOptions.h"

#include <algorithm>

namespace
{
// Accepts one to six digits only, so getIntValue cannot overflow an int and signs, decimals and
// spaces inside are refused. For example, " 12 " trims to 12 and passes, while "1234567" fails.
// "0" writes 0 into out and still answers false.
bool parsePositiveInt(const juce::String& text, int& out)
{
    const auto trimmed = text.trim();
    if (trimmed.isEmpty() || ! trimmed.containsOnly("0123456789") || trimmed.length() > 6)
        return false;
    out = trimmed.getIntValue();
    return out > 0;
}

// Decides whether the argument after --context is its value or the next file or option.
bool isContextName(const juce::String& word)
{
    const auto names = AnalysisSettings::contextNames();
    return std::find(names.begin(), names.end(), word.toStdString()) != names.end();
}

// The analysis setting an option with a value sets (AnalysisSettings' name); null for others.
const char* settingOf(const juce::String& option)
{
    // Static, so the table is built once; the keys carry their dashes and are compared whole,
    // which keeps --key and --key-weight apart.
    static const std::pair<const char*, const char*> options[] = {
        { "--dictionary", "dictionary" },   { "--beat-engine", "beat_engine" },
        { "--bass-weight", "bass_weight" }, { "--key", "key" },
        { "--key-weight", "key_weight" },   { "--context", "context" },
    };
    for (const auto& [name, setting] : options)
        if (option == name)
            return setting;
    return nullptr;
}
}

juce::StringArray AnalyzerOptions::filesOfShard() const
{
    juce::StringArray selected;
    // Takes every shardCount-th file starting at index shardIndex - 1. With 7 files and --shard
    // 2/3 it takes indices 1 and 4, the second and fifth files; with the default 1/1 it takes
    // every file.
    for (int i = shardIndex - 1; i < files.size(); i += shardCount)
        selected.add(files[i]);
    return selected;
}

bool AnalyzerOptions::parse(const juce::StringArray& arguments, AnalyzerOptions& out, juce::String& error)
{
    // Starting from a fresh object drops anything out held before; jmax keeps jobs at least 1 even
    // if the CPU count comes back as 0.
    out = AnalyzerOptions();
    out.jobs = juce::jmax(1, juce::SystemStats::getNumCpus());
    bool onlyFilesFollow = false;

    for (int i = 0; i < arguments.size(); ++i)
    {
        const auto& argument = arguments[i];
        // A lone "-" means standard input and counts as a file, and after "--" even "--help" is
        // taken as a file name.
        if (onlyFilesFollow || ! argument.startsWith("-") || argument == "-")
        {
            out.files.add(argument);
            continue;
        }
        if (argument == "--")
        {
            onlyFilesFollow = true;
            continue;
        }
        if (argument == "--help" || argument == "-h")
        {
            out.showHelp = true;
            continue;
        }
        if (argument == "--version")
        {
            out.showVersion = true;
            continue;
        }
        if (argument == "--no-beats")
        {
            out.settings.beats = false;
            continue;
        }
        if (argument == "--merge")
        {
            out.settings.decode.merge = true;
            continue;
        }
        // Bare, as it was before it took a value, --context means on.
        if (argument == "--context" && (i + 1 >= arguments.size() || ! isContextName(arguments[i + 1])))
        {
            // Only the exact word --context reaches this line; "--context=off" and "--context off"
            // go on to the value path below and are set as the context setting.
            out.settings.decode.context = ContextDecoding::on;
            continue;
        }

        // Everything else takes a value, as "--name value" or "--name=value".
        juce::String name = argument, value;
        // Splits at the first "=", so "--key=A:min" gives name --key and value A:min.
        // "--merge=yes" ends as an unknown option, because the flags above match only the whole
        // argument.
        if (argument.contains("="))
        {
            name = argument.upToFirstOccurrenceOf("=", false, false);
            value = argument.fromFirstOccurrenceOf("=", false, false);
        }
        else if (i + 1 < arguments.size())
        {
            // The next argument is consumed as the value even if it starts with "-", and the loop
            // then steps past it.
            value = arguments[++i];
        }
        else
        {
            error = name + " needs a value";
            return false;
        }

        if (name == "--format")
        {
            // Format names match exactly and case-sensitively.
            if (value == "lab")
                out.format = Format::lab;
            else if (value == "json")
                out.format = Format::json;
            else if (value == "csv")
                out.format = Format::csv;
            else if (value == "jsonl")
                out.format = Format::jsonl;
            else if (value == "chordpro")
                out.format = Format::chordpro;
            else if (value == "musicxml")
                out.format = Format::musicxml;
            else
            {
                error = "unknown format '" + value + "' (lab, json, csv, jsonl, chordpro or musicxml)";
                return false;
            }
        }
        else if (name == "--output")
            out.outputDirectory = juce::File::getCurrentWorkingDirectory().getChildFile(value);
        else if (const auto* setting = settingOf(name))
        {
            // The refusal text from set becomes the whole error, and the option as typed is passed
            // along with the setting's name.
            std::string refusal;
            if (! out.settings.set(setting, value.toStdString(), refusal, name.toStdString()))
            {
                error = juce::String(refusal);
                return false;
            }
        }
        else if (name == "--cache")
            out.cacheDirectory = juce::File::getCurrentWorkingDirectory().getChildFile(value);
        else if (name == "--jobs" || name == "-j")
        {
            // parsePositiveInt may already have written a rejected value into jobs, but parse then
            // answers false anyway.
            if (! parsePositiveInt(value, out.jobs))
            {
                error = "--jobs needs a whole number of at least 1, not '" + value + "'";
                return false;
            }
        }
        else if (name == "--shard")
        {
            // For "2/3" the index is "2" and the count is "3". Without a "/" the check below
            // fails, and "3/2" or "0/4" fail the range test.
            const auto index = value.upToFirstOccurrenceOf("/", false, false);
            const auto count = value.fromFirstOccurrenceOf("/", false, false);
            if (! value.contains("/") || ! parsePositiveInt(index, out.shardIndex)
                || ! parsePositiveInt(count, out.shardCount) || out.shardIndex > out.shardCount)
            {
                error = "--shard needs i/n with 1 <= i <= n, not '" + value + "'";
                return false;
            }
        }
        else if (name == "--write-example")
            out.exampleFile = juce::File::getCurrentWorkingDirectory().getChildFile(value);
        else
        {
            error = "unknown option " + name;
            return false;
        }
    }

    // Help, version and --write-example end parsing here, so they need no input file.
    if (out.showHelp || out.showVersion || out.exampleFile != juce::File())
        return true;
    if (out.files.isEmpty())
    {
        error = "no input files";
        return false;
    }
    // The second search starts just after the first "-", so it finds only a repeat.
    const auto firstStandardInput = out.files.indexOf("-");
    if (firstStandardInput >= 0 && out.files.indexOf("-", false, firstStandardInput + 1) >= 0)
    {
        error = "standard input (-) can be read only once";
        return false;
    }
    // Counts this shard's files, not all files: two files with --shard 1/2 leave one, and that one
    // may go to standard output in any format.
    if (! out.hasOutputDirectory() && out.filesOfShard().size() > 1
        && (out.format != Format::json && out.format != Format::jsonl))
    {
        error = "several files in lab, csv, chordpro or musicxml need --output DIR (or use --format json or jsonl)";
        return false;
    }
    return true;
}

juce::String AnalyzerOptions::extensionFor(Format format)
{
    // Each enumerator returns here; ".txt" is reached only for a value outside them.
    switch (format)
    {
        case Format::lab: return ".lab";
        case Format::json: return ".json";
        case Format::csv: return ".csv";
        case Format::jsonl: return ".jsonl";
        case Format::chordpro: return ".cho";
        case Format::musicxml: return ".musicxml";
    }
    return ".txt";
}

juce::String AnalyzerOptions::usage()
{
    // Every option listed is one that parse() accepts; -h and -j are accepted as well but not
    // listed.
    return R"(usage: lumo-analyze [options] FILE...
       lumo-analyze --write-example FILE

Finds the chords (and beats) of WAV, AIFF, MP3, FLAC and Ogg Vorbis files. FILE -
reads a WAV stream from standard input, so any format arrives through a pipe:
  ffmpeg -i song.m4a -f wav - | lumo-analyze -

Output:
  --format lab|json|csv|jsonl|chordpro|musicxml
                               lab: "start end label" per chord (default);
                               json: chords with probabilities and alternatives,
                               beats, tempo, meter, tuning, engine versions;
                               csv: start,end,label,probability;
                               jsonl: one JSON object per line and file;
                               chordpro: a chord chart by bars (.cho);
                               musicxml: the chart as chord symbols in measures
  --output DIR                 one file per input, named after it (NAME.lab, ...);
                               inputs that share a name (a/song.mp3, b/song.wav)
                               get NAME-XXXXXXXX.lab, XXXXXXXX a hash of the
                               input's full path; files appear whole or not at
                               all. Without it, results go to standard output
                               (several files only as json or jsonl)
Analysis:
  --dictionary NAME            chords to choose from: extended (default: triads,
                               sixth and seventh chords), majmin (major and minor)
                               or inversions (extended, and chords over their
                               third, fifth or seventh, named C:maj/3)
  --no-beats                   no beat tracking; chords may change on any frame
  --beat-engine v3|v4|v5       beat tracker: v5 (default: follows a drifting
                               or changing tempo), v4 or the earlier v3
  --bass-weight W              weight of the bass against the treble, 0..1 (0.35)
  --key ROOT:maj|min|auto      favour the chords of this key, e.g. A:min, Bb:maj;
                               auto: of the key estimated from the song
  --key-weight W               how strongly, 0..1 (0.5)
  --context auto|on|off        decode the chords in context: changes into chords
                               outside the estimated local key cost more, sixths and
                               sevenths only where the added note sounds through,
                               inversions only where the bass leads, reverberation
                               taken off the chroma. auto (default): in context with
                               the inversions dictionary, where it measured better,
                               plain otherwise; --context alone: on
  --merge                      merge neighbouring chords of the same triad
Batches:
  --cache DIR                  keep each file's analysis in DIR: a second run with
                               another dictionary, key or weight skips the audio
  --jobs N                     files analysed in parallel (default: the cores)
  --shard i/n                  process only files i, i+n, i+2n, ... (1 <= i <= n)
Other:
  --write-example FILE         write a short example song (WAV, or AIFF by name)
  --help                       this text
  --version                    engine versions

Exit code: 0 when every file succeeded, 1 when any failed or its output or
cache entry could not be written (each failure is one line on standard error
naming the file and the reason), 2 for bad usage.
)";
}
