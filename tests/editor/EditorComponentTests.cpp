/*
 * Tests the plug-in editor through the Access helpers: the order, places and styling of its
 * children, the keyboard shortcuts against the undo and redo stacks, the polling that brings host
 * changes of the choices to the controls, the dialog opened from the header, and what closing the
 * editor leaves behind. EditorFixture supplies one editor with its host and processor.
 * EditorSession builds a fresh set where a test needs one per case or must destroy the editor
 * itself. Several tests poll by hand through Access::pollChoices so the refresh count is known;
 * ThePollRunsByItself instead leaves the polling to the editor's timer.
 */
#include "EditorTestAccess.h"

#include "ui/lookandfeel/ButtonProperties.h"

using EditorTest::EditorFixture;
using EditorTest::EditorSession;

//==============================================================================
TEST_F (EditorFixture, ChildrenSitInTheirPlacesInStackingOrder)
{
    auto& e = *editor;
    // The editor has a fixed 480 by 270 size, and its look-and-feel must be a CustomLookAndFeel,
    // which every child below must share.
    EXPECT_EQ (e.getBounds(), juce::Rectangle<int> (0, 0, 480, 270));
    EXPECT_FALSE (e.isResizable());
    EXPECT_NE (dynamic_cast<CustomLookAndFeel*> (&e.getLookAndFeel()), nullptr);

    // Rows follow child index order, so the table also fixes the stacking order: later rows lie
    // above earlier ones. An empty rectangle leaves that child's bounds unchecked.
    const struct { juce::Component& child; juce::Rectangle<int> bounds; bool visible; } expected[] =
    {
        { Access::header (e),          { 16, 16, 184, 36 },   true },
        { Access::presetSelector (e),  { 224, 24, 134, 20 },  true },
        { Access::initButton (e),      { 366, 24, 42, 20 },   true },
        { Access::undoButton (e),      { 412, 24, 20, 20 },   true },
        { Access::redoButton (e),      { 436, 24, 20, 20 },   true },
        { Access::modeSelector (e),    { 26, 81, 260, 48 },   true },
        { Access::fieldSelector (e),   { 26, 137, 260, 48 },  true },
        { Access::rangeSelector (e),   { 26, 193, 260, 48 },  true },
        { Access::amountKnob (e),      { 322, 78, 132, 166 }, true },
        { Access::modal (e),           { 0, 0, 480, 270 },    false },
        { Access::hoverInfoPanel (e),  {},                    false },
    };

    // ASSERT rather than EXPECT, because with another child count the loop below would pair rows
    // with the wrong children or index past the end.
    ASSERT_EQ (e.getNumChildComponents(), (int) std::size (expected));

    for (int i = 0; i < (int) std::size (expected); ++i)
    {
        const auto& x = expected[i];
        // Failures inside the loop carry the row index, which is also the child index.
        SCOPED_TRACE (i);
        EXPECT_EQ (e.getChildComponent (i), &x.child);
        EXPECT_EQ (&x.child.getLookAndFeel(), &e.getLookAndFeel());
        EXPECT_EQ (x.child.isVisible(), x.visible);

        // The hover panel's row has empty bounds, so its place is skipped here.
        if (! x.bounds.isEmpty())
        {
            EXPECT_EQ (x.child.getBounds(), x.bounds);
        }
    }

    // The dialog and the hover panel stay above everything added later.
    EXPECT_TRUE (Access::modal (e).isAlwaysOnTop());
    EXPECT_TRUE (Access::hoverInfoPanel (e).isAlwaysOnTop());

    // A second layout pass changes nothing.
    e.resized();
    // The same rectangle as the knob's row in the table.
    EXPECT_EQ (Access::amountKnob (e).getBounds(), juce::Rectangle<int> (322, 78, 132, 166));
}

