/*
 * Tests the editor's undo and redo history through scripted Steps. Each Step is a named action on
 * an EditorSession. After each step the script polls the editor's choices, and the result is
 * compared on five values (amount, mode, preset, field, range), the two stack depths and the two
 * buttons. Further tests cover the cap of 50 entries, the gestures the host receives for each
 * history action, history actions held back during an open knob drag, and the "(edited)" mark on
 * the preset name.
 */
#include "EditorTestAccess.h"

#include "engine/PresetDefinition.h"

#include <functional>

using EditorTest::EditorFixture;
using EditorTest::EditorSession;

namespace
{
    using Values = std::array<float, 5>;

    /** A preset as a step leaves it: its index with its own mode, field and range. */
    Values presetState (int index, float amount)
    {
        // The preset's defaults fill mode, field and range; the preset is stored as its index and
        // the amount is kept from the caller.
        const auto& p = getPresetDefinition (index);
        return { amount, (float) p.defaultMode, (float) index, (float) p.defaultField, (float) p.defaultRange };
    }

    /** One thing a user or a host does, then the time for the editor's poll to see it. */
    struct Step
    {
        const char* name;
        // Acts on the session given to it, so one Step can run in any fresh session.
        std::function<void (EditorSession&)> act;
    };

    // Each factory names its step for the trace and captures the value or index by copy.
    Step knob (float value)     { return { "knob", [value] (EditorSession& s) { s.dragKnob (value); } }; }
    Step mode (int index)       { return { "mode", [index] (EditorSession& s) { s.clickSegment (Access::modeSelector (*s.editor), index); } }; }
    Step field (int index)      { return { "field", [index] (EditorSession& s) { s.clickSegment (Access::fieldSelector (*s.editor), index); } }; }
    Step range (int index)      { return { "range", [index] (EditorSession& s) { s.clickSegment (Access::rangeSelector (*s.editor), index); } }; }

    Step next()         { return { "next", [] (EditorSession& s) { s.clickButton (Access::presetSelector (*s.editor).getNextButton()); } }; }
    Step previous()     { return { "previous", [] (EditorSession& s) { s.clickButton (Access::presetSelector (*s.editor).getPreviousButton()); } }; }
    Step init()         { return { "init", [] (EditorSession& s) { s.clickButton (Access::initButton (*s.editor)); } }; }
    Step undo()         { return { "undo", [] (EditorSession& s) { s.clickButton (Access::undoButton (*s.editor)); } }; }
    Step redo()         { return { "redo", [] (EditorSession& s) { s.clickButton (Access::redoButton (*s.editor)); } }; }

    // Sets a normalised value the way host automation does, outside the editor, so the history
    // records no entry for it.
    Step hostSets (const char* id, float normalised)
    {
        return { "host", [id, normalised] (EditorSession& s) { s.host.hostSetsValue (id, normalised); } };
    }

    /** Keeps the saved state in the processor's own format, to be loaded by restore(). */
    juce::MemoryBlock savedState;

    Step save()         { return { "save", [] (EditorSession& s) { s.processor.getStateInformation (savedState); } }; }
    Step restore()      { return { "restore", [] (EditorSession& s) { s.host.hostLoadsState (savedState); } }; }

    // Values pass through the host log's formatter, so expected and actual compare at that
    // precision and not as exact floats.
    juce::String describe (const Values& v)
    {
        juce::StringArray parts;

        for (auto x : v)
            parts.add (HostGestureRecorder::formatValue (x));

        return parts.joinIntoString (" ");
    }
}

