/*
 * Paints real JUCE components and direct draw calls through CustomLookAndFeel into images, then
 * checks pixels, ink bounds and colours against the expected layouts. LookAndFeelButton holds one
 * TextButton that uses the look-and-feel. Each test sets the button's properties, enabled state
 * and toggle state, forces a mouse state, paints it on a chosen background and inspects the
 * result. Expected colours are composed with over() from the same ARGB values that
 * buttonColoursForRole is tested against, so the painter and the colour rule must agree. Rotary,
 * popup menu, combo box, scroll bar and linear slider drawing are called directly with fixed
 * geometry.
 */
#include "UiTestHelpers.h"

#include "ui/lookandfeel/ButtonProperties.h"
#include "ui/lookandfeel/CustomLookAndFeel.h"
#include "ui/lookandfeel/IconSet.h"
#include "ui/lookandfeel/ThemeColours.h"
#include "ui/lookandfeel/UiFont.h"

#include <cmath>
#include <optional>

using UiTestHelpers::coloursNear;
using UiTestHelpers::over;

namespace
{
    const juce::Colour black { 0xff000000 };
    // The default background for button paints; a fully transparent fill leaves exactly this
    // colour.
    const juce::Colour grey { 0xff808080 };

    // none sends no event, which leaves whatever state setState put the button in.
    enum class MouseState { none, over, down };

    /** One text button drawn by the look-and-feel, in a chosen mouse state. */
    class LookAndFeelButton : public ::testing::Test
    {
    protected:
        LookAndFeelButton()
        {
            // Set before any paint, so every paint of this button goes through CustomLookAndFeel.
            button.setLookAndFeel (&lookAndFeel);
            button.setVisible (true);   // a hidden button ignores the mouse
            // 40 x 20 is the frame that the background test's pixel positions assume.
            button.setBounds (0, 0, 40, 20);
        }

        ~LookAndFeelButton() override
        {
            // Detaches the look-and-feel in the destructor body, which runs before either member
            // is destroyed.
            button.setLookAndFeel (nullptr);
        }

        void setMouseState (MouseState state)
        {
            // The event sits at the button's centre, so the button counts the mouse as over it.
            const auto event = UiTestHelpers::mouseEventAt (button, button.getLocalBounds().getCentre().toFloat());

            // Through Component, where the mouse handlers are public.
            auto& component = static_cast<juce::Component&> (button);

            if (state == MouseState::over)
                component.mouseEnter (event);
            else if (state == MouseState::down)
                component.mouseDown (event);
        }

        juce::Image paint (juce::Colour background = grey)
        {
            return UiTestHelpers::paintComponent (button, background);
        }

        CustomLookAndFeel lookAndFeel;
        juce::TextButton button;
    };

    // Only bright, near-white pixels count. The accent's red is 0x5c, which fails the red > 0x90
    // test, so accent-coloured icon pixels are never taken for text.
    bool isTextPixel (juce::Colour c)   { return UiTestHelpers::isWhitish (c) && c.getRed() > 0x90; }
}

