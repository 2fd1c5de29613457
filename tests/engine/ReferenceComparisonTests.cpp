#include "ReferenceEngine.h"

#include "engine/BuildUpEngine.h"
#include "support/TestSignals.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>
#include <map>

namespace
{
    constexpr float tolerance = 1.0e-5f;
    constexpr double seconds = 2.0;

    struct Layout
    {
        double rate;
        int engineChannels, bufferChannels;
    };

    // The block sizes a host may send, short and odd ones among them; cycled through in order.
    constexpr int blockSizes[] = { 512, 1, 31, 32, 33, 4096, 7, 100, 513 };

    /** Up to full, held, down to 0, a short step back up, then the tail at 0. */
    float amountAt (double t)
    {
        if (t < 0.6)  return (float) (t / 0.6);
        if (t < 0.9)  return 1.0f;
        if (t < 1.4)  return (float) ((1.4 - t) / 0.5);
        if (t < 1.6)  return 0.35f;
        return 0.0f;
    }

    /** Music-like input, louder for a while so that the limiter works, with non-finite, huge
        and subnormal samples mixed in.
    */
    const juce::AudioBuffer<float>& materialFor (double rate)
    {
        static std::map<double, juce::AudioBuffer<float>> cache;
        auto& buffer = cache[rate];

        if (buffer.getNumSamples() == 0)
        {
            const auto n = (int) (seconds * rate);
            buffer.setSize (2, n);
            TestSignals::fillMusic (buffer, rate, 0.8f);

            for (int ch = 0; ch < 2; ++ch)
                for (int i = (int) (0.7 * rate); i < (int) (0.8 * rate); ++i)
                    buffer.setSample (ch, i, 3.0f * buffer.getSample (ch, i));

            const float specials[] = { std::numeric_limits<float>::quiet_NaN(), std::numeric_limits<float>::infinity(),
                                       -std::numeric_limits<float>::infinity(), 1.0e20f, std::numeric_limits<float>::max(),
                                       -std::numeric_limits<float>::max(), 1.0e-40f };

            for (int k = 0; k < 28; ++k)
                buffer.setSample (k % 2, (int) ((0.05 + 0.065 * k) * rate), specials[k % 7]);
        }

        return buffer;
    }

    bool sameSample (float a, float b)
    {
        return std::memcmp (&a, &b, sizeof a) == 0 || std::abs (a - b) <= tolerance;
    }

    /** Runs both engines over the material and fails at the first sample that differs by more
        than the tolerance (or where only one of them is at rest).
    */
    void compare (const Layout& layout, int preset, int mode, int field, int range)
    {
        const auto& material = materialFor (layout.rate);
        const auto total = material.getNumSamples();

        BuildUpEngine engine;
        ReferenceEngine reference;
        engine.prepare (layout.rate, 512, layout.engineChannels);
        reference.prepare (layout.rate, 512, layout.engineChannels);

        juce::AudioBuffer<float> fast (layout.bufferChannels, 4096), slow (layout.bufferChannels, 4096);
        auto worst = 0.0f;
        auto sizeIndex = 0;

        for (int pos = 0; pos < total;)
        {
            const auto n = std::min (blockSizes[sizeIndex++ % (int) std::size (blockSizes)], total - pos);
            juce::AudioBuffer<float> a (fast.getArrayOfWritePointers(), layout.bufferChannels, n);
            juce::AudioBuffer<float> b (slow.getArrayOfWritePointers(), layout.bufferChannels, n);

            for (int ch = 0; ch < layout.bufferChannels; ++ch)
            {
                a.copyFrom (ch, 0, material, ch, pos, n);
                b.copyFrom (ch, 0, material, ch, pos, n);
            }

            const auto amount = amountAt (pos / layout.rate);
            engine.setParameters (amount, mode, preset, field, range);
            reference.setParameters (amount, mode, preset, field, range);
            engine.process (a);
            reference.process (b);

            ASSERT_EQ (engine.isAtRest(), reference.isAtRest()) << "after the block at " << pos;

            for (int ch = 0; ch < layout.bufferChannels; ++ch)
                for (int i = 0; i < n; ++i)
                {
                    const auto x = a.getSample (ch, i), y = b.getSample (ch, i);
                    ASSERT_TRUE (sameSample (x, y)) << "channel " << ch << " sample " << pos + i << ": " << x << " against " << y;
                    worst = std::max (worst, std::abs (x - y));
                }

            pos += n;
        }

        EXPECT_LE (worst, tolerance);
    }
}

