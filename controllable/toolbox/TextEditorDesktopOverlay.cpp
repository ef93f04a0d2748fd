/*
 * Runs the edit of a label or text editor in a separate TextEditor laid over it on the desktop as
 * a temporary, always-on-top modal window. A connection listener, installed as a mouse listener on
 * the target, receives the outcome. Accepted text is written back to the target and a command
 * message is posted to it; a rejection posts the other command. For a label, a mouse-down on it
 * also starts the edit. showOverWithText hides the covered component, copies the target's look and
 * font, and enters modal state. Return, a click outside, Escape and focus loss all end the edit
 * through finish, which is guarded by shown.
 */
#include "controllable/toolbox/TextEditorDesktopOverlay.h"

namespace tezControllableToolbox
{
// A click outside the modal overlay counts as Return.
class TextEditorDesktopOverlay::TextEditorModal : public juce::TextEditor
{
public:
    TextEditorModal(const juce::String& editorName, TextEditorDesktopOverlay& owningOverlay)
        : juce::TextEditor(editorName), overlay(owningOverlay)
    {
    }

    // A mouse input outside the modal editor accepts the current text rather than discarding it.
    void inputAttemptWhenModal() override { overlay.accept(); }

private:
    TextEditorDesktopOverlay& overlay;
};

class TextEditorDesktopOverlay::LabelConnectionListener : public TextEditorDesktopOverlay::ConnectionListener
{
public:
    LabelConnectionListener(TextEditorDesktopOverlay& owningOverlay, juce::Label& targetLabel)
        : overlay(owningOverlay), label(&targetLabel)
    {
    }

    void mouseDown(const juce::MouseEvent&) override
    {
        // Editability on single or double click only gates the edit here; any mouse-down on such a
        // label opens the overlay.
        if (label != nullptr && label->isEnabled()
            && (label->isEditableOnSingleClick() || label->isEditableOnDoubleClick()))
            overlay.showOverWithText(label, label->getText());
    }

    void textEditAccepted(TextEditorDesktopOverlay*, const juce::String& text) override
    {
        if (label == nullptr)
            return;
        // The text is set quietly. The posted command then tells the label about the edit
        // asynchronously, through its message queue.
        label->setText(text, juce::dontSendNotification);
        label->postCommandMessage(editAcceptedCommand);
    }

    void textEditRejected(TextEditorDesktopOverlay*) override
    {
        if (label != nullptr)
            label->postCommandMessage(editRejectedCommand);
    }

private:
    TextEditorDesktopOverlay& overlay;
    juce::Component::SafePointer<juce::Label> label;
};

class TextEditorDesktopOverlay::EditorConnectionListener : public TextEditorDesktopOverlay::ConnectionListener
{
public:
    explicit EditorConnectionListener(juce::TextEditor& targetEditor) : editor(&targetEditor) {}

    void textEditAccepted(TextEditorDesktopOverlay*, const juce::String& text) override
    {
        if (editor == nullptr)
            return;
        // With notification, so that a binding of the editor hears of it.
        editor->setText(text, true);
        // The command is posted after the text is set, so a handler of it already sees the new
        // text.
        editor->postCommandMessage(editAcceptedCommand);
    }

