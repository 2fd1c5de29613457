/*
 * Checks the segmented selector's pure layout functions, then its mouse handling, painting and
 * parameter writes through the mode and focus subclasses. computeLayout splits the control into a
 * title row and a segment row, and computeSegmentBounds cuts the row into drawn segments with 4 px
 * gaps. findSegmentAt maps a point to an equal share of the whole row, gaps included. The
 * SelectorTest fixture builds each selector on the processor's parameter state and logs its
 * gesture callbacks to the host recorder. The tests call the component's mouse handlers directly
 * and compare the owner log, the host log and the painted pixels.
 */
#include "ControlTestHelpers.h"
#include "ui/UiTestHelpers.h"

#include "ui/controls/FocusSelector.h"
#include "ui/controls/ModeSelector.h"
#include "ui/lookandfeel/ThemeColours.h"

#include <memory>

using ControlTest::mouseAt;
using R = juce::Rectangle<int>;

TEST (SegmentedSelectorLayout, TitleRowGapAndSegmentRow)
{
    // The title is a 16 px row, clamped to the height, and the segment row starts 4 px below it
    // and takes what is left, down to 0. For example, h = 30 gives a row at y 20, 10 high; h = 18
    // clamps the row's y to 18 and its height to 0; h = 10 shrinks the title itself to 10.
    const struct { int w, h; R title, row; } cases[] =
    {
        { 260, 48, { 0, 0, 260, 16 }, { 0, 20, 260, 28 } },   // the editor's size
        { 260, 60, { 0, 0, 260, 16 }, { 0, 20, 260, 28 } },
        { 260, 30, { 0, 0, 260, 16 }, { 0, 20, 260, 10 } },
        { 260, 18, { 0, 0, 260, 16 }, { 0, 18, 260, 0 } },
        { 260, 10, { 0, 0, 260, 10 }, { 0, 10, 260, 0 } },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (juce::String (c.w) + " x " + juce::String (c.h));
        const auto layout = SegmentedSelector::computeLayout (c.w, c.h);
        EXPECT_EQ (layout.title, c.title);
        EXPECT_EQ (layout.row, c.row);
    }
}

TEST (SegmentedSelectorLayout, SegmentsAreRoundedSharesWithFourPixelGaps)
{
    const R row { 0, 20, 260, 28 };

    // The row is cut into n equal shares, each cut moved 2 px inward on both sides and rounded.
    // For n = 3 on 260 px the cuts are at 86.67 and 173.33, giving 0..84.67 -> 85, 88.67 -> 89 ..
    // 171.33 -> 171, and 175.33 -> 175 .. 260, so the widths are 85, 82 and 85.
    const struct { R row; int n; std::vector<R> segments; } cases[] =
    {
        { row, 2, { { 0, 20, 128, 28 }, { 132, 20, 128, 28 } } },
        { row, 3, { { 0, 20, 85, 28 }, { 89, 20, 82, 28 }, { 175, 20, 85, 28 } } },
        { row, 4, { { 0, 20, 63, 28 }, { 67, 20, 61, 28 }, { 132, 20, 61, 28 }, { 197, 20, 63, 28 } } },
        // Odd widths put edges on halves, which go to the even neighbour: 130.5 -> 130,
        // 32.5 -> 32 and 97.5 -> 98.
        { { 0, 0, 261, 28 }, 2, { { 0, 0, 128, 28 }, { 132, 0, 129, 28 } } },
        { { 10, 5, 130, 20 }, 4, { { 10, 5, 30, 20 }, { 44, 5, 29, 20 }, { 77, 5, 29, 20 }, { 110, 5, 30, 20 } } },
        // Too narrow for the insets: nothing left to draw.
        { { 0, 0, 3, 28 }, 3, { { 0, 0, 0, 28 }, { 3, 0, 0, 28 }, { 4, 0, 0, 28 } } },
    };

    // In the 3 px row the cuts are at 1 and 2. Segment 1 starts at 1 + 2 = 3 and would end at 2 -
    // 2 = 0, so its width floors at 0 while x stays at 3, and segment 2 starts at 4, past the
    // row's right edge.
    for (const auto& c : cases)
        for (int i = 0; i < c.n; ++i)
            EXPECT_EQ (SegmentedSelector::computeSegmentBounds (c.row, i, c.n), c.segments[(size_t) i])
                << c.row.toString() << ", " << c.n << " segments, segment " << i;
}

