/*
 * Checks the help-text pipeline from formatting to display. The free functions tidy and wrap text,
 * HoverInfoPanel sizes and places itself from that text, and HoverInfoController decides when the
 * panel shows. The controller tests build a small editor in a fixture and feed it mouse events by
 * hand. Each move goes to the component first and then to the controller. Calling timerCallback
 * directly stands in for the rest period elapsing, so no test waits on a real timer.
 */
#include "ControlTestHelpers.h"

#include "ui/controls/AmountKnob.h"
#include "ui/controls/HoverInfoController.h"
#include "ui/controls/HoverInfoPanel.h"
#include "ui/controls/HoverText.h"
#include "ui/controls/ModeSelector.h"
#include "ui/controls/PresetSelector.h"
#include "ui/lookandfeel/UiFont.h"

using ControlTest::mouseAt;

TEST (HoverText, TrailingPeriodIsAddedOnlyWhereFinalPunctuationIsMissing)
{
    // The text is trimmed first, then a period is added unless it already ends in '.', '!' or '?'.
    // Text that is empty or only whitespace stays empty, so no lone period is shown.
    const struct { const char* text; const char* shown; } cases[] =
    {
        { "Previous preset.", "Previous preset." },
        { "Previous preset", "Previous preset." },
        { "  Next preset \n", "Next preset." },
        { "Careful!", "Careful!" },
        { "Really?", "Really?" },
        { "Full, the center, or the sides", "Full, the center, or the sides." },
        { "   ", "" },
        { "", "" },
    };

    for (const auto& c : cases)
        EXPECT_EQ (ensureTrailingPeriod (c.text), c.shown) << '"' << c.text << '"';
}

TEST (HoverText, WrappedLinesAreGreedyAndStayWithinTheWidth)
{
    const auto font = makeUiFont (11.0f);
    const juce::String text ("Which band the effect hits, and how far the resonant sweep climbs before the limiter "
                             "takes over; a longer help text wraps onto as many lines as it needs to stay readable.");

    // Three widths, from a few words per line up to the panel's usual width, so every check below
    // runs at several wrap points.
    for (const float width : { 60.0f, 120.0f, 256.0f })
    {
        SCOPED_TRACE (width);
        const auto lines = wrapTextToWidth (text, font, width);

        EXPECT_GT (lines.size(), 1);
        // Joining the lines with single spaces gives back the exact input, so the wrapper splits
        // only at spaces and neither drops nor adds characters.
        EXPECT_EQ (lines.joinIntoString (" "), text);   // nothing lost, nothing added

        for (int i = 0; i < lines.size(); ++i)
        {
            // A line made of a single word may be wider than the limit (an overlong word), so the
            // width check applies only to lines that hold a space.
            if (lines[i].containsChar (' '))
            {
                EXPECT_LE (measureTextWidth (font, lines[i]), width) << lines[i];
            }

            // Greedy: the next line's first word would not have fitted.
            if (i + 1 < lines.size())
            {
                // Greedy: the next line's first word would not have fitted.
                EXPECT_GT (measureTextWidth (font, lines[i] + " " + lines[i + 1].upToFirstOccurrenceOf (" ", false, false)), width);
            }
        }
    }
}

TEST (HoverText, ParagraphsQuotesAndOverlongWords)
{
    const auto font = makeUiFont (11.0f);
    const auto wrap = [&font] (const juce::String& text, float width)
    {
        return wrapTextToWidth (text, font, width).joinIntoString ("|");
    };

    EXPECT_EQ (wrap ("", 256.0f), "");
    // Empty input yields zero lines, not one empty line.
    EXPECT_EQ (wrapTextToWidth ("", font, 256.0f).size(), 0);
    // Explicit newlines start new lines, and a blank line between paragraphs survives as an empty
    // line.
    EXPECT_EQ (wrap ("one\n\ntwo", 256.0f), "one||two");
    EXPECT_EQ (wrap ("first line\nsecond", 256.0f), "first line|second");
    // Even at a width of 1, a quoted phrase is kept as one unit rather than split at its inner
    // space.
    EXPECT_EQ (wrap ("say \"two words\" here", 1.0f), "say|\"two words\"|here");
    // A word wider than the limit gets a line of its own and is never broken inside.
    EXPECT_EQ (wrap ("a supercalifragilisticexpialidocious word", 60.0f), "a|supercalifragilisticexpialidocious|word");
}

