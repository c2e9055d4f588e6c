// The framework's own message thread for plug-ins, which is internal to its
// plug-in wrappers: used here, and only here.
#define JUCE_GUI_BASICS_INCLUDE_XHEADERS 1
#include <juce_gui_basics/juce_gui_basics.h>
#include <juce_audio_plugin_client/utility/juce_LinuxMessageThread.h>

#include "lv2/Lv2EventLoop.h"

namespace lv2events
{
    struct PluginMessageThread::Holder
    {
        juce::SharedResourcePointer<juce::MessageThread> thread;
    };

    PluginMessageThread::PluginMessageThread() : holder (std::make_unique<Holder>()) {}
    PluginMessageThread::~PluginMessageThread() = default;

    struct HostDrivenLoop::Holder
    {
        juce::SharedResourcePointer<juce::HostDrivenEventLoop> loop;
    };

    HostDrivenLoop::HostDrivenLoop() : holder (std::make_unique<Holder>()) {}
    HostDrivenLoop::~HostDrivenLoop() = default;

    void HostDrivenLoop::dispatchPending()
    {
        holder->loop->processPendingEvents();
    }
}
