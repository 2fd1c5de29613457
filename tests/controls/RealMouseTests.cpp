/*
 * Drives the preset selector, mode selector and amount knob inside a desktop window by feeding raw
 * mouse events to the window's peer. The framework's own hit testing, enter and exit handling and
 * click counting then decide which handler runs. The fixture lays the controls out at fixed editor
 * coordinates, attaches the hover-info controller to the editor and logs the knob's gesture
 * callbacks into the shared host recorder. Each test walks the mouse through editor-space points,
 * ticks the controller's timer by hand where the panel must appear, and compares the owner and
 * host logs.
 */
#include "ControlTestHelpers.h"

#include "ui/controls/AmountKnob.h"
#include "ui/controls/HoverInfoController.h"
#include "ui/controls/HoverInfoPanel.h"
#include "ui/controls/ModeSelector.h"
#include "ui/controls/PresetSelector.h"

#include "support/X11TestDisplay.h"

namespace
{
    /** The controls in a real window, driven through the window's peer the way the windowing
        system drives them: the framework picks the component under the mouse, sends enters and
        exits, counts clicks and orders each component's own handlers before its parents'
        listeners. Needs a display (the test scripts run under Xvfb).
    */
    class RealMouseTest : public ControlTest::ControlFixture
    {
    protected:
        void SetUp() override
        {
            // Guards the test on a display being present, since addToDesktop below creates a real
            // window.
            VESK_REQUIRE_DISPLAY();

            editor.setLookAndFeel (&lookAndFeel);
            editor.setBounds (100, 100, 480, 270);
            editor.addAndMakeVisible (presetSelector);
            editor.addAndMakeVisible (modeSelector);
            editor.addAndMakeVisible (knob);
            editor.addChildComponent (panel);
            presetSelector.setBounds (224, 24, 134, 20);
            modeSelector.setBounds (26, 81, 260, 48);
            // The knob covers x 322..454 and y 78..244, so both onDial (388, 140) and onBand (388,
            // 230) fall inside it.
            knob.setBounds (322, 78, 132, 166);
            controller.attach();

            knob.onGestureStart = [this] { host.note ("start"); };
            knob.onGestureEnd = [this] { host.note ("end"); };
            // The knob's callbacks write to the same recorder as the host, so ownerView shows them
            // in call order; the recorder's own formatter produces strings like "value 0.1".
            knob.onValueChange = [this] (float v) { host.note ("value " + HostGestureRecorder::formatValue (v)); };

            editor.addToDesktop (0);
            editor.setVisible (true);
            // send() dereferences the peer, so a missing peer must stop SetUp before any test body
            // runs.
            ASSERT_NE (editor.getPeer(), nullptr);
        }

        void TearDown() override
        {
            // Tears down in the reverse order of SetUp: controller, then window, then
            // look-and-feel.
            controller.detach();

            if (editor.isOnDesktop())
                editor.removeFromDesktop();

            editor.setLookAndFeel (nullptr);
        }

        void send (juce::Point<int> inEditor, juce::ModifierKeys buttons, int msLater = 20)
        {
            // Each event advances the fake clock by msLater, 20 ms by default, so two clicks in a
            // row read as a double-click while the 1000 ms gap in the band test breaks the
            // sequence.
            time += msLater;
            // The editor is itself the desktop window, so editor coordinates are peer coordinates;
            // held buttons make a press or drag, and empty modifiers make a move or release.
            editor.getPeer()->handleMouseEvent (juce::MouseInputSource::InputSourceType::mouse, inEditor.toFloat(),
                                                buttons, juce::MouseInputSource::defaultPressure,
                                                juce::MouseInputSource::defaultOrientation, time);
        }

        void moveTo (juce::Point<int> p, int msLater = 20)    { send (p, {}, msLater); }

        // A press then a release at the same point, 20 ms apart; two calls in a row form a
        // double-click.
        void click (juce::Point<int> p, juce::ModifierKeys button)
        {
            send (p, button);
            send (p, {});
        }

