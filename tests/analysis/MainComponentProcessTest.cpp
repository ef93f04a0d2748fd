/*
 * Drives MainComponent the way a file drop does and compares the zones that its thumbnail draws
 * with a reference. The reference comes from the same file analysed by a separate LumoAudioChain,
 * with labels and colours made by the component's own chordName and getRGB. Timers that fire while
 * the "Analyzing file..." window is visible press Cancel or delete the file mid-analysis. Alerts
 * are found through TestAlertWindows after the message loop is pumped, and TearDown closes any
 * that remain so that one test's alerts never reach the next.
 */
#include "analysis/AnalysisLoop.h"
#include "analysis/LumoAudioChain.h"
#include "app/MainComponent.h"
#include "support/TestAlertWindows.h"
#include "support/TestMessageLoop.h"
#include "support/UnreadableAudioFiles.h"
#include "tests/analysis/AnalysisTestAudio.h"

#include <gtest/gtest.h>

namespace
{
struct Zone
{
    juce::String label;
    juce::Colour colour;
    float startSeconds;
};

// The zones as drawn: each cue point's label and coloured area are children of the zone.
std::vector<Zone> zonesOf(MainComponent& component)
{
    // Pairs the i-th label and the i-th translucent rectangle, in child order, with cue point i. A
    // missing label or colour becomes an empty string or a default colour, so a shortfall fails
    // the comparison instead of indexing past the end.
    auto& thumbnail = component.getThumbnail();
    auto& drawnZone = thumbnail.getZone();
    std::vector<juce::String> labels;
    std::vector<juce::Colour> colours;
    for (auto* child : drawnZone.getChildren())
    {
        if (auto* label = dynamic_cast<juce::Label*>(child))
            labels.push_back(label->getTooltip()); // the full name; narrow zones show shorter forms
        else if (auto* area = dynamic_cast<juce::DrawableRectangle*>(child))
            if (area->getFill().colour.getAlpha() != 255) // the marker lines are opaque
                colours.push_back(area->getFill().colour);
    }
    std::vector<Zone> zones;
    for (int i = 0; i < thumbnail.getNumOfCuepoints(); ++i)
        zones.push_back({ i < (int) labels.size() ? labels[(size_t) i] : juce::String(),
                          i < (int) colours.size() ? colours[(size_t) i] : juce::Colour(),
                          thumbnail.getCuepointPositionInSec(i) });
    return zones;
}

// The same file analysed on its own, as the reference for what the display shows.
std::vector<Zone> expectedZones(MainComponent& component, const juce::File& file,
                                LumoIf::ChordDictionaryType type = LumoIf::kExtended)
{
    // Repeats the component's analysis on its own: default decoding gives the extended dictionary,
    // so reProcess is needed only for the others.
    LumoAudioChain::Ptr chain = new LumoAudioChain();
    chain->setFilename(file.getFullPathName());
    chain->setNumChannels(chain->getNumChannels());
    AnalysisLoop::pullWholeFile(*chain, chain->getTotalLength(), chain->getSampleRate(), chain->getNumChannels(), 512,
                                nullptr, nullptr);
    if (type != LumoIf::kExtended)
    {
        EXPECT_EQ(chain->reProcess(type), 0);
    }
    std::vector<Zone> zones;
    if (auto* result = chain->getChordResult())
        for (int i = 0; i < result->GetNumEntries(); ++i)
        {
            const auto entry = result->GetEntry(i);
            const auto chord = entry.GetChord();
            // The colour comes from the root pitch divided by 12; for example, root 7 gives 7/12 ≈
            // 0.583.
            zones.push_back({ component.chordName(chord.GetName()),
                              component.getRGB((float) chord.GetRootPitch() / 12.0f), entry.GetStartTimeInS() });
        }
    return zones;
}

void expectSameZones(const std::vector<Zone>& shown, const std::vector<Zone>& expected)
{
    // ASSERT stops the test on a size mismatch, so the loop below indexes both lists safely;
    // starts must agree to within 1 ms.
    ASSERT_EQ(shown.size(), expected.size());
    for (size_t i = 0; i < shown.size(); ++i)
    {
        EXPECT_EQ(shown[i].label, expected[i].label) << "zone " << i;
        EXPECT_EQ(shown[i].colour, expected[i].colour) << "zone " << i << " " << expected[i].label;
        EXPECT_NEAR(shown[i].startSeconds, expected[i].startSeconds, 1.0e-3) << "zone " << i;
    }
}

// The message loop is pumped first so that pending messages, which may open an alert, are handled
// before the visible windows are searched.
bool hasAlertTitled(const juce::String& title)
{
    TestMessageLoop::pump(50);
    for (auto* alert : TestAlertWindows::visible())
        if (alert->getName() == title)
            return true;
    return false;
}

void closeAlerts()
{
    // Each alert is dismissed and the loop pumped again so the windows can go away before the next
    // check.
    for (auto* alert : TestAlertWindows::visible())
        alert->exitModalState(0);
    TestMessageLoop::pump(50);
}

// Presses Cancel in the progress window as soon as the analysis has started.
class CancelWhenAnalysing : private juce::Timer
{
public:
    // Polls every 30 ms. It stops after the first hit, so Cancel is pressed once.
    CancelWhenAnalysing() { startTimer(30); }
    bool cancelled = false;

private:
    void timerCallback() override
    {
        for (auto* alert : TestAlertWindows::visible())
            if (alert->getName() == "Analyzing file...")
            {
                alert->exitModalState(0);
                cancelled = true;
                stopTimer();
            }
    }
};

// Deletes a file while the analysis is running.
class DeleteWhenAnalysing : private juce::Timer
{
public:
    // Polls every 20 ms; deleted records whether the deletion succeeded, which the test requires.
    explicit DeleteWhenAnalysing(juce::File fileToDelete) : file(std::move(fileToDelete)) { startTimer(20); }
    bool deleted = false;

private:
    void timerCallback() override
    {
        for (auto* alert : TestAlertWindows::visible())
            if (alert->getName() == "Analyzing file...")
            {
                deleted = file.deleteFile();
                stopTimer();
            }
    }
    juce::File file;
};

class MainComponentProcess : public ::testing::Test
{
protected:
    void SetUp() override
    {
        component.setSize(800, 400);
        // The engine's names, as the analysis view shows them.
        component.setNameStyle(ChordChart::Style::harte);
    }
    void TearDown() override { closeAlerts(); }