//==============================================================================
TEST (HoverInfoPanelSize, WidestLinePlusPaddingWithinLimits)
{
    const auto font = makeUiFont (11.0f);
    const auto size = [&font] (const juce::StringArray& lines) { return HoverInfoPanel::computeSize (lines, font); };

    // Short text is held at the minimum width of 140. Height is 15 per line plus 20 of padding: 35
    // for one line, 50 for two, 20 for none.
    EXPECT_EQ (size ({ "Init." }), juce::Rectangle<int> (0, 0, 140, 35));
    EXPECT_EQ (size ({ "Init.", "Two." }).getHeight(), 50);
    EXPECT_EQ (size ({}), juce::Rectangle<int> (0, 0, 140, 20));
    // Sixty 'w's exceed the cap, so the width is clamped to 280.
    EXPECT_EQ (size ({ juce::String::repeatedString ("w", 60) }).getWidth(), 280);

    const juce::String line ("How much of the effect is applied.");
    // Between the limits, the width is the measured text width, rounded, plus 24 of horizontal
    // padding.
    EXPECT_EQ (size ({ line }).getWidth(), juce::roundToInt (measureTextWidth (font, line)) + 24);
}

TEST (HoverInfoPanelSize, ShownTextWrapsAtTheLineLimit)
{
    HoverInfoPanel panel;
    // Six repetitions are far wider than the line limit, so showing the text must wrap it.
    panel.showHoverInfo (juce::String::repeatedString ("Every word of a long help text ", 6), {});

    EXPECT_GT (panel.getLines().size(), 1);
    EXPECT_LE (panel.getWidth(), 280);
    // The shown height follows the same 15-per-line plus 20 rule as computeSize.
    EXPECT_EQ (panel.getHeight(), 15 * panel.getLines().size() + 20);

    for (const auto& line : panel.getLines())
        EXPECT_LE (measureTextWidth (makeUiFont (11.0f), line), HoverInfoPanel::maximumLineWidth) << line;
}

TEST (HoverInfoPanelPlacement, BesideTheMouseFlippedAtTheEdges)
{
    using R = juce::Rectangle<int>;
    const R editor { 0, 0, 480, 270 };

    // The panel goes 14 right of and 18 below the mouse, inside a 6 pixel margin. Example: mouse x
    // 261 gives 275 + 200 = 475, which is past 480 - 6 = 474, so the panel flips left to 261 - 14
    // - 200 = 47. Vertically, 260 + 18 + 35 = 313 is past 264, so it flips above to 260 - 18 - 35
    // = 207. When the parent is narrower than the panel plus 12, x is 6.
    const struct { int mx, my; R parent; int w, h; juce::Point<int> expected; } cases[] =
    {
        { 100, 100, editor, 200, 35, { 114, 118 } },   // right of and below the mouse
        { 400, 100, editor, 200, 35, { 186, 118 } },   // would end past 474: to the left
        { 10, 260, editor, 200, 35,  { 24, 207 } },    // would end past 264: above
        { 470, 265, editor, 200, 35, { 256, 212 } },   // both
        { 260, 100, editor, 200, 35, { 274, 118 } },   // ends exactly at 474: stays right
        { 261, 100, editor, 200, 35, { 47, 118 } },    // one further: flips
        { 150, 10, editor, 200, 50,  { 164, 28 } },
        { 100, 100, { 0, 0, 150, 100 }, 140, 35, { 6, 47 } },   // narrower than panel + 12: x is 6
        { 50, 50, { 0, 0, 100, 40 }, 140, 35, { 6, 6 } },
    };

    for (const auto& c : cases)
        EXPECT_EQ (HoverInfoPanel::computePlacement ({ c.mx, c.my }, c.parent, { c.w, c.h }), R (c.expected.x, c.expected.y, c.w, c.h))
            << "mouse " << c.mx << ", " << c.my << " in " << c.parent.toString();
}