//==============================================================================
TEST_F (LookAndFeelButton, BackgroundIsARoleColouredFillInsideAOnePixelOutline)
{
    const struct
    {
        const char* name;
        const char* role;
        MouseState mouse;
        bool enabled, clickingToggles, toggleState, chromeless;
        juce::uint32 outline, fill;   // what is painted over the background
    }
    // The row "toggle state, not a toggle" shows that a toggle state is ignored unless clicking
    // toggles it. The "chromeless" row paints neither outline nor fill, even when pressed.
    cases[] =
    {
        { "standard",                   nullptr,       MouseState::none, true,  false, false, false, 0xff333333, 0x00000000 },
        { "standard hovered",           "standard",    MouseState::over, true,  false, false, false, 0xff4a4a4a, 0xa61f1f1f },
        { "standard pressed",           "standard",    MouseState::down, true,  false, false, false, 0xff4a4a4a, 0xff1f1f1f },
        { "primary",                    "primary",     MouseState::none, true,  false, false, false, 0xf25cdcff, 0x335cdcff },
        { "primary hovered",            "primary",     MouseState::over, true,  false, false, false, 0xf25cdcff, 0x335cdcff },
        { "primary pressed",            "primary",     MouseState::down, true,  false, false, false, 0xff5cdcff, 0x475cdcff },
        { "destructive hovered",        "Destructive", MouseState::over, true,  false, false, false, 0xbfef4444, 0x1fef4444 },
        { "disabled primary",           "PRIMARY",     MouseState::none, false, true,  true,  false, 0x8c333333, 0x0f070707 },
        { "toggled standard",           nullptr,       MouseState::none, true,  true,  true,  false, 0xf25cdcff, 0x335cdcff },
        { "toggle state, not a toggle", nullptr,       MouseState::none, true,  false, true,  false, 0xff333333, 0x00000000 },
        { "chromeless",                 "primary",     MouseState::down, true,  false, false, true,  0x00000000, 0x00000000 },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        // Clears the role and chromeless flags of earlier rows, so each row starts from a plain
        // button.
        button.getProperties().clear();

        if (c.role != nullptr)
            button.getProperties().set ("buttonRole", c.role);

        if (c.chromeless)
            button.getProperties().set ("buttonIconChromeless", true);

        button.setEnabled (c.enabled);
        button.setClickingTogglesState (c.clickingToggles);
        button.setToggleState (c.toggleState, juce::dontSendNotification);
        // Resets any over or down state left by the previous row before the new mouse state is
        // applied.
        button.setState (juce::Button::buttonNormal);
        setMouseState (c.mouse);

        const auto image = paint();
        // Expected colours are composed the way they are painted: the fill over the grey
        // background, then the outline over the fill.
        const auto fill = over (grey, juce::Colour (c.fill));
        const auto outline = over (fill, juce::Colour (c.outline));

        // The fill covers the outline's rectangle and the outline is its one-pixel ring, drawn on
        // top; the component's outermost pixels are left alone.
        for (const auto& p : { juce::Point { 1, 10 }, juce::Point { 38, 10 }, juce::Point { 20, 1 }, juce::Point { 20, 18 } })
            EXPECT_TRUE (coloursNear (image.getPixelAt (p.x, p.y), outline)) << p.toString();

        // The outermost ring of the 40 x 20 bounds stays exactly grey, so the outline sits one
        // pixel in, at x = 1 and 38 and at y = 1 and 18.
        for (const auto& p : { juce::Point { 0, 10 }, juce::Point { 39, 10 }, juce::Point { 20, 0 }, juce::Point { 20, 19 } })
            EXPECT_EQ (image.getPixelAt (p.x, p.y), grey) << p.toString();

        // Points in the corners and the centre of the inside show only the fill.
        for (const auto& p : { juce::Point { 2, 2 }, juce::Point { 20, 10 }, juce::Point { 37, 17 } })
            EXPECT_TRUE (coloursNear (image.getPixelAt (p.x, p.y), fill)) << p.toString();
    }
}

TEST_F (LookAndFeelButton, CentredIconTakesItsSizeUpToTheContentArea)
{
    // "dice" draws a square, so its ink shows the icon's box; chromeless leaves only the icon.
    button.setBounds (0, 0, 20, 20);
    // Chromeless hides the outline and the fill, so all ink on black is the icon.
    button.getProperties().set ("buttonIconChromeless", true);
    button.setButtonText ("Undo");     // icon only: the text is not drawn
    setButtonIcon (button, "dice");

    // The content area is the 20 x 20 bounds less 3 px on each side. A 7 px icon centred at (20 -
    // 7) / 2 = 6.5 has half-covered edge pixels, so its ink spans 8 pixels from 6.
    const struct { float size; juce::Rectangle<int> ink; } cases[] =
    {
        { 7.0f,  { 6, 6, 8, 8 } },      // 7 x 7 at (6.5, 6.5)
        { 40.0f, { 3, 3, 14, 14 } },    // limited to the 14 x 14 content area at (3, 3)
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.size);
        setButtonIconSize (button, c.size);
        EXPECT_EQ (UiTestHelpers::inkBounds (paint (black), black), c.ink);
    }
}

