#include "OutputLimiter.h"

#include "Float4.h"

#include <algorithm>
#include <cmath>

namespace
{
    constexpr int framesPerPass = 64;
}

void OutputLimiter::setCeiling (float newCeiling) noexcept
{
    ceiling = juce::jlimit (0.0001f, 4.0f, newCeiling);
}

bool OutputLimiter::blockNeedsNoLimiting (float* const* channels, int numChannels, int numSamples) const noexcept
{
    // The scan is only worth it while no release is running.
    if (! (gain >= 0.999999f))
        return false;

    const Float4 limit (ceiling);

    for (int ch = 0; ch < numChannels; ++ch)
    {
        for (int i = 0; i < numSamples; i += 4)
        {
            // |x| <= ceiling is false for NaN and infinity too.
            const auto magnitude = abs (Float4::loadUpTo4 (channels[ch] + i, numSamples - i));

            if (! allLanes (lessThan (magnitude, limit) | equalTo (magnitude, limit)))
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

    for (int start = 0; start < numSamples; start += framesPerPass)
        limitFrames (channels, numChannels, start, std::min (framesPerPass, numSamples - start));
}

void OutputLimiter::limitFrames (float* const* channels, int numChannels, int start, int length) noexcept
{
    // Frame by frame, the limiter sanitises every channel's sample, takes the frame's peak,
    // steps the gain and writes the clipped samples. Only the gain is serial, so the other
    // steps run over all the frames of a pass, four at a time.
    alignas (16) float peaks[framesPerPass], targets[framesPerPass], gains[framesPerPass];
    const auto padded = (length + 3) & ~3;
    const Float4 limit (ceiling), one (1.0f);

    for (int i = 0; i < padded; i += 4)
        Float4().store (peaks + i);

    for (int ch = 0; ch < numChannels; ++ch)
    {
        auto* const x = channels[ch] + start;

        for (int i = 0; i < length; i += 4)
        {
            auto v = Float4::loadUpTo4 (x + i, length - i);
            v = v & isFinite (v);
            v.storeUpTo4 (x + i, length - i);
            max (Float4::load (peaks + i), abs (v)).store (peaks + i);
        }
    }

    // ceiling / peak above the ceiling, else 1. The division only sees finite peaks above
    // the ceiling, so the target is always finite.
    for (int i = 0; i < padded; i += 4)
    {
        const auto peak = Float4::load (peaks + i);
        select (greaterThan (peak, limit), limit / max (peak, limit), one).store (targets + i);
    }

    auto g = gain;
    const auto release = releaseCoeff;

    if (std::isfinite (g) && release >= 0.0f && release <= 0.5f)
    {
        for (int i = 0; i < length; ++i)
            gains[i] = g = stepGain (g, targets[i], release);
    }
    else
    {
        for (int i = 0; i < length; ++i)
        {
            // Frame peaks are finite here (every sample was), so only the gain can be not.
            auto current = g;
            auto target = targets[i];

            if (! std::isfinite (peaks[i]) || ! std::isfinite (g))
            {
                current = 1.0f;
                target = 1.0f;
            }

            if (current > target)
            {
                g = target;
            }
            else
            {
                const auto released = current + (target - current) * release;

                if (! std::isfinite (released))
                    g = 1.0f;
                else if (juce::exactlyEqual (released, current))
                    g = target;
                else
                    g = released;
            }

            gains[i] = g;
        }
    }

    gain = g;

    for (int i = length; i < padded; ++i)
        gains[i] = 0.0f;

    for (int ch = 0; ch < numChannels; ++ch)
    {
        auto* const x = channels[ch] + start;

        for (int i = 0; i < length; i += 4)
        {
            auto y = Float4::load (gains + i) * Float4::loadUpTo4 (x + i, length - i);
            y = y & isFinite (y);
            min (max (y, -limit), limit).storeUpTo4 (x + i, length - i);
        }
    }
}
