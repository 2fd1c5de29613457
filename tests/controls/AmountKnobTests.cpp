/*
 * Tests AmountKnob against a recorder of both the knob's owner callbacks and what the host is
 * told. A table drives each way of changing the value: drag, plain press, double-click, Alt-click,
 * double-click on the band below the dial, wheel and a host change. Each case checks both logs,
 * that host changes fall inside the owner's gesture, and that the dial and the parameter end at
 * the same value. Other tests cover the dial's setup, the computeLayout geometry, the percent
 * text, a state without an "amount" parameter, and destruction in the middle of a drag.
 */
#include "ControlTestHelpers.h"

#include "ui/controls/AmountKnob.h"

#include <functional>

using ControlTest::mouseAt;

namespace
{
    // Values are formatted the way the recorder formats them, so owner entries and host entries
    // can be compared as text.
    juce::String formatValue (double v)     { return HostGestureRecorder::formatValue (v); }

    /** A knob at the editor's size whose owner callbacks are logged beside what the host sees. */
    class AmountKnobTest : public ControlTest::ControlFixture
    {
    public:     // the case table's actions reach in through a reference
        AmountKnobTest()
        {
            // Bounds of 132 x 166 give the layout the first row of the layout table checks, with a
            // 130-px dial. The drag distances below depend on that size.
            knob.setBounds (0, 0, 132, 166);
            knob.onGestureStart = [this] { host.note ("start"); };
            knob.onGestureEnd = [this] { host.note ("end"); };
            knob.onValueChange = [this] (float v) { host.note ("value " + formatValue (v)); };
        }

        void startAt (float amount)
        {
            // The value is set outside any gesture, and the log is then cleared, so only what the
            // case's action causes is compared.
            parameter ("amount").setValueNotifyingHost (amount);
            host.clear();
        }

        juce::Slider& dial()    { return knob.getSlider(); }

        juce::Point<float> dialCentre()     { return dial().getLocalBounds().getCentre().toFloat(); }

        void pressAndRelease (juce::ModifierKeys mods)
        {
            // Press and release happen at one point with no drag in between. This turns nothing
            // unless the modifiers ask for a reset, as Alt does.
            dial().mouseDown (mouseAt (dial(), dialCentre(), mods));
            dial().mouseUp (mouseAt (dial(), dialCentre(), mods));
        }

        // Base classes are built before members, so processor.parameters already exists when the
        // knob attaches to it.
        AmountKnob knob { processor.parameters };
    };
}

//==============================================================================
TEST_F (AmountKnobTest, EveryWayOfChangingTheValueReachesOwnerAndHostInOneGesture)
{
    // In knob coordinates, this point is below the dial, which ends at y 130, and inside the text
    // rows, which run from 138 to 166. It is horizontally centred.
    const juce::Point<float> band { 66.0f, 150.0f };

    const struct
    {
        const char* name;
        float startValue;
        std::function<void (AmountKnobTest&)> act;
        // owner and hostSees are the expected logs joined with ", "; an empty text means nothing
        // was heard.
        const char* owner;
        const char* hostSees;
        float endValue;
    }
    cases[] =
    {
        { "drag 150 px up", 0.0f, [] (AmountKnobTest& t)
          {
              const auto from = t.dialCentre();
              t.dial().mouseDown (mouseAt (t.dial(), from, ControlTest::left));
              // A drag of 150 px up moves 0 to 0.5, and the 60 px drag further down gives 0.2, so
              // the full range takes 300 px of vertical travel.
              t.dial().mouseDrag (mouseAt (t.dial(), from - juce::Point<float> (0.0f, 150.0f), ControlTest::left, 1, from));
              t.dial().mouseUp (mouseAt (t.dial(), from - juce::Point<float> (0.0f, 150.0f), ControlTest::left, 1, from));
          },
          "start, value 0.5, end", "begin amount, change amount 0.5, end amount", 0.5f },

        { "press and release without moving", 0.3f, [] (AmountKnobTest& t) { t.pressAndRelease (ControlTest::left); },
          "start, end", "begin amount, end amount", 0.3f },

        { "double-click on the dial", 0.3f, [] (AmountKnobTest& t)
          {
              // A real double-click arrives as two press-and-release pairs before
              // mouseDoubleClick, so two empty gestures come first and the reset to 0 is a third.
              t.pressAndRelease (ControlTest::left);
              t.pressAndRelease (ControlTest::left);
              t.dial().mouseDoubleClick (mouseAt (t.dial(), t.dialCentre(), ControlTest::left, 2));
          },
          "start, end, start, end, start, value 0, end",
          "begin amount, end amount, begin amount, end amount, begin amount, change amount 0, end amount", 0.0f },

        { "Alt-click on the dial", 0.3f, [] (AmountKnobTest& t) { t.pressAndRelease (ControlTest::altLeft); },
          "start, value 0, end", "begin amount, change amount 0, end amount", 0.0f },

        { "left double-click on the band", 0.3f, [band] (AmountKnobTest& t)
          { t.knob.mouseDoubleClick (mouseAt (t.knob, band, ControlTest::left, 2)); },
          "start, value 0, end", "begin amount, change amount 0, end amount", 0.0f },

        { "left double-click on the band at 0", 0.0f, [band] (AmountKnobTest& t)
          { t.knob.mouseDoubleClick (mouseAt (t.knob, band, ControlTest::left, 2)); },
          "start, end", "begin amount, end amount", 0.0f },

        { "right double-click on the band", 0.3f, [band] (AmountKnobTest& t)
          { t.knob.mouseDoubleClick (mouseAt (t.knob, band, ControlTest::right, 2)); },
          "", "", 0.3f },

        { "one wheel notch", 0.0f, [] (AmountKnobTest& t)
          {
              juce::MouseWheelDetails wheel {};
              // One wheel notch of 0.2 moves the value by 0.03, inside a gesture of its own.
              wheel.deltaY = 0.2f;
              t.dial().mouseWheelMove (mouseAt (t.dial(), t.dialCentre()), wheel);
          },
          "start, value 0.03, end", "begin amount, change amount 0.03, end amount", 0.03f },

        { "a change from the host", 0.0f, [] (AmountKnobTest& t) { t.host.hostSetsValue ("amount", 0.25f); },
          "value 0.25", "", 0.25f },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        // The same knob serves every case; each case starts from its own value and an empty log.
        startAt (c.startValue);

        c.act (*this);

        EXPECT_EQ (host.ownerView(), juce::String (c.owner));
        EXPECT_EQ (host.hostView(), juce::String (c.hostSees));
        // fullView is printed on failure so both logs can be seen in order.
        EXPECT_TRUE (host.changesLieInsideOwnerGesture ("amount")) << host.fullView();
        expectSoundProtocol();
        EXPECT_NEAR (dial().getValue(), c.endValue, 1.0e-6);
        // The dial and the parameter must agree at the end, so the value has passed through the
        // attachment in both directions.
        EXPECT_NEAR (parameter ("amount").getValue(), c.endValue, 1.0e-6);
    }
}

