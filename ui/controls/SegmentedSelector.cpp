/*
 * Draws a title over a row of segments for a choice parameter, and tracks the selected, hovered
 * and pressed segment from mouse events. A left press and release on the same unselected segment
 * writes the choice through the AudioProcessorValueTreeState. resized stores the title and row
 * areas from computeLayout. paint draws each segment at computeSegmentBounds, and the hit test
 * uses findSegmentAt, which gives each segment an equal share of the whole row. Subclasses learn
 * of hover changes, exits and choices through the virtual hooks.
 */
#include "ui/controls/SegmentedSelector.h"

#include "ui/lookandfeel/ThemeColours.h"
#include "ui/lookandfeel/UiFont.h"

namespace
{
    constexpr int titleHeight = 16;
    constexpr int titleGap = 4;
    constexpr int rowHeight = 28;
    constexpr int segmentInset = 2;     // each side that has a neighbour: 4 pixels between segments

    struct SegmentColours
    {
        juce::Colour fill, outline, label;
    };

    // Selection outranks hover, so a selected segment never shows a hover colour; pressing only
    // deepens the selected or hover look.
    SegmentColours coloursFor (bool selected, bool pressed, bool hovered)
    {
        const auto& c = getThemeColours();
        const auto accentLabel = c.accentText.withAlpha ((juce::uint8) 0xfa);

        if (selected && pressed)
            return { c.accent.withAlpha (0.28f), c.accent.withAlpha (1.0f), accentLabel };

        if (selected)
            return { c.accent.withAlpha (0.2f), c.accent.withAlpha (0.95f), accentLabel };

        if (pressed)
            return { c.fillHover, c.outlineHover, c.text.withAlpha (0.98f) };

        if (hovered)
            return { c.fillHover.withAlpha ((juce::uint8) 0xa6), c.outlineHover, c.text.withAlpha (0.95f) };

        return { juce::Colours::transparentBlack, c.outline, c.text.withAlpha (0.9f) };
    }
}

SegmentedSelector::SegmentedSelector (juce::AudioProcessorValueTreeState& stateToUse, const juce::String& parameterIDToUse,
                                      const juce::String& titleToShow, const juce::StringArray& segmentLabels)
    : state (stateToUse),
      parameterID (parameterIDToUse),
      title (titleToShow),
      labels (segmentLabels),
      titleFont (makeUiFont (11.0f)),
      labelFont (makeUiFont (11.0f, true))
{
}

SegmentedSelector::~SegmentedSelector() = default;

void SegmentedSelector::setSelectedIndex (int index)
{
    // With no labels the upper bound is 0, so the index stays 0. With 3 segments, 7 becomes 2 and
    // -1 becomes 0.
    selectedIndex = juce::jlimit (0, juce::jmax (getNumSegments() - 1, 0), index);
    repaint();
}

int SegmentedSelector::getSegmentAt (juce::Point<float> position) const
{
    return findSegmentAt (rowArea, getNumSegments(), position);
}

//==============================================================================
void SegmentedSelector::mouseMove (const juce::MouseEvent& e)
{
    const auto index = getSegmentAt (e.position);

    // The hook and the repaint run only when the pointer crosses into another segment or out of
    // the row, not on every move.
    if (index != hoveredIndex)
    {
        hoveredIndex = index;
        hoveredSegmentChanged (index);
        repaint();
    }

    setMouseCursor (rowArea.contains (e.getPosition()) ? juce::MouseCursor::PointingHandCursor
                                                       : juce::MouseCursor::NormalCursor);
}

void SegmentedSelector::mouseExit (const juce::MouseEvent&)
{
    hoveredIndex = -1;
    repaint();
    setMouseCursor (juce::MouseCursor::NormalCursor);
    mouseLeftSelector();
}

void SegmentedSelector::mouseDown (const juce::MouseEvent& e)
{
    // A press with any other button leaves pressedIndex at -1, so the release that follows chooses
    // nothing.
    if (! e.mods.isLeftButtonDown())
        return;

    pressedIndex = getSegmentAt (e.position);
    repaint();
}

void SegmentedSelector::mouseUp (const juce::MouseEvent& e)
{
    const auto index = getSegmentAt (e.position);

    // A press outside the row stores -1 and never chooses, and a click on the segment already
    // selected opens no gesture and writes nothing.
    if (pressedIndex >= 0 && index == pressedIndex && index != selectedIndex)
    {
        // The owner's gesture opens before the write, so the owner can capture the values as they
        // were before the change.
        if (onGestureStart)
            onGestureStart();

        const auto chosen = juce::jlimit (0, getNumSegments() - 1, index);
        writeParameter (chosen);
        // Set directly, so the display does not wait for the parameter change to come back through
        // the owner.
        selectedIndex = chosen;
        repaint();
        segmentChosen (chosen);

        if (onGestureEnd)
            onGestureEnd();
    }

    // Cleared on every release, so a press that was dragged off its segment does not keep that
    // segment coloured.
    pressedIndex = -1;
    repaint();
}

