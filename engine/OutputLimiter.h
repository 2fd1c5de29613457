#pragma once

#include <juce_audio_basics/juce_audio_basics.h>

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

private:
    bool blockNeedsNoLimiting (float* const* channels, int numChannels, int numSamples) const noexcept;
    void limitFrames (float* const* channels, int numChannels, int start, int length) noexcept;
};
