#pragma once

#include <atomic>
#include <cstdint>

#include "core/FxParams.h"

// Decides, in every run, which control port values reach the processor.
//
// A port's value is applied when it moves, not while it stays put: a sound
// restored from saved state is not overwritten by ports that still hold
// their defaults (sessions saved before the plug-in had ports restore only
// the state). A value the processor already holds is not set again.
//
// The plug-in's own window sets the processor at once and writes the port
// through the host, which hands the value back to the port a block or more
// later. While the window moves a control, the port may still show values
// the window wrote earlier: those are not applied (they would pull the sound
// back), unless the window has written nothing to that port for
// windowHoldMs, in which case the port is the host's again (a host playing
// automation may keep its own value).
//
// windowWrote runs on the window's thread, valueToApply on the audio thread.
class ControlPortSync
{
public:
    static constexpr uint32_t windowHoldMs = 500;

    ControlPortSync()
    {
        for (int row = 0; row < NumFxParams; ++row)
        {
            lastPort[row] = FxParams[row].defaultValue;
            windowWrite[row].store (noWrite, std::memory_order_relaxed);
        }
    }

    // The window wrote `raw` to the port of `row` at `nowMs` (any
    // millisecond clock shared with valueToApply; it may wrap round).
    void windowWrote (int row, int raw, uint32_t nowMs)
    {
        if ((unsigned) row < (unsigned) NumFxParams && raw >= 0)
            windowWrite[row].store (((uint64_t) nowMs << 32) | (uint32_t) raw, std::memory_order_release);
    }

    // The port of `row` holds `portRaw` (-1 for no value) and the processor
    // `currentRaw`: the raw value to apply now, or -1 for nothing.
    int valueToApply (int row, int portRaw, int currentRaw, uint32_t nowMs)
    {
        if ((unsigned) row >= (unsigned) NumFxParams || portRaw < 0 || portRaw == lastPort[row])
            return -1;

        const uint64_t write = windowWrite[row].load (std::memory_order_acquire);
        if (write != noWrite)
        {
            const auto written = (int) (uint32_t) write;
            const auto writtenAt = (uint32_t) (write >> 32);
            if (portRaw != written && nowMs - writtenAt < windowHoldMs)
                return -1;   // an earlier value of the window's, arriving late
        }

        lastPort[row] = portRaw;
        return portRaw != currentRaw ? portRaw : -1;
    }

private:
    static constexpr uint64_t noWrite = ~(uint64_t) 0;

    int lastPort[NumFxParams];                       // audio thread only
    std::atomic<uint64_t> windowWrite[NumFxParams];  // time << 32 | raw value
};
