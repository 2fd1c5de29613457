/*
 * Checks the icon set's name lookup, drawable creation, drawing and cache through their public
 * functions. A local table of canonical names and aliases drives most tests: each alias must
 * resolve to the very same SVG pointer as its canonical name, and each icon is parsed,
 * bounds-checked, drawn and colour-tested in turn. The lookup tests feed mixed-case, padded and
 * unknown names to iconSvgForName, getIconDrawable and createIconDrawable together, so the three
 * must agree. Drawing tests paint onto an opaque black canvas through UiTestHelpers and inspect
 * the pixels, and the cache test reads getIconCacheSize before and after draws in colours unique
 * to each run.
 */
#include "UiTestHelpers.h"

#include "ui/lookandfeel/IconSet.h"

#include <vector>

namespace
{
    // One icon as the tests expect it: the name iconSvgForName must accept, plus every other
    // spelling that must yield the same SVG pointer. An empty alias list means the icon has no
    // other spelling.
    struct IconNames
    {
        const char* canonical;
        std::vector<const char*> aliases;
    };

    // Written out here, apart from the icon set's own table, so that a lost or misspelt alias shows.
    const std::vector<IconNames> allIcons
    {
        { "x",                      { "close" } },
        { "lock",                   { "locked" } },
        { "key-square",             { "keysquare", "keySquare" } },
        { "dice",                   { "dice-5", "random" } },
        { "dice-2",                 {} },
        { "activity",               { "pulse", "live" } },
        { "power",                  {} },
        { "settings",               { "gear" } },
        { "message-circle-warning", { "messageCircleWarning", "bug", "bug-report", "bugReport" } },
        { "chevron-left",           { "arrow-left", "left" } },
        { "chevron-right",          { "arrow-right", "right" } },
        { "undo-2",                 { "undo2", "history-undo-2" } },
        { "redo-2",                 { "redo2", "history-redo-2" } },
        { "star",                   { "favorite" } },
        { "star-filled",            { "star-fill", "favorite-filled" } },
        { "search",                 { "find", "magnifying-glass", "magnifier" } },
        { "rotate-ccw",             { "rotateCcw", "undo", "history-undo" } },
        { "rotate-cw",              { "rotateCw", "redo", "history-redo" } },
    };

    // Opaque black, so any ink shows as a raised channel and inkBounds can tell drawn pixels from
    // the background.
    const juce::Colour canvas { 0xff000000 };
}

//==============================================================================
TEST (IconSet, EveryNameAndAliasParsesToAnIconInsideItsFrame)
{
    // The 24 x 24 frame the comment below refers to; drawable bounds are compared in the SVG's own
    // units, before any fitting to an area.
    const juce::Rectangle<float> frame (0.0f, 0.0f, 24.0f, 24.0f);

    for (const auto& icon : allIcons)
    {
        SCOPED_TRACE (icon.canonical);
        const auto* svg = iconSvgForName (icon.canonical);
        // ASSERT ends the test at the first icon without an SVG, since the steps after it rely on
        // one.
        ASSERT_NE (svg, nullptr);

        // Pointer equality, not text equality: each alias must reach the one SVG stored for its
        // icon.
        for (const auto* alias : icon.aliases)
            EXPECT_EQ (iconSvgForName (alias), svg) << alias;

        const auto drawable = createIconDrawable (icon.canonical);
        ASSERT_NE (drawable, nullptr);

        const auto bounds = drawable->getDrawableBounds();
        EXPECT_FALSE (bounds.isEmpty());

        // The two rotate arrows' arcs pass above the top edge, as drawn; everything else stays
        // inside the 24 x 24 frame, strokes included.
        const auto isRotate = juce::String (icon.canonical).startsWith ("rotate");
        // withTop moves only the top edge, to -2.2, and keeps the bottom at 24, so the rotate
        // icons get 2.2 units of headroom and nothing more.
        const auto allowed = isRotate ? frame.withTop (-2.2f) : frame;
        EXPECT_TRUE (allowed.contains (bounds)) << bounds.toString();

        if (isRotate)
        {
            // Pinning the top at -2.07 within 0.1 checks the overshoot itself, so an arc cropped
            // back inside the frame also fails.
            EXPECT_NEAR (bounds.getY(), -2.07f, 0.1f);
        }

        // With aliases, the first alias is looked up; with none, the canonical name is compared
        // with itself, which still requires getIconDrawable to return the same pointer on repeated
        // calls.
        EXPECT_EQ (getIconDrawable (icon.canonical), getIconDrawable (icon.aliases.empty() ? icon.canonical : icon.aliases.front()));
    }
}

