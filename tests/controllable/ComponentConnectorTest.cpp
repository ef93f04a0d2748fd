/*
 * Tests that ControllableComponentConnector binds child widgets to parameters of a
 * BasicControllable by widget name, in both directions, for sliders, labels, toggles, text
 * editors, combo boxes, buttons and a file chooser. Each test fills a controllable through addTo,
 * builds widgets in a WidgetTree, and then creates a connector after the tree, so the connector is
 * destroyed first. Writes that post to the message loop are awaited with pumpUntil. The last test
 * checks SliderResetMouseListener on its own, with no connector.
 */
#include "controllable/api/ParameterType.h"
#include "controllable/api/ParameterValue.h"
#include "controllable/api/ParameterValueList.h"
#include "controllable/lib/BasicControllable.h"
#include "controllable/toolbox/ControllableComponentConnector.h"
#include "controllable/toolbox/FileChooserTextEditor.h"
#include "controllable/toolbox/ParameterSliderListener.h"
#include "RecordingProcessor.h"
#include "support/TestMessageLoop.h"

#include <gtest/gtest.h>

using namespace tezControllableAPI;
using namespace tezControllableToolbox;

namespace
{
using ControllablePtr = juce::ReferenceCountedObjectPtr<tezControllableLib::BasicControllable>;

// Creates a parameter of the given type and adds it as non-transient; the false flag is what marks
// a parameter transient or not, as ControllableTest checks. It returns the ParameterDef the
// controllable hands back, so the test can set its range and values.
ParameterDef* addTo(tezControllableLib::BasicControllable& controllable, ParameterType* type, const char* name)
{
    return controllable.addParameter(type->createParameter(name), false);
}

// Owns a small tree of widgets; the connector in each test goes first.
struct WidgetTree
{
    WidgetTree() { top.setSize(400, 300); }
    ~WidgetTree()
    {
        // Only what the test made, children before their parents (made later).
        for (int index = created.size(); --index >= 0;)
            delete created.removeAndReturn(index);
    }

    // Widgets are matched to parameters by the name set here. The tree keeps ownership through
    // created, so the returned pointer is only for the test to drive the widget.
    template <typename T>
    T* add(juce::Component& parent, const char* name)
    {
        auto* child = new T();
        child->setName(name);
        parent.addAndMakeVisible(child);
        created.add(child);
        return child;
    }

    juce::Component top;
    // Holds creation order, which the destructor walks backwards, so a child always comes after
    // its parent here.
    juce::Array<juce::Component*> created;
};

// Runs the message loop until done returns true or 2000 ms pass. Callers wrap the call in
// ASSERT_TRUE, so a write that never arrives fails the test instead of hanging it.
bool pumpUntil(const std::function<bool()>& done)
{
    return TestMessageLoop::pumpUntil(done, 2000);
}
}

// A parameter named "channel1.gain" must reach widgets named "gain" that sit under a component
// named "channel1". The dotted prefix comes from named ancestors only, so the top-level "gain"
// must not be picked.
TEST(ControllableComponentConnector, DottedPrefixesBindNestedWidgetsBothWays)
{
    ControllablePtr controllable(new tezControllableLib::BasicControllable());
    auto* gain = addTo(*controllable, ParameterType::FLOAT, "channel1.gain");
    gain->getMinValue()->setFloat(0.0);
    gain->getMaxValue()->setFloat(2.0);
    gain->getValue()->setFloat(0.5);
    addTo(*controllable, ParameterType::FLOAT, "gain")->getValue()->setFloat(1.75); // not to be taken

    WidgetTree tree;
    auto* channel = tree.add<juce::Component>(tree.top, "channel1");
    auto* slider = tree.add<juce::Slider>(*channel, "gain");
    // The label under this nameless component still resolves to "channel1.gain", which shows that
    // an empty name is skipped when the prefix is built.
    auto* unnamedGroup = tree.add<juce::Component>(*channel, "");
    auto* label = tree.add<juce::Label>(*unnamedGroup, "gain");
    {
        ControllableComponentConnector connector;
        connector.connectChildComponents(controllable.get(), &tree.top);
        // Two connections are made, one to the slider and one to the label; the containers channel
        // and unnamedGroup get none.
        EXPECT_EQ(connector.getNumConnections(), 2);
        EXPECT_DOUBLE_EQ(slider->getMinimum(), 0.0);
        EXPECT_DOUBLE_EQ(slider->getMaximum(), 2.0);
        // The interval is the parameter range divided by 100000: (2.0 - 0.0) / 100000 = 2e-5.
        EXPECT_NEAR(slider->getInterval(), 2.0 / 100000, 1e-12);
        EXPECT_DOUBLE_EQ(slider->getValue(), 0.5);
        EXPECT_EQ(label->getText(), gain->getValue()->getString()); // an unnamed group adds no prefix

        // The slider is checked at once with no pumping, so a parameter-to-slider update has to
        // arrive synchronously.
        gain->getValue()->setFloat(1.25);
        EXPECT_DOUBLE_EQ(slider->getValue(), 1.25);
        // sendNotificationSync makes the slider's listener run before the next line reads the
        // parameter.
        slider->setValue(0.75, juce::sendNotificationSync);
        EXPECT_DOUBLE_EQ(gain->getValue()->getFloat(), 0.75);

        // Disconnecting removes both directions for the slider only. The label keeps its binding,
        // so one connection is left.
        connector.disconnect(slider);
        EXPECT_EQ(connector.getNumConnections(), 1);
        gain->getValue()->setFloat(1.0);
        EXPECT_DOUBLE_EQ(slider->getValue(), 0.75);
        slider->setValue(0.25, juce::sendNotificationSync);
        EXPECT_DOUBLE_EQ(gain->getValue()->getFloat(), 1.0);
    }
    // Once the connector goes out of scope, the label's binding is gone too and no change listener
    // is left on gain.
    EXPECT_FALSE(gain->hasChangeListeners());
}

