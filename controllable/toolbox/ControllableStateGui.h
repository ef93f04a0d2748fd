#pragma once
#include "controllable/toolbox/ControllableStateSerializer.h"
#include <juce_gui_basics/juce_gui_basics.h>

namespace tezControllableToolbox
{
// A button listener that holds the serializer its dialog works on.
class ModalDialogButtonListener : public juce::Button::Listener
{
public:
    explicit ModalDialogButtonListener(ControllableStateSerializer* stateSerializer) : serializer(stateSerializer) {}
    ControllableStateSerializer* getSerializer() const { return serializer.get(); }

protected:
    ControllableStateSerializer::Ptr serializer;
};

class ShowStateModalDialogButtonListener : public ModalDialogButtonListener
{
public:
    using ModalDialogButtonListener::ModalDialogButtonListener;
    void buttonClicked(juce::Button*) override;
};

// Load and save start their chooser at a file; one that does not exist is
// replaced by the user's home directory.
class LoadStateModalDialogButtonListener : public ModalDialogButtonListener
{
public:
    LoadStateModalDialogButtonListener(ControllableStateSerializer* stateSerializer, const juce::File& start);
    void buttonClicked(juce::Button*) override;
    const juce::File& getStartLocation() const { return startLocation; }

private:
    juce::File startLocation;
};

class SaveStateModalDialogButtonListener : public ModalDialogButtonListener
{
public:
    SaveStateModalDialogButtonListener(ControllableStateSerializer* stateSerializer, const juce::File& start);
    void buttonClicked(juce::Button*) override;
    const juce::File& getStartLocation() const { return startLocation; }

private:
    juce::File startLocation;
};

// Turns buttons into triggers for showing, loading and saving a state
// through a serializer. The dialogs are modal; message thread only.
class ControllableStateGui
{
public:
    // Each adds a new listener to the button and returns it; the caller owns it.
    static ShowStateModalDialogButtonListener* addShowStateModalDialogTrigger(juce::Button* button,
                                                                              ControllableStateSerializer* serializer);
    static LoadStateModalDialogButtonListener* addLoadStateModalDialogTrigger(juce::Button* button,
                                                                              ControllableStateSerializer* serializer,
                                                                              juce::File file);
    static SaveStateModalDialogButtonListener* addSaveStateModalDialogTrigger(juce::Button* button,
                                                                              ControllableStateSerializer* serializer,
                                                                              juce::File file);

    static void showStateStringInModalDialog(ControllableStateSerializer* serializer);
    static void showLoadStateModalDialog(ControllableStateSerializer* serializer, juce::File file);
    static void showSaveStateModalDialog(ControllableStateSerializer* serializer, juce::File file);

    // What the dialogs do with a chosen file: the title and text of the
    // warning to show, both empty on success.
    static juce::StringArray loadStateFrom(ControllableStateSerializer* serializer, const juce::File& chosen);
    static juce::StringArray saveStateTo(ControllableStateSerializer* serializer, const juce::File& chosen);

    // The file itself when it exists, otherwise the user's home directory.
    static juce::File existingOrHome(const juce::File& file);
};
}
