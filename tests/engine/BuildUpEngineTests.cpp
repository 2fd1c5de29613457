/*
 * Checks the engine's building blocks one at a time: how prepare cleans its rate, block and
 * channel inputs and sizes the two delay lines, the smoothing and limiter coefficients, how
 * setParameters clamps its five arguments and when it marks the targets for refresh, and what
 * reset starts from. It also covers the Park-Miller noise generator in scalar and paired form, and
 * the state-variable filter's responses. Each test builds its own engine or filter state, and the
 * engine is prepared before anything else is called on it. The noise test changes the SSE rounding
 * mode and restores the saved control word on every exit path.
 */
#include "engine/BuildUpEngine.h"
#include "engine/ParkMillerNoise.h"
#include "engine/StateVariableFilter.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>
#include <vector>
#include <xmmintrin.h>

TEST (EnginePrepare, SanitisesItsInputsAndSizesTheDelayLines)
{
    const auto nan = std::numeric_limits<double>::quiet_NaN();
    const auto inf = std::numeric_limits<double>::infinity();

    // Each row's lengths equal the integer rate times 0.083 and 0.097, truncated, with 2 as the
    // least: 44100 gives 3660.3 → 3660 and 4277.7 → 4277, and 20 gives 1.66, which becomes 2. A
    // rate below 1, negative or not finite becomes 1, a block below 1 becomes 1, and channels are
    // held to 1..2.
    const struct { double rate; int block, channels; double expectedRate; int expectedBlock, expectedChannels, left, right; } cases[] = {
        { 48000.0, 256, 2,   48000.0, 256, 2,   3984, 4656 },
        { 44100.0, 512, 1,   44100.0, 512, 1,   3660, 4277 },
        { 96000.0, 64, 2,    96000.0, 64, 2,    7968, 9312 },
        { 44100.9, 512, 2,   44100.9, 512, 2,   3660, 4277 },   // the integer part of the rate counts
        { 0.5, 0, 5,         1.0, 1, 2,         2, 2 },
        { -44100.0, -3, 0,   1.0, 1, 1,         2, 2 },
        { nan, 512, 2,       1.0, 512, 2,       2, 2 },
        { inf, 512, 2,       1.0, 512, 2,       2, 2 },
        { 20.0, 512, 2,      20.0, 512, 2,      2, 2 },
        { 100.0, 512, 2,     100.0, 512, 2,     8, 9 },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (testing::Message() << "rate " << c.rate << " block " << c.block << " channels " << c.channels);
        BuildUpEngine engine;
        engine.prepare (c.rate, c.block, c.channels);

        EXPECT_EQ (engine.getSampleRate(), c.expectedRate);
        EXPECT_EQ (engine.getMaxBlockSize(), c.expectedBlock);
        EXPECT_EQ (engine.getNumChannels(), c.expectedChannels);

        const auto& delay = engine.getDelay();
        EXPECT_EQ (delay.delayLeft, c.left);
        EXPECT_EQ (delay.delayRight, c.right);
        // Both buffers hold four samples beyond the longer delay, e.g. 4656 + 4 = 4660 at 48 kHz.
        ASSERT_EQ ((int) delay.bufferLeft.size(), std::max (c.left, c.right) + 4);
        ASSERT_EQ (delay.bufferRight.size(), delay.bufferLeft.size());

        for (auto v : delay.bufferLeft)  ASSERT_EQ (v, 0.0f);
        for (auto v : delay.bufferRight) ASSERT_EQ (v, 0.0f);
    }
}

TEST (EnginePrepare, CoefficientsFollowTheirTimeConstants)
{
    BuildUpEngine engine;
    // The DC coefficient expected below matches 1 − 2π·5/44100 ≈ 0.9992876.
    engine.prepare (44100.0, 512, 2);

    // 5 Hz DC-blocker pole.
    EXPECT_NEAR (engine.getDcCoefficient(), 0.9992876f, 1.0e-7f);

    // After one time constant a follower has covered 1 - 1/e of a step.
    auto y = 0.0;
    // At 48 kHz a 0.06 s time constant is 2880 samples, so the loop runs exactly one time constant
    // of a unit step.
    const auto c = (double) BuildUpEngine::onePoleCoefficient (48000.0, 0.06);

    for (int i = 0; i < 2880; ++i)
        y += (1.0 - y) * c;

    EXPECT_NEAR (y, 1.0 - std::exp (-1.0), 1.0e-4);
    // The limiter's release uses the same 0.06 s at the prepared 44.1 kHz, and its ceiling of −0.3
    // dB is about 0.966 linear.
    EXPECT_NEAR (engine.getLimiter().releaseCoeff, 1.0 - std::exp (-1.0 / (44100.0 * 0.06)), 1.0e-9);
    EXPECT_EQ (engine.getLimiter().gain, 1.0f);
    EXPECT_NEAR (engine.getLimiter().ceiling, std::pow (10.0, -0.3 / 20.0), 1.0e-7);
}

