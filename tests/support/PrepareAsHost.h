#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

/** Gives a processor mono or stereo main buses (by channel count) and prepares it, in the
    order a host does. False when the processor refuses the layout; it is then not prepared.
*/
inline bool prepareAsHost (juce::AudioProcessor& processor, int numInputs, int numOutputs,
                           double sampleRate, int blockSize)
{
    const auto set = [] (int channels) { return channels == 1 ? juce::AudioChannelSet::mono() : juce::AudioChannelSet::stereo(); };

    juce::AudioProcessor::BusesLayout layout;
    layout.inputBuses.add (set (numInputs));
    layout.outputBuses.add (set (numOutputs));

    if (! processor.setBusesLayout (layout))
        return false;

    processor.setRateAndBufferSizeDetails (sampleRate, blockSize);
    processor.prepareToPlay (sampleRate, blockSize);
    return true;
}