    void textEditRejected(TextEditorDesktopOverlay*) override
    {
        if (editor != nullptr)
            editor->postCommandMessage(editRejectedCommand);
    }

private:
    juce::Component::SafePointer<juce::TextEditor> editor;
};

TextEditorDesktopOverlay::TextEditorDesktopOverlay(const juce::String& overlayName, juce::TextEditor& targetEditor)
    : name(overlayName), editor(std::make_unique<TextEditorModal>(overlayName, *this)), target(&targetEditor)
{
    editor->addListener(this);
    listener = std::make_unique<EditorConnectionListener>(targetEditor);
    // The listener is registered on the target only, not on its children.
    targetEditor.addMouseListener(listener.get(), false);
    editor->setSelectAllWhenFocused(true);
    targetEditor.setSelectAllWhenFocused(true);
}

TextEditorDesktopOverlay::TextEditorDesktopOverlay(const juce::String& overlayName, juce::Label& targetLabel)
    : name(overlayName), editor(std::make_unique<TextEditorModal>(overlayName, *this)), target(&targetLabel)
{
    editor->addListener(this);
    listener = std::make_unique<LabelConnectionListener>(*this, targetLabel);
    targetLabel.addMouseListener(listener.get(), false);
}

TextEditorDesktopOverlay::~TextEditorDesktopOverlay()
{
    // The mouse listener is removed first, so the target cannot call into a listener that is
    // destroyed along with this object.
    if (target != nullptr)
        target->removeMouseListener(listener.get());
    if (shown)
    {
        shown = false;
        // finish is not used here, so the editor is taken out of modal state and off the desktop
        // directly; exitModalState runs only while it is still modal.
        if (editor->isCurrentlyModal())
            editor->exitModalState(0);
        editor->removeFromDesktop();
    }
    editor->removeListener(this);
    // Clearing the look-and-feel drops the editor's reference to the target's look-and-feel object
    // before the editor is destroyed.
    editor->setLookAndFeel(nullptr);
}

juce::TextEditor* TextEditorDesktopOverlay::getEditor() const
{
    return editor.get();
}

void TextEditorDesktopOverlay::setColour(int colourId, juce::Colour colour)
{
    editor->setColour(colourId, colour);
}

void TextEditorDesktopOverlay::setFont(const juce::Font& font)
{
    editor->setFont(font);
    // setFont alone affects later typing; applyFontToAllText also restyles text that is already in
    // the editor.
    editor->applyFontToAllText(font);
}

void TextEditorDesktopOverlay::transferEditorColour(int colourId)
{
    if (auto* targetEditor = dynamic_cast<juce::TextEditor*>(target.getComponent()))
        editor->setColour(colourId, targetEditor->findColour(colourId));
}

void TextEditorDesktopOverlay::showOverWithText(juce::Component* shownOver, const juce::String& text)
{
    if (shownOver == nullptr)
        return;
    // The covered component is kept in a SafePointer, so finish can show it again, or skip it if
    // it was deleted meanwhile.
    shownOverComponent = shownOver;
    // The covered component is hidden, so only the overlay's text shows while editing.
    shownOver->setVisible(false);

    if (auto* targetEditor = dynamic_cast<juce::TextEditor*>(target.getComponent()))
    {
        // The overlay takes the target editor's look-and-feel, font and seven editor colours, so
        // it looks like the target.
        editor->setLookAndFeel(&targetEditor->getLookAndFeel());
        editor->applyFontToAllText(targetEditor->getFont());
        for (int colourId : { juce::TextEditor::backgroundColourId, juce::TextEditor::textColourId,
                              juce::TextEditor::highlightColourId, juce::TextEditor::highlightedTextColourId,
                              juce::TextEditor::outlineColourId, juce::TextEditor::focusedOutlineColourId,
                              juce::TextEditor::shadowColourId })
            transferEditorColour(colourId);
    }
    else if (auto* targetLabel = dynamic_cast<juce::Label*>(target.getComponent()))
    {
        // A label has no editor colours: its own font and text colours stand in.
        editor->setLookAndFeel(&targetLabel->getLookAndFeel());
        editor->applyFontToAllText(targetLabel->getFont());
        editor->setColour(juce::TextEditor::textColourId, targetLabel->findColour(juce::Label::textColourId));
        editor->setColour(juce::TextEditor::backgroundColourId,
                          targetLabel->findColour(juce::Label::backgroundWhenEditingColourId));
    }

    editor->setWantsKeyboardFocus(true);
    editor->setAlwaysOnTop(true);
    // Screen bounds are used because the overlay lives on the desktop and not inside the covered
    // component's parent.
    editor->setBounds(shownOver->getScreenBounds());
    editor->setText(text, true);
    editor->selectAll();
    editor->setVisible(true);
    shown = true;
    editor->grabKeyboardFocus();
    // windowIsTemporary gives the overlay its own temporary top-level window rather than a child
    // of the host window.
    editor->addToDesktop(juce::ComponentPeer::windowIsTemporary);
    editor->enterModalState();
    // Keyboard focus is requested again once the editor is on the desktop and modal; the first
    // request came before it had a window.
    editor->grabKeyboardFocus();
}

void TextEditorDesktopOverlay::updateText(const juce::String& text, bool notify)
{
    // The target editor is updated without notification. notify only routes the text to the
    // connection listener, which for an editor target sets it once more with notification.
    if (auto* targetEditor = dynamic_cast<juce::TextEditor*>(target.getComponent()))
        targetEditor->setText(text, false);
    editor->setText(text, false);
    if (notify && listener != nullptr)
        listener->textEditAccepted(this, text);
}

void TextEditorDesktopOverlay::finish(int result)
{
    // Every way of ending an edit reaches this point. The shown check makes a second ending do
    // nothing, for example focus lost after Return.
    if (! shown)
        return;
    shown = false;
    // The result is 1 for an accepted edit and 0 for a rejected or cancelled one, passed on to
    // exitModalState.
    if (editor->isCurrentlyModal())
        editor->exitModalState(result);
    editor->removeFromDesktop();
    editor->setVisible(false);
    if (shownOverComponent != nullptr)
        shownOverComponent->setVisible(true);
}

void TextEditorDesktopOverlay::accept()
{
    if (! shown)
        return;
    // The listener hears the text before finish hides the overlay and shows the covered component
    // again.
    if (listener != nullptr)
        listener->textEditAccepted(this, editor->getText());
    finish(1);
}

void TextEditorDesktopOverlay::textEditorTextChanged(juce::TextEditor&)
{
    // With updateWhileTyping, each change is passed on as accepted, so the target follows the
    // typing; Return then passes the final text once more.
    if (updateWhileTyping && shown && listener != nullptr)
        listener->textEditAccepted(this, editor->getText());
}

void TextEditorDesktopOverlay::textEditorReturnKeyPressed(juce::TextEditor&)
{
    accept();
}

void TextEditorDesktopOverlay::textEditorEscapeKeyPressed(juce::TextEditor&)
{
    if (! shown)
        return;
    if (listener != nullptr)
        listener->textEditRejected(this);
    finish(0);
}

void TextEditorDesktopOverlay::textEditorFocusLost(juce::TextEditor&)
{
    if (! shown)
        return;
    // Losing the focus ends the edit without telling the listener, so the target keeps its old
    // text.
    finish(0);
    // Clears any selection that remains in the target editor.
    if (auto* targetEditor = dynamic_cast<juce::TextEditor*>(target.getComponent()))
        targetEditor->setHighlightedRegion({});
}
}
