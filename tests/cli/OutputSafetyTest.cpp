// lumo-analyze's outputs under write failures, and the names of outputs whose inputs share a name.
#include "support/LumoAnalyzeRun.h"
#include "support/TestAudioFiles.h"
#include "example_song/ExampleSong.h"

#include <gtest/gtest.h>

#include <unistd.h>

using LumoAnalyzeRun::runAnalyzer;

namespace
{
juce::StringArray namesIn(const juce::File& directory)
{
    juce::StringArray names;
    // Hidden files too: a temporary left behind is a fault.
    for (const auto& entry : juce::RangedDirectoryIterator(directory, false, "*", juce::File::findFilesAndDirectories))
        names.add(entry.getFile().getFileName());
    names.sort(false);
    return names;
}

juce::StringArray linesOf(const juce::String& text)
{
    juce::StringArray lines;
    lines.addLines(text);
    lines.removeEmptyStrings();
    return lines;
}

bool writeSong(const juce::File& file, int seed)
{
    std::vector<ExampleSong::Chord> chords = { { seed % 12, false }, { (seed + 5) % 12, true }, { seed % 12, false } };
    return ExampleSong::write(file, ExampleSong::render(chords, 44100.0, 2.0, true), 44100.0);
}
}

// A folder the program may not write and a file-size limit (the stand-in for a full disk),
// for the output and for the cache: one line naming the file and the reason, exit code 1,
// what was there before untouched, and no partial or temporary file left behind.
TEST(LumoAnalyzeOutputs, WriteFailuresLeaveNothingPartialAndSayWhichFileAndWhy)
{
    TestAudioFiles::TemporaryDirectory folder;
    ASSERT_TRUE(writeSong(folder.getFile("song.wav"), 4));
    // As root a folder's permissions stop nobody: the program then runs as an ordinary user.
    const juce::String asOrdinaryUser = geteuid() == 0 ? "setpriv --reuid=65534 --regid=65534 --clear-groups" : "";

    struct Case
    {
        const char* name;
        juce::StringArray arguments;
        const char* before;
        bool readOnlyFolder;
        const char* folderWritten; // "out" or "cache"
        const char* expectedReason;
        bool resultOnStandardOutput; // the cache failed, the result itself came out
    };
    const Case cases[] = {
        { "read-only output folder",
          { "--format", "json", "--output", "out", "song.wav" },
          "",
          true,
          "out",
          "Permission denied",
          false },
        { "file-size limit on the output",
          { "--format", "json", "--output", "out", "song.wav" },
          "ulimit -f 2",
          false,
          "out",
          "File too large",
          false },
        { "read-only cache folder",
          { "--format", "lab", "--cache", "cache", "song.wav" },
          "",
          true,
          "cache",
          "Permission denied",
          true },
        { "file-size limit on the cache",
          { "--format", "lab", "--cache", "cache", "song.wav" },
          "ulimit -f 2",
          false,
          "cache",
          "File too large",
          true },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        const auto written = folder.getFile(c.folderWritten);
        ASSERT_TRUE(written.createDirectory());
        // Under --output it is the very file the run would replace.
        const auto earlier = written.getChildFile("song.json");
        ASSERT_TRUE(earlier.replaceWithText("{\"kept\": true}\n", false, false, "\n"));
        if (c.readOnlyFolder)
        {
            ASSERT_EQ(chmod(written.getFullPathName().toRawUTF8(), 0555), 0);
        }

        const auto run = runAnalyzer(folder.getDirectory(), c.arguments,
                                     { {}, c.before, c.readOnlyFolder ? asOrdinaryUser : juce::String() });
        chmod(written.getFullPathName().toRawUTF8(), 0755);

        EXPECT_EQ(run.exitCode, 1) << run.err;
        const auto errors = linesOf(run.err);
        ASSERT_EQ(errors.size(), 1) << run.err;
        EXPECT_TRUE(errors[0].startsWith("lumo-analyze: song.wav: cannot write " + written.getFullPathName() + "/song"))
            << errors[0];
        EXPECT_TRUE(errors[0].endsWith(c.expectedReason)) << errors[0];
        EXPECT_EQ(namesIn(written).joinIntoString(" "), "song.json");
        EXPECT_EQ(earlier.loadFileAsString(), juce::String("{\"kept\": true}\n"));
        if (c.resultOnStandardOutput)
        {
            EXPECT_TRUE(run.out.contains("\t")) << run.out;
        }
        ASSERT_TRUE(written.deleteRecursively());
    }

    // The same runs without the obstacles write whole files.
    const auto json =
        runAnalyzer(folder.getDirectory(), { "--format", "json", "--output", "out", "--cache", "cache", "song.wav" });
    ASSERT_EQ(json.exitCode, 0) << json.err;
    const auto parsed = juce::JSON::parse(folder.getFile("out/song.json").loadFileAsString());
    EXPECT_TRUE(parsed.getProperty("chords", {}).isArray());
    EXPECT_EQ(namesIn(folder.getFile("out")).joinIntoString(" "), "song.json");
    EXPECT_EQ(namesIn(folder.getFile("cache")).size(), 2);
}

