/*
 * Runs the lumo-analyze command line on songs rendered for each test and checks what it prints and
 * writes. The checks cover lab, ChordPro, MusicXML, JSON, CSV and JSONL output, lone failures
 * inside a batch, exit codes, sharding, parallel jobs and the analysis cache. The LumoAnalyze
 * fixture has the program write its own example.wav into a fresh temporary folder before each
 * test. runAnalyzer runs the program in that folder, so relative names resolve there. The cache
 * tests call silenceTheMiddle after a cached run, so an unchanged answer must come from the cache.
 */
#include "support/ChordLabels.h"
#include "support/LumoAnalyzeRun.h"
#include "support/TestAudioFiles.h"
#include "example_song/ExampleSong.h"

#include "core/AnalysisCore.h"
#include "core/StoredAnalysis.h"

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

using namespace ChordLabels;
using LumoAnalyzeRun::runAnalyzer;

namespace
{
// One lab row, with start and end in seconds and the chord label.
struct LabLine
{
    double start;
    double end;
    juce::String label;
};

// Splits lab text into rows, drops blank rows and splits each row at tabs. A row without exactly
// three fields fails the calling test and is left out, so the returned list holds only well-formed
// segments.
std::vector<LabLine> parseLab(const juce::String& text)
{
    std::vector<LabLine> lines;
    juce::StringArray rows;
    rows.addLines(text);
    rows.removeEmptyStrings();
    for (const auto& row : rows)
    {
        juce::StringArray fields;
        fields.addTokens(row, "\t", "");
        EXPECT_EQ(fields.size(), 3) << row;
        if (fields.size() == 3)
            lines.push_back({ fields[0].getDoubleValue(), fields[1].getDoubleValue(), fields[2] });
    }
    return lines;
}

// The example's progression, spelled as the lab and JSON outputs spell it. The lab, JSON and
// low-rate tests all look for it in order.
const std::vector<std::string> kProgression { "C:maj", "G:maj", "A:min", "F:maj" };

// A song of two chords per file, different per seed, 6 s: enough for beats and chords.
bool writeSong(const juce::File& file, int seed)
{
    // Builds three chords of two seconds each from seed % 12, (seed + 5) % 12 and seed % 12 again.
    // Seed 2 gives 2, 7, 2 and seed 9 gives 9, 2, 9, so songs with different seeds differ.
    std::vector<ExampleSong::Chord> chords = { { seed % 12, false }, { (seed + 5) % 12, true }, { seed % 12, false } };
    return ExampleSong::write(file, ExampleSong::render(chords, 44100.0, 2.0, true), 44100.0);
}

class LumoAnalyze : public ::testing::Test
{
protected:
    // Asks the program itself for the example through --write-example, so every test starts from
    // the same 8 s song in its own folder. The ASSERTs stop the test body if this fails.
    void SetUp() override
    {
        example = folder.getFile("example.wav");
        const auto run = runAnalyzer(folder.getDirectory(), { "--write-example", example.getFullPathName() });
        ASSERT_EQ(run.exitCode, 0) << run.err;
        ASSERT_TRUE(example.existsAsFile());
    }

    // Silences the middle of the audio data, keeping size and modification time (which it
    // answers): the audio now says something else, so only an answer from the cache can match
    // the original.
    juce::Time silenceTheMiddle()
    {
        // The time is read before writing, because the write itself moves it.
        const auto modified = example.getLastModificationTime();
        {
            // The inner block closes the stream before the time is set back. A close after
            // setLastModificationTime could move the time again.
            juce::FileOutputStream stream(example);
            EXPECT_TRUE(stream.openedOk());
            // Writes 400000 zero bytes centred on the file's middle, from 200000 bytes before it
            // to 200000 bytes after it. The stream overwrites bytes in place, so the size does not
            // change.
            stream.setPosition(example.getSize() / 2 - 200000);
            juce::MemoryBlock zeros(400000, true);
            stream.write(zeros.getData(), zeros.getSize());
        }
        EXPECT_TRUE(example.setLastModificationTime(modified));
        return modified;
    }