TEST (HoverInfoPanelPlacement, ShowingPlacesThePanelInItsParent)
{
    juce::Component parent;
    parent.setBounds (0, 0, 480, 270);
    HoverInfoPanel panel;
    parent.addChildComponent (panel);

    // The panel is always on top and takes no clicks, neither itself nor through children, so
    // mouse events pass to the controls under it.
    EXPECT_TRUE (panel.isAlwaysOnTop());
    bool clicks = true, childClicks = true;
    panel.getInterceptsMouseClicks (clicks, childClicks);
    EXPECT_FALSE (clicks);
    EXPECT_FALSE (childClicks);
    EXPECT_FALSE (panel.isVisible());

    // The text is trimmed and given a period before display, and the bounds are the placement for
    // the mouse at 100,100 with the 140 by 35 minimum size.
    panel.showHoverInfo ("  Previous preset ", { 100, 100 });
    EXPECT_TRUE (panel.isVisible());
    EXPECT_EQ (panel.getText(), "Previous preset.");
    EXPECT_EQ (panel.getBounds(), juce::Rectangle<int> (114, 118, 140, 35));

    // Showing text that trims to empty hides the panel instead.
    panel.showHoverInfo (" ", { 100, 100 });
    EXPECT_FALSE (panel.isVisible());

    // With no parent there are no bounds to place against, and the position stays at the origin.
    HoverInfoPanel orphan;
    orphan.showHoverInfo ("Next preset.", { 300, 200 });
    EXPECT_EQ (orphan.getPosition(), juce::Point<int>());
}

//==============================================================================
namespace
{
    /** A small editor: the knob, the preset row and the mode selector, a plain component without
        help text, and the hover panel on top, with the controller watching all of it. Mouse
        events are delivered as the framework does: the component's own handler first, then the
        listeners of its parents.
    */
    class HoverControllerTest : public ControlTest::ControlFixture
    {
    protected:
        // The bounds follow the editor's layout. Each control's own coordinates differ from editor
        // coordinates by its offset here, which move() and drag() convert.
        HoverControllerTest()
        {
            editor.setBounds (0, 0, 480, 270);
            editor.setLookAndFeel (&lookAndFeel);

            for (auto* c : std::initializer_list<juce::Component*> { &presetSelector, &modeSelector, &knob, &plain })
                editor.addAndMakeVisible (c);

            presetSelector.setBounds (224, 24, 134, 20);
            modeSelector.setBounds (26, 81, 260, 48);
            knob.setBounds (322, 78, 132, 166);
            plain.setBounds (26, 193, 260, 48);
            // The panel is added last and stays hidden until the controller shows it.
            editor.addChildComponent (panel);

            controller.attach();
        }

        ~HoverControllerTest() override
        {
            // Clears the editor's look-and-feel pointer before the editor member is destroyed.
            editor.setLookAndFeel (nullptr);
        }

        // Moves are given in editor coordinates and delivered first to the component, then to the
        // controller, so a control that sets its tooltip in mouseMove has done so before the
        // controller reads it.
        void move (juce::Component& c, juce::Point<int> inEditor)
        {
            const auto e = mouseAt (c, c.getLocalPoint (&editor, inEditor).toFloat());
            c.mouseMove (e);
            controller.mouseMove (e);
        }

        void exit (juce::Component& c)
        {
            // The position -1,-1 lies outside any component.
            const auto e = mouseAt (c, { -1.0f, -1.0f });
            c.mouseExit (e);
            controller.mouseExit (e);
        }

        void drag (juce::Component& c, juce::Point<int> inEditor)
        {
            // A left-button drag goes only to the controller.
            controller.mouseDrag (mouseAt (c, c.getLocalPoint (&editor, inEditor).toFloat(), ControlTest::left));
        }

        juce::Rectangle<int> expectedPlacement (juce::Point<int> mouse) const
        {
            return HoverInfoPanel::computePlacement (mouse, editor.getLocalBounds(), panel.getLocalBounds());
        }

        juce::Component editor;
        PresetSelector presetSelector;
        ModeSelector modeSelector { processor.parameters };
        AmountKnob knob { processor.parameters };
        juce::Component plain;
        HoverInfoPanel panel;
        HoverInfoController controller { panel, editor };

        // Both points are inside the knob: onDial lands on its slider, onBand on the knob area
        // below it, which has no help text.
        const juce::Point<int> onDial { 388, 140 };
        const juce::Point<int> onBand { 388, 230 };
    };
}

