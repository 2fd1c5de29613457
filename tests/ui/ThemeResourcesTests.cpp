/*
 * Tests the shared theme colour record, the embedded UI font and the binary resource table. Theme
 * entries are compared by ARGB value, with translucent ones rebuilt from a base RGB and an alpha
 * fraction by a local helper. Font tests check that makeUiFont hands out the embedded regular and
 * bold typefaces, reused across heights, and that bold renders more ink. Resource tests look names
 * up through BinaryData::getNamedResource, checking leading bytes, exact sizes where known, that a
 * miss sets the size to zero, and that the logo decodes as an image.
 */
#include "UiTestHelpers.h"

#include "ui/lookandfeel/EmbeddedResources.h"
#include "ui/lookandfeel/ThemeColours.h"
#include "ui/lookandfeel/UiFont.h"

#include <cstring>

namespace
{
    // The alpha byte of a fraction, rounded to the nearest integer.
    juce::uint32 withAlphaFraction (juce::uint32 rgb, double fraction)
    {
        // For example 0.38 gives 96.9 + 0.5 = 97.4, truncated to 97 or 0x61, so 0x5cdcff becomes
        // 0x615cdcff; 0.8 gives 204 (0xcc) and 0.92 gives 235 (0xeb).
        return (static_cast<juce::uint32> (fraction * 255.0 + 0.5) << 24) | (rgb & 0x00ffffffu);
    }
}

//==============================================================================
TEST (ThemeColours, IsOneSharedRecord)
{
    // Equal addresses show that every call returns the same object, not a copy.
    EXPECT_EQ (&getThemeColours(), &getThemeColours());
}

TEST (ThemeColours, TranslucentEntriesComeFromTheirBaseColours)
{
    const auto& theme = getThemeColours();

    // hoverPanelOutline appears twice, once derived by the helper and once as a literal, so the
    // helper's rounding is itself checked.
    const struct { const char* entry; juce::Colour actual; juce::uint32 expected; } cases[] =
    {
        { "textSecondary",     theme.textSecondary,     withAlphaFraction (0xffffff, 0.8) },
        { "hoverPanelText",    theme.hoverPanelText,    withAlphaFraction (0xffffff, 0.92) },
        { "hoverPanelOutline", theme.hoverPanelOutline, withAlphaFraction (0x5cdcff, 0.38) },
        { "hoverPanelOutline", theme.hoverPanelOutline, 0x615cdcff },
        { "modalScrim",        theme.modalScrim,        0xaa000000 },
        { "accent",            theme.accent,            0xff5cdcff },
    };

    for (const auto& c : cases)
        EXPECT_EQ (c.actual.getARGB(), c.expected) << c.entry;
}

//==============================================================================
TEST (UiFont, GivesTheEmbeddedRegularAndBoldFaces)
{
    // Any FontOptions assertion while building the fonts fails this test through the logger.
    const auto regular = makeUiFont (13.0f);
    const auto bold = makeUiFont (13.0f, true);

    const struct { const juce::Font& font; const char* style; } cases[] = { { regular, "Regular" }, { bold, "Bold" } };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.style);
        const auto typeface = c.font.getTypefacePtr();
        ASSERT_NE (typeface, nullptr);
        // Both faces report the same family name; only the style string tells them apart.
        EXPECT_EQ (typeface->getName(), "JetBrains Mono");
        EXPECT_EQ (typeface->getStyle(), c.style);
        EXPECT_FLOAT_EQ (c.font.getHeight(), 13.0f);
    }

    // Distinct typeface objects, so bold is its own face and not the regular one drawn heavier.
    EXPECT_NE (regular.getTypefacePtr(), bold.getTypefacePtr());
}

TEST (UiFont, EveryFontSharesTheTwoTypefaces)
{
    // Holding the first fonts keeps their typefaces alive, so a fresh parse could not reuse them.
    const auto firstRegular = makeUiFont (13.0f);
    const auto firstBold = makeUiFont (11.0f, true);

    // Heights differ, yet the typeface pointer must equal the first fonts', so only the font
    // height changes while the typeface objects stay the same.
    for (const auto height : { 10.0f, 13.0f, 32.0f })
    {
        EXPECT_EQ (makeUiFont (height).getTypefacePtr(), firstRegular.getTypefacePtr());
        EXPECT_EQ (makeUiFont (height, true).getTypefacePtr(), firstBold.getTypefacePtr());
        EXPECT_FLOAT_EQ (makeUiFont (height, true).getHeight(), height);
    }
}

