#pragma once
#include <functional>
#include <memory>
#include <string>
#include <vector>

class AnalysisCore;

// Reads an audio file in blocks for the analysis core: the program's file readers, the
// program's block size, no message thread. Callers with samples of their own feed the
// core directly instead.
class AudioFileDecoder
{
public:
    // Planar channels of numFrames samples; answers false to stop reading.
    using BlockSink = std::function<bool(const float* const* channels, int numFrames)>;
    // The fraction read so far, 0..1, after every block.
    using ProgressSink = std::function<void(double)>;
    // Asked before every block; true stops at that block boundary.
    using StopQuery = std::function<bool()>;

    static constexpr int kBlockSize = 512;

    AudioFileDecoder();
    ~AudioFileDecoder();
    AudioFileDecoder(const AudioFileDecoder&) = delete;
    AudioFileDecoder& operator=(const AudioFileDecoder&) = delete;

    // Opens the file; false with the reason in errorMessage() (no such file, a folder,
    // not audio the readers know, a damaged header).
    bool open(const std::string& path);
    // Opens a whole WAV stream held in memory, as it came through a pipe: sizes the
    // writer could not fill in are taken from the data. False for anything but WAV.
    bool openWavStream(std::vector<char> bytes);
    // The same for a stream spooled to the file at path, whose sizes are fitted in place:
    // memory stays that of reading a file, whatever the stream's length.
    bool openWavSpool(const std::string& path);
    double sampleRate() const { return rate; }
    int numChannels() const { return channels; }
    long long lengthInFrames() const { return length; }
    const std::string& errorMessage() const { return error; }

    // Reads the whole open file from its start into sink. True when every frame was read.
    bool read(const BlockSink& sink, const ProgressSink& progress = {}, const StopQuery& stop = {});

    // Prepares the core for the file, streams every block into it and finishes it, also
    // after a stop, as the program does. True when the whole file was read and the core
    // gave a result; otherwise the reason is in errorMessage() (or the core's).
    bool analyse(AnalysisCore& core, const ProgressSink& progress = {}, const StopQuery& stop = {});

private:
    struct Reader;
    void close();
    bool adopt(std::unique_ptr<Reader> opened, long long sourceBytes, const std::string& refusal);

    std::unique_ptr<Reader> reader;
    double rate = 0.0;
    int channels = 0;
    long long length = 0;
    std::string error;
};
