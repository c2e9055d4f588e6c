#include "engine/VoiceBatch.h"

#include <cstdint>
#include <cstring>
#include <initializer_list>

#include "engine/Filter.h"
#include "engine/SameBits.h"

// On x86-64 the loops over many voices are also built for AVX2 (eight
// floats or four doubles a vector instead of four or two), and the version
// the processor can run is picked when the program starts. Every lane does
// the same operations in the same order either way: the samples are the
// same. Not in sanitized builds: ThreadSanitizer's instrumentation breaks
// the code that picks the version, which runs before the sanitizer starts.
#if defined(__x86_64__) && defined(__GNUC__) && !defined(__clang__) && !defined(__SANITIZE_THREAD__) \
    && !defined(__SANITIZE_ADDRESS__)
#define VORSAN_WIDE_VECTORS __attribute__((target_clones("avx2", "default")))
#else
#define VORSAN_WIDE_VECTORS
#endif

VoiceBatch::VoiceConstants VoiceBatch::constantsOf(const WvIn& voice)
{
    // A voice an octave below its key tunes its filters to that octave.
    const int notePrime = (voice.octaveFactor == 0.5f) ? voice.column - 12 : voice.column;
    int index = notePrime % 128;
    if (index < 0)
        index += 128;

    Filter highPass = voice.highPass;
    highPass.setHertzFreq(voice.noteFrequency[index] * 0.55f);
    Filter bandBoost = voice.bandBoost;
    bandBoost.setHertzFreq(4600.0f);

    VoiceConstants c;
    c.highPassFrequency = highPass.frequency;
    c.highPassDamping = highPass.damping;
    c.bandBoostFrequency = bandBoost.frequency;
    c.bandBoostDamping = bandBoost.damping;
    c.bandWeight = static_cast<float>(notePrime - 36) * -2.2000003f / 127.0f + 1.0f;
    c.inputGain = 1.6f - (static_cast<float>(voice.column) / 127.0f) * 1.2f;
    return c;
}

void VoiceBatch::layOutCycle(const float (*table)[128], int column, unsigned int lastIndex, float* cycle)
{
    cycle[-1] = table[lastIndex][column];
    for (unsigned int row = 0; row <= lastIndex; ++row)
        cycle[row] = table[row][column];
    // The rows that follow row L when the reading wraps (see WvIn::neighbourRows).
    cycle[lastIndex + 1] = table[WvIn::neighbourRows(lastIndex, lastIndex).after][column];
    cycle[lastIndex + 2] = table[WvIn::neighbourRows(lastIndex, lastIndex).after2][column];
}

void VoiceBatch::load(int j, WvIn& voice, const VoiceConstants& constants, const float* cycle)
{
    voices[j] = &voice;
    cycles[j] = cycle;
    bandFrequency[j] = constants.bandBoostFrequency;
    bandDamping[j] = constants.bandBoostDamping;
    bandMemory[j] = voice.bandBoost.band;
    bandLow[j] = voice.bandBoost.low;
    bandWeight[j] = constants.bandWeight;
    highFrequency[j] = constants.highPassFrequency;
    highDamping[j] = constants.highPassDamping;
    highMemory[j] = voice.highPass.band;
    highLow[j] = voice.highPass.low;
    inputGain[j] = constants.inputGain;
    // The coefficients stay as long as the slot holds the voice.
    voice.bandBoost.frequency = constants.bandBoostFrequency;
    voice.highPass.frequency = constants.highPassFrequency;
}

bool VoiceBatch::share(int j, WvIn& voice, const VoiceConstants& constants, const float* cycle)
{
    if (j < 0 || j >= count || twins[j] != nullptr || voices[j] == &voice)
        return false;
    const WvIn& first = *voices[j];
    const bool sameReading = voice.lastIndex == first.lastIndex && cycle == cycles[j]
                             && (cycle != nullptr || (voice.wave == first.wave && voice.column == first.column));
    const bool sameConstants = sameBits(constants.bandBoostFrequency, bandFrequency[j])
                               && sameBits(constants.bandBoostDamping, bandDamping[j])
                               && sameBits(constants.bandWeight, bandWeight[j])
                               && sameBits(constants.highPassFrequency, highFrequency[j])
                               && sameBits(constants.highPassDamping, highDamping[j])
                               && sameBits(constants.inputGain, inputGain[j]);
    const bool sameMemories = sameBits(voice.bandBoost.band, bandMemory[j]) && sameBits(voice.bandBoost.low, bandLow[j])
                              && sameBits(voice.highPass.band, highMemory[j]) && sameBits(voice.highPass.low, highLow[j]);
    if (!sameReading || !sameConstants || !sameMemories)
        return false;
    twins[j] = &voice;
    voice.bandBoost.frequency = constants.bandBoostFrequency;
    voice.highPass.frequency = constants.highPassFrequency;
    return true;
}