// The "[2]" suffix selects item 2 of the parameter's value list, so the toggle must write and
// follow that item and leave items 0 and 1 alone.
TEST(ControllableComponentConnector, IndexedNameBindsValueListItem)
{
    ControllablePtr controllable(new tezControllableLib::BasicControllable());
    auto* mute = addTo(*controllable, ParameterType::MULTI_BOOL, "mute");
    // Three items are added so that index 2 exists.
    for (int item = 0; item < 3; ++item)
        mute->getValueList()->addBool(false);
    WidgetTree tree;
    auto* toggle = tree.add<juce::ToggleButton>(tree.top, "mute[2]");
    ControllableComponentConnector connector;
    connector.connectChildComponents(controllable.get(), &tree.top);
    ASSERT_EQ(connector.getNumConnections(), 1);

    toggle->setToggleState(true, juce::sendNotificationSync);
    EXPECT_TRUE(mute->getValueList()->getValue(2)->getBool());
    EXPECT_FALSE(mute->getValueList()->getValue(0)->getBool());
    EXPECT_FALSE(mute->getValueList()->getValue(1)->getBool());

    // The item is changed directly, then informChangeListeners is called; the toggle is expected
    // to follow after that call.
    mute->getValueList()->getValue(2)->setBool(false);
    mute->informChangeListeners(false, false);
    EXPECT_FALSE(toggle->getToggleState());
}

// With choices, the slider works on choice indexes, not values. It runs from 0 to 2 in steps of 1,
// the value 1.0 shows as index 2, and moving to index 1 writes choices[1] = 0.5.
TEST(ControllableComponentConnector, SliderOverChoicesStepsThroughIndexes)
{
    ControllablePtr controllable(new tezControllableLib::BasicControllable());
    auto* ratio = addTo(*controllable, ParameterType::FLOAT, "ratio");
    for (double choice : { 0.25, 0.5, 1.0 })
        ratio->getChoices()->addFloat(choice);
    ratio->getValue()->setFloat(1.0);
    WidgetTree tree;
    auto* slider = tree.add<juce::Slider>(tree.top, "ratio");
    ControllableComponentConnector connector;
    connector.connect(controllable.get(), slider);
    EXPECT_DOUBLE_EQ(slider->getMinimum(), 0.0);
    EXPECT_DOUBLE_EQ(slider->getMaximum(), 2.0);
    EXPECT_DOUBLE_EQ(slider->getInterval(), 1.0);
    EXPECT_DOUBLE_EQ(slider->getValue(), 2.0);
    slider->setValue(1.0, juce::sendNotificationSync);
    EXPECT_DOUBLE_EQ(ratio->getValue()->getFloat(), 0.5);
}

