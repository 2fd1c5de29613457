#pragma once

#include <juce_audio_basics/juce_audio_basics.h>

#include <algorithm>
#include <cmath>

/** A peak limiter linked across all channels: instant attack, one-pole release and a hard clip
    at the ceiling. No look-ahead, so no latency.
*/
struct OutputLimiter
{
    float ceiling = 0.96605088f;   // -0.3 dBFS
    float gain = 1.0f;             // 1 = no reduction
    float releaseCoeff = 0.001f;

    /** Keeps every sample of every channel within +-ceiling, in place. */
    void process (juce::AudioBuffer<float>& buffer) noexcept;

    /** The ceiling, kept within 0.0001..4. */
    void setCeiling (float newCeiling) noexcept;

    /** One frame's gain from the last one, for a finite gain and a release within 0..0.5.

        From above the target the release step never falls below it, and from below it never
        passes it, so min (step, target) is the instant attack and the release in one, without
        a branch on which of the two applies. A step lost to rounding (the release stalls a
        hair below its target, near 0.99992 at 44.1 kHz, which would keep every later block on
        the slow path) lands on the target.
    */
    static float stepGain (float current, float target, float release) noexcept
    {
        const auto released = current + (target - current) * release;
        return juce::exactlyEqual (released, current) ? target : std::min (released, target);
    }

private:
    bool blockNeedsNoLimiting (float* const* channels, int numChannels, int numSamples) const noexcept;
    void limitFrames (float* const* channels, int numChannels, int start, int length) noexcept;
};
