/*
 * Tests for the state load/save dialog helpers and the text-editor desktop overlay. One group
 * checks the serializer-driven helpers: where the load and save triggers start browsing, the
 * two-line warning returned when the serializer reports failure, and the path it receives. The
 * other group checks the overlay workaround: how many overlays `ControllableComponentConnector`
 * adds or removes over a nested component tree, and when text accepted in a
 * `TextEditorDesktopOverlay` is written back to its target.
 */
#include "controllable/toolbox/ControllableComponentConnector.h"
#include "controllable/toolbox/ControllableStateGui.h"
#include "controllable/toolbox/TextEditorDesktopOverlay.h"
#include "support/TestMessageLoop.h"

#include <gtest/gtest.h>

using namespace tezControllableToolbox;

namespace
{

// Serializer whose save and load both return the same fixed code and record every path they were
// given. In these tests 0 gives no warning and 1 gives a warning, so tests can choose success or
// failure and then check which file the GUI passed on.
struct FixedResultSerializer : ControllableStateSerializer
{
    explicit FixedResultSerializer(int fileResult) : result(fileResult) {}
    int saveState(juce::File file) override
    {
        files.add(file.getFullPathName());
        return result;
    }
    int loadState(juce::File file) override
    {
        files.add(file.getFullPathName());
        return result;
    }
    juce::String getStateString() override { return "<state/>"; }
    int result;
    juce::StringArray files;
};
}

// A load trigger whose file does not exist starts browsing in the user's home directory. A save
// trigger given an existing directory starts in that directory.
TEST(ControllableStateGui, TriggersStartAtExistingFileOrHome)
{
    juce::ReferenceCountedObjectPtr<FixedResultSerializer> serializer(new FixedResultSerializer(0));
    juce::TextButton button;
    std::unique_ptr<LoadStateModalDialogButtonListener> load(ControllableStateGui::addLoadStateModalDialogTrigger(
        &button, serializer.get(), juce::File("/no/such/place/state.xml")));
    EXPECT_EQ(load->getStartLocation(), juce::File::getSpecialLocation(juce::File::userHomeDirectory));
    const auto temp = juce::File::getSpecialLocation(juce::File::tempDirectory);
    std::unique_ptr<SaveStateModalDialogButtonListener> save(
        ControllableStateGui::addSaveStateModalDialogTrigger(&button, serializer.get(), temp));
    EXPECT_EQ(save->getStartLocation(), temp);
    // The listeners are destroyed before the button, so they are detached first and the button
    // never holds pointers to freed listeners.
    button.removeListener(load.get());
    button.removeListener(save.get());
}

// A failure returns a title line and a reason line, and the save reason names the full chosen
// path. A success returns an empty array and hands the chosen path to the serializer exactly once.
TEST(ControllableStateGui, FailedLoadOrSaveNamesTheWarning)
{
    juce::ReferenceCountedObjectPtr<FixedResultSerializer> failing(new FixedResultSerializer(1));
    juce::ReferenceCountedObjectPtr<FixedResultSerializer> working(new FixedResultSerializer(0));
    const juce::File chosen("/tmp/state.xml");
    EXPECT_EQ(ControllableStateGui::loadStateFrom(failing.get(), chosen),
              juce::StringArray({ "Failed to restore state", "The file was not in the expected format" }));
    EXPECT_EQ(ControllableStateGui::saveStateTo(failing.get(), chosen),
              juce::StringArray({ "Failed to save state", "Could not write file /tmp/state.xml" }));
    EXPECT_TRUE(ControllableStateGui::loadStateFrom(working.get(), chosen).isEmpty());
    EXPECT_EQ(working->files, juce::StringArray({ "/tmp/state.xml" }));
}

// The workaround searches below the top component, so editors inside a nested group are found. An
// editor whose name already carries the overlay suffix gets no overlay of its own.
TEST(TextEditorDesktopOverlay, WorkaroundAddsOneOverlayPerEditorAndNoneForOverlays)
{
    juce::Component top;
    juce::Component group;
    juce::TextEditor plain("plain");
    juce::TextEditor already("plain_TextEditorDesktopOverlay");
    top.addAndMakeVisible(group);
    group.addAndMakeVisible(plain);
    group.addAndMakeVisible(already);
    {
        // The connector lives in its own block so that it is destroyed before the components it
        // attached overlays to.
        ControllableComponentConnector connector;
        connector.addPluginWorkarounds(&top, false);
        EXPECT_EQ(connector.getNumOverlays(), 0);
        connector.addPluginWorkarounds(&top, true);
        // A repeated call adds no second overlay for the same editor, so the count stays at one.
        connector.addPluginWorkarounds(&top, true);
        ASSERT_EQ(connector.getNumOverlays(), 1);
        EXPECT_EQ(group.getNumChildComponents(), 3); // the overlay editor waits hidden beside its editor
        connector.removeKeyboardFocusWorkarounds();
        EXPECT_EQ(connector.getNumOverlays(), 0);
        EXPECT_EQ(group.getNumChildComponents(), 2);
    }
}

// With a Label target, text is committed only when the second argument is true; a false call only
// fills the overlay's own editor. With a TextEditor target, even a false call updates the target,
// and the overlay editor takes the name passed in.
TEST(TextEditorDesktopOverlay, AcceptedTextReachesTargetWithoutShowingOnDesktop)
{
    // Showing needs a window manager (temporary desktop windows); the outcome
    // of an edit does not.
    juce::Label label("title", "old");
    TextEditorDesktopOverlay labelOverlay("title_overlay", label);
    labelOverlay.updateText("quiet", false);
    EXPECT_EQ(label.getText(), "old");
    EXPECT_EQ(labelOverlay.getEditor()->getText(), "quiet");
    labelOverlay.updateText("new", true);
    EXPECT_EQ(label.getText(), "new");
    EXPECT_FALSE(labelOverlay.isShown());

    juce::TextEditor editor("name");
    TextEditorDesktopOverlay editorOverlay("name_TextEditorDesktopOverlay", editor);
    editorOverlay.updateText("typed", false);
    EXPECT_EQ(editor.getText(), "typed");
    EXPECT_EQ(editorOverlay.getEditor()->getName(), "name_TextEditorDesktopOverlay");
}
