// The LV2 plug-in's window in a host of the test's own, on a display: the
// host gives it a parent window, the plug-in instance, a write function and
// touch notifications, runs the plug-in on an audio thread and lets the
// window run on its idle calls, as jalv or Ardour do. The mouse (xdotool)
// clicks a switch and drags a fader; the host must see each as a touch,
// the written values and a release, on that control's port alone; values
// the host sets on its ports must never come back as writes.

#include "Lv2TestHost.h"

#include <lv2/instance-access/instance-access.h>
#include <lv2/ui/ui.h>

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <mutex>
#include <thread>

// Last: its macros clash with the framework's headers.
#include <X11/Xlib.h>

using lv2test::Host;

namespace
{
    // Hosts' toolkits install an X error handler; without one, the
    // framework's harmless errors (no window manager here) end the process.
    int ignoreXError (Display*, XErrorEvent*) { return 0; }

    // What the host hears from the window, in order: "touch 22", "22=63",
    // "release 22".
    struct WindowLog
    {
        void add (std::string event)
        {
            const std::lock_guard<std::mutex> lock (mutex);
            events.push_back (std::move (event));
        }

        std::vector<std::string> take()
        {
            const std::lock_guard<std::mutex> lock (mutex);
            return std::exchange (events, {});
        }

        std::mutex mutex;
        std::vector<std::string> events;
    };

    // The host: its ports are set on the audio thread, from the window's
    // writes (queued) and from the test (as automation would).
    struct WindowHost
    {
        WindowHost()
        {
            using UiFunction = const LV2UI_Descriptor* (*) (uint32_t);
            auto* entry = (UiFunction) dlsym (lv2test::library(), "lv2ui_descriptor");
            descriptor = entry != nullptr ? entry (0) : nullptr;
            XSetErrorHandler (ignoreXError);
            display = XOpenDisplay (nullptr);
            if (descriptor == nullptr || display == nullptr || ! plugin.ready())
                return;

            parent = XCreateSimpleWindow (display, DefaultRootWindow (display), 0, 0, 1340, 700, 0, 0, 0);
            XMapRaised (display, parent);
            XSync (display, False);

            const LV2_Feature instanceAccess { LV2_INSTANCE_ACCESS_URI, plugin.handle() };
            const LV2_Feature parentFeature { LV2_UI__parent, (void*) parent };
            const LV2_Feature touchFeature { LV2_UI__touch, &touch };
            const LV2_Feature idleFeature { LV2_UI__idleInterface, nullptr };
            const LV2_Feature mapFeature { LV2_URID__map, &plugin.urids.feature };
            const LV2_Feature* features[] = { &instanceAccess, &parentFeature, &touchFeature, &idleFeature, &mapFeature, nullptr };

            audio = std::thread ([this]
            {
                while (playing)
                {
                    {
                        const std::lock_guard<std::mutex> lock (portsLock);
                        for (const auto& [row, value] : pendingWrites)
                            plugin.control (FxParams[row].id) = value;
                        pendingWrites.clear();
                    }
                    plugin.run (256);
                    std::this_thread::sleep_for (std::chrono::milliseconds (5));
                }
            });

            LV2UI_Widget widget = nullptr;
            ui = descriptor->instantiate (descriptor, lv2ports::pluginUri, "", write, this, &widget, features);
            idle = ui != nullptr ? static_cast<const LV2UI_Idle_Interface*> (descriptor->extension_data (LV2_UI__idleInterface))
                                 : nullptr;
            widgetGiven = widget != nullptr;
        }

        ~WindowHost()
        {
            if (ui != nullptr)
                descriptor->cleanup (ui);
            playing = false;
            if (audio.joinable())
                audio.join();
            if (display != nullptr)
            {
                if (parent != 0)
                    XDestroyWindow (display, parent);
                XCloseDisplay (display);
            }
        }

        bool ready() const { return ui != nullptr && idle != nullptr && widgetGiven; }

        // Gives the window time, as a host's idle timer does.
        void idleFor (int milliseconds)
        {
            const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds (milliseconds);
            while (std::chrono::steady_clock::now() < end)
            {
                idle->idle (ui);
                std::this_thread::sleep_for (std::chrono::milliseconds (5));
            }
        }

        // Runs xdotool with these arguments while the window keeps running.
        bool mouse (const std::string& arguments)
        {
            std::atomic<bool> done { false };
            int status = -1;
            std::thread driver ([&] { status = std::system (("xdotool " + arguments).c_str()); done = true; });
            while (! done)
                idleFor (10);
            driver.join();
            idleFor (300);
            return status == 0;
        }

        // The host moves a port itself (automation).
        void hostSets (const char* id, float value)
        {
            const std::lock_guard<std::mutex> lock (portsLock);
            pendingWrites.push_back ({ Host::row (id), value });
        }

        static void write (LV2UI_Controller controller, uint32_t port, uint32_t size, uint32_t protocol, const void* buffer)
        {
            auto& self = *static_cast<WindowHost*> (controller);
            const int row = lv2ports::rowForPort (port);
            if (row < 0 || size != sizeof (float) || protocol != 0)
            {
                self.log.add ("bad write to port " + std::to_string (port));
                return;
            }
            const float value = *static_cast<const float*> (buffer);
            self.log.add (std::to_string (port) + "=" + std::to_string ((int) value));
            const std::lock_guard<std::mutex> lock (self.portsLock);
            self.pendingWrites.push_back ({ row, value });
        }

