#include "EditorTestHelpers.h"
#include "support/X11TestDisplay.h"

#include "services/BrowserLauncher.h"
#include "services/SiteAddress.h"
#include "ui/editor/PluginHeader.h"
#include "ui/lookandfeel/EmbeddedResources.h"
#include "ui/lookandfeel/UiFont.h"

#include <algorithm>
#include <vector>

using EditorTestHelpers::leftButton;
using EditorTestHelpers::mouseEvent;
using UiTestHelpers::coloursNear;

namespace
{
    const juce::Colour black { 0xff000000 };
    const juce::Colour editorBackground { 0xff070707 };
    const juce::Colour accent { 0xff5cdcff };

    /** A header at its place in the editor (184 x 36), counting what its clicks do; the browser
        is a recorder.
    */
    class Header : public ::testing::Test
    {
    protected:
        Header()
        {
            header.setBounds (0, 0, 184, 36);
            header.setVisible (true);
            header.onMenu = [this] { ++menus; };
            header.onUpdate = [this] { ++updates; };
        }

        void press (juce::Point<float> at, juce::ModifierKeys mods = leftButton())
        {
            asComponent().mouseDown (mouseEvent (header, at, mods));
        }

        void release (juce::Point<float> at, juce::ModifierKeys mods = leftButton(), bool dragged = false)
        {
            asComponent().mouseUp (mouseEvent (header, at, mods, dragged));
        }

        void move (juce::Point<float> at)       { asComponent().mouseMove (mouseEvent (header, at)); }
        void leave()                            { asComponent().mouseExit (mouseEvent (header, { -1.0f, -1.0f })); }

        juce::Component& asComponent()          { return header; }

        juce::Point<float> logoCentre() const   { return header.getLogoArea().getCentre(); }
        juce::Point<float> siteCentre() const   { return header.getSiteLinkHitArea().getCentre(); }

        juce::Image paint (juce::Colour background = black)
        {
            return UiTestHelpers::paintComponent (header, background);
        }

        PluginHeader header;
        int menus = 0, updates = 0;
        juce::StringArray opened;
        const BrowserLauncher::ScopedOverride browser { [this] (const juce::String& a) { opened.add (a); return true; } };
    };

    bool isDotRed (juce::Colour c)  { return c.getRed() > 0x90 && c.getGreen() < 0x60 && c.getBlue() < 0x60; }

    int countRedPixels (const juce::Image& image)
    {
        return UiTestHelpers::countPixels (image, isDotRed);
    }

    /** The times between the dot's turns on and off while the message loop runs, from the first
        turn seen (which ends a period begun earlier) to the last, until that many intervals have
        passed or the time is up.
    */
    std::vector<double> measureBlinkIntervals (const PluginHeader& header, size_t intervals, int timeoutMs)
    {
        std::vector<double> turns;
        auto wasOn = header.isBlinkOn();

        EditorTestHelpers::runMessagesUntil ([&]
        {
            if (header.isBlinkOn() != wasOn)
            {
                wasOn = ! wasOn;
                turns.push_back (juce::Time::getMillisecondCounterHiRes());
            }

            return turns.size() > intervals;
        }, timeoutMs);

        std::vector<double> result;

        for (size_t i = 1; i < turns.size(); ++i)
            result.push_back (turns[i] - turns[i - 1]);

        return result;
    }

    /** The embedded logo, decoded here on its own, averaged over square blocks: what a correctly
        downscaled logo must look like over black (premultiplied colour).
    */
    juce::Image blockAveragedLogo (int block)
    {
        int size = 0;
        const auto* data = BinaryData::getNamedResource ("header_logo_png", size);
        const auto source = juce::ImageFileFormat::loadFrom (data, (size_t) size);
        const auto side = source.getWidth() / block;

        juce::Image result (juce::Image::RGB, side, side, true);

        for (int by = 0; by < side; ++by)
        {
            for (int bx = 0; bx < side; ++bx)
            {
                double sum[3] = {};

                for (int y = by * block; y < (by + 1) * block; ++y)
                {
                    for (int x = bx * block; x < (bx + 1) * block; ++x)
                    {
                        const auto c = source.getPixelAt (x, y);
                        const auto alpha = c.getAlpha() / 255.0;
                        sum[0] += c.getRed() * alpha;
                        sum[1] += c.getGreen() * alpha;
                        sum[2] += c.getBlue() * alpha;
                    }
                }

                const auto n = (double) block * block;
                result.setPixelAt (bx, by, juce::Colour ((juce::uint8) juce::roundToInt (sum[0] / n),
                                                         (juce::uint8) juce::roundToInt (sum[1] / n),
                                                         (juce::uint8) juce::roundToInt (sum[2] / n)));
            }
        }

        return result;
    }

