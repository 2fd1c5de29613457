#pragma once

#include <juce_core/juce_core.h>

#include <optional>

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

/** The text made ready for juce::JSON::parse, or nothing for text that must not be given to it
    at all: broken UTF-8, nesting deeper than maxDepth arrays or objects, an empty property name
    or a '-' that no digit follows (the parser asserts on both, and reads "-x" as the number -72).

    A number the parser cannot hold is replaced by null, so that the rest of the document stays
    readable: an integer part beyond the 64-bit range, or an exponent beyond the range of an int
    (the parser adds both up without overflow checks). Every other number, and all the rest of
    the text, is left exactly as it was.

    Scans the text as juce::JSON does: brackets count outside string constants (either quote,
    with backslash escapes), and a number is read where the parser would read a value.
*/
std::optional<juce::String> makeJsonSafeToParse (const juce::String& jsonText, int maxDepth);

/** juce::JSON::parse of what makeJsonSafeToParse makes of the text; a void value for text that
    it refuses, as for any text that is no JSON.
*/
juce::var parseUntrustedJson (const juce::String& jsonText, int maxDepth);
