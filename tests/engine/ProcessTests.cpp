/*
 * Tests BuildUpEngine end to end through prepare, setParameters, process, isAtRest, reset and
 * visitRunningState. The usual order is prepare once, then setParameters before each process call.
 * Cases check bit-exact pass-through at rest and after the tail decays, and the ceiling under
 * every preset, mode, field and range with hostile input. They also check that splitting a block
 * changes nothing, which channels mono and stereo layouts write, and recovery from non-finite
 * samples. Others cover subnormals in the running state, restoration of the caller's MXCSR, and
 * that processing never allocates.
 */
#include "EngineTestHelpers.h"
#include "engine/PresetDefinition.h"
#include "support/AllocationCounter.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <xmmintrin.h>

using namespace EngineTest;

namespace
{
    constexpr auto qnan = std::numeric_limits<float>::quiet_NaN();
    constexpr auto inf = std::numeric_limits<float>::infinity();

    // Every 17th sample, from index 3, is a special value cycling by position and channel. The
    // rest are the generator's bipolar values times 8, far above the ceiling.
    void fillHostile (juce::AudioBuffer<float>& buffer, uint64_t seed)
    {
        TestSignals::Lcg rng { seed };
        const float specials[] = { qnan, inf, -inf, 1.0e30f, -0.0f, 1.0e-40f, std::numeric_limits<float>::max() };

        for (int ch = 0; ch < buffer.getNumChannels(); ++ch)
            for (int i = 0; i < buffer.getNumSamples(); ++i)
                buffer.setSample (ch, i, i % 17 == 3 ? specials[(size_t) (i / 17 + ch) % 7] : 8.0f * rng.nextBipolar());
    }
}

TEST (EngineProcess, AtRestTheBufferComesBackBitForBit)
{
    for (int channels : { 1, 2 })
    {
        // Also covers buffers whose channel count differs from the engine's.
        for (int engineChannels : { 1, 2 })
        {
            SCOPED_TRACE (testing::Message() << channels << " buffer channels, engine for " << engineChannels);
            BuildUpEngine engine;
            engine.prepare (48000.0, 512, engineChannels);
            // Amount 0 with non-default choices: the loud, non-finite input must come back
            // unchanged. So at rest not even the limiter touches the buffer.
            engine.setParameters (0.0f, 0, 4, 2, 3);

            juce::AudioBuffer<float> buffer (channels, 512);
            fillHostile (buffer, 7);
            const juce::AudioBuffer<float> original (buffer);

            engine.process (buffer);
            EXPECT_TRUE (TestSignals::bitIdentical (buffer, original));
        }
    }
}

TEST (EngineProcess, ReturnsToBitExactPassThroughOnceTheTailHasDied)
{
    BuildUpEngine engine;
    engine.prepare (48000.0, 512, 2);
    juce::AudioBuffer<float> buffer (2, 512);

    // 94 blocks of 512 at 48 kHz is about 1.003 s. The loop cap of 94 × 30 blocks is about 30 s.
    auto blocks = 0;

    // One second up, then the amount at 0 until the activity has decayed (about 16.6 s).
    for (; blocks < 94 * 30; ++blocks)
    {
        TestSignals::fillMusic (buffer, 48000.0, 0.5f, blocks * 512);
        engine.setParameters (blocks < 94 ? 1.0f : 0.0f, 0, 0, 0, 0);

        // Tested before processing, and only after the rise, so the count covers just blocks
        // actually processed.
        if (blocks > 94 && engine.isAtRest())
            break;

        engine.process (buffer);
    }

    ASSERT_TRUE (engine.isAtRest());
    EXPECT_GT (blocks * 512 / 48000.0, 16.0);
    EXPECT_LT (blocks * 512 / 48000.0, 19.0);

    // Hostile input after the decay must also come back unchanged, the same as a fresh engine at
    // amount 0.
    fillHostile (buffer, 3);
    const juce::AudioBuffer<float> original (buffer);
    engine.process (buffer);
    EXPECT_TRUE (TestSignals::bitIdentical (buffer, original));
}

TEST (EngineProcess, AnEmptyBufferIsLeftAlone)
{
    BuildUpEngine engine;
    engine.prepare (48000.0, 512, 2);
    engine.setParameters (1.0f, 0, 0, 0, 0);

    juce::AudioBuffer<float> empty (2, 0);
    engine.process (empty);
    // setParameters leaves the targets dirty. A zero-length process must return before consuming
    // them.
    EXPECT_TRUE (engine.areTargetsDirty());   // nothing ran
}