TEST_F (LookAndFeelButton, IconAndTextAreCentredTogetherWithTheIconOnItsSide)
{
    // 28 px high less 3 px on each side leaves the 22 px content height used below.
    button.setBounds (0, 0, 120, 28);
    button.setButtonText ("Init");
    button.getProperties().set (getButtonIconId(), "dice");
    setMouseState (MouseState::down);   // pressed: the icon turns accent, the text stays white

    // Beside text the icon is at most the content height (22) less 6.
    const struct { std::optional<float> size; int side; } sizes[] = { { std::nullopt, 12 }, { 40.0f, 16 } };

    // An absent size gives the 12 px default, and 40 is limited to 22 - 6 = 16. The size set in
    // the second pass stays in place for both icon sides.
    for (const auto& size : sizes)
    {
        if (size.size.has_value())
            setButtonIconSize (button, *size.size);

        for (const auto beforeText : { true, false })
        {
            SCOPED_TRACE (juce::String (beforeText ? "icon before text, " : "icon after text, ") + juce::String (size.side));
            button.getProperties().set (getButtonIconBeforeTextId(), beforeText);

            const auto image = paint (black);
            const auto icon = UiTestHelpers::boundsWhere (image, UiTestHelpers::isAccentish);
            const auto text = UiTestHelpers::boundsWhere (image, isTextPixel);

            ASSERT_FALSE (icon.isEmpty());
            ASSERT_FALSE (text.isEmpty());

            // Centred on the content's height.
            EXPECT_EQ (icon.getHeight(), size.side);
            // Vertical centring gives 3 + (22 - 12) / 2 = 8 for the default size and 3 + 3 = 6 for
            // 16.
            EXPECT_EQ (icon.getY(), 3 + (22 - size.side) / 2);

            const auto& left = beforeText ? icon : text;
            const auto& right = beforeText ? text : icon;
            // The gap between icon and text is 4 to 8 px, and the pair is centred as a whole: its
            // left and right margins differ by at most 4.
            EXPECT_GE (right.getX() - left.getRight(), 4);
            EXPECT_LE (right.getX() - left.getRight(), 8);
            EXPECT_NEAR (left.getX(), 120 - right.getRight(), 4);
        }
    }
}

