// Which port values reach the processor: moved ports only, not the values
// the plug-in's own window wrote a moment ago and the host hands back late,
// and the host's value again once the window has let go.

#include "lv2/ControlPortSync.h"

#include <gtest/gtest.h>

namespace
{
    constexpr int master = 19;   // com_mst, default 127

    struct Step
    {
        const char* what;
        int windowWrites;     // -1: the window writes nothing
        uint32_t at;          // milliseconds
        int port;             // the port's raw value
        int current;          // the processor's
        int applied;          // expected: the value applied, -1 none
    };

    void play (ControlPortSync& sync, std::initializer_list<Step> steps)
    {
        for (const auto& s : steps)
        {
            if (s.windowWrites >= 0)
                sync.windowWrote (master, s.windowWrites, s.at);
            EXPECT_EQ (sync.valueToApply (master, s.port, s.current, s.at), s.applied) << s.what;
        }
    }
}

TEST (ControlPortSync, OnlyAMovedPortIsApplied)
{
    ControlPortSync sync;
    play (sync, {
        { "the default, as it started",          -1, 0,   127, 127, -1 },
        { "the default, with another sound",     -1, 10,  127, 40,  -1 },   // a restored state stays
        { "moved",                               -1, 20,  100, 40,  100 },
        { "held there",                          -1, 30,  100, 100, -1 },
        { "moved to what the processor has",     -1, 40,  55,  55,  -1 },
        { "and held while the sound moves",      -1, 50,  55,  70,  -1 },
        { "no value",                            -1, 60,  -1,  70,  -1 },
        { "moved again",                         -1, 70,  0,   70,  0 },
    });
    // Other rows have their own memory; out-of-catalogue rows none.
    EXPECT_EQ (sync.valueToApply (4, 1, 0, 80), 1);
    EXPECT_EQ (sync.valueToApply (-1, 5, 0, 80), -1);
    EXPECT_EQ (sync.valueToApply (NumFxParams, 5, 0, 80), -1);
}

TEST (ControlPortSync, ValuesTheWindowWroteComeBackWithoutPullingTheSoundBack)
{
    ControlPortSync sync;
    play (sync, {
        // A drag: the processor already has each value when the port
        // shows an earlier one.
        { "first value of the drag",   120, 1000, 127, 120, -1 },
        { "second, first comes back",  110, 1010, 120, 110, -1 },
        { "third, second comes back",  100, 1020, 110, 100, -1 },
        { "the last one arrives",      -1,  1030, 100, 100, -1 },
        { "and stays",                 -1,  1040, 100, 100, -1 },
        // The host moves it later: applied.
        { "host automation",           -1,  2000, 80,  100, 80 },
    });
}

TEST (ControlPortSync, AHostThatKeepsItsOwnValueGetsItBackOnceTheWindowLetsGo)
{
    ControlPortSync sync;
    const auto hold = ControlPortSync::windowHoldMs;
    play (sync, {
        { "the window writes 60",          60, 5000,            127, 60, -1 },
        { "the host plays 90 meanwhile",   -1, 5010,            90,  60, -1 },
        { "still within the window's hold", -1, 5000 + hold - 1, 90,  60, -1 },
        { "after it, the host's value",    -1, 5000 + hold,     90,  60, 90 },
    });
}

TEST (ControlPortSync, TheMillisecondClockMayWrapRound)
{
    ControlPortSync sync;
    play (sync, {
        { "written just before the wrap", 30, 0xFFFFFFF0u, 127, 30, -1 },
        { "an earlier value, after it",   -1, 0x00000010u, 64,  30, -1 },   // 32 ms later
        { "the host, long after",         -1, 0x00001000u, 64,  30, 64 },
    });
}
