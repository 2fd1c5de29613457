/*
 * Times BuildUpEngine on a fixed stereo test signal, one benchmark per captured amount, mode and
 * preset. Each run prepares a fresh engine and settles it with the same per-block calls the timed
 * loop makes. It then times one copy, one setParameters call and one process call per 512-sample
 * block, and reports frames per second and a real-time factor.
 */
#include "engine/BuildUpEngine.h"
#include "engine/PresetDefinition.h"

#include <benchmark/benchmark.h>

#include <cmath>

namespace
{
    constexpr double sampleRate = 48000.0;
    constexpr int blockSize = 512;

    /** Stereo, 48 kHz, 512-sample blocks of a steady test signal through one engine setting. */
    void runEngine (benchmark::State& state, float amount, int mode, int preset)
    {
        BuildUpEngine engine;
        engine.prepare (sampleRate, blockSize, 2);

        juce::AudioBuffer<float> source (2, blockSize), buffer (2, blockSize);

        // Two sines are summed, with the right channel's slower one shifted by one radian so that
        // left and right differ. Peaks stay within 0.5 + 0.2 = 0.7.
        for (int ch = 0; ch < 2; ++ch)
            for (int i = 0; i < blockSize; ++i)
                source.setSample (ch, i, 0.5f * std::sin (0.031f * (float) i + (float) ch) + 0.2f * std::sin (0.37f * (float) i));

        // Settle the smoothing so that the figures are for the steady state.
        for (int i = 0; i < 200; ++i)
        {
            // process works in place, so each block starts again from the untouched source rather
            // than from the last output.
            buffer.makeCopyOf (source, true);
            engine.setParameters (amount, mode, preset, 0, 0);
            engine.process (buffer);
        }

        for (auto _ : state)
        {
            buffer.makeCopyOf (source, true);
            // setParameters returns early when nothing but the amount is unchanged, so calling it
            // every block costs little beyond clamping.
            engine.setParameters (amount, mode, preset, 0, 0);
            engine.process (buffer);
            benchmark::DoNotOptimize (buffer.getReadPointer (0));
            benchmark::ClobberMemory();
        }

        state.SetItemsProcessed (state.iterations() * blockSize);
        state.counters["stereo_frames_per_s"] = benchmark::Counter ((double) state.iterations() * blockSize,
                                                                    benchmark::Counter::kIsRate);
        // This counts audio seconds per wall second: at 10,000 blocks a second, 10,000 × 512 /
        // 48,000 ≈ 107 times real time.
        state.counters["x_realtime"] = benchmark::Counter ((double) state.iterations() * blockSize / sampleRate,
                                                           benchmark::Counter::kIsRate);
    }
}

// setParameters treats mode 1 as soft and any other value as hard, and clamps an out-of-range
// preset to the last one.
BENCHMARK_CAPTURE (runEngine, Signature_Hard_amount_0_5, 0.5f, 0, 0);
BENCHMARK_CAPTURE (runEngine, Signature_Hard_amount_1, 1.0f, 0, 0);
BENCHMARK_CAPTURE (runEngine, Signature_Soft_amount_0_5, 0.5f, 1, 0);
BENCHMARK_CAPTURE (runEngine, Signature_Soft_amount_1, 1.0f, 1, 0);
BENCHMARK_CAPTURE (runEngine, Tension_Hard_amount_1, 1.0f, 0, 4);
BENCHMARK_CAPTURE (runEngine, Tension_Soft_amount_1, 1.0f, 1, 4);

BENCHMARK_MAIN();
