/*
 * Checks computeModalLayout, which turns a ModalSpec and an area size into rectangles for the
 * panel, header band, title, option rows, message, content row and buttons. makeSpec builds specs
 * from short arguments, and longMessage makes text whose length is set by a word count. Expected
 * sizes are derived with the same measureTextHeight and measureTextWidth calls and modal fonts the
 * layout is checked against. Recurring figures are a 448 px panel in a 480 x 270 area, a 36 px
 * header, a 416 px text column and 60 px kept at the panel's bottom.
 */
#include "EditorTestHelpers.h"

#include "ui/editor/ModalLayout.h"
#include "ui/editor/TextMeasure.h"
#include "ui/lookandfeel/UiFont.h"

#include <gtest/gtest.h>

namespace
{
    // Options, buttons and contentHeight default to empty or zero. The buttons are appended to
    // spec.buttons through addArray.
    ModalSpec makeSpec (juce::String title, juce::String message, juce::StringArray options = {},
                        const std::vector<ModalButton>& buttons = {}, int contentHeight = 0)
    {
        ModalSpec spec;
        spec.title = std::move (title);
        spec.message = std::move (message);
        spec.optionRows = std::move (options);
        spec.buttons.addArray (buttons.data(), (int) buttons.size());
        spec.contentHeight = contentHeight;
        return spec;
    }

    // Builds "word0 word1 ..." joined by single spaces, so more words wrap to more lines in a 416
    // px column.
    juce::String longMessage (int words)
    {
        juce::StringArray text;

        for (int i = 0; i < words; ++i)
            text.add ("word" + juce::String (i));

        return text.joinIntoString (" ");
    }

    const std::vector<ModalButton> doneButton { ModalButton { "Done", 0, true, false } };
}

TEST (ModalLayout, PanelSizeFollowsTheEditorAreaFigures)
{
    // hasContent is passed to computeModalLayout alongside the spec. The "default page" case uses
    // an empty ModalSpec.
    const struct
    {
        const char* name;
        ModalSpec spec;
        bool hasContent;
        int width, height;
        juce::Rectangle<int> panel;
    }
    // The panel is centred even when it overhangs the area. Width 100 gives a 120 px panel at x
    // -10, and width 1000 gives 560 px at x 220. Height 270 gives 200 at y 35, so (270 - 200) / 2
    // = 35.
    cases[] =
    {
        { "settings-like page",  makeSpec ("Vesk1", "Tooltips", { "Settings", "About" }, doneButton, 28), true, 480, 270, { 16, 35, 448, 200 } },
        { "default page",        {},                                                                     false, 480, 270, { 16, 35, 448, 200 } },
        { "tall page",           makeSpec ("Vesk1", longMessage (200), {}, doneButton),                   false, 480, 270, { 16, 16, 448, 238 } },
        { "narrow component",    makeSpec ("Vesk1", "Tooltips"),                                          false, 100, 270, { -10, 35, 120, 200 } },
        { "wide component",      makeSpec ("Vesk1", "Tooltips"),                                          false, 1000, 600, { 220, 200, 560, 200 } },
        { "short component",     makeSpec ("Vesk1", "Tooltips"),                                          false, 480, 100, { 16, -10, 448, 120 } },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        EXPECT_EQ (computeModalLayout (c.spec, c.hasContent, c.width, c.height).panel, c.panel);
    }
}

TEST (ModalLayout, PanelGrowsWithWhatThePageNeeds)
{
    // Header 36, 16 above the body, the message, 8, the content; 60 for the gap, buttons and margin.
    const auto body = getModalBodyFont();

    for (const auto words : { 10, 20, 30, 40 })
    {
        SCOPED_TRACE (words);
        const auto message = longMessage (words);
        // 416 is the 448 px panel minus 16 px on each side.
        const auto needed = 36 + 16 + measureTextHeight (message, body, 416) + 8 + 28;
        // The height is needed + 60, clamped to 200..238. For example, needed = 170 would give
        // 230.
        const auto expectedHeight = juce::jlimit (200, 238, needed + 60);

        const auto layout = computeModalLayout (makeSpec ("Vesk1", message, { "About" }, doneButton, 28), true, 480, 270);
        // The panel is centred on y 135, half of 270. A height of 230 puts its top at 135 - 115 =
        // 20, using integer division.
        EXPECT_EQ (layout.panel, juce::Rectangle<int> (16, 135 - expectedHeight / 2, 448, expectedHeight));
    }
}