TEST (UiFont, BoldInksHeavierThanRegular)
{
    const auto inkOf = [] (const juce::Font& font)
    {
        const auto image = UiTestHelpers::paintWith (200, 40, juce::Colours::black, [&] (juce::Graphics& g)
        {
            g.setColour (juce::Colours::white);
            g.setFont (font);
            g.drawText ("Vesk1 Init", 0, 0, 200, 40, juce::Justification::centredLeft, false);
        });

        // Summing the red channel of white text on black measures total coverage, so heavier
        // strokes give a larger sum.
        double sum = 0.0;

        for (int y = 0; y < image.getHeight(); ++y)
            for (int x = 0; x < image.getWidth(); ++x)
                sum += image.getPixelAt (x, y).getRed();

        return sum;
    };

    const auto regular = inkOf (makeUiFont (20.0f));
    const auto bold = inkOf (makeUiFont (20.0f, true));

    EXPECT_GT (regular, 0.0);
    // Checking regular above zero first rules out a blank render; bold must then exceed regular by
    // more than 15 percent.
    EXPECT_GT (bold, regular * 1.15);
}

//==============================================================================
TEST (EmbeddedResources, AreFoundByTheirNamesOnly)
{
    const juce::uint8 trueType[] { 0x00, 0x01, 0x00, 0x00 };
    const juce::uint8 png[] { 0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n' };
    const char versionText[] = "1.0.60 Beta\n";

    // An exactSize of -1 means only the prefix is checked; the version text is compared whole, as
    // its 12 characters without the terminating null.
    const struct { const char* name; const void* prefix; size_t prefixSize; int exactSize; } found[] =
    {
        { "version_txt",              versionText, 12, 12 },
        { "header_logo_png",          png,         sizeof (png), -1 },
        { "JetBrainsMonoRegular_ttf", trueType,    sizeof (trueType), -1 },
        { "JetBrainsMonoBold_ttf",    trueType,    sizeof (trueType), -1 },
        // The table compares hashes, not names: this one hashes like "version_txt".
        { "version_tyU",              versionText, 12, 12 },
    };

    for (const auto& c : found)
    {
        SCOPED_TRACE (c.name);
        int size = -1;
        const auto* data = BinaryData::getNamedResource (c.name, size);
        ASSERT_NE (data, nullptr);
        ASSERT_GE (size, (int) c.prefixSize);
        EXPECT_EQ (std::memcmp (data, c.prefix, c.prefixSize), 0);

        if (c.exactSize >= 0)
        {
            EXPECT_EQ (size, c.exactSize);
        }
    }

    // Names that differ by separator, case, extension or a missing suffix must all miss.
    for (const auto* name : { "", "version.txt", "VERSION_TXT", "JetBrainsMono-Regular.ttf", "header_logo" })
    {
        SCOPED_TRACE (name);
        // Preset to a non-zero value, so the check shows that the call writes 0 on a miss.
        int size = 12345;
        EXPECT_EQ (BinaryData::getNamedResource (name, size), nullptr);
        EXPECT_EQ (size, 0);
    }

    int size = 12345;
    // A null name must miss in the same way, also setting the size to 0.
    EXPECT_EQ (BinaryData::getNamedResource (nullptr, size), nullptr);
    EXPECT_EQ (size, 0);
}

TEST (EmbeddedResources, LogoIsASquareImageWithTransparency)
{
    int size = 0;
    const auto* data = BinaryData::getNamedResource ("header_logo_png", size);
    ASSERT_NE (data, nullptr);

    const auto logo = juce::ImageFileFormat::loadFrom (data, (size_t) size);
    ASSERT_TRUE (logo.isValid());
    EXPECT_EQ (logo.getWidth(), 1500);
    EXPECT_EQ (logo.getHeight(), 1500);
    EXPECT_TRUE (logo.hasAlphaChannel());
    EXPECT_EQ (logo.getPixelAt (0, 0).getAlpha(), 0);
    // The corner pixel must be fully transparent and the centre of the 1500 square fully opaque.
    EXPECT_EQ (logo.getPixelAt (750, 750).getAlpha(), 255);
}