    int largestDifference (const juce::Image& painted, const juce::Image& expected)
    {
        int worst = 0;

        for (int y = 0; y < expected.getHeight(); ++y)
        {
            for (int x = 0; x < expected.getWidth(); ++x)
            {
                const auto a = painted.getPixelAt (x, y), b = expected.getPixelAt (x, y);
                worst = juce::jmax (worst, std::abs (a.getRed() - b.getRed()), std::abs (a.getGreen() - b.getGreen()));
                worst = juce::jmax (worst, std::abs (a.getBlue() - b.getBlue()));
            }
        }

        return worst;
    }

}

//==============================================================================
TEST (PluginHeaderGeometry, AreasFollowTheTextBoxes)
{
    // A name 23 px high and a site text 120 x 9 in a 184 x 36 header: the two lines with their
    // 6 px gap overhang the header by one pixel at the top and the bottom.
    const juce::Rectangle<float> name (1.0f, -23.0f, 95.0f, 23.0f), site (0.5f, -7.0f, 120.0f, 9.0f);

    const struct
    {
        const char* name;
        float width, height;
        bool logo, update;
        juce::Rectangle<float> siteBox;
        float logoOffset;
        juce::Rectangle<float> logoArea, siteHit, dot, dotHit;
    }
    cases[] =
    {
        { "editor header with an update", 184, 36, true, true, site, 44,
          { 0, 0, 36, 36 }, { 38, 26, 132, 10 }, { 172, 31, 3, 3 }, { 166, 24.5f, 15.5f, 11.5f } },
        { "no update: no dot",            184, 36, true, false, site, 44,
          { 0, 0, 36, 36 }, { 38, 26, 132, 10 }, {}, {} },
        { "site text leaves no room",     184, 36, true, true, site.withWidth (130.0f), 44,
          { 0, 0, 36, 36 }, { 38, 26, 142, 10 }, {}, {} },
        { "dot just fits",                184, 36, true, true, site.withWidth (129.0f), 44,
          { 0, 0, 36, 36 }, { 38, 26, 141, 10 }, { 181, 31, 3, 3 }, { 175, 24.5f, 9, 11.5f } },
        { "no logo",                      184, 36, false, true, site, 0,
          {}, { 0, 26, 126, 10 }, { 128, 31, 3, 3 }, { 122, 24.5f, 15.5f, 11.5f } },
        { "narrower than high",           20, 36, true, false, site, 44,
          { 0, 0, 20, 36 }, {}, {}, {} },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        const auto g = computePluginHeaderGeometry (c.width, c.height, c.logo, c.update, name, c.siteBox);

        EXPECT_FLOAT_EQ (g.logoOffset, c.logoOffset);
        EXPECT_FLOAT_EQ (g.textTop, -1.0f);
        EXPECT_FLOAT_EQ (g.siteTop, 28.0f);
        EXPECT_EQ (g.logoArea, c.logoArea);
        EXPECT_EQ (g.siteLinkHitArea, c.siteHit);
        EXPECT_EQ (g.updateDotArea, c.dot);
        EXPECT_EQ (g.updateDotHitArea, c.dotHit);
    }
}

TEST_F (Header, HoldsTheProductTextsAndFitsTheDotInTheEditorsHeader)
{
    EXPECT_EQ (header.getVersionText(), "1.0.60 Beta");   // the resource ends in a line feed
    EXPECT_EQ (SiteAddress::getHost(), "www.qirena-audio.com");

    header.setUpdateAvailable (true);
    const auto dot = header.getUpdateDotArea();
    const auto site = header.getSiteLinkHitArea();

    // 8 px right of the site text's ink (the hit area reaches 6 px beyond it), inside the header.
    EXPECT_FLOAT_EQ (dot.getX(), site.getRight() - 6.0f + 8.0f);
    EXPECT_EQ (header.getLocalBounds().toFloat().getIntersection (dot), dot);
    EXPECT_NEAR (dot.getCentreY(), site.getCentreY(), 0.01f);
}

