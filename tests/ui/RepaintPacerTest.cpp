// The stand-alone's own repaint pace: windows are painted and the repaint
// tick's tasks run at its rate, while the framework's own timer is slowed
// to a backstop; when the pacer goes, the displays' rates are back.

#include "UiTestHelpers.h"
#include "ui/RepaintPacer.h"
#include "ui/RepaintTickTasks.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

namespace
{
    struct PaintCounter : juce::Component
    {
        void paint (juce::Graphics& g) override
        {
            g.fillAll (juce::Colours::darkgrey);
            ++paints;
        }

        int paints = 0;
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
