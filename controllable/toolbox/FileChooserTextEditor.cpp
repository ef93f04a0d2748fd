/*
 * Lays out a text field with a "..." button to its right and opens a modal file or folder chooser
 * when the button is clicked. The chosen path goes into the field as if typed and confirmed with
 * Return. configure only stores the chooser's title, pattern, start and mode for the next click.
 */
#include "controllable/toolbox/FileChooserTextEditor.h"

FileChooserTextEditor::FileChooserTextEditor()
    : textEditor(std::make_unique<juce::TextEditor>("file name text editor")),
      chooseButton(std::make_unique<juce::TextButton>("fileChooserTrigger"))
{
    textEditor->setMultiLine(false);
    textEditor->setReturnKeyStartsNewLine(false);
    textEditor->setReadOnly(false);
    textEditor->setScrollbarsShown(true);
    textEditor->setCaretVisible(true);
    textEditor->setPopupMenuEnabled(true);
    textEditor->setText({});
    addAndMakeVisible(textEditor.get());
    chooseButton->setButtonText("...");
    chooseButton->addListener(this);
    addAndMakeVisible(chooseButton.get());
    // Setting the size triggers resized, so both children are laid out at once.
    setSize(300, 32);
}

FileChooserTextEditor::~FileChooserTextEditor()
{
    // The body runs before the unique_ptr members are destroyed, so the button still exists to
    // drop this listener.
    chooseButton->removeListener(this);
}

void FileChooserTextEditor::configure(juce::String title, juce::String wildcard, juce::File start, bool directories)
{
    dialogTitle = title;
    wildcardPattern = wildcard;
    startLocation = start;
    chooseDirectories = directories;
}

void FileChooserTextEditor::resized()
{
    // The button takes the rightmost 36 pixels with a 2 pixel inset. At 300 by 32, the field spans
    // x 0 to 262 and the button sits at x 264, y 2, 34 by 28.
    textEditor->setBounds(0, 0, getWidth() - 38, getHeight());
    chooseButton->setBounds(getWidth() - 36, 2, 34, getHeight() - 4);
}

void FileChooserTextEditor::buttonClicked(juce::Button*)
{
    juce::FileChooser chooser(dialogTitle, startLocation, wildcardPattern, true);
    const bool chosen = chooseDirectories ? chooser.browseForDirectory() : chooser.browseForFileToOpen();
    if (chosen)
        applyChosenFile(chooser.getResult());
}

void FileChooserTextEditor::applyChosenFile(const juce::File& chosen)
{
    textEditor->setText(chosen.getFullPathName(), true);
    // Return does not start a new line in this editor, so the simulated press reaches the editor's
    // listeners as a confirmed entry, just as after typing.
    textEditor->keyPressed(juce::KeyPress(juce::KeyPress::returnKey));
}