int VoiceBatch::newTrack(const double* masterPhase, double keyFactor, double voiceFactor, unsigned int length)
{
    const int u = trackCount++;
    trackSources[u] = masterPhase;
    trackKeyFactors[u] = keyFactor;
    trackVoiceFactors[u] = voiceFactor;
    trackLengths[u] = length;
    return u;
}

int VoiceBatch::findTrack(const double* masterPhase, double keyFactor, double voiceFactor, unsigned int length)
{
    for (int u = 0; u < trackCount; ++u)
        if (trackSources[u] == masterPhase && sameBits(trackKeyFactors[u], keyFactor)
            && sameBits(trackVoiceFactors[u], voiceFactor) && trackLengths[u] == length)
            return u;
    return newTrack(masterPhase, keyFactor, voiceFactor, length);
}

void VoiceBatch::advance(int samples)
{
    // Only the slots queued now hold a voice's latest state: a voice left
    // behind in a slot past the queue may play from another slot now, and
    // the spare slots of the last block run on stale numbers.
    const int blocks = (count + block - 1) / block;
    const int used = (filled > blocks * block) ? filled : blocks * block;
    for (int j = count; j < used; ++j)
        voices[j] = nullptr;
    filled = count;
    if (count == 0 || samples <= 0)
        return;
    if (samples > maxRun)
        samples = maxRun;
    findPositions(samples);
    if (tableReaders == 0)
        readLaidOutRows(samples);
    else
        readRows(samples);
    for (int t = 0; t < samples; ++t)
        filter(blocks, t);
    advanced = samples;
}

namespace
{
// Row position of phase q in a cycle of L rows: L * q, brought into (0, L]
// by whole cycles when it lies beyond L, and 0 when negative (or not a
// number). Every p - k*L is exact below 2^52. The whole cycles of the phase
// itself, k, leave p - k*L within [0, L] (L * q is rounded, so it can reach
// k*L + L); moving that into (0, L] gives what taking the cycles off one at
// a time gives, without a division. A phase too large for this quick form
// gets -1, to be wrapped by the voice's own rule. Only selects, no
// branches, so that loops over it become vector code; they leave nothing
// to trap, but GCC only turns them into vector code when told that no
// floating-point trap is being watched (the callers' attribute).
inline __attribute__((always_inline)) double quickPosition(double q, double L)
{
    // Phases from this many cycles on are wrapped by the voice's own rule.
    constexpr double quickCycles = 1048576.0;
    const double p = L * q;
    // Not a number fails both tests.
    const bool quick = q >= 0.0 && q < quickCycles;
    const double cycles = quick ? q : 0.0; // keeps the conversion defined
    double r = p - static_cast<double>(static_cast<std::int32_t>(cycles)) * L;
    r += (r <= 0.0) ? L : 0.0; // r is never -0, so adding 0 keeps it
    // A quick phase is not negative, and neither is p then.
    const double position = (p > L) ? r : p;
    return quick ? position : -1.0;
}

// Row positions, rows and fractions of one track at every sample of a run;
// returns whether a sample's phase was too large for the quick form (row
// -1). `Length` is the length of the run where it is known when compiled
// (a whole run), which leaves out the ends of the vector loop.
template <int Length>
inline __attribute__((always_inline)) bool quickPositions(int length, const double* __restrict master,
                                                          double keyFactor, double voiceFactor, double L,
                                                          double* __restrict positions,
                                                          std::int32_t* __restrict rows,
                                                          double* __restrict fractions)
{
    if (Length > 0)
        length = Length;
    for (int t = 0; t < length; ++t)
    {
        const double position = quickPosition((master[t] * keyFactor) * voiceFactor, L);
        const std::int32_t row = static_cast<std::int32_t>(position);
        positions[t] = position;
        rows[t] = row;
        fractions[t] = position - static_cast<double>(row);
    }
    // Rows are 0 .. L, so only a -1 makes this negative.
    std::int32_t any = 0;
    for (int t = 0; t < length; ++t)
        any |= rows[t];
    return any < 0;
}
} // namespace

