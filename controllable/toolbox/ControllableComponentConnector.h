#pragma once
#include "controllable/api/Controllable.h"
#include "controllable/api/ParameterChangeListener.h"
#include "controllable/toolbox/ParameterComponentListener.h"
#include "controllable/toolbox/TextEditorDesktopOverlay.h"
#include <juce_gui_basics/juce_gui_basics.h>

class FileChooserTextEditor;

namespace tezControllableToolbox
{
// Binds widgets to parameters of a controllable by name, in both directions:
// a widget edit writes the parameter (or goes to the host when it is
// automated), a parameter change updates the widget without echo. A widget
// named "gain" binds to "gain"; inside named parents the name is a dotted
// path ("channel1.gain"); "mute[2]" binds to item 2 of the value list of
// "mute". Message thread only. Disconnect (or destroy the connector) before
// the widgets go; connected parameters are kept alive until then.
class ControllableComponentConnector
{
public:
    ControllableComponentConnector() = default;
    virtual ~ControllableComponentConnector();

    void connect(tezControllableAPI::Controllable* controllable, juce::Component* component);
    void connect(tezControllableAPI::Controllable* controllable, juce::Component* component,
                 const juce::String& prefix);
    // Every descendant, depth first, with named parents as dotted prefixes.
    void connectChildComponents(tezControllableAPI::Controllable* controllable, juce::Component* component);
    void connectChildComponents(tezControllableAPI::Controllable* controllable, juce::Component* component,
                                const juce::String& prefix);
    // index -1 binds the current value, otherwise that value-list item.
    void connect(tezControllableAPI::Parameter* parameter, juce::Component* component, int index);

    void connectTextEditor(tezControllableAPI::Parameter* parameter, juce::TextEditor* editor, int index = -1);
    void connectSlider(tezControllableAPI::Parameter* parameter, juce::Slider* slider, int index);
    void connectToggleButton(tezControllableAPI::Parameter* parameter, juce::ToggleButton* button, int index);
    void connectButton(tezControllableAPI::Parameter* parameter, juce::Button* button, int index = -1);
    void connectComboBox(tezControllableAPI::Parameter* parameter, juce::ComboBox* comboBox, int index = -1);
    void connectFileChooser(tezControllableAPI::Parameter* parameter, FileChooserTextEditor* chooser, int index = -1);
    void connectLabel(tezControllableAPI::Parameter* parameter, juce::Label* label, int index = -1);

    // A subclass returns true to take over a connection.
    virtual bool customConnect(tezControllableAPI::Controllable*, juce::Component*, const juce::String&,
                               tezControllableAPI::Parameter*)
    {
        return false;
    }

    // Disconnects the first connection of the component, if any.
    void disconnect(juce::Component* component);
    void disconnectAll();
    int getNumConnections() const { return components.size(); }

    // With enable, gives every text editor below the component a desktop
    // overlay for hosts whose windows keep the keyboard focus.
    void addPluginWorkarounds(juce::Component* component, bool enable);
    void addKeyboardFocusWorkaround(juce::TextEditor* editor);
    // Both remove the overlays made by the workarounds.
    void removeAllPluginWorkarounds();
    void removeKeyboardFocusWorkarounds();
    int getNumOverlays() const { return overlays.size(); }

private:
    void rememberConnection(juce::Component* component, WidgetListener* widgetListener,
                            tezControllableAPI::Parameter* parameter,
                            tezControllableAPI::ParameterChangeListener* parameterListener,
                            bool deleteListenerSeparately, juce::MouseListener* mouseListener);
    void disconnectEntry(int index);

    juce::Array<juce::Component*> components;
    juce::Array<WidgetListener*> guiListeners;
    juce::ReferenceCountedArray<tezControllableAPI::Parameter> parameters;
    juce::Array<tezControllableAPI::ParameterChangeListener*> parameterListeners;
    juce::OwnedArray<juce::MouseListener> mouseListeners;
    juce::Array<bool> deleteParameterListener;
    juce::Array<juce::TextEditor*> workaroundEditors;
    juce::OwnedArray<TextEditorDesktopOverlay> overlays;

    JUCE_DECLARE_NON_COPYABLE(ControllableComponentConnector)
};
}
