/*
 * Reads and writes the five parameters of a ParameterSnapshot through an
 * AudioProcessorValueTreeState. It converts between each parameter's own units and the normalised
 * 0..1 values the parameters store. Every function looks the parameters up by ID in snapshot
 * order, so each position in values lines up with getParameterID.
 */
#include "ui/editor/ParameterSnapshot.h"

#include "processor/ParameterLayout.h"

#include <cmath>
#include <iterator>

namespace
{
    constexpr float equalityTolerance = 1.0e-6f;

    // The lookup is done on each call, and an ID the tree lacks leaves a null entry that every
    // caller skips.
    std::array<juce::RangedAudioParameter*, ParameterSnapshot::numValues> findParameters (juce::AudioProcessorValueTreeState& tree)
    {
        std::array<juce::RangedAudioParameter*, ParameterSnapshot::numValues> parameters {};

        for (int i = 0; i < ParameterSnapshot::numValues; ++i)
            parameters[(size_t) i] = tree.getParameter (ParameterSnapshot::getParameterID (i));

        return parameters;
    }

    float toNormalised (const juce::RangedAudioParameter& parameter, float value)
    {
        const auto& range = parameter.getNormalisableRange();
        // The value is snapped to a legal value of the range before conversion, so an out-of-range
        // value maps to one the parameter can hold.
        return range.convertTo0to1 (range.snapToLegalValue (value));
    }
}

const char* ParameterSnapshot::getParameterID (int index) noexcept
{
    static_assert (std::size (ParameterIds::all) == (size_t) numValues);
    // The static_assert keeps the ID list and numValues in step; an index outside 0..numValues-1
    // yields an empty string instead of reading past the array.
    return juce::isPositiveAndBelow (index, numValues) ? ParameterIds::all[index] : "";
}

bool snapshotsEqual (const ParameterSnapshot& a, const ParameterSnapshot& b) noexcept
{
    for (size_t i = 0; i < a.values.size(); ++i)
        if (! (std::abs (a.values[i] - b.values[i]) <= equalityTolerance))
            return false;

    return true;
}

ParameterSnapshot captureParameterSnapshot (juce::AudioProcessorValueTreeState& tree)
{
    ParameterSnapshot snapshot;
    const auto parameters = findParameters (tree);

    for (size_t i = 0; i < parameters.size(); ++i)
    {
        if (const auto* parameter = parameters[i])
        {
            const auto& range = parameter->getNormalisableRange();
            const auto normalised = juce::jlimit (0.0f, 1.0f, parameter->getValue());
            // Clamping first keeps convertFrom0to1 inside the range even if the stored normalised
            // value strays outside 0..1.
            snapshot.values[i] = range.snapToLegalValue (range.convertFrom0to1 (normalised));
        }
    }

    return snapshot;
}

void writeParameterSnapshot (juce::AudioProcessorValueTreeState& tree, const ParameterSnapshot& snapshot)
{
    const auto parameters = findParameters (tree);

    // All gestures begin before any value is sent, so the host can group the five changes into one
    // edit.
    for (auto* parameter : parameters)
        if (parameter != nullptr)
            parameter->beginChangeGesture();

    for (size_t i = 0; i < parameters.size(); ++i)
        if (auto* parameter = parameters[i])
            parameter->setValueNotifyingHost (toNormalised (*parameter, snapshot.values[i]));

    for (auto* parameter : parameters)
        if (parameter != nullptr)
            parameter->endChangeGesture();
}

void setChoiceParameterIndex (juce::AudioProcessorValueTreeState& tree, const juce::String& parameterID,
                              int index, int numChoices)
{
    auto* parameter = tree.getParameter (parameterID);

    if (parameter == nullptr)
        return;

    parameter->beginChangeGesture();
    // The index is clamped to 0..numChoices-1, so 7 with 5 choices becomes 4, and numChoices of
    // zero or less pins it to 0.
    parameter->setValueNotifyingHost (toNormalised (*parameter, (float) juce::jlimit (0, juce::jmax (numChoices - 1, 0), index)));
    parameter->endChangeGesture();
}