TEST_F (LookAndFeelButton, IconAndTextColoursFollowTheState)
{
    // A 14 px "dice" at (3, 3): its stroke fully covers column 3, whatever lies beneath.
    button.setBounds (0, 0, 20, 20);
    // At size 14 the icon fills the whole content area, so column 3 is the icon's left stroke.
    setButtonIcon (button, "dice");
    setButtonIconSize (button, 14.0f);

    const struct { const char* name; bool chromeless; MouseState mouse; bool enabled; bool toggled; juce::uint32 icon; } cases[] =
    {
        { "at rest",                false, MouseState::none, true,  false, 0xffffffff },
        { "hovered",                false, MouseState::over, true,  false, 0xffffffff },
        { "pressed",                false, MouseState::down, true,  false, 0xff5cdcff },
        { "toggled",                false, MouseState::none, true,  true,  0xff5cdcff },
        { "disabled",               false, MouseState::none, false, true,  0xff666666 },
        { "chromeless at rest",     true,  MouseState::none, true,  false, 0xffffffff },
        { "chromeless hovered",     true,  MouseState::over, true,  false, 0xff5cdcff },
        { "chromeless toggled",     true,  MouseState::none, true,  true,  0xff5cdcff },
        { "chromeless disabled",    true,  MouseState::down, false, false, 0xff666666 },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        button.getProperties().set ("buttonIconChromeless", c.chromeless);
        button.setEnabled (c.enabled);
        // clickingTogglesState follows the row, since a toggle state shows only on a button that
        // toggles.
        button.setClickingTogglesState (c.toggled);
        button.setToggleState (c.toggled, juce::dontSendNotification);
        button.setState (juce::Button::buttonNormal);
        setMouseState (c.mouse);

        // The rows show that hovering turns the icon accent only when chromeless, and that
        // disabled wins over every mouse and toggle state.
        EXPECT_TRUE (coloursNear (paint (black).getPixelAt (3, 10), juce::Colour (c.icon)));
    }

    // Chromeless text takes the accent while the mouse is on it, and dims when disabled: it looks
    // like the same text drawn straight in that colour.
    button.getProperties().clear();
    // Clearing the properties removed the icon, so only the text is painted.
    button.getProperties().set ("buttonIconChromeless", true);
    button.setBounds (0, 0, 80, 24);
    button.setButtonText ("Init");
    button.setClickingTogglesState (false);

    const struct { const char* name; MouseState mouse; bool enabled; juce::uint32 text; } textCases[] =
    {
        { "chromeless text at rest",  MouseState::none, true,  0xb8ffffff },
        { "chromeless text hovered",  MouseState::over, true,  0xd65cdcff },
        { "chromeless text pressed",  MouseState::down, true,  0xf25cdcff },
        { "chromeless text disabled", MouseState::none, false, 0xff666666 },
    };

    for (const auto& c : textCases)
    {
        SCOPED_TRACE (c.name);
        button.setEnabled (c.enabled);
        button.setState (juce::Button::buttonNormal);
        setMouseState (c.mouse);

        // The reference draws the text alone with the 13 px UI font, centred over the full 80 x
        // 24. An exact match means chromeless text gets no frame, no fill and no other placement.
        const auto expected = UiTestHelpers::paintWith (80, 24, black, [&] (juce::Graphics& g)
        {
            g.setFont (makeUiFont (13.0f));
            g.setColour (juce::Colour (c.text));
            g.drawText ("Init", 0, 0, 80, 24, juce::Justification::centred, false);
        });

        EXPECT_TRUE (UiTestHelpers::sameImages (paint (black), expected));
    }
}

TEST_F (LookAndFeelButton, WithoutRoomForBothOnlyTheIconIsDrawn)
{
    button.setBounds (0, 0, 20, 28);
    button.setButtonText ("Init");
    button.getProperties().set (getButtonIconId(), "dice");
    button.getProperties().set ("buttonIconChromeless", true);

    const auto image = paint (black);
    // At 20 px wide, the 14 px content width leaves no room for text, so only the 12 px default
    // icon is drawn, centred at (20 - 12) / 2 = 4 and (28 - 12) / 2 = 8.
    EXPECT_EQ (UiTestHelpers::inkBounds (image, black), juce::Rectangle<int> (4, 8, 12, 12));
}

TEST_F (LookAndFeelButton, TextStandsInForAnIconThatCannotBeDrawn)
{
    button.setBounds (0, 0, 120, 28);
    button.setButtonText ("Init");
    // Painted at 120 wide with no icon set; it is checked after the loop.
    const auto plain = paint();

    const struct { const char* name; const char* icon; bool iconOnly; bool beforeText; int width; } cases[] =
    {
        { "unknown icon, icon only",       "no-such-icon", true,  true,  120 },
        { "unknown icon, before the text", "no-such-icon", false, true,  120 },
        { "unknown icon, after the text",  "no-such-icon", false, false, 120 },
        { "unknown icon, no room",         "no-such-icon", false, true,  20 },
        { "icon only without an icon",     "",             true,  true,  120 },
        { "blank icon name",               "   ",          false, true,  120 },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        // The reference is painted at the row's width with no properties, so every row must look
        // exactly like a plain text button of that size.
        button.setBounds (0, 0, c.width, 28);
        button.getProperties().clear();
        const auto reference = paint();

        button.getProperties().set (getButtonIconId(), c.icon);
        button.getProperties().set (getButtonIconOnlyId(), c.iconOnly);
        button.getProperties().set (getButtonIconBeforeTextId(), c.beforeText);

        EXPECT_TRUE (UiTestHelpers::sameImages (paint(), reference));
    }

    // And the text of a plain button is there at all, centred over the whole bounds.
    const auto text = UiTestHelpers::boundsWhere (plain, isTextPixel);
    ASSERT_FALSE (text.isEmpty());
    // The text's left and right margins, and its top and bottom margins, differ by at most 2 px.
    EXPECT_NEAR (text.getX(), 120 - text.getRight(), 2);
    EXPECT_NEAR (text.getY(), 28 - text.getBottom(), 2);
}