    // EXPECT rather than ASSERT, because gtest's ASSERT macros cannot be used in a function that
    // returns a value.
    juce::File writeProgression(const juce::String& name, double sampleRate = 44100.0)
    {
        const auto file = directory.getFile(name);
        EXPECT_TRUE(AnalysisTestAudio::write(file, AnalysisTestAudio::progression(sampleRate), sampleRate));
        return file;
    }

    // As a drop does: stop, rewind, forget the last result, then process the file.
    void load(const juce::File& file) { component.filesDropped(juce::StringArray(file.getFullPathName()), 0, 0); }

    // Checks both the display and the transport: a cleared result must also leave nothing behind
    // to play.
    void expectNothingLoaded()
    {
        EXPECT_FALSE(component.getHasResult());
        EXPECT_FALSE(component.getPlayButton().isEnabled());
        EXPECT_FALSE(component.getDictionaryBox().isEnabled());
        EXPECT_EQ(component.getThumbnail().getNumOfCuepoints(), 0);
        // Nothing left playing under the empty display.
        EXPECT_EQ(component.getTransportSource().getTotalLength(), 0);
    }

    TestAudioFiles::TemporaryDirectory directory;
    MainComponent component;
};
}

class MainComponentProcessFormats : public MainComponentProcess, public ::testing::WithParamInterface<const char*>
{
};

TEST_P(MainComponentProcessFormats, ShowsOneColouredLabelledZonePerChord)
{
    const auto file = writeProgression(juce::String("song") + GetParam());
    load(file);

    EXPECT_TRUE(component.getHasResult());
    EXPECT_TRUE(component.getPlayButton().isEnabled());
    EXPECT_TRUE(component.getDictionaryBox().isEnabled());
    EXPECT_GT(component.getTransportSource().getTotalLength(), 0);
    const auto zones = zonesOf(component);
    // The zones shown must match the stand-alone analysis label for label, colour for colour and
    // start for start.
    expectSameZones(zones, expectedZones(component, file));

    std::vector<std::string> labels;
    for (const auto& zone : zones)
        labels.push_back(zone.label.toStdString());
    EXPECT_TRUE(ChordLabels::containsInOrder(ChordLabels::changes(labels), { "C:maj", "G:maj", "A:min", "F:maj" }));
    EXPECT_FALSE(hasAlertTitled("Error"));
}

INSTANTIATE_TEST_SUITE_P(Files, MainComponentProcessFormats, ::testing::Values(".wav", ".aiff", ".mp3"));

TEST_F(MainComponentProcess, DictionarySwitchReplacesEveryZoneAndBackAgain)
{
    const auto file = writeProgression("song.wav");
    load(file);
    ASSERT_TRUE(component.getHasResult());
    const auto extended = zonesOf(component);

    // Synchronous notification makes the re-decode finish before the next line. Ids 1, 2 and 3
    // select the extended, major/minor and extended-with-inversions dictionaries.
    component.getDictionaryBox().setSelectedId(2, juce::sendNotificationSync);
    EXPECT_EQ(component.getDictionaryType(), LumoIf::kMajorMinor);
    expectSameZones(zonesOf(component), expectedZones(component, file, LumoIf::kMajorMinor));
    for (const auto& zone : zonesOf(component))
        EXPECT_TRUE(zone.label == "N" || zone.label.endsWith(":maj") || zone.label.endsWith(":min")) << zone.label;

    component.getDictionaryBox().setSelectedId(3, juce::sendNotificationSync);
    EXPECT_EQ(component.getDictionaryType(), LumoIf::kExtendedWithInversions);
    expectSameZones(zonesOf(component), expectedZones(component, file, LumoIf::kExtendedWithInversions));

    component.getDictionaryBox().setSelectedId(1, juce::sendNotificationSync);
    // Going back to id 1 must bring back exactly the zones of the first analysis.
    expectSameZones(zonesOf(component), extended);
}

