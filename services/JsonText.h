#pragma once

#include <juce_core/juce_core.h>

/** Checks for text from outside (the network, a settings file) before juce::String operations
    or juce::JSON see it. Free functions without state, safe on any thread.
*/

/** True when the text is well-formed UTF-8 (no stray or missing continuation bytes, no
    overlong forms, surrogates or code points past U+10FFFF). JUCE's own check, which
    juce::String::createStringFromData uses, does not look at continuation bytes, so text from
    the network may hold broken sequences, and several juce::String operations step over one
    by its lead byte alone, past the end of the text: such text is checked with this first.
*/
bool isStrictUtf8 (const juce::String& text);

/** The text with each byte that starts no valid UTF-8 sequence replaced by U+FFFD. */
juce::String withValidUtf8 (const juce::String& text);

/** False for JSON text that juce::JSON must not be given: broken UTF-8, nesting deeper than
    maxDepth arrays or objects, an empty property name or a '-' that no digit follows (the
    parser asserts on both, and reads "-x" as the number -72), or a number whose integer part
    has more than 18 digits or whose exponent has more than 9 (the parser's sums overflow).
    Scans the text as juce::JSON does: brackets count outside string constants (either quote,
    with backslash escapes). Valid UTF-8 JSON within these limits always passes.
*/
bool isJsonSafeToParse (const juce::String& jsonText, int maxDepth);