        Host plugin;
        WindowLog log;
        const LV2UI_Descriptor* descriptor = nullptr;
        LV2UI_Handle ui = nullptr;
        const LV2UI_Idle_Interface* idle = nullptr;
        bool widgetGiven = false;
        Display* display = nullptr;
        Window parent = 0;
        LV2UI_Touch touch { this, [] (LV2UI_Feature_Handle self, uint32_t port, bool grabbed)
                            { static_cast<WindowHost*> (self)->log.add ((grabbed ? "touch " : "release ") + std::to_string (port)); } };
        std::mutex portsLock;
        std::vector<std::pair<int, float>> pendingWrites;
        std::atomic<bool> playing { true };
        std::thread audio;
    };

    // Exactly: a touch of the port, at least one write to it, its release.
    testing::AssertionResult isOneGesture (const std::vector<std::string>& events, uint32_t port)
    {
        const auto id = std::to_string (port);
        bool shaped = events.size() >= 3 && events.front() == "touch " + id && events.back() == "release " + id;
        for (size_t i = 1; shaped && i + 1 < events.size(); ++i)
            shaped = events[i].rfind (id + "=", 0) == 0;
        if (shaped)
            return testing::AssertionSuccess();
        std::string all;
        for (const auto& e : events)
            all += "[" + e + "] ";
        return testing::AssertionFailure() << "the host heard " << all;
    }

    // HOME points at a fresh folder while it lives; the folder goes with it.
    struct TemporaryHome
    {
        TemporaryHome()
        {
            if (mkdtemp (folder) != nullptr)
                setenv ("HOME", folder, 1);
            else
                folder[0] = 0;
        }
        ~TemporaryHome()
        {
            if (made())
                std::filesystem::remove_all (folder);
        }
        bool made() const { return folder[0] != 0; }

        char folder[32] = "/tmp/vorsan-lv2-window-XXXXXX";
    };

    int lastWritten (const std::vector<std::string>& events)
    {
        for (auto e = events.rbegin(); e != events.rend(); ++e)
            if (const auto at = e->find ('='); at != std::string::npos)
                return std::stoi (e->substr (at + 1));
        return -1;
    }
}

TEST (Lv2Window, ClicksAndDragsReachTheHostsPortsAndItsValuesNeverComeBack)
{
    // A home of its own: a first start, with the licence over the panel.
    const TemporaryHome home;
    ASSERT_TRUE (home.made());

    WindowHost host;
    ASSERT_TRUE (host.plugin.ready());
    ASSERT_NE (host.display, nullptr) << "no display (run under xvfb-run)";
    ASSERT_TRUE (host.ready()) << "the window did not open";
    host.idleFor (1500);
    ASSERT_TRUE (host.mouse ("mousemove 1260 680 click 1"));   // CLOSE under the licence
    host.idleFor (500);
    EXPECT_TRUE (host.log.take().empty()) << "closing the licence wrote to a port";

    // The brass switch: off to on.
    ASSERT_TRUE (host.mouse ("mousemove 314 266 click 1"));
    auto events = host.log.take();
    EXPECT_TRUE (isOneGesture (events, lv2ports::portForRow (4)));
    EXPECT_EQ (lastWritten (events), 1);

    // The master fader, from the top, by half its travel.
    ASSERT_TRUE (host.mouse ("mousemove 1233 250 mousedown 1 sleep 0.1 mousemove 1233 262 sleep 0.1 "
                             "mousemove 1233 274 sleep 0.1 mousemove 1233 283 sleep 0.1 mouseup 1"));
    events = host.log.take();
    std::string heard;
    for (const auto& e : events)
        heard += "[" + e + "] ";
    std::printf ("the drag of the master fader: %s\n", heard.c_str());
    EXPECT_TRUE (isOneGesture (events, lv2ports::portForRow (19)));
    EXPECT_GE (events.size(), 4u) << "a drag of several steps wrote once";
    const int master = lastWritten (events);
    EXPECT_NEAR (master, 63, 2);

    // What the host's ports now hold is the sound, on both sides.
    host.idleFor (700);   // past the window's hold on the ports it wrote
    auto sound = host.plugin.sound();
    EXPECT_EQ (sound["brs_tog"], 1);
    EXPECT_EQ (sound["com_mst"], master);

    // The host moves the ports itself: the sound follows, the window shows
    // it on its poll and writes nothing back.
    host.hostSets ("com_mst", 30.0f);
    host.hostSets ("brs_tog", 0.0f);
    host.hostSets ("mod_dep", 100.0f);
    host.idleFor (600);
    EXPECT_TRUE (host.log.take().empty()) << "the window wrote the host's own values back";
    sound = host.plugin.sound();
    EXPECT_EQ (sound["com_mst"], 30);
    EXPECT_EQ (sound["brs_tog"], 0);
    EXPECT_EQ (sound["mod_dep"], 100);
}