// Typing completes the text only when exactly one choice starts with it. The parameter is written
// only on Return, and Escape puts back the parameter's current value. Completion and commit run
// through the message loop, so the test pumps.
TEST(ControllableComponentConnector, TextEditorCompletesUniqueChoiceAndCommitsOnReturn)
{
    ControllablePtr controllable(new tezControllableLib::BasicControllable());
    auto* mode = addTo(*controllable, ParameterType::STRING, "mode");
    mode->getChoices()->addString("major");
    mode->getChoices()->addString("minor");
    mode->getValue()->setString("minor");
    WidgetTree tree;
    auto* editor = tree.add<juce::TextEditor>(tree.top, "mode");
    ControllableComponentConnector connector;
    connector.connect(controllable.get(), editor);
    EXPECT_EQ(editor->getText(), "minor");

    editor->setText("m", true);
    // A short pump gives any completion a chance to run before the test checks that "m" was left
    // alone.
    TestMessageLoop::pump(20);
    EXPECT_EQ(editor->getText(), "m"); // two choices start with m
    editor->setText("ma", true);
    ASSERT_TRUE(pumpUntil([&] { return editor->getText() == "major"; }));
    // After "ma" is typed, the added "jor" (characters 2 to 5) is selected, so further typing
    // replaces it.
    EXPECT_EQ(editor->getHighlightedRegion(), juce::Range<int>(2, 5));
    EXPECT_EQ(mode->getValue()->getString(), "minor"); // not committed yet

    editor->keyPressed(juce::KeyPress(juce::KeyPress::returnKey));
    ASSERT_TRUE(pumpUntil([&] { return mode->getValue()->getString() == "major"; }));

    // The text is set without a change notification, so only Escape can restore the editor.
    editor->setText("chromatic", false);
    editor->keyPressed(juce::KeyPress(juce::KeyPress::escapeKey));
    ASSERT_TRUE(pumpUntil([&] { return editor->getText() == "major"; }));
    EXPECT_EQ(mode->getValue()->getString(), "major");
}

// The combo box lists the choices as text. Its selected index maps to the choice at that index:
// the value 20 is index 1, and selecting index 2 writes 30.
TEST(ControllableComponentConnector, ComboBoxShowsChoicesAndWritesSelection)
{
    ControllablePtr controllable(new tezControllableLib::BasicControllable());
    auto* shape = addTo(*controllable, ParameterType::INT, "shape");
    for (int choice : { 10, 20, 30 })
        shape->getChoices()->addInt(choice);
    shape->getValue()->setInt(20);
    WidgetTree tree;
    auto* comboBox = tree.add<juce::ComboBox>(tree.top, "shape");
    ControllableComponentConnector connector;
    connector.connect(controllable.get(), comboBox);
    ASSERT_EQ(comboBox->getNumItems(), 3);
    EXPECT_EQ(comboBox->getItemText(2), "30");
    EXPECT_EQ(comboBox->getSelectedItemIndex(), 1);

    comboBox->setSelectedItemIndex(2, juce::sendNotificationSync);
    EXPECT_EQ(shape->getValue()->getInt(), 30);
    shape->getValue()->setInt(10);
    EXPECT_EQ(comboBox->getSelectedItemIndex(), 0);
}

// With automation enabled, the widgets send begin/set/end gestures to the processor instead of
// writing the value. The combo box at index 2 sends 2 / 2 = 1.000. The button steps from the
// current value 1.0 (index 0) to index 1 and sends 1 / 2 = 0.500.
TEST(ControllableComponentConnector, AutomatedComboBoxAndChoiceButtonSendTheChosenItem)
{
    AudioStageTest::RecordingProcessor processor;
    ControllablePtr controllable(new tezControllableLib::BasicControllable());
    auto* shape = addTo(*controllable, ParameterType::FLOAT, "shape");
    for (double choice : { 1.0, 2.0, 4.0 })
        shape->getChoices()->addFloat(choice);
    shape->getValue()->setFloat(1.0);
    shape->enableAutomation(&processor, 0, "", nullptr); // choice normalizer: index / 2

    WidgetTree tree;
    auto* comboBox = tree.add<juce::ComboBox>(tree.top, "shape");
    // The button and the combo box share the name "shape", so both are bound to the one parameter.
    auto* button = tree.add<juce::TextButton>(tree.top, "shape");
    ControllableComponentConnector connector;
    connector.connectChildComponents(controllable.get(), &tree.top);
    EXPECT_EQ(button->getButtonText(), shape->getValue()->getString());

    comboBox->setSelectedItemIndex(2, juce::sendNotificationSync);
    button->triggerClick();
    // Two gestures of three events each make six.
    ASSERT_TRUE(pumpUntil([&] { return processor.events.size() >= 6; }));
    EXPECT_EQ(processor.events,
              juce::StringArray({ "begin 0", "set 0 1.000", "end 0", "begin 0", "set 0 0.500", "end 0" }));
    EXPECT_DOUBLE_EQ(shape->getValue()->getFloat(), 1.0); // the host writes back, not the widget
}

