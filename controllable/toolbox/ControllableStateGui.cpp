/*
 * Connects buttons to a state serializer and runs the dialogs they trigger. Each listener keeps a
 * reference-counted pointer to the serializer and, when clicked, calls the matching static dialog
 * of ControllableStateGui. The load and save dialogs open the system file chooser, pass the chosen
 * file to loadStateFrom or saveStateTo, and show the warning pair those return, if any. The show
 * dialog puts the serializer's state string into a disabled text editor. All dialogs block until
 * closed, so they run on the message thread.
 */
#include "controllable/toolbox/ControllableStateGui.h"
#include <memory>

namespace tezControllableToolbox
{
namespace
{
// Expects the {title, text} pair from loadStateFrom or saveStateTo; the empty array of a success
// has size 0 and shows nothing.
void showWarningIfAny(const juce::StringArray& warning)
{
    if (warning.size() == 2)
        juce::AlertWindow::showMessageBox(juce::MessageBoxIconType::WarningIcon, warning[0], warning[1]);
}
}

void ShowStateModalDialogButtonListener::buttonClicked(juce::Button*)
{
    ControllableStateGui::showStateStringInModalDialog(serializer.get());
}

// The start is resolved once here and again when the dialog opens, so a file deleted in between
// still falls back to the home directory.
LoadStateModalDialogButtonListener::LoadStateModalDialogButtonListener(ControllableStateSerializer* stateSerializer,
                                                                       const juce::File& start)
    : ModalDialogButtonListener(stateSerializer), startLocation(ControllableStateGui::existingOrHome(start))
{
}

void LoadStateModalDialogButtonListener::buttonClicked(juce::Button*)
{
    ControllableStateGui::showLoadStateModalDialog(serializer.get(), startLocation);
}

SaveStateModalDialogButtonListener::SaveStateModalDialogButtonListener(ControllableStateSerializer* stateSerializer,
                                                                       const juce::File& start)
    : ModalDialogButtonListener(stateSerializer), startLocation(ControllableStateGui::existingOrHome(start))
{
}

void SaveStateModalDialogButtonListener::buttonClicked(juce::Button*)
{
    ControllableStateGui::showSaveStateModalDialog(serializer.get(), startLocation);
}

juce::File ControllableStateGui::existingOrHome(const juce::File& file)
{
    return file.exists() ? file : juce::File::getSpecialLocation(juce::File::userHomeDirectory);
}

ShowStateModalDialogButtonListener* ControllableStateGui::addShowStateModalDialogTrigger(
    juce::Button* button, ControllableStateSerializer* serializer)
{
    // The listener is made even when button is null, so the caller can attach it later; the caller
    // owns it and should remove it from the button before deleting it.
    auto* listener = new ShowStateModalDialogButtonListener(serializer);
    if (button != nullptr)
        button->addListener(listener);
    return listener;
}

LoadStateModalDialogButtonListener* ControllableStateGui::addLoadStateModalDialogTrigger(
    juce::Button* button, ControllableStateSerializer* serializer, juce::File file)
{
    auto* listener = new LoadStateModalDialogButtonListener(serializer, file);
    if (button != nullptr)
        button->addListener(listener);
    return listener;
}

SaveStateModalDialogButtonListener* ControllableStateGui::addSaveStateModalDialogTrigger(
    juce::Button* button, ControllableStateSerializer* serializer, juce::File file)
{
    auto* listener = new SaveStateModalDialogButtonListener(serializer, file);
    if (button != nullptr)
        button->addListener(listener);
    return listener;
}

void ControllableStateGui::showStateStringInModalDialog(ControllableStateSerializer* serializer)
{
    if (serializer == nullptr)
        return;
    // The editor is owned here and released when this function returns, after the modal dialog has
    // closed.
    auto editor = std::make_unique<juce::TextEditor>();
    editor->setMultiLine(true);
    editor->setText(serializer->getStateString(), false);
    // All text is selected and the editor is disabled, so the state is shown but cannot be changed
    // from this dialog.
    editor->selectAll();
    editor->setEnabled(false);
    editor->setSize(400, 150);
    juce::DialogWindow::showModalDialog("Command Line Arguments", editor.get(), nullptr, juce::Colours::white, true,
                                        false);
}

juce::StringArray ControllableStateGui::loadStateFrom(ControllableStateSerializer* serializer, const juce::File& chosen)
{
    // A null serializer counts as a failure, and so does any nonzero result from loadState. For
    // example, 1 gives the "Failed to restore state" pair, while 0 gives an empty array.
    if (serializer != nullptr && serializer->loadState(chosen) == 0)
        return {};
    return { "Failed to restore state", "The file was not in the expected format" };
}

juce::StringArray ControllableStateGui::saveStateTo(ControllableStateSerializer* serializer, const juce::File& chosen)
{
    if (serializer != nullptr && serializer->saveState(chosen) == 0)
        return {};
    return { "Failed to save state", "Could not write file " + chosen.getFullPathName() };
}

void ControllableStateGui::showLoadStateModalDialog(ControllableStateSerializer* serializer, juce::File file)
{
    // The chooser uses the system dialog, lists only *.xml files and starts at the given file or,
    // if that does not exist, at the home directory; cancelling does nothing.
    juce::FileChooser chooser("Please select the state.xml file you want to load...", existingOrHome(file), "*.xml",
                              true);
    if (chooser.browseForFileToOpen())
        showWarningIfAny(loadStateFrom(serializer, chooser.getResult()));
}

void ControllableStateGui::showSaveStateModalDialog(ControllableStateSerializer* serializer, juce::File file)
{
    juce::FileChooser chooser("Please select the state.xml file you want to save to...", existingOrHome(file), "*.xml",
                              true);
    // Passing true makes the chooser ask before overwriting an existing file.
    if (chooser.browseForFileToSave(true))
        showWarningIfAny(saveStateTo(serializer, chooser.getResult()));
}
}