TEST (SegmentedSelectorLayout, SegmentsSpanTheRowWithEqualGapsAtAnyWidth)
{
    // Sweeps every width from 40 to 300 for 1 to 4 segments on a row offset to (3, 7). Rounding
    // must never pull the outer edges off the row or make a gap other than 4 px. The gap check
    // runs only when n >= 2.
    for (int n = 1; n <= 4; ++n)
    {
        for (int w = 40; w <= 300; ++w)
        {
            const R row { 3, 7, w, 28 };
            SCOPED_TRACE (juce::String (n) + " segments, width " + juce::String (w));

            EXPECT_EQ (SegmentedSelector::computeSegmentBounds (row, 0, n).getX(), row.getX());
            EXPECT_EQ (SegmentedSelector::computeSegmentBounds (row, n - 1, n).getRight(), row.getRight());

            for (int i = 0; i + 1 < n; ++i)
                EXPECT_EQ (SegmentedSelector::computeSegmentBounds (row, i + 1, n).getX()
                               - SegmentedSelector::computeSegmentBounds (row, i, n).getRight(), 4);
        }
    }
}

TEST (SegmentedSelectorLayout, HitAreasAreEqualSharesOfTheWholeRow)
{
    const R row { 0, 20, 260, 28 };

    // At n = 2 on 260 px the share boundary is x = 130, so 129.5, inside the drawn gap, is segment
    // 0 and 130 is segment 1. The row's right and bottom edges are exclusive, and n = 0 always
    // gives -1. At n = 3 the boundary at 86.67 puts 86 in segment 0 and 87 in segment 1.
    const struct { float x, y; int n, segment; } cases[] =
    {
        { 129.5f, 30.0f, 2, 0 },     // in the gap, still segment 0's share
        { 130.0f, 30.0f, 2, 1 },
        { 0.0f, 20.0f, 2, 0 },
        { 259.9f, 47.9f, 2, 1 },
        { 260.0f, 30.0f, 2, -1 },
        { 100.0f, 19.9f, 2, -1 },   // the title row
        { 100.0f, 48.0f, 2, -1 },
        { 86.0f, 30.0f, 3, 0 },
        { 87.0f, 30.0f, 3, 1 },
        { 195.0f, 30.0f, 4, 3 },
        { 100.0f, 30.0f, 0, -1 },
    };

    for (const auto& c : cases)
        EXPECT_EQ (SegmentedSelector::findSegmentAt (row, c.n, { c.x, c.y }), c.segment)
            << c.x << ", " << c.y << " with " << c.n << " segments";
}

//==============================================================================
namespace
{
    // unknown builds a FocusSelector on a parameter ID that the processor state does not have.
    enum class Which { mode, field, range, unknown };

