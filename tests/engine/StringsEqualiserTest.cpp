/*
 * Tests StringsEqualiser, which design() builds for a sample rate as a chain of seven fixed body
 * bands, three adjustable bands and a high-pass, each a Biquad. setBandGain() recomputes one
 * adjustable band's coefficients from a raw 0 to 127 value. processStrings() runs one sample
 * through the chain and process() runs a block. The tests measure responses through the
 * biquad_measure helpers, compare coefficients and histories bit for bit, and check that block
 * processing equals per-sample processing. Every test calls design() before anything else, because
 * the filters carry no usable coefficients until then.
 */
#include <gtest/gtest.h>

#include <algorithm>

#include <cmath>
#include <cstring>
#include <initializer_list>
#include <ostream>
#include <random>
#include <vector>

#include "engine/StringsEqualiser.h"
#include "tests/engine/BiquadMeasure.h"

using biquad_measure::isStable;
using biquad_measure::measuredGainDb;
using biquad_measure::responseDb;

namespace
{
// Both rates are used by the response tests, so the designs are checked away from one fixed rate.
constexpr double rates[] = { 44100.0, 48000.0 };

// Compares with exact ==, so a difference in the last bit of any coefficient counts as a change.
bool sameCoefficients(const Biquad& a, const Biquad& b)
{
    return a.b0 == b.b0 && a.b1 == b.b1 && a.b2 == b.b2 && a.a1 == b.a1 && a.a2 == b.a2;
}

// Checks only the four history values, not the coefficients, so it can show that a reset cleared
// state while the design was left alone.
bool historyIsZero(const Biquad& f)
{
    return f.y1 == 0.0f && f.y2 == 0.0f && f.x1 == 0.0f && f.x2 == 0.0f;
}

// The fixed seed gives the same 0.5-peak noise on every call, which fills every stage's history
// with nonzero values before a reset is tested.
void feedNoise(StringsEqualiser& eq, int samples)
{
    std::mt19937 rng(7);
    std::uniform_real_distribution<float> noise(-0.5f, 0.5f);
    for (int n = 0; n < samples; ++n)
        eq.processStrings(noise(rng));
}
} // namespace

TEST(StringsEqualiser, HoldsTheDesignValues)
{
    StringsEqualiser eq;
    const double frequency[] = { 210.0, 890.0, 2900.0 };
    const double bandwidth[] = { 2.6, 1.5, 1.0 };
    const double range[] = { 10.0, 12.0, 12.0 };
    for (int b = 0; b < 3; ++b)
    {
        EXPECT_EQ(eq.eqFrequency[b], frequency[b]);
        EXPECT_EQ(eq.eqBandwidth[b], bandwidth[b]);
        EXPECT_EQ(eq.eqRange[b], range[b]);
    }
    // The seven body centres are compared exactly as doubles, so these values must be written the
    // same way as the equaliser's own constants.
    const double body[] = { 120.0, 250.0, 500.0, 1000.0, 2500.0, 5000.0, 12000.0 };
    for (int b = 0; b < 7; ++b)
        EXPECT_EQ(eq.bodyFrequency[b], body[b]);
    EXPECT_EQ(StringsEqualiser::lowBand, 0);
    EXPECT_EQ(StringsEqualiser::middleBand, 1);
    EXPECT_EQ(StringsEqualiser::highBand, 2);
}