TEST (EngineParameters, AreClampedAndMarkTheTargetsOnlyWhenAChoiceChanges)
{
    BuildUpEngine engine;
    engine.prepare (48000.0, 64, 2);

    // The arguments are amount, mode, preset, field and range: a NaN amount becomes 0, preset 9 is
    // held to 7, field −1 to 0 and range 4 to 3.
    engine.setParameters (std::numeric_limits<float>::quiet_NaN(), 1, 9, -1, 4);
    EXPECT_EQ (engine.getTargetAmount(), 0.0f);
    EXPECT_TRUE (engine.isSoftMode());
    EXPECT_EQ (engine.getPresetIndex(), 7);
    EXPECT_EQ (engine.getFieldIndex(), 0);
    EXPECT_EQ (engine.getRangeIndex(), 3);
    EXPECT_TRUE (engine.areTargetsDirty());

    // A processed block refreshes the targets; the same choices again leave them clean, and a
    // new amount alone reaches the sound through smoothing, not through a forced refresh.
    juce::AudioBuffer<float> buffer (2, 64);
    buffer.clear();
    engine.setParameters (0.5f, 1, 9, -1, 4);
    engine.process (buffer);
    EXPECT_FALSE (engine.areTargetsDirty());

    engine.setParameters (0.7f, 1, 9, -1, 4);
    EXPECT_FALSE (engine.areTargetsDirty());
    EXPECT_EQ (engine.getTargetAmount(), 0.7f);

    engine.setParameters (0.7f, 0, 9, -1, 4);
    EXPECT_TRUE (engine.areTargetsDirty());
    EXPECT_FALSE (engine.isSoftMode());

    // Amounts are clamped to 0..1, but either infinity becomes 0 rather than the nearer end.
    const struct { float in, out; } amounts[] = {
        { -0.5f, 0.0f }, { 1.5f, 1.0f }, { std::numeric_limits<float>::infinity(), 0.0f },
        { -std::numeric_limits<float>::infinity(), 0.0f }, { 0.25f, 0.25f },
    };

    for (const auto& a : amounts)
    {
        engine.setParameters (a.in, 0, 0, 0, 0);
        EXPECT_EQ (engine.getTargetAmount(), a.out) << a.in;
    }

    // Only mode 1 is soft.
    engine.setParameters (0.0f, 2, 0, 0, 0);
    EXPECT_FALSE (engine.isSoftMode());
}

TEST (EngineReset, StartsFromTheCurrentAmount)
{
    BuildUpEngine engine;
    engine.prepare (48000.0, 64, 2);

    // reset sets the smoothed amount straight to the target, and activity to 1 for a non-zero
    // amount and to 0 for zero.
    engine.setParameters (0.3f, 0, 0, 0, 0);
    engine.reset();
    EXPECT_EQ (engine.getSmoothedAmount(), 0.3f);
    EXPECT_EQ (engine.getActivity(), 1.0f);

    engine.setParameters (0.0f, 0, 0, 0, 0);
    engine.reset();
    EXPECT_EQ (engine.getSmoothedAmount(), 0.0f);
    EXPECT_EQ (engine.getActivity(), 0.0f);
    EXPECT_TRUE (engine.isAtRest());
}

TEST (ParkMillerNoise, MatchesTheMinimalStandardSequence)
{
    // The published check value of the minimal standard generator.
    uint32_t seed = 1;

    for (int i = 0; i < 10000; ++i)
        seed = ParkMillerNoise::next (seed);

    EXPECT_EQ (seed, 1043618065u);

    // The integer form equals the double-precision recurrence, also at the top of the range.
    for (uint32_t s : { 1u, 12345u, 987654321u, 2147483646u })
    {
        // The reference computes s · 16807 mod (2^31 − 1) in double, which is exact because the
        // product stays below 2^53.
        const auto v = (double) s * 16807.0;
        EXPECT_EQ (ParkMillerNoise::next (s), (uint32_t) (v - std::floor (v / 2147483647.0) * 2147483647.0));
    }

    EXPECT_EQ (ParkMillerNoise::toSample (1073741824u), 0.0f);
    EXPECT_GE (ParkMillerNoise::toSample (1u), -1.0f);
    EXPECT_LE (ParkMillerNoise::toSample (2147483646u), 1.0f);
}