TEST_F (Header, ClicksRunOneActionAndNeverAfterADrag)
{
    const auto logo = logoCentre();
    const auto site = siteCentre();

    header.setUpdateAvailable (true);
    const auto dot = header.getUpdateDotArea().getCentre();
    const auto dotEdge = header.getUpdateDotHitArea().getTopRight().translated (-0.5f, 0.5f);
    header.setUpdateAvailable (false);

    const struct
    {
        const char* name;
        bool update;
        juce::Point<float> pressAt, releaseAt;
        juce::ModifierKeys mods;
        bool dragged;
        int menus, updates, opened;
    }
    cases[] =
    {
        { "logo",                            false, logo, logo,    leftButton(), false, 1, 0, 0 },
        { "site",                            false, site, site,    leftButton(), false, 0, 0, 1 },
        { "dot",                             true,  dot,  dot,     leftButton(), false, 0, 1, 0 },
        { "edge of the dot's hit area",      true,  dotEdge, dotEdge, leftButton(), false, 0, 1, 0 },
        { "where the dot would be",          false, dot,  dot,     leftButton(), false, 0, 0, 0 },
        { "logo dragged",                    false, logo, logo,    leftButton(), true,  0, 0, 0 },
        { "site dragged",                    false, site, site,    leftButton(), true,  0, 0, 0 },
        { "dot dragged",                     true,  dot,  dot,     leftButton(), true,  0, 0, 0 },
        { "pressed on the logo, released on the site", false, logo, site, leftButton(), false, 0, 0, 0 },
        { "pressed on the site, released on the logo", false, site, logo, leftButton(), false, 0, 0, 0 },
        { "right button on the logo",        false, logo, logo, EditorTestHelpers::rightButton(), false, 0, 0, 0 },
        { "right button on the site",        false, site, site, EditorTestHelpers::rightButton(), false, 0, 0, 0 },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        menus = updates = 0;
        opened.clear();
        header.setUpdateAvailable (c.update);

        press (c.pressAt, c.mods);
        release (c.releaseAt, c.mods, c.dragged);

        EXPECT_EQ (menus, c.menus);
        EXPECT_EQ (updates, c.updates);
        EXPECT_EQ (opened.size(), c.opened);

        if (c.opened > 0)
        {
            EXPECT_EQ (opened[0], SiteAddress::getBaseAddress());
        }
    }

    // Without callbacks the logo and the dot do nothing.
    header.onMenu = nullptr;
    header.onUpdate = nullptr;
    header.setUpdateAvailable (true);
    press (logo);
    release (logo);
    press (dot);
    release (dot);
    EXPECT_EQ (menus + updates, 0);
}

TEST_F (Header, HoverSetsTheTooltipAndThePointer)
{
    header.setUpdateAvailable (true);

    const struct { const char* name; juce::Point<float> at; juce::String tooltip; bool pointing; } cases[] =
    {
        { "logo",      logoCentre(),                              "Open the menu.",               true },
        { "site",      siteCentre(),                              "Open www.qirena-audio.com.",   true },
        { "dot",       header.getUpdateDotArea().getCentre(),     "An update is ready.",          true },
        { "name",      { 60.0f, 8.0f },                           {},                             false },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        move (c.at);
        EXPECT_EQ (header.getTooltip(), c.tooltip);
        EXPECT_EQ (header.getMouseCursor() == juce::MouseCursor (juce::MouseCursor::PointingHandCursor), c.pointing);
    }

    move (logoCentre());
    leave();
    EXPECT_EQ (header.getTooltip(), juce::String());
    EXPECT_EQ (header.getMouseCursor(), juce::MouseCursor (juce::MouseCursor::NormalCursor));

    move (siteCentre());
    header.setVisible (false);   // hiding clears the hover
    EXPECT_EQ (header.getMouseCursor(), juce::MouseCursor (juce::MouseCursor::NormalCursor));
}

