// lumo-analyze on the formats music comes in: MP3, FLAC and Ogg Vorbis made from one WAV
// give that WAV's chords and beats, and a WAV stream on standard input gives what the file
// gives. Anything else on standard input is one clear line and exit code 1.
#include "support/LumoAnalyzeRun.h"
#include "support/TestAudioFiles.h"
#include "example_song/ExampleSong.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <functional>

using LumoAnalyzeRun::runAnalyzer;

namespace
{
// Runs an encoder as a child process. It returns true only when the process started, finished
// within 120000 ms (two minutes) and exited with 0. A timeout or a non-zero exit gives false, and
// the caller's ASSERT_TRUE then stops the test.
bool convert(const juce::StringArray& command)
{
    juce::ChildProcess process;
    return process.start(command) && process.waitForProcessToFinish(120000) && process.getExitCode() == 0;
}

// Holds the parts of one JSON analysis that the format comparison needs. Each field stays zero or
// empty when the JSON lacks it.
struct Analysis
{
    double duration = 0.0;
    juce::StringArray labels;
    std::vector<double> chordStarts;
    std::vector<double> beats;
};

// Runs lumo-analyze with --format json on one file in folder and pulls out the duration, each
// chord's label and start, and the beat times. A non-zero exit is reported with EXPECT, so the
// test goes on. The parse then finds no arrays and the vectors stay empty, which the caller's size
// assertions catch.
Analysis analyse(const juce::File& folder, const juce::String& name)
{
    const auto run = runAnalyzer(folder, { "--format", "json", name });
    EXPECT_EQ(run.exitCode, 0) << name << ": " << run.err;
    Analysis analysis;
    const auto json = juce::JSON::parse(run.out);
    analysis.duration = json["duration"];
    if (const auto* chords = json["chords"].getArray())
        for (const auto& chord : *chords)
        {
            analysis.labels.add(chord["label"].toString());
            // Labels and starts are pushed together, so index i of labels and index i of
            // chordStarts always describe the same chord.
            analysis.chordStarts.push_back(chord["start"]);
        }
    if (const auto* beats = json["beats"]["times"].getArray())
        for (const auto& beat : *beats)
            analysis.beats.push_back(beat);
    return analysis;
}

// Eight chords of two seconds with drums, 44.1 kHz stereo.
const std::vector<ExampleSong::Chord> kSong { { 0, false }, { 7, false }, { 9, true },  { 5, false },
                                              { 2, true },  { 7, false }, { 0, false }, { 4, true } };

// One encoding under test. name is both the encoded file's name and, through its extension, the
// test's suffix. tool is looked up on PATH before the test runs. command builds the encoder's
// argument list from the WAV path and the output path. lossless chooses the exact comparison over
// the tolerant one.
struct FormatCase
{
    const char* name;
    const char* tool; // the encoder the test needs
    std::function<juce::StringArray(const juce::String& wav, const juce::String& out)> command;
    bool lossless;
};

// Lets googletest print a parameter by its file name instead of dumping the struct's bytes.
void PrintTo(const FormatCase& c, std::ostream* os)
{
    *os << c.name;
}

class EncodedFromOneWav : public ::testing::TestWithParam<FormatCase>
{
};

TEST_P(EncodedFromOneWav, GivesTheWavsChordsAndBeats)
{
    const auto& c = GetParam();
    // command -v exits non-zero when the tool is not on PATH, so a machine without sox or lame
    // skips the case instead of failing it.
    if (std::system(("command -v " + juce::String(c.tool) + " >/dev/null 2>&1").toRawUTF8()) != 0)
        GTEST_SKIP() << c.tool << " is not installed (scripts/install-deps.sh installs it)";
    TestAudioFiles::TemporaryDirectory folder;
    const auto wav = folder.getFile("song.wav");
    // Eight chords at two seconds each make a 16 s reference at 44.1 kHz. The encoder reads this
    // file and writes its output beside it in the same folder.
    ASSERT_TRUE(ExampleSong::write(wav, ExampleSong::render(kSong, 44100.0, 2.0, true), 44100.0));
    const auto encoded = folder.getFile(c.name);
    ASSERT_TRUE(convert(c.command(wav.getFullPathName(), encoded.getFullPathName())));

    // Both runs use the same analyser in the same folder, so any difference comes only from the
    // decoded audio.
    const auto reference = analyse(folder.getDirectory(), "song.wav");
    const auto other = analyse(folder.getDirectory(), c.name);
    // These floors check the reference itself, so an analysis that found almost nothing cannot
    // pass by matching empty against empty.
    ASSERT_GE(reference.beats.size(), 20u);
    ASSERT_GE(reference.labels.size(), 8);
    // Duration is compared exactly even for the lossy formats: the decoded length must equal the
    // WAV's.
    EXPECT_EQ(other.duration, reference.duration);
    if (c.lossless)
    {
        EXPECT_EQ(other.labels, reference.labels);
        EXPECT_EQ(other.chordStarts, reference.chordStarts);
        EXPECT_EQ(other.beats, reference.beats);
        return;
    }

    // Lossy coding moves onsets a little, but never the whole song: every chord change and
    // every beat stays within one analysis frame, and on average they stay in place.
    const double frame = 512.0 / 11025.0;
    // Lossy coding may move the boundaries, but it may not change which chords are heard.
    EXPECT_EQ(other.labels, reference.labels);
    // ASSERT is used here because the indexed loop below reads other.chordStarts[i], so both
    // vectors must have the same length.
    ASSERT_EQ(other.chordStarts.size(), reference.chordStarts.size());
    // The tolerance is 512 / 11025 s, about 0.0464 s, so each chord start may move by up to
    // roughly 46 ms either way.
    for (size_t i = 0; i < reference.chordStarts.size(); ++i)
        EXPECT_NEAR(other.chordStarts[i], reference.chordStarts[i], frame) << "chord " << i;
    ASSERT_EQ(other.beats.size(), reference.beats.size());
    double meanOffset = 0.0;
    for (size_t i = 0; i < reference.beats.size(); ++i)
    {
        EXPECT_NEAR(other.beats[i], reference.beats[i], frame) << "beat " << i;
        // Each signed difference is divided by the count as it is added, so the sum is the mean.
        // Half the beats 10 ms late and half 10 ms early average to 0 and pass. Every beat 5 ms
        // late gives 0.005, which fails the 0.003 s bound.
        meanOffset += (other.beats[i] - reference.beats[i]) / (double) reference.beats.size();
    }
    EXPECT_LT(std::abs(meanOffset), 0.003) << "beats moved by " << meanOffset * 1000.0 << " ms on average";
}

// There are three cases. FLAC goes through sox and is compared exactly. Ogg Vorbis goes through
// sox with -C 6, and MP3 through lame with -b 192. The last lambda names each instance after the
// extension without its dot, so song.flac becomes flac.
INSTANTIATE_TEST_SUITE_P(
    Formats, EncodedFromOneWav,
    ::testing::Values(FormatCase { "song.flac", "sox",
                                   [](const juce::String& wav, const juce::String& out) {
                                       return juce::StringArray { "sox", "-q", wav, out };
                                   },
                                   true },
                      FormatCase { "song.ogg", "sox",
                                   [](const juce::String& wav, const juce::String& out) {
                                       return juce::StringArray { "sox", "-q", wav, "-C", "6", out };
                                   },
                                   false },
                      FormatCase { "song.mp3", "lame",
                                   [](const juce::String& wav, const juce::String& out) {
                                       return juce::StringArray { "lame", "--quiet", "-b", "192", wav, out };
                                   },
                                   false }),
    [](const auto& testInfo) { return juce::File(testInfo.param.name).getFileExtension().substring(1).toStdString(); });

// A WAV whose RIFF and data sizes are the placeholders a writer leaves when it cannot seek
// back: all ones, or zero.
juce::MemoryBlock withPlaceholderSizes(const juce::MemoryBlock& wav, std::uint32_t placeholder)
{
    // Works on a copy, so the caller's bytes stay as they were written.
    juce::MemoryBlock bytes(wav);
    auto* data = static_cast<char*>(bytes.getData());
    // Offset 4 holds the RIFF chunk's size, straight after the four-byte "RIFF" tag.
    std::memcpy(data + 4, &placeholder, 4);
    // Chunks start at offset 12, after "RIFF", its size and the "WAVE" tag. Each chunk has an
    // 8-byte header: a four-byte id, then a four-byte size. The walk stops at the data chunk, or
    // when fewer than 8 bytes remain. A stream without a data chunk therefore gets only its RIFF
    // size replaced.
    for (size_t at = 12; at + 8 <= bytes.getSize();)
    {
        std::uint32_t size = 0;
        // The chunk's size is read only to know how far to skip; it is not changed.
        std::memcpy(&size, data + at + 4, 4);
        if (std::memcmp(data + at, "data", 4) == 0)
        {
            // Only the size field is overwritten. The id and every audio byte after it stay as
            // they were.
            std::memcpy(data + at + 4, &placeholder, 4);
            break;
        }
        // Skips the header, the body and one pad byte after an odd-sized body. An "fmt " chunk of
        // 16 bytes at 12 puts the next header at 36. A 17-byte one at 12 puts it at 38.
        at += 8 + size + (size & 1);
    }
    return bytes;
}

TEST(StandardInput, AWavStreamGivesWhatTheFileGives)
{
    TestAudioFiles::TemporaryDirectory folder;
    const auto wav = folder.getFile("song.wav");
    // This test renders the same song at 22050 Hz, a smaller stream than the 44.1 kHz one.
    ASSERT_TRUE(ExampleSong::write(wav, ExampleSong::render(kSong, 22050.0, 2.0, true), 22050.0));
    juce::MemoryBlock bytes;
    ASSERT_TRUE(wav.loadFileAsData(bytes));
    // The run on the file is the reference: each stream must reproduce this lab text byte for
    // byte.
    const auto fromFile = runAnalyzer(folder.getDirectory(), { "--format", "lab", "song.wav" });
    ASSERT_EQ(fromFile.exitCode, 0) << fromFile.err;
    // Checks the reference itself, so matching empty outputs cannot pass.
    ASSERT_TRUE(fromFile.out.contains("C:maj")) << fromFile.out;

    // The same audio is sent three ways: as written, and with the RIFF and data sizes replaced by
    // all ones or by zero. The output must match the file's in every case, whatever the sizes
    // claim.
    const std::pair<const char*, juce::MemoryBlock> streams[] = {
        { "as written", bytes },
        { "sizes all ones", withPlaceholderSizes(bytes, 0xffffffffu) },
        { "sizes zero", withPlaceholderSizes(bytes, 0u) },
    };
    for (const auto& [name, stream] : streams)
    {
        // One file is reused for every stream; replaceWithData overwrites the previous stream's
        // bytes.
        const auto input = folder.getFile("stream.bin");
        ASSERT_TRUE(input.replaceWithData(stream.getData(), stream.getSize()));
        // "-" as the input name makes the analyser read standard input, which withStandardInput
        // feeds from the file.
        const auto piped =
            runAnalyzer(folder.getDirectory(), { "--format", "lab", "-" }, LumoAnalyzeRun::withStandardInput(input));
        EXPECT_EQ(piped.exitCode, 0) << name << ": " << piped.err;
        EXPECT_EQ(piped.out, fromFile.out) << name;
        // Placeholder sizes must not cause a warning either: stderr stays empty.
        EXPECT_TRUE(piped.err.isEmpty()) << name << ": " << piped.err;
    }

    // With --output the result is named after standard input.
    const auto run =
        runAnalyzer(folder.getDirectory(), { "--output", "out", "-" }, LumoAnalyzeRun::withStandardInput(wav));
    EXPECT_EQ(run.exitCode, 0) << run.err;
    // With no --format, the written file is named stdin.lab and matches the lab output. This shows
    // that a stream is named stdin under --output and gets the lab extension by default.
    EXPECT_EQ(folder.getFile("out/stdin.lab").loadFileAsString(), fromFile.out);
}

TEST(StandardInput, AnythingButAWavStreamIsOneClearLineAndExitCodeOne)
{
    TestAudioFiles::TemporaryDirectory folder;
    const auto text = folder.getFile("notes.txt");
    // Plain text is the first input that is not audio at all.
    text.replaceWithText("Shopping list: milk, eggs, a new guitar string.\n");
    const auto empty = folder.getFile("empty.bin");
    ASSERT_TRUE(empty.create().wasOk());
    const auto aiff = folder.getFile("song.aiff");
    // AIFF is a real audio file, yet it is refused on standard input like the text.
    ASSERT_TRUE(
        TestAudioFiles::writeWavOrAiff(aiff, TestAudioFiles::makeSine(2, 22050, 22050.0, 440.0, 0.5f), 22050.0));

    // The first two messages are prefixes, since the text continues after "(not a WAV stream", so
    // they are checked with startsWith. Empty input gets its own message.
    const std::pair<juce::File, const char*> cases[] = {
        { text, "lumo-analyze: -: no audio data on standard input (not a WAV stream" },
        { aiff, "lumo-analyze: -: no audio data on standard input (not a WAV stream" },
        { empty, "lumo-analyze: -: nothing on standard input" },
    };
    for (const auto& [input, message] : cases)
    {
        const auto run = runAnalyzer(folder.getDirectory(), { "-" }, LumoAnalyzeRun::withStandardInput(input));
        EXPECT_EQ(run.exitCode, 1) << input.getFileName();
        EXPECT_TRUE(run.err.startsWith(message)) << run.err;
        // Every refusal also carries the ffmpeg pipe that turns any song into a WAV stream for
        // "-".
        EXPECT_TRUE(run.err.contains("ffmpeg -i SONG -f wav - | lumo-analyze -")) << run.err;
        // trim first drops the final newline, so a single line ending in one line break still
        // counts as one line.
        EXPECT_EQ(run.err.trim().indexOfChar('\n'), -1) << "one line: " << run.err;
        // Nothing may reach standard output when the input is refused.
        EXPECT_TRUE(run.out.isEmpty()) << run.out;
    }
}
}

