// Every kind of file a user can hand the program: each either analyses correctly, or
// gives the "no audio data" alert (the chain opens no channels) and a clear one-line
// error from lumo-analyze. Nothing crashes or hangs.
#include "tests/robustness/CraftedAudioFiles.h"
#include "tests/robustness/RobustnessHelpers.h"

#include <gtest/gtest.h>

using namespace RobustnessHelpers;

namespace
{
// ---- Files the program reads: every layout analyses and finds both chords ------------

struct FormatCase
{
    const char* extension;
    int numChannels;
    double sampleRate;
    int bitsPerSample;
    bool isFloat;
};

std::string describe(const FormatCase& c)
{
    return std::string(c.extension + 1) + "_" + std::to_string(c.numChannels) + "ch_"
           + std::to_string((int) c.sampleRate) + "Hz_" + std::to_string(c.bitsPerSample)
           + (c.isFloat ? "float" : "bit");
}

// gtest would otherwise print the case's bytes, padding included.
void PrintTo(const FormatCase& c, std::ostream* os)
{
    *os << describe(c);
}

class ReadableLayouts : public ::testing::TestWithParam<FormatCase>
{
};

TEST_P(ReadableLayouts, AnalysesAndFindsBothChords)
{
    const auto c = GetParam();
    TestAudioFiles::TemporaryDirectory folder;
    const auto file = folder.getFile(juce::String("chords") + c.extension);
    const auto signal = CraftedAudioFiles::chordSignal(c.numChannels, c.sampleRate);
    const bool aiff32 = juce::String(c.extension) == ".aiff" && c.bitsPerSample == 32 && ! c.isFloat;
    const bool written = juce::String(c.extension) == ".mp3" ? TestAudioFiles::writeMp3(file, signal, c.sampleRate)
                         : aiff32
                             ? CraftedAudioFiles::writeAiff32(file, signal, c.sampleRate)
                             : TestAudioFiles::writeWavOrAiff(file, signal, c.sampleRate, c.bitsPerSample, c.isFloat);
    ASSERT_TRUE(written);

    const auto outcome = analyseWithChain(file);
    ASSERT_EQ(outcome.numChannels, c.numChannels);
    EXPECT_DOUBLE_EQ(outcome.sampleRate, c.sampleRate);
    EXPECT_TRUE(outcome.finished);
    // Below 11025 Hz the beat engine declines and the chords are decoded without beats;
    // the chord engine itself must never fail.
    EXPECT_FALSE(outcome.errorText.contains("LumoIf")) << outcome.errorText;
    if (c.sampleRate >= 11025.0)
    {
        EXPECT_TRUE(outcome.errorText.isEmpty()) << outcome.errorText;
    }
    ASSERT_TRUE(outcome.hasChords);
    EXPECT_TRUE(containsInOrder(outcome.labels, { "C:maj", "A:min" })) << joined(outcome.labels);
}

INSTANTIATE_TEST_SUITE_P(
    Channels, ReadableLayouts,
    ::testing::Values(FormatCase { ".wav", 1, 22050, 16, false }, FormatCase { ".wav", 2, 22050, 16, false },
                      FormatCase { ".wav", 3, 22050, 16, false }, FormatCase { ".wav", 4, 22050, 16, false },
                      FormatCase { ".wav", 5, 22050, 16, false }, FormatCase { ".wav", 6, 22050, 16, false },
                      FormatCase { ".wav", 7, 22050, 16, false }, FormatCase { ".wav", 8, 22050, 16, false },
                      FormatCase { ".aiff", 1, 22050, 16, false }, FormatCase { ".aiff", 6, 22050, 16, false },
                      FormatCase { ".mp3", 1, 22050, 16, false }),
    [](const auto& testInfo) { return describe(testInfo.param); });

INSTANTIATE_TEST_SUITE_P(
    BitDepths, ReadableLayouts,
    ::testing::Values(FormatCase { ".wav", 2, 22050, 8, false }, FormatCase { ".wav", 2, 22050, 24, false },
                      FormatCase { ".wav", 2, 22050, 32, false }, FormatCase { ".wav", 2, 22050, 32, true },
                      FormatCase { ".aiff", 2, 22050, 8, false }, FormatCase { ".aiff", 2, 22050, 24, false },
                      FormatCase { ".aiff", 2, 22050, 32, false }),
    [](const auto& testInfo) { return describe(testInfo.param); });

INSTANTIATE_TEST_SUITE_P(
    SampleRates, ReadableLayouts,
    ::testing::Values(FormatCase { ".wav", 2, 8000, 16, false }, FormatCase { ".wav", 2, 11025, 16, false },
                      FormatCase { ".wav", 2, 16000, 16, false }, FormatCase { ".wav", 2, 32000, 16, false },
                      FormatCase { ".wav", 2, 44100, 16, false }, FormatCase { ".wav", 2, 48000, 16, false },
                      FormatCase { ".wav", 2, 88200, 16, false }, FormatCase { ".wav", 2, 96000, 16, false },
                      FormatCase { ".wav", 2, 176400, 16, false }, FormatCase { ".wav", 2, 192000, 16, false },
                      FormatCase { ".aiff", 2, 96000, 24, false }, FormatCase { ".mp3", 2, 48000, 16, false }),
    [](const auto& testInfo) { return describe(testInfo.param); });

// ---- Damaged and lying files -------------------------------------------------------

// What is analysed and what is refused, and why:
//
// - Refused as "no audio data" (the window's alert, one line and exit code 1 from
//   lumo-analyze):
//   * notAudio: empty, not audio at all, cut inside its header, or an MP3 without a single
//     audio frame (an MP3 is recognised by its audio frames; the Info frame holds none);
//   * unusableHeader: values no reader or engine can work with: no channels, frames larger
//     than the readers' buffer (thousands of channels), a rate of 0, below 0 or above
//     768 kHz, an unknown encoding or sample size;
//   * dataShorterThanHeader: a WAV or AIFF whose header declares more sample data than the
//     file holds, cut short or claiming gigabytes. Plain frames carry no marks of their own:
//     the header is all that says where the audio is and how long it runs, and one that
//     disagrees with the file cannot be trusted for any of it.
// - Analysed, for the audio that is there:
//   * mp3FramesCut: an MP3 cut short or followed by garbage. Every MP3 frame has its own
//     header, so each frame that decodes is known to be audio and the length is counted from
//     them;
//   * mp3CountBeyondBytes: an MP3 whose Info/Xing frame count is more than its bytes could
//     hold: the count is not believed, the frames are counted.
// - Opened as an empty recording (no chords, no error): noSamples, a whole WAV header that
//   declares no sample data. Bytes past the end its RIFF chunk declares are not part of it,
//   so a data chunk out there is not read.
// - Opened, then refused by the engines with a one-line error: usableOnlyByTheReader, a
//   header the readers take at a rate the engines refuse (1 Hz).
// - Refused by the program's readers, and by the command line with the rate it does not take
//   and the range it does: rateBeyondTheRange, a header at a rate above 768 kHz.
enum class Damage
{
    notAudio,
    unusableHeader,
    dataShorterThanHeader,
    mp3FramesCut,
    mp3CountBeyondBytes,
    noSamples,
    usableOnlyByTheReader,
    rateBeyondTheRange
};

enum class Expected
{
    refused,       // no channels: the program's alert, lumo-analyze's "no audio data"
    rateRefused,   // no channels for the program; lumo-analyze names the rate and the range it takes
    engineRefused, // opens, but the engines cannot use it: no chords, a one-line error
    analysed,      // read as far as it goes and decoded
    empty          // opens with no samples: nothing heard, no chord, no error
};

Expected expectedFor(Damage damage)
{
    switch (damage)
    {
        case Damage::mp3FramesCut:
        case Damage::mp3CountBeyondBytes: return Expected::analysed;
        case Damage::noSamples: return Expected::empty;
        case Damage::usableOnlyByTheReader: return Expected::engineRefused;
        case Damage::rateBeyondTheRange: return Expected::rateRefused;
        case Damage::notAudio:
        case Damage::unusableHeader:
        case Damage::dataShorterThanHeader: break;
    }
    return Expected::refused;
}

struct DamagedCase
{
    const char* name;
    const char* fileName;
    std::function<juce::MemoryBlock()> makeBytes;
    Damage damage;
};

void PrintTo(const DamagedCase& c, std::ostream* os)
{
    *os << c.name;
}

juce::MemoryBlock bytesOfGoodFile(const char* extension, int numChannels = 2)
{
    TestAudioFiles::TemporaryDirectory folder;
    const auto file = folder.getFile(juce::String("good") + extension);
    const auto signal = CraftedAudioFiles::chordSignal(numChannels, 22050.0, 1.0);
    const bool ok = juce::String(extension) == ".mp3" ? TestAudioFiles::writeMp3(file, signal, 22050.0)
                                                      : TestAudioFiles::writeWavOrAiff(file, signal, 22050.0, 16);
    juce::MemoryBlock bytes;
    if (ok)
        file.loadFileAsData(bytes);
    return bytes;
}

juce::MemoryBlock firstBytes(const juce::MemoryBlock& bytes, size_t count)
{
    return juce::MemoryBlock(bytes.getData(), juce::jmin(count, bytes.getSize()));
}

juce::MemoryBlock text(const char* content)
{
    return juce::MemoryBlock(content, std::strlen(content));
}

// The bytes of an MP3's first frame: lame's Info frame, which holds no audio.
juce::MemoryBlock firstMp3Frame(const juce::MemoryBlock& mp3)
{
    const auto* b = static_cast<const unsigned char*>(mp3.getData());
    if (mp3.getSize() < 4 || b[0] != 0xff || (b[1] & 0xe6) != 0xe2)
        return {};
    const bool mpeg1 = (b[1] & 0x08) != 0;
    const int v1[] = { 0, 32, 40, 48, 56, 64, 80, 96, 112, 128, 160, 192, 224, 256, 320, 0 };
    const int v2[] = { 0, 8, 16, 24, 32, 40, 48, 56, 64, 80, 96, 112, 128, 144, 160, 0 };
    const int rates1[] = { 44100, 48000, 32000, 0 };
    const int kbps = (mpeg1 ? v1 : v2)[b[2] >> 4];
    const int rate = rates1[(b[2] >> 2) & 3] / (mpeg1 ? 1 : ((b[1] & 0x10) != 0 ? 2 : 4));
    if (kbps == 0 || rate == 0)
        return {};
    const auto frameBytes = (size_t) ((mpeg1 ? 144000 : 72000) * kbps / rate + ((b[2] >> 1) & 1));
    return firstBytes(mp3, frameBytes);
}

// Half of a good MP3, then bytes that keep looking like the start of a frame.
juce::MemoryBlock mp3WithGarbageAfterItsFrames()
{
    auto bytes = bytesOfGoodFile(".mp3");
    bytes.setSize(bytes.getSize() / 2);
    juce::Random random(7);
    for (int i = 0; i < 4096; ++i)
    {
        const auto byte = (char) (i % 3 == 0 ? 0xff : random.nextInt(256));
        bytes.append(&byte, 1);
    }
    return bytes;
}

// A header as written by CraftedAudioFiles with numFrames of silence behind it.
juce::MemoryBlock headerWithSilence(const CraftedAudioFiles::WavFormat& format, std::uint32_t declaredDataBytes,
                                    size_t numFrames = 8000)
{
    auto bytes = CraftedAudioFiles::makeWavHeader(format, declaredDataBytes);
    const auto frameBytes = (size_t) juce::jmax(1, format.numChannels * format.bitsPerSample / 8);
    bytes.ensureSize(bytes.getSize() + numFrames * frameBytes, true);
    return bytes;
}

// A good MP3 whose Info/Xing header claims 301990196 frames (about 2000 hours at 22.05 kHz),
// as a damaged 3 KB file from the window soak did: a reader that believed it analysed hours
// of silence. Its real second of audio is what counts. Left as it is when no header is found.
juce::MemoryBlock mp3ClaimingThousandsOfHours()
{
    auto bytes = bytesOfGoodFile(".mp3");
    const std::string text(static_cast<const char*>(bytes.getData()), bytes.getSize());
    auto tag = text.find("Info");
    if (tag == std::string::npos)
        tag = text.find("Xing");
    if (tag != std::string::npos && tag + 12 <= bytes.getSize())
    {
        const unsigned char frames[] = { 0x12, 0x00, 0x01, 0x34 };
        bytes[tag + 7] = (char) (bytes[tag + 7] | 1); // the frame count is present
        std::memcpy(static_cast<char*>(bytes.getData()) + tag + 8, frames, 4);
    }
    return bytes;
}

// A header claiming 4 GB of data whose RIFF size, 36 bytes more, wrapped past 32 bits to 20:
// the RIFF chunk ends before its data chunk.
juce::MemoryBlock riffEndingBeforeItsData()
{
    auto bytes = headerWithSilence(CraftedAudioFiles::WavFormat {}, 0xfffffff0u);
    const unsigned char wrappedSize[] = { 20, 0, 0, 0 };
    std::memcpy(static_cast<char*>(bytes.getData()) + 4, wrappedSize, 4);
    return bytes;
}

class DamagedFiles : public ::testing::TestWithParam<DamagedCase>
{
};

TEST_P(DamagedFiles, AreRefusedOrAnalysedWithoutHarm)
{
    const auto& c = GetParam();
    TestAudioFiles::TemporaryDirectory folder;
    const auto file = folder.getFile(c.fileName);
    const auto bytes = c.makeBytes();
    // replaceWithData() deletes the file for no bytes.
    ASSERT_TRUE(bytes.isEmpty() ? file.create().wasOk() : file.replaceWithData(bytes.getData(), bytes.getSize()));

    const auto outcome = analyseWithChain(file);
    const auto run = runAnalyzer(folder.getDirectory(), { "--format", "lab", c.fileName });
    const auto expected = expectedFor(c.damage);
    if (expected == Expected::refused)
    {
        EXPECT_EQ(outcome.numChannels, 0);
        EXPECT_EQ(run.exitCode, 1);
        EXPECT_TRUE(run.err.startsWith(juce::String("lumo-analyze: ") + c.fileName + ": no audio data")) << run.err;
        EXPECT_EQ(run.err.trim().indexOfChar('\n'), -1) << "one line per file: " << run.err;
    }
    else if (expected == Expected::rateRefused)
    {
        EXPECT_EQ(outcome.numChannels, 0);
        EXPECT_EQ(run.exitCode, 1);
        EXPECT_TRUE(run.err.startsWith(juce::String("lumo-analyze: ") + c.fileName + ": sample rate ")) << run.err;
        EXPECT_TRUE(run.err.contains("Hz is not supported (8000-768000 Hz)")) << run.err;
        EXPECT_EQ(run.err.trim().indexOfChar('\n'), -1) << "one line per file: " << run.err;
    }
    else if (expected == Expected::engineRefused)
    {
        EXPECT_GT(outcome.numChannels, 0);
        EXPECT_FALSE(outcome.hasChords);
        EXPECT_TRUE(outcome.errorText.isNotEmpty());
        EXPECT_EQ(run.exitCode, 1);
        EXPECT_TRUE(run.err.startsWith(juce::String("lumo-analyze: ") + c.fileName + ": ")) << run.err;
        EXPECT_EQ(run.err.trim().indexOfChar('\n'), -1) << "one line per file: " << run.err;
    }
    else if (expected == Expected::empty)
    {
        EXPECT_GT(outcome.numChannels, 0);
        EXPECT_EQ(outcome.totalLength, 0);
        EXPECT_TRUE(outcome.finished);
        for (const auto& label : outcome.labels)
            EXPECT_EQ(label, "N");
        EXPECT_EQ(run.exitCode, 0) << run.err;
        EXPECT_EQ(run.out.trim().indexOfChar('\n'), -1) << "at most one no-chord line: " << run.out;
    }
    else
    {
        EXPECT_GT(outcome.numChannels, 0);
        EXPECT_TRUE(outcome.finished);
        EXPECT_TRUE(outcome.hasChords) << outcome.errorText;
        EXPECT_EQ(run.exitCode, 0) << run.err;
    }
}

using Format = CraftedAudioFiles::WavFormat;

INSTANTIATE_TEST_SUITE_P(
    Matrix, DamagedFiles,
    ::testing::Values(
        DamagedCase { "EmptyWav", "empty.wav", [] { return juce::MemoryBlock(); }, Damage::notAudio },
        DamagedCase { "EmptyAiff", "empty.aiff", [] { return juce::MemoryBlock(); }, Damage::notAudio },
        DamagedCase { "EmptyMp3", "empty.mp3", [] { return juce::MemoryBlock(); }, Damage::notAudio },
        DamagedCase { "TextAsWav", "notes.wav", [] { return text("Shopping list: milk, eggs.\n"); }, Damage::notAudio },
        DamagedCase { "TextAsAiff", "notes.aif", [] { return text("FORM is not enough\n"); }, Damage::notAudio },
        DamagedCase { "TextAsMp3", "notes.mp3", [] { return text("ID3 but nothing after it\n"); }, Damage::notAudio },
        DamagedCase { "WavCutInRiffHeader", "cut.wav", [] { return firstBytes(bytesOfGoodFile(".wav"), 10); },
                      Damage::notAudio },
        DamagedCase { "WavCutInFormatChunk", "cut.wav", [] { return firstBytes(bytesOfGoodFile(".wav"), 30); },
                      Damage::notAudio },
        DamagedCase { "AiffCutInHeader", "cut.aiff", [] { return firstBytes(bytesOfGoodFile(".aiff"), 40); },
                      Damage::notAudio },
        DamagedCase { "WavCutInData", "cut.wav",
                      [] {
                          auto b = bytesOfGoodFile(".wav");
                          return firstBytes(b, b.getSize() / 2);
                      },
                      Damage::dataShorterThanHeader },
        DamagedCase { "AiffCutInData", "cut.aiff",
                      [] {
                          auto b = bytesOfGoodFile(".aiff");
                          return firstBytes(b, b.getSize() / 2);
                      },
                      Damage::dataShorterThanHeader },
        DamagedCase { "Mp3ClaimingThousandsOfHours", "claims.mp3", [] { return mp3ClaimingThousandsOfHours(); },
                      Damage::mp3CountBeyondBytes },
        DamagedCase { "Mp3CutInData", "cut.mp3",
                      [] {
                          auto b = bytesOfGoodFile(".mp3");
                          return firstBytes(b, b.getSize() / 2);
                      },
                      Damage::mp3FramesCut },
        DamagedCase { "Mp3InfoFrameOnly", "header.mp3", [] { return firstMp3Frame(bytesOfGoodFile(".mp3")); },
                      Damage::notAudio },
        DamagedCase { "Mp3CutInInfoFrame", "header.mp3", [] { return firstBytes(bytesOfGoodFile(".mp3"), 60); },
                      Damage::notAudio },
        DamagedCase { "Mp3WithGarbageAfterItsFrames", "garbage.mp3", [] { return mp3WithGarbageAfterItsFrames(); },
                      Damage::mp3FramesCut },
        DamagedCase { "WavClaimingFourGigabytes", "huge.wav", [] { return headerWithSilence(Format {}, 0xfffffff0u); },
                      Damage::dataShorterThanHeader },
        DamagedCase { "WavWithNoSamples", "nothing.wav", [] { return CraftedAudioFiles::makeWavHeader(Format {}, 0); },
                      Damage::noSamples },
        DamagedCase { "WavWithDataChunkOutsideItsRiffChunk", "outside.wav", [] { return riffEndingBeforeItsData(); },
                      Damage::noSamples },
        DamagedCase { "WavClaiming65535Channels", "channels.wav",
                      [] {
                          return headerWithSilence(Format { 65535, 8000, 16, 1 }, 65535u * 2u * 100u, 100);
                      },
                      Damage::unusableHeader },
        DamagedCase { "WavClaiming4000Channels", "channels.wav",
                      [] {
                          return headerWithSilence(Format { 4000, 8000, 16, 1 }, 4000u * 2u * 20u, 20);
                      },
                      Damage::unusableHeader },
        DamagedCase { "WavWithoutChannels", "nochannels.wav",
                      [] {
                          return headerWithSilence(Format { 0, 8000, 16, 1 }, 16000);
                      },
                      Damage::unusableHeader },
        DamagedCase { "WavAtZeroHertz", "zero.wav",
                      [] {
                          return headerWithSilence(Format { 1, 0, 16, 1 }, 16000);
                      },
                      Damage::unusableHeader },
        DamagedCase { "WavAtNegativeRate", "negative.wav",
                      [] {
                          return headerWithSilence(Format { 1, 0x80000000LL, 16, 1 }, 16000);
                      },
                      Damage::unusableHeader },
        DamagedCase { "WavAtTwoGigahertz", "fast.wav",
                      [] {
                          return headerWithSilence(Format { 1, 0x7fffffffLL, 16, 1 }, 16000);
                      },
                      Damage::rateBeyondTheRange },
        DamagedCase { "WavJustAbove768kHz", "fast.wav",
                      [] {
                          return headerWithSilence(Format { 1, 768001, 16, 1 }, 16000);
                      },
                      Damage::rateBeyondTheRange },
        DamagedCase { "WavAtOneHertz", "slow.wav",
                      [] {
                          return headerWithSilence(Format { 1, 1, 16, 1 }, 16000);
                      },
                      Damage::usableOnlyByTheReader },
        DamagedCase { "WavWithTwelveBitSamples", "odd.wav",
                      [] {
                          return headerWithSilence(Format { 1, 8000, 12, 1 }, 12000);
                      },
                      Damage::unusableHeader },
        DamagedCase { "WavWithUnknownEncoding", "adpcm.wav",
                      [] {
                          return headerWithSilence(Format { 1, 8000, 16, 2 }, 16000);
                      },
                      Damage::unusableHeader }),
    [](const auto& testInfo) { return std::string(testInfo.param.name); });

// ---- Paths -----------------------------------------------------------------------

TEST(AwkwardPaths, SpacesAndNonAsciiNamesAnalyseInTheChainAndOnTheCommandLine)
{
    TestAudioFiles::TemporaryDirectory root;
    const auto folder = root.getFile(juce::CharPointer_UTF8("Mes chansons \xc3\xa9t\xc3\xa9 2024"));
    ASSERT_TRUE(folder.createDirectory());
    const juce::String name(juce::CharPointer_UTF8("Gr\xc3\xb6\xc3\x9f"
                                                   "e Liebe \xe6\x97\xa5\xe6\x9c\xac (live).wav"));
    const auto file = folder.getChildFile(name);
    ASSERT_TRUE(TestAudioFiles::writeWavOrAiff(file, CraftedAudioFiles::chordSignal(2, 22050.0), 22050.0, 16));

    const auto outcome = analyseWithChain(file);
    ASSERT_EQ(outcome.numChannels, 2);
    EXPECT_TRUE(containsInOrder(outcome.labels, { "C:maj", "A:min" })) << joined(outcome.labels);

    const auto run = runAnalyzer(folder, { "--format", "lab", name });
    EXPECT_EQ(run.exitCode, 0) << run.err;
    EXPECT_TRUE(run.out.contains("C:maj") && run.out.contains("A:min")) << run.out;
}
}
