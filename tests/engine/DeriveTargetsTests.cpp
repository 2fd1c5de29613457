/*
 * Checks deriveTargets, the mapping from an amount to the engine's settings, against its end
 * points, curve formulas and soft-mode scaling, and against the spectrum of the input. makeEngine
 * prepares an engine, sets full amount for a preset and mode, and resets it so activity is 1 and
 * the band envelopes are empty; tests then call deriveTargets directly with chosen amounts. The
 * spectral test instead runs a second of sine through process and compares the resulting targets
 * with the empty-envelope ones.
 */
#include "engine/BuildUpEngine.h"
#include "engine/PresetDefinition.h"

#include <gtest/gtest.h>

#include <cmath>

namespace
{
    /** An engine at full activity with empty band envelopes, for a preset and mode. */
    BuildUpEngine makeEngine (int preset, int mode, double rate = 48000.0)
    {
        BuildUpEngine engine;
        engine.prepare (rate, 512, 2);
        engine.setParameters (1.0f, mode, preset, 0, 0);
        engine.reset();   // activity 1, envelopes 0
        return engine;
    }
}

TEST (DeriveTargets, AtZeroTheChainIsTransparent)
{
    // With no amount the chain is dry at unity width, and only the output gain of 0.9 differs from
    // 1.
    const auto engine = makeEngine (0, 0);
    const auto t = engine.deriveTargets (0.0f);

    EXPECT_FLOAT_EQ (t.sweepCutoffHz, 20.0f);
    EXPECT_FLOAT_EQ (t.sweepQ, 0.707f);
    EXPECT_FLOAT_EQ (t.noiseCentreHz, 240.0f);
    EXPECT_EQ (t.noiseLevel, 0.0f);
    EXPECT_EQ (t.drive, 0.0f);
    EXPECT_EQ (t.spaceSend, 0.0f);
    EXPECT_EQ (t.spaceFeedback, 0.0f);
    EXPECT_EQ (t.widthGain, 1.0f);
    EXPECT_EQ (t.toneLevel, 0.0f);
    EXPECT_FLOAT_EQ (t.toneFrequencyHz, 110.0f);
    EXPECT_EQ (t.dryGain, 1.0f);
    EXPECT_EQ (t.wetGain, 0.0f);
    EXPECT_FLOAT_EQ (t.outputGain, 0.9f);
}

TEST (DeriveTargets, AtFullAmountForWideInHard)
{
    for (auto rate : { 48000.0, 8000.0 })
    {
        SCOPED_TRACE (rate);
        const auto engine = makeEngine (3, 0, rate);
        const auto t = engine.deriveTargets (1.0f);

        EXPECT_FLOAT_EQ (t.sweepCutoffHz, 2600.0f);
        EXPECT_FLOAT_EQ (t.sweepQ, 2.507f);
        // The noise centre is held to 0.45 of the rate: 5400 Hz at 48 kHz, but 3600 Hz at 8 kHz.
        EXPECT_FLOAT_EQ (t.noiseCentreHz, std::min (5400.0f, 0.45f * (float) rate));
        EXPECT_FLOAT_EQ (t.noiseLevel, 0.28f);
        EXPECT_FLOAT_EQ (t.drive, 0.3f);
        EXPECT_FLOAT_EQ (t.spaceSend, 0.5f);
        EXPECT_FLOAT_EQ (t.spaceFeedback, 0.6f);
        // +8 dB of width is a gain of about 2.512.
        EXPECT_NEAR (t.widthGain, std::pow (10.0, 8.0 / 20.0), 1.0e-5);
        EXPECT_EQ (t.toneLevel, 0.0f);
        EXPECT_FLOAT_EQ (t.toneFrequencyHz, 3520.0f);
        EXPECT_FLOAT_EQ (t.wetGain, 1.0f);
        EXPECT_NEAR (t.dryGain, 0.0f, 1.0e-7f);
        EXPECT_FLOAT_EQ (t.outputGain, 0.68f);
    }
}

TEST (DeriveTargets, CurvesHaveTheirIntendedShape)
{
    for (int preset = 0; preset < numPresets; ++preset)
    {
        for (int mode : { 0, 1 })
        {
            SCOPED_TRACE (testing::Message() << "preset " << preset << " mode " << mode);
            const auto engine = makeEngine (preset, mode);
            const auto& p = getPresetDefinition (preset);

            for (auto x : { 0.0f, 0.05f, 0.1f, 0.2f, 0.5f, 0.75f, 1.0f })
            {
                // For preset 3 at x = 1 the sweep reaches its end of 2600 Hz and the tone reaches
                // 110 · 2^5 = 3520 Hz. Relative tolerances of 1e-4 allow for float error.
                const auto t = engine.deriveTargets (x);

                // Exponential sweep: the cutoff at x is start * (end / start)^x, computed in double.
                EXPECT_NEAR (t.sweepCutoffHz, p.sweepStartHz * std::pow ((double) p.sweepEndHz / p.sweepStartHz, (double) x),
                             1.0e-4 * t.sweepCutoffHz);
                // Five octaves of tone from 110 Hz.
                EXPECT_NEAR (t.toneFrequencyHz, 110.0 * std::exp2 (5.0 * x), 1.0e-4 * t.toneFrequencyHz);
                // Equal-power crossfade.
                EXPECT_NEAR (t.dryGain * t.dryGain + t.wetGain * t.wetGain, 1.0f, 1.0e-6f);
                // Width never beyond +8 dB.
                EXPECT_LE (t.widthGain, std::pow (10.0f, 8.0f / 20.0f) * 1.000001f);
                EXPECT_GE (t.widthGain, 1.0f);
                EXPECT_GE (t.drive, 0.0f);
                EXPECT_LT (t.spaceFeedback, 1.0f);
            }

            // The crossfade is complete at 0.2, half way (in power) at 0.1.
            EXPECT_FLOAT_EQ (engine.deriveTargets (0.2f).wetGain, 1.0f);
            // Half power means a wet gain of √0.5 ≈ 0.7071, and dry takes the same value because
            // the squares sum to 1.
            EXPECT_NEAR (engine.deriveTargets (0.1f).wetGain, std::sqrt (0.5), 1.0e-6);
        }
    }
}