namespace
{
// Standard input is held in a temporary file in TMPDIR while it is analysed, never whole in
// memory; the file is gone afterwards, whatever the outcome.
TEST(StandardInput, IsHeldInATemporaryFileThatIsRemovedAfterwards)
{
    TestAudioFiles::TemporaryDirectory folder;
    const auto wav = folder.getFile("song.wav");
    // Makes four seconds of a two-channel 440 Hz sine at 22050 Hz, the input for the run that
    // succeeds.
    ASSERT_TRUE(
        TestAudioFiles::writeWavOrAiff(wav, TestAudioFiles::makeSine(2, 4 * 22050, 22050.0, 440.0, 0.5f), 22050.0));
    const auto text = folder.getFile("notes.txt");
    text.replaceWithText("not audio\n");
    // spool serves as TMPDIR. It starts empty, so anything found in it after a run is a temporary
    // that was left behind.
    const auto spool = folder.getFile("spool");
    ASSERT_TRUE(spool.createDirectory().wasOk());

    LumoAnalyzeRun::Options options;
    // The export runs in the shell before the analyser, so this TMPDIR applies only to the run it
    // precedes.
    options.before = "export TMPDIR=" + LumoAnalyzeRun::quotedForShell(spool.getFullPathName());
    // One run succeeds and one fails; the spool must be empty after both.
    for (const auto& [input, exitCode] : { std::pair<juce::File, int> { wav, 0 }, { text, 1 } })
    {
        options.input = input;
        const auto run = runAnalyzer(folder.getDirectory(), { "--format", "lab", "-" }, options);
        EXPECT_EQ(run.exitCode, exitCode) << run.err;
        // findFilesAndDirectories also counts directories, so neither a leftover file nor a
        // leftover directory passes.
        EXPECT_EQ(spool.getNumberOfChildFiles(juce::File::findFilesAndDirectories), 0) << input.getFileName();
    }

    // Nowhere to hold it: one line that says where.
    options.input = wav;
    // A TMPDIR that does not exist leaves nowhere to spool the input. The run must exit with 1 and
    // name that directory in its one line.
    options.before = "export TMPDIR=" + LumoAnalyzeRun::quotedForShell(folder.getFile("missing").getFullPathName());
    const auto run = runAnalyzer(folder.getDirectory(), { "-" }, options);
    EXPECT_EQ(run.exitCode, 1);
    EXPECT_TRUE(run.err.startsWith("lumo-analyze: -: cannot make a temporary file to hold standard input in "))
        << run.err;
    EXPECT_TRUE(run.err.contains("missing")) << run.err;
}
}