    TestAudioFiles::TemporaryDirectory folder;
    juce::File example;
};
}

TEST_F(LumoAnalyze, LabListsTheExampleProgressionAsContiguousSegments)
{
    // The lab run must succeed and leave stderr empty.
    const auto run = runAnalyzer(folder.getDirectory(), { "--format", "lab", "example.wav" });
    ASSERT_EQ(run.exitCode, 0) << run.err;
    EXPECT_TRUE(run.err.isEmpty()) << run.err;

    const auto lines = parseLab(run.out);
    ASSERT_FALSE(lines.empty());
    std::vector<std::string> labels;
    for (size_t i = 0; i < lines.size(); ++i)
    {
        labels.push_back(lines[i].label.toStdString());
        EXPECT_LE(lines[i].start, lines[i].end);
        // Each segment must end exactly where the next begins, so the segments cover the song
        // without gaps or overlaps.
        if (i + 1 < lines.size())
        {
            EXPECT_DOUBLE_EQ(lines[i].end, lines[i + 1].start);
        }
    }
    // The last segment reaches the end of the 8 s example, within 10 ms.
    EXPECT_NEAR(lines.back().end, 8.0, 0.01);
    // The labels passed through changes must contain C, G, A minor and F in that order. Other
    // labels may sit between them.
    EXPECT_TRUE(containsInOrder(changes(labels), kProgression)) << joined(labels);
}

// The chart formats carry the example's progression in bars, read back as their readers do.
TEST_F(LumoAnalyze, ChordProAndMusicXmlChartTheProgression)
{
    const auto chordPro = runAnalyzer(folder.getDirectory(), { "--format", "chordpro", "example.wav" });
    ASSERT_EQ(chordPro.exitCode, 0) << chordPro.err;
    // The title is the input's name without its extension.
    EXPECT_TRUE(chordPro.out.startsWith("{title: example}\n")) << chordPro.out;
    EXPECT_TRUE(chordPro.out.contains("{time: ")) << chordPro.out;
    std::vector<std::string> gridNames;
    bool inGrid = false;
    for (const auto& line : juce::StringArray::fromLines(chordPro.out))
    {
        // inGrid turns on at the {start_of_grid} line and stays on until the {end_of_grid} line,
        // which counts as outside. Between them, only lines that begin with a bar line are read.
        inGrid = (inGrid || line == "{start_of_grid}") && line != "{end_of_grid}";
        // Splitting on both space and | leaves chord names and the . and % marks. The marks are
        // not chords and are skipped. The test only requires that at least one name was found.
        if (inGrid && line.startsWith("|"))
            for (const auto& token : juce::StringArray::fromTokens(line, " |", ""))
                if (token.isNotEmpty() && token != "." && token != "%")
                    gridNames.push_back(token.toStdString());
    }
    ASSERT_FALSE(gridNames.empty()) << chordPro.out;

    const auto musicXml = runAnalyzer(folder.getDirectory(), { "--format", "musicxml", "example.wav" });
    ASSERT_EQ(musicXml.exitCode, 0) << musicXml.err;
    const auto xml = juce::parseXML(musicXml.out);
    ASSERT_NE(xml, nullptr) << musicXml.out;
    // Reads only the first part element of the score.
    const auto* part = xml->getChildByName("part");
    ASSERT_NE(part, nullptr);
    std::vector<std::string> roots;
    // Each harmony in each measure contributes its root's root-step letter, so C, G, A minor and F
    // read as C, G, A and F.
    for (const auto* measure : part->getChildIterator())
        for (const auto* harmony : measure->getChildWithTagNameIterator("harmony"))
            roots.push_back(harmony->getChildByName("root")->getChildElementAllSubText("root-step", {}).toStdString());
    // The example is C, G, Am, F: their roots in order, as in the lab output.
    std::vector<std::string> rootChanges;
    // Equal roots in neighbouring harmonies are collapsed, so C C G A A F becomes C G A F before
    // the ordered check.
    for (const auto& root : roots)
        if (rootChanges.empty() || rootChanges.back() != root)
            rootChanges.push_back(root);
    EXPECT_TRUE(containsInOrder(rootChanges, { "C", "G", "A", "F" })) << joined(rootChanges);
}

