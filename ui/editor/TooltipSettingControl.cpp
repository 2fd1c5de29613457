/*
 * A two-segment on/off switch. resized places both fixed-size segments, paint draws them from
 * tooltipsOn, and a segment pressed in mouseDown takes effect only when mouseUp lands on that same
 * segment. The state changes, and onChange fires, only after such a click on the inactive segment.
 */
#include "ui/editor/TooltipSettingControl.h"

#include "ui/lookandfeel/ThemeColours.h"
#include "ui/lookandfeel/UiFont.h"

namespace
{
    constexpr int segmentWidth = 64;
    constexpr int segmentHeight = 28;
    constexpr int segmentGap = 4;
}

TooltipSettingControl::TooltipSettingControl (bool initialState, std::function<void (bool)> onChangeToUse)
    : labelFont (makeUiFont (12.0f)),
      tooltipsOn (initialState),
      onChange (std::move (onChangeToUse))
{
    setMouseCursor (juce::MouseCursor::PointingHandCursor);
}

TooltipSettingControl::~TooltipSettingControl() = default;

int TooltipSettingControl::getSegmentAt (juce::Point<int> position) const
{
    // The segments never overlap, so the first match is the only one. Before the first resized
    // both bounds are empty, and nothing is hit.
    for (size_t i = 0; i < segmentBounds.size(); ++i)
        if (segmentBounds[i].contains (position))
            return (int) i;

    return -1;
}

//==============================================================================
void TooltipSettingControl::mouseDown (const juce::MouseEvent& e)
{
    // A press has no look of its own: nothing to repaint.
    pressedSegment = e.mods.isLeftButtonDown() ? getSegmentAt (e.getPosition()) : -1;
}

void TooltipSettingControl::mouseUp (const juce::MouseEvent& e)
{
    const auto hit = getSegmentAt (e.getPosition());
    // The press is cleared on every release. A later release with no new press therefore finds -1
    // and clicks nothing.
    const auto pressed = std::exchange (pressedSegment, -1);

    if (pressed < 0 || hit != pressed)
        return;

    // Segment 0 is "On". A click on segment 1, for example, gives false.
    const auto newState = (hit == 0);
    repaint();

    if (newState == tooltipsOn)
        return;

    tooltipsOn = newState;

    // The callback may rebuild the page and so delete this control: it runs on a copy, and
    // nothing here is touched after it.
    if (auto callback = onChange)
        callback (newState);
}

void TooltipSettingControl::paint (juce::Graphics& g)
{
    const auto& colours = getThemeColours();
    g.setFont (labelFont);

    for (size_t i = 0; i < segmentBounds.size(); ++i)
    {
        const auto bounds = segmentBounds[i];

        // Skips empty bounds, which is what both segments are until the first resized.
        if (bounds.getWidth() <= 0 || bounds.getHeight() <= 0)
            continue;

        // Segment 0 is drawn active while tooltips are on, and segment 1 while they are off.
        const auto active = (i == 0) == tooltipsOn;

        g.setColour (active ? colours.accent.withAlpha ((juce::uint8) 0x24) : colours.fieldBackground);
        g.fillRect (bounds);

        g.setColour (active ? colours.accent : colours.outline);
        g.drawRect (bounds.toFloat(), 1.0f);

        g.setColour (active ? colours.accentText : colours.text);
        g.drawFittedText (i == 0 ? "On" : "Off", bounds, juce::Justification::centred, 1, 0.9f);
    }
}

// Vertical placement, for example: a height of 40 puts both segments at y = 6. A height of 20
// gives a negative offset, so they are pinned to the top and overflow below.
void TooltipSettingControl::resized()
{
    // The segments always start at the left edge; the width is not consulted.
    const auto y = juce::jmax (0, (getHeight() - segmentHeight) / 2);
    segmentBounds[0] = { 0, y, segmentWidth, segmentHeight };
    segmentBounds[1] = { segmentWidth + segmentGap, y, segmentWidth, segmentHeight };
}
