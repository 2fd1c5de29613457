/*
 * Prepares help text for the hover panel. One function normalises the final punctuation; the other
 * wraps the text greedily into lines no wider than a given width, measured with measureTextWidth.
 */
#include "ui/controls/HoverText.h"

#include "ui/lookandfeel/UiFont.h"

juce::String ensureTrailingPeriod (const juce::String& text)
{
    const auto trimmed = text.trim();

    if (trimmed.isEmpty())
        return trimmed;

    const auto last = trimmed.getLastCharacter();

    // Only these three count; e.g. "Gain:" becomes "Gain:.".
    if (last == '.' || last == '!' || last == '?')
        return trimmed;

    return trimmed + ".";
}

juce::StringArray wrapTextToWidth (const juce::String& text, const juce::Font& font, float maximumWidth)
{
    juce::StringArray paragraphs;
    paragraphs.addTokens (text, "\n", "");

    juce::StringArray lines;

    for (const auto& paragraph : paragraphs)
    {
        juce::StringArray words;
        // A quoted run stays one token, so a quoted phrase is never split across lines.
        words.addTokens (paragraph, " ", "\"");

        juce::String line;

        for (const auto& word : words)
        {
            // The first word of a line is taken without measuring, so a word wider than the limit
            // still gets a line of its own.
            if (line.isEmpty())
            {
                line = word;
                continue;
            }

            const auto candidate = line + " " + word;

            if (measureTextWidth (font, candidate) <= maximumWidth)
            {
                line = candidate;
            }
            else
            {
                lines.add (line);
                line = word;
            }
        }

        // Reached for each paragraph, even one with no words, which is how an empty paragraph
        // yields an empty line.
        lines.add (line);
    }

    return lines;
}