// The expected gains are the body curve's design values in dB; the 0.005 dB tolerance applies to
// the response computed from the coefficients, not to a measurement.
TEST(StringsEqualiser, BodyCurveBandsHaveTheirGainsAtTheirCentres)
{
    const double gainDb[] = { 3.5, 4.5, 0.5, 0.5, -4.5, -5.5, -5.5 };
    for (double fs : rates)
    {
        StringsEqualiser eq;
        eq.design(fs);
        for (int b = 0; b < StringsEqualiser::numBodyBands; ++b)
        {
            EXPECT_TRUE(isStable(eq.bodyBand[b])) << fs << " Hz, band " << b;
            EXPECT_NEAR(responseDb(eq.bodyBand[b], eq.bodyFrequency[b], fs), gainDb[b], 0.005)
                << fs << " Hz, band " << b;
            // One octave wide: half the gain (in dB) half an octave away.
            if (eq.bodyFrequency[b] < 3000.0)
            {
                // The half-gain check is made only for the bands below 3 kHz, so the 5 kHz and 12
                // kHz bands are checked only at their centres.
                EXPECT_NEAR(responseDb(eq.bodyBand[b], eq.bodyFrequency[b] * std::sqrt(2.0), fs), gainDb[b] / 2.0, 0.05);
            }
        }
    }
}

// The second design() call follows 100 samples of noise, so it shows that design clears histories
// that use has filled, not just the zeros of a new object.
TEST(StringsEqualiser, DesignStartsFlatWithZeroHistories)
{
    for (double fs : rates)
    {
        StringsEqualiser eq;
        eq.design(fs);
        feedNoise(eq, 100);
        eq.design(fs);
        for (const Biquad& band : eq.eqBand)
        {
            // With b0 at 1 and the numerator equal to the denominator, each adjustable band's
            // transfer function is exactly 1, which means 0 dB at every frequency.
            EXPECT_EQ(band.b0, 1.0f);
            EXPECT_EQ(band.b1, band.a1);
            EXPECT_EQ(band.b2, band.a2);
            EXPECT_TRUE(historyIsZero(band));
        }
        EXPECT_TRUE(historyIsZero(eq.highPass));
        for (const Biquad& band : eq.bodyBand)
            EXPECT_TRUE(historyIsZero(band));
    }
}

TEST(StringsEqualiser, FlatBandsPassTheSignalThrough)
{
    StringsEqualiser eq;
    eq.design(44100.0);
    std::mt19937 rng(3);
    std::uniform_real_distribution<float> noise(-1.0f, 1.0f);
    // Each band is copied by value, so feeding it noise leaves eq untouched; the 1e-4 tolerance
    // allows for float rounding in the feedback terms.
    for (Biquad band : eq.eqBand)
        for (int n = 0; n < 20000; ++n)
        {
            const float x = noise(rng);
            ASSERT_NEAR(band.process(x), x, 1e-4f) << "sample " << n;
        }
}

// One parameterised case: which adjustable band, the raw value given to setBandGain, and the
// centre frequency and gain in dB expected there.
struct BandCase
{
    int band;
    int raw;
    double frequency;
    double gainDb;
};

// GoogleTest calls this to name the case in failure messages, instead of printing the raw bytes of
// the struct.
void PrintTo(const BandCase& c, std::ostream* os)
{
    *os << "band " << c.band << " raw " << c.raw;
}

class StringsEqualiserBand : public ::testing::TestWithParam<BandCase>
{
};

TEST_P(StringsEqualiserBand, RawValueSetsTheGainAtTheBandCentre)
{
    const BandCase c = GetParam();
    for (double fs : rates)
    {
        StringsEqualiser eq;
        eq.design(fs);
        eq.setBandGain(c.band, c.raw);
        EXPECT_TRUE(isStable(eq.eqBand[c.band]));
        EXPECT_NEAR(responseDb(eq.eqBand[c.band], c.frequency, fs), c.gainDb, 0.005) << fs << " Hz";
    }
}