TEST_F(LumoAnalyze, JsonHoldsChordsBeatsTuningAndVersionsAndAgreesWithLabAndCsv)
{
    const auto json = runAnalyzer(folder.getDirectory(), { "--format", "json", "example.wav" });
    ASSERT_EQ(json.exitCode, 0) << json.err;
    juce::var parsed;
    ASSERT_TRUE(juce::JSON::parse(json.out, parsed).wasOk()) << json.out;

    EXPECT_EQ(parsed["file"].toString(), "example.wav");
    // sampleRate and duration come from the example as written: 44100 Hz and 8 s.
    EXPECT_EQ((double) parsed["sampleRate"], 44100.0);
    EXPECT_NEAR((double) parsed["duration"], 8.0, 0.001);
    // Tuning may stray up to 3 Hz from 440.
    EXPECT_NEAR((double) parsed["tuningFrequency"], 440.0, 3.0);
    // The exact version strings of both engines are pinned, so any change to either engine shows
    // up here.
    EXPECT_EQ(parsed["versions"]["chordEngine"].toString(), "1.4.2.27486");
    EXPECT_EQ(parsed["versions"]["beatEngine"].toString(), "3.2.9.27026-v5.1");

    auto* beatTimes = parsed["beats"]["times"].getArray();
    ASSERT_NE(beatTimes, nullptr);
    EXPECT_GT(beatTimes->size(), 8);
    // Beat times must rise strictly, checked pair by pair from index 1.
    for (int i = 1; i < beatTimes->size(); ++i)
        EXPECT_LT((double) (*beatTimes)[i - 1], (double) (*beatTimes)[i]);
    EXPECT_GT((double) parsed["beats"]["tempo"], 0.0);
    // The local tempo, one value a beat.
    auto* tempi = parsed["beats"]["tempi"].getArray();
    ASSERT_NE(tempi, nullptr);
    // tempi has one entry per beat time. Each entry lies within 10 % of the overall tempo, for
    // example 108 to 132 around a tempo of 120.
    ASSERT_EQ(tempi->size(), beatTimes->size());
    for (const auto& tempo : *tempi)
        EXPECT_NEAR((double) tempo, (double) parsed["beats"]["tempo"], 0.1 * (double) parsed["beats"]["tempo"]);
    // Only the presence of beatsPerBar and firstDownbeat is checked, not their values.
    EXPECT_TRUE(parsed["beats"].hasProperty("beatsPerBar"));
    EXPECT_TRUE(parsed["beats"].hasProperty("firstDownbeat"));

    auto* chords = parsed["chords"].getArray();
    ASSERT_NE(chords, nullptr);
    juce::StringArray jsonLabels;
    for (const auto& chord : *chords)
    {
        jsonLabels.add(chord["label"].toString());
        // Each chord's probability must lie between 0 and 1, both ends included.
        const double probability = chord["probability"];
        EXPECT_GE(probability, 0.0);
        EXPECT_LE(probability, 1.0);
        auto* alternatives = chord["alternatives"].getArray();
        ASSERT_NE(alternatives, nullptr);
        // A chord has at most three alternatives, and none of them repeats the chord's own label.
        EXPECT_LE(alternatives->size(), 3);
        for (const auto& alternative : *alternatives)
            EXPECT_NE(alternative["label"].toString(), chord["label"].toString());
    }

    // C, G, A minor, F: C major, named and numbered in it.
    EXPECT_EQ(parsed["key"]["label"].toString(), "C:maj");
    // The key also comes as a readable name, with a confidence above zero.
    EXPECT_EQ(parsed["key"]["name"].toString(), "C major");
    EXPECT_GT((double) parsed["key"]["confidence"], 0.0);
    auto* keys = parsed["keys"].getArray();
    ASSERT_NE(keys, nullptr);
    // keys spans the whole song: the first starts at 0, and the last ends at 8 s within 1 ms.
    ASSERT_GE(keys->size(), 1);
    EXPECT_EQ((double) (*keys)[0]["start"], 0.0);
    EXPECT_NEAR((double) keys->getLast()["end"], 8.0, 0.001);
    // The Roman numerals of the four chords in C major. A chord outside this map is not checked
    // for a numeral.
    const std::map<juce::String, juce::String> numerals {
        { "C:maj", "I" }, { "G:maj", "V" }, { "A:min", "vi" }, { "F:maj", "IV" }
    };
    for (const auto& chord : *chords)
    {
        // name must equal label for every chord.
        EXPECT_EQ(chord["name"].toString(), chord["label"].toString());
        if (numerals.count(chord["label"].toString()))
        {
            EXPECT_EQ(chord["numeral"].toString(), numerals.at(chord["label"].toString()));
        }
    }

    const auto lab = runAnalyzer(folder.getDirectory(), { "--format", "lab", "example.wav" });
    juce::StringArray labLabels;
    for (const auto& line : parseLab(lab.out))
        labLabels.add(line.label);
    // JSON and lab list the same chords in the same order.
    EXPECT_EQ(jsonLabels, labLabels);

    const auto csv = runAnalyzer(folder.getDirectory(), { "--format", "csv", "example.wav" });
    ASSERT_EQ(csv.exitCode, 0) << csv.err;
    juce::StringArray rows;
    rows.addLines(csv.out);
    rows.removeEmptyStrings();
    // The CSV has a header row plus one row per lab segment.
    ASSERT_EQ(rows.size(), labLabels.size() + 1);
    EXPECT_EQ(rows[0], "start,end,label,probability");
    for (int i = 1; i < rows.size(); ++i)
    {
        juce::StringArray fields;
        fields.addTokens(rows[i], ",", "");
        ASSERT_EQ(fields.size(), 4) << rows[i];
        // The third field of data row i is the label of lab segment i - 1, since the header takes
        // row 0.
        EXPECT_EQ(fields[2], labLabels[i - 1]);
    }
}