TEST_F (LookAndFeelButton, ButtonWithoutTextOrIconDrawsOnlyItsFrame)
{
    const auto image = paint();

    // The standard fill is fully transparent, so every inside pixel must stay the exact background
    // grey, with no text, icon or fill.
    for (int y = 2; y < 18; ++y)
        for (int x = 2; x < 38; ++x)
            ASSERT_EQ (image.getPixelAt (x, y), grey) << x << ", " << y;
}

TEST_F (LookAndFeelButton, RepaintingMakesNoNewIconsOrTypefaces)
{
    button.setBounds (0, 0, 72, 28);
    button.setButtonText ("Undo");
    setButtonIcon (button, "undo-2");
    button.getProperties().set (getButtonIconOnlyId(), false);
    paint();

    // Taken after one paint, so the copy for the colour used at rest already exists.
    const auto cacheSize = getIconCacheSize();
    const auto* baseIcon = getIconDrawable ("undo-2");
    const auto font = makeUiFont (13.0f);   // held, so a new parse could not reuse the address

    // The alternating states repaint 40 times in all. Hovered uses the same icon colour as at
    // rest, so no state should add a cache entry.
    for (const auto state : { MouseState::none, MouseState::over, MouseState::none, MouseState::over })
    {
        setMouseState (state);

        for (int i = 0; i < 10; ++i)
            paint();
    }

    // One copy per colour the icon was shown in (white at rest and hovered): nothing per paint.
    EXPECT_EQ (getIconCacheSize(), cacheSize);
    EXPECT_EQ (getIconDrawable ("undo-2"), baseIcon);
    // The same typeface pointer shows that makeUiFont reuses one parsed typeface.
    EXPECT_EQ (makeUiFont (13.0f).getTypefacePtr(), font.getTypefacePtr());
}

//==============================================================================
namespace
{
    juce::Image paintRotary (juce::Slider& slider, float position, float start, float end)
    {
        // A fresh look-and-feel on each call, drawing over the full 60 x 60 image on black.
        CustomLookAndFeel lookAndFeel;
        return UiTestHelpers::paintWith (60, 60, black, [&] (juce::Graphics& g)
        {
            lookAndFeel.drawRotarySlider (g, 0, 0, 60, 60, position, start, end, slider);
        });
    }
}

TEST (CustomLookAndFeelRotary, ArcSitsInsetAndTwoPixelsLow)
{
    juce::Slider slider;
    // -pi to pi is a full turn. With an outer radius of 26 about (30, 32), the ink runs from x 4
    // to 56 and from y 6 to 58, a 52 x 52 box.
    const auto image = paintRotary (slider, 0.0f, -juce::MathConstants<float>::pi, juce::MathConstants<float>::pi);

    // A full circle of radius 25 about (30, 32), 2 px thick.
    EXPECT_EQ (UiTestHelpers::inkBounds (image, black), juce::Rectangle<int> (4, 6, 52, 52));
}

