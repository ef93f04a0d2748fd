#pragma once
#include <juce_gui_basics/juce_gui_basics.h>
#include <memory>

// A one-line text field with a "..." button that opens a file or folder
// chooser; the chosen path is committed as if typed and confirmed with
// Return, so a connector binding takes it at once. Message thread only.
class FileChooserTextEditor : public juce::Component, public juce::Button::Listener
{
public:
    FileChooserTextEditor();
    ~FileChooserTextEditor() override;

    void configure(juce::String title, juce::String wildcard, juce::File start, bool chooseDirectories);

    juce::TextEditor* getTextEditor() { return textEditor.get(); }
    juce::TextButton* getChooseButton() { return chooseButton.get(); }

    void resized() override;
    void paint(juce::Graphics&) override {}

    // Opens the chooser (modal).
    void buttonClicked(juce::Button*) override;
    // What a choice does: the full path into the field, then Return.
    void applyChosenFile(const juce::File& chosen);

private:
    juce::String dialogTitle;
    juce::String wildcardPattern;
    juce::File startLocation { juce::File::getSpecialLocation(juce::File::userHomeDirectory) };
    bool chooseDirectories = false;
    std::unique_ptr<juce::TextEditor> textEditor;
    std::unique_ptr<juce::TextButton> chooseButton;
};
