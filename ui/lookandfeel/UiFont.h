#pragma once

#include <juce_graphics/juce_graphics.h>

/** The editor's one font family: the embedded JetBrains Mono, regular or bold, at a height in
    pixels.

    Both typefaces are parsed from the embedded resources on the first call and shared by every
    font returned afterwards. The bold face carries its own weight: never restyle a returned font
    (setBold, setStyleFlags, withStyle), since that drops the embedded typeface.
*/
juce::Font makeUiFont (float height, bool bold = false);

/** The width of the text's glyphs set on one line in the font (no width limit, no ellipsis),
    whitespace included; 0 for an empty text. The one rule every layout here measures text by.
*/
float measureTextWidth (const juce::Font& font, const juce::String& text);
