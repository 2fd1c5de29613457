/*
 * Checks that LeftOnlyTextButton presses and clicks only for the left mouse button, while a plain
 * juce::TextButton clicks for any button. The first test calls the mouse handlers directly with
 * synthetic events. The second sends real clicks to a desktop window through the X display, so
 * JUCE's own event handling reads the modifiers. CountedButton wraps either kind of button and
 * counts its onClick calls, and each test compares the two counts.
 */
#include "EditorTestHelpers.h"
#include "support/X11TestDisplay.h"

#include "ui/editor/LeftOnlyTextButton.h"

using EditorTestHelpers::mouseEvent;

namespace
{
    // Owns a button and counts its onClick calls. The lambda captures this, so each click is
    // counted in the CountedButton that set the callback.
    struct CountedButton
    {
        explicit CountedButton (std::unique_ptr<juce::TextButton> b) : button (std::move (b))
        {
            button->onClick = [this] { ++clicks; };
            button->setVisible (true);   // a hidden button ignores the mouse
        }

        std::unique_ptr<juce::TextButton> button;
        int clicks = 0;
    };
}

TEST (LeftOnlyTextButton, OnlyTheLeftButtonPressesAndClicksIt)
{
    // leftOnlyClicks says whether the left-only button should both go down and click for that
    // mouse button. The plain button is expected to do both in every case.
    const struct { const char* name; juce::ModifierKeys mods; bool leftOnlyClicks; } cases[] =
    {
        { "left",   EditorTestHelpers::leftButton(),   true },
        { "right",  EditorTestHelpers::rightButton(),  false },
        { "middle", EditorTestHelpers::middleButton(), false },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        CountedButton leftOnly (std::make_unique<LeftOnlyTextButton> ("Done"));
        CountedButton plain (std::make_unique<juce::TextButton> ("Done"));

        // Both buttons get the same press and release at the centre of a 64 x 28 bound, so each
        // case checks the left-only button against the plain one.
        for (auto* b : { &leftOnly, &plain })
        {
            // The handlers are called through the Component base, so the test can invoke mouseDown
            // and mouseUp directly without a window.
            auto& component = static_cast<juce::Component&> (*b->button);
            b->button->setBounds (0, 0, 64, 28);
            const juce::Point<float> centre (32.0f, 14.0f);

            component.mouseDown (mouseEvent (component, centre, c.mods));
            // Right after the press, the plain button is always down, and the left-only button is
            // down only in the left case.
            EXPECT_EQ (b->button->isDown(), b == &plain || c.leftOnlyClicks);
            component.mouseUp (mouseEvent (component, centre, c.mods));
        }

        EXPECT_EQ (leftOnly.clicks, c.leftOnlyClicks ? 1 : 0);
        EXPECT_EQ (plain.clicks, 1);   // what the plain framework button does with any button
        EXPECT_EQ (leftOnly.button->getName(), "Done");
        EXPECT_EQ (leftOnly.button->getButtonText(), "Done");
    }
}

/** The same through the window system: clicks sent to a real window on the X display, read by
    JUCE's own event handling, so the button modifiers come from the X events themselves.
*/
TEST (LeftOnlyTextButton, WindowRightClickFiresOnlyThePlainButton)
{
    VESK_REQUIRE_DISPLAY();

    juce::Component window;
    CountedButton leftOnly (std::make_unique<LeftOnlyTextButton> ("Left only"));
    CountedButton plain (std::make_unique<juce::TextButton> ("Plain"));

    window.addAndMakeVisible (*leftOnly.button);
    window.addAndMakeVisible (*plain.button);
    leftOnly.button->setBounds (10, 10, 80, 28);
    plain.button->setBounds (110, 10, 80, 28);

    // Puts the window on the desktop at 200 x 48, holding the two 80 px buttons at x 10 and x 110.
    const EditorTestHelpers::DesktopWindow desktopWindow (window, 200, 48);
    ASSERT_TRUE (window.isShowing());

    // expectedTotal is the sum of both buttons' click counts. For example, after the plain
    // button's right click the total is 1, and it must stay 1 after the right and middle clicks on
    // the left-only button.
    const auto clickAndWait = [&] (CountedButton& target, X11TestDisplay::Button button, int expectedTotal)
    {
        const auto centre = target.button->getBounds().getCentre();
        ASSERT_TRUE (X11TestDisplay::click (desktopWindow.getNativeHandle(), centre.x, centre.y, button));

        // Wait until the release has been handled: the button is back up and the modifiers clear.
        EditorTestHelpers::runMessagesUntil ([&]
        {
            return leftOnly.clicks + plain.clicks == expectedTotal
                && ! juce::ModifierKeys::currentModifiers.isAnyMouseButtonDown();
        }, 1000);
        // The predicate is always false, so this runs the message loop for the full 100 ms and
        // lets late events land before the next click.
        EditorTestHelpers::runMessagesUntil ([] { return false; }, 100);
    };

    clickAndWait (plain, X11TestDisplay::Button::right, 1);
    EXPECT_EQ (plain.clicks, 1) << "the window system's right click does not reach the plain button";

    clickAndWait (leftOnly, X11TestDisplay::Button::right, 1);
    clickAndWait (leftOnly, X11TestDisplay::Button::middle, 1);
    EXPECT_EQ (leftOnly.clicks, 0);

    // Only this left click raises the total to 2, and it must land on the left-only button.
    clickAndWait (leftOnly, X11TestDisplay::Button::left, 2);
    EXPECT_EQ (leftOnly.clicks, 1);
    EXPECT_EQ (plain.clicks, 1);
}
