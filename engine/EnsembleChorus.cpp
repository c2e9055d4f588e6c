/*
 * Runs the string ensemble one sample at a time: `tick` is `modulate`, then `readLine` for each
 * line, then `finishTick`, which writes the lines and DC-blocks their sum. `process` gives the
 * same result but skips `readLine` while `linesAtRest` holds. It also reuses one precomputed
 * input-filter output when the whole block is a single value that the filter rests under.
 * `prepare` must come first: it clears the lines, sets the rates and phase delays, then warms
 * everything up.
 */
#include "engine/EnsembleChorus.h"

#include <cmath>

#include "engine/SameBits.h"

namespace
{
// `lineLength` is a power of two, so `& lineMask` wraps every index, negative ones too: -1 & 4095
// = 4095.
constexpr int lineMask = EnsembleChorus::lineLength - 1;

// Stored filter memories this close to zero are flushed so the feedback
// paths never run on denormals.
inline float flushTiny(float v)
{
    return (v >= -1.1754944e-34f && v <= 1.1754944e-34f) ? 0.0f : v;
}

}   // namespace

EnsembleChorus::EnsembleChorus() = default;

void EnsembleChorus::prepare(float Fs)
{
    sampleRate = Fs;
    for (DelayLine& line : lines)
        for (float& sample : line.buffer)
            sample = 0.0f;
    outY1 = 0.0f;
    outX1 = 0.0f;

    inputFilter.SetSampleRate(Fs);
    inputFilter.Set(inputCutoff, 0.1f);

    // 251.32742 is 2π·40. At 44100 Hz this gives 1 − 0.0056990 = 0.994301. Below 32 kHz the
    // coefficient stays at the value the formula gives at 32000 Hz (1 − 0.007854).
    dcCoefficient = 1.0f - 251.32742f / Fs;   // pole of a 40 Hz DC blocker
    if (Fs < 32000.0f)
        dcCoefficient = 0.992146f;
    for (LineStage& stage : lineStages)
        stage = LineStage{};

    smallWriteRun = 0;

    fastLfoDelay.clear();
    slowLfoDelay.clear();

    fastLfo.setSampleRate(Fs);
    slowLfo.setSampleRate(Fs);
    fastLfo.setHz(fastHz);
    slowLfo.setHz(slowHz);

    // A third of each oscillator's period (120 and 122 degrees).
    fastPhaseDelay = static_cast<int>((Fs * 120.0f) / (fastHz * 360.0f) + 0.5f);
    slowPhaseDelay = static_cast<int>((Fs * 122.0f) / (slowHz * 360.0f) + 0.5f);

    // Each `prepare` sets these, whatever the fields held before.
    slowDepth = 0.34f;
    fastDepth = 0.12f;
    delayScale = 1.21f;

    // The warm-up writes silence into the lines and fills the oscillator histories that the
    // phase-offset reads depend on.
    for (int i = 0; i < warmUpSamples; ++i)
        tick(0.0f);
}

float EnsembleChorus::tick(float x)
{
    float modulation[lineCount];
    modulate(modulation);
    float lineValue[lineCount];
    for (int i = 0; i < lineCount; ++i)
        lineValue[i] = readLine(i, modulation[i]);
    return finishTick(inputFilter.Run(x), modulation, lineValue);
}

void EnsembleChorus::process(float* samples, int n)
{
    float restingFiltered = 0.0f;
    // Decided once per block, and only when every sample has the same bits. Then each filter step
    // leaves the memories unchanged and gives the same `restingFiltered`.
    const bool inputRests = n > 0 && allSameBits(samples, n) && inputFilterRestsUnder(samples[0], restingFiltered);
    for (int i = 0; i < n; ++i)
    {
        // Checked per sample, because a loud enough input ends rest by resetting `smallWriteRun`
        // in `finishTick`.
        if (!linesAtRest())
        {
            samples[i] = tick(samples[i]);
            continue;
        }
        float modulation[lineCount];
        modulate(modulation);
        const float xf = inputRests ? restingFiltered : inputFilter.Run(samples[i]);
        // At rest `readLine` would give +0 for each line and leave its stage memories as they are,
        // so zeros stand in for it.
        const float silentLines[lineCount] = {};
        samples[i] = finishTick(xf, modulation, silentLines);
    }
}

