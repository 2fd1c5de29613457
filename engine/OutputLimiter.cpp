#include "OutputLimiter.h"

#include <cmath>

void OutputLimiter::setCeiling (float newCeiling) noexcept
{
    ceiling = juce::jlimit (0.0001f, 4.0f, newCeiling);
}

bool OutputLimiter::blockNeedsNoLimiting (float* const* channels, int numChannels, int numSamples) const noexcept
{
    // The scan is only worth it while no release is running.
    if (! (gain >= 0.999999f))
        return false;

    for (int i = 0; i < numSamples; ++i)
    {
        for (int ch = 0; ch < numChannels; ++ch)
        {
            const auto x = channels[ch][i];

            if (! std::isfinite (x) || std::abs (x) > ceiling)
                return false;
        }
    }

    return true;
}

void OutputLimiter::process (juce::AudioBuffer<float>& buffer) noexcept
{
    const auto numChannels = buffer.getNumChannels();
    const auto numSamples = buffer.getNumSamples();

    if (numChannels <= 0 || numSamples <= 0)
        return;

    auto* const* channels = buffer.getArrayOfWritePointers();

    if (blockNeedsNoLimiting (channels, numChannels, numSamples))
        return;

    for (int i = 0; i < numSamples; ++i)
    {
        auto framePeak = 0.0f;

        for (int ch = 0; ch < numChannels; ++ch)
        {
            auto& x = channels[ch][i];

            if (! std::isfinite (x))
                x = 0.0f;

            framePeak = std::max (framePeak, std::abs (x));
        }

        auto current = gain;

        if (! std::isfinite (framePeak) || ! std::isfinite (gain))
        {
            framePeak = ceiling;
            current = 1.0f;
        }

        auto target = framePeak > ceiling ? ceiling / framePeak : 1.0f;

        if (! std::isfinite (target))
            target = 0.0f;

        if (current > target)
        {
            gain = target;
        }
        else
        {
            const auto released = current + (target - current) * releaseCoeff;

            // In single precision the release stalls a hair below its target (near 0.99992
            // at 44.1 kHz), which would keep every later block on this slow path.
            if (! std::isfinite (released))
                gain = 1.0f;
            else if (juce::exactlyEqual (released, current))
                gain = target;
            else
                gain = released;
        }

        for (int ch = 0; ch < numChannels; ++ch)
        {
            auto y = gain * channels[ch][i];

            if (! std::isfinite (y))
                y = 0.0f;

            channels[ch][i] = juce::jlimit (-ceiling, ceiling, y);
        }
    }
}
