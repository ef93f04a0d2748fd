#pragma once
#include <condition_variable>
#include <functional>
#include <mutex>
#include <thread>
#include <vector>

// Runs one engine's block call on a thread of its own while the caller goes on with the other
// engine. push() copies each block into a ring of block buffers made by start(), so a
// hand-over allocates nothing; the worker takes the blocks in order. The engine belongs to the
// worker from start() until stop() returns; the caller must not touch it in between.
class EngineBlockWorker
{
public:
    // Blocks the ring holds: the caller waits when the worker is this far behind.
    static constexpr int kNumSlots = 32;
    // The engine's call for one block: 0, or its error code.
    using BlockCall = std::function<int(const float* const* channels, int numFrames)>;
    // The error code of a block call that threw.
    static constexpr int kFailedInThread = -1;

    EngineBlockWorker() = default;
    ~EngineBlockWorker();
    EngineBlockWorker(const EngineBlockWorker&) = delete;
    EngineBlockWorker& operator=(const EngineBlockWorker&) = delete;

    // Starts the thread calling call for each block of up to blockSize frames; false (nothing
    // started) when the buffers or the thread cannot be made.
    bool start(BlockCall call, int numChannels, int blockSize);
    bool isRunning() const { return thread.joinable(); }
    // Copies numFrames (up to blockSize) of each channel and queues them.
    void push(const float* const* channels, int numFrames);
    // Returns once every queued block has been through the engine; the thread goes on.
    void waitUntilIdle();
    // waitUntilIdle(), then ends the thread: the engine is the caller's again.
    void stop();

    // The first block call that failed: its code (0 for none) and how many blocks came
    // before it. Read after waitUntilIdle() or stop().
    int firstErrorCode() const { return errorCode; }
    long long firstErrorBlock() const { return errorBlock; }

private:
    void run();

    BlockCall blockCall;
    int numChannels = 0;
    int blockSize = 0;
    std::vector<float> samples; // kNumSlots blocks of numChannels x blockSize
    std::vector<int> frames;    // frames in each slot
    std::vector<const float*> pointers;

    std::mutex lock;
    std::condition_variable changed;
    long long numPushed = 0; // blocks queued so far
    long long numDone = 0;   // blocks through the engine
    bool stopping = false;
    int errorCode = 0;
    long long errorBlock = -1;
    std::thread thread;
};
