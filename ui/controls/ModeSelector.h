#pragma once

#include "ui/controls/SegmentedSelector.h"

/** The "mode" selector: "Hard" and "Soft" under the title "Mode". Each segment offers its own
    help text while hovered, and a change chosen by the user is reported through onModeChange,
    after the write and before onGestureEnd.
*/
class ModeSelector final : public SegmentedSelector
{
public:
    explicit ModeSelector (juce::AudioProcessorValueTreeState& parameterState);

    std::function<void (int)> onModeChange;

private:
    void hoveredSegmentChanged (int newHoveredIndex) override;
    void mouseLeftSelector() override;
    void segmentChosen (int index) override;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ModeSelector)
};
