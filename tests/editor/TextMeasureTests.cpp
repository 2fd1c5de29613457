/*
 * Tests the editor's text measuring against the embedded UI font: width as advances summed, height
 * as wrapped lines times one line's height, and fitting text into a box by cutting at a word. The
 * helpers take the advance and line height from the font itself, so each case is written in
 * characters and lines, not pixels. Table-driven tests name each failing case through
 * SCOPED_TRACE.
 */
#include "ui/editor/TextMeasure.h"
#include "ui/lookandfeel/UiFont.h"

#include <gtest/gtest.h>

namespace
{
    // The embedded face is monospaced: every character advances the same, which lets the tests
    // build texts that fill a width exactly. Made on use: fonts need JUCE running.
    juce::Font bodyFont()                   { return makeUiFont (12.0f); }

    float advance()                         { return measureTextWidth (bodyFont(), "x"); }
    // One pixel over the exact width, so count characters fit but count plus one do not; with an
    // advance of 7.2, nine characters give ceil(64.8) + 1 = 66.
    int widthForCharacters (int count)      { return (int) std::ceil (advance() * (float) count) + 1; }
    // One character on a very wide line measures exactly one line.
    int lineHeight()                        { return measureTextHeight ("x", bodyFont(), 1000); }
}

TEST (TextMeasure, WidthIsOneAdvancePerCharacterWhitespaceIncluded)
{
    EXPECT_EQ (measureTextWidth (bodyFont(), {}), 0.0f);
    EXPECT_NEAR (measureTextWidth (bodyFont(), "abcd"), 4.0f * advance(), 0.01f);
    EXPECT_NEAR (measureTextWidth (bodyFont(), "ab  "), 4.0f * advance(), 0.01f);   // trailing spaces count
    // Doubling the font size doubles each advance, so four characters at 24 span eight advances at
    // 12, with the tolerance doubled to match.
    EXPECT_NEAR (measureTextWidth (makeUiFont (24.0f), "abcd"), 8.0f * advance(), 0.02f);
}

TEST (TextMeasure, HeightCountsTheWrappedLines)
{
    const auto line = lineHeight();
    ASSERT_GE (line, 12);
    ASSERT_LE (line, 20);

    // At nine characters a line holds "aaaa bbbb", so five words take three lines, while a single
    // twenty-character word is expected to stay one line.
    const struct { const char* name; juce::String text; int width; int lines; } cases[] =
    {
        { "empty",                      {},                                         200,                     0 },
        { "no width",                   "word",                                     0,                       0 },
        { "one line",                   "aaaa bbbb",                                widthForCharacters (9),  1 },
        { "line breaks",                "a\nb\nc",                                  200,                     3 },
        { "wrapped at words",           "aaaa bbbb cccc dddd eeee",                 widthForCharacters (9),  3 },
        { "a word longer than the line", "aaaaaaaaaaaaaaaaaaaa",                    widthForCharacters (9),  1 },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        // Line heights are fractional; the total is rounded up once.
        EXPECT_NEAR (measureTextHeight (c.text, bodyFont(), c.width), c.lines * line, c.lines > 1 ? c.lines : 0);
    }
}

TEST (TextMeasure, FittingKeepsWhatFitsAndCutsAtAWord)
{
    const auto line = lineHeight();

    // At thirteen characters "aaaa bbbb..." (12) fits but "aaaa bbbb cccc" (14) does not; at nine
    // the ellipsis itself would wrap, so it is left off.
    const struct { const char* name; juce::String text; int width; int maxHeight; juce::String expected; } cases[] =
    {
        { "fits, line breaks kept",      "one\ntwo",                      200,                     2 * line, "one\ntwo" },
        { "empty",                       {},                              200,                     line,     {} },
        { "no height",                   "one",                           200,                     0,        {} },
        { "cut with an ellipsis",        "aaaa bbbb cccc dddd",           widthForCharacters (13), line,     "aaaa bbbb..." },
        { "ellipsis would wrap",         "aaaa bbbb cccc dddd",           widthForCharacters (9),  line,     "aaaa bbbb" },
        { "cut text is single-spaced",   "aaaa\n\nbbbb   cccc dddd eeee", widthForCharacters (13), line,     "aaaa bbbb..." },
        { "not even one word",           "aaaa bbbb",                     widthForCharacters (9),  line - 2, {} },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        const auto fitted = fitTextWithEllipsis (c.text, bodyFont(), c.width, c.maxHeight);
        EXPECT_EQ (fitted, c.expected);
        // Whatever is returned must fit the height it was given, with a zero height clamped to 0.
        EXPECT_LE (measureTextHeight (fitted, bodyFont(), c.width), juce::jmax (0, c.maxHeight));
    }
}