TEST (DeriveTargets, SoftModeIsRestrained)
{
    for (int preset = 0; preset < numPresets; ++preset)
    {
        const auto hard = makeEngine (preset, 0).deriveTargets (1.0f);
        const auto soft = makeEngine (preset, 1).deriveTargets (1.0f);
        const auto& p = getPresetDefinition (preset);

        // Soft mode scales noise by 0.55 and both space amounts by 0.7, but takes drive and
        // resonance straight from the preset's soft fields.
        EXPECT_FLOAT_EQ (soft.noiseLevel, 0.55f * hard.noiseLevel) << preset;
        EXPECT_FLOAT_EQ (soft.spaceFeedback, 0.7f * hard.spaceFeedback) << preset;
        EXPECT_FLOAT_EQ (soft.spaceSend, 0.7f * hard.spaceSend) << preset;
        EXPECT_FLOAT_EQ (soft.drive, p.driveSoft) << preset;
        EXPECT_FLOAT_EQ (soft.sweepQ, 0.707f + p.resonanceSoft) << preset;
    }
}

TEST (SmoothStep, IsAClampedHermiteCurve)
{
    const struct { float e0, e1, x, expected; } cases[] = {
        { 0.0f, 0.2f, -1.0f, 0.0f }, { 0.0f, 0.2f, 0.0f, 0.0f }, { 0.0f, 0.2f, 0.1f, 0.5f },
        { 0.0f, 0.2f, 0.05f, 0.15625f }, { 0.0f, 0.2f, 0.2f, 1.0f }, { 0.0f, 0.2f, 5.0f, 1.0f },
        { 1.0f, 1.0f, 0.5f, 0.0f }, { 1.0f, 1.0f, 2.0f, 1.0f },   // a zero-width edge is a step
    };

    for (const auto& c : cases)
        EXPECT_NEAR (BuildUpEngine::smoothStep (c.e0, c.e1, c.x), c.expected, 1.0e-6f) << c.x;
}

namespace
{
    /** Targets after a second of a sine at `frequency` through the engine at full amount. */
    EngineTargets targetsAfterSine (double frequency)
    {
        BuildUpEngine engine;
        engine.prepare (48000.0, 480, 2);
        juce::AudioBuffer<float> buffer (2, 480);

        for (int block = 0; block < 100; ++block)
        {
            for (int i = 0; i < 480; ++i)
            {
                // One hundred blocks of 480 samples at 48 kHz make one second of a half-scale sine
                // on both channels.
                const auto v = 0.5f * (float) std::sin (2.0 * 3.141592653589793 * frequency * (block * 480 + i) / 48000.0);
                buffer.setSample (0, i, v);
                buffer.setSample (1, i, v);
            }

            engine.setParameters (1.0f, 0, 0, 0, 0);
            engine.process (buffer);
        }

        return engine.getTargets();
    }
}

TEST (DeriveTargets, SpectralTiltFollowsTheMaterial)
{
    const auto neutral = makeEngine (0, 0).deriveTargets (1.0f);
    const auto bass = targetsAfterSine (60.0);
    const auto bright = targetsAfterSine (12000.0);

    // Bass-heavy material: low band dominant, drive up to 10 % higher, noise pulled down.
    EXPECT_GT (bass.drive, 1.06f * neutral.drive);
    // The 1.00001 factors leave room for float rounding at the 10 % and 15 % upper limits.
    EXPECT_LE (bass.drive, 1.1f * neutral.drive * 1.00001f);
    EXPECT_LT (bass.noiseLevel, 0.9f * neutral.noiseLevel);

    // Bright material: noise band and level up to 15 % higher (a 12 kHz sine still leaves a
    // share in the mid band through the crossovers' phase difference).
    EXPECT_GT (bright.noiseLevel, 1.03f * neutral.noiseLevel);
    EXPECT_GT (bright.noiseCentreHz, 1.03f * neutral.noiseCentreHz);
    EXPECT_LE (bright.noiseLevel, 1.15f * neutral.noiseLevel * 1.00001f);
    EXPECT_LE (bright.noiseCentreHz, 1.15f * neutral.noiseCentreHz * 1.00001f);
}