//==============================================================================
TEST (EditHistory, ScriptsOfEditsUndosAndRedos)
{
    const struct
    {
        const char* name;
        std::vector<Step> steps;
        Values expected;
        size_t undoDepth, redoDepth;
    }
    // Entries hold the state before an edit. Dragging from 0 to 0 makes no entry and keeps redo. A
    // host edit joins the state before the next user edit: after a host amount of 0.3 and a drag
    // to 0.6, undo returns to 0.3. A host reset to 0 makes the next pre-drag state equal the
    // newest entry, so none is added. Previous from preset 0 wraps to 7, the last.
    cases[] =
    {
        { "a knob drag is one entry",                   { knob (0.5f) },                                          { 0.5f, 0, 0, 0, 0 }, 1, 0 },
        { "a drag that changes nothing keeps redo",     { knob (0.5f), undo(), knob (0.0f) },                     { 0, 0, 0, 0, 0 }, 0, 1 },
        { "each selector click is one entry",           { mode (1), field (2), range (3) },                       { 0, 1, 0, 2, 3 }, 3, 0 },
        { "undo walks back",                            { knob (0.5f), mode (1), undo(), undo() },                { 0, 0, 0, 0, 0 }, 0, 2 },
        { "redo walks forward again",                   { knob (0.5f), mode (1), undo(), undo(), redo(), redo() }, { 0.5f, 1, 0, 0, 0 }, 2, 0 },
        { "a new edit after an undo empties redo",      { knob (0.5f), knob (0.7f), undo(), field (1) },          { 0.5f, 0, 0, 1, 0 }, 2, 0 },
        { "undo and redo on empty stacks do nothing",   { undo(), redo() },                                       { 0, 0, 0, 0, 0 }, 0, 0 },

        { "next preset applies its choices",            { next() },                                               presetState (1, 0), 1, 0 },
        { "previous from the first wraps to the last",  { previous() },                                           presetState (7, 0), 1, 0 },
        { "next from the last wraps to the first",      { hostSets ("preset", 1.0f), next() },                    presetState (0, 0), 1, 0 },
        { "steps keep the amount",                      { knob (0.4f), next(), next() },                          presetState (2, 0.4f), 3, 0 },
        { "undo of a step brings the old choices back", { field (2), next(), undo() },                            { 0, 0, 0, 2, 0 }, 1, 1 },

        { "init on the default state adds nothing",     { init() },                                               { 0, 0, 0, 0, 0 }, 0, 0 },
        { "init from an edited state is one entry",     { knob (0.5f), mode (1), next(), init() },                { 0, 0, 0, 0, 0 }, 4, 0 },
        { "undo of init restores amount and preset",    { knob (0.5f), next(), init(), undo() },                  presetState (1, 0.5f), 2, 1 },

        { "host edits make no entry",                   { hostSets ("mode", 1.0f), hostSets ("amount", 0.3f) },   { 0.3f, 1, 0, 0, 0 }, 0, 0 },
        { "host edits belong to the next entry",        { hostSets ("amount", 0.3f), knob (0.6f), undo() },       { 0.3f, 0, 0, 0, 0 }, 0, 1 },
        { "an entry equal to the newest is not made twice",
                                                        { knob (0.5f), hostSets ("amount", 0.0f), knob (0.7f) },  { 0.7f, 0, 0, 0, 0 }, 1, 0 },
        { "a state load empties both stacks",           { knob (0.5f), save(), knob (0.8f), knob (0.9f), undo(), restore() },
                                                                                                                  { 0.5f, 0, 0, 0, 0 }, 0, 0 },
        { "editing goes on after a state load",         { knob (0.5f), save(), knob (0.8f), restore(), mode (1), undo() },
                                                                                                                  { 0.5f, 0, 0, 0, 0 }, 0, 1 },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        // A fresh session per case, so the stacks and the state begin at defaults.
        EditorSession session;
        juce::StringArray trail;

        for (const auto& step : c.steps)
        {
            trail.add (step.name);
            step.act (session);
            // The poll lets the editor see processor changes, host edits among them, before the
            // next step.
            Access::pollChoices (*session.editor);
        }

        // Lists the steps run, so a failure shows the whole script.
        SCOPED_TRACE (trail.joinIntoString (", "));
        EXPECT_EQ (describe (session.values()), describe (c.expected));
        EXPECT_EQ (Access::undoDepth (*session.editor), c.undoDepth);
        EXPECT_EQ (Access::redoDepth (*session.editor), c.redoDepth);
        // Each button is enabled exactly when its stack is not empty.
        EXPECT_EQ (Access::undoButton (*session.editor).isEnabled(), c.undoDepth > 0);
        EXPECT_EQ (Access::redoButton (*session.editor).isEnabled(), c.redoDepth > 0);
        // The host recorder's protocol errors must be empty; they are joined into the failure
        // message.
        EXPECT_TRUE (session.host.protocolErrors().isEmpty()) << session.host.protocolErrors().joinIntoString ("; ");

        // The controls show what the processor holds.
        auto& e = *session.editor;
        // After any script, each control must show the processor's current value.
        EXPECT_EQ (Access::modeSelector (e).getSelectedIndex(), session.processor.getModeIndex());
        EXPECT_EQ (Access::fieldSelector (e).getSelectedIndex(), session.processor.getFieldIndex());
        EXPECT_EQ (Access::rangeSelector (e).getSelectedIndex(), session.processor.getRangeIndex());
        EXPECT_EQ (Access::presetSelector (e).getPresetName(), getPresetDefinition (session.processor.getPresetIndex()).name);
        EXPECT_NEAR (Access::amountKnob (e).getSlider().getValue(), session.processor.getAmount(), 1.0e-6);
    }
}