class ReferenceComparison : public testing::TestWithParam<int> {};

TEST_P (ReferenceComparison, EveryModeFieldAndRangeRendersThePerSampleResult)
{
    // Every case in stereo at 48 kHz; a second run in one of the other layouts and rates,
    // rotated so that each of them meets every preset, mode, field and range over the table.
    const Layout others[] = { { 44100.0, 2, 2 }, { 44100.0, 2, 1 }, { 48000.0, 1, 2 }, { 44100.0, 1, 1 } };
    const auto preset = GetParam();

    for (int mode = 0; mode < 2; ++mode)
        for (int field = 0; field < 3; ++field)
            for (int range = 0; range < 4; ++range)
            {
                SCOPED_TRACE (testing::Message() << "preset " << preset << " mode " << mode << " field " << field << " range " << range);
                compare ({ 48000.0, 2, 2 }, preset, mode, field, range);

                const auto& other = others[(size_t) (preset + mode + field + range) % std::size (others)];
                SCOPED_TRACE (testing::Message() << other.rate << " Hz, engine for " << other.engineChannels
                                                 << ", buffer of " << other.bufferChannels);
                compare (other, preset, mode, field, range);
            }
}

INSTANTIATE_TEST_SUITE_P (AllPresets, ReferenceComparison, testing::Range (0, 8));

TEST (ReferenceComparison, ChoicesChangingUnderAHeldAmountRenderThePerSampleResult)
{
    // The choices change every 0.1 s while the amount holds, steps or glides; in between, a
    // reset and a new preparation at another rate, as a host may do.
    BuildUpEngine engine;
    ReferenceEngine reference;
    auto rate = 48000.0;
    engine.prepare (rate, 512, 2);
    reference.prepare (rate, 512, 2);

    juce::AudioBuffer<float> fast (2, 512), slow (2, 512);
    TestSignals::Lcg choices { 99 };
    int mode = 0, preset = 0, field = 0, range = 0;

    for (int block = 0; block < 600; ++block)
    {
        if (block == 250)
        {
            engine.reset();
            reference.reset();
        }

        if (block == 400)
        {
            rate = 44100.0;
            engine.prepare (rate, 256, 2);
            reference.prepare (rate, 256, 2);
        }

        if (block % 10 == 0)
        {
            const auto pick = [&choices] (int count) { return (int) ((choices.nextBipolar() + 1.0f) * 0.5f * (float) count) % count; };
            mode = pick (2); preset = pick (8); field = pick (3); range = pick (4);
        }

        const auto n = 100 + (block * 37) % 412;
        juce::AudioBuffer<float> a (fast.getArrayOfWritePointers(), 2, n), b (slow.getArrayOfWritePointers(), 2, n);
        TestSignals::fillMusic (a, rate, 1.2f, block * 512);
        b.makeCopyOf (a, true);

        const auto amount = block < 150 ? 0.8f : block < 300 ? 0.5f + 0.001f * (float) (block % 50) : 1.0f;
        engine.setParameters (amount, mode, preset, field, range);
        reference.setParameters (amount, mode, preset, field, range);
        engine.process (a);
        reference.process (b);

        for (int ch = 0; ch < 2; ++ch)
            for (int i = 0; i < n; ++i)
                ASSERT_TRUE (sameSample (a.getSample (ch, i), b.getSample (ch, i)))
                    << "block " << block << " channel " << ch << " sample " << i << ": " << a.getSample (ch, i) << " against " << b.getSample (ch, i);
    }
}
