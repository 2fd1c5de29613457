/*
 * Shows help text in an always-on-top panel that ignores the mouse. showHoverInfo normalises the
 * text, rewraps and resizes only when the text changed, then places the panel beside the mouse
 * inside its parent. computeSize and computePlacement take all their inputs as arguments and touch
 * no component. paint draws the stored lines, clipped to the panel's height.
 */
#include "ui/controls/HoverInfoPanel.h"

#include "ui/controls/HoverText.h"
#include "ui/lookandfeel/ThemeColours.h"
#include "ui/lookandfeel/UiFont.h"

namespace
{
    constexpr int lineHeight = 15;
    constexpr int padding = 10;         // around the lines, on every side
    constexpr int edgeMargin = 6;       // kept free between the panel and the parent's edges
}

HoverInfoPanel::HoverInfoPanel()
    : bodyFont (makeUiFont (11.0f))
{
    setAlwaysOnTop (true);
    setInterceptsMouseClicks (false, false);
    // Hidden until the controller's delayed tick calls showHoverInfo.
    setVisible (false);
}

void HoverInfoPanel::showHoverInfo (const juce::String& newText, juce::Point<int> screenPosition)
{
    const auto shown = ensureTrailingPeriod (newText);

    if (shown.isEmpty())
    {
        setVisible (false);
        return;
    }

    // The same text again skips the rewrap; only the position is updated.
    if (shown != text)
    {
        text = shown;
        updateLayout();
    }

    placeNear (screenPosition);
    setVisible (true);
}

void HoverInfoPanel::updateLayout()
{
    lines = wrapTextToWidth (text, bodyFont, maximumLineWidth);
    // Keeps the current top-left; placeNear then positions the panel using this new size, read
    // back through getLocalBounds.
    setBounds (computeSize (lines, bodyFont).withPosition (getPosition()));
    repaint();
}

juce::Rectangle<int> HoverInfoPanel::computeSize (const juce::StringArray& wrappedLines, const juce::Font& font)
{
    int widest = 0;

    for (const auto& line : wrappedLines)
        widest = juce::jmax (widest, juce::roundToInt (measureTextWidth (font, line)));

    // E.g. three lines with the widest at 150 px give 174 by 15 * 3 + 20 = 65; a single 50 px line
    // still gets the minimum width of 140.
    return { juce::jlimit (140, 280, widest + 24), lineHeight * wrappedLines.size() + 2 * padding };
}

void HoverInfoPanel::placeNear (juce::Point<int> screenPosition)
{
    auto* parent = getParentComponent();

    if (parent == nullptr)
        return;

    // Works in the parent's coordinates, so the placement holds wherever the parent sits on
    // screen.
    const auto mouse = parent->getLocalPoint (nullptr, screenPosition);
    setBounds (computePlacement (mouse, parent->getLocalBounds(), getLocalBounds()));
}

juce::Rectangle<int> HoverInfoPanel::computePlacement (juce::Point<int> mouse, juce::Rectangle<int> parentBounds,
                                                       juce::Rectangle<int> panelSize)
{
    const auto parentWidth = parentBounds.getWidth();
    const auto parentHeight = parentBounds.getHeight();
    const auto w = panelSize.getWidth();
    const auto h = panelSize.getHeight();

    // One axis: beside the mouse at an offset, on the other side when that would end too close
    // to the far edge, then held inside the margins (the near margin wins when both cannot).
    const auto place = [] (int mousePos, int offset, int size, int parentSize)
    {
        auto pos = mousePos + offset;

        // E.g. parent 400 wide, panel 200, mouse x 250: 264 + 200 > 394, so the panel flips left
        // to 250 - 200 - 14 = 36.
        if (pos + size > parentSize - edgeMargin)
            pos = mousePos - size - offset;

        if (pos < edgeMargin)
            return edgeMargin;

        // A panel wider than the parent minus both margins lands on the near margin: a panel of
        // 300 in a parent of 250 gets max(6, -56), so 6.
        return juce::jmin (pos, juce::jmax (edgeMargin, parentSize - size - edgeMargin));
    };

    return { place (mouse.x, 14, w, parentWidth), place (mouse.y, 18, h, parentHeight), w, h };
}

void HoverInfoPanel::paint (juce::Graphics& g)
{
    const auto& colours = getThemeColours();
    const auto w = getWidth();
    const auto h = getHeight();

    g.setColour (colours.hoverPanelBackground.withAlpha ((juce::uint8) 0xfa));
    g.fillRect (0, 0, w, h);

    g.setColour (colours.hoverPanelOutline);
    g.drawRect (juce::Rectangle<float> (0.0f, 0.0f, (float) w, (float) h), 1.0f);

    g.setFont (bodyFont);
    g.setColour (colours.hoverPanelText);

    // Rows of 15 px go down from the top padding; a panel too short for its lines cuts the last
    // row short and drops the rest.
    auto remaining = juce::jmax (h - 2 * padding, 0);
    auto y = padding;

    for (const auto& line : lines)
    {
        if (remaining <= 0)
            break;

        const auto thisLineHeight = juce::jmin (remaining, lineHeight);
        // One line, with no horizontal squeezing allowed, so JUCE cuts off a line wider than the
        // padded width rather than narrowing it.
        g.drawFittedText (line, padding, y, juce::jmax (w - 2 * padding, 0), thisLineHeight,
                          juce::Justification::centredLeft, 1, 1.0f);
        y += thisLineHeight;
        remaining -= thisLineHeight;
    }
}
