/*
 * Checks that AnalysisCore, running its engines on a second thread, gives the same analysis, data
 * chunk, stored beats, warnings and engine log as when the engines take turns. The cases cover
 * several block sizes, a frame limit that cuts the beat tracker off, and a stream that is
 * abandoned, released or destroyed midway. analyseWith runs one full prepare, feed and finish pass
 * and gathers the outputs in an Outcome, and expectSameOutcome compares two Outcomes field by
 * field. Both use one stereo test signal.
 */
#include "core/AnalysisCore.h"
#include "tests/core/CoreTestSignals.h"

#include <gtest/gtest.h>

#include <thread>

using namespace CoreTestSignals;

// The engines on two threads must change nothing but the wall time. This suite runs
// under the thread sanitizer too (test.sh).

namespace
{
constexpr double kRate = 22050.0;

const std::vector<std::vector<float>>& stereoSignal()
{
    // The local static is built on the first call, and every test reuses the same two-channel
    // signal.
    static const auto signal = channels(progression(kRate), 2);
    return signal;
}

bool hasTwoCores()
{
    // hardware_concurrency returns 0 when the count is unknown, which counts here as a single
    // core.
    return std::thread::hardware_concurrency() > 1;
}

struct Outcome
{
    ChordAnalysis analysis;
    std::vector<unsigned char> chunk;
    StoredBeats beats;
    std::string warnings;
    std::string log;
};

Outcome analyseWith(bool concurrent, int blockSize, long long beatFrameLimit = AnalysisCore::kMaxBeatTrackingFrames)
{
    AnalysisCore core;
    core.setConcurrentEngines(concurrent);
    core.setBeatTrackingFrameLimit(beatFrameLimit);
    EXPECT_TRUE(core.prepare(kRate, 2)) << core.errorMessage();
    // The engines run concurrently only when this is requested and the machine has more than one
    // core.
    EXPECT_EQ(core.runsEnginesConcurrently(), concurrent && hasTwoCores());
    EXPECT_TRUE(feed(core, stereoSignal(), blockSize)) << core.errorMessage();
    EXPECT_TRUE(core.finish()) << core.errorMessage();
    EXPECT_FALSE(core.runsEnginesConcurrently()) << "the thread ends with the stream";
    return { core.result(), core.dataChunk(), core.storedBeats(), core.warnings(), core.engineLog() };
}

void expectSameOutcome(const Outcome& a, const Outcome& b)
{
    expectSame(a.analysis, b.analysis);
    EXPECT_EQ(a.chunk, b.chunk);
    EXPECT_EQ(a.beats.marks, b.beats.marks);
    EXPECT_EQ(a.beats.tempoBpm, b.beats.tempoBpm);
    EXPECT_EQ(a.beats.firstDownbeatIdx, b.beats.firstDownbeatIdx);
    EXPECT_EQ(a.warnings, b.warnings);
    EXPECT_EQ(a.log, b.log);
}
}

TEST(ConcurrentEngines, GiveTheSameAnalysisAsEnginesTakingTurns)
{
    const auto reference = analyseWith(false, 512);
    ASSERT_TRUE(reference.analysis.hasBeatGrid);
    // Blocks smaller and larger than the engines' own, and the whole song in one call.
    for (int blockSize : { 1, 700, 512, 65536, (int) stereoSignal()[0].size() })
    {
        // A block size of 1, 700 and 65536 frames, the 512 of the reference, and the whole signal
        // in one call must all give the same outcome.
        SCOPED_TRACE("block size " + std::to_string(blockSize));
        expectSameOutcome(analyseWith(true, blockSize), reference);
    }
}

TEST(ConcurrentEngines, AudioPastTheBeatTrackersCountStopsItsThreadWithTheSameWarning)
{
    // Half the signal's frames, so the beat tracker hits its limit midway: the reference has no
    // beat grid and carries the warning, and the threaded run must match both.
    const auto limit = (long long) stereoSignal()[0].size() / 2;
    const auto reference = analyseWith(false, 512, limit);
    EXPECT_FALSE(reference.analysis.hasBeatGrid);
    EXPECT_NE(reference.warnings.find("longer than the beat tracker can count"), std::string::npos);
    expectSameOutcome(analyseWith(true, 512, limit), reference);
}

TEST(ConcurrentEngines, ANewAnalysisOrTheEndMidStreamStopsTheThread)
{
    const auto reference = analyseWith(false, 512);
    const auto& audio = stereoSignal();
    // The first half of each channel stands in for a stream that stops partway.
    const std::vector<std::vector<float>> firstHalf { { audio[0].begin(), audio[0].begin() + audio[0].size() / 2 },
                                                      { audio[1].begin(), audio[1].begin() + audio[1].size() / 2 } };
    {
        AnalysisCore core;
        core.setConcurrentEngines(true);
        ASSERT_TRUE(core.prepare(kRate, 2));
        ASSERT_TRUE(feed(core, firstHalf, 4096));
        // Abandoned halfway: the next analysis starts from nothing.
        expectSame(analyse(core, audio, kRate, 4096), reference.analysis);

        ASSERT_TRUE(core.prepare(kRate, 2));
        ASSERT_TRUE(feed(core, firstHalf, 4096));
        // releaseEngines stops the thread, after which finish fails.
        core.releaseEngines();
        EXPECT_FALSE(core.runsEnginesConcurrently());
        EXPECT_FALSE(core.finish());
    }
    // Destroyed halfway, with blocks still queued.
    AnalysisCore core;
    core.setConcurrentEngines(true);
    ASSERT_TRUE(core.prepare(kRate, 2));
    // The core is destroyed at the end of scope with this large block still queued. Destruction
    // must end the thread without hanging.
    ASSERT_TRUE(feed(core, firstHalf, 65536));
}

TEST(ConcurrentEngines, WithoutBeatTrackingNoThreadStarts)
{
    AnalysisCore core;
    core.setConcurrentEngines(true);
    AnalysisSettings settings;
    settings.beats = false;
    // With beat tracking off, no thread starts even though concurrency was requested.
    core.configure(settings);
    ASSERT_TRUE(core.prepare(kRate, 2));
    EXPECT_FALSE(core.runsEnginesConcurrently());
}
