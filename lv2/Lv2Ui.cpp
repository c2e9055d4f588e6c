/*
 * The plug-in's window inside an LV2 host. create checks the host's features and the plug-in
 * instance; the constructor then builds the processor's editor, embeds it in the host's window,
 * reports its size and listens to the processor. Parameter changes made on the message thread are
 * recorded with the plug-in and written to the row's control port, and gestures become touch
 * calls. The host's idle call drives the message loop.
 */
#include "lv2/Lv2Ui.h"

#include <lv2/instance-access/instance-access.h>

#include "lv2/Lv2Features.h"
#include "lv2/Lv2Ports.h"

Lv2Ui* Lv2Ui::create (LV2UI_Write_Function write, LV2UI_Controller controller,
                      LV2UI_Widget* widget, const LV2_Feature* const* features)
{
    auto* plugin = static_cast<Lv2Plugin*> (lv2ports::featureData (features, LV2_INSTANCE_ACCESS_URI));
    auto* parent = lv2ports::featureData (features, LV2_UI__parent);

    // Each instance gets at most one window: while the processor already has an active editor, no
    // second one is made.
    if (plugin == nullptr || parent == nullptr || write == nullptr || widget == nullptr
        || plugin->getProcessor().getActiveEditor() != nullptr)
        return nullptr;

    auto* ui = new Lv2Ui (*plugin, write, controller, parent,
                          static_cast<const LV2UI_Resize*> (lv2ports::featureData (features, LV2_UI__resize)),
                          static_cast<const LV2UI_Touch*> (lv2ports::featureData (features, LV2_UI__touch)));
    *widget = ui->editor->getWindowHandle();
    return ui;
}

Lv2Ui::Lv2Ui (Lv2Plugin& pluginToUse, LV2UI_Write_Function writeFunction, LV2UI_Controller hostController,
              void* parentWindow, const LV2UI_Resize* resize, const LV2UI_Touch* touch)
    : plugin (pluginToUse),
      write (writeFunction),
      controller (hostController),
      touchFeature (touch)
{
    auto& processor = plugin.getProcessor();
    editor.reset (processor.createEditorIfNeeded());

    editor->setOpaque (true);
    editor->addToDesktop (0, parentWindow);
    editor->setVisible (true);

    if (resize != nullptr && resize->ui_resize != nullptr)
        resize->ui_resize (resize->handle, editor->getWidth(), editor->getHeight());

    processor.addListener (this);
}

Lv2Ui::~Lv2Ui()
{
    auto& processor = plugin.getProcessor();
    processor.removeListener (this);
    // The processor is told before the editor is deleted, so it no longer holds it as its active
    // editor and a later window can be created.
    processor.editorBeingDeleted (editor.get());
    editor.reset();
}

int Lv2Ui::idle()
{
    loop.dispatchPending();
    return 0;
}

bool Lv2Ui::changeIsTheWindows()
{
    // Only changes made on the message thread, where the window's controls run, count as the
    // window's and are written back to the host.
    return juce::MessageManager::existsAndIsCurrentThread();
}

void Lv2Ui::audioProcessorParameterChanged (juce::AudioProcessor*, int index, float newValue)
{
    if ((unsigned) index >= (unsigned) NumFxParams || ! changeIsTheWindows())
        return;

    const int raw = rawFromNormalised (FxParams[index].maxValue, newValue);
    if (raw < 0 || raw > FxParams[index].maxValue)
        return;

    // This is recorded before the write, so earlier window values that the port still shows within
    // windowHoldMs are not applied over this one.
    plugin.windowWrotePort (index, raw);
    const float portValue = (float) raw;
    write (controller, lv2ports::portForRow (index), sizeof (float), 0, &portValue);
}

void Lv2Ui::audioProcessorParameterChangeGestureBegin (juce::AudioProcessor*, int index)
{
    touch (index, true);
}

void Lv2Ui::audioProcessorParameterChangeGestureEnd (juce::AudioProcessor*, int index)
{
    touch (index, false);
}

void Lv2Ui::touch (int index, bool grabbed)
{
    if ((unsigned) index < (unsigned) NumFxParams && touchFeature != nullptr && touchFeature->touch != nullptr
        && changeIsTheWindows())
        touchFeature->touch (touchFeature->handle, lv2ports::portForRow (index), grabbed);
}
