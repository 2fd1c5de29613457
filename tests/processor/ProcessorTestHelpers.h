#pragma once

#include "engine/PresetDefinition.h"
#include "processor/VeskAudioProcessor.h"
#include "support/PrepareAsHost.h"
#include "support/TestSignals.h"

#include <gtest/gtest.h>

namespace ProcessorTest
{
    inline constexpr float ceiling = TestSignals::limiterCeiling;

    /** Prepares a processor for a layout (input and output channel counts) as a host would. */
    inline void prepare (VeskAudioProcessor& p, int numInputs, int numOutputs, double rate = 48000.0, int block = 512)
    {
        EXPECT_TRUE (prepareAsHost (p, numInputs, numOutputs, rate, block));
    }

    inline void setParameter (VeskAudioProcessor& p, const char* id, float realValue)
    {
        auto* param = p.parameters.getParameter (id);
        param->setValueNotifyingHost (param->convertTo0to1 (realValue));
    }

    /** Processes one block of generated input in a buffer with as many channels as the layout's
        largest side, the way JUCE's wrappers hand it over.
    */
    inline juce::AudioBuffer<float> processMusic (VeskAudioProcessor& p, int numSamples, int64_t position,
                                                  float level = 0.5f, bool bypassed = false)
    {
        const auto inputs = p.getTotalNumInputChannels();
        juce::AudioBuffer<float> buffer (juce::jmax (inputs, p.getTotalNumOutputChannels()), numSamples);
        buffer.clear();
        juce::AudioBuffer<float> in (buffer.getArrayOfWritePointers(), inputs, numSamples);
        TestSignals::fillMusic (in, 48000.0, level, position);

        juce::MidiBuffer midi;

        if (bypassed)
            p.processBlockBypassed (buffer, midi);
        else
            p.processBlock (buffer, midi);

        return buffer;
    }

    /** A prepared stereo processor that has been running fully wet for a while. */
    inline void runFullyWet (VeskAudioProcessor& p, int numBlocks = 30)
    {
        prepare (p, 2, 2);
        setParameter (p, "amount", 1.0f);

        for (int block = 0; block < numBlocks; ++block)
            processMusic (p, 512, block * 512);
    }

    /** True when the next block comes out exactly as it went in. */
    inline bool nextBlockIsUntouched (VeskAudioProcessor& p)
    {
        juce::AudioBuffer<float> input (2, 512);
        TestSignals::fillMusic (input, 48000.0, 0.3f, 99999);
        auto buffer = input;
        juce::MidiBuffer midi;
        p.processBlock (buffer, midi);
        return TestSignals::bitIdentical (buffer, input);
    }
}