// The cases fit gain = range * (2 * raw - 127) / 127. For example, raw 64 on the 10 dB low band
// gives 10 * 1 / 127, about 0.079 dB, and raw 32 on a 12 dB band gives 12 * (64 - 127) / 127,
// about -5.95 dB.
INSTANTIATE_TEST_SUITE_P(Bands, StringsEqualiserBand,
                         ::testing::Values(BandCase { StringsEqualiser::lowBand, 127, 210.0, 10.0 },
                                           BandCase { StringsEqualiser::lowBand, 0, 210.0, -10.0 },
                                           BandCase { StringsEqualiser::lowBand, 64, 210.0, 10.0 / 127.0 },
                                           BandCase { StringsEqualiser::middleBand, 0, 890.0, -12.0 },
                                           BandCase { StringsEqualiser::middleBand, 127, 890.0, 12.0 },
                                           BandCase { StringsEqualiser::middleBand, 64, 890.0, 12.0 / 127.0 },
                                           BandCase { StringsEqualiser::highBand, 127, 2900.0, 12.0 },
                                           BandCase { StringsEqualiser::highBand, 0, 2900.0, -12.0 },
                                           BandCase { StringsEqualiser::highBand, 32, 2900.0, 64.0 / 127.0 * 12.0 - 12.0 }));

TEST(StringsEqualiser, ChainGainChangesByTheBandGainWhenMeasured)
{
    // The chain is linear, so the ratio of a boosted chain to a flat one at
    // the band's centre is that band's gain, whatever the body curve does.
    struct Case { int band; int raw; double frequency; double gainDb; };
    const Case cases[] = { { StringsEqualiser::lowBand, 127, 210.0, 10.0 },
                           { StringsEqualiser::middleBand, 0, 890.0, -12.0 },
                           { StringsEqualiser::highBand, 127, 2900.0, 12.0 } };
    for (const Case& c : cases)
    {
        StringsEqualiser flat, set;
        flat.design(48000.0);
        set.design(48000.0);
        set.setBandGain(c.band, c.raw);
        // measuredGainDb drives the whole chain with a tone, so the body bands and the high-pass
        // act on both runs; subtracting flatDb cancels them, and a looser 0.03 dB allows for the
        // measurement.
        const double flatDb = measuredGainDb([&flat](float x) { return flat.processStrings(x); }, c.frequency, 48000.0);
        const double setDb = measuredGainDb([&set](float x) { return set.processStrings(x); }, c.frequency, 48000.0);
        EXPECT_NEAR(setDb - flatDb, c.gainDb, 0.03) << "band " << c.band;
    }
}

TEST(StringsEqualiser, ChainRunsBodyThenHighMiddleLowThenHighPass)
{
    // The order decides the float rounding, so it is checked sample by
    // sample against the stages run by hand.
    StringsEqualiser eq;
    eq.design(44100.0);
    eq.setBandGain(StringsEqualiser::lowBand, 100);
    eq.setBandGain(StringsEqualiser::middleBand, 20);
    eq.setBandGain(StringsEqualiser::highBand, 110);
    // The copy starts with the same coefficients and histories as eq, so both compute from
    // identical state and ASSERT_EQ can demand exact equality.
    StringsEqualiser byHand = eq;
    std::mt19937 rng(11);
    std::uniform_real_distribution<float> noise(-1.0f, 1.0f);
    for (int n = 0; n < 2000; ++n)
    {
        const float x = noise(rng);
        float s = x;
        for (Biquad& body : byHand.bodyBand)
            s = body.process(s);
        s = byHand.eqBand[2].process(s);
        s = byHand.eqBand[1].process(s);
        s = byHand.eqBand[0].process(s);
        s = byHand.highPass.process(s);
        ASSERT_EQ(eq.processStrings(x), s) << "sample " << n;
    }
}

// With every band at full boost, a constant 0.5 must still die away. The peak above 0.1 shows the
// step reached the output, and after three seconds the last sample must be under 1e-4.
TEST(StringsEqualiser, ConstantInputDecaysToZero)
{
    for (double fs : rates)
    {
        StringsEqualiser eq;
        eq.design(fs);
        for (int b = 0; b < 3; ++b)
            eq.setBandGain(b, 127);
        float y = 0.0f;
        float peak = 0.0f;
        for (int n = 0; n < 3 * int(fs); ++n)
        {
            y = eq.processStrings(0.5f);
            peak = std::fmax(peak, std::fabs(y));
        }
        EXPECT_GT(peak, 0.1f);
        EXPECT_LT(std::fabs(y), 1e-4f) << fs << " Hz";
    }
}