        juce::Component editor;
        PresetSelector presetSelector;
        ModeSelector modeSelector { processor.parameters };
        AmountKnob knob { processor.parameters };
        HoverInfoPanel panel;
        HoverInfoController controller { panel, editor };
        // Starts from the real clock so event times look current to the framework.
        juce::int64 time = juce::Time::currentTimeMillis();

        const juce::Point<int> onDial { 388, 140 };
        const juce::Point<int> onBand { 388, 230 };
    };
}

TEST_F (RealMouseTest, HoverHelpFindsEachControlsTextAsTheMouseCrossesThem)
{
    const struct { juce::Point<int> at; const char* text; } route[] =
    {
        { { 388, 140 }, "How much of the effect is applied." },
        { { 390, 142 }, "How much of the effect is applied." },
        { { 388, 230 }, "" },                                 // the band: the dial's exit came first
        { { 300, 34 },  "Balanced all-round build." },        // set by the selector's own move
        { { 246, 34 },  "" },
        { { 200, 110 }, "Smooth, clean, restrained." },
        { { 60, 110 },  "Resonant, driven, wide." },
        { { 60, 88 },   "" },
    };

    for (const auto& step : route)
    {
        SCOPED_TRACE (step.at.toString());
        moveTo (step.at);
        EXPECT_EQ (controller.getCurrentTooltip(), step.text);

        // Called by hand so the panel appears at once instead of after a real delay.
        controller.timerCallback();
        EXPECT_EQ (panel.isVisible(), juce::String (step.text).isNotEmpty());

        if (panel.isVisible())
        {
            // The panel's place depends only on the mouse point, the editor bounds and the panel
            // size, so the same pure function gives the expected bounds.
            EXPECT_EQ (panel.getBounds(), HoverInfoPanel::computePlacement (step.at, editor.getLocalBounds(), panel.getLocalBounds()));
        }
    }
}

TEST_F (RealMouseTest, DoubleClicksOnTheBandResetOnlyWithTheLeftButton)
{
    // Starts away from 0 so that the reset shows up as a change.
    parameter ("amount").setValueNotifyingHost (0.4f);
    host.clear();

    // A right-button double-click must leave both logs empty.
    click (onBand, ControlTest::right);
    click (onBand, ControlTest::right);
    EXPECT_EQ (host.fullView(), "");

    moveTo (onBand + juce::Point<int> (0, 2), 1000);   // too late to count with the right clicks
    click (onBand, ControlTest::left);
    click (onBand, ControlTest::left);

    // A single gesture wraps the one reset to 0; the first left click alone writes nothing.
    EXPECT_EQ (host.ownerView(), "start, value 0, end");
    EXPECT_EQ (host.hostView(), "begin amount, change amount 0, end amount");
    expectSoundProtocol();
}

TEST_F (RealMouseTest, ADragOnTheDialIsOneGestureAndHidesTheHelp)
{
    moveTo (onDial);
    controller.timerCallback();
    ASSERT_TRUE (panel.isVisible());
    host.clear();

    // Holding the left button and moving up 30 px per step raises the value by 0.1 each step here:
    // 0, then 0.1, then 0.2.
    send (onDial, ControlTest::left);
    send (onDial - juce::Point<int> (0, 30), ControlTest::left);
    send (onDial - juce::Point<int> (0, 60), ControlTest::left);
    // Checked while the button is still held, before the release.
    EXPECT_FALSE (panel.isVisible());
    send (onDial - juce::Point<int> (0, 60), {});

    // One start and one end around both values: the whole drag is a single gesture.
    EXPECT_EQ (host.ownerView(), "start, value 0.1, value 0.2, end");
    EXPECT_EQ (host.hostView(), "begin amount, change amount 0.1, change amount 0.2, end amount");
    expectSoundProtocol();
}
