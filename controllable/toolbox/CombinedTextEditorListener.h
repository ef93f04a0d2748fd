/*
 * Binds one juce::TextEditor to one parameter value in both directions. onValueChanged rewrites
 * the editor from a value. Typing goes through textEditorTextChanged for completion. Return or
 * focus loss goes through commit, which writes the text, forwards it to the host when automated,
 * then reloads the editor. typing tells whether an edit is in progress.
 */
#pragma once
#include "controllable/toolbox/ParameterComponentListener.h"
#include "controllable/toolbox/ParameterToolboxListener.h"

namespace tezControllableToolbox
{
// Both sides of a text editor connection. Typing completes to the one
// choice that starts with the typed text (ignoring case); Return or losing
// the focus commits, Escape restores the parameter's text. An entry that the
// value does not take snaps back.
class CombinedTextEditorListener : public ParameterComponentListener<juce::String>,
                                   public ParameterToolboxListener,
                                   public juce::TextEditor::Listener
{
public:
    // The editor is held as a SafePointer, so a deleted editor reads as null and the callbacks
    // that check for null skip it.
    CombinedTextEditorListener(ParameterValueProvider valueProvider, juce::TextEditor* textEditor)
        : ParameterComponentListener<juce::String>(valueProvider), ParameterToolboxListener(valueProvider, textEditor),
          editor(textEditor)
    {
    }

    void detachFrom(juce::Component*) override
    {
        if (editor != nullptr)
            editor->removeListener(this);
    }

    juce::String getOldValue() override
    {
        auto* target = getTargetValue();
        return target != nullptr ? target->getString() : juce::String();
    }

    void applyValue(juce::String value) override
    {
        if (auto* target = getTargetValue())
            target->setString(value);
    }

    void onValueChanged(tezControllableAPI::ParameterValue* value) override
    {
        // The text is rewritten only when it differs, so an unchanged value does not reset the
        // caret. false keeps setText from sending a change message that would re-enter completion.
        if (editor != nullptr && editor->getText() != value->getString())
            editor->setText(value->getString(), false);
    }

    void textEditorTextChanged(juce::TextEditor& changedEditor) override
    {
        typing = true;
        const juce::String typed = changedEditor.getText();
        auto* choices = ParameterComponentListener<juce::String>::provider.getChoices();
        // Completion runs only when the text grew or is a single character, so deleting characters
        // does not re-complete what was just removed.
        if (choices != nullptr && choices->getSize() > 0
            && (typed.length() > previousTyped.length() || typed.length() == 1))
        {
            const juce::String typedLower = typed.toLowerCase();
            juce::String match;
            int numMatches = 0;
            for (int index = 0; index < choices->getSize(); ++index)
            {
                auto choice = choices->getValue(index);
                const juce::String text = choice != nullptr ? choice->getString() : juce::String();
                if (text.toLowerCase().startsWith(typedLower))
                {
                    match = text;
                    ++numMatches;
                }
            }
            // With the choices Sine, Saw and Square, typing "s" matches three and does nothing.
            // "si" matches only Sine, which is filled in with "ne" selected so the next keystroke
            // overwrites it.
            if (numMatches == 1)
            {
                changedEditor.setText(match, false);
                changedEditor.setHighlightedRegion({ typed.length(), match.length() });
            }
        }
        // The typed text is remembered, not the completed one, so the next keystroke is compared
        // with what was entered.
        previousTyped = typed;
    }

    void textEditorReturnKeyPressed(juce::TextEditor& changedEditor) override { commit(changedEditor); }

    void textEditorEscapeKeyPressed(juce::TextEditor& changedEditor) override
    {
        changedEditor.setText(getOldValue(), false);
        typing = false;
    }

    void textEditorFocusLost(juce::TextEditor& changedEditor) override
    {
        changedEditor.moveCaretToEnd();
        commit(changedEditor);
    }

    bool isTyping() const { return typing; }

private:
    void commit(juce::TextEditor& changedEditor)
    {
        typing = false;
        const juce::String text = changedEditor.getText();
        // An unchanged entry is neither written nor sent to the host.
        if (text == getOldValue())
            return;
        componentValueChanged(text);
        // The host receives the new value inside a begin/end gesture pair, after
        // componentValueChanged.
        if (isTargetAutomated())
            if (auto* target = getTargetValue())
            {
                auto* automation = getTargetAutomation();
                automation->beginParameterChangeGesture();
                ParameterComponentListener<juce::String>::provider.sendToHost(*target);
                automation->endParameterChangeGesture();
            }
        // Reloading from the parameter shows what the value actually kept, with the caret at the
        // end.
        changedEditor.setText(getOldValue(), false);
        changedEditor.moveCaretToEnd();
    }

    juce::Component::SafePointer<juce::TextEditor> editor;
    juce::String previousTyped;
    bool typing = false;
};
}