// Runs the full cut, near-flat and full boost settings on all three bands at both rates. Energy
// summed over the last 4800 samples (0.1 s at 48 kHz, about 0.109 s at 44.1 kHz) must be below
// 1e-12.
TEST(StringsEqualiser, ImpulseResponseDiesAwayAtEverySetting)
{
    for (double fs : rates)
        for (int raw : { 0, 64, 127 })
        {
            StringsEqualiser eq;
            eq.design(fs);
            for (int b = 0; b < 3; ++b)
                eq.setBandGain(b, raw);
            for (const Biquad& band : eq.eqBand)
                EXPECT_TRUE(isStable(band));
            EXPECT_TRUE(isStable(eq.highPass));
            double tailEnergy = 0.0;
            // Two seconds of samples; only the tail is summed, and any non-finite sample stops the
            // case at once.
            const int length = 2 * int(fs);
            for (int n = 0; n < length; ++n)
            {
                const float y = eq.processStrings(n == 0 ? 1.0f : 0.0f);
                ASSERT_TRUE(std::isfinite(y));
                if (n >= length - 4800)
                    tailEnergy += double(y) * y;
            }
            EXPECT_LT(tailEnergy, 1e-12) << fs << " Hz, raw " << raw;
        }
}

TEST(StringsEqualiser, SetBandGainKeepsHistoryAndIgnoresBadInput)
{
    StringsEqualiser eq;
    eq.design(44100.0);
    feedNoise(eq, 500);
    const StringsEqualiser before = eq;

    // Changing the gain must replace the coefficients but keep y1 and x2, so a running band
    // changes sound without a reset of its state.
    eq.setBandGain(StringsEqualiser::middleBand, 127);
    EXPECT_FALSE(sameCoefficients(eq.eqBand[1], before.eqBand[1]));
    EXPECT_EQ(eq.eqBand[1].y1, before.eqBand[1].y1);
    EXPECT_EQ(eq.eqBand[1].x2, before.eqBand[1].x2);

    const StringsEqualiser set = eq;
    // Band indices -1 and 3 lie outside 0 to 2, and raw values -1, 128 and 1000 lie outside 0 to
    // 127; after all these calls the coefficients must still match the copy taken before them.
    for (int band : { -1, 3 })
        eq.setBandGain(band, 100);
    for (int raw : { -1, 128, 1000 })
        eq.setBandGain(StringsEqualiser::lowBand, raw);
    for (int b = 0; b < 3; ++b)
        EXPECT_TRUE(sameCoefficients(eq.eqBand[b], set.eqBand[b])) << "band " << b;
}

// After 500 noise samples, clear() must zero the adjustable bands and the high-pass, while each
// body band keeps the history it had.
TEST(StringsEqualiser, ClearZeroesAdjustableBandsAndHighPassOnly)
{
    StringsEqualiser eq;
    eq.design(48000.0);
    feedNoise(eq, 500);
    const StringsEqualiser before = eq;
    eq.clear();
    for (const Biquad& band : eq.eqBand)
        EXPECT_TRUE(historyIsZero(band));
    EXPECT_TRUE(historyIsZero(eq.highPass));
    for (int b = 0; b < 7; ++b)
    {
        EXPECT_FALSE(historyIsZero(eq.bodyBand[b]));
        EXPECT_EQ(eq.bodyBand[b].y1, before.bodyBand[b].y1);
        EXPECT_EQ(eq.bodyBand[b].x2, before.bodyBand[b].x2);
    }
}