TEST (CustomLookAndFeelRotary, ValueArcRunsFromTheStartToThePosition)
{
    // Pixels in the middle of the 2 px line (radius 24 to 26 about (30, 32)).
    const auto left = juce::Point { 5, 32 };     // 9 o'clock: inside the value arc at position 0.5
    const auto right = juce::Point { 54, 32 };   // 3 o'clock: beyond it

    // Angles are measured clockwise from 12 o'clock. Position 0.5 of -2.4 to 2.4 is angle 0,
    // straight up, so the value arc passes 9 o'clock (about -1.57) but not 3 o'clock.
    const struct { const char* name; bool enabled; float position; juce::uint32 atLeft, atRight; } cases[] =
    {
        { "half way",    true,  0.5f, 0xff5cdcff, 0x802a2a2a },
        { "at the start", true, 0.0f, 0x802a2a2a, 0x802a2a2a },
        { "disabled",    false, 0.5f, 0x4c2a2a2a, 0x4c2a2a2a },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        juce::Slider slider;
        slider.setEnabled (c.enabled);
        const auto image = paintRotary (slider, c.position, -2.4f, 2.4f);

        // Expected colours are composed over black and matched within 3 per channel.
        EXPECT_TRUE (coloursNear (image.getPixelAt (left.x, left.y), over (black, juce::Colour (c.atLeft)), 3));
        EXPECT_TRUE (coloursNear (image.getPixelAt (right.x, right.y), over (black, juce::Colour (c.atRight)), 3));

        // When the value arc is empty or the slider is disabled, no accent pixel may appear
        // anywhere.
        if (! juce::exactlyEqual (c.position, 0.5f) || ! c.enabled)
        {
            EXPECT_EQ (UiTestHelpers::countPixels (image, UiTestHelpers::isAccentish), 0);
        }
    }
}

//==============================================================================
TEST (CustomLookAndFeelPopupMenu, SeparatorIsOneLineRoundedHalfToEven)
{
    CustomLookAndFeel lookAndFeel;

    // The rows fit row = top + (height - 1) / 2, with the half rounded to even before top is
    // added: 7 + round (4.5) = 7 + 4 = 11, not 12.
    const struct { int top, height, expectedRow; } cases[] =
    {
        { 0, 10, 4 },   // 4.5 rounds to 4
        { 0, 11, 5 },
        { 0, 12, 6 },   // 5.5 rounds to 6
        { 0, 14, 6 },   // 6.5 rounds to 6
        { 7, 10, 11 },
        { 0, 1, 0 },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (juce::String (c.height) + " high at " + juce::String (c.top));
        const auto image = UiTestHelpers::paintWith (60, 30, black, [&] (juce::Graphics& g)
        {
            lookAndFeel.drawPopupMenuItem (g, { 0, c.top, 60, c.height }, true, true, false, false, false,
                                           "ignored", {}, nullptr, nullptr);
        });

        // A one-pixel line inset 5 px on each side of the 60 px width, in the border colour.
        EXPECT_EQ (UiTestHelpers::inkBounds (image, black), juce::Rectangle<int> (5, c.expectedRow, 50, 1));
        EXPECT_EQ (image.getPixelAt (30, c.expectedRow), UiColours::border);
    }

    const auto empty = UiTestHelpers::paintWith (60, 30, black, [&] (juce::Graphics& g)
    {
        // A separator zero pixels high draws nothing.
        lookAndFeel.drawPopupMenuItem (g, { 0, 5, 60, 0 }, true, true, false, false, false, {}, {}, nullptr, nullptr);
    });
    EXPECT_TRUE (UiTestHelpers::inkBounds (empty, black).isEmpty());
}

