/*
 * Tests that events queued on an audio chain fire at their exact timeline position, in priority
 * order when their times are equal, once each, and in new order after being retimed. The queue
 * reports how far away the next event is from the current time. RecordingEvent stores the timeline
 * time of each trigger, can append its name to a shared vector, and can run an action. Several
 * tests use that action to switch on the chain's mute parameter, so the output buffer shows the
 * sample where the event fired. Chains are built and pulled with the AudioStageTest helpers and
 * checked against indexSignal.
 */
#include "controllable/api/ParameterType.h"
#include "controllable/api/ParameterValue.h"
#include "controllable/audio/AbstractAudioEvent.h"
#include "controllable/audio/ContinuosSecondsTimeline.h"
#include "controllable/audio/MuteAudioSource.h"
#include "controllable/audio/SampleEventTimeline.h"
#include "AudioStageSources.h"

#include <gtest/gtest.h>

using namespace tezControllableAudio;

namespace
{
// Records the timeline's time at each trigger and runs an optional action.
struct RecordingEvent : AbstractAudioEvent
{
    RecordingEvent(double eventTime, int eventPriority, std::vector<std::string>* order = nullptr,
                   std::string eventName = {})
        : AbstractAudioEvent(eventPriority), log(order), name(std::move(eventName))
    {
        // The event's time is in the timeline's own units. That is samples for the default chain
        // and seconds for ContinuosSecondsTimeline.
        setTime(eventTime);
        // The "label" parameter is what the chain is expected to expose once the event is added,
        // as checked in EventParametersJoinChainAndLeaveQueueOnRemove.
        addParameter(tezControllableAPI::ParameterType::STRING->createParameter("label"), true);
    }

    void onTriggered() override
    {
        // Reading the timeline here shows where the event fired inside a block, not just which
        // block it fired in.
        triggeredAt.push_back(getTimeline()->getCurrentTime());
        if (log != nullptr)
            log->push_back(name);
        if (action)
            action();
    }

    std::vector<double> triggeredAt;
    // This vector is not owned by the event. With nullptr no firing order is recorded.
    std::vector<std::string>* log;
    std::string name;
    std::function<void()> action;
};

using EventPtr = juce::ReferenceCountedObjectPtr<RecordingEvent>;
}

class EventFiresAtExactSample : public ::testing::TestWithParam<int>
{
};

// The block sizes place the event sample at different spots. With 1234 it opens the second block.
// With 1235 it is the last sample of the first block. 4096 is larger than the 3000 samples pulled.
TEST_P(EventFiresAtExactSample, MuteSwitchesOnAtEventSampleInAnyBlockSize)
{
    const int blockSize = GetParam();
    const int eventSample = 1234;
    auto chain = AudioStageTest::makeChain(new AudioStageTest::GeneratorSource(AudioStageTest::indexSignal, 1 << 20));
    chain->addSource(new MuteAudioSource(), true);
    EventPtr event(new RecordingEvent(eventSample, AudioEvent::NORMAL_PRIORITY));
    chain->addEvent(event.get());
    auto* mute = chain->getControllable()->getParameter("mute");
    ASSERT_NE(mute, nullptr);
    // Once the action sets mute, MuteAudioSource outputs zeros, so the first silent sample marks
    // the trigger.
    event->action = [mute] { mute->getValue()->setBool(true); };

    auto out = AudioStageTest::pullInBlocks(*chain, 2, 3000, blockSize);
    // The event fires exactly once, and always at sample 1234, whatever the block size.
    ASSERT_EQ(event->triggeredAt, std::vector<double> { (double) eventSample });
    for (int channel = 0; channel < 2; ++channel)
    {
        for (int k = 0; k < eventSample; ++k)
            ASSERT_EQ(out.getSample(channel, k), AudioStageTest::indexSignal(channel, k)) << k;
        for (int k = eventSample; k < 3000; ++k)
            ASSERT_EQ(out.getSample(channel, k), 0.0f) << k;
    }
    // The timeline has moved on by every sample pulled, not only up to the event.
    EXPECT_DOUBLE_EQ(chain->getEventQueue()->getTimeline()->getCurrentTime(), 3000.0);
}

INSTANTIATE_TEST_SUITE_P(BlockSizes, EventFiresAtExactSample, ::testing::Values(1, 7, 64, 512, 1234, 1235, 4096));

TEST(AudioEventQueue, EqualTimesFireByPriorityOnceEach)
{
    std::vector<std::string> order;
    auto chain = AudioStageTest::makeChain(new AudioStageTest::GeneratorSource(AudioStageTest::indexSignal, 1 << 20));
    EventPtr low(new RecordingEvent(100, AudioEvent::LOW_PRIORITY, &order, "low"));
    EventPtr normal(new RecordingEvent(100, AudioEvent::NORMAL_PRIORITY, &order, "normal"));
    EventPtr high(new RecordingEvent(100, AudioEvent::HIGH_PRIORITY, &order, "high"));
    // Events are added in the order low, high, normal, so the firing order cannot just follow the
    // order of adding.
    chain->addEvent(low.get());
    chain->addEvent(high.get());
    chain->addEvent(normal.get());
    AudioStageTest::pullInBlocks(*chain, 1, 512, 512);
    EXPECT_EQ(order, (std::vector<std::string> { "high", "normal", "low" }));
}

