#pragma once

#include <juce_audio_processors/juce_audio_processors.h>
#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>

/** A title over a row of equal segments, one per choice of a choice parameter.

    A left click on an unselected segment (pressed and released on the same one) writes that
    choice inside one host change gesture, and inside the owner's onGestureStart / onGestureEnd.
    setSelectedIndex only shows a choice; it writes nothing. The hit areas are the row's equal
    shares, gaps included, so every pixel of the row belongs to a segment.

    The shared body of ModeSelector and FocusSelector; the parameter state must outlive it.
*/
class SegmentedSelector : public juce::Component,
                          public juce::SettableTooltipClient
{
public:
    ~SegmentedSelector() override;

    std::function<void()> onGestureStart;
    std::function<void()> onGestureEnd;

    /** Shows a choice, clamped to the segments; no callback, no parameter write. */
    void setSelectedIndex (int index);

    int getSelectedIndex() const noexcept           { return selectedIndex; }
    int getHoveredIndex() const noexcept            { return hoveredIndex; }
    int getPressedIndex() const noexcept            { return pressedIndex; }
    int getNumSegments() const noexcept             { return labels.size(); }
    const juce::String& getTitle() const noexcept   { return title; }
    const juce::StringArray& getLabels() const noexcept { return labels; }
    juce::Rectangle<int> getTitleArea() const noexcept  { return titleArea; }
    juce::Rectangle<int> getRowArea() const noexcept    { return rowArea; }

    /** The segment whose share of the row holds a point in this component, or -1. */
    int getSegmentAt (juce::Point<float> position) const;

    //==============================================================================
    struct Layout
    {
        juce::Rectangle<int> title, row;
    };

    /** A 16-pixel title row, a 4-pixel gap, then a segment row of up to 28 pixels. */
    static Layout computeLayout (int width, int height);

    /** The drawn rectangle of one of numSegments segments: the row's share, rounded, with
        2 pixels taken off each side that has a neighbour.
    */
    static juce::Rectangle<int> computeSegmentBounds (juce::Rectangle<int> row, int index, int numSegments);

    /** The hit test behind getSegmentAt. */
    static int findSegmentAt (juce::Rectangle<int> row, int numSegments, juce::Point<float> position);

    //==============================================================================
    void mouseMove (const juce::MouseEvent&) override;
    void mouseExit (const juce::MouseEvent&) override;
    void mouseDown (const juce::MouseEvent&) override;
    void mouseUp (const juce::MouseEvent&) override;
    void paint (juce::Graphics&) override;
    void resized() override;

protected:
    SegmentedSelector (juce::AudioProcessorValueTreeState& state, const juce::String& parameterID,
                       const juce::String& title, const juce::StringArray& labels);

    /** Hooks for the two public forms. */
    virtual void hoveredSegmentChanged (int /*newHoveredIndex*/) {}
    virtual void mouseLeftSelector() {}
    virtual void segmentChosen (int /*index*/) {}

private:
    void writeParameter (int index);

    juce::AudioProcessorValueTreeState& state;
    juce::String parameterID;
    juce::String title;
    juce::StringArray labels;
    juce::Font titleFont;
    juce::Font labelFont;
    juce::Rectangle<int> titleArea;
    juce::Rectangle<int> rowArea;
    int selectedIndex = 0;
    int hoveredIndex = -1;
    int pressedIndex = -1;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (SegmentedSelector)
};
