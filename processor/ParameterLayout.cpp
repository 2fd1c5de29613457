/*
 * Defines the plugin's parameter set: a continuous amount shown as a percentage, and four choices
 * for mode, preset, field and range. amountToText and amountFromText convert the amount between
 * its 0..1 value and host text. The preset choice lists presetDefinitions in table order, so its
 * choice index is the table index.
 */
#include "ParameterLayout.h"

#include "engine/PresetDefinition.h"

juce::String amountToText (float value, int)
{
    // roundToInt rounds halves to even: 0.125 reads 12%, 0.015 reads 2%.
    return juce::String (juce::roundToInt (value * 100.0f)) + "%";
}

float amountFromText (const juce::String& text)
{
    const auto trimmed = text.trim();
    const auto isPercentage = trimmed.containsChar ('%');
    // Only the text before the first '%' is parsed: " 25 % " trims to "25 %", cuts to "25 ",
    // parses 25, then 0.25 below; "0.5" without a '%' is taken as the raw value 0.5.
    const auto number = (isPercentage ? trimmed.upToFirstOccurrenceOf ("%", false, false) : trimmed).trim().getFloatValue();
    const auto value = isPercentage ? number / 100.0f : number;

    // A parse that overflows to infinity or yields NaN becomes 0 rather than reaching the
    // parameter.
    return std::isfinite (value) ? value : 0.0f;
}

juce::AudioProcessorValueTreeState::ParameterLayout createParameterLayout()
{
    using namespace juce;

    AudioProcessorValueTreeState::ParameterLayout layout;

    // Linear (skew 1) from 0 to 1 in steps of 0.001, starting at 0.
    layout.add (std::make_unique<AudioParameterFloat> (ParameterID { ParameterIds::amount, 1 }, "Amount",
                                                       NormalisableRange<float> (0.0f, 1.0f, 0.001f, 1.0f),
                                                       0.0f,
                                                       AudioParameterFloatAttributes()
                                                           .withLabel ("%")
                                                           .withStringFromValueFunction (amountToText)
                                                           .withValueFromStringFunction (amountFromText)));

    // Shared by Mode, Field and Range, none of which the host can automate.
    const auto choiceAttributes = AudioParameterChoiceAttributes().withAutomatable (false);

    layout.add (std::make_unique<AudioParameterChoice> (ParameterID { ParameterIds::mode, 1 }, "Mode",
                                                        StringArray { getModeName (0), getModeName (1) },
                                                        0, choiceAttributes));

    StringArray presetNames;

    for (const auto& preset : presetDefinitions)
        presetNames.add (preset.name);

    // Flagged to the host as a meta parameter, and not automatable.
    layout.add (std::make_unique<AudioParameterChoice> (ParameterID { ParameterIds::preset, 1 }, "Preset",
                                                        presetNames, 0,
                                                        AudioParameterChoiceAttributes().withMeta (true).withAutomatable (false)));

    layout.add (std::make_unique<AudioParameterChoice> (ParameterID { ParameterIds::field, 1 }, "Field",
                                                        StringArray { "Full", "Mono", "Stereo" }, 0, choiceAttributes));

    layout.add (std::make_unique<AudioParameterChoice> (ParameterID { ParameterIds::range, 1 }, "Range",
                                                        StringArray { "Full", "Low", "Mid", "High" }, 0, choiceAttributes));

    return layout;
}