//==============================================================================
TEST (CustomLookAndFeelSmoke, ComboBoxPopupMenuScrollBarAndLinearSliderPaint)
{
    CustomLookAndFeel lookAndFeel;

    {
        SCOPED_TRACE ("combo box");
        juce::ComboBox box;
        const auto enabled = UiTestHelpers::paintWith (100, 24, black, [&] (juce::Graphics& g)
        {
            // The arguments are width, height, isButtonDown and the arrow button's x, y, width and
            // height, which places a 24 px button at the right.
            lookAndFeel.drawComboBox (g, 100, 24, false, 76, 0, 24, 24, box);
        });
        // The border ring is one pixel in, with nothing outside it and no fill inside; while
        // enabled, something accent-coloured is drawn.
        EXPECT_EQ (enabled.getPixelAt (1, 12), UiColours::border);
        EXPECT_EQ (enabled.getPixelAt (0, 12), black);
        EXPECT_EQ (enabled.getPixelAt (50, 12), black);   // no fill
        EXPECT_GT (UiTestHelpers::countPixels (enabled, UiTestHelpers::isAccentish), 0);

        box.setEnabled (false);
        const auto disabled = UiTestHelpers::paintWith (100, 24, black, [&] (juce::Graphics& g)
        {
            lookAndFeel.drawComboBox (g, 100, 24, false, 76, 0, 24, 24, box);
        });
        // Disabled turns the border into this darker colour and removes every accent pixel.
        EXPECT_EQ (disabled.getPixelAt (1, 12).getARGB(), 0xff202020u);
        EXPECT_EQ (UiTestHelpers::countPixels (disabled, UiTestHelpers::isAccentish), 0);

        const auto font = lookAndFeel.getComboBoxFont (box);
        // The same typeface and the same 13 px height as the UI font used elsewhere.
        EXPECT_EQ (font.getTypefacePtr(), makeUiFont (13.0f).getTypefacePtr());
        EXPECT_FLOAT_EQ (font.getHeight(), 13.0f);
    }

    {
        SCOPED_TRACE ("popup menu");
        const auto background = UiTestHelpers::paintWith (100, 50, black, [&] (juce::Graphics& g)
        {
            lookAndFeel.drawPopupMenuBackground (g, 100, 50);
        });
        // The border is on the outermost pixel and the surface colour fills the inside.
        EXPECT_EQ (background.getPixelAt (0, 0), UiColours::border);
        EXPECT_EQ (background.getPixelAt (50, 25), UiColours::surface);

        // extras turns on the tick, the sub-menu arrow, the shortcut text, the icon and the text
        // colour together, so one comparison covers all of them.
        const auto item = [&] (bool active, bool highlighted, bool extras)
        {
            const juce::Colour red { 0xffff0000 };
            juce::DrawablePath icon;
            return UiTestHelpers::paintWith (120, 24, black, [&] (juce::Graphics& g)
            {
                lookAndFeel.drawPopupMenuItem (g, { 0, 0, 120, 24 }, false, active, highlighted, extras, extras, "Signature",
                                               extras ? "Ctrl+Z" : "", extras ? &icon : nullptr, extras ? &red : nullptr);
            });
        };

        // Ticks, sub-menu arrows, shortcuts, icons and custom text colours are all left out.
        EXPECT_TRUE (UiTestHelpers::sameImages (item (true, true, true), item (true, true, false)));
        EXPECT_TRUE (UiTestHelpers::sameImages (item (true, false, true), item (true, false, false)));

        const auto highlighted = item (true, true, false);
        // Highlighted gives a border ring one pixel in and some accent, while the outermost pixel
        // stays black.
        EXPECT_EQ (highlighted.getPixelAt (1, 2), UiColours::border);
        EXPECT_EQ (highlighted.getPixelAt (0, 2), black);
        EXPECT_GT (UiTestHelpers::countPixels (highlighted, UiTestHelpers::isAccentish), 0);

        // Inactive, even when highlighted, gets no ring and only dim text: some pixels have red
        // above 0x10, but none above 0x50.
        const auto inactive = item (false, true, false);
        EXPECT_EQ (inactive.getPixelAt (1, 2), black);
        EXPECT_EQ (UiTestHelpers::countPixels (inactive, [] (juce::Colour c) { return c.getRed() > 0x50; }), 0);
        EXPECT_GT (UiTestHelpers::countPixels (inactive, [] (juce::Colour c) { return c.getRed() > 0x10; }), 0);
    }

    {
        SCOPED_TRACE ("scroll bar");
        juce::ScrollBar bar (true);
        // The track is the background colour at alpha 0x2e over black.
        const auto track = over (black, UiColours::background.withAlpha ((juce::uint8) 0x2e));
        const auto paintBar = [&] (int thumbSize, bool mouseOver, bool mouseDown)
        {
            return UiTestHelpers::paintWith (10, 100, black, [&] (juce::Graphics& g)
            {
                // A vertical 10 x 100 bar whose thumb starts at 20.
                lookAndFeel.drawScrollbar (g, bar, 0, 0, 10, 100, true, 20, thumbSize, mouseOver, mouseDown);
            });
        };

        // A thumb size of 0 draws no thumb, even when hovered and pressed, so only the track
        // shows.
        EXPECT_EQ (UiTestHelpers::countPixels (paintBar (0, true, true), [&] (juce::Colour c) { return c != track; }), 0);

        // The thumb's alpha rises with the mouse: 0x66 at rest, 0x80 when hovered and 0x99 when
        // pressed.
        const struct { bool mouseOver, mouseDown; int alpha; } thumbs[] = { { false, false, 0x66 }, { true, false, 0x80 }, { true, true, 0x99 } };

        for (const auto& t : thumbs)
        {
            const auto image = paintBar (30, t.mouseOver, t.mouseDown);
            // The thumb spans 20 to 50. It is bordered at x = 1 and y = 21 and accent inside, with
            // track at x = 0 and above it at y = 10.
            EXPECT_EQ (image.getPixelAt (1, 35), UiColours::border);
            EXPECT_EQ (image.getPixelAt (5, 21), UiColours::border);
            EXPECT_TRUE (coloursNear (image.getPixelAt (5, 35), over (track, UiColours::accent.withAlpha ((juce::uint8) t.alpha))));
            EXPECT_EQ (image.getPixelAt (0, 35), track);
            EXPECT_EQ (image.getPixelAt (5, 10), track);
        }
    }

    {
        SCOPED_TRACE ("linear slider");
        juce::Slider slider;

        const auto horizontal = UiTestHelpers::paintWith (100, 20, black, [&] (juce::Graphics& g)
        {
            // Position 50 across the 100 px width: the accent value line runs from the left edge
            // to 50, where the thumb sits.
            lookAndFeel.drawLinearSlider (g, 0, 0, 100, 20, 50.0f, 0.0f, 0.0f, juce::Slider::LinearHorizontal, slider);
        });
        // The value line lies over the track.
        const auto track = over (black, UiColours::border.withAlpha ((juce::uint8) 0x99));
        // Left of the position, accent at alpha 0xcc lies over the track; at 80, right of it,
        // there is the track alone; at the position itself, full accent.
        EXPECT_TRUE (coloursNear (horizontal.getPixelAt (20, 9), over (track, UiColours::accent.withAlpha ((juce::uint8) 0xcc))));
        EXPECT_TRUE (coloursNear (horizontal.getPixelAt (80, 9), track));
        EXPECT_TRUE (coloursNear (horizontal.getPixelAt (50, 10), UiColours::accent));

        const auto vertical = UiTestHelpers::paintWith (20, 100, black, [&] (juce::Graphics& g)
        {
            // Position 500 is five times the 100 px height.
            lookAndFeel.drawLinearSlider (g, 0, 0, 20, 100, 500.0f, 0.0f, 0.0f, juce::Slider::LinearVertical, slider);
        });
        // A position past the end is held at the bottom, so no value line shows above it.
        EXPECT_TRUE (coloursNear (vertical.getPixelAt (10, 97), UiColours::accent));
        EXPECT_TRUE (coloursNear (vertical.getPixelAt (9, 50), track));

        // Other styles are LookAndFeel_V4's.
        juce::Slider twoValue (juce::Slider::TwoValueHorizontal, juce::Slider::NoTextBox);
        const auto other = UiTestHelpers::paintWith (100, 20, black, [&] (juce::Graphics& g)
        {
            // TwoValueHorizontal is handed to LookAndFeel_V4, so the check only asks that
            // something was drawn.
            lookAndFeel.drawLinearSlider (g, 0, 0, 100, 20, 50.0f, 20.0f, 80.0f, juce::Slider::TwoValueHorizontal, twoValue);
        });
        EXPECT_FALSE (UiTestHelpers::inkBounds (other, black).isEmpty());
    }
}