TEST (EngineProcess, NothingEverLeavesAboveTheCeiling)
{
    // Every preset, mode, field and range, with loud and hostile input, the amount rising,
    // holding and dropping to 0 at once (the resonant, driven, delayed tail must stay limited).
    const auto amountAt = [] (double t)
    {
        // Ramps up over 0.25 s, holds until 0.6 s, drops to 0, steps briefly to 0.6 from 0.8 to
        // 0.85 s, then stays at 0 until the run ends at 1.3 s.
        if (t < 0.25) return (float) (t / 0.25);
        if (t < 0.6)  return 1.0f;
        if (t < 0.8)  return 0.0f;
        if (t < 0.85) return 0.6f;
        return 0.0f;
    };

    for (int preset = 0; preset < numPresets; ++preset)
        for (int mode = 0; mode < 2; ++mode)
            for (int field = 0; field < 3; ++field)
                for (int range = 0; range < 4; ++range)
                {
                    SCOPED_TRACE (testing::Message() << "preset " << preset << " mode " << mode << " field " << field << " range " << range);

                    for (auto level : { 0.66f, 3.0f })
                    {
                        BuildUpEngine engine;
                        // 441 samples at 44.1 kHz is 10 ms per block, so the damage positions fall
                        // on block starts. A NaN arrives every 100 ms, an infinity every 200 ms
                        // from 10 ms on, and -1e20 every 300 ms.
                        engine.prepare (44100.0, 441, 2);
                        auto worst = 0.0f;
                        auto finite = true;

                        run (engine, 44100.0, 441, 1.3, { mode, preset, field, range }, level, amountAt,
                             [&] (const juce::AudioBuffer<float>& out, bool wasAtRest)
                             {
                                 // At rest the input passes through unchanged, so only blocks the
                                 // engine actually processed are held to the ceiling.
                                 if (! wasAtRest)
                                 {
                                     worst = std::max (worst, TestSignals::peakOf (out));
                                     finite = finite && TestSignals::allFinite (out);
                                 }
                             }, 2,
                             [] (juce::AudioBuffer<float>& in, int64_t pos)
                             {
                                 if (pos % 4410 == 0)   in.setSample (0, 7, qnan);
                                 if (pos % 8820 == 441) in.setSample (1, 20, inf);
                                 if (pos % 13230 == 0)  in.setSample (0, 30, -1.0e20f);
                             });

                        ASSERT_TRUE (finite);
                        ASSERT_LE (worst, ceiling) << "input level " << level;
                    }
                }
}

TEST (EngineProcess, SplittingABlockIntoMultiplesOf32ChangesNothing)
{
    for (int preset : { 0, 4, 6 })
    {
        SCOPED_TRACE (preset);
        BuildUpEngine whole, pieces;
        whole.prepare (48000.0, 4096, 2);
        pieces.prepare (48000.0, 4096, 2);

        juce::AudioBuffer<float> a (2, 4096);
        // Every piece is a multiple of 32 samples.
        const int splits[] = { 32, 64, 96, 256, 32, 512, 1024, 2080 };   // sums to 4096

        for (int block = 0; block < 12; ++block)
        {
            TestSignals::fillMusic (a, 48000.0, 1.5f, block * 4096);
            juce::AudioBuffer<float> b (a);
            // The amount rises in steps of 0.15 over eight blocks, then is 0 for the last four.
            // Mode alternates and range cycles, so choices change between blocks too.
            const auto amount = block < 8 ? 0.15f * (float) block : 0.0f;

            whole.setParameters (amount, block % 2, preset, 0, block % 4);
            whole.process (a);

            auto offset = 0;

            for (auto len : splits)
            {
                // A view into b at the running offset, so pieces processes b in place and the
                // result can be compared with a whole.
                juce::AudioBuffer<float> piece (b.getArrayOfWritePointers(), 2, offset, len);
                pieces.setParameters (amount, block % 2, preset, 0, block % 4);
                pieces.process (piece);
                offset += len;
            }

            ASSERT_TRUE (TestSignals::bitIdentical (a, b)) << "block " << block;
        }
    }
}

TEST (EngineProcess, MonoPathsWriteOnlyTheChannelsTheyOwn)
{
    // An engine for one channel writes channel 0 only; channel 1 is just limited.
    BuildUpEngine engine;
    // The engine is prepared for one channel but handed two.
    engine.prepare (48000.0, 256, 1);
    juce::AudioBuffer<float> buffer (2, 256);

    for (int block = 0; block < 40; ++block)
    {
        TestSignals::fillMusic (buffer, 48000.0, 0.5f, block * 256);
        const juce::AudioBuffer<float> original (buffer);
        engine.setParameters (1.0f, 0, 3, 0, 0);
        engine.process (buffer);

        // At input level 0.5 the limiter leaves channel 1 bit-identical. Channel 0 must differ
        // because the engine works on it at full amount.
        ASSERT_EQ (std::memcmp (buffer.getReadPointer (1), original.getReadPointer (1), 256 * sizeof (float)), 0);
        ASSERT_NE (std::memcmp (buffer.getReadPointer (0), original.getReadPointer (0), 256 * sizeof (float)), 0);
    }

    // A stereo engine given a one-channel buffer runs the right path on a copy of the left.
    BuildUpEngine stereo;
    stereo.prepare (48000.0, 256, 2);
    juce::AudioBuffer<float> mono (1, 256);

    for (int block = 0; block < 40; ++block)
    {
        // Level 2.0 ensures the limiter is needed on the single channel.
        TestSignals::fillMusic (mono, 48000.0, 2.0f, block * 256);
        stereo.setParameters (1.0f, 0, 3, 2, 0);
        stereo.process (mono);
        ASSERT_TRUE (TestSignals::allFinite (mono));
        ASSERT_LE (TestSignals::peakOf (mono), ceiling);
    }
}

