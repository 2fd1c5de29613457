#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <array>
#include <functional>

/** The Settings page's switch for the hover help: two segments side by side, "On" and "Off",
    64 x 28 pixels each and 4 apart from the left edge, centred vertically; the active one is
    drawn in the accent colour.

    A left press and release on the inactive segment switches the state and then calls onChange
    with the new one; anything else (another button, a release elsewhere, a click on the active
    segment) changes nothing. onChange may delete the control: nothing of it is touched after
    the call. The dialog owns the control while the Settings page shows. Message thread only.
*/
class TooltipSettingControl final : public juce::Component
{
public:
    TooltipSettingControl (bool initialState, std::function<void (bool)> onChange);
    ~TooltipSettingControl() override;

    /** 0 over "On", 1 over "Off", -1 elsewhere (the gap between them included). */
    int getSegmentAt (juce::Point<int> position) const;

    bool isOn() const noexcept      { return tooltipsOn; }

    //==============================================================================
    void mouseDown (const juce::MouseEvent&) override;
    void mouseUp (const juce::MouseEvent&) override;
    void paint (juce::Graphics&) override;
    void resized() override;

private:
    juce::Font labelFont;
    std::array<juce::Rectangle<int>, 2> segmentBounds;
    bool tooltipsOn;
    int pressedSegment = -1;
    std::function<void (bool)> onChange;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (TooltipSettingControl)
};
