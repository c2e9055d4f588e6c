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
// the message thread to run the repaint-tick tasks (RepaintTickTasks) and
// paint what waits in every window; the framework's own timer is slowed to
// `frameworkRateHz`, a backstop.
//
// The beat has two paces. While something moves on screen (a repaint asked
// for between beats: the mouse, a key, incoming MIDI followed by the panel,
// see RepaintTickTasks::askForBriskTicks) it beats `rateHz` times a second,
// and for `briskHoldMilliseconds` after the last such request. Otherwise it
// rests at `restingRateHz`, which is still the pace of the tasks that look
// at the sound; a request that comes while it rests brings the next beat
// forward to one brisk period after the last. Repaints the tasks ask for
// themselves are painted in the same beat and keep it resting.
//
// It only changes the framework's pace if the descriptor could be made, and
// puts the displays' rates back when it goes. Make it before the first
// window opens (a window takes its display's rate when it opens, and again
// when it moves or is resized). Message thread.
class RepaintPacer
{
public:
    static constexpr int rateHz = 50;
    static constexpr int restingRateHz = 20;
    static constexpr int briskHoldMilliseconds = 250;
    static constexpr int frameworkRateHz = 2;

    // Null when the system offers no timer descriptor; the framework then
    // paces the windows alone, as without this class.
    static std::unique_ptr<RepaintPacer> start();
    ~RepaintPacer();

private:
    class WindowWatch;

    RepaintPacer() = default;
    void tick();
    void watchWindows();
    void repaintAskedFor();
    bool setPace (bool beBrisk, double firstBeatMilliseconds);

    static RepaintPacer*& running();

    int timerHandle = -1;
    std::vector<std::optional<double>> displayRates;   // as the framework had them

    bool brisk = true;
    bool ticking = false;
    double lastBeat = 0.0;      // milliseconds (hi-res counter)
    double lastAsked = 0.0;

    JUCE_DECLARE_NON_COPYABLE (RepaintPacer)
};