TEST (ModalLayout, HeaderBandHoldsTheTitleAndRightAlignedOptionRows)
{
    const auto optionFont = getModalOptionFont();
    const juce::StringArray options { "Update", "Settings", "About" };

    {
        SCOPED_TRACE ("option rows without a title");
        const auto layout = computeModalLayout (makeSpec ({}, {}, options), false, 480, 270);

        // With options but no title, the band is still 36 high at the panel's top (x 16, y 35,
        // width 448).
        EXPECT_EQ (layout.header, juce::Rectangle<int> (16, 35, 448, 36));
        EXPECT_FALSE (layout.titleVisible);
        ASSERT_EQ (layout.optionRows.size(), 3);
        EXPECT_EQ (layout.optionRows.getLast().getRight(), layout.panel.getRight() - 16);

        for (int i = 0; i < 3; ++i)
        {
            const auto& row = layout.optionRows.getReference (i);
            // Each row is as wide as its measured text, rounded, and spans the whole band height.
            // Rows sit 16 px apart, and the last row ends 16 px inside the panel.
            EXPECT_EQ (row.getWidth(), juce::roundToInt (measureTextWidth (optionFont, options[i])));
            EXPECT_EQ (row.getY(), 35);
            EXPECT_EQ (row.getHeight(), 36);

            if (i > 0)
            {
                EXPECT_EQ (row.getX(), layout.optionRows.getReference (i - 1).getRight() + 16);
            }
        }

        // The title area stops where the first option row begins.
        EXPECT_EQ (layout.titleArea.getRight(), layout.optionRows.getFirst().getX());
    }

    {
        SCOPED_TRACE ("title without option rows");
        const auto layout = computeModalLayout (makeSpec ("Vesk1", {}), false, 480, 270);
        EXPECT_TRUE (layout.titleVisible);
        // With no option rows, the title takes the full 416 px column starting at x 32, which is
        // the panel's x 16 plus 16.
        EXPECT_EQ (layout.titleArea, juce::Rectangle<int> (32, 35, 416, 36));
        EXPECT_TRUE (layout.optionRows.isEmpty());
    }

    {
        SCOPED_TRACE ("no title, no option rows");
        const auto layout = computeModalLayout (makeSpec ({}, "Tooltips"), false, 480, 270);
        // With neither a title nor option rows there is no band, and the message starts 16 px
        // below the panel's top.
        EXPECT_TRUE (layout.header.isEmpty());
        EXPECT_FALSE (layout.titleVisible);
        EXPECT_EQ (layout.messageArea.getY(), layout.panel.getY() + 16);
    }

    {
        SCOPED_TRACE ("a title of several lines makes the band taller");
        const auto title = longMessage (40);
        const auto layout = computeModalLayout (makeSpec (title, {}), false, 480, 270);
        // A wrapped title sets the band height to its measured height plus 8 whenever that exceeds
        // 36.
        EXPECT_EQ (layout.header.getHeight(), measureTextHeight (title, getModalTitleFont(), 416) + 8);
        EXPECT_GT (layout.header.getHeight(), 36);
    }
}

TEST (ModalLayout, MessageIsCutBeforeTheContentRowShrinks)
{
    {
        SCOPED_TRACE ("a message too long for the panel");
        // Words of this length leave room for an ellipsis at the end of a 416 px line.
        const auto message = juce::String::repeatedString ("abcde ", 200);
        const auto layout = computeModalLayout (makeSpec ("Vesk1", message.trimEnd(), { "About" }, doneButton, 28), true, 480, 270);
        // The body ends 60 px above the panel's bottom, where the button gap, buttons and margin
        // begin.
        const auto bodyBottom = layout.panel.getBottom() - 60;

        // The message pushes the panel to its 238 px maximum, so the rest of the message must be
        // cut.
        EXPECT_EQ (layout.panel.getHeight(), 238);
        EXPECT_TRUE (layout.messageVisible);
        EXPECT_TRUE (layout.fittedMessage.endsWith ("...")) << layout.fittedMessage;
        EXPECT_LE (measureTextHeight (layout.fittedMessage, getModalBodyFont(), 416), layout.messageArea.getHeight());
        EXPECT_EQ (layout.messageArea.getY(), layout.panel.getY() + 36 + 16);
        // The content row keeps its full 28 px, sits 8 px below the message and ends exactly at
        // the body's bottom. The message gives way before the content does.
        EXPECT_EQ (layout.contentArea, juce::Rectangle<int> (32, layout.messageArea.getBottom() + 8, 416, 28));
        EXPECT_EQ (layout.contentArea.getBottom(), bodyBottom);
    }

    {
        SCOPED_TRACE ("a content row taller than the panel");
        // A 400 px content row leaves the message no height at all. The content is then cut to the
        // space between its top and the body's bottom.
        const auto layout = computeModalLayout (makeSpec ("Vesk1", "Tooltips", {}, doneButton, 400), true, 480, 270);
        const auto contentTop = layout.panel.getY() + 36 + 16 + 8;   // the message got no height

        EXPECT_FALSE (layout.messageVisible);
        EXPECT_EQ (layout.messageArea.getHeight(), 0);
        EXPECT_EQ (layout.contentArea, juce::Rectangle<int> (32, contentTop, 416, layout.panel.getBottom() - 60 - contentTop));
    }

    {
        SCOPED_TRACE ("a message that fits is kept whole");
        // A short message, blank line included, passes through unchanged, and its area is exactly
        // its measured height.
        const juce::String message ("One-knob build-up effect for filter, noise, space, and width.\n\nVersion 1.0.60 Beta");
        const auto layout = computeModalLayout (makeSpec ("Vesk1", message, { "Settings", "About" }, doneButton), false, 480, 270);

        EXPECT_EQ (layout.fittedMessage, message);
        EXPECT_EQ (layout.messageArea.getHeight(), measureTextHeight (message, getModalBodyFont(), 416));
    }
}