    /** The three selectors as the editor makes them, and one on a parameter that does not exist. */
    class SelectorTest : public ControlTest::ControlFixture
    {
    protected:
        // Returns a fresh 260 x 48 selector, the size the editor gives it, whose gesture callbacks
        // log "start" and "end" to the host recorder.
        std::unique_ptr<SegmentedSelector> make (Which which)
        {
            std::unique_ptr<SegmentedSelector> selector;
            auto& state = processor.parameters;

            switch (which)
            {
                case Which::mode:
                {
                    auto mode = std::make_unique<ModeSelector> (state);
                    mode->onModeChange = [this] (int index)
                    {
                        // Reading the processor's mode inside the callback shows whether the
                        // parameter is already written when onModeChange fires; the Soft case
                        // expects "mode 1 (processor 1)".
                        host.note ("mode " + juce::String (index) + " (processor " + juce::String (processor.getModeIndex()) + ")");
                    };
                    selector = std::move (mode);
                    break;
                }
                case Which::field:
                    selector = std::make_unique<FocusSelector> (state, "field", "Field", juce::StringArray { "Full", "Mono", "Stereo" },
                                                                "Full, the center, or the sides.");
                    break;
                case Which::range:
                    selector = std::make_unique<FocusSelector> (state, "range", "Range", juce::StringArray { "Full", "Low", "Mid", "High" },
                                                                "Which band the effect hits.");
                    break;
                case Which::unknown:
                    selector = std::make_unique<FocusSelector> (state, "nonexistent", "None", juce::StringArray { "A", "B" }, "");
                    break;
            }

            // Bounds are set before any centreOf call or mouse event, because segment positions
            // come from the row area.
            selector->setBounds (0, 0, 260, 48);
            selector->onGestureStart = [this] { host.note ("start"); };
            selector->onGestureEnd = [this] { host.note ("end"); };
            return selector;
        }

        // The centre of the drawn segment also lies inside that segment's hit share, so a click
        // there lands on the intended index.
        static juce::Point<float> centreOf (SegmentedSelector& s, int segment)
        {
            return SegmentedSelector::computeSegmentBounds (s.getRowArea(), segment, s.getNumSegments()).getCentre().toFloat();
        }
    };
}

TEST_F (SelectorTest, AClickWritesInsideOwnerAndHostGesturesAndNothingElseDoes)
{
    const juce::Point<float> title { 100.0f, 8.0f };

    const struct
    {
        const char* name;
        Which which;
        int selectedBefore;
        int pressOn;            // segment, or -1 for the title row
        int releaseOn;
        juce::ModifierKeys mods;
        const char* owner;
        const char* hostSees;
        int selectedAfter;
    }
    // Only a left press and a release on the same segment that differs from the selected one
    // writes. The values are normalised choices: index 1 of 3 is 0.5 and index 2 of 4 is 0.667.
    // For the unknown parameter the owner still sees start and end and the selection moves, but
    // the host sees nothing.
    cases[] =
    {
        { "Soft", Which::mode, 0, 1, 1, ControlTest::left,
          "start, mode 1 (processor 1), end", "begin mode, change mode 1, end mode", 1 },
        { "Mono", Which::field, 0, 1, 1, ControlTest::left,
          "start, end", "begin field, change field 0.5, end field", 1 },
        { "Mid", Which::range, 0, 2, 2, ControlTest::left,
          "start, end", "begin range, change range 0.667, end range", 2 },
        { "Full again, from High", Which::range, 3, 0, 0, ControlTest::left,
          "start, end", "begin range, change range 0, end range", 0 },
        { "press on one, release on another", Which::field, 0, 1, 2, ControlTest::left, "", "", 0 },
        { "press on the title, release on a segment", Which::field, 0, -1, 1, ControlTest::left, "", "", 0 },
        { "right click", Which::mode, 0, 1, 1, ControlTest::right, "", "", 0 },
        { "the segment already selected", Which::range, 2, 2, 2, ControlTest::left, "", "", 2 },
        { "a parameter that does not exist", Which::unknown, 0, 1, 1, ControlTest::left, "start, end", "", 1 },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        auto selector = make (c.which);
        // setSelectedIndex only moves the display, so the host log is still empty before the
        // click.
        selector->setSelectedIndex (c.selectedBefore);
        host.clear();

        // -1 maps to a point in the title row, above the segment row.
        const auto at = [&] (int segment) { return segment < 0 ? title : centreOf (*selector, segment); };

        selector->mouseDown (mouseAt (*selector, at (c.pressOn), c.mods));
        selector->mouseUp (mouseAt (*selector, at (c.releaseOn), c.mods));

        EXPECT_EQ (host.ownerView(), juce::String (c.owner));
        EXPECT_EQ (host.hostView(), juce::String (c.hostSees));
        // Every host change to each of the three parameters must fall between an owner start and
        // end.
        EXPECT_TRUE (host.changesLieInsideOwnerGesture ("mode") && host.changesLieInsideOwnerGesture ("field")
                     && host.changesLieInsideOwnerGesture ("range")) << host.fullView();
        expectSoundProtocol();
        EXPECT_EQ (selector->getSelectedIndex(), c.selectedAfter);
        // The pressed state is cleared on every release, whether or not it wrote.
        EXPECT_EQ (selector->getPressedIndex(), -1);
    }

    // All cases share one processor: Soft set mode 1 and Mono set field 1. The last range write,
    // "Full again", set the range to 0, and the later range cases wrote nothing.
    EXPECT_EQ (processor.getModeIndex(), 1);
    EXPECT_EQ (processor.getFieldIndex(), 1);
    EXPECT_FLOAT_EQ (parameter ("range").getValue(), 0.0f);
}

