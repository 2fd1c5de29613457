#include "ui/controls/HoverText.h"

juce::String ensureTrailingPeriod (const juce::String& text)
{
    const auto trimmed = text.trim();

    if (trimmed.isEmpty())
        return trimmed;

    const auto last = trimmed.getLastCharacter();

    if (last == '.' || last == '!' || last == '?')
        return trimmed;

    return trimmed + ".";
}

float measureTextWidth (const juce::String& text, const juce::Font& font)
{
    juce::GlyphArrangement glyphs;
    glyphs.addCurtailedLineOfText (font, text, 0.0f, 0.0f, 1.0e10f, false);
    return glyphs.getBoundingBox (0, -1, true).getWidth();
}

juce::StringArray wrapTextToWidth (const juce::String& text, const juce::Font& font, float maximumWidth)
{
    juce::StringArray paragraphs;
    paragraphs.addTokens (text, "\n", "");

    juce::StringArray lines;

    for (const auto& paragraph : paragraphs)
    {
        juce::StringArray words;
        words.addTokens (paragraph, " ", "\"");

        juce::String line;

        for (const auto& word : words)
        {
            if (line.isEmpty())
            {
                line = word;
                continue;
            }

            const auto candidate = line + " " + word;

            if (measureTextWidth (candidate, font) <= maximumWidth)
            {
                line = candidate;
            }
            else
            {
                lines.add (line);
                line = word;
            }
        }

        lines.add (line);
    }

    return lines;
}
