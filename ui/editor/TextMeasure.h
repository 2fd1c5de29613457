#pragma once

#include <juce_graphics/juce_graphics.h>

/** How the dialog measures and fits its texts. */

/** Height in whole pixels (rounded up) of the text wrapped by words at the width, as a
    juce::TextLayout sets it; 0 for an empty text or a width below 1.
*/
int measureTextHeight (const juce::String& text, const juce::Font& font, int width);

/** The text itself when it fits the width within maxHeight; otherwise the longest run of its
    first words, joined by single spaces, with "..." appended when that still fits. Empty when
    not even the first word fits, for an empty text and for a maxHeight below 1.
*/
juce::String fitTextWithEllipsis (const juce::String& text, const juce::Font& font, int width, int maxHeight);
