#pragma once

#include "engine/BuildUpEngine.h"
#include "support/TestSignals.h"

#include <functional>

namespace EngineTest
{
    inline constexpr float ceiling = TestSignals::limiterCeiling;

    struct Settings
    {
        int mode = 0, preset = 0, field = 0, range = 0;
    };

    /** Runs an engine over `seconds` of generated material in blocks, with the amount given per
        block by `amountAt` (time in seconds), and calls `inspect` with each processed block and
        whether the engine was at rest before it.
    */
    inline void run (BuildUpEngine& engine, double sampleRate, int blockSize, double seconds,
                     const Settings& s, float inputLevel,
                     const std::function<float (double)>& amountAt,
                     const std::function<void (const juce::AudioBuffer<float>&, bool wasAtRest)>& inspect,
                     int numChannels = 2,
                     const std::function<void (juce::AudioBuffer<float>&, int64_t)>& damage = {})
    {
        juce::AudioBuffer<float> buffer (numChannels, blockSize);
        const auto total = (int64_t) (seconds * sampleRate);

        for (int64_t pos = 0; pos < total; pos += blockSize)
        {
            TestSignals::fillMusic (buffer, sampleRate, inputLevel, pos);

            if (damage)
                damage (buffer, pos);

            engine.setParameters (amountAt ((double) pos / sampleRate), s.mode, s.preset, s.field, s.range);
            const auto wasAtRest = engine.isAtRest();
            engine.process (buffer);
            inspect (buffer, wasAtRest);
        }
    }
}
