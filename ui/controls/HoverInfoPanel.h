#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

/** The small dark panel that shows a control's help text near the mouse.

    Always on top and transparent to the mouse, so hovering and clicking reach the controls
    beneath it. HoverInfoController drives it; its parent's layout never moves it: it sizes
    itself to its text and places itself next to the mouse, inside the parent.
*/
class HoverInfoPanel : public juce::Component
{
public:
    HoverInfoPanel();

    /** Shows the text (trimmed, with a full stop added when it lacks final punctuation) near a
        screen position; an empty text hides the panel instead.
    */
    void showHoverInfo (const juce::String& text, juce::Point<int> screenPosition);

    /** Wraps the current text, sizes the panel to it and repaints. */
    void updateLayout();

    /** Moves the panel next to a screen position, inside its parent; without a parent, nothing. */
    void placeNear (juce::Point<int> screenPosition);

    const juce::String& getText() const noexcept         { return text; }
    const juce::StringArray& getLines() const noexcept   { return lines; }

    //==============================================================================
    /** The panel's size for wrapped lines: the widest line plus 24, within 140..280, by 15 per
        line plus 20.
    */
    static juce::Rectangle<int> computeSize (const juce::StringArray& lines, const juce::Font& font);

    /** Where a panel of a size goes for the mouse at a point, all in the parent's coordinates:
        right of and below the mouse, flipped to the other side where it would come closer than
        6 pixels to the parent's edge, and kept 6 pixels inside the parent where it can be.
    */
    static juce::Rectangle<int> computePlacement (juce::Point<int> mouse, juce::Rectangle<int> parentBounds,
                                                  juce::Rectangle<int> panelSize);

    /** The widest a line may be wrapped to, in pixels. */
    static constexpr float maximumLineWidth = 256.0f;

    //==============================================================================
    void paint (juce::Graphics&) override;

private:
    juce::Font bodyFont;
    juce::String text;
    juce::StringArray lines;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (HoverInfoPanel)
};