TEST_F(LumoAnalyze, JsonStaysValidForAwkwardFileNamesAndWithoutBeats)
{
    // The name holds a double quote, a backslash and a tab. Each must be escaped in the JSON for
    // the text to parse and for file to read back as the exact name.
    const auto awkward = folder.getFile("we \"quote\" \\ back\tslash.wav");
    ASSERT_TRUE(example.copyFileTo(awkward));
    const auto run = runAnalyzer(folder.getDirectory(), { "--format", "json", "--no-beats", awkward.getFileName() });
    ASSERT_EQ(run.exitCode, 0) << run.err;
    juce::var parsed;
    ASSERT_TRUE(juce::JSON::parse(run.out, parsed).wasOk()) << run.out;
    EXPECT_EQ(parsed["file"].toString(), awkward.getFileName());
    // With --no-beats, the beats key is absent or empty; the test accepts either.
    EXPECT_TRUE(parsed["beats"].isVoid() || parsed["beats"].isUndefined()) << run.out;
    // Chords are still produced without beats.
    EXPECT_GT(parsed["chords"].size(), 0);
}

TEST_F(LumoAnalyze, BelowTheBeatTrackersRateChordsComeWithoutBeatsAndOneClearWarning)
{
    const auto lowRate = folder.getFile("low.wav");
    // The default progression is rendered at 8000 Hz, below the beat tracker's 11025 Hz minimum
    // that the warning quotes.
    ASSERT_TRUE(
        ExampleSong::write(lowRate, ExampleSong::render(ExampleSong::defaultProgression(), 8000.0, 2.0, true), 8000.0));
    const auto run = runAnalyzer(folder.getDirectory(), { "--format", "json", "low.wav" });
    ASSERT_EQ(run.exitCode, 0) << run.err;
    // The whole of stderr, trimmed, must be exactly this warning: one line naming the file, the
    // rate, the minimum and an error code.
    EXPECT_EQ(run.err.trim(), "lumo-analyze: low.wav: warning: sample rate 8000 Hz is below the beat tracker's minimum "
                              "of 11025 Hz: chords without beats (error code 1000001)");
    juce::var parsed;
    ASSERT_TRUE(juce::JSON::parse(run.out, parsed).wasOk()) << run.out;
    EXPECT_EQ((double) parsed["sampleRate"], 8000.0);
    // beats.times holds no entries, yet the chords below must still follow the progression.
    EXPECT_EQ(parsed["beats"]["times"].size(), 0);
    std::vector<std::string> labels;
    for (int i = 0; i < parsed["chords"].size(); ++i)
        labels.push_back(parsed["chords"][i]["label"].toString().toStdString());
    EXPECT_TRUE(containsInOrder(changes(labels), kProgression)) << joined(labels);
}