TEST(StringsEqualiser, CoefficientsMatchTheRoundedDesignArithmetic)
{
    // Worked out separately in double precision with each term rounded to
    // float where the design rounds it; any change in the rounding or in the
    // order of operations moves at least one of these bits.
    struct Case { double sampleRate; int band; int raw; float expected[5]; };
    const Case cases[] = {
        { 44100.0, 0, 0, { 0x1.edd7aep-1f, -0x1.e53a54p+0f, 0x1.dd0c36p-1f, -0x1.e53a54p+0f, 0x1.cae3e4p-1f } },
        { 44100.0, 0, 1, { 0x1.ee267ap-1f, -0x1.e5747ep+0f, 0x1.dd31dp-1f, -0x1.e5747ep+0f, 0x1.cb5848p-1f } },
        { 44100.0, 0, 2, { 0x1.ee74f6p-1f, -0x1.e5ae2ep+0f, 0x1.dd56bep-1f, -0x1.e5ae2ep+0f, 0x1.cbcbb6p-1f } },
        { 48000.0, 1, 127, { 0x1.177b54p+0f, -0x1.ece1dcp+0f, 0x1.b18758p-1f, -0x1.ece1dcp+0f, 0x1.e07ep-1f } },
        { 48000.0, 2, 64, { 0x1.00547cp+0f, -0x1.a37fcp+0f, 0x1.86a50ap-1f, -0x1.a37fcp+0f, 0x1.874e04p-1f } },
        { 44100.0, 1, 64, { 0x1.002dfep+0f, -0x1.db4c0ep+0f, 0x1.bdedc2p-1f, -0x1.db4c0ep+0f, 0x1.be49c4p-1f } },
        { 48000.0, 0, 100, { 0x1.04c75ap+0f, -0x1.f59fap+0f, 0x1.e2119cp-1f, -0x1.f59fap+0f, 0x1.eba052p-1f } },
    };
    for (const Case& c : cases)
    {
        StringsEqualiser eq;
        eq.design(c.sampleRate);
        eq.setBandGain(c.band, c.raw);
        const Biquad& f = eq.eqBand[c.band];
        const float actual[5] = { f.b0, f.b1, f.b2, f.a1, f.a2 };
        // Each coefficient is compared with EXPECT_EQ against a hex float literal, so even a
        // one-ulp difference fails and names the rate, band, raw value and coefficient.
        for (int k = 0; k < 5; ++k)
            EXPECT_EQ(actual[k], c.expected[k]) << c.sampleRate << " Hz, band " << c.band << ", raw " << c.raw << ", coefficient " << k;
    }

    // High-pass and the 12 kHz body band (b0 b1 b2 a1 a2) at both rates.
    const float highPass44[5] = { 0x1.fce458p-1f, -0x1.fce458p+0f, 0x1.fce458p-1f, -0x1.fce232p+0f, 0x1.f9ccfcp-1f };
    const float body44[5] = { 0x1.90c35ep-1f, 0x1.307ed6p-3f, 0x1.29fe08p-2f, 0x1.307ed6p-3f, 0x1.2e131p-4f };
    const float highPass48[5] = { 0x1.fd24cap-1f, -0x1.fd24cap+0f, 0x1.fd24cap-1f, -0x1.fd22fap+0f, 0x1.fa4d36p-1f };
    const float body48[5] = { 0x1.96667p-1f, -0x1.3c76e8p-54f, 0x1.4ec882p-2f, -0x1.3c76e8p-54f, 0x1.ee558ap-4f };
    // These two filters depend only on the rate, so they are checked straight after design()
    // without any setBandGain call.
    const struct { double sampleRate; const float* highPass; const float* body; } fixed[] = {
        { 44100.0, highPass44, body44 }, { 48000.0, highPass48, body48 } };
    for (const auto& c : fixed)
    {
        StringsEqualiser eq;
        eq.design(c.sampleRate);
        const Biquad* filters[2] = { &eq.highPass, &eq.bodyBand[6] };
        const float* expected[2] = { c.highPass, c.body };
        for (int i = 0; i < 2; ++i)
        {
            const float actual[5] = { filters[i]->b0, filters[i]->b1, filters[i]->b2, filters[i]->a1, filters[i]->a2 };
            for (int k = 0; k < 5; ++k)
                EXPECT_EQ(actual[k], expected[i][k]) << c.sampleRate << " Hz, filter " << i << ", coefficient " << k;
        }
    }
}

