/*
 * Paints each control at the size the editor gives it over a plain background, saves the image as
 * a PNG snapshot, and checks where its accent and white ink fall. Backdrop supplies the background
 * and the look-and-feel. snapshot() parents the control to it, captures the image and removes the
 * control again. inkIn finds the box of non-background pixels in an area, and expectCentredIn
 * requires that box to lie inside the area with its centre within 1.5 px horizontally and 2.5 px
 * vertically. Selector labels are checked so that only the selected segment uses the accent.
 */
#include "ControlTestHelpers.h"
#include "ui/UiTestHelpers.h"

#include "ui/controls/AmountKnob.h"
#include "ui/controls/FocusSelector.h"
#include "ui/controls/HoverInfoPanel.h"
#include "ui/controls/ModeSelector.h"
#include "ui/controls/PresetSelector.h"
#include "ui/lookandfeel/ThemeColours.h"

using ControlTest::mouseAt;
using UiTestHelpers::isAccentish;
using UiTestHelpers::isWhitish;

namespace
{
    // inkIn counts every pixel that differs from this colour as ink, so it must match what
    // Backdrop fills.
    const juce::Colour editorBackground { 0xff070707 };

    /** The editor's background under one control at the size the editor gives it. */
    class Backdrop final : public juce::Component
    {
    public:
        void paint (juce::Graphics& g) override     { g.fillAll (editorBackground); }
    };

    class SnapshotTest : public ControlTest::ControlFixture
    {
    protected:
        // Set on the backdrop so the controls added in snapshot() use it through their parent; it
        // is cleared in the destructor.
        SnapshotTest()              { backdrop.setLookAndFeel (&lookAndFeel); }
        ~SnapshotTest() override    { backdrop.setLookAndFeel (nullptr); }

        /** Paints the control over the backdrop and writes the PNG into the build tree. */
        juce::Image snapshot (juce::Component& control, int w, int h, const juce::String& name)
        {
            backdrop.setSize (w, h);
            backdrop.addAndMakeVisible (control);
            control.setBounds (0, 0, w, h);

            // Includes children at scale 1, so image pixels map one to one to component
            // coordinates.
            auto image = backdrop.createComponentSnapshot (backdrop.getLocalBounds(), true, 1.0f);
            EXPECT_TRUE (ControlTest::writePng (image, ControlTest::snapshotFile (name))) << name;

            // Removing the control leaves the backdrop holding no pointer to it once the caller's
            // control goes out of scope.
            backdrop.removeChildComponent (&control);
            return image;
        }

        /** Where something other than the background was painted inside an area. */
        static juce::Rectangle<int> inkIn (const juce::Image& image, juce::Rectangle<int> area)
        {
            // inkBounds works in the clipped image's own coordinates, so the area's origin is
            // added back.
            return UiTestHelpers::inkBounds (image.getClippedImage (area), editorBackground) + area.getPosition();
        }

        static void expectCentredIn (juce::Rectangle<int> ink, juce::Rectangle<int> area)
        {
            EXPECT_FALSE (ink.isEmpty());
            EXPECT_TRUE (area.contains (ink)) << ink.toString() << " outside " << area.toString();
            EXPECT_NEAR (ink.toFloat().getCentreX(), area.toFloat().getCentreX(), 1.5f) << ink.toString();
            EXPECT_NEAR (ink.toFloat().getCentreY(), area.toFloat().getCentreY(), 2.5f) << ink.toString();
        }

        Backdrop backdrop;
    };
}

TEST_F (SnapshotTest, KnobDialAndCentredBand)
{
    AmountKnob knob (processor.parameters);
    // 0.42 sets how far the arc runs and the "42%" label.
    parameter ("amount").setValueNotifyingHost (0.42f);

    const auto image = snapshot (knob, 132, 166, "amount-knob");
    const auto layout = AmountKnob::computeLayout (132, 166);

    // The value arc is drawn in the accent, inside the dial's square.
    const auto arc = UiTestHelpers::boundsWhere (image, isAccentish);
    EXPECT_TRUE (layout.dial.contains (arc)) << arc.toString();
    EXPECT_LE (arc.getX(), layout.dial.getX() + 8);          // it starts at the lower left
    EXPECT_LT (arc.getRight(), layout.dial.getCentreX());    // and at 42 % stops short of the top

    // "Amount" and "42%", white, each centred in its row.
    expectCentredIn (inkIn (image, layout.label), layout.label);
    expectCentredIn (inkIn (image, layout.value), layout.value);
    // The value row needs more than 10 whitish pixels past the red threshold, and the label row
    // must hold no accent at all.
    EXPECT_GT (UiTestHelpers::countPixels (image.getClippedImage (layout.value), [] (juce::Colour c) { return isWhitish (c) && c.getRed() > 0x60; }), 10);
    EXPECT_EQ (UiTestHelpers::countPixels (image.getClippedImage (layout.label), isAccentish), 0);
}

TEST_F (SnapshotTest, PresetRowChevronsAndAccentName)
{
    PresetSelector selector;
    // The preset row is painted in its edited state.
    selector.setEdited (true);

    const auto image = snapshot (selector, 134, 20, "preset-selector");
    const auto layout = PresetSelector::computeLayout (134, 20);

    // Both chevron buttons must hold more than 3 bright whitish pixels.
    for (const auto& button : { layout.previous, layout.next })
        EXPECT_GT (UiTestHelpers::countPixels (image.getClippedImage (button), [] (juce::Colour c) { return isWhitish (c) && c.getRed() > 0x90; }), 3)
            << button.toString();

    const auto name = inkIn (image, layout.name);
    expectCentredIn (name, layout.name);
    EXPECT_GT (UiTestHelpers::countPixels (image.getClippedImage (layout.name), isAccentish), 20);
}

