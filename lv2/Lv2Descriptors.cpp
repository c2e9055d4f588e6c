// The two entry points an LV2 host looks up in the plug-in's library: the
// plug-in (lv2_descriptor) and its window (lv2ui_descriptor). Nothing else
// of the library is visible to hosts.

#include <lv2/core/lv2.h>
#include <lv2/state/state.h>
#include <lv2/ui/ui.h>

#include <cstring>

#include "lv2/Lv2Plugin.h"
#include "lv2/Lv2Ports.h"
#include "lv2/Lv2Ui.h"

namespace
{
    Lv2Plugin& pluginOf (LV2_Handle instance) { return *static_cast<Lv2Plugin*> (instance); }
    Lv2Ui& uiOf (LV2UI_Handle ui) { return *static_cast<Lv2Ui*> (ui); }

    const LV2_State_Interface stateInterface {
        [] (LV2_Handle instance, LV2_State_Store_Function store, LV2_State_Handle handle, uint32_t,
            const LV2_Feature* const*) { return pluginOf (instance).save (store, handle); },
        [] (LV2_Handle instance, LV2_State_Retrieve_Function retrieve, LV2_State_Handle handle, uint32_t,
            const LV2_Feature* const*) { return pluginOf (instance).restore (retrieve, handle); }
    };

    const LV2_Descriptor pluginDescriptor {
        lv2ports::pluginUri,
        [] (const LV2_Descriptor*, double sampleRate, const char*, const LV2_Feature* const* features) -> LV2_Handle
        { return Lv2Plugin::create (sampleRate, features); },
        [] (LV2_Handle instance, uint32_t port, void* data) { pluginOf (instance).connectPort (port, data); },
        [] (LV2_Handle) {},   // activate: the processor is ready from its creation on
        [] (LV2_Handle instance, uint32_t sampleCount) { pluginOf (instance).run (sampleCount); },
        [] (LV2_Handle) {},   // deactivate
        [] (LV2_Handle instance) { delete &pluginOf (instance); },
        [] (const char* uri) -> const void*
        { return std::strcmp (uri, LV2_STATE__interface) == 0 ? &stateInterface : nullptr; }
    };

    const LV2UI_Idle_Interface idleInterface { [] (LV2UI_Handle ui) { return uiOf (ui).idle(); } };

    const LV2UI_Descriptor uiDescriptor {
        lv2ports::uiUri,
        [] (const LV2UI_Descriptor*, const char*, const char*, LV2UI_Write_Function write,
            LV2UI_Controller controller, LV2UI_Widget* widget, const LV2_Feature* const* features) -> LV2UI_Handle
        { return Lv2Ui::create (write, controller, widget, features); },
        [] (LV2UI_Handle ui) { delete &uiOf (ui); },
        // Values from the host reach the window through the processor, on
        // the window's own poll, never through port events.
        [] (LV2UI_Handle, uint32_t, uint32_t, uint32_t, const void*) {},
        [] (const char* uri) -> const void*
        { return std::strcmp (uri, LV2_UI__idleInterface) == 0 ? &idleInterface : nullptr; }
    };
}

LV2_SYMBOL_EXPORT const LV2_Descriptor* lv2_descriptor (uint32_t index)
{
    return index == 0 ? &pluginDescriptor : nullptr;
}

LV2_SYMBOL_EXPORT const LV2UI_Descriptor* lv2ui_descriptor (uint32_t index)
{
    return index == 0 ? &uiDescriptor : nullptr;
}
