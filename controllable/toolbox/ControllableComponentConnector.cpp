/*
 * Connects GUI widgets to controllable parameters. A component's name, with an optional prefix and
 * a trailing [n] index, selects the parameter. customConnect may claim the component first;
 * otherwise the widget kind picks a widget listener and a parameter listener. Each connection is
 * one entry at the same index in six parallel arrays: disconnectEntry tears an entry down, and
 * disconnect or disconnectAll then remove it. Separately, text editors can get desktop overlay
 * editors, kept in overlays and workaroundEditors.
 */
#include "controllable/toolbox/ControllableComponentConnector.h"
#include "controllable/toolbox/CombinedTextEditorListener.h"
#include "controllable/toolbox/FileChooserTextEditor.h"
#include "controllable/toolbox/ParameterButtonListener.h"
#include "controllable/toolbox/ParameterComboBoxListener.h"
#include "controllable/toolbox/ParameterLabelListener.h"
#include "controllable/toolbox/ParameterSliderListener.h"

namespace tezControllableToolbox
{
namespace
{
// Overlay editors are named after their editor plus this suffix, which marks them so they never
// get overlays of their own.
const juce::String overlaySuffix = "_TextEditorDesktopOverlay";

bool isBoolParameter(tezControllableAPI::Parameter* parameter)
{
    // A parameter without a type counts as not bool.
    auto* type = parameter->getType();
    return type != nullptr && type->isBool();
}

bool hasChoices(tezControllableAPI::Parameter* parameter)
{
    auto* choices = parameter->getChoices();
    // An empty choice list counts as no choices.
    return choices != nullptr && choices->getSize() > 0;
}
}

ControllableComponentConnector::~ControllableComponentConnector()
{
    // Listeners are torn down before the overlays are destroyed.
    disconnectAll();
    removeKeyboardFocusWorkarounds();
}

void ControllableComponentConnector::connect(tezControllableAPI::Controllable* controllable, juce::Component* component)
{
    connect(controllable, component, juce::String());
}

void ControllableComponentConnector::connect(tezControllableAPI::Controllable* controllable, juce::Component* component,
                                             const juce::String& prefix)
{
    if (controllable == nullptr || component == nullptr)
        return;
    const juce::String componentName = component->getName();
    juce::String parameterName = prefix + componentName;
    int index = -1;
    // For component "gain[2]" with prefix "osc.", open is 4, close is 6, index is 2 and the
    // parameter name is "osc.gain". Without a well-formed bracket pair the index stays -1 and the
    // full name is used.
    const int open = componentName.lastIndexOfChar('[');
    const int close = open >= 0 ? componentName.indexOfChar(open, ']') : -1;
    if (componentName.containsChar('[') && close > open)
    {
        index = componentName.substring(open + 1, close).getIntValue();
        parameterName = prefix + componentName.upToFirstOccurrenceOf("[", false, false);
    }
    auto* parameter = controllable->getParameter(parameterName);
    // customConnect sees the component even when no parameter matched; answering true skips the
    // default connection.
    if (customConnect(controllable, component, prefix, parameter))
        return;
    if (parameter != nullptr)
        connect(parameter, component, index);
}

void ControllableComponentConnector::connectChildComponents(tezControllableAPI::Controllable* controllable,
                                                            juce::Component* component)
{
    connectChildComponents(controllable, component, juce::String());
}

void ControllableComponentConnector::connectChildComponents(tezControllableAPI::Controllable* controllable,
                                                            juce::Component* component, const juce::String& prefix)
{
    if (controllable == nullptr || component == nullptr)
        return;
    for (int childIndex = 0; childIndex < component->getNumChildComponents(); ++childIndex)
    {
        auto* child = component->getChildComponent(childIndex);
        // A named child adds its name and a dot to the prefix for its own descendants, but is
        // itself looked up with the parent's prefix. A slider "gain" inside panel "osc" resolves
        // to "osc.gain", and the panel to "osc". Unnamed children add no level.
        const juce::String childPrefix = child->getName().isNotEmpty() ? prefix + child->getName() + "." : prefix;
        // Descendants are connected before the child itself.
        connectChildComponents(controllable, child, childPrefix);
        connect(controllable, child, prefix);
    }
}

void ControllableComponentConnector::connect(tezControllableAPI::Parameter* parameter, juce::Component* component,
                                             int index)
{
    if (parameter == nullptr || component == nullptr)
        return;
    // The kinds are tested in order and only the first match connects. juce::ToggleButton derives
    // from juce::Button, so it must come before the general button case. Other component kinds are
    // left unconnected.
    if (auto* editor = dynamic_cast<juce::TextEditor*>(component))
        connectTextEditor(parameter, editor, index);
    else if (auto* slider = dynamic_cast<juce::Slider*>(component))
        connectSlider(parameter, slider, index);
    else if (auto* toggle = dynamic_cast<juce::ToggleButton*>(component))
        connectToggleButton(parameter, toggle, index);
    else if (auto* button = dynamic_cast<juce::Button*>(component))
        connectButton(parameter, button, index);
    else if (auto* comboBox = dynamic_cast<juce::ComboBox*>(component))
        connectComboBox(parameter, comboBox, index);
    else if (auto* chooser = dynamic_cast<FileChooserTextEditor*>(component))
        connectFileChooser(parameter, chooser, index);
    else if (auto* label = dynamic_cast<juce::Label*>(component))
        connectLabel(parameter, label, index);
}

void ControllableComponentConnector::rememberConnection(juce::Component* component, WidgetListener* widgetListener,
                                                        tezControllableAPI::Parameter* parameter,
                                                        tezControllableAPI::ParameterChangeListener* parameterListener,
                                                        bool deleteListenerSeparately,
                                                        juce::MouseListener* mouseListener)
{
    // All six arrays are appended together so one index addresses one connection in each; every
    // later removal must keep them aligned.
    components.add(component);
    guiListeners.add(widgetListener);
    parameters.add(parameter);
    parameterListeners.add(parameterListener);
    // true means the parameter listener is a separate object that disconnectEntry must delete
    // after the widget listener.
    deleteParameterListener.add(deleteListenerSeparately);
    mouseListeners.add(mouseListener);
    // A null parameter listener, as for buttons that fit no case, is not registered.
    if (parameterListener != nullptr)
        parameter->addChangeListener(parameterListener, false);
    // The new widget receives choices, range and value at once.
    parameter->informChangeListeners(false, false);
}

void ControllableComponentConnector::connectTextEditor(tezControllableAPI::Parameter* parameter,
                                                       juce::TextEditor* editor, int index)
{
    // One object serves as both widget and parameter listener, so the separate-delete flag is
    // false and disconnectEntry deletes it once, as the widget listener.
    auto* listener = new CombinedTextEditorListener(ParameterValueProvider(parameter, index), editor);
    editor->addListener(listener);
    rememberConnection(editor, listener, parameter, listener, false, nullptr);
}

void ControllableComponentConnector::connectSlider(tezControllableAPI::Parameter* parameter, juce::Slider* slider,
                                                   int index)
{
    const ParameterValueProvider provider(parameter, index);
    WidgetListener* widgetListener = nullptr;
    tezControllableAPI::ParameterChangeListener* parameterListener = nullptr;
    // Parameters with choices get the choice-slider pair; all others get the plain slider pair.
    if (hasChoices(parameter))
    {
        auto* listener = new ParameteChoiceSliderListener(provider, slider);
        slider->addListener(listener);
        widgetListener = listener;
        parameterListener = new ChoiceSliderChangeListener(provider, slider);
    }
    else
    {
        auto* listener = new ParameterSliderListener(provider, slider);
        slider->addListener(listener);
        widgetListener = listener;
        parameterListener = new SliderChangeListener(provider, slider);
    }
    auto* resetListener = new SliderResetMouseListener(provider);
    // The mouse listener is stored with the entry so disconnectEntry can detach and delete it.
    slider->addMouseListener(resetListener, false);
    rememberConnection(slider, widgetListener, parameter, parameterListener, true, resetListener);
}

void ControllableComponentConnector::connectToggleButton(tezControllableAPI::Parameter* parameter,
                                                         juce::ToggleButton* button, int index)
{
    const ParameterValueProvider provider(parameter, index);
    auto* listener = new ParameterToggleButtonListener(provider, button);
    button->addListener(listener);
    rememberConnection(button, listener, parameter, new ToggleButtonChangeListener(provider, button), true, nullptr);
}

void ControllableComponentConnector::connectButton(tezControllableAPI::Parameter* parameter, juce::Button* button,
                                                   int index)
{
    const ParameterValueProvider provider(parameter, index);
    // A bool type wins over choices. A button that fits neither case is still remembered without
    // listeners, so disconnect can find it.
    if (isBoolParameter(parameter))
    {
        auto* listener = new ParameterButtonListener(provider, button);
        button->addListener(listener);
        rememberConnection(button, listener, parameter, new ButtonChangeListener(provider, button), true, nullptr);
    }
    else if (hasChoices(parameter))
    {
        auto* listener = new ParameterChoiceButtonListener(provider, button);
        button->addListener(listener);
        rememberConnection(button, listener, parameter, new ChoiceButtonChangeListener(provider, button), true,
                           nullptr);
    }
    else
        rememberConnection(button, nullptr, parameter, nullptr, false, nullptr);
}

void ControllableComponentConnector::connectComboBox(tezControllableAPI::Parameter* parameter, juce::ComboBox* comboBox,
                                                     int index)
{
    const ParameterValueProvider provider(parameter, index);
    auto* listener = new ParameterComboBoxListener(provider, comboBox);
    comboBox->addListener(listener);
    rememberConnection(comboBox, listener, parameter, new ComboBoxChangeListener(provider, comboBox), true, nullptr);
}

void ControllableComponentConnector::connectFileChooser(tezControllableAPI::Parameter* parameter,
                                                        FileChooserTextEditor* chooser, int index)
{
    // The entry is stored under the inner editor, so disconnect needs that editor, not the
    // chooser.
    connectTextEditor(parameter, chooser->getTextEditor(), index);
}

void ControllableComponentConnector::connectLabel(tezControllableAPI::Parameter* parameter, juce::Label* label,
                                                  int index)
{
    const ParameterValueProvider provider(parameter, index);
    auto* listener = new ParameterLabelListener(provider, label);
    label->addListener(listener);
    rememberConnection(label, listener, parameter, new LabelChangeListener(provider, label), true, nullptr);
}

void ControllableComponentConnector::disconnectEntry(int index)
{
    auto* component = components[index];
    auto* parameterListener = parameterListeners[index];
    // The parameter listener is unregistered first so no notification reaches it while it is being
    // deleted.
    if (auto* parameter = parameters[index].get(); parameter != nullptr && parameterListener != nullptr)
        parameter->removeChangeListener(parameterListener, false);
    if (auto* widgetListener = guiListeners[index])
    {
        widgetListener->detachFrom(component);
        // detachFrom has already unhooked it from the widget.
        delete widgetListener;
        guiListeners.set(index, nullptr);
    }
    if (auto* mouseListener = mouseListeners[index])
        component->removeMouseListener(mouseListener);
    // Deleted only when it is a separate object; for text editors it was already deleted as the
    // widget listener.
    if (deleteParameterListener[index])
        delete parameterListener;
    parameterListeners.set(index, nullptr);
    deleteParameterListener.set(index, false);
    // The entry keeps its slot, now filled with nulls. set's delete flag destroys the mouse
    // listener, and the caller removes the slot.
    mouseListeners.set(index, nullptr, true);
}

void ControllableComponentConnector::disconnect(juce::Component* component)
{
    const int index = components.indexOf(component);
    // Unknown components are ignored.
    if (index < 0)
        return;
    // After teardown, the same index is removed from all six arrays so they stay aligned.
    disconnectEntry(index);
    components.remove(index);
    guiListeners.remove(index);
    parameters.remove(index);
    parameterListeners.remove(index);
    mouseListeners.remove(index);
    deleteParameterListener.remove(index);
}

void ControllableComponentConnector::disconnectAll()
{
    // Every entry is torn down before any array is cleared, so the indices stay valid during the
    // loop.
    for (int index = 0; index < components.size(); ++index)
        disconnectEntry(index);
    components.clear();
    guiListeners.clear();
    parameters.clear();
    parameterListeners.clear();
    mouseListeners.clear();
    deleteParameterListener.clear();
}

void ControllableComponentConnector::addPluginWorkarounds(juce::Component* component, bool enable)
{
    if (component == nullptr)
        return;
    for (int childIndex = 0; childIndex < component->getNumChildComponents(); ++childIndex)
    {
        auto* child = component->getChildComponent(childIndex);
        // Walks all descendants depth-first. With enable false the walk changes nothing; removal
        // goes through removeAllPluginWorkarounds.
        addPluginWorkarounds(child, enable);
        if (enable)
            if (auto* editor = dynamic_cast<juce::TextEditor*>(child))
                addKeyboardFocusWorkaround(editor);
    }
}

void ControllableComponentConnector::addKeyboardFocusWorkaround(juce::TextEditor* editor)
{
    // Null editors, overlay editors and editors already handled are skipped, so repeated calls add
    // at most one overlay per editor.
    if (editor == nullptr || editor->getName().endsWith(overlaySuffix) || workaroundEditors.contains(editor))
        return;
    // The overlay is owned by overlays and destroyed when that array is cleared.
    auto* overlay = overlays.add(new TextEditorDesktopOverlay(editor->getName() + overlaySuffix, *editor));
    // The overlay's editor is added to the same parent without being made visible. An editor
    // without a parent gets an overlay that is not placed anywhere.
    if (auto* parent = editor->getParentComponent())
        parent->addChildComponent(overlay->getEditor());
    workaroundEditors.add(editor);
}

void ControllableComponentConnector::removeAllPluginWorkarounds()
{
    removeKeyboardFocusWorkarounds();
}

void ControllableComponentConnector::removeKeyboardFocusWorkarounds()
{
    // Clearing overlays destroys them, and clearing workaroundEditors lets the same editors
    // receive overlays again.
    overlays.clear();
    workaroundEditors.clear();
}
}