// A button on a parameter with choices steps to the next choice and wraps around. On a string
// parameter without choices a click changes nothing. On a bool parameter a click sets the value
// and the button's toggle state.
TEST(ControllableComponentConnector, ChoiceButtonCyclesAndPlainButtonWithoutChoicesDoesNothing)
{
    ControllablePtr controllable(new tezControllableLib::BasicControllable());
    auto* mode = addTo(*controllable, ParameterType::STRING, "mode");
    for (auto* choice : { "up", "down", "random" })
        mode->getChoices()->addString(choice);
    mode->getValue()->setString("down");
    auto* title = addTo(*controllable, ParameterType::STRING, "title");
    title->getValue()->setString("kept");
    auto* power = addTo(*controllable, ParameterType::BOOL, "power");

    WidgetTree tree;
    auto* modeButton = tree.add<juce::TextButton>(tree.top, "mode");
    auto* titleButton = tree.add<juce::TextButton>(tree.top, "title");
    auto* powerButton = tree.add<juce::TextButton>(tree.top, "power");
    ControllableComponentConnector connector;
    connector.connectChildComponents(controllable.get(), &tree.top);
    // All three buttons are connected, even the one whose clicks do nothing.
    EXPECT_EQ(connector.getNumConnections(), 3);

    // Starting from "down" (index 1), the button moves to "random" (2), wraps to "up" (0), then
    // returns to "down" (1).
    for (auto* expected : { "random", "up", "down" })
    {
        modeButton->triggerClick();
        ASSERT_TRUE(pumpUntil([&] { return mode->getValue()->getString() == expected; })) << expected;
        EXPECT_EQ(modeButton->getButtonText(), expected);
    }
    titleButton->triggerClick();
    powerButton->triggerClick();
    ASSERT_TRUE(pumpUntil([&] { return power->getValue()->getBool(); }));
    // This is checked after the wait for power, so the title click, triggered earlier, has had the
    // same chance to run.
    EXPECT_EQ(title->getValue()->getString(), "kept");
    EXPECT_TRUE(powerButton->getToggleState());
}

// A label writes its parameter synchronously. The file chooser shows the chosen path in its editor
// at once but writes the parameter through the message loop, hence the pump.
TEST(ControllableComponentConnector, LabelAndFileChooserCommitToParameters)
{
    ControllablePtr controllable(new tezControllableLib::BasicControllable());
    auto* name = addTo(*controllable, ParameterType::STRING, "name");
    auto* folder = addTo(*controllable, ParameterType::STRING, "folder");
    WidgetTree tree;
    auto* label = tree.add<juce::Label>(tree.top, "name");
    auto* chooser = tree.add<FileChooserTextEditor>(tree.top, "folder");
    chooser->configure("Folder", "*", juce::File(), true);
    ControllableComponentConnector connector;
    connector.connectChildComponents(controllable.get(), &tree.top);

    label->setText("lead", juce::sendNotificationSync);
    EXPECT_EQ(name->getValue()->getString(), "lead");
    name->getValue()->setString("bass");
    EXPECT_EQ(label->getText(), "bass");

    const auto chosen = juce::File::getSpecialLocation(juce::File::tempDirectory);
    chooser->applyChosenFile(chosen);
    EXPECT_EQ(chooser->getTextEditor()->getText(), chosen.getFullPathName());
    ASSERT_TRUE(pumpUntil([&] { return folder->getValue()->getString() == chosen.getFullPathName(); }));
}

// Holding command and releasing the mouse resets the parameter to its default value, but only when
// the mouse was not dragged. The dragged flag is the last argument of the MouseEvent built below.
TEST(SliderResetMouseListener, CommandClickResetsButCommandDragDoesNot)
{
    ControllablePtr controllable(new tezControllableLib::BasicControllable());
    auto* gain = addTo(*controllable, ParameterType::FLOAT, "gain");
    gain->getDefaultValue()->setFloat(1.0);
    gain->getValue()->setFloat(0.3);
    juce::Slider slider;
    SliderResetMouseListener reset(ParameterValueProvider(gain, -1));
    auto event = [&](bool dragged) {
        const auto now = juce::Time::getCurrentTime();
        return juce::MouseEvent(juce::Desktop::getInstance().getMainMouseSource(), {},
                                juce::ModifierKeys::commandModifier, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f, &slider, &slider,
                                now, {}, now, 1, dragged);
    };
    // A command-drag release leaves 0.3 in place; the click that follows resets it to the default
    // of 1.0.
    reset.mouseUp(event(true));
    EXPECT_DOUBLE_EQ(gain->getValue()->getFloat(), 0.3);
    reset.mouseUp(event(false));
    EXPECT_DOUBLE_EQ(gain->getValue()->getFloat(), 1.0);
}