TEST (IconSet, NamesMatchWholeIgnoringCase)
{
    // A null drawsAs means the name must match no icon at all.
    const struct { const char* name; const char* drawsAs; } cases[] =
    {
        { "CHEVRON-LEFT",   "chevron-left" },
        { "Undo2",          "undo-2" },
        { "undo",           "rotate-ccw" },     // not undo-2
        { "REDO",           "rotate-cw" },
        { "BugReport",      "message-circle-warning" },
        { "X",              "x" },
        { " x",             nullptr },          // trimming is the property reader's job
        { "chevron",        nullptr },
        { "undo-3",         nullptr },
        { "",               nullptr },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        // The expectation is looked up from the canonical name, so a case passes only when both
        // names reach the same SVG.
        const auto* expected = c.drawsAs != nullptr ? iconSvgForName (c.drawsAs) : nullptr;
        EXPECT_EQ (iconSvgForName (c.name), expected);
        EXPECT_EQ (getIconDrawable (c.name), c.drawsAs != nullptr ? getIconDrawable (c.drawsAs) : nullptr);
        // Only whether a drawable is made is compared, not its pointer.
        EXPECT_EQ (createIconDrawable (c.name) != nullptr, c.drawsAs != nullptr);
    }
}

//==============================================================================
TEST (IconSet, EachIconDrawsInTheGivenColourFittedToTheArea)
{
    const juce::Colour red { 0xffff2020 };
    // Right edge 44, bottom 36, centre (24, 21); the 48 x 40 image leaves a margin on every side,
    // so ink outside the area would show.
    const juce::Rectangle<float> area (4.0f, 6.0f, 40.0f, 30.0f);

    for (const auto& icon : allIcons)
    {
        SCOPED_TRACE (icon.canonical);
        bool drawn = false;
        const auto image = UiTestHelpers::paintWith (48, 40, canvas, [&] (juce::Graphics& g)
        {
            drawn = drawIcon (g, icon.canonical, area, red);
        });
        ASSERT_TRUE (drawn);

        // Every pixel is the colour at some coverage: no white left from the original.
        const auto offColour = UiTestHelpers::countPixels (image, [] (juce::Colour c) { return c.getGreen() > 0x28 || c.getBlue() > 0x28; });
        EXPECT_EQ (offColour, 0);

        // Fitted by what it draws: centred, touching both edges of the area along one axis.
        const auto ink = UiTestHelpers::inkBounds (image, canvas);
        EXPECT_TRUE (area.toNearestIntEdges().contains (ink)) << ink.toString();
        // One pixel of slack each way: the edges 4 and 44 give x <= 5 and right >= 43, and the
        // edges 6 and 36 give y <= 7 and bottom >= 35.
        const auto fillsWidth = ink.getX() <= 5 && ink.getRight() >= 43;
        const auto fillsHeight = ink.getY() <= 7 && ink.getBottom() >= 35;
        EXPECT_TRUE (fillsWidth || fillsHeight) << ink.toString();
        // The area's centre is (24, 21); 1.5 pixels allows for antialiasing and rounding of the
        // ink bounds.
        EXPECT_NEAR ((float) ink.getCentreX(), area.getCentreX(), 1.5f);
        EXPECT_NEAR ((float) ink.getCentreY(), area.getCentreY(), 1.5f);
    }
}

