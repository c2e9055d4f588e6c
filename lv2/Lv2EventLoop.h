#pragma once

#include <memory>

// The framework's message loop inside an LV2 host, which knows nothing of
// it. Timers and asynchronous callbacks need a message thread:
//  - while instances live and no window is open, one thread of the
//    framework's, shared by all instances in the process, runs the loop;
//  - while a window is open, that thread stops and the host's UI thread
//    becomes the message thread; the window dispatches pending messages
//    whenever the host gives it time (the UI's idle call).
namespace lv2events
{
    // Held by every plug-in instance.
    class PluginMessageThread
    {
    public:
        PluginMessageThread();
        ~PluginMessageThread();

    private:
        struct Holder;
        std::unique_ptr<Holder> holder;
    };

    // Held by every open window, created on the host's UI thread.
    class HostDrivenLoop
    {
    public:
        HostDrivenLoop();
        ~HostDrivenLoop();

        // Runs every message waiting for the message thread.
        void dispatchPending();

    private:
        struct Holder;
        std::unique_ptr<Holder> holder;
    };
}