TEST (ParkMillerNoise, FastFormsGiveTheSameValues)
{
    // next against the plain modulo for edge seeds and a spread of others; the pair of
    // generators against next, and its samples against the double conversion, in every
    // rounding mode.
    std::vector<uint32_t> seeds { 0u, 1u, 2147483646u, 2147483647u, 2147483648u, 4294967295u };

    for (uint32_t s = 12345u, i = 0; i < 200000; ++i)
        seeds.push_back (s = s * 2654435761u + 1013904223u);

    // Seeds outside 1..2^31 − 2, such as 0, 2^31 and 2^32 − 1, must still match the 64-bit product
    // reduced modulo 2^31 − 1.
    for (auto s : seeds)
        ASSERT_EQ (ParkMillerNoise::next (s), (uint32_t) (((uint64_t) s * 16807u) % 2147483647u)) << s;

    const auto saved = _mm_getcsr();

    // Bits 13 and 14 of MXCSR select SSE rounding: 0x0000 is to nearest, 0x2000 down, 0x4000 up
    // and 0x6000 toward zero, and only those bits are replaced.
    for (auto rounding : { 0x0000u, 0x2000u, 0x4000u, 0x6000u })
    {
        _mm_setcsr ((saved & ~0x6000u) | rounding);

        for (size_t i = 0; i + 1 < seeds.size(); i += 2)
        {
            ParkMillerNoise::Pair pair (seeds[i], seeds[i + 1]);
            pair.step();
            const auto a = ParkMillerNoise::next (seeds[i]), b = ParkMillerNoise::next (seeds[i + 1]);
            const auto samples = pair.samples();
            // The pair's samples sit in lanes 0 and 2, and memcmp compares bit patterns, so even a
            // sign-of-zero difference fails.
            const float got[] = { samples.get<0>(), samples.get<2>() };
            const float expected[] = { ParkMillerNoise::toSample (a), ParkMillerNoise::toSample (b) };

            if (pair.left() != a || pair.right() != b || std::memcmp (got, expected, sizeof got) != 0)
            {
                // FAIL returns from the test at once, so the saved rounding is restored first and
                // cannot carry into later tests.
                _mm_setcsr (saved);
                FAIL() << seeds[i] << ", " << seeds[i + 1] << " with rounding " << std::hex << rounding;
            }
        }
    }

    _mm_setcsr (saved);
}

namespace
{
    /** Steady-state amplitude of a filter output for a sine at `frequency`. */
    template <typename Output>
    double steadyAmplitude (const SvfCoefficients& c, double frequency, double sampleRate, Output output)
    {
        SvfState state;
        auto peak = 0.0;
        const auto n = (int) sampleRate;   // one second

        // The peak is taken only over the second half of the second, after the start-up transient.
        for (int i = 0; i < n; ++i)
        {
            const auto x = (float) std::sin (2.0 * 3.141592653589793 * frequency * i / sampleRate);
            const auto y = output (c, processSvf (c, state, x));

            if (i > n / 2)
                peak = std::max (peak, (double) std::abs (y));
        }

        return peak;
    }
}

TEST (StateVariableFilter, HighPassGainAtCutoffIsItsQAndBandPassIsUnityAtCentre)
{
    const auto rate = 48000.0;

    for (auto [cutoff, q] : { std::pair { 1000.0f, 2.5f }, { 250.0f, 0.707f }, { 5000.0f, 4.7f } })
    {
        SCOPED_TRACE (testing::Message() << cutoff << " Hz, Q " << q);
        // The filter takes the damping 1/Q. Three octaves below the cutoff, 12 dB per octave gives
        // 36 dB, a gain of 1/64, checked to within 30 %.
        const auto c = makeSvfCoefficients (cutoff, 1.0f / q, (float) rate);

        EXPECT_NEAR (steadyAmplitude (c, cutoff, rate, [] (auto&, SvfOutput o) { return o.highPass; }), q, 0.01 * q);
        EXPECT_NEAR (steadyAmplitude (c, cutoff, rate, [] (auto& cc, SvfOutput o) { return cc.k * o.bandPass; }), 1.0, 0.01);

        // Well below the cutoff the high-pass falls at 12 dB per octave.
        EXPECT_NEAR (steadyAmplitude (c, cutoff / 8.0, rate, [] (auto&, SvfOutput o) { return o.highPass; }), 1.0 / 64.0, 0.3 / 64.0);
    }
}

TEST (StateVariableFilter, ANonFiniteStateIsClearedAndOutputsZero)
{
    const auto c = makeSvfCoefficients (1000.0f, 1.0f, 48000.0f);
    SvfState state;

    // An infinite input clears both state values and gives zero outputs, and the next finite
    // sample produces output again.
    const auto out = processSvf (c, state, std::numeric_limits<float>::infinity());
    EXPECT_EQ (out.highPass, 0.0f);
    EXPECT_EQ (out.bandPass, 0.0f);
    EXPECT_EQ (state.s1, 0.0f);
    EXPECT_EQ (state.s2, 0.0f);

    EXPECT_NE (processSvf (c, state, 0.5f).highPass, 0.0f);
}
