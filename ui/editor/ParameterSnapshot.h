#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

#include <array>

/** The values of the five parameters at one moment, in the parameters' own units and in this
    order: "amount" (0..1), then the indices of "mode", "preset", "field" and "range" as floats.
    A default-constructed snapshot holds zeros. The editor's undo history is made of these.
*/
struct ParameterSnapshot
{
    static constexpr int numValues = 5;

    /** The parameter ID behind each position. */
    static const char* getParameterID (int index) noexcept;

    std::array<float, numValues> values {};
};

/** True when every pair of values differs by at most 1e-6. */
bool snapshotsEqual (const ParameterSnapshot& a, const ParameterSnapshot& b) noexcept;

/** The tree's current values, each clamped to its parameter's normalised range, mapped to its
    own units and snapped to a legal value. A parameter the tree does not hold reads as 0.
*/
ParameterSnapshot captureParameterSnapshot (juce::AudioProcessorValueTreeState& tree);

/** Writes all five values as one host change: every parameter's gesture begins, then every
    value is sent (changed or not), then every gesture ends, each step in snapshot order.
    Parameters the tree does not hold are skipped.
*/
void writeParameterSnapshot (juce::AudioProcessorValueTreeState& tree, const ParameterSnapshot& snapshot);

/** Sets one choice parameter to an index, clamped to 0..numChoices-1, inside a host change
    gesture of its own; does nothing when the tree has no such parameter.
*/
void setChoiceParameterIndex (juce::AudioProcessorValueTreeState& tree, const juce::String& parameterID,
                              int index, int numChoices);
