/*
 * Runs each string sample through seven fixed body peaking bands, the high, middle and low
 * adjustable bands and a high-pass, all of them Biquads. design must run first: it sets the rate
 * that setBandGain reuses when it redesigns a band. process checks which stages, from the start of
 * the chain, a constant block leaves at rest, and runs only the stages after them on their steady
 * output.
 */
#include "engine/StringsEqualiser.h"

#include <cmath>

namespace
{
// Amplitudes A = 10^(gain/40) of the fixed body curve:
// +3.5, +4.5, +0.5, +0.5, -4.5, -5.5, -5.5 dB, each one octave wide.
constexpr double bodyAmplitude[StringsEqualiser::numBodyBands] = {
    1.2232071190499316, 1.2956866975170194, 1.0292005271944282, 1.0292005271944282,
    0.7717915155850124, 0.7286181745132277, 0.7286181745132277,
};
constexpr double bodyBandwidth = 1.0;
constexpr double highPassFrequency = 57.0;
constexpr double highPassBandwidth = 2.0;
} // namespace

void StringsEqualiser::design(double Fs)
{
    sampleRate = Fs;
    for (int i = 0; i < numBands; ++i)
    {
        eqBand[i].designPeaking(Fs, eqFrequency[i], eqBandwidth[i], 1.0);
        eqBand[i].clearHistory();
    }
    highPass.designHighPass(Fs, highPassFrequency, highPassBandwidth);
    highPass.clearHistory();
    for (int i = 0; i < numBodyBands; ++i)
    {
        bodyBand[i].designPeaking(Fs, bodyFrequency[i], bodyBandwidth, bodyAmplitude[i]);
        bodyBand[i].clearHistory();
    }
}

void StringsEqualiser::setBandGain(int band, int raw)
{
    if (band < 0 || band >= numBands || raw < 0 || raw > 127)
        return;
    const double range = eqRange[band];
    // Maps 0..127 linearly onto -range..+range dB: with range 12, raw 0 gives -12, raw 127 gives
    // +12 and raw 64 gives about +0.09 dB.
    const double gainDb = raw / 127.0 * 2.0 * range - range;
    // The same amplitude form as the body table: +12 dB gives A of about 1.995.
    const double A = std::pow(10.0, gainDb / 40.0);
    eqBand[band].designPeaking(sampleRate, eqFrequency[band], eqBandwidth[band], A);
}

float StringsEqualiser::processStrings(float s)
{
    for (Biquad& body : bodyBand)
        s = body.process(s);
    s = eqBand[highBand].process(s);
    s = eqBand[middleBand].process(s);
    s = eqBand[lowBand].process(s);
    return highPass.process(s);
}

void StringsEqualiser::process(float* samples, int n)
{
    if (n <= 0)
        return;
    float rest = 0.0f;
    // Only a block of one repeated bit pattern can leave stages at rest; any other block gives 0,
    // and every stage runs.
    const int resting = allSameBits(samples, n) ? stagesRestingUnder(samples[0], rest) : 0;
    if (resting == 0)
    {
        for (int i = 0; i < n; ++i)
            samples[i] = processStrings(samples[i]);
        return;
    }
    // The resting stages give `rest` at every sample; the others run on it.
    Biquad* running[numStages];
    int count = 0;
    for (int j = resting; j < numStages; ++j)
        running[count++] = &stage(j);
    for (int i = 0; i < n; ++i)
    {
        float s = rest;
        for (int j = 0; j < count; ++j)
            s = running[j]->process(s);
        samples[i] = s;
    }
}

int StringsEqualiser::stagesRestingUnder(float x, float& restingOutput) const
{
    int resting = 0;
    while (resting < numStages && stage(resting).restsUnder(x))
    {
        // A resting stage gives its last output y1 at every sample, so y1 becomes the constant
        // input the next stage is tested with.
        x = stage(resting).y1;
        ++resting;
    }
    restingOutput = x;
    return resting;
}

Biquad& StringsEqualiser::stage(int i)
{
    return const_cast<Biquad&>(static_cast<const StringsEqualiser&>(*this).stage(i));
}

const Biquad& StringsEqualiser::stage(int i) const
{
    if (i < numBodyBands)
        return bodyBand[i];
    // With seven body bands, index 7 is the high band, 8 the middle band, 9 the low band, and 10
    // (the last of numStages) the high-pass.
    switch (i - numBodyBands)
    {
    case 0: return eqBand[highBand];
    case 1: return eqBand[middleBand];
    case 2: return eqBand[lowBand];
    default: return highPass;
    }
}

void StringsEqualiser::clear()
{
    for (Biquad& band : eqBand)
        band.clearHistory();
    highPass.clearHistory();
}