TEST_F (HoverControllerTest, TextAppearsAfterTheRestAndFollowsTheMouse)
{
    // Hovering only records the text and starts a 250 ms wait; the panel stays hidden until the
    // wait ends.
    move (knob.getSlider(), onDial);
    EXPECT_EQ (controller.getCurrentTooltip(), "How much of the effect is applied.");
    EXPECT_TRUE (controller.isTimerRunning());
    EXPECT_EQ (controller.getTimerInterval(), 250);
    EXPECT_FALSE (panel.isVisible());

    // The callback stops the timer, so the panel appears once per rest rather than on every tick.
    controller.timerCallback();
    EXPECT_FALSE (controller.isTimerRunning());
    EXPECT_TRUE (panel.isVisible());
    EXPECT_EQ (panel.getText(), "How much of the effect is applied.");
    EXPECT_EQ (panel.getBounds(), expectedPlacement (onDial));

    // Moving inside the dial keeps it up and takes it along, without a new wait.
    const juce::Point<int> further { 360, 110 };
    // Moving within the same text repositions the panel at once, with no new wait.
    move (knob.getSlider(), further);
    EXPECT_TRUE (panel.isVisible());
    EXPECT_FALSE (controller.isTimerRunning());
    EXPECT_EQ (panel.getBounds(), expectedPlacement (further));

    // Onto the band, which has no help text: the dial's exit hides it, and nothing comes back.
    exit (knob.getSlider());
    // The exit hides the panel, and a target without text leaves the current tooltip empty, so a
    // later tick shows nothing.
    move (knob, onBand);
    EXPECT_FALSE (panel.isVisible());
    EXPECT_EQ (controller.getCurrentTooltip(), "");
    controller.timerCallback();
    EXPECT_FALSE (panel.isVisible());
}

TEST_F (HoverControllerTest, ARepeatedPositionChangesNothing)
{
    move (knob.getSlider(), onDial);
    controller.timerCallback();
    ASSERT_TRUE (panel.isVisible());

    // A control's own text may change under a still mouse; the repeated event is ignored.
    knob.getSlider().setTooltip ("Changed.");
    // The same position reported again is ignored, so the changed tooltip is not read and no wait
    // restarts.
    move (knob.getSlider(), onDial);
    EXPECT_EQ (controller.getCurrentTooltip(), "How much of the effect is applied.");
    EXPECT_FALSE (controller.isTimerRunning());
    EXPECT_TRUE (panel.isVisible());
}

TEST_F (HoverControllerTest, ControlsThatSetTheirTextOnMoveAreReadInTheSameEvent)
{
    // The preset name's description (without its own full stop here).
    presetSelector.setPreset ("Wide", "Pronounced stereo expansion");
    // Editor point 300,34 is local 76,10 in the selector, inside its name area. The description
    // has no period here, and the panel adds one.
    move (presetSelector, { 300, 34 });
    controller.timerCallback();
    EXPECT_TRUE (panel.isVisible());
    EXPECT_EQ (panel.getText(), "Pronounced stereo expansion.");

    // Between the preset buttons there is no text.
    move (presetSelector, { 246, 34 });
    // Local x 22 lies between the step buttons, where the selector clears its tooltip during the
    // move, so the panel hides.
    EXPECT_FALSE (panel.isVisible());
    exit (presetSelector);

    // Each mode segment has its own text; moving from one to the other restarts the wait.
    move (modeSelector, { 60, 115 });
    controller.timerCallback();
    EXPECT_EQ (panel.getText(), "Resonant, driven, wide.");

    // Local x 174 is in the other mode segment. The text changes, so the panel hides and the wait
    // restarts.
    move (modeSelector, { 200, 115 });
    EXPECT_FALSE (panel.isVisible());
    EXPECT_TRUE (controller.isTimerRunning());
    controller.timerCallback();
    EXPECT_EQ (panel.getText(), "Smooth, clean, restrained.");

    // The title row has none.
    move (modeSelector, { 60, 88 });
    // Local y 7 is in the title row, which has no text.
    EXPECT_FALSE (panel.isVisible());
    controller.timerCallback();
    EXPECT_FALSE (panel.isVisible());
}