TEST_F(LumoAnalyze, ABadFileInTheMiddleOfABatchFailsAloneWithOneLine)
{
    // Five inputs, with two songs around three bad ones. broken.wav holds text under a WAV name,
    // and missing.mp3 and notes.txt are never created here.
    ASSERT_TRUE(writeSong(folder.getFile("first.wav"), 2));
    folder.getFile("broken.wav").replaceWithText("not audio at all");
    ASSERT_TRUE(writeSong(folder.getFile("last.wav"), 9));

    const auto run =
        runAnalyzer(folder.getDirectory(), { "--format", "lab", "--output", "out", "--jobs", "2", "first.wav",
                                             "broken.wav", "missing.mp3", "notes.txt", "last.wav" });
    // Any failed file makes the exit code 1, even though the good files are still written.
    EXPECT_EQ(run.exitCode, 1);
    juce::StringArray errorLines;
    errorLines.addLines(run.err);
    errorLines.removeEmptyStrings();
    juce::StringArray failures;
    for (const auto& line : errorLines)
        if (! line.contains("] ")) // progress lines name the counts in brackets
            failures.add(line);
    ASSERT_EQ(failures.size(), 3) << run.err;
    EXPECT_TRUE(failures.joinIntoString("\n").contains("lumo-analyze: broken.wav: no audio data")) << run.err;
    EXPECT_TRUE(failures.joinIntoString("\n").contains("lumo-analyze: missing.mp3: no such file")) << run.err;
    // notes.txt does not exist in the folder, yet its expected message is about its type, not its
    // absence.
    EXPECT_TRUE(failures.joinIntoString("\n").contains(
        "lumo-analyze: notes.txt: not a WAV, AIFF, MP3, FLAC or Ogg Vorbis file"))
        << run.err;

    const auto out = folder.getFile("out");
    EXPECT_TRUE(out.getChildFile("first.lab").existsAsFile());
    EXPECT_TRUE(out.getChildFile("last.lab").existsAsFile());
    EXPECT_FALSE(out.getChildFile("broken.lab").existsAsFile());
    // last.lab comes after every failure in the list and still holds segments.
    EXPECT_GT(parseLab(out.getChildFile("last.lab").loadFileAsString()).size(), 0u);
}

