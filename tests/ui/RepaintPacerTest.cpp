// The stand-alone's own repaint pace: windows are painted and the repaint
// tick's tasks run at its rate, while the framework's own timer is slowed
// to a backstop; when the pacer goes, the displays' rates are back.

#include "UiTestHelpers.h"
#include "ui/RepaintPacer.h"
#include "ui/RepaintTickTasks.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <utility>
#include <vector>

namespace
{
    struct PaintCounter : juce::Component
    {
        void paint (juce::Graphics& g) override
        {
            g.fillAll (juce::Colours::darkgrey);
            ++paints;
            lastPaint = juce::Time::getMillisecondCounterHiRes();
        }

        int paints = 0;
        double lastPaint = 0.0;
    };

    std::vector<std::optional<double>> displayRates()
    {
        std::vector<std::optional<double>> rates;
        for (const auto& display : juce::Desktop::getInstance().getDisplays().displays)
            rates.push_back (display.verticalFrequencyHz);
        return rates;
    }
}

TEST (RepaintPacer, PaintsAndTicksAtItsOwnRateWhileTheFrameworksTimerIdles)
{
    if (! uitest::hasDisplay())
        GTEST_SKIP() << "no display";

    const auto ratesBefore = displayRates();
    {
        auto pacer = RepaintPacer::start();
        ASSERT_NE (pacer, nullptr);

        // Opened after the pacer started, as in the application.
        PaintCounter window;
        window.setSize (200, 100);
        uitest::OnScreen screen (window);

        // The framework's own tick, seen through an attachment to it alone.
        int frameworkTicks = 0;
        juce::VBlankAttachment framework (&window, [&frameworkTicks] { ++frameworkTicks; });

        int taskRuns = 0;
        RepaintTickTasks tasks (window);
        tasks.add (50, [&taskRuns] { ++taskRuns; });
        taskRuns = 0;
        frameworkTicks = 0;

        // A repaint asked for shows within two beats of the pacer.
        ASSERT_TRUE (uitest::runMessageLoopUntil ([&window] { return window.paints > 0; }));
        const int paintsBefore = window.paints;
        const auto asked = juce::Time::getMillisecondCounterHiRes();
        window.repaint();
        EXPECT_TRUE (uitest::runMessageLoopUntil ([&] { return window.paints > paintsBefore; }));
        EXPECT_LT (juce::Time::getMillisecondCounterHiRes() - asked, 2000.0 / RepaintPacer::rateHz + 30.0);

        // Over a second: the task at its 50 ms pace, the framework's timer
        // at its backstop rate of a few ticks.
        taskRuns = 0;
        frameworkTicks = 0;
        uitest::runMessageLoop (1000);
        EXPECT_GE (taskRuns, 14);
        EXPECT_LE (taskRuns, 21);
        EXPECT_LE (frameworkTicks, RepaintPacer::frameworkRateHz + 1);
    }
    EXPECT_EQ (displayRates(), ratesBefore);
}

// The pacer rests at its slow pace while nothing moves, even when the tick's
// own tasks repaint (a lamp turning); a repaint asked for between beats
// shows within one brisk beat and brings the brisk pace, as does a request
// from work that follows incoming MIDI; a quarter of a second after the last
// such request it rests again.
TEST (RepaintPacer, BeatsBrisklyOnlyWhileSomethingMovesBetweenBeats)
{
    if (! uitest::hasDisplay())
        GTEST_SKIP() << "no display";

    auto pacer = RepaintPacer::start();
    ASSERT_NE (pacer, nullptr);

    PaintCounter window;
    window.setSize (200, 100);
    uitest::OnScreen screen (window);

    int beats = 0;
    bool repaintEachBeat = false, briskEachBeat = false, repaintJustAfterBeat = false;
    double asked = 0.0;
    RepaintTickTasks tasks (window);
    tasks.add (0, [&]
    {
        ++beats;
        if (repaintEachBeat)
            window.repaint();
        if (briskEachBeat)
            RepaintTickTasks::askForBriskTicks();
        if (std::exchange (repaintJustAfterBeat, false))
            juce::MessageManager::callAsync ([&]
            {
                asked = juce::Time::getMillisecondCounterHiRes();
                window.repaint();
            });
    });

    const auto beatsOverASecond = [&beats]
    {
        beats = 0;
        uitest::runMessageLoop (1000);
        return beats;
    };

    // Opening the window was a change; once it has been painted and the
    // hold has passed, the pacer rests.
    ASSERT_TRUE (uitest::runMessageLoopUntil ([&window] { return window.paints > 0; }));
    uitest::runMessageLoop (RepaintPacer::briskHoldMilliseconds + 150);

    struct Case { const char* what; bool repaintInTask, briskInTask, repaintBetweenBeats; int fewest, most; };
    const Case cases[] = {
        { "nothing moves",                       false, false, false, RepaintPacer::restingRateHz - 8, RepaintPacer::restingRateHz + 3 },
        { "a task repaints every beat",          true,  false, false, RepaintPacer::restingRateHz - 8, RepaintPacer::restingRateHz + 3 },
        { "a task asks for brisk beats",         false, true,  false, RepaintPacer::rateHz - 18,       RepaintPacer::rateHz + 3 },
        { "repaints between beats every 100 ms", false, false, true,  RepaintPacer::rateHz - 18,       RepaintPacer::rateHz + 3 },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        repaintEachBeat = c.repaintInTask;
        briskEachBeat = c.briskInTask;

        struct Repainter : juce::Timer
        {
            explicit Repainter (juce::Component& w) : window (w) {}
            void timerCallback() override { window.repaint(); }
            juce::Component& window;
        } repainter (window);
        if (c.repaintBetweenBeats)
            repainter.startTimer (100);

        const int paintsBefore = window.paints;
        const int counted = beatsOverASecond();
        EXPECT_GE (counted, c.fewest);
        EXPECT_LE (counted, c.most);
        if (c.repaintInTask || c.repaintBetweenBeats)
            EXPECT_GE (window.paints - paintsBefore, 8);

        repainter.stopTimer();
        repaintEachBeat = briskEachBeat = false;
        uitest::runMessageLoop (RepaintPacer::briskHoldMilliseconds + 150);
    }

    // Resting again: a repaint asked for just after a beat shows one brisk
    // beat later, not one resting beat later (the quickest of three tries,
    // so that a busy moment of the machine does not count).
    EXPECT_LE (beatsOverASecond(), RepaintPacer::restingRateHz + 3);
    double quickest = 1.0e9;
    for (int attempt = 0; attempt < 3; ++attempt)
    {
        const int paintsBefore = window.paints;
        repaintJustAfterBeat = true;
        ASSERT_TRUE (uitest::runMessageLoopUntil ([&] { return window.paints > paintsBefore; }));
        quickest = std::min (quickest, window.lastPaint - asked);
        uitest::runMessageLoop (RepaintPacer::briskHoldMilliseconds + 150);
    }
    EXPECT_LT (quickest, 1000.0 / RepaintPacer::rateHz + 15.0);
}
