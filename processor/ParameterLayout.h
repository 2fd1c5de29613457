#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

/** Identifiers of the five host parameters, in declaration order. */
namespace ParameterIds
{
    inline constexpr const char* amount = "amount";
    inline constexpr const char* mode   = "mode";
    inline constexpr const char* preset = "preset";
    inline constexpr const char* field  = "field";
    inline constexpr const char* range  = "range";

    inline constexpr const char* all[] = { amount, mode, preset, field, range };
}

/** The five host parameters: "amount" (the one automatable control) and four choices. */
juce::AudioProcessorValueTreeState::ParameterLayout createParameterLayout();

/** "amount" as the host shows it: a whole percentage, halves rounded to even ("12%"). */
juce::String amountToText (float value, int maximumStringLength);

/** "amount" from typed text: "25%" and "25 %" are percentages, a plain number ("0.25") is the
    value itself. The parameter clamps the result into 0..1.
*/
float amountFromText (const juce::String& text);