TEST_F (EditorFixture, ThePresetRowButtonsAreStyledAndNeverTakeTheKeyboardFocus)
{
    auto& e = *editor;

    // Each row holds the button, the text it shows, which is also its accessible title, its icon
    // name and its tooltip. Init has an empty icon name.
    const struct { juce::TextButton& button; const char* text; const char* icon; const char* tooltip; } buttons[] =
    {
        { Access::initButton (e), "Init", "",       "Load the Default preset." },
        { Access::undoButton (e), "Undo", "undo-2", "Undo the last edit." },
        { Access::redoButton (e), "Redo", "redo-2", "Redo the last edit." },
    };

    for (const auto& b : buttons)
    {
        SCOPED_TRACE (b.text);
        EXPECT_EQ (b.button.getButtonText(), b.text);
        EXPECT_EQ (b.button.getTitle(), b.text);
        EXPECT_EQ (getButtonIconName (b.button), b.icon);
        EXPECT_EQ (b.button.getTooltip(), b.tooltip);
        // All three share one role, icon size and set of colours.
        EXPECT_EQ (b.button.getProperties()["buttonRole"].toString(), "standard");
        EXPECT_FLOAT_EQ (getButtonIconSize (b.button), 9.0f);
        EXPECT_EQ (b.button.findColour (juce::TextButton::buttonColourId), juce::Colour (0x00000000));
        EXPECT_EQ (b.button.findColour (juce::TextButton::textColourOffId), juce::Colour (0xe6ffffff));
        EXPECT_EQ (b.button.findColour (juce::TextButton::textColourOnId), juce::Colour (0xff5cdcff));
    }

    // With nothing to undo or redo, only Init is enabled.
    EXPECT_TRUE (Access::initButton (e).isEnabled());
    EXPECT_FALSE (Access::undoButton (e).isEnabled());
    EXPECT_FALSE (Access::redoButton (e).isEnabled());

    // A button holding the focus would take Return as another click, and the editor's shortcuts
    // would stop at it.
    EXPECT_TRUE (e.getWantsKeyboardFocus());

    // The casts give the initializer list a single element type. The preset selector's arrow
    // buttons are held to the same rule as the three history buttons.
    for (juce::Component* c : { (juce::Component*) &Access::initButton (e), (juce::Component*) &Access::undoButton (e),
                                (juce::Component*) &Access::redoButton (e),
                                (juce::Component*) &Access::presetSelector (e).getPreviousButton(),
                                (juce::Component*) &Access::presetSelector (e).getNextButton() })
    {
        // Title and name are streamed so a failure shows which component it came from.
        EXPECT_FALSE (c->getWantsKeyboardFocus()) << c->getTitle() << c->getName();
        EXPECT_FALSE (c->getMouseClickGrabsKeyboardFocus()) << c->getTitle() << c->getName();
    }
}

//==============================================================================
TEST (EditorKeys, ShortcutsTakeEitherLetterCase)
{
    // The value of each outcome indexes the after table below, so the two must stay in the same
    // order.
    enum class Outcome { nothing, undo, redo, init };

    const auto ctrl = juce::ModifierKeys::ctrlModifier;
    const auto shift = juce::ModifierKeys::shiftModifier;
    const auto alt = juce::ModifierKeys::altModifier;

    // Ctrl is required; letter case never matters; Alt next to Ctrl still undoes; Shift turns
    // Ctrl+Z into redo but changes nothing with Ctrl+Y or Ctrl+I. Unhandled keys return false so
    // the key press can travel on.
    const struct { int keyCode; int mods; bool handled; Outcome outcome; } cases[] =
    {
        { 'z', ctrl,           true,  Outcome::undo },
        { 'Z', ctrl,           true,  Outcome::undo },
        { 'z', ctrl | alt,     true,  Outcome::undo },
        { 'z', ctrl | shift,   true,  Outcome::redo },
        { 'Z', ctrl | shift,   true,  Outcome::redo },
        { 'y', ctrl,           true,  Outcome::redo },
        { 'Y', ctrl,           true,  Outcome::redo },
        { 'y', ctrl | shift,   true,  Outcome::redo },
        { 'i', ctrl,           true,  Outcome::init },
        { 'I', ctrl,           true,  Outcome::init },
        { 'I', ctrl | shift,   true,  Outcome::init },
        { 'z', 0,              false, Outcome::nothing },
        { 'Z', shift,          false, Outcome::nothing },
        { 'z', alt,            false, Outcome::nothing },
        { 'x', ctrl,           false, Outcome::nothing },
        { juce::KeyPress::returnKey, 0, false, Outcome::nothing },
        { juce::KeyPress::escapeKey, 0, false, Outcome::nothing },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (juce::KeyPress (c.keyCode, juce::ModifierKeys (c.mods), 0).getTextDescription());
        // A new session per case, so one case's outcome never carries into the next.
        EditorSession s;

        // amount 0.5 now, 0 behind it, 0.7 ahead of it
        s.dragKnob (0.5f);
        s.dragKnob (0.7f);
        // Two drags put two entries on the undo stack. The undo moves one of them to redo, leaving
        // 1 and 1 with the amount at 0.5.
        s.clickButton (Access::undoButton (*s.editor));

        EXPECT_EQ (s.key (c.keyCode, juce::ModifierKeys (c.mods)), c.handled);

        // From 1 and 1 at 0.5: an undo restores 0 and leaves depths 0 and 2, and a redo restores
        // 0.7 and leaves 2 and 0.
        const struct { float amount; size_t undo, redo; } after[] =
        {
            { 0.5f, 1, 1 },     // nothing
            { 0.0f, 0, 2 },     // undo
            { 0.7f, 2, 0 },     // redo
            { 0.0f, 2, 0 },     // init: one new entry, redo emptied
        };

        const auto& expected = after[(int) c.outcome];
        EXPECT_FLOAT_EQ (s.values()[0], expected.amount);
        EXPECT_EQ (Access::undoDepth (*s.editor), expected.undo);
        EXPECT_EQ (Access::redoDepth (*s.editor), expected.redo);
    }
}