TEST_F(LumoAnalyze, ExitCodesForUsageAndHelp)
{
    // Usage errors exit with 2: an unknown format, no arguments at all, and a shard index of 3
    // above a count of 2.
    EXPECT_EQ(runAnalyzer(folder.getDirectory(), { "--format", "xml", "example.wav" }).exitCode, 2);
    EXPECT_EQ(runAnalyzer(folder.getDirectory(), {}).exitCode, 2);
    EXPECT_EQ(runAnalyzer(folder.getDirectory(), { "--shard", "3/2", "example.wav" }).exitCode, 2);

    const auto help = runAnalyzer(folder.getDirectory(), { "--help" });
    EXPECT_EQ(help.exitCode, 0);
    // "--key " has a trailing space so that --key-weight alone cannot satisfy it. "jsonl" checks
    // that the format list is shown.
    for (auto* option : { "--format", "--output", "--dictionary", "--no-beats", "--bass-weight", "--key ",
                          "--key-weight", "--merge", "--cache", "--jobs", "--shard", "jsonl", "--write-example" })
        EXPECT_TRUE(help.out.contains(option)) << option;
}

TEST_F(LumoAnalyze, ShardsSplitABatchWithoutOverlap)
{
    juce::StringArray names;
    // Four copies of the example under different names. The contents are alike, so only the file
    // name shows which shard handled a file.
    for (int i = 1; i <= 4; ++i)
    {
        names.add("song" + juce::String(i) + ".wav");
        ASSERT_TRUE(example.copyFileTo(folder.getFile(names[i - 1])));
    }
    // Both shards get the same argument list, apart from the i/n shard spec.
    auto arguments = [&](const char* shard) {
        juce::StringArray list { "--format", "jsonl", "--no-beats", "--shard", shard };
        list.addArray(names);
        return list;
    };
    const auto first = runAnalyzer(folder.getDirectory(), arguments("1/2"));
    const auto second = runAnalyzer(folder.getDirectory(), arguments("2/2"));
    ASSERT_EQ(first.exitCode, 0) << first.err;
    ASSERT_EQ(second.exitCode, 0) << second.err;

    // Each JSONL line is one JSON object; filesOf collects their file fields in output order.
    auto filesOf = [](const juce::String& jsonl) {
        juce::StringArray files, lines;
        lines.addLines(jsonl);
        lines.removeEmptyStrings();
        for (const auto& line : lines)
        {
            juce::var parsed;
            EXPECT_TRUE(juce::JSON::parse(line, parsed).wasOk()) << line;
            files.add(parsed["file"].toString());
        }
        return files;
    };
    // Files are dealt out in turn by position: 1/2 takes the first and third, and 2/2 takes the
    // second and fourth. Together the shards cover all four files, each once.
    EXPECT_EQ(filesOf(first.out), juce::StringArray({ "song1.wav", "song3.wav" }));
    EXPECT_EQ(filesOf(second.out), juce::StringArray({ "song2.wav", "song4.wav" }));
}

TEST_F(LumoAnalyze, ParallelJobsGiveTheSameResultsInTheSameOrder)
{
    juce::StringArray arguments { "--format", "jsonl" };
    for (int i = 0; i < 3; ++i)
    {
        const auto name = "song" + juce::String(i) + ".wav";
        // Seeds 0, 4 and 8 give three different songs.
        ASSERT_TRUE(writeSong(folder.getFile(name), i * 4));
        arguments.add(name);
    }
    auto serial = arguments;
    serial.addArray({ "--jobs", "1" });
    auto parallel = arguments;
    parallel.addArray({ "--jobs", "3" });
    const auto one = runAnalyzer(folder.getDirectory(), serial);
    const auto three = runAnalyzer(folder.getDirectory(), parallel);
    ASSERT_EQ(one.exitCode, 0) << one.err;
    ASSERT_EQ(three.exitCode, 0) << three.err;
    // The whole outputs are compared, so three jobs must print the same text, in argument order,
    // as one job.
    EXPECT_EQ(one.out, three.out);
}

