/*
 * Tests OutputLimiter through its fields gain, ceiling and releaseCoeff, which the tests set
 * directly. The cases cover a peak exactly at the ceiling, instant attack followed by a one-pole
 * release that lands on exactly 1, and one gain shared by all channels. They also cover non-finite
 * samples becoming zero, empty buffers, and clamping of the ceiling. The last test requires
 * bit-identical output and gain against ReferenceLimiter, processed frame by frame, over hostile
 * blocks of many lengths and starting states.
 */
#include "ReferenceEngine.h"

#include "engine/OutputLimiter.h"
#include "support/TestSignals.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace
{
    // The ceiling is 10^-0.015, about 0.966 (-0.3 dB). The release is a one-pole step for a 60 ms
    // time constant. At 48 kHz that is 1 - exp(-1/2880), about 3.47e-4, which is the usual release
    // in the comparison test below.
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
        // Every left sample sits exactly on the ceiling, and the right stays at or below 0.5.
        // Reaching the ceiling must not count as exceeding it.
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
        // A 2.0 peak must come out exactly at the ceiling, so the gain drops at once to ceiling/2,
        // about 0.483. Sample 11 then sees that gain after one release step toward 1.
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
            // The loop is capped at 2000 blocks, over 20 seconds at these rates, so a release that
            // stalls fails instead of hanging.
            buffer.clear();
            limiter.process (buffer);
        }

        EXPECT_EQ (limiter.gain, 1.0f);

        // With the gain back at exactly 1, a 0.9 sample below the ceiling must come back with the
        // same bits.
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

    // Channel 2's 3.0 peak sets one gain, ceiling/3, which also scales the 0.5 samples on the
    // other two channels.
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

        // The gain must stay finite even after samples near float max.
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

    // Zero and negative ceilings are raised to 0.0001, a ceiling of 10 is cut to 4, and a value
    // inside the range is kept.
    for (auto [in, out] : { std::pair { 0.0f, 0.0001f }, { -3.0f, 0.0001f }, { 10.0f, 4.0f }, { 0.5f, 0.5f } })
    {
        limiter.setCeiling (in);
        EXPECT_EQ (limiter.ceiling, out) << in;
    }
}

TEST (OutputLimiter, MatchesTheFrameByFrameForm)
{
    // Loud material with hostile samples, in blocks of awkward lengths, for every channel count
    // up to three, from a gain at rest, releasing or broken, with the usual release and with
    // releases that take the general path.
    const struct { int channels; float release, startGain; } cases[] = {
        { 2, 3.4718e-4f, 1.0f }, { 1, 3.4718e-4f, 0.5f }, { 3, 3.4718e-4f, qnan }, { 2, 0.5f, 0.2f },
        { 2, 0.75f, 1.0f }, { 1, 1.0f, 0.3f }, { 3, 0.9999999f, 2.0f }, { 2, qnan, 0.5f },
    };
    // The lengths straddle multiples of 4 and 64 (3, 4, 5 and 63, 64, 65), plus a single sample
    // and long blocks. Each is used three times in a row, so state carries across block edges.
    const int lengths[] = { 1, 3, 4, 5, 63, 64, 65, 512, 4096 };
    const float specials[] = { qnan, inf, -inf, 1.0e30f, std::numeric_limits<float>::max(), 1.0e-40f, -0.0f };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (testing::Message() << c.channels << " channels, release " << c.release << ", gain " << c.startGain);
        auto limiter = makeLimiter();
        ReferenceLimiter reference;
        reference.ceiling = limiter.ceiling;
        limiter.releaseCoeff = reference.releaseCoeff = c.release;
        limiter.gain = reference.gain = c.startGain;

        TestSignals::Lcg rng;
        auto block = 0;

        for (auto length : lengths)
        {
            for (int repeat = 0; repeat < 3; ++repeat, ++block)
            {
                juce::AudioBuffer<float> fast (c.channels, length);
                const auto level = block % 4 == 0 ? 0.5f : 2.5f;   // now and then a block that needs no limiting

                // About one sample in 97 per channel is a special value, placed by position so it
                // lands differently per channel and block. The rest is generated noise scaled to
                // the block's level.
                for (int ch = 0; ch < c.channels; ++ch)
                    for (int i = 0; i < length; ++i)
                        fast.setSample (ch, i, (i * 13 + ch + block) % 97 == 5 ? specials[(size_t) (i + block) % 7]
                                                                             : level * rng.nextBipolar());

                juce::AudioBuffer<float> slow (fast);
                limiter.process (fast);
                reference.process (slow);

                ASSERT_TRUE (TestSignals::bitIdentical (fast, slow)) << "block " << block << " of " << length;
                // A NaN gain never equals itself, so both gains being NaN also counts as a match.
                ASSERT_TRUE (juce::exactlyEqual (limiter.gain, reference.gain)
                             || (std::isnan (limiter.gain) && std::isnan (reference.gain))) << "block " << block;
            }
        }
    }
}