// a/song.wav, b/song.wav and c/song.aiff each get their own output, holding their own
// analysis; a name no other input shares stays plain; every shard names a file alike.
TEST(LumoAnalyzeOutputs, InputsSharingANameGetDistinctOutputsInEveryShard)
{
    TestAudioFiles::TemporaryDirectory folder;
    const juce::StringArray inputs { "a/song.wav", "b/song.wav", "c/song.aiff", "c/other.wav" };
    for (int i = 0; i < inputs.size(); ++i)
    {
        ASSERT_TRUE(folder.getFile(inputs[i]).getParentDirectory().createDirectory());
        ASSERT_TRUE(writeSong(folder.getFile(inputs[i]), 2 + 3 * i));
    }

    juce::StringArray arguments { "--format", "lab", "--output", "out", "--no-beats" };
    arguments.addArray(inputs);
    const auto all = runAnalyzer(folder.getDirectory(), arguments);
    ASSERT_EQ(all.exitCode, 0) << all.err;

    const auto outputs = namesIn(folder.getFile("out"));
    ASSERT_EQ(outputs.size(), 4) << outputs.joinIntoString(" ");
    EXPECT_TRUE(outputs.contains("other.lab"));
    juce::StringArray hashedNames;
    for (const auto& name : outputs)
        if (name != "other.lab")
            hashedNames.add(name);
    for (const auto& name : hashedNames)
    {
        EXPECT_TRUE(name.startsWith("song-") && name.endsWith(".lab") && name.length() == 17) << name;
        EXPECT_TRUE(name.substring(5, 13).containsOnly("0123456789abcdef")) << name;
    }

    // Each output is its own input's analysis.
    juce::StringArray expected, found;
    for (const auto& input : inputs)
    {
        const auto alone = runAnalyzer(folder.getDirectory(), { "--format", "lab", "--no-beats", input });
        ASSERT_EQ(alone.exitCode, 0) << alone.err;
        expected.add(alone.out);
    }
    for (const auto& name : outputs)
        found.add(folder.getFile("out").getChildFile(name).loadFileAsString());
    expected.sort(false);
    found.sort(false);
    EXPECT_EQ(found, expected);
    ASSERT_TRUE(folder.getFile("out").deleteRecursively());

    for (auto* shard : { "1/2", "2/2" })
    {
        auto sharded = arguments;
        sharded.add("--shard");
        sharded.add(shard);
        ASSERT_EQ(runAnalyzer(folder.getDirectory(), sharded).exitCode, 0);
    }
    EXPECT_EQ(namesIn(folder.getFile("out")).joinIntoString(" "), outputs.joinIntoString(" "));
}

