/*
 * Deterministic signals and checks for audio tests: fillMusic writes a reproducible multi-channel
 * tone with seeded noise, and peakOf, allFinite and bitIdentical inspect what a processor made of
 * it. The same arguments always give the same samples, so two runs can be compared bit for bit.
 */
#pragma once

#include <juce_audio_basics/juce_audio_basics.h>

#include <cmath>
#include <cstdint>

/** Deterministic test material. */
namespace TestSignals
{
    /** The output limiter's ceiling, 10^(-0.3/20), as a float. */
    inline constexpr float limiterCeiling = 0.96605088f;

    /** A small deterministic generator, independent of anything in the engine. */
    struct Lcg
    {
        /* Any starting value works; fillMusic replaces it with one derived from its seed. */
        uint64_t state = 0x9E3779B97F4A7C15ull;

        float nextBipolar() noexcept
        {
            /* One linear congruential step; the multiply and add wrap modulo 2^64, as unsigned
               arithmetic does. */
            state = state * 6364136223846793005ull + 1442695040888963407ull;
            /* state >> 11 keeps the top 53 bits, which a double holds exactly. Dividing by 2^53
               maps them into [0, 1), and the last two steps map that into [-1, 1). */
            return (float) ((double) (state >> 11) / 9007199254740992.0 * 2.0 - 1.0);
        }
    };

    /** Fills every channel with a mix of a sine, a second sine and noise at a peak near `level`;
        channels differ so that mid/side processing sees real sides.
    */
    inline void fillMusic (juce::AudioBuffer<float>& buffer, double sampleRate, float level,
                           int64_t startSample = 0, uint64_t seed = 1)
    {
        /* Seed 0 still gives a defined state (1). The noise restarts from the seed on every call
           and does not depend on startSample, so consecutive blocks repeat the same noise while
           the sines continue. */
        Lcg rng { seed * 0x2545F4914F6CDD1Dull + 1 };

        for (int ch = 0; ch < buffer.getNumChannels(); ++ch)
        {
            auto* data = buffer.getWritePointer (ch);

            for (int i = 0; i < buffer.getNumSamples(); ++i)
            {
                const auto t = (double) (startSample + i) / sampleRate;
                /* The weights add up to 1 (0.55 + 0.30 + 0.15), so |v| <= 1 and every sample stays
                   within level. Channel 0's first sine is at 110 Hz and channel 1's at 140 Hz, and
                   the second sine's phase shifts by ch radians. */
                const auto v = 0.55 * std::sin (2.0 * 3.141592653589793 * (110.0 + 30.0 * ch) * t)
                             + 0.30 * std::sin (2.0 * 3.141592653589793 * 1870.0 * t + ch)
                             + 0.15 * rng.nextBipolar();
                data[i] = (float) (level * v);
            }
        }
    }

    inline float peakOf (const juce::AudioBuffer<float>& buffer)
    {
        /* Zero for an empty buffer. */
        auto peak = 0.0f;

        for (int ch = 0; ch < buffer.getNumChannels(); ++ch)
            for (int i = 0; i < buffer.getNumSamples(); ++i)
                peak = std::max (peak, std::abs (buffer.getSample (ch, i)));

        return peak;
    }

    inline bool allFinite (const juce::AudioBuffer<float>& buffer)
    {
        for (int ch = 0; ch < buffer.getNumChannels(); ++ch)
            for (int i = 0; i < buffer.getNumSamples(); ++i)
                if (! std::isfinite (buffer.getSample (ch, i)))
                    return false;

        return true;
    }

    inline bool bitIdentical (const juce::AudioBuffer<float>& a, const juce::AudioBuffer<float>& b)
    {
        /* Compares bytes, not float values: 0.0 and -0.0 differ, and NaNs with identical bits
           match. */
        if (a.getNumChannels() != b.getNumChannels() || a.getNumSamples() != b.getNumSamples())
            return false;

        for (int ch = 0; ch < a.getNumChannels(); ++ch)
            if (std::memcmp (a.getReadPointer (ch), b.getReadPointer (ch), sizeof (float) * (size_t) a.getNumSamples()) != 0)
                return false;

        return true;
    }
}
