/*
 * Specialises SegmentedSelector for the mode parameter. It takes the segment names from the preset
 * definitions and sets a per-segment tooltip on hover.
 */
#include "ui/controls/ModeSelector.h"

#include "engine/PresetDefinition.h"
#include "processor/ParameterLayout.h"

ModeSelector::ModeSelector (juce::AudioProcessorValueTreeState& parameterState)
    : SegmentedSelector (parameterState, ParameterIds::mode, "Mode", { getModeName (0), getModeName (1) })
{
}

void ModeSelector::hoveredSegmentChanged (int newHoveredIndex)
{
    // A negative index means no segment is hovered; the empty tooltip lets hover help fall back to
    // a parent's text.
    setTooltip (newHoveredIndex >= 0 ? getModeDescription (newHoveredIndex) : juce::String());
}

void ModeSelector::mouseLeftSelector()
{
    setTooltip ({});
}

void ModeSelector::segmentChosen (int index)
{
    if (onModeChange)
        onModeChange (index);
}
