#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <algorithm>
#include <functional>
#include <utility>
#include <vector>

// Periodic work of the message thread run from the window's repaint tick
// instead of timers of its own: every timer of ours added a hand-off through
// the framework's timer thread, two to four more wake-ups a call. The tick is
// the framework's (at the display's refresh rate, on the window the
// component is shown in; while it is on none, nothing runs), or, where the
// application paces its windows itself (RepaintPacer), that pacer's. A task
// runs on the first tick at least its interval after its last run, less
// `slackMilliseconds` so that a tick a little early for a task with the
// tick's own period does not make it wait a whole tick more: never more
// often than asked, late by at most one tick. Message thread.
class RepaintTickTasks
{
public:
    static constexpr int slackMilliseconds = 3;

    explicit RepaintTickTasks (juce::Component& shownIn)
        : attachment (&shownIn, [this] { if (! pacedByApplication()) tick(); })
    {
        everyInstance().push_back (this);
    }

    ~RepaintTickTasks()
    {
        auto& all = everyInstance();
        all.erase (std::remove (all.begin(), all.end(), this), all.end());
    }

    // The task also runs at once, so that what it shows or keeps is current
    // from the start.
    void add (int intervalMilliseconds, std::function<void()> task)
    {
        tasks.push_back ({ intervalMilliseconds, juce::Time::getMillisecondCounter(), std::move (task) });
        tasks.back().run();
    }

    // The application's own repaint pace ticks every instance.
    static void tickEverywhere()
    {
        // A task may make or drop an instance (a window closing): each one
        // is looked up again after every tick.
        auto& all = everyInstance();
        for (size_t i = 0; i < all.size(); ++i)
        {
            auto* ticked = all[i];
            ticked->tick();
            if (i < all.size() && all[i] != ticked)
                i = (size_t) (std::find (all.begin(), all.end(), ticked) - all.begin());
        }
    }

    // While the application paces its windows itself, the tasks run on its
    // beat alone and the framework's ticks leave them be.
    static void setPacedByApplication (bool paced) { pacedByApplication() = paced; }

    // Work that follows something moving between ticks (incoming MIDI) asks
    // for the brisk pace on the next ticks; where the framework paces the
    // windows, its tick is always brisk and this changes nothing.
    static void askForBriskTicks() { briskTicksRequested() = true; }

    // The pacer takes the request (and clears it) once a tick.
    static bool takeBriskTicksRequest() { return std::exchange (briskTicksRequested(), false); }

private:
    struct Task
    {
        int intervalMilliseconds;
        juce::uint32 lastRun;
        std::function<void()> run;
    };

    static bool& pacedByApplication()
    {
        static bool paced = false;
        return paced;
    }

    static bool& briskTicksRequested()
    {
        static bool requested = false;
        return requested;
    }

    static std::vector<RepaintTickTasks*>& everyInstance()
    {
        static std::vector<RepaintTickTasks*> instances;
        return instances;
    }

    void tick()
    {
        const auto now = juce::Time::getMillisecondCounter();
        for (auto& task : tasks)
        {
            if (now - task.lastRun + (juce::uint32) slackMilliseconds < (juce::uint32) task.intervalMilliseconds)
                continue;
            task.lastRun = now;
            task.run();
        }
    }

    std::vector<Task> tasks;
    juce::VBlankAttachment attachment;   // last: it calls tick()

    JUCE_DECLARE_NON_COPYABLE (RepaintTickTasks)
};