TEST_F (SnapshotTest, SelectorsTitleLeftAndSegmentStates)
{
    ModeSelector mode (processor.parameters);
    mode.setSelectedIndex (1);

    FocusSelector field (processor.parameters, "field", "Field", { "Full", "Mono", "Stereo" }, "Full, the center, or the sides.");
    field.setBounds (0, 0, 260, 48);
    field.mouseMove (mouseAt (field, 130.0f, 34.0f));       // "Mono" hovered

    FocusSelector range (processor.parameters, "range", "Range", { "Full", "Low", "Mid", "High" }, "Which band the effect hits.");
    range.setSelectedIndex (2);
    range.setBounds (0, 0, 260, 48);
    range.mouseDown (mouseAt (range, 228.0f, 34.0f, ControlTest::left));   // "High" pressed

    // The expected selected index for each selector; the hovered Mono and the pressed High
    // segments must not show the accent.
    const struct { SegmentedSelector& selector; const char* name; int selected; } cases[] =
    {
        { mode, "mode-selector", 1 },
        { field, "field-selector", 0 },
        { range, "range-selector", 2 },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        const auto image = snapshot (c.selector, 260, 48, c.name);
        const auto layout = SegmentedSelector::computeLayout (260, 48);

        // The title starts at the left edge and is centred vertically in its row.
        const auto title = inkIn (image, layout.title);
        EXPECT_LE (title.getX(), 2);
        EXPECT_NEAR (title.toFloat().getCentreY(), layout.title.toFloat().getCentreY(), 2.5f);

        // Each label is centred in its segment; only the selected one is in the accent.
        for (int i = 0; i < c.selector.getNumSegments(); ++i)
        {
            const auto segment = SegmentedSelector::computeSegmentBounds (layout.row, i, c.selector.getNumSegments());
            // Shrunk by 2 px so the outline stays out of the ink box and the accent count.
            const auto inside = segment.reduced (2);
            expectCentredIn (inkIn (image, inside), inside);

            const auto accentPixels = UiTestHelpers::countPixels (image.getClippedImage (inside), isAccentish);
            if (i == c.selected)
            {
                EXPECT_GT (accentPixels, 20) << "segment " << i;
            }
            else
            {
                EXPECT_EQ (accentPixels, 0) << "segment " << i;
            }
        }
    }

    // Releases in the title row, away from the pressed segment, so nothing is written.
    range.mouseUp (mouseAt (range, 10.0f, 5.0f, ControlTest::left));
}

TEST_F (SnapshotTest, HoverPanelsWithOneAndTwoLines)
{
    const struct { const char* text; const char* name; int lines; } cases[] =
    {
        { "Previous preset.", "hover-panel-one-line", 1 },
        { "Which band the effect hits: the lows, the mids or the highs alone.", "hover-panel-two-lines", 2 },
    };

    const auto& theme = getThemeColours();

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        HoverInfoPanel panel;
        // The first text fits on one line and the second wraps to two; the panel is painted at
        // whatever size it takes.
        panel.showHoverInfo (c.text, {});
        ASSERT_EQ (panel.getLines().size(), c.lines);

        const auto image = snapshot (panel, panel.getWidth(), panel.getHeight(), c.name);
        const auto w = image.getWidth(), h = image.getHeight();

        // 15 px per line plus 20: one line gives 35 and two give 50.
        EXPECT_EQ (h, 15 * c.lines + 20);
        // A one-pixel outline drawn over the fill, inside the bounds.
        const auto fill = UiTestHelpers::over (editorBackground, theme.hoverPanelBackground.withAlpha ((juce::uint8) 0xfa));
        // The fill is sampled 4 px down at mid-width, inside the outline; edge pixels must be the
        // outline colour over that fill.
        EXPECT_TRUE (UiTestHelpers::coloursNear (image.getPixelAt (w / 2, 4), fill));
        EXPECT_TRUE (UiTestHelpers::coloursNear (image.getPixelAt (0, h / 2), UiTestHelpers::over (fill, theme.hoverPanelOutline)));
        EXPECT_TRUE (UiTestHelpers::coloursNear (image.getPixelAt (w - 1, 1), UiTestHelpers::over (fill, theme.hoverPanelOutline)));

        // The text is left-aligned at 10 px and one 15-pixel row per line.
        const auto text = UiTestHelpers::boundsWhere (image.getClippedImage ({ 2, 2, w - 4, h - 4 }),
                                                      [] (juce::Colour px) { return isWhitish (px) && px.getRed() > 0x60; })
                              + juce::Point<int> (2, 2);
        // The text search starts 2 px inside each edge to skip the outline, and the result is
        // shifted back by (2, 2).
        EXPECT_NEAR (text.getX(), 10, 1);
        EXPECT_GE (text.getY(), 10);
        EXPECT_LE (text.getBottom(), 10 + 15 * c.lines);
        EXPECT_GT (text.getHeight(), 15 * (c.lines - 1));
    }
}