// Row positions of every track at every sample of the run: a run of
// samples track by track, one sample across all tracks at once.
#if defined(__GNUC__) && !defined(__clang__)
__attribute__((optimize("no-trapping-math")))
#endif
VORSAN_WIDE_VECTORS void VoiceBatch::findPositions(int samples)
{
    if (samples == 1)
    {
        double positions[capacity];
        std::int32_t rows[capacity];
        for (int u = 0; u < trackCount; ++u)
            positions[u] = (trackSources[u][0] * trackKeyFactors[u]) * trackVoiceFactors[u];
        for (int u = 0; u < trackCount; ++u)
        {
            positions[u] = quickPosition(positions[u], static_cast<double>(trackLengths[u]));
            rows[u] = static_cast<std::int32_t>(positions[u]);
        }
        for (int u = 0; u < trackCount; ++u)
        {
            double position = positions[u];
            if (rows[u] < 0)
                position = WvIn::wrapPosition((trackSources[u][0] * trackKeyFactors[u]) * trackVoiceFactors[u],
                                              trackLengths[u]);
            trackPositions[u][0] = position;
            trackRows[u][0] = static_cast<std::int32_t>(position);
            trackFractions[u][0] = position - static_cast<double>(trackRows[u][0]);
        }
        return;
    }
    for (int u = 0; u < trackCount; ++u)
    {
        const double* master = trackSources[u];
        const double keyFactor = trackKeyFactors[u];
        const double voiceFactor = trackVoiceFactors[u];
        const double L = static_cast<double>(trackLengths[u]);
        const bool slow = (samples == maxRun)
                              ? quickPositions<maxRun>(samples, master, keyFactor, voiceFactor, L, trackPositions[u],
                                                       trackRows[u], trackFractions[u])
                              : quickPositions<0>(samples, master, keyFactor, voiceFactor, L, trackPositions[u],
                                                  trackRows[u], trackFractions[u]);
        if (slow)
            for (int t = 0; t < samples; ++t)
                if (trackRows[u][t] < 0)
                {
                    trackPositions[u][t] = WvIn::wrapPosition((master[t] * keyFactor) * voiceFactor, trackLengths[u]);
                    trackRows[u][t] = static_cast<std::int32_t>(trackPositions[u][t]);
                    trackFractions[u][t] = trackPositions[u][t] - static_cast<double>(trackRows[u][t]);
                }
    }
}

// The four rows around every voice's position at every sample of the run,
// and its fraction: side by side in a laid-out cycle, or picked from the
// table.
template <int Length>
inline __attribute__((always_inline)) void VoiceBatch::readLaidOutRowsOver(int length)
{
    if (Length > 0)
        length = Length;
    const int voices = count;
    for (int j = 0; j < voices; ++j)
    {
        const float* cycle = cycles[j];
        const std::int32_t* rows = trackRows[trackOf[j]];
        const double* fraction = trackFractions[trackOf[j]];
        for (int t = 0; t < length; ++t)
        {
            std::memcpy(rowsAround[t][j], cycle + rows[t] - 1, sizeof rowsAround[t][j]);
            fractions[t][j] = fraction[t];
        }
    }
}

void VoiceBatch::readLaidOutRows(int samples)
{
    if (samples == maxRun)
        readLaidOutRowsOver<maxRun>(samples);
    else if (samples == 1)
        readLaidOutRowsOver<1>(samples);
    else
        readLaidOutRowsOver<0>(samples);
}