//==============================================================================
TEST_F (Header, LogoIsDecodedOnceAndAveragedDownToItsPixels)
{
    // Every editor opened in the process shares the one decoded image.
    const PluginHeader another;
    ASSERT_TRUE (header.getLogoImage().isValid());
    EXPECT_EQ (header.getLogoImage().getWidth(), 1500);
    EXPECT_EQ (another.getLogoImage().getPixelData(), header.getLogoImage().getPixelData());

    // At 30 px each logo pixel covers exactly 50 x 50 source pixels (25 x 25 on a 2x display),
    // so the right result is the plain block average; bilinear sampling from 1500 px would alias.
    header.setSize (184, 30);

    const auto plain = paint();
    EXPECT_LE (largestDifference (plain, blockAveragedLogo (50)), 2);

    juce::Image doubled (juce::Image::ARGB, 368, 60, true, juce::SoftwareImageType());
    {
        juce::Graphics g (doubled);
        g.fillAll (black);
        g.addTransform (juce::AffineTransform::scale (2.0f));
        header.paintEntireComponent (g, true);
    }
    EXPECT_LE (largestDifference (doubled, blockAveragedLogo (25)), 2);
}

TEST_F (Header, PressedLogoShrinksAboutItsCentreAndTheWashFollowsItsAlpha)
{
    const juce::Colour white { 0xffffffff };

    const auto plain = paint();
    const auto plainOverWhite = paint (white);
    move (logoCentre());
    const auto hovered = paint();
    press (logoCentre());
    const auto pressed = paint();
    const auto pressedOverWhite = paint (white);
    release (logoCentre());
    EXPECT_EQ (menus, 1);

    // 1.5 % smaller about the centre: a quarter of a pixel of background shows along all four
    // edges alike, where the full-size logo covered them.
    for (const auto& edge : { juce::Point { 18, 0 }, juce::Point { 18, 35 }, juce::Point { 0, 18 }, juce::Point { 35, 18 } })
    {
        SCOPED_TRACE (edge.toString());
        EXPECT_GT (pressedOverWhite.getPixelAt (edge.x, edge.y).getRed(), plainOverWhite.getPixelAt (edge.x, edge.y).getRed() + 30);
        EXPECT_GT (pressedOverWhite.getPixelAt (edge.x, edge.y).getRed(), 0x50);
    }

    // The accent wash only where the logo is opaque: its transparent corner stays background.
    EXPECT_EQ (hovered.getPixelAt (0, 0), black);
    EXPECT_EQ (pressed.getPixelAt (0, 0), black);

    // A pixel of the dark tile: washed at 0x26 while hovered, 0x33 while pressed.
    const auto tile = plain.getPixelAt (4, 10);
    EXPECT_TRUE (coloursNear (hovered.getPixelAt (4, 10), tile.overlaidWith (accent.withAlpha ((juce::uint8) 0x26))));
    EXPECT_TRUE (coloursNear (pressed.getPixelAt (4, 10), tile.overlaidWith (accent.withAlpha ((juce::uint8) 0x33))));
}

TEST_F (Header, SiteTextBrightensAndUnderlinesWhileHoveredAndPressed)
{
    const auto site = header.getSiteLinkHitArea().toNearestIntEdges();
    const auto underlineY = site.getBottom() - 2;   // the ink bottom

    const auto plain = paint();
    move (siteCentre());
    const auto hovered = paint();
    press (siteCentre());
    const auto pressed = paint();

    const auto peakBlue = [&site, underlineY] (const juce::Image& image)
    {
        int peak = 0;

        for (int y = site.getY(); y < underlineY - 1; ++y)
            for (int x = site.getX(); x < site.getRight(); ++x)
                peak = juce::jmax (peak, (int) image.getPixelAt (x, y).getBlue());

        return peak;
    };

    // Alpha 219, 235, 250 of the accent: the same glyph coverage at three strengths.
    ASSERT_GT (peakBlue (plain), 0x80);
    EXPECT_NEAR ((double) peakBlue (hovered) / peakBlue (plain), 235.0 / 219.0, 0.02);
    EXPECT_NEAR ((double) peakBlue (pressed) / peakBlue (plain), 250.0 / 219.0, 0.02);

    const auto underlineInk = [&] (const juce::Image& image)
    {
        double sum = 0.0;

        for (int y = underlineY - 2; y <= underlineY + 2; ++y)
            for (int x = site.getX(); x < site.getRight(); ++x)
                sum += image.getPixelAt (x, y).getBlue() - plain.getPixelAt (x, y).getBlue();

        return sum;
    };

    // The underline runs the width of the text; pressed it is 1.5 px instead of 1 px.
    const auto textWidth = site.getWidth() - 12;
    EXPECT_GT (underlineInk (hovered), 0.8 * textWidth * 235.0);
    EXPECT_GT (underlineInk (pressed), 1.3 * underlineInk (hovered));
    EXPECT_EQ (menus + updates + opened.size(), 0);
}