TEST_F (EditorFixture, TheFiftyFirstEditDropsTheOldest)
{
    // Fifty-one drags set amounts 0.01, 0.02 through 0.51, each making one entry.
    for (int i = 1; i <= 51; ++i)
        dragKnob ((float) i / 100.0f);

    // The history is capped at 50, so the first entry (state 0) is dropped.
    EXPECT_EQ (Access::undoDepth (*editor), 50u);

    for (int i = 0; i < 50; ++i)
        clickButton (Access::undoButton (*editor));

    // The oldest entry left is the state after the first edit.
    EXPECT_FLOAT_EQ (values()[0], 0.01f);
    EXPECT_FALSE (Access::undoButton (*editor).isEnabled());
    EXPECT_EQ (Access::redoDepth (*editor), 50u);

    clickButton (Access::undoButton (*editor));
    // With the undo stack empty, a further click changes nothing.
    EXPECT_FLOAT_EQ (values()[0], 0.01f);
}

//==============================================================================
// What a host hears of each history action: JUCE's VST3 wrapper turns these callbacks into
// beginEdit, performEdit and endEdit one for one.
TEST (EditHistory, TheHostHearsEachActionAsWholeGestures)
{
    // One gesture per parameter surrounds all five changes: five begins, then five changes, then
    // five ends, always in the order amount, mode, preset, field, range.
    const auto allFive = [] (const char* amount, const char* mode, const char* preset, const char* field, const char* range)
    {
        return juce::String ("begin amount, begin mode, begin preset, begin field, begin range, ")
             + "change amount " + amount + ", change mode " + mode + ", change preset " + preset
             + ", change field " + field + ", change range " + range
             + ", end amount, end mode, end preset, end field, end range";
    };

    const struct
    {
        const char* name;
        std::vector<Step> before;
        Step action;
        juce::String hostSees;
    }
    // Presets are normalised as index / 7: 2/7 selects preset 2, and next gives preset 3, logged
    // as 0.429. Previous from preset 0 wraps to preset 7, logged as 1. A preset step sends the
    // preset and then its own mode, field and range, each as a separate gesture.
    cases[] =
    {
        { "undo writes all five at once",   { knob (0.5f), mode (1) },      undo(), allFive ("0.5", "0", "0", "0", "0") },
        { "redo writes all five at once",   { knob (0.5f), undo() },        redo(), allFive ("0.5", "0", "0", "0", "0") },
        { "init writes all five at once",   { knob (0.5f), next() },        init(), allFive ("0", "0", "0", "0", "0") },
        { "next preset: preset, then its mode, field and range, each on its own",
          { hostSets ("preset", 2.0f / 7.0f) }, next(),
          "begin preset, change preset 0.429, end preset, begin mode, change mode 0, end mode, "
          "begin field, change field 1, end field, begin range, change range 0, end range" },
        { "previous preset", {}, previous(),
          "begin preset, change preset 1, end preset, begin mode, change mode 1, end mode, "
          "begin field, change field 1, end field, begin range, change range 1, end range" },
        { "undo with nothing to undo is silent",    {}, undo(), "" },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        EditorSession session;

        for (const auto& step : c.before)
        {
            step.act (session);
            Access::pollChoices (*session.editor);
        }

        // Clears the log so only the action's messages are compared.
        session.host.clear();
        c.action.act (session);

        EXPECT_EQ (session.host.hostView(), c.hostSees);
        EXPECT_TRUE (session.host.protocolErrors().isEmpty()) << session.host.protocolErrors().joinIntoString ("; ");
    }
}