TEST (ModalLayout, ButtonRowIsRightAlignedAndSharesTheWidthWhenItMustShrink)
{
    const auto buttonFont = getModalButtonFont();
    // A button's natural width is its text width plus 24, clamped to 64..160.
    const auto naturalWidth = [&] (const juce::String& text)
    {
        return juce::jlimit (64, 160, juce::roundToInt (measureTextWidth (buttonFont, text)) + 24);
    };

    {
        SCOPED_TRACE ("natural widths");
        const std::vector<ModalButton> buttons { { "Cancel", 0 }, { "Download the new version", 1 }, { "OK", 2 } };
        const auto layout = computeModalLayout (makeSpec ("Vesk1", "Tooltips", {}, buttons), false, 480, 270);

        ASSERT_EQ (layout.buttons.size(), 3);
        // Buttons are right-aligned 16 px inside the panel, sit 44 px above its bottom, are 28
        // high and are spaced 8 px apart.
        EXPECT_EQ (layout.buttons.getLast().getRight(), layout.panel.getRight() - 16);

        for (int i = 0; i < 3; ++i)
        {
            const auto& b = layout.buttons.getReference (i);
            EXPECT_EQ (b.getWidth(), naturalWidth (buttons[(size_t) i].text));
            EXPECT_EQ (b.getY(), layout.panel.getBottom() - 44);
            EXPECT_EQ (b.getHeight(), 28);

            if (i > 0)
            {
                EXPECT_EQ (b.getX(), layout.buttons.getReference (i - 1).getRight() + 8);
            }
        }

        EXPECT_EQ (layout.buttons[0].getWidth(), 64);   // "Cancel" is narrower than the minimum
    }

    {
        SCOPED_TRACE ("six wide captions in 416 px");
        std::vector<ModalButton> buttons;

        for (int i = 0; i < 6; ++i)
            buttons.push_back ({ "A caption much wider than any button may be " + juce::String (i), i });

        ASSERT_EQ (naturalWidth (buttons[0].text), 160);
        const auto layout = computeModalLayout (makeSpec ({}, {}, {}, buttons), false, 480, 270);

        ASSERT_EQ (layout.buttons.size(), 6);
        // Six buttons at 160 px with five 8 px gaps need 1000 px, more than 416. Each shrinks to
        // (416 - 40) / 6, rounded down to 62. The row is then 412 px, so right-aligning it puts
        // the first button at 32 + 4.
        EXPECT_EQ (layout.buttons[0].getX(), 32 + (416 - (6 * 62 + 40)));

        for (const auto& b : layout.buttons)
            EXPECT_EQ (b.getWidth(), 62);
    }

    {
        // A hundred buttons with 99 gaps of 8 px already exceed 416 px. The test only requires
        // widths of zero or more and right edges no further than the panel's right, or than the
        // button's own x where that x lies beyond it.
        SCOPED_TRACE ("more buttons than pixels: cut at the panel's edge");
        std::vector<ModalButton> buttons;

        for (int i = 0; i < 100; ++i)
            buttons.push_back ({ "B", i });

        const auto layout = computeModalLayout (makeSpec ({}, {}, {}, buttons), false, 480, 270);

        for (const auto& b : layout.buttons)
        {
            EXPECT_GE (b.getWidth(), 0);
            EXPECT_LE (b.getRight(), juce::jmax (b.getX(), layout.panel.getRight()));
        }
    }
}