// Processing in blocks gives the samples and histories of single calls:
// through noise, a held constant (the first stages come to rest on values
// that are not zero, and are left out), silence, and noise again, with a
// band's gain changed while it rests.
TEST(StringsEqualiser, ProcessGivesTheSamplesOfSingleCalls)
{
    // Both equalisers receive the same design and gains, so any difference between them comes from
    // process() itself.
    for (double rate : rates)
    {
        SCOPED_TRACE(rate);
        StringsEqualiser single, blocks;
        for (StringsEqualiser* eq : {&single, &blocks})
        {
            eq->design(rate);
            eq->setBandGain(StringsEqualiser::lowBand, 100);
            eq->setBandGain(StringsEqualiser::highBand, 20);
        }
        const int second = static_cast<int>(rate);
        std::vector<float> input(static_cast<size_t>(8 * second), 0.0f);
        std::mt19937 rng(11);
        std::uniform_real_distribution<float> noise(-0.5f, 0.5f);
        // Input plan per rate: noise for the first 0.1 s, a constant 0.25 up to 3 s, silence from
        // 3 s to 7 s, and noise again for the last second.
        for (int i = 0; i < second / 10; ++i)
            input[static_cast<size_t>(i)] = noise(rng);
        for (int i = second / 10; i < 3 * second; ++i)
            input[static_cast<size_t>(i)] = 0.25f;
        for (int i = 7 * second; i < 8 * second; ++i)
            input[static_cast<size_t>(i)] = noise(rng);

        int differences = 0, blocksRestingOnSound = 0;
        std::vector<float> block(64);
        bool gainChanged = false;
        // In 64-sample blocks, 8 s is 384000 / 64 = 6000 whole blocks at 48 kHz, but 352800 / 64 =
        // 5512.5 at 44.1 kHz, so the final block there holds 32 samples.
        for (size_t done = 0; done < input.size(); done += block.size())
        {
            // The first block from 2 s on changes a band's gain.
            if (!gainChanged && done >= static_cast<size_t>(2 * second))
            {
                for (StringsEqualiser* eq : {&single, &blocks})
                    eq->setBandGain(StringsEqualiser::middleBand, 0);
                gainChanged = true;
            }
            float rest = 0.0f;
            // stagesRestingUnder is asked about the block's first input before the block runs. A
            // block counts only if at least one stage is reported and the value it rests on is not
            // zero, which the test needs at least once.
            if (blocks.stagesRestingUnder(input[done], rest) > 0 && rest != 0.0f)
                ++blocksRestingOnSound;
            // The last block is a short one where the length is no whole number of blocks.
            const size_t length = std::min(block.size(), input.size() - done);
            for (size_t i = 0; i < length; ++i)
                block[i] = input[done + i];
            blocks.process(block.data(), static_cast<int>(length));
            for (size_t i = 0; i < length; ++i)
            {
                const float expected = single.processStrings(input[done + i]);
                differences += std::memcmp(&expected, &block[i], sizeof expected) == 0 ? 0 : 1;
            }
        }
        EXPECT_EQ(differences, 0);
        EXPECT_GT(blocksRestingOnSound, 0);
        // Whole Biquads are compared with memcmp, so histories must match too: stages that
        // process() leaves out while they rest must end in the same state as stages run sample by
        // sample.
        for (int b = 0; b < StringsEqualiser::numBodyBands; ++b)
            EXPECT_EQ(std::memcmp(&blocks.bodyBand[b], &single.bodyBand[b], sizeof(Biquad)), 0) << b;
        for (int b = 0; b < StringsEqualiser::numBands; ++b)
            EXPECT_EQ(std::memcmp(&blocks.eqBand[b], &single.eqBand[b], sizeof(Biquad)), 0) << b;
        EXPECT_EQ(std::memcmp(&blocks.highPass, &single.highPass, sizeof(Biquad)), 0);
    }
}
