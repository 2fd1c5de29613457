/*
 * Builds a SegmentedSelector for any choice parameter and sets one help text and a pointing-hand
 * cursor for the whole selector.
 */
#include "ui/controls/FocusSelector.h"

FocusSelector::FocusSelector (juce::AudioProcessorValueTreeState& parameterState, const juce::String& choiceParameterID,
                              const juce::String& titleToShow, const juce::StringArray& segmentLabels,
                              const juce::String& tooltip)
    : SegmentedSelector (parameterState, choiceParameterID, titleToShow, segmentLabels)
{
    // Set once here; nothing in this class changes it per segment, unlike ModeSelector.
    setTooltip (tooltip);
    setMouseCursor (juce::MouseCursor::PointingHandCursor);
}
