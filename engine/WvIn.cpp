/*
 * Renders one wavetable voice one sample at a time. tickloop maps the caller's phase to a row
 * position, reads the voice's note column around that row with Hermite interpolation, then shapes
 * the result with a band boost and a high-pass that follows the note. Filter settings that depend
 * only on the column, the octave factor and the filters' sample rates are kept in a cache, and
 * updateCache rebuilds them only when one of these changes. Until setWave supplies a table,
 * lastIndex stays 0 and tickloop returns silence.
 */
#include "engine/WvIn.h"

#include <cmath>
#include <cstdint>

WvIn::WvIn()
{
    octaveFactor = 1.0f;
    init();
}

void WvIn::init()
{
    position = 0.0;
    lastOutput = 0.0f;
    note = 0;
    column = 0;
    sampleRate = 44100.0f;
    // Equal temperament from note 0 (8.1758 Hz), accumulated in double.
    double hz = 8.175798915636872;
    for (int n = 0; n < 128; ++n)
    {
        noteFrequency[n] = static_cast<float>(hz);
        // Each step multiplies by one semitone, so note 12 gets about 16.35 Hz and note 69 about
        // 440 Hz.
        hz *= 1.059463094359;
    }
    // An invalid cache makes the next tickloop rebuild the filter settings.
    cache.valid = false;
}

void WvIn::setWave(float (*table)[128], unsigned int rows)
{
    if (table == nullptr)
        return;
    rowCount = rows;
    // An empty table gets lastIndex 0, which makes the voice silent.
    lastIndex = rows > 0 ? rows - 1 : 0;
    reset();
    wave = table;
}

void WvIn::reset()
{
    position = 0.0;
    lastOutput = 0.0f;
}

void WvIn::setSampleRate(float sr)
{
    sampleRate = sr;
    highPass.setSR(sr);
    highPass.setRezo(0.52f);
    bandBoost.setSR(sr);
    bandBoost.setRezo(0.79f);
}

void WvIn::setNote(int n, bool)
{
    note = n;
    // note keeps the raw value, but column is clamped to 0..127 so table reads stay within the 128
    // columns.
    column = n > 127 ? 127 : (n < 0 ? 0 : n);
}

double WvIn::wrapPosition(double phase, unsigned int lastIndex)
{
    const double L = static_cast<double>(lastIndex);
    double p = L * phase;
    if (p > L)
    {
        // Take whole cycles of L rows off until p lies in (0, L]. Below 2^52
        // every p - k*L is exact, so this equals subtracting L one at a time.
        if (p < 4503599627370496.0)
        {
            // Example with L = 255 and phase 2.5: p = 637.5 and p/L truncates to 2, which leaves
            // 127.5. With phase 2, p = 510 drops to 0, and the loop below lifts it back to 255.
            p -= static_cast<double>(static_cast<int64_t>(p / L)) * L;
            while (p > L)
                p -= L;
            while (p <= 0.0)
                p += L;
        }
        else if (std::isfinite(p))
        {
            p = std::fmod(p, L);
            if (p == 0.0)
                p = L;
        }
        else
        {
            p = 0.0;
        }
    }
    // Negative phases (and NaN) read row 0.
    if (!(p >= 0.0))
        p = 0.0;
    return p;
}

void WvIn::updateCache()
{
    const bool octaveDown = (octaveFactor == 0.5f);
    // A 16' voice's filters follow the note an octave below its column.
    const int notePrime = octaveDown ? column - 12 : column;
    // A 16' voice below column 12 gives a negative notePrime. For column 5, -7 % 128 is -7 in C++,
    // and adding 128 makes it 121.
    int index = notePrime % 128;
    if (index < 0)
        index += 128;

    highPass.setHertzFreq(noteFrequency[index] * 0.55f);
    bandBoost.setHertzFreq(4600.0f);

    cache.column = column;
    cache.octaveDown = octaveDown;
    cache.highPassRate = highPass.sampleRate;
    cache.bandBoostRate = bandBoost.sampleRate;
    cache.highPassFrequency = highPass.frequency;
    cache.bandBoostFrequency = bandBoost.frequency;
    // Falls linearly with notePrime: 1.0 at 36, about 1.62 at 0 and about -0.58 at 127.
    cache.bandWeight = static_cast<float>(notePrime - 36) * -2.2000003f / 127.0f + 1.0f;
    // Goes from 1.6 at column 0 down to 0.4 at column 127.
    cache.inputGain = 1.6f - (static_cast<float>(column) / 127.0f) * 1.2f;
    cache.valid = true;
}

float WvIn::tickloop(const double& phase)
{
    const unsigned int L = lastIndex;
    if (L == 0)
        return 0.0f;

    const double p = wrapPosition(phase, L);
    position = p;
    // p can equal L, so i can be the last row; neighbourRows then wraps to row 1.
    const unsigned int i = static_cast<unsigned int>(p);
    const double t = p - static_cast<double>(i);

    const Neighbours rows = neighbourRows(i, L);
    const float ym1 = wave[rows.before][column];
    const float y0 = wave[i][column];
    const float y1 = wave[rows.after][column];
    const float y2 = wave[rows.after2][column];

    // 4-point, third-order Hermite.
    const float m = (y1 - ym1) * 0.5f;
    const float v = y0 - y1;
    const float w = m + v;
    const float a = w + v + (y2 - y0) * 0.5f;
    const float b = w + a;
    lastOutput = static_cast<float>(((static_cast<double>(a) * t - static_cast<double>(b)) * t + static_cast<double>(m)) * t
                                    + static_cast<double>(y0));

    const bool octaveDown = (octaveFactor == 0.5f);
    // Comparing the filters' sample rates means a setSampleRate call also triggers a rebuild.
    if (!cache.valid || column != cache.column || octaveDown != cache.octaveDown
        || highPass.sampleRate != cache.highPassRate || bandBoost.sampleRate != cache.bandBoostRate)
        updateCache();
    highPass.frequency = cache.highPassFrequency;
    bandBoost.frequency = cache.bandBoostFrequency;

    bandBoost.ticklow(lastOutput);
    const float beta = bandBoost.pickBPfromLow();
    lastOutput = lastOutput + cache.bandWeight * beta;

    // The band component is added before the high-pass, and the gain is applied to its input.
    return highPass.tickhigh(cache.inputGain * lastOutput);
}