// A cache entry damaged on disk, in the header or in the chunk, is a miss: the audio is
// analysed again, the answer is the fresh one, and the entry is written anew.
TEST(LumoAnalyzeOutputs, DamagedCacheEntriesAreAnalysedAgainAndRewritten)
{
    TestAudioFiles::TemporaryDirectory folder;
    ASSERT_TRUE(writeSong(folder.getFile("song.wav"), 7));
    const juce::StringArray arguments { "--format", "json", "--cache", "cache", "song.wav" };
    const auto fresh = runAnalyzer(folder.getDirectory(), { "--format", "json", "song.wav" });
    ASSERT_EQ(fresh.exitCode, 0) << fresh.err;
    ASSERT_EQ(runAnalyzer(folder.getDirectory(), arguments).exitCode, 0);

    juce::File header, chunk;
    for (const auto& file : folder.getFile("cache").findChildFiles(juce::File::findFiles, false))
        (file.hasFileExtension(".header") ? header : chunk) = file;
    ASSERT_TRUE(header.existsAsFile() && chunk.existsAsFile());
    const auto originalHeader = header.loadFileAsString();
    juce::MemoryBlock originalChunk;
    ASSERT_TRUE(chunk.loadFileAsData(originalChunk));

    struct Case
    {
        const char* name;
        std::function<void()> damage;
    };
    const auto rewriteHeader = [&](const juce::String& text) {
        ASSERT_TRUE(header.replaceWithText(text, false, false, "\n"));
    };
    const auto rewriteChunk = [&](size_t numBytes, bool flipMiddleByte) {
        juce::MemoryBlock bytes(originalChunk);
        if (flipMiddleByte)
            bytes[bytes.getSize() / 2] = (char) (bytes[bytes.getSize() / 2] ^ 0x40);
        ASSERT_TRUE(chunk.replaceWithData(bytes.getData(), numBytes));
    };
    const Case cases[] = {
        { "header cut short", [&] { rewriteHeader(originalHeader.substring(0, originalHeader.length() / 2)); } },
        { "header empty", [&] { rewriteHeader({}); } },
        { "a number changed", [&] { rewriteHeader(originalHeader.replace("chunkSize=", "chunkSize=1")); } },
        { "a letter changed", [&] { rewriteHeader(originalHeader.replace("song.wav", "sonG.wav")); } },
        { "hash line gone", [&] { rewriteHeader(originalHeader.upToLastOccurrenceOf("headerHash=", false, false)); } },
        { "a cut UTF-8 sequence under a matching hash",
          [&] {
              // What the cache fuzzer tried: text JUCE would read past the end of.
              auto body = originalHeader.upToLastOccurrenceOf("headerHash=", false, false).toStdString();
              body += "\xf0\n"; // a line of one lead byte: its sequence runs over the end
              juce::uint64 hash = 14695981039346656037ull;
              for (unsigned char byte : body)
                  hash = (hash ^ byte) * 1099511628211ull;
              body += "headerHash=" + juce::String::toHexString((juce::int64) hash).paddedLeft('0', 16).toStdString()
                      + "\n";
              ASSERT_TRUE(header.replaceWithData(body.data(), body.size()));
          } },
        { "chunk cut short", [&] { rewriteChunk(originalChunk.getSize() / 3, false); } },
        { "chunk byte flipped", [&] { rewriteChunk(originalChunk.getSize(), true); } },
        { "chunk gone", [&] { chunk.deleteFile(); } },
    };
    ASSERT_TRUE(originalHeader.contains("\nchunkSize=") && originalHeader.contains("song.wav"));

    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        c.damage();
        const auto again = runAnalyzer(folder.getDirectory(), arguments);
        EXPECT_EQ(again.exitCode, 0) << again.err;
        EXPECT_TRUE(again.err.isEmpty()) << again.err;
        EXPECT_EQ(again.out, fresh.out);
        EXPECT_EQ(header.loadFileAsString(), originalHeader);
        juce::MemoryBlock rewritten;
        EXPECT_TRUE(chunk.loadFileAsData(rewritten) && rewritten == originalChunk);
    }
}
