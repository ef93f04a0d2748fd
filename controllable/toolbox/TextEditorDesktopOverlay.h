#pragma once
#include <juce_gui_basics/juce_gui_basics.h>
#include <memory>

namespace tezControllableToolbox
{
// Edits the text of a label or text editor in a separate, always-on-top
// text editor on the desktop, for host windows (plug-in editors) whose
// embedded editors get no keyboard focus. Return accepts, Escape rejects,
// losing the focus cancels. Message thread only.
class TextEditorDesktopOverlay : public juce::TextEditor::Listener
{
public:
    class Listener
    {
    public:
        virtual ~Listener() = default;
        virtual void textEditAccepted(TextEditorDesktopOverlay* overlay, const juce::String& text) = 0;
        virtual void textEditRejected(TextEditorDesktopOverlay* overlay) = 0;
    };

    // Command messages posted to a target label or editor after an edit.
    static constexpr int editAcceptedCommand = 0x10003002;
    static constexpr int editRejectedCommand = 0x10003003;

    TextEditorDesktopOverlay(const juce::String& name, juce::TextEditor& target);
    // A click on an enabled, editable label shows the overlay over it.
    TextEditorDesktopOverlay(const juce::String& name, juce::Label& target);
    ~TextEditorDesktopOverlay() override;

    void showOverWithText(juce::Component* shownOver, const juce::String& text);
    // Sets the target's and the overlay's text without notification; with
    // notify the edit counts as accepted.
    void updateText(const juce::String& text, bool notify);

    void setUpdateWhileTyping(bool shouldUpdate) { updateWhileTyping = shouldUpdate; }
    void setColour(int colourId, juce::Colour colour);
    void setFont(const juce::Font& font);
    // Copies one colour of the target editor to the overlay.
    void transferEditorColour(int colourId);
    juce::TextEditor* getEditor() const;
    const juce::String& getName() const { return name; }
    bool isShown() const { return shown; }

    void textEditorTextChanged(juce::TextEditor&) override;
    void textEditorReturnKeyPressed(juce::TextEditor&) override;
    void textEditorEscapeKeyPressed(juce::TextEditor&) override;
    void textEditorFocusLost(juce::TextEditor&) override;

private:
    class TextEditorModal;
    // Hears the outcome of an edit and watches the target's mouse.
    class ConnectionListener : public Listener, public juce::MouseListener
    {
    };
    class LabelConnectionListener;
    class EditorConnectionListener;

    void accept();
    void finish(int result);

    juce::String name;
    juce::Component::SafePointer<juce::Component> shownOverComponent;
    std::unique_ptr<TextEditorModal> editor;
    juce::Component::SafePointer<juce::Component> target;
    std::unique_ptr<ConnectionListener> listener;
    bool updateWhileTyping = false;
    bool shown = false;
};
}