// The cache entry names what made it; an entry of the earlier format (without those
// names) is still read.
TEST_F(LumoAnalyze, CacheEntriesNameTheirSettingsAndEarlierEntriesStillLoad)
{
    // The first run fills the cache folder, with the beat engine set to v3.
    const auto first = runAnalyzer(folder.getDirectory(),
                                   { "--format", "json", "--beat-engine", "v3", "--cache", "cache", "example.wav" });
    ASSERT_EQ(first.exitCode, 0) << first.err;
    // One analysed file gives exactly one .header file; the search does not look into subfolders.
    const auto headers = folder.getFile("cache").findChildFiles(juce::File::findFiles, false, "*.header");
    ASSERT_EQ(headers.size(), 1);
    juce::StringArray lines;
    lines.addLines(headers[0].loadFileAsString());
    lines.removeEmptyStrings();
    // The first header line names the current cache format, 4.
    EXPECT_EQ(lines[0], "lumo-analyze cache 4");
    // Beside the header, the stored analysis Python hands out too, naming settings and versions.
    const auto chunkFile = headers[0].withFileExtension(".chunk");
    // The chunk file sits beside the header under the same name with .chunk.
    juce::MemoryBlock bytes;
    ASSERT_TRUE(chunkFile.loadFileAsData(bytes));
    StoredAnalysis stored;
    std::string error;
    ASSERT_TRUE(
        StoredAnalysis::parse(std::string(static_cast<const char*>(bytes.getData()), bytes.getSize()), stored, error))
        << error;
    // The settings are printed in full, including values for options this run did not give.
    EXPECT_EQ(stored.settings.print(), "dictionary=extended beats=true beat_engine=v3 bass_weight=0.35 key=none "
                                       "key_weight=0.5 context=false merge=false alternatives=3");
    EXPECT_EQ(stored.beatEngineVersion, AnalysisCore::beatEngineVersion(AnalysisCore::BeatEngineVersion::v3));
    EXPECT_EQ(stored.chordEngineVersion, AnalysisCore::chordEngineVersion());

    // Formats 3 and 2 of earlier runs: the beats and the audio's format in the header, the
    // bare data chunk beside it; format 2 without the settings and versions.
    const auto exact = [](float value) {
        // %.9g writes nine significant digits, enough for any float to read back as the same
        // value.
        char text[32];
        std::snprintf(text, sizeof(text), "%.9g", (double) value);
        return juce::String(text);
    };
    const auto writeEarlier = [&](int format, const std::string& beatEngineVersion) {
        juce::String header;
        header << "lumo-analyze cache " << format << "\n"
               << lines[1] << "\n"
               << lines[2] << "\n" // file, fingerprint
               << "sampleRate=" << juce::String(stored.sampleRate, 6) << "\n"
               << "numChannels=" << stored.numChannels << "\n"
               << "totalLength=" << stored.lengthInFrames << "\n"
               << "chunkSize=" << (juce::int64) stored.chunk.size() << "\n";
        // chunkHash starts from a fixed value and, for each chunk byte, xors the byte in and then
        // multiplies. It is written as 16 hex digits, padded with zeros.
        juce::uint64 hash = 14695981039346656037ull;
        for (unsigned char byte : stored.chunk)
            hash = (hash ^ byte) * 1099511628211ull;
        header << "chunkHash=" << juce::String::toHexString((juce::int64) hash).paddedLeft('0', 16) << "\n"
               << "beats=1\n"
               << "tempo=" << exact(stored.beats.tempoBpm) << "\n"
               << "beatsPerBar=" << stored.beats.timeSignatureIdx << "\n"
               << "firstDownbeat=" << stored.beats.firstDownbeatIdx << "\n"
               << "beatPhase=" << stored.beats.beatPhase << "\n"
               << "beatEngine=v3\n";
        // Only format 3 carries the engine versions and settings; format 2 goes straight on to the
        // beats.
        if (format == 3)
            header << "chordEngineVersion=" << stored.chordEngineVersion << "\n"
                   << "beatEngineVersion=" << beatEngineVersion << "\n"
                   << "settings=" << stored.settings.print() << "\n";
        header << "numBeats=" << (int) stored.beats.marks.size() << "\n";
        for (const auto& beat : stored.beats.marks)
            header << "beat=" << exact(beat[0]) << " " << exact(beat[1]) << " " << exact(beat[2]) << "\n";
        // Uses the same hash over every header byte written so far. headerHash covers all the
        // lines above it, so it must be the last line.
        hash = 14695981039346656037ull;
        for (size_t i = 0; i < header.getNumBytesAsUTF8(); ++i)
            hash = (hash ^ (juce::uint8) header.toRawUTF8()[i]) * 1099511628211ull;
        header << "headerHash=" << juce::String::toHexString((juce::int64) hash).paddedLeft('0', 16) << "\n";
        // Both files are replaced, and the chunk file gets the bare data chunk.
        ASSERT_TRUE(headers[0].replaceWithData(header.toRawUTF8(), header.getNumBytesAsUTF8()));
        ASSERT_TRUE(chunkFile.replaceWithData(stored.chunk.data(), stored.chunk.size()));
    };

    // Silenced audio of the same size and time: only the cache can still give the first answer.
    silenceTheMiddle();
    // Format 3 comes first, then format 2. Each pass rewrites the entry, so each run reads the
    // format just written.
    for (int format : { 3, 2 })
    {
        SCOPED_TRACE(format);
        writeEarlier(format, stored.beatEngineVersion);
        const auto again = runAnalyzer(
            folder.getDirectory(), { "--format", "json", "--beat-engine", "v3", "--cache", "cache", "example.wav" });
        ASSERT_EQ(again.exitCode, 0) << again.err;
        // The output must be identical to the first run's, which only the cache can give now.
        EXPECT_EQ(again.out, first.out);
    }
    // Beats made by another revision of the variant are a miss: the (silenced) audio is read.
    writeEarlier(3, stored.beatEngineVersion + ".0");
    // The beat engine version with ".0" appended no longer matches. The entry misses, the silenced
    // audio is read, and the answer differs.
    const auto stale = runAnalyzer(folder.getDirectory(),
                                   { "--format", "json", "--beat-engine", "v3", "--cache", "cache", "example.wav" });
    ASSERT_EQ(stale.exitCode, 0) << stale.err;
    EXPECT_NE(stale.out, first.out);
}

