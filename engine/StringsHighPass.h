#pragma once

#include "engine/SameBits.h"

// The state-variable high-pass at the end of the string chain, in double
// precision.
struct StringsHighPass
{
    double low = 0.0;
    double high = 0.0;
    double band = 0.0;
    double damping = 0.0;
    double frequency = 0.0; // coefficient, about 2*pi*fc/Fs
    double inputGain = 0.0;

    double process(double m)
    {
        low += frequency * band;
        high = inputGain * m - low - damping * band;
        band += frequency * high;
        return high;
    }

    // Whether a step with input m would leave the filter exactly as it is,
    // bit for bit; then every further step with m gives `high` again.
    bool restsUnder(double m) const
    {
        StringsHighPass next = *this;
        next.process(m);
        return sameBits(next.low, low) && sameBits(next.high, high) && sameBits(next.band, band);
    }
};