// Keys pressed while the mouse still holds the knob: nothing may start a second gesture on
// "amount" or undo under the drag.
TEST_F (EditorFixture, HistoryActionsWaitForAGestureInProgress)
{
    dragKnob (0.5f);
    // Leaves one redo entry for the drag test to try.
    clickButton (Access::undoButton (*editor));
    ASSERT_EQ (Access::redoDepth (*editor), 1u);
    host.clear();

    {
        auto& slider = Access::amountKnob (*editor).getSlider();
        // Opens a drag gesture on the slider that lasts to the end of the block.
        const juce::Slider::ScopedDragNotification drag (slider);
        slider.setValue (0.3, juce::sendNotificationSync);

        // The keys are reported as handled, yet the amount below is still the drag's 0.3.
        EXPECT_TRUE (key ('y'));
        EXPECT_TRUE (key ('z'));
        EXPECT_TRUE (key ('i'));
        clickButton (Access::redoButton (*editor));
        EXPECT_FLOAT_EQ (values()[0], 0.3f);

        // A state load during the drag clears the history; the drag is still open.
        juce::MemoryBlock state;
        processor.getStateInformation (state);
        host.hostLoadsState (state);
        // The state load empties both stacks while the drag gesture stays open.
        Access::pollChoices (*editor);
        EXPECT_TRUE (key ('z'));

        // The drag goes on after the load, inside the same gesture.
        slider.setValue (0.4, juce::sendNotificationSync);
    }

    // The host sees one unbroken gesture on amount, with no history action breaking into it.
    EXPECT_EQ (host.hostView(), "begin amount, change amount 0.3, change amount 0.4, end amount");
    expectSoundProtocol();

    // The load dropped the gesture's start: the drag makes no entry of its own.
    EXPECT_EQ (Access::undoDepth (*editor), 0u);
    EXPECT_EQ (Access::redoDepth (*editor), 0u);

    // Afterwards the actions work again.
    dragKnob (0.6f);
    EXPECT_TRUE (key ('z'));
    EXPECT_FLOAT_EQ (values()[0], 0.4f);
}

//==============================================================================
TEST_F (EditorFixture, TheEditedMarkFollowsModeFieldAndRangeButNeverTheAmount)
{
    // The default preset, shown without a mark.
    auto& preset = Access::presetSelector (*editor);
    EXPECT_EQ (preset.getDisplayedName(), "Signature");

    // Signature to Wide: its own choices show no mark.
    for (int i = 0; i < 3; ++i)
    {
        clickButton (preset.getNextButton());
        Access::pollChoices (*editor);
    }

    EXPECT_EQ (preset.getDisplayedName(), "Wide");
    EXPECT_EQ (Access::fieldSelector (*editor).getSelectedIndex(), 2);

    // Changing the amount never adds the mark.
    dragKnob (0.8f);
    Access::pollChoices (*editor);
    EXPECT_EQ (preset.getDisplayedName(), "Wide");

    clickSegment (Access::fieldSelector (*editor), 0);
    Access::pollChoices (*editor);
    // A field that differs from the preset's own adds the mark, and returning to 2 removes it.
    EXPECT_EQ (preset.getDisplayedName(), "Wide (edited)");

    clickSegment (Access::fieldSelector (*editor), 2);
    Access::pollChoices (*editor);
    EXPECT_EQ (preset.getDisplayedName(), "Wide");

    // A mode click marks the preset within the click itself.
    clickSegment (Access::modeSelector (*editor), 1);
    // The mark is set within the click, before any poll.
    EXPECT_EQ (preset.getDisplayedName(), "Wide (edited)");

    // The host's changes show at the next poll.
    host.hostSetsValue ("mode", 0.0f);
    EXPECT_EQ (preset.getDisplayedName(), "Wide (edited)");
    Access::pollChoices (*editor);
    // A host change is seen only at the next poll, which finds mode back at Wide's own value and
    // removes the mark.
    EXPECT_EQ (preset.getDisplayedName(), "Wide");
}