// host.clear() empties the record, so an empty host view afterwards shows that these shortcuts
// handled the key without sending anything to the host.
TEST_F (EditorFixture, ShortcutsWithEmptyStacksAreStillHandled)
{
    host.clear();
    EXPECT_TRUE (key ('z'));
    EXPECT_TRUE (key ('y'));
    EXPECT_TRUE (key ('z', juce::ModifierKeys::ctrlModifier | juce::ModifierKeys::shiftModifier));
    EXPECT_EQ (host.hostView(), "");
}

//==============================================================================
TEST_F (EditorFixture, ABurstOfChoiceChangesIsOneRefreshAndTheAmountNone)
{
    // With the timers stopped, only the test's own polls refresh. The first poll takes in whatever
    // was pending, so start is a settled baseline.
    Access::stopTimers (*editor);
    Access::pollChoices (*editor);
    const auto start = Access::refreshCount (*editor);

    // The last pass, i = 9, sets 0.0, so mode must end at index 0 after the poll.
    for (int i = 0; i < 10; ++i)
        host.hostSetsValue ("mode", i % 2 == 0 ? 1.0f : 0.0f);

    host.hostSetsValue ("preset", 4.0f / 7.0f);
    // Setting values alone never refreshes the editor.
    EXPECT_EQ (Access::refreshCount (*editor), start);

    Access::pollChoices (*editor);
    // Eleven changes fold into a single refresh at the next poll.
    EXPECT_EQ (Access::refreshCount (*editor), start + 1);
    EXPECT_EQ (Access::presetSelector (*editor).getPresetName(), "Tension");
    EXPECT_EQ (Access::modeSelector (*editor).getSelectedIndex(), 0);

    // A poll with no new choice change does no refresh.
    Access::pollChoices (*editor);
    EXPECT_EQ (Access::refreshCount (*editor), start + 1);

    // The knob follows "amount" by itself; the editor does not refresh for it.
    host.hostSetsValue ("amount", 0.75f);
    Access::pollChoices (*editor);
    EXPECT_EQ (Access::refreshCount (*editor), start + 1);
    // Checked with a tolerance, because the value travels through the parameter as a float.
    EXPECT_NEAR (Access::amountKnob (*editor).getSlider().getValue(), 0.75, 1.0e-6);
}

TEST_F (EditorFixture, ThePollRunsByItself)
{
    host.hostSetsValue ("range", 1.0f);

    // There is no manual poll here. The helper runs the message loop until range shows index 3
    // (1.0 is its top choice) or the 2000 limit passes.
    EXPECT_TRUE (EditorTestHelpers::runMessagesUntil ([this] { return Access::rangeSelector (*editor).getSelectedIndex() == 3; }, 2000));
}

