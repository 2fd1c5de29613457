#include "engine/OutputLimiter.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace
{
    OutputLimiter makeLimiter (double rate = 48000.0)
    {
        OutputLimiter limiter;
        limiter.setCeiling (std::pow (10.0f, -0.015f));
        limiter.releaseCoeff = (float) (1.0 - std::exp (-1.0 / (rate * 0.06)));
        return limiter;
    }

    constexpr auto qnan = std::numeric_limits<float>::quiet_NaN();
    constexpr auto inf = std::numeric_limits<float>::infinity();
}

TEST (OutputLimiter, APeakExactlyAtTheCeilingPassesUntouched)
{
    auto limiter = makeLimiter();
    juce::AudioBuffer<float> buffer (2, 64);

    for (int i = 0; i < 64; ++i)
    {
        buffer.setSample (0, i, (i % 2 == 0 ? 1.0f : -1.0f) * limiter.ceiling);
        buffer.setSample (1, i, 0.5f * std::sin ((float) i));
    }

    juce::AudioBuffer<float> original (buffer);
    limiter.process (buffer);

    for (int ch = 0; ch < 2; ++ch)
        for (int i = 0; i < 64; ++i)
            ASSERT_EQ (buffer.getSample (ch, i), original.getSample (ch, i));

    EXPECT_EQ (limiter.gain, 1.0f);
}

TEST (OutputLimiter, InstantAttackThenReleaseBackToExactlyOne)
{
    for (auto rate : { 44100.0, 48000.0, 96000.0 })
    {
        SCOPED_TRACE (rate);
        auto limiter = makeLimiter (rate);
        juce::AudioBuffer<float> buffer (1, 512);
        buffer.clear();
        buffer.setSample (0, 10, 2.0f);
        buffer.setSample (0, 11, 0.5f);

        limiter.process (buffer);

        EXPECT_EQ (buffer.getSample (0, 10), limiter.ceiling);
        const auto attacked = limiter.ceiling / 2.0f;
        const auto released = attacked + (1.0f - attacked) * limiter.releaseCoeff;
        EXPECT_FLOAT_EQ (buffer.getSample (0, 11), 0.5f * released);
        EXPECT_LT (limiter.gain, 1.0f);

        // The release must arrive at 1 rather than stall a hair below it, so that quiet blocks
        // pass through the quick test again, unchanged.
        for (int block = 0; block < 2000 && limiter.gain < 1.0f; ++block)
        {
            buffer.clear();
            limiter.process (buffer);
        }

        EXPECT_EQ (limiter.gain, 1.0f);

        buffer.setSample (0, 3, 0.9f);
        juce::AudioBuffer<float> original (buffer);
        limiter.process (buffer);
        EXPECT_EQ (buffer.getSample (0, 3), 0.9f);
    }
}

TEST (OutputLimiter, OneGainForAllChannels)
{
    auto limiter = makeLimiter();
    juce::AudioBuffer<float> buffer (3, 8);
    buffer.clear();

    for (int ch = 0; ch < 3; ++ch)
        buffer.setSample (ch, 4, 0.5f);

    buffer.setSample (2, 4, 3.0f);
    limiter.process (buffer);

    const auto gain = limiter.ceiling / 3.0f;
    EXPECT_FLOAT_EQ (buffer.getSample (0, 4), 0.5f * gain);
    EXPECT_FLOAT_EQ (buffer.getSample (1, 4), 0.5f * gain);
    EXPECT_FLOAT_EQ (buffer.getSample (2, 4), limiter.ceiling);
}

TEST (OutputLimiter, NonFiniteInputBecomesZeroAndNothingEscapesTheCeiling)
{
    const float poison[] = { qnan, inf, -inf, 1.0e30f, -1.0e30f, std::numeric_limits<float>::max(), 5.0f, -0.2f };

    auto limiter = makeLimiter();
    juce::AudioBuffer<float> buffer (2, 4096);

    for (int round = 0; round < 20; ++round)
    {
        for (int ch = 0; ch < 2; ++ch)
            for (int i = 0; i < 4096; ++i)
                buffer.setSample (ch, i, (i * 7 + ch + round) % 13 == 0 ? poison[(size_t) (i + round) % 8]
                                                                       : 0.3f * std::sin (0.01f * (float) i));

        limiter.process (buffer);

        for (int ch = 0; ch < 2; ++ch)
            for (int i = 0; i < 4096; ++i)
            {
                const auto y = buffer.getSample (ch, i);
                ASSERT_TRUE (std::isfinite (y));
                ASSERT_LE (std::abs (y), limiter.ceiling);
            }

        ASSERT_TRUE (std::isfinite (limiter.gain));
    }

    // A lone NaN among small samples is cleared even with the gain at rest.
    limiter = makeLimiter();
    buffer.clear();
    buffer.setSample (1, 100, qnan);
    buffer.setSample (0, 5, 0.25f);
    limiter.process (buffer);
    EXPECT_EQ (buffer.getSample (1, 100), 0.0f);
    EXPECT_EQ (buffer.getSample (0, 5), 0.25f);

    // A non-finite gain recovers.
    limiter.gain = qnan;
    buffer.setSample (0, 0, 0.5f);
    limiter.process (buffer);
    EXPECT_EQ (limiter.gain, 1.0f);
    EXPECT_EQ (buffer.getSample (0, 0), 0.5f);
}

TEST (OutputLimiter, EmptyBuffersAreLeftAlone)
{
    auto limiter = makeLimiter();
    juce::AudioBuffer<float> noSamples (2, 0), noChannels (0, 16);
    limiter.process (noSamples);
    limiter.process (noChannels);
    EXPECT_EQ (limiter.gain, 1.0f);
}

TEST (OutputLimiter, CeilingIsClamped)
{
    OutputLimiter limiter;

    for (auto [in, out] : { std::pair { 0.0f, 0.0001f }, { -3.0f, 0.0001f }, { 10.0f, 4.0f }, { 0.5f, 0.5f } })
    {
        limiter.setCeiling (in);
        EXPECT_EQ (limiter.ceiling, out) << in;
    }
}
