#pragma once

#include "ui/controls/SegmentedSelector.h"

/** A selector for any choice parameter, with its title, segment labels and one help text over
    the whole selector given at construction; the editor uses it for "field" and "range".
*/
class FocusSelector final : public SegmentedSelector
{
public:
    FocusSelector (juce::AudioProcessorValueTreeState& parameterState, const juce::String& choiceParameterID,
                   const juce::String& titleToShow, const juce::StringArray& segmentLabels,
                   const juce::String& tooltip);

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (FocusSelector)
};