TEST (IconSet, DrawIconRefusesWhatItCannotDraw)
{
    // In order: an empty name, zero width, zero height, negative width, and a name that matches no
    // icon.
    const struct { const char* name; juce::Rectangle<float> area; } cases[] =
    {
        { "",              { 0.0f, 0.0f, 16.0f, 16.0f } },
        { "x",             { 2.0f, 2.0f, 0.0f, 16.0f } },
        { "x",             { 2.0f, 2.0f, 16.0f, 0.0f } },
        { "x",             { 2.0f, 2.0f, -4.0f, 16.0f } },
        { "no-such-icon",  { 0.0f, 0.0f, 16.0f, 16.0f } },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (juce::String (c.name) + " in " + c.area.toString());
        // Starts true, so a false result can only come from drawIcon.
        bool drawn = true;
        const auto image = UiTestHelpers::paintWith (20, 20, canvas, [&] (juce::Graphics& g)
        {
            drawn = drawIcon (g, c.name, c.area, juce::Colours::white);
        });

        EXPECT_FALSE (drawn);
        // A refused draw must also leave the canvas untouched.
        EXPECT_TRUE (UiTestHelpers::inkBounds (image, canvas).isEmpty());
    }
}

TEST (IconSet, CacheKeepsOneCopyPerNameAsWrittenAndColour)
{
    // Colours nothing else draws with (new ones on every run of the test), so that only this
    // test's entries are counted.
    static juce::uint32 run = 0;
    ++run;
    const juce::Colour first { 0xff120000 | run };
    const juce::Colour second { 0xff650000 | run };
    auto image = UiTestHelpers::makeImage (16, 16, canvas);
    juce::Graphics g (image);
    const juce::Rectangle<float> area (0.0f, 0.0f, 16.0f, 16.0f);

    ASSERT_TRUE (drawIcon (g, "chevron-left", area, first));
    // Read after the first draw, so whether that entry was already cached does not change the
    // count.
    const auto start = getIconCacheSize();

    EXPECT_TRUE (drawIcon (g, "chevron-left", area, second));
    // The same name in a new colour adds one entry.
    EXPECT_EQ (getIconCacheSize(), start + 1);

    EXPECT_TRUE (drawIcon (g, "Chevron-Left", area, first));
    // Lookup ignores case, but the cache keys by the name as written, so this spelling adds a
    // second entry.
    EXPECT_EQ (getIconCacheSize(), start + 2);

    // Repeating all three name and colour pairs three times must add nothing.
    for (int i = 0; i < 3; ++i)
    {
        EXPECT_TRUE (drawIcon (g, "chevron-left", area, first));
        EXPECT_TRUE (drawIcon (g, "Chevron-Left", area, first));
        EXPECT_TRUE (drawIcon (g, "chevron-left", area, second));
    }

    EXPECT_EQ (getIconCacheSize(), start + 2);
}

TEST (IconSet, RecolouringKeepsTheAlphaOfTheColour)
{
    const juce::Colour halfGreen { 0x8000ff00 };
    const auto image = UiTestHelpers::paintWith (24, 24, canvas, [&] (juce::Graphics& g)
    {
        drawIcon (g, "dice", { 0.0f, 0.0f, 24.0f, 24.0f }, halfGreen);
    });

    // The square's left edge runs through the middle of column 0: a fully covered pixel there
    // shows the colour at half strength over black.
    int brightest = 0;

    for (int y = 0; y < 24; ++y)
        brightest = juce::jmax (brightest, (int) image.getPixelAt (0, y).getGreen());

    // Alpha 0x80 over black gives about 0x80 green at full coverage; the tolerance of 3 absorbs
    // rounding, and taking the brightest row skips partly covered pixels.
    EXPECT_NEAR (brightest, 0x80, 3);
}