TEST_F(LumoAnalyze, TheCacheDecodesAgainWithoutReadingTheAudio)
{
    // The cache is filled with the default options.
    const auto cached = runAnalyzer(folder.getDirectory(), { "--format", "json", "--cache", "cache", "example.wav" });
    ASSERT_EQ(cached.exitCode, 0) << cached.err;
    // The reference is computed directly from the untouched audio, with the majmin dictionary and
    // key C:maj and without the cache.
    const auto expected = runAnalyzer(
        folder.getDirectory(), { "--format", "json", "--dictionary", "majmin", "--key", "C:maj", "example.wav" });
    ASSERT_EQ(expected.exitCode, 0) << expected.err;

    // The audio now differs, while its size and modification time are unchanged.
    const auto modified = silenceTheMiddle();

    const auto again = runAnalyzer(folder.getDirectory(), { "--format", "json", "--dictionary", "majmin", "--key",
                                                            "C:maj", "--cache", "cache", "example.wav" });
    ASSERT_EQ(again.exitCode, 0) << again.err;
    // The options differ from the cached run's, yet the output equals the reference. The entry
    // holds enough to decode again with another dictionary and key, without the audio.
    EXPECT_EQ(again.out, expected.out);

    // A newer modification time makes the entry stale: the audio is read again.
    ASSERT_TRUE(example.setLastModificationTime(modified + juce::RelativeTime::seconds(10)));
    const auto fresh = runAnalyzer(folder.getDirectory(), { "--format", "json", "--dictionary", "majmin", "--key",
                                                            "C:maj", "--cache", "cache", "example.wav" });
    ASSERT_EQ(fresh.exitCode, 0) << fresh.err;
    // The fresh read of the silenced audio gives a different answer.
    EXPECT_NE(fresh.out, expected.out);
}