TEST(AudioEventQueue, OffsetCountsFromCurrentTimeAndPassedEventsComeBackAfterSeek)
{
    // This queue stands alone, with no chain behind it.
    AudioEventQueue::Ptr queue(new AudioEventQueue(nullptr));
    auto* timeline = queue->getTimeline();
    EventPtr event(new RecordingEvent(1100, AudioEvent::NORMAL_PRIORITY));
    queue->add(event.get());
    EXPECT_EQ(event->getQueue(), queue.get());

    timeline->setCurrentTime(1000);
    int offset = 0;
    EXPECT_EQ(queue->getNextEvent(&offset).get(), event.get());
    // The offset is the event time minus the current time: 1100 - 1000 = 100.
    EXPECT_EQ(offset, 100);

    timeline->setCurrentTime(1500);
    EXPECT_EQ(queue->getNextEvent(&offset), nullptr);
    // Once the event's time has passed, nothing is returned and the offset is -1.
    EXPECT_EQ(offset, -1);

    timeline->setCurrentTime(900);
    // Seeking back to 900 brings the event back, now 200 samples ahead.
    EXPECT_EQ(queue->getNextEvent(&offset).get(), event.get());
    EXPECT_EQ(offset, 200);

    event->setEnabled(false);
    // A disabled event is skipped while it is disabled, and it comes back when enabled again.
    EXPECT_EQ(queue->getNextEvent(&offset), nullptr);
    event->setEnabled(true);

    queue->remove(event.get());
    EXPECT_EQ(event->getQueue(), nullptr);
    EXPECT_EQ(queue->getNextEvent(&offset), nullptr);
}

TEST(AudioEventQueue, RetimedEventIsResorted)
{
    std::vector<std::string> order;
    auto chain = AudioStageTest::makeChain(new AudioStageTest::GeneratorSource(AudioStageTest::indexSignal, 1 << 20));
    EventPtr first(new RecordingEvent(10, AudioEvent::NORMAL_PRIORITY, &order, "a"));
    EventPtr second(new RecordingEvent(20, AudioEvent::NORMAL_PRIORITY, &order, "b"));
    chain->addEvent(first.get());
    chain->addEvent(second.get());
    // The event is moved from 10 to 30 after it was queued, so the event at 20 must fire first.
    first->setTime(30);
    AudioStageTest::pullInBlocks(*chain, 1, 64, 64);
    EXPECT_EQ(order, (std::vector<std::string> { "b", "a" }));
    EXPECT_EQ(first->triggeredAt, std::vector<double> { 30.0 });
}

TEST(AudioEventQueue, EventParametersJoinChainAndLeaveQueueOnRemove)
{
    auto chain = AudioStageTest::makeChain(new AudioStageTest::GeneratorSource(AudioStageTest::indexSignal, 1 << 20));
    EventPtr event(new RecordingEvent(5, AudioEvent::NORMAL_PRIORITY));
    chain->addEvent(event.get());
    EXPECT_NE(chain->getControllable()->getParameter("label"), nullptr);
    chain->removeEvent(event.get());
    EXPECT_EQ(chain->getEventQueue()->getNumEvents(), 0);
    // Pulling after removeEvent triggers nothing, because the event left the queue.
    AudioStageTest::pullInBlocks(*chain, 1, 64, 64);
    EXPECT_TRUE(event->triggeredAt.empty());
}

TEST(ContinuosSecondsTimeline, ConvertsAtSampleRateAndFiresOnTheRoundedSample)
{
    juce::ReferenceCountedObjectPtr<ContinuosSecondsTimeline> seconds(new ContinuosSecondsTimeline());
    // The default rate is 44100: one second is 44100 samples and 22050 samples are 0.5 s.
    EXPECT_EQ(seconds->time2Samples(1.0), 44100);
    EXPECT_DOUBLE_EQ(seconds->samples2Time(22050), 0.5);
    seconds->setCurrentTime(0.5 - 0.5 / 44100);
    // 0.5 s is sample 22050, half a sample ahead of the current 22049.5, and it counts as now or
    // later.
    EXPECT_TRUE(seconds->isNowOrLater(0.5));
    seconds->setCurrentTime(0.5 - 1.0 / 44100);
    // 0.4999 s is about sample 22045.6, behind the current 22049, so it does not count as now or
    // later.
    EXPECT_FALSE(seconds->isNowOrLater(0.4999));
    // The current time of 0.49997 s shows as 0:00.49, because the hundredths are cut off, not
    // rounded.
    EXPECT_EQ(seconds->getCurrentTimeParameter()->getValue()->getString(), "  0:00.49");

    auto chain = AudioStageTest::makeChain(new AudioStageTest::GeneratorSource(AudioStageTest::indexSignal, 1 << 20),
                                           new ContinuosSecondsTimeline());
    chain->addSource(new MuteAudioSource(), true);
    EventPtr event(new RecordingEvent(0.25, AudioEvent::NORMAL_PRIORITY));
    chain->addEvent(event.get());
    auto* mute = chain->getControllable()->getParameter("mute");
    event->action = [mute] { mute->getValue()->setBool(true); };
    // 0.25 s is sample 11025. With 500-sample blocks that lies inside the block 11000–11499, so
    // the event fires mid-block.
    auto out = AudioStageTest::pullInBlocks(*chain, 1, 12000, 500);
    ASSERT_EQ(event->triggeredAt.size(), 1u);
    EXPECT_EQ(out.getSample(0, 11024), AudioStageTest::indexSignal(0, 11024));
    EXPECT_EQ(out.getSample(0, 11025), 0.0f);
}