TEST_F (EditorFixture, AStateLoadClearsTheHistoryAtTheNextTickEvenWithoutAChange)
{
    juce::MemoryBlock state;

    // Both ways the editor can poll, directly or through a full timer tick, must clear the
    // history.
    for (const auto tick : { &Access::pollChoices, &Access::timerTick })
    {
        // Resetting amount to 0 first lets the second pass build the same history as the first.
        host.hostSetsValue ("amount", 0.0f);
        dragKnob (0.5f);
        dragKnob (0.6f);
        clickButton (Access::undoButton (*editor));
        ASSERT_TRUE (Access::undoButton (*editor).isEnabled() && Access::redoButton (*editor).isEnabled());

        // The same values again: no choice moves, only the load counter.
        processor.getStateInformation (state);
        const auto choicesBefore = processor.getChoiceChangeCount();
        host.hostLoadsState (state);
        // Loading identical values moves no choice, so the clearing can only come from the load
        // counter.
        EXPECT_EQ (processor.getChoiceChangeCount(), choicesBefore);

        tick (*editor);
        EXPECT_EQ (Access::undoDepth (*editor), 0u);
        EXPECT_EQ (Access::redoDepth (*editor), 0u);
        EXPECT_FALSE (Access::undoButton (*editor).isEnabled());
        EXPECT_FALSE (Access::redoButton (*editor).isEnabled());
    }

    // A loaded state with other choices reaches the controls.
    EditorSession other;
    other.host.hostSetsValue ("preset", 3.0f / 7.0f);
    other.host.hostSetsValue ("field", 1.0f);
    other.processor.getStateInformation (state);

    host.hostLoadsState (state);
    Access::pollChoices (*editor);
    // The preset name shows that the loaded preset value reached the selector.
    EXPECT_EQ (Access::presetSelector (*editor).getPresetName(), "Wide");
    EXPECT_EQ (Access::fieldSelector (*editor).getSelectedIndex(), 2);
}

//==============================================================================
TEST_F (EditorFixture, TheLogoAndTheDotOpenTheDialogOnTheRightPage)
{
    auto& e = *editor;
    auto& modal = Access::modal (e);
    auto& header = Access::header (e);

    // Both header callbacks must be wired, or the calls below would be calls through empty
    // functions.
    ASSERT_TRUE (header.onMenu != nullptr && header.onUpdate != nullptr);

    header.onMenu();
    ASSERT_TRUE (modal.isVisible());
    // With no update found, the logo opens the page whose message is "Tooltips".
    EXPECT_EQ (modal.getSpec().message, "Tooltips");
    modal.finish (0);

    // The dot also falls back to that page while no update is known.
    header.onUpdate();
    EXPECT_EQ (modal.getSpec().message, "Tooltips");
    modal.finish (0);

    // Once an update is found, the header shows it and the logo opens the update message instead.
    Access::setUpdateFound (e, true, {});
    EXPECT_TRUE (header.isUpdateAvailable());

    header.onMenu();
    EXPECT_EQ (modal.getSpec().message, "A newer version of Vesk1 is available.");

    // While the dialog is open the dot does nothing, not even switch the page.
    modal.getSpec().onOptionSelected (1);
    EXPECT_EQ (modal.getSpec().message, "Tooltips");
    header.onUpdate();
    EXPECT_EQ (modal.getSpec().message, "Tooltips");
    modal.finish (0);

    // Once the dialog is closed, the dot opens the update page again.
    header.onUpdate();
    EXPECT_EQ (modal.getSpec().message, "A newer version of Vesk1 is available.");
}

TEST_F (EditorFixture, TheOpenDialogSuspendsTheHoverHelp)
{
    auto& controller = Access::hoverInfoController (*editor);
    auto& panel = Access::hoverInfoPanel (*editor);

    EXPECT_TRUE (controller.isAttached());
    // The point is converted from editor to screen coordinates before the panel is shown there.
    panel.showHoverInfo ("Which band the effect hits.", editor->localPointToGlobal (juce::Point<int> (100, 200)));
    ASSERT_TRUE (panel.isVisible());

    // Opening any page suspends the controller and hides a panel already on show.
    editor->showModalPage (ModalPage::About);
    EXPECT_TRUE (controller.isSuspended());
    EXPECT_FALSE (panel.isVisible());

    Access::modal (*editor).finish (0);
    // Closing the dialog lifts the suspension.
    EXPECT_FALSE (controller.isSuspended());
}

TEST (EditorLifetime, ClosingRaisesTheCancelFlagAndDetachesTheHoverHelp)
{
    EditorSession s;
    // The test keeps the flag and reads it after the editor is destroyed, so the flag must outlive
    // the editor.
    const auto flag = Access::cancelFlag (*s.editor);
    ASSERT_NE (flag, nullptr);
    EXPECT_FALSE (flag->load());

    s.editor.reset();
    EXPECT_TRUE (flag->load());

    // The processor works on without an editor, and a new one starts from its values.
    s.host.hostSetsValue ("range", 2.0f / 3.0f);
    s.editor = std::make_unique<EditorComponent> (s.processor);
    EXPECT_EQ (Access::rangeSelector (*s.editor).getSelectedIndex(), 2);
    // The new editor gets its own flag, still lowered.
    EXPECT_FALSE (Access::cancelFlag (*s.editor)->load());
}