TEST_F (AmountKnobTest, DialOffersItsHelpTextAndTurnsByVerticalDrags)
{
    EXPECT_EQ (dial().getTooltip(), "How much of the effect is applied.");
    EXPECT_EQ (dial().getSliderStyle(), juce::Slider::RotaryVerticalDrag);
    EXPECT_EQ (dial().getTextBoxPosition(), juce::Slider::NoTextBox);
    EXPECT_TRUE (dial().getMouseCursor() == juce::MouseCursor (juce::MouseCursor::UpDownResizeCursor));
    // The dial's bounds must match computeLayout exactly, so the component places the dial with
    // that function and nothing else.
    EXPECT_EQ (dial().getBounds(), AmountKnob::computeLayout (132, 166).dial);
    EXPECT_TRUE (dial().isVisible());
}

TEST (AmountKnobLayout, DialSquareAboveTheBandAndTwoTextRowsInIt)
{
    using R = juce::Rectangle<int>;

    // The dial side is the smaller of the width and the height less 36 (an 8-px gap and two 14-px
    // rows), centred above the gap. For 100 x 171, the side is min(100, 135) = 100 and y is (135 -
    // 100) / 2 = 17. When height runs short, the text rows take what is left after the gap, first
    // the label and then the value.
    const struct { int w, h; R dial, label, value; } cases[] =
    {
        { 132, 166, { 1, 0, 130, 130 },  { 0, 138, 132, 14 }, { 0, 152, 132, 14 } },  // the editor's size
        { 133, 166, { 1, 0, 130, 130 },  { 0, 138, 133, 14 }, { 0, 152, 133, 14 } },  // 1.5 floors to 1
        { 100, 171, { 0, 17, 100, 100 }, { 0, 143, 100, 14 }, { 0, 157, 100, 14 } },  // 17.5 floors to 17
        { 50, 36,   { 25, 0, 0, 0 },     { 0, 8, 50, 14 },    { 0, 22, 50, 14 } },    // no room for the dial
        { 50, 20,   { 25, 0, 0, 0 },     { 0, 8, 50, 12 },    { 0, 20, 50, 0 } },
        { 50, 8,    { 25, 0, 0, 0 },     { 0, 8, 50, 0 },     { 0, 8, 50, 0 } },      // only the gap
        { 0, 0,     { 0, 0, 0, 0 },      { 0, 0, 0, 0 },      { 0, 0, 0, 0 } },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (juce::String (c.w) + " x " + juce::String (c.h));
        const auto layout = AmountKnob::computeLayout (c.w, c.h);
        EXPECT_EQ (layout.dial, c.dial);
        EXPECT_EQ (layout.label, c.label);
        EXPECT_EQ (layout.value, c.value);
    }
}