TEST_F (HoverControllerTest, ADragHidesUntilTheNextRestOnAText)
{
    move (knob.getSlider(), onDial);
    controller.timerCallback();
    ASSERT_TRUE (panel.isVisible());

    // Dragging hides the panel and cancels any wait, even over the same control.
    drag (knob.getSlider(), onDial + juce::Point<int> (0, -20));
    EXPECT_FALSE (panel.isVisible());
    EXPECT_FALSE (controller.isTimerRunning());

    // The next plain move over the text starts the wait again.
    move (knob.getSlider(), onDial);
    EXPECT_TRUE (controller.isTimerRunning());
    controller.timerCallback();
    EXPECT_TRUE (panel.isVisible());
}

TEST_F (HoverControllerTest, SwitchedOffOrSuspendedNothingIsShown)
{
    // Switching off and suspending are run through the same sequence, since both are expected to
    // act alike.
    for (const bool suspend : { false, true })
    {
        SCOPED_TRACE (suspend ? "suspended" : "switched off");

        move (knob.getSlider(), onDial);
        controller.timerCallback();
        ASSERT_TRUE (panel.isVisible());

        // Switching off or suspending hides the panel and stops a pending wait.
        move (modeSelector, { 60, 115 });
        ASSERT_TRUE (controller.isTimerRunning());

        if (suspend)
            controller.setSuspended (true);
        else
            controller.setTooltipsEnabled (false);

        EXPECT_FALSE (panel.isVisible());
        EXPECT_FALSE (controller.isTimerRunning());

        // While off, moves start no wait, and a stray tick shows nothing.
        move (knob.getSlider(), onDial);
        move (knob.getSlider(), onDial + juce::Point<int> (5, 5));
        controller.timerCallback();
        EXPECT_FALSE (panel.isVisible());
        EXPECT_FALSE (controller.isTimerRunning());

        // Back on: nothing by itself; the next move starts over.
        if (suspend)
            controller.setSuspended (false);
        else
            controller.setTooltipsEnabled (true);

        // Turning back on does not bring back the earlier text.
        EXPECT_FALSE (panel.isVisible());
        EXPECT_FALSE (controller.isTimerRunning());

        move (knob.getSlider(), onDial);
        controller.timerCallback();
        EXPECT_TRUE (panel.isVisible());

        exit (knob.getSlider());
        EXPECT_FALSE (panel.isVisible());
    }
}

TEST_F (HoverControllerTest, SuspendedExitsAndDragsAreIgnored)
{
    move (knob.getSlider(), onDial);
    controller.setSuspended (true);
    // Suspending also forgets the hovered text.
    EXPECT_EQ (controller.getCurrentTooltip(), "");

    // While suspended, an exit or a drag has no effect either.
    exit (knob.getSlider());
    drag (knob.getSlider(), onDial);
    EXPECT_FALSE (panel.isVisible());
    EXPECT_FALSE (controller.isTimerRunning());
}

TEST_F (HoverControllerTest, DetachingStopsTheWaitAndHides)
{
    move (knob.getSlider(), onDial);
    controller.timerCallback();
    move (modeSelector, { 60, 115 });
    ASSERT_TRUE (controller.isTimerRunning());

    // Detaching cancels the wait and hides the panel, and the controller can be attached again
    // afterwards.
    controller.detach();
    EXPECT_FALSE (controller.isAttached());
    EXPECT_FALSE (controller.isTimerRunning());
    EXPECT_FALSE (panel.isVisible());

    controller.attach();
    EXPECT_TRUE (controller.isAttached());
}

TEST (HoverTooltipSearch, NearestNonEmptyTextUpThroughTheParents)
{
    // Label and TextButton are juce::SettableTooltipClient types, while a plain Component is not.
    // The search climbs the parents, skipping components that are not clients and clients whose
    // text is empty.
    juce::Label outer;                       // a tooltip client
    juce::Component middle;                  // not one
    juce::TextButton inner;                  // a client with no text
    outer.addChildComponent (middle);
    middle.addChildComponent (inner);

    EXPECT_EQ (HoverInfoController::findTooltipFor (&inner), "");

    outer.setTooltip ("Outer.");
    EXPECT_EQ (HoverInfoController::findTooltipFor (&inner), "Outer.");
    EXPECT_EQ (HoverInfoController::findTooltipFor (&middle), "Outer.");

    inner.setTooltip ("Inner.");
    EXPECT_EQ (HoverInfoController::findTooltipFor (&inner), "Inner.");
    // A null component gives an empty result.
    EXPECT_EQ (HoverInfoController::findTooltipFor (nullptr), "");
}
