/*
 * Hands blocks from one producer to a worker thread through a ring of kNumSlots slots. push()
 * fills slot numPushed % kNumSlots and then raises numPushed; run() takes slot numDone %
 * kNumSlots, calls the engine and then raises numDone. Both counters only grow, share one mutex
 * and one condition variable, and are notified after every change. start() must come before
 * push(); stop() lets the worker drain the queue before it joins.
 */
#include "core/EngineBlockWorker.h"

#include <algorithm>
#include <cstring>
#include <system_error>
#include <utility>

EngineBlockWorker::~EngineBlockWorker()
{
    stop();
}

bool EngineBlockWorker::start(BlockCall call, int channels, int maxFrames)
{
    // Any earlier thread is joined first, so the buffers are never reassigned while a worker still
    // reads them.
    stop();
    if (channels < 1 || maxFrames < 1)
        return false;
    try
    {
        samples.assign((size_t) kNumSlots * (size_t) channels * (size_t) maxFrames, 0.0f);
        frames.assign(kNumSlots, 0);
        pointers.assign((size_t) channels, nullptr);
        blockCall = std::move(call);
        numChannels = channels;
        blockSize = maxFrames;
        numPushed = numDone = 0;
        stopping = false;
        errorCode = 0;
        errorBlock = -1;
        thread = std::thread([this] { run(); });
        return true;
    }
    catch (const std::bad_alloc&)
    {
    }
    catch (const std::system_error&)
    {
    }
    // On failure the call is dropped and no thread runs, so isRunning() stays false.
    blockCall = nullptr;
    return false;
}

void EngineBlockWorker::push(const float* const* channels, int numFrames)
{
    // Frames past blockSize would overrun the slot, so they are cut off: with blockSize 512, a
    // push of 600 copies 512.
    numFrames = std::min(numFrames, blockSize);
    long long slot = 0;
    {
        std::unique_lock<std::mutex> guard(lock);
        changed.wait(guard, [this] { return numPushed - numDone < kNumSlots; });
        // The 33rd block (numPushed 32) reuses slot 0; the wait above lets it through only once
        // numDone is at least 1.
        slot = numPushed % kNumSlots;
    }
    // The worker reads no slot at or past numPushed, so this one is the caller's until queued.
    float* block = samples.data() + slot * (long long) numChannels * blockSize;
    for (int ch = 0; ch < numChannels; ++ch)
        std::memcpy(block + (size_t) ch * (size_t) blockSize, channels[ch], (size_t) numFrames * sizeof(float));
    frames[(size_t) slot] = numFrames;
    {
        std::lock_guard<std::mutex> guard(lock);
        ++numPushed;
    }
    changed.notify_all();
}

void EngineBlockWorker::waitUntilIdle()
{
    if (! isRunning())
        return;
    std::unique_lock<std::mutex> guard(lock);
    changed.wait(guard, [this] { return numDone == numPushed; });
}

void EngineBlockWorker::stop()
{
    if (! isRunning())
        return;
    {
        std::lock_guard<std::mutex> guard(lock);
        stopping = true;
    }
    changed.notify_all();
    thread.join();
    blockCall = nullptr;
}

void EngineBlockWorker::run()
{
    for (;;)
    {
        long long index = 0;
        {
            std::unique_lock<std::mutex> guard(lock);
            // The queued blocks are finished before stopping.
            changed.wait(guard, [this] { return numDone < numPushed || stopping; });
            // The thread returns only when it is stopping and nothing is left in the queue.
            if (numDone == numPushed)
                return;
            index = numDone;
        }
        const long long slot = index % kNumSlots;
        const float* block = samples.data() + slot * (long long) numChannels * blockSize;
        for (int ch = 0; ch < numChannels; ++ch)
            pointers[(size_t) ch] = block + (size_t) ch * (size_t) blockSize;
        int e = 0;
        try
        {
            e = blockCall(pointers.data(), frames[(size_t) slot]);
        }
        catch (...)
        {
            // Nothing may leave the thread; the block counts as refused.
            e = kFailedInThread;
        }
        {
            std::lock_guard<std::mutex> guard(lock);
            // Only the first failure is recorded; later blocks still run and count as done.
            if (e != 0 && errorCode == 0)
            {
                errorCode = e;
                errorBlock = index;
            }
            ++numDone;
        }
        changed.notify_all();
    }
}
