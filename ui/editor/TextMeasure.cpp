/*
 * Measures how tall a text wraps to at a given width using a juce::TextLayout, and cuts a text
 * that is too tall back to the longest run of whole leading words that fits. fitTextWithEllipsis
 * calls measureTextHeight once for the whole text, once for each growing prefix, and once more to
 * test the "..." ending.
 */
#include "ui/editor/TextMeasure.h"

#include "ui/lookandfeel/ThemeColours.h"

#include <cmath>

int measureTextHeight (const juce::String& text, const juce::Font& font, int width)
{
    if (text.isEmpty() || width < 1)
        return 0;

    juce::AttributedString attributed;
    attributed.append (text, font, getThemeColours().textSecondary);
    attributed.setJustification (juce::Justification::centredLeft);

    juce::TextLayout layout;
    // The height limit is far beyond any real box, so the layout never clips and only the width
    // decides where lines wrap.
    layout.createLayout (attributed, (float) width, 10000000.0f);
    return (int) std::ceil (layout.getHeight());
}

juce::String fitTextWithEllipsis (const juce::String& text, const juce::Font& font, int width, int maxHeight)
{
    if (text.isEmpty() || maxHeight < 1)
        return {};

    if (measureTextHeight (text, font, width) <= maxHeight)
        return text;

    // Runs of separators give empty tokens; skipping them keeps the words single-spaced.
    const auto words = juce::StringArray::fromTokens (text, " \n\r\t", "");
    juce::String fitted;

    for (const auto& word : words)
    {
        if (word.isEmpty())
            continue;

        const auto candidate = fitted.isEmpty() ? word : fitted + " " + word;

        // Stops at the first word that overflows, and no shorter later word is tried. The result
        // is therefore always a prefix of the text's words.
        if (measureTextHeight (candidate, font, width) > maxHeight)
            break;

        fitted = candidate;
    }

    if (fitted.isEmpty())
        return {};

    const auto withEllipsis = fitted + "...";
    // If adding "..." pushes the last line over the limit, the fitted words are returned without
    // it rather than dropping one more word.
    return measureTextHeight (withEllipsis, font, width) <= maxHeight ? withEllipsis : fitted;
}