TEST (EngineProcess, AnInfiniteSampleDoesNotLinger)
{
    BuildUpEngine engine;
    engine.prepare (48000.0, 512, 2);
    juce::AudioBuffer<float> buffer (2, 512);

    for (int block = 0; block < 50; ++block)
    {
        TestSignals::fillMusic (buffer, 48000.0, 0.4f, block * 512);

        if (block == 20)
        {
            // After block 20 the engine must keep its output finite for 29 more blocks, so neither
            // value may stay in the state.
            buffer.setSample (0, 100, inf);
            buffer.setSample (1, 100, qnan);
        }

        engine.setParameters (1.0f, 0, 4, 0, 0);
        engine.process (buffer);
        ASSERT_TRUE (TestSignals::allFinite (buffer)) << block;
    }

    engine.visitRunningState ([] (float v) { ASSERT_TRUE (std::isfinite (v)); });
    // Shows the engine recovered rather than going silent.
    EXPECT_GT (TestSignals::peakOf (buffer), 0.05f);   // still producing sound
}

TEST (EngineProcess, LongSilenceLeavesNoSubnormalInTheState)
{
    BuildUpEngine engine;
    engine.prepare (48000.0, 512, 2);
    juce::AudioBuffer<float> buffer (2, 512);

    for (int block = 0; block < 1000; ++block)
    {
        if (block < 100)
            TestSignals::fillMusic (buffer, 48000.0, 0.7f, block * 512);
        else
            buffer.clear();

        // The input is silent from block 100, while the amount stays at 1 until block 700, about
        // 6.4 s of silence at full amount and then 300 blocks at 0.
        engine.setParameters (block < 700 ? 1.0f : 0.0f, 0, 0, 0, 0);
        engine.process (buffer);
    }

    auto subnormals = 0;
    engine.visitRunningState ([&] (float v) { subnormals += std::fpclassify (v) == FP_SUBNORMAL ? 1 : 0; });
    EXPECT_EQ (subnormals, 0);
}

TEST (EngineProcess, RestoresTheCallersFloatingPointControlState)
{
    BuildUpEngine engine;
    engine.prepare (48000.0, 256, 2);
    juce::AudioBuffer<float> buffer (2, 256);
    const auto saved = _mm_getcsr();

    // Flush-to-zero off and on, with a non-default rounding mode as a marker.
    for (auto csr : { 0x1F80u, 0x1F80u | 0x8040u, 0x1F80u | 0x2000u })
    {
        for (auto amount : { 0.0f, 1.0f })
        {
            // 0x1F80 is the MXCSR default: all exceptions masked, round to nearest. 0x8040 adds
            // flush-to-zero and denormals-are-zero, and 0x2000 selects rounding down.
            _mm_setcsr (csr);
            TestSignals::fillMusic (buffer, 48000.0, 0.5f);
            engine.setParameters (amount, 0, 0, 0, 0);
            engine.process (buffer);
            const auto after = _mm_getcsr();
            // Restored straight away, so the test's own code never runs under a changed mode.
            _mm_setcsr (saved);
            // The low six bits are sticky exception flags, which the engine's arithmetic may set.
            EXPECT_EQ (after & ~0x3Fu, csr & ~0x3Fu) << std::hex << csr;   // exception flags aside
        }
    }
}

TEST (EngineProcess, NeverAllocates)
{
    BuildUpEngine engine;
    engine.prepare (48000.0, 256, 2);
    juce::AudioBuffer<float> buffer (2, 4096);

    ScopedAllocationCounter counter;

    for (int block = 0; block < 400; ++block)
    {
        // Lengths step by 37 through 1 to 4096, so most blocks are far longer than the 256 samples
        // prepared.
        const auto length = 1 + (block * 37) % 4096;   // also longer than prepared
        juce::AudioBuffer<float> view (buffer.getArrayOfWritePointers(), 2, length);
        TestSignals::fillMusic (view, 48000.0, 0.8f, block * 4096);
        // block % 9 reaches 8 and block % 5 reaches 4, so choices beyond the listed presets and
        // ranges are also run under the counter.
        engine.setParameters ((float) (block % 50) / 40.0f, block % 3, block % 9, block % 4, block % 5);

        // reset runs inside the counted region, so it must not allocate either.
        if (block % 97 == 0)
            engine.reset();

        engine.process (view);
    }

    EXPECT_EQ (counter.getCount(), 0u);
}