TEST_F(MainComponentProcess, ASecondFileReplacesTheFirst)
{
    const auto first = writeProgression("first.wav");
    const auto second = directory.getFile("second.wav");
    std::vector<ExampleSong::Chord> chords = { { 2, false }, { 4, true }, { 2, false }, { 11, true } };
    ASSERT_TRUE(
        AnalysisTestAudio::write(second, AnalysisTestAudio::toSignal(ExampleSong::render(chords, 44100.0, 2.0, true))));

    load(first);
    // The major/minor choice on the first file lets the test show that the second load resets it.
    component.getDictionaryBox().setSelectedId(2, juce::sendNotificationSync);
    // A new file resets the selector to id 1 and the dictionary to extended. The reset reaches the
    // component only after the pump below.
    load(second);
    TestMessageLoop::pump(50); // the selector's asynchronous notification

    EXPECT_TRUE(component.getHasResult());
    EXPECT_EQ(component.getDictionaryBox().getSelectedId(), 1);
    EXPECT_EQ(component.getDictionaryType(), LumoIf::kExtended);
    expectSameZones(zonesOf(component), expectedZones(component, second));
}

TEST_F(MainComponentProcess, CancelLeavesAnEmptyDisplayAndNothingToReDecode)
{
    load(writeProgression("first.wav"));
    ASSERT_TRUE(component.getHasResult());

    // A long file, so that Cancel comes while it is still being read.
    const auto longFile = directory.getFile("long.wav");
    // Thirty chords of 2 s each give a 60 s file, long enough to be still reading when the timer
    // presses Cancel.
    auto audio = ExampleSong::render(std::vector<ExampleSong::Chord>(30, { 0, false }), 44100.0, 2.0, true);
    ASSERT_TRUE(ExampleSong::write(longFile, audio, 44100.0));
    CancelWhenAnalysing cancel;
    load(longFile);

    ASSERT_TRUE(cancel.cancelled);
    expectNothingLoaded();
    // After a cancel, calling process with an empty argument must not restore any zones and must
    // raise no error.
    component.process({});
    EXPECT_EQ(component.getThumbnail().getNumOfCuepoints(), 0);
    EXPECT_FALSE(hasAlertTitled("Error"));
}

class MainComponentProcessBadFiles : public MainComponentProcess,
                                     public ::testing::WithParamInterface<UnreadableAudioFiles::Case>
{
};

TEST_P(MainComponentProcessBadFiles, GiveTheAlertAndAnEmptyDisplay)
{
    // A good file loads first, so the test shows that an unreadable file also clears an existing
    // result.
    load(writeProgression("good.wav"));
    ASSERT_TRUE(component.getHasResult());

    load(GetParam().make(directory.getDirectory()));

    EXPECT_TRUE(hasAlertTitled("Error"));
    expectNothingLoaded();
}

INSTANTIATE_TEST_SUITE_P(Files, MainComponentProcessBadFiles, ::testing::ValuesIn(UnreadableAudioFiles::cases()),
                         UnreadableAudioFiles::testName);

TEST_F(MainComponentProcess, AFileGoneBeforePlaybackGivesTheAlertNotACrash)
{
    const auto file = directory.getFile("vanishing.wav");
    // Twenty chords of 2 s each give 40 s, so the deletion lands while the file is still being
    // analysed.
    auto audio = ExampleSong::render(std::vector<ExampleSong::Chord>(20, { 7, false }), 44100.0, 2.0, true);
    ASSERT_TRUE(ExampleSong::write(file, audio, 44100.0));

    DeleteWhenAnalysing remover(file);
    load(file);

    ASSERT_TRUE(remover.deleted);
    EXPECT_TRUE(hasAlertTitled("Error"));
    expectNothingLoaded();
}

TEST_F(MainComponentProcess, EngineMessagesAreShownAndReDecodingWorksWithoutBeats)
{
    // 8 kHz is below the beat engine's lowest rate: its refusal is reported, the chords
    // are still shown and the dictionary can still be switched.
    const auto file = writeProgression("low.wav", 8000.0);
    load(file);

    EXPECT_TRUE(component.getHasResult());
    EXPECT_GT(component.getThumbnail().getNumOfCuepoints(), 0);
    // The beat engine's refusal is shown in this alert. The alert is closed before the dictionary
    // is switched below.
    EXPECT_TRUE(hasAlertTitled("Analysis messages"));
    closeAlerts();

    component.getDictionaryBox().setSelectedId(2, juce::sendNotificationSync);
    expectSameZones(zonesOf(component), expectedZones(component, file, LumoIf::kMajorMinor));
}