TEST_F (SelectorTest, ChosenValuesAreTheParametersOwnNormalisedChoices)
{
    auto field = make (Which::field);
    auto range = make (Which::range);

    const auto click = [] (SegmentedSelector& s, int segment)
    {
        s.mouseDown (mouseAt (s, centreOf (s, segment), ControlTest::left));
        s.mouseUp (mouseAt (s, centreOf (s, segment), ControlTest::left));
    };

    click (*field, 1);
    click (*range, 2);

    // Index i of n choices is stored as i / (n - 1): field 1 of 3 gives 0.5 and range 2 of 4 gives
    // 2/3, which the processor reads back as index 2.
    EXPECT_FLOAT_EQ (parameter ("field").getValue(), 0.5f);
    EXPECT_FLOAT_EQ (parameter ("range").getValue(), 2.0f / 3.0f);
    EXPECT_EQ (processor.getRangeIndex(), 2);
}

TEST_F (SelectorTest, SetSelectedIndexClampsAndWritesNothing)
{
    auto field = make (Which::field);

    // Indices clamp to 0..n-1: 7 on three choices shows 2, and -3 shows 0.
    const struct { int index, shown; } cases[] = { { 7, 2 }, { -3, 0 }, { 1, 1 } };

    for (const auto& c : cases)
    {
        field->setSelectedIndex (c.index);
        EXPECT_EQ (field->getSelectedIndex(), c.shown) << c.index;
    }

    EXPECT_EQ (host.fullView(), "");
    EXPECT_EQ (processor.getFieldIndex(), 0);

    // With no choices there is nothing to select or hit: the index stays 0 and every point maps to
    // -1.
    auto empty = std::make_unique<FocusSelector> (processor.parameters, "field", "Field", juce::StringArray(), "");
    empty->setBounds (0, 0, 260, 48);
    empty->setSelectedIndex (2);
    EXPECT_EQ (empty->getSelectedIndex(), 0);
    EXPECT_EQ (empty->getSegmentAt ({ 100.0f, 30.0f }), -1);
}

