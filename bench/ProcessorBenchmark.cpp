/*
 * Measures VeskAudioProcessor::processBlock at amount 0 and amount 1 against a bare buffer copy
 * and against BuildUpEngine driven directly. All four use the same 512-sample stereo block at 48
 * kHz. Every benchmark copies the source into its working buffer on each iteration, so the
 * plain-copy figure is the floor the others are read against. They run in the order they are
 * registered.
 */
#include "processor/VeskAudioProcessor.h"

#include <benchmark/benchmark.h>
#include <juce_events/juce_events.h>

#include <cmath>

namespace
{
    constexpr double sampleRate = 48000.0;
    constexpr int blockSize = 512;

    // Two sines are summed, with the right channel's slower one shifted by one radian. Peaks stay
    // within 0.7.
    juce::AudioBuffer<float> makeSource()
    {
        juce::AudioBuffer<float> source (2, blockSize);

        for (int ch = 0; ch < 2; ++ch)
            for (int i = 0; i < blockSize; ++i)
                source.setSample (ch, i, 0.5f * std::sin (0.031f * (float) i + (float) ch) + 0.2f * std::sin (0.37f * (float) i));

        return source;
    }

    void prepare (VeskAudioProcessor& p, float amount)
    {
        // The processor's rate and block size are set first, then prepareToPlay is called, as a
        // host does before the first block.
        p.setRateAndBufferSizeDetails (sampleRate, blockSize);
        p.prepareToPlay (sampleRate, blockSize);
        auto* param = p.parameters.getParameter ("amount");
        // The value is normalised to 0–1, so 1 is the top of the amount range and 0 its bottom.
        param->setValueNotifyingHost (amount);
    }

    void reportFrames (benchmark::State& state)
    {
        // Counts stereo frames, so the rate equals blocks per second times 512.
        state.SetItemsProcessed (state.iterations() * blockSize);
        state.counters["stereo_frames_per_s"] = benchmark::Counter ((double) state.iterations() * blockSize,
                                                                    benchmark::Counter::kIsRate);
    }

    // The reference for the silence shortcut: copying the block is all a host must do anyway.
    void plainCopy (benchmark::State& state)
    {
        const auto source = makeSource();
        juce::AudioBuffer<float> buffer (2, blockSize);

        for (auto _ : state)
        {
            buffer.makeCopyOf (source, true);
            benchmark::DoNotOptimize (buffer.getReadPointer (0));
            benchmark::ClobberMemory();
        }

        reportFrames (state);
    }

    void processor (benchmark::State& state, float amount)
    {
        VeskAudioProcessor processor;
        prepare (processor, amount);
        const auto source = makeSource();
        juce::AudioBuffer<float> buffer (2, blockSize);
        juce::MidiBuffer midi;

        for (auto _ : state)
        {
            buffer.makeCopyOf (source, true);
            processor.processBlock (buffer, midi);
            benchmark::DoNotOptimize (buffer.getReadPointer (0));
            benchmark::ClobberMemory();
        }

        reportFrames (state);
    }

    void engineAlone (benchmark::State& state)
    {
        // There is no settling loop here, so the first timed blocks include the smoothing from the
        // state that prepare left.
        BuildUpEngine engine;
        engine.prepare (sampleRate, blockSize, 2);
        const auto source = makeSource();
        juce::AudioBuffer<float> buffer (2, blockSize);

        for (auto _ : state)
        {
            buffer.makeCopyOf (source, true);
            engine.setParameters (1.0f, 0, 0, 0, 0);
            engine.process (buffer);
            benchmark::DoNotOptimize (buffer.getReadPointer (0));
            benchmark::ClobberMemory();
        }

        reportFrames (state);
    }

}

BENCHMARK (plainCopy);
BENCHMARK_CAPTURE (processor, at_rest, 0.0f);
BENCHMARK (engineAlone);
BENCHMARK_CAPTURE (processor, amount_1, 1.0f);

int main (int argc, char** argv)
{
    const juce::ScopedJuceInitialiser_GUI juce;   // the parameter tree runs a timer
    benchmark::Initialize (&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