void VoiceBatch::readRows(int samples)
{
    for (int j = 0; j < count; ++j)
        for (int t = 0; t < samples; ++t)
        {
            const int u = trackOf[j];
            const unsigned int i = static_cast<unsigned int>(trackRows[u][t]);
            fractions[t][j] = trackFractions[u][t];
            float* y = rowsAround[t][j];
            if (const float* cycle = cycles[j])
            {
                std::memcpy(y, cycle + i - 1, sizeof rowsAround[t][j]);
            }
            else
            {
                const WvIn& v = *voices[j];
                const WvIn::Neighbours n = WvIn::neighbourRows(i, v.lastIndex);
                y[0] = v.wave[n.before][v.column];
                y[1] = v.wave[i][v.column];
                y[2] = v.wave[n.after][v.column];
                y[3] = v.wave[n.after2][v.column];
            }
        }
}

// 4-point, third-order Hermite (coefficients in float, the polynomial in t
// in double), the 4600 Hz band component added with the note's weight, and
// the key-tracking high-pass, whose high output is the voice's sample t of
// the run. The loop runs over whole blocks of lanes with no dependence
// between lanes, so that the compiler turns it into vector code; lanes past
// `count` work on stale but harmless numbers and are never read.
VORSAN_WIDE_VECTORS void VoiceBatch::filter(int blocks, int t)
{
    const int lanes = blocks * block;
    for (int j = 0; j < lanes; ++j)
    {
        const float before = rowsAround[t][j][0], at = rowsAround[t][j][1];
        const float after = rowsAround[t][j][2], after2 = rowsAround[t][j][3];
        const float m = (after - before) * 0.5f;
        const float v = at - after;
        const float w = m + v;
        const float a = w + v + (after2 - at) * 0.5f;
        const float c = w + a;
        const double f = fractions[t][j];
        const float x = static_cast<float>(((static_cast<double>(a) * f - static_cast<double>(c)) * f +
                                            static_cast<double>(m)) * f + static_cast<double>(at));

        const float h = x - bandMemory[j] * bandDamping[j] - bandLow[j];
        const float band = Filter::flush(bandMemory[j] + h * bandFrequency[j]);
        bandMemory[j] = band;
        bandLow[j] = Filter::flush(bandLow[j] + bandFrequency[j] * band);
        const float y = x + bandWeight[j] * band;
        boosted[j] = y;

        const float input = inputGain[j] * y;
        const float high = input - highMemory[j] * highDamping[j] - highLow[j];
        const float highBand = Filter::flush(highMemory[j] + highFrequency[j] * high);
        highMemory[j] = highBand;
        highLow[j] = Filter::flush(highLow[j] + highFrequency[j] * highBand);
        out[j][t] = high;
    }
}

namespace
{
// sums[t] += outputs[i][t] * levels[i][t] for every sample t of a run, the
// outputs in order. The samples are independent of each other, so the
// loop over the run is vector code; `Length` is the length of the run where
// it is known when compiled (a whole run), which leaves out the loop's
// ends.
template <int Length>
inline __attribute__((always_inline)) void addWeighted(int length, int n, const float (*outputs)[VoiceBatch::maxRun],
                                                       const int* slots, const float* const* levels,
                                                       float* __restrict sums)
{
    if (Length > 0)
        length = Length;
    for (int i = 0; i < n; ++i)
    {
        const float* output = outputs[slots[i]];
        const float* level = levels[i];
        for (int t = 0; t < length; ++t)
            sums[t] += output[t] * level[t];
    }
}
} // namespace

VORSAN_WIDE_VECTORS void VoiceBatch::addOutputs(int n, const int* slots, const float* const* levels,
                                                float* sums) const
{
    if (advanced == maxRun)
        addWeighted<maxRun>(advanced, n, out, slots, levels, sums);
    else
        addWeighted<0>(advanced, n, out, slots, levels, sums);
}

void VoiceBatch::writeBack()
{
    if (advanced == 0)
        return;
    for (int j = 0; j < count; ++j)
        for (WvIn* v : {voices[j], twins[j]})
            if (v != nullptr)
            {
                v->position = trackPositions[trackOf[j]][advanced - 1];
                v->lastOutput = boosted[j];
                v->bandBoost.band = bandMemory[j];
                v->bandBoost.low = bandLow[j];
                v->highPass.band = highMemory[j];
                v->highPass.low = highLow[j];
            }
}
