#pragma once

#include <juce_graphics/juce_graphics.h>

/** The text trimmed of surrounding whitespace, with "." appended unless it is empty or already
    ends in '.', '!' or '?'.
*/
juce::String ensureTrailingPeriod (const juce::String& text);

/** Greedy word wrap: each "\n" starts a paragraph (an empty one gives an empty line), words are
    separated by single spaces and a run in double quotes counts as one word. A line takes words
    while it stays within maximumWidth; a word wider than that stands alone on its own line.
*/
juce::StringArray wrapTextToWidth (const juce::String& text, const juce::Font& font, float maximumWidth);