void SegmentedSelector::writeParameter (int index)
{
    auto* parameter = state.getParameter (parameterID);

    // With an unknown ID nothing is written, but mouseUp still moves the selection and calls
    // segmentChosen.
    if (parameter == nullptr)
        return;

    // A gesture of its own, so that the host records the change as a user edit.
    parameter->beginChangeGesture();
    // The index is turned into the parameter's normalised value: with a range of 0 to 2, index 1
    // becomes 0.5.
    parameter->setValueNotifyingHost (parameter->convertTo0to1 ((float) index));
    parameter->endChangeGesture();
}

//==============================================================================
void SegmentedSelector::paint (juce::Graphics& g)
{
    g.setFont (titleFont);
    g.setColour (juce::Colour (0xffffffff).withAlpha (0.9f));
    g.drawText (title, titleArea.toFloat(), juce::Justification::centredLeft, true);

    const auto numSegments = getNumSegments();

    // The title is still drawn when the component is too short for a row or has no labels.
    if (rowArea.getWidth() <= 0 || rowArea.getHeight() <= 0 || numSegments <= 0)
        return;

    g.setFont (labelFont);

    for (int i = 0; i < numSegments; ++i)
    {
        const auto bounds = computeSegmentBounds (rowArea, i, numSegments);

        // Insets can shrink a narrow share to nothing; such a segment is not drawn at all.
        if (bounds.isEmpty())
            continue;

        const auto colours = coloursFor (i == selectedIndex, i == pressedIndex, i == hoveredIndex);

        g.setColour (colours.fill);
        g.fillRect (bounds);

        g.setColour (colours.outline);
        g.drawRect (bounds.toFloat(), 1.0f);

        g.setColour (colours.label);
        g.drawFittedText (labels[i], bounds, juce::Justification::centred, 1, 0.9f);
    }
}

void SegmentedSelector::resized()
{
    const auto layout = computeLayout (getWidth(), getHeight());
    titleArea = layout.title;
    rowArea = layout.row;
}

//==============================================================================
SegmentedSelector::Layout SegmentedSelector::computeLayout (int width, int height)
{
    // Height 60 gives a title of 16, a gap of 4 and a row of 28 at y 20, with the rest unused.
    // Height 18 gives a gap of 2 and a row 0 high.
    const auto titleRowHeight = juce::jmin (height, titleHeight);
    const auto remaining = height - titleRowHeight;
    const auto gap = juce::jmin (remaining, titleGap);

    return { { 0, 0, width, titleRowHeight },
             { 0, titleRowHeight + gap, width, juce::jmin (remaining - gap, rowHeight) } };
}

juce::Rectangle<int> SegmentedSelector::computeSegmentBounds (juce::Rectangle<int> row, int index, int numSegments)
{
    // Halves go to the even neighbour, as juce::roundToInt does.
    const auto edge = [&row, numSegments] (int i) { return juce::roundToInt ((float) (i * row.getWidth()) / (float) numSegments); };
    // Neighbouring segments share a rounded edge, so they never overlap. With width 100 and 3
    // segments the edges are 0, 33, 67 and 100, and the segments span x 0 to 31, 35 to 65 and 69
    // to 100, with 4 pixels between them.
    const auto a = edge (index);
    const auto b = edge (index + 1);
    const auto leftInset = index > 0 ? segmentInset : 0;
    const auto rightInset = index < numSegments - 1 ? segmentInset : 0;

    return { row.getX() + a + leftInset, row.getY(),
             juce::jmax (0, juce::jmax (0, b - a - leftInset) - rightInset), row.getHeight() };
}

int SegmentedSelector::findSegmentAt (juce::Rectangle<int> row, int numSegments, juce::Point<float> position)
{
    if (numSegments <= 0)
        return -1;

    const auto x = (int) position.x;
    const auto y = (int) position.y;

    if (x < row.getX() || x >= row.getRight() || y < row.getY() || y >= row.getBottom())
        return -1;

    // Hit shares are exact fractions of the row, not the rounded, inset rectangles, so a pixel in
    // a gap belongs to one side. With width 100 and 3 segments, x 50 gives 1.5, which truncates to
    // segment 1.
    const auto index = (int) ((position.x - (float) row.getX()) / (float) juce::jmax (row.getWidth(), 1) * (float) numSegments);
    return juce::jlimit (0, numSegments - 1, index);
}