bool EnsembleChorus::inputFilterRestsUnder(float x, float& filtered) const
{
    CFilterButterworth24db next = inputFilter;
    filtered = next.Run(x);
    return sameBits(next.history1, inputFilter.history1) && sameBits(next.history2, inputFilter.history2)
           && sameBits(next.history3, inputFilter.history3) && sameBits(next.history4, inputFilter.history4);
}

bool EnsembleChorus::linesAtRest() const
{
    // Fewer than `lineLength` tiny writes in a row means some sample in a line may still be large.
    if (smallWriteRun < lineLength)
        return false;
    // With s = saturate(0) read, y = (s - x1) + dcCoefficient * y1 is +0 and
    // flushTiny keeps both memories as they are.
    for (const LineStage& stage : lineStages)
        if (!sameBits(stage.x1, restingSaturation) || !sameBits(stage.y1, 0.0f))
            return false;
    return true;
}

inline void EnsembleChorus::modulate(float (&modulation)[lineCount])
{
    const float ys = slowDepth * slowLfo.nextSmoothedSquare();
    const float yf = fastDepth * fastLfo.nextSmoothedSquare();

    // The oscillators' outputs of a third of a period ago (slow first).
    const float ysD = slowLfoDelay.writeAndRead(ys, slowPhaseDelay);
    const float yfD = fastLfoDelay.writeAndRead(yf, fastPhaseDelay);

    modulation[0] = ys + yf;
    modulation[1] = yfD + ysD;
    modulation[2] = -(ys + yfD);
}

inline float EnsembleChorus::readLine(int i, float modulation)
{
    const float base = ((delayScale * 0.8f) * 0.001f) * sampleRate;
    const float range = ((delayScale * 5.12f) * 0.001f) * sampleRate - base;
    // At 44100 Hz with `delayScale` 1.21, modulation −1 reads 42.69 samples back and +1 reads
    // 273.2.
    const float d = base + (modulation + 1.0f) * 0.5f * range;
    int n = 1;
    float t = 0.0f;
    // A delay below one sample, or NaN, reads whole sample 1 with t = 0.
    if (!(d < 1.0f))
    {
        n = static_cast<int>(d);
        t = d - static_cast<float>(n);
    }

    const DelayLine& line = lines[i];
    int p = line.writeIndex - n;
    if (p < 0)
        p += lineLength;
    const float a = line.buffer[p & lineMask];
    const float b = line.buffer[(p - 1) & lineMask];
    const float c = line.buffer[(p + 1) & lineMask];
    const float e = line.buffer[(p - 2) & lineMask];

    const float s = saturate(interpolate(a, b, c, e, t));

    LineStage& stage = lineStages[i];
    // One-pole DC blocker: y = s − x[n−1] + R·y[n−1].
    const float y = (s - stage.x1) + dcCoefficient * stage.y1;
    stage.y1 = flushTiny(y);
    stage.x1 = flushTiny(s);
    return y;
}

inline float EnsembleChorus::finishTick(float xf, const float (&modulation)[lineCount], const float (&lineValue)[lineCount])
{
    float out[lineCount];
    for (int i = 0; i < lineCount; ++i)
        out[i] = (1.0f - ampModDepth * modulation[i]) * lineValue[i];

    const float h = 0.5f * xf;
    bool smallWrites = true;
    for (int i = 0; i < lineCount; ++i)
    {
        DelayLine& line = lines[i];
        // Half the filtered input plus a tenth of the line's gained output, which is the feedback
        // path.
        const float w = h + feedback * out[i];
        line.buffer[line.writeIndex] = w;
        line.writeIndex = (line.writeIndex + 1) & lineMask;
        smallWrites = smallWrites && std::fabs(w) <= restingSampleBound;
    }
    // The run stops growing at `lineLength`, so it cannot overflow; any larger write restarts it
    // at 0.
    smallWriteRun = smallWrites ? (smallWriteRun < lineLength ? smallWriteRun + 1 : lineLength) : 0;

    const float sum = (out[0] + out[1]) + out[2];
    const float z = (sum - outX1) + dcCoefficient * outY1;
    outY1 = flushTiny(z);
    outX1 = flushTiny(sum);
    return 1.1f * z;
}