TEST_F (SelectorTest, TooltipsAndCursorsFollowTheMouse)
{
    auto mode = make (Which::mode);
    auto field = make (Which::field);
    const juce::MouseCursor normal (juce::MouseCursor::NormalCursor), hand (juce::MouseCursor::PointingHandCursor);

    // Before any move, the mode selector shows the normal cursor and the field selector the
    // pointing hand.
    EXPECT_TRUE (mode->getMouseCursor() == normal);
    EXPECT_TRUE (field->getMouseCursor() == hand);
    EXPECT_EQ (field->getTooltip(), "Full, the center, or the sides.");

    // The mode selector's tooltip is the hovered segment's own text and is empty over the title
    // row, while the field selector keeps its fixed help text throughout. At 129.5 the mouse is in
    // the drawn gap but in segment 0's share.
    const struct { float x, y; const char* modeTip; bool inRow; } moves[] =
    {
        { 100.0f, 8.0f,  "", false },
        { 40.0f, 30.0f,  "Resonant, driven, wide.", true },
        { 129.5f, 30.0f, "Resonant, driven, wide.", true },
        { 200.0f, 30.0f, "Smooth, clean, restrained.", true },
        { 200.0f, 10.0f, "", false },
    };

    for (const auto& m : moves)
    {
        SCOPED_TRACE (juce::String (m.x) + ", " + juce::String (m.y));
        mode->mouseMove (mouseAt (*mode, m.x, m.y));
        field->mouseMove (mouseAt (*field, m.x, m.y));

        EXPECT_EQ (mode->getTooltip(), m.modeTip);
        EXPECT_EQ (field->getTooltip(), "Full, the center, or the sides.");
        EXPECT_TRUE (mode->getMouseCursor() == (m.inRow ? hand : normal));
        EXPECT_TRUE (field->getMouseCursor() == (m.inRow ? hand : normal));
    }

    // An exit clears the hover index, tooltip and cursor even though the last move was over a
    // segment.
    mode->mouseMove (mouseAt (*mode, 200.0f, 30.0f));
    mode->mouseExit (mouseAt (*mode, 300.0f, 30.0f));
    EXPECT_EQ (mode->getTooltip(), "");
    EXPECT_EQ (mode->getHoveredIndex(), -1);
    EXPECT_TRUE (mode->getMouseCursor() == normal);
}

TEST_F (SelectorTest, EachSegmentStateHasItsFillAndOutline)
{
    using UiTestHelpers::coloursNear;
    using UiTestHelpers::over;

    const auto& theme = getThemeColours();
    // The same colour the snapshot tests use as the editor background; expected pixels are the
    // state colours composited over it with over().
    const auto background = juce::Colour (0xff070707);

    auto range = make (Which::range);
    range->setLookAndFeel (&lookAndFeel);

    // Segment 0 selected and pressed, 1 hovered, 2 pressed only (the mouse has left it), 3 idle.
    range->setSelectedIndex (0);
    // The hover stays on segment 1 for every case; each case presses one segment, paints, then
    // releases elsewhere.
    range->mouseMove (mouseAt (*range, centreOf (*range, 1)));

    const struct { int pressed; int segment; juce::Colour fill, outline; } cases[] =
    {
        { 0, 0, theme.accent.withAlpha (0.28f), theme.accent },
        { 2, 0, theme.accent.withAlpha (0.2f), theme.accent.withAlpha (0.95f) },
        { 2, 1, theme.fillHover.withAlpha ((juce::uint8) 0xa6), theme.outlineHover },
        { 2, 2, theme.fillHover, theme.outlineHover },
        { 2, 3, juce::Colours::transparentBlack, theme.outline },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE ("segment " + juce::String (c.segment) + ", pressed " + juce::String (c.pressed));
        range->mouseDown (mouseAt (*range, centreOf (*range, c.pressed), ControlTest::left));

        const auto image = UiTestHelpers::paintComponent (*range, background);
        const auto bounds = SegmentedSelector::computeSegmentBounds (range->getRowArea(), c.segment, 4);

        // The fill is sampled 3 px inside the top-left corner, and the outline in the left column
        // and the rightmost column of the segment.
        EXPECT_TRUE (coloursNear (image.getPixelAt (bounds.getX() + 3, bounds.getY() + 3), over (background, c.fill)));
        EXPECT_TRUE (coloursNear (image.getPixelAt (bounds.getX(), bounds.getCentreY()), over (background, c.outline)));
        EXPECT_TRUE (coloursNear (image.getPixelAt (bounds.getRight() - 1, bounds.getY() + 3), over (background, c.outline)));

        // Released on another segment: nothing written.
        range->mouseUp (mouseAt (*range, centreOf (*range, c.pressed == 0 ? 3 : 0), ControlTest::left));
        // Restores segment 0 as the selection without writing, so each case starts from the same
        // state.
        range->setSelectedIndex (0);
    }

    // No release landed on its pressed segment, so the host must have seen no write at all.
    EXPECT_EQ (host.hostView(), "");
    range->setLookAndFeel (nullptr);
}