TEST_F (Header, SnapshotsOfThePlainUpdateAndHoveredStates)
{
    EditorTestHelpers::writeSnapshot (paint (editorBackground), "header-plain");

    header.setUpdateAvailable (true);
    const auto withDot = paint (editorBackground);
    EditorTestHelpers::writeSnapshot (withDot, "header-update-dot");

    // The dot is the only red, a 3 px disc at its area.
    const auto red = UiTestHelpers::boundsWhere (withDot, isDotRed);
    EXPECT_LE (red.toFloat().getCentre().getDistanceFrom (header.getUpdateDotArea().getCentre()), 1.0f)
        << red.toString() << " " << header.getUpdateDotArea().toString();
    EXPECT_LE (red.getWidth(), 4);
    EXPECT_LE (red.getHeight(), 4);
    EXPECT_EQ (countRedPixels (paint (editorBackground)), countRedPixels (withDot));

    move (siteCentre());
    EditorTestHelpers::writeSnapshot (paint (editorBackground), "header-site-hovered");
}

//==============================================================================
TEST_F (Header, DotWaitsWhileTheHeaderIsNotShowing)
{
    // Not on screen: the dot is drawn but does not blink, and a stray tick stops nothing twice.
    header.setUpdateAvailable (true);
    EXPECT_TRUE (header.isBlinkOn());
    EXPECT_FALSE (header.isBlinking());
    EXPECT_GT (countRedPixels (paint()), 0);

    header.timerCallback();
    EXPECT_TRUE (header.isBlinkOn());

    header.setUpdateAvailable (false);
    EXPECT_EQ (countRedPixels (paint()), 0);
}

TEST_F (Header, WindowDotBlinksEvery500MsWhileShowing)
{
    VESK_REQUIRE_DISPLAY();

    juce::Component editor;
    editor.addAndMakeVisible (header);
    const EditorTestHelpers::DesktopWindow window (editor, 184, 36);
    ASSERT_TRUE (header.isShowing());

    header.setUpdateAvailable (true);
    EXPECT_TRUE (header.isBlinking());
    EXPECT_GT (countRedPixels (paint()), 0);   // shown at once

    header.timerCallback();
    EXPECT_EQ (countRedPixels (paint()), 0);   // hidden after the first tick
    header.timerCallback();
    EXPECT_GT (countRedPixels (paint()), 0);   // and back after the second

    header.setUpdateAvailable (true);          // again: nothing changes
    EXPECT_TRUE (header.isBlinkOn());
    EXPECT_TRUE (header.isBlinking());

    // The real timer turns the dot every 500 ms. A late tick (a loaded machine) lengthens one
    // interval and may shorten the next, so only the median is held to the period.
    const auto intervals = measureBlinkIntervals (header, 4, 4000);
    const auto listed = [&intervals]
    {
        juce::StringArray ms;

        for (auto i : intervals)
            ms.add (juce::String (juce::roundToInt (i)));

        return "intervals (ms): " + ms.joinIntoString (", ");
    }();

    ASSERT_EQ (intervals.size(), 4u) << listed;
    auto sorted = intervals;
    std::sort (sorted.begin(), sorted.end());
    const auto median = (sorted[1] + sorted[2]) / 2.0;
    EXPECT_GE (median, 400.0) << listed;
    EXPECT_LE (median, 650.0) << listed;

    // Hidden: paused with the phase frozen; shown again: blinking again.
    header.setVisible (false);
    EXPECT_FALSE (header.isBlinking());
    header.setVisible (true);
    EXPECT_TRUE (header.isBlinking());

    header.setUpdateAvailable (false);
    EXPECT_FALSE (header.isBlinking());
    EXPECT_EQ (countRedPixels (paint()), 0);
}