TEST (AmountKnobText, WholePercentWithHalvesToEven)
{
    const struct { double value; const char* text; } cases[] =
    {
        { 0.0, "0%" }, { 0.5, "50%" }, { 1.0, "100%" }, { 0.125, "12%" }, { 0.375, "38%" }, { 0.999, "100%" },
    };

    for (const auto& c : cases)
        EXPECT_EQ (AmountKnob::valueText (c.value), c.text) << c.value;
}

//==============================================================================
namespace
{
    /** A processor whose state has no "amount". */
    class ProcessorWithoutAmount final : public juce::AudioProcessor
    {
    public:
        ProcessorWithoutAmount()
            : state (*this, nullptr, "PARAMETERS",
                     { std::make_unique<juce::AudioParameterChoice> (juce::ParameterID { "mode", 1 }, "Mode",
                                                                     juce::StringArray { "Hard", "Soft" }, 0) })
        {
        }

        const juce::String getName() const override                      { return "no amount"; }
        void prepareToPlay (double, int) override                         {}
        void releaseResources() override                                  {}
        void processBlock (juce::AudioBuffer<float>&, juce::MidiBuffer&) override {}
        double getTailLengthSeconds() const override                      { return 0.0; }
        bool acceptsMidi() const override                                 { return false; }
        bool producesMidi() const override                                { return false; }
        juce::AudioProcessorEditor* createEditor() override               { return nullptr; }
        bool hasEditor() const override                                   { return false; }
        int getNumPrograms() override                                     { return 1; }
        int getCurrentProgram() override                                  { return 0; }
        void setCurrentProgram (int) override                             {}
        const juce::String getProgramName (int) override                  { return {}; }
        void changeProgramName (int, const juce::String&) override        {}
        void getStateInformation (juce::MemoryBlock&) override            {}
        void setStateInformation (const void*, int) override              {}

        juce::AudioProcessorValueTreeState state;
    };
}

TEST (AmountKnobWithoutParameter, StillTurnsAndReportsGesturesButWritesNothing)
{
    ProcessorWithoutAmount processor;
    HostGestureRecorder host (processor);
    AmountKnob knob (processor.state);
    // The same size as the fixture's knob keeps the drag scale, so 60 px comes to 0.2.
    knob.setBounds (0, 0, 132, 166);

    juce::StringArray heard;
    knob.onGestureStart = [&] { heard.add ("start"); };
    knob.onGestureEnd = [&] { heard.add ("end"); };

    auto& dial = knob.getSlider();
    const auto from = dial.getLocalBounds().getCentre().toFloat();
    dial.mouseDown (mouseAt (dial, from, ControlTest::left));
    dial.mouseDrag (mouseAt (dial, from - juce::Point<float> (0.0f, 60.0f), ControlTest::left, 1, from));
    dial.mouseUp (mouseAt (dial, from - juce::Point<float> (0.0f, 60.0f), ControlTest::left, 1, from));

    EXPECT_NEAR (dial.getValue(), 0.2, 1.0e-9);
    EXPECT_EQ (heard.joinIntoString (", "), "start, end");
    // Owner gestures still fire, but with no parameter there is nothing to begin, change or end on
    // the host side.
    EXPECT_EQ (host.hostView(), "");
}

// A host may close the editor while the dial is held. The knob ends the host's gesture itself,
// while its attachment is there, and calls its owner no more: the owner may be half gone.
TEST_F (AmountKnobTest, DestroyedInTheMiddleOfADragItEndsTheHostsGestureAndCallsNoOneBack)
{
    // The fixture's knob shares the "amount" parameter. Left in place, it would log its own value
    // calls when the held knob moves the parameter, doubling the owner log.
    knob.onValueChange = nullptr;

    // The knob is held by a unique_ptr so it can be destroyed before the mouse is released.
    auto held = std::make_unique<AmountKnob> (processor.parameters);
    held->setBounds (0, 0, 132, 166);
    held->onGestureStart = [this] { host.note ("start"); };
    held->onGestureEnd = [this] { host.note ("end"); };
    held->onValueChange = [this] (float v) { host.note ("value " + formatValue (v)); };
    startAt (0.0f);

    auto& dial = held->getSlider();
    const auto from = dial.getLocalBounds().getCentre().toFloat();
    dial.mouseDown (mouseAt (dial, from, ControlTest::left));
    dial.mouseDrag (mouseAt (dial, from - juce::Point<float> (0.0f, 150.0f), ControlTest::left, 1, from));
    held.reset();

    // There is no "end" in the owner log: the destroyed knob no longer calls its owner, though the
    // host still receives "end amount".
    EXPECT_EQ (host.ownerView(), "start, value 0.5");
    EXPECT_EQ (host.hostView(), "begin amount, change amount 0.5, end amount");
    expectSoundProtocol();
    EXPECT_FLOAT_EQ (parameter ("amount").getValue(), 0.5f);
}
