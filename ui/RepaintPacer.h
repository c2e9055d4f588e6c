#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <memory>
#include <optional>
#include <vector>

// The stand-alone application's own beat for painting its windows. The
// framework paints from a timer at the display's refresh rate that runs
// whether anything waits to be painted or not, and each of its ticks goes
// through the framework's timer thread: four wake-ups of that thread and one
// of the message thread, 50 to 60 times a second, for a window that mostly
// stands still. Here a timer file descriptor in the message loop wakes only
// the message thread, `rateHz` times a second, to run the repaint-tick tasks
// (RepaintTickTasks) and paint what waits in every window; the framework's
// own timer is slowed to `frameworkRateHz`, a backstop. It only changes the
// framework's pace if the descriptor could be made, and puts the displays'
// rates back when it goes. Make it before the first window opens (a window
// takes its display's rate when it opens, and again when it moves or is
// resized). Message thread.
class RepaintPacer
{
public:
    static constexpr int rateHz = 50;
    static constexpr int frameworkRateHz = 2;

    // Null when the system offers no timer descriptor; the framework then
    // paces the windows alone, as without this class.
    static std::unique_ptr<RepaintPacer> start();
    ~RepaintPacer();

private:
    RepaintPacer() = default;
    void tick();

    int timerHandle = -1;
    std::vector<std::optional<double>> displayRates;   // as the framework had them

    JUCE_DECLARE_NON_COPYABLE (RepaintPacer)
};
