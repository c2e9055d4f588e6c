#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>
#include <utility>
#include <vector>

// Periodic work of the message thread run from the framework's repaint tick
// instead of timers of its own. The framework calls every window at its
// display's refresh rate whether anything waits to be painted or not (50 Hz
// on a display that gives no rate); every timer of ours added a hand-off
// through the framework's timer thread on top, two to four more wake-ups a
// call. A task runs on the first tick at least its interval after its last
// run: never more often than asked, late by at most one tick. The tick
// follows the component onto whatever window it is shown in; while it is on
// none, nothing runs. Message thread.
class RepaintTickTasks
{
public:
    explicit RepaintTickTasks (juce::Component& shownIn)
        : attachment (&shownIn, [this] { tick(); })
    {
    }

    // The task also runs at once, so that what it shows or keeps is current
    // from the start.
    void add (int intervalMilliseconds, std::function<void()> task)
    {
        tasks.push_back ({ intervalMilliseconds, juce::Time::getMillisecondCounter(), std::move (task) });
        tasks.back().run();
    }

private:
    struct Task
    {
        int intervalMilliseconds;
        juce::uint32 lastRun;
        std::function<void()> run;
    };

    void tick()
    {
        const auto now = juce::Time::getMillisecondCounter();
        for (auto& task : tasks)
        {
            if (now - task.lastRun < (juce::uint32) task.intervalMilliseconds)
                continue;
            task.lastRun = now;
            task.run();
        }
    }

    std::vector<Task> tasks;
    juce::VBlankAttachment attachment;   // last: it calls tick()

    JUCE_DECLARE_NON_COPYABLE (RepaintTickTasks)
};
