#pragma once

#include "EditorTestHelpers.h"
#include "ScriptedSite.h"
#include "support/HostGestureRecorder.h"
#include "support/MessagePump.h"

#include "processor/VeskAudioProcessor.h"
#include "ui/editor/EditorComponent.h"

#include <gtest/gtest.h>

/** The editor's insides, for the tests: its children, its history and its update check. */
struct EditorComponentTestAccess
{
    static PluginHeader& header (EditorComponent& e)                { return e.header; }
    static PresetSelector& presetSelector (EditorComponent& e)      { return e.presetSelector; }
    static juce::TextButton& initButton (EditorComponent& e)        { return e.initButton; }
    static juce::TextButton& undoButton (EditorComponent& e)        { return e.undoButton; }
    static juce::TextButton& redoButton (EditorComponent& e)        { return e.redoButton; }
    static ModeSelector& modeSelector (EditorComponent& e)          { return e.modeSelector; }
    static FocusSelector& fieldSelector (EditorComponent& e)        { return e.fieldSelector; }
    static FocusSelector& rangeSelector (EditorComponent& e)        { return e.rangeSelector; }
    static AmountKnob& amountKnob (EditorComponent& e)              { return e.amountKnob; }
    static EmbeddedModal& modal (EditorComponent& e)                { return e.modal; }
    static HoverInfoPanel& hoverInfoPanel (EditorComponent& e)      { return e.hoverInfoPanel; }
    static HoverInfoController& hoverInfoController (EditorComponent& e) { return e.hoverInfoController; }

    static size_t undoDepth (const EditorComponent& e)              { return e.undoStack.size(); }
    static size_t redoDepth (const EditorComponent& e)              { return e.redoStack.size(); }
    static int refreshCount (const EditorComponent& e)              { return e.refreshCount; }
    static bool tooltipsEnabled (const EditorComponent& e)          { return e.tooltipsEnabled; }
    static int currentPage (const EditorComponent& e)               { return e.currentPage; }
    static std::shared_ptr<std::atomic<bool>> cancelFlag (const EditorComponent& e) { return e.networkCancelFlag; }

    /** What a finished update check leaves behind, then the editor's own reaction to it. */
    static void setUpdateFound (EditorComponent& e, bool available, const juce::String& url)
    {
        e.updateAvailable = available;
        e.downloadUrl = url;
        e.updateUpdateIndicator();
    }

    static bool updateCheckRunning (const EditorComponent& e)       { return e.updateCheckRunning; }
    static bool updateCheckDone (const EditorComponent& e)          { return e.updateCheckDone; }
    static bool updateAvailable (const EditorComponent& e)          { return e.updateAvailable; }
    static int updateCheckFailures (const EditorComponent& e)       { return e.updateCheckFailures; }
    static juce::int64 nextUpdateCheckMs (const EditorComponent& e) { return e.nextUpdateCheckMs; }
    static juce::String downloadUrl (const EditorComponent& e)      { return e.downloadUrl; }

    /** Moves the time of the next allowed check, as the clock passing it would. */
    static void setNextUpdateCheckMs (EditorComponent& e, juce::int64 ms) { e.nextUpdateCheckMs = ms; }

    /** The gate, as the timer and becoming showing call it. */
    static void startUpdateCheck (EditorComponent& e)               { e.startUpdateCheck(); }

    /** A check submitted past the gate (which needs a window), with the header's version. */
    static void submitUpdateCheck (EditorComponent& e)              { e.submitUpdateCheck (e.header.getVersionText().trim()); }

    /** An answer arriving on the message thread, as the posted message delivers it. */
    static void deliver (const UpdateCheckOutcome& outcome)         { EditorComponent::handleUpdateCheckResult (outcome); }

    /** One tick of the choice poll and of the 2-second timer, without waiting for them. */
    static void pollChoices (EditorComponent& e)                    { e.pollChoiceChanges(); }
    static void timerTick (EditorComponent& e)                      { e.timerCallback(); }

    /** Leaves the ticks to the test alone: a slow machine may otherwise reach one in between. */
    static void stopTimers (EditorComponent& e)                     { e.stopTimer(); e.choicePoll.stopTimer(); }
};

using Access = EditorComponentTestAccess;

struct PluginHeaderTestAccess
{
    static void setVersionText (PluginHeader& h, const juce::String& text)  { h.versionText = text; }
};

namespace EditorTest
{
    inline void dispatchPendingMessages()      { MessagePump::dispatchPending(); }

    /** A processor, what its host sees, and an editor on it, as createEditor makes it but with
        a manifest source that never reaches the network: by default every update check fails at
        once, as it does without a connection.
    */
    class EditorSession
    {
    public:
        explicit EditorSession (UpdateManifestSource manifestSource = ScriptedSite::offline())
            : editor (std::make_unique<EditorComponent> (processor, std::move (manifestSource)))
        {
        }

        juce::RangedAudioParameter& parameter (const char* id)
        {
            return *processor.parameters.getParameter (id);
        }

        /** The five values in the parameters' own units. */
        std::array<float, 5> values()
        {
            return captureParameterSnapshot (processor.parameters).values;
        }

        /** A drag of the knob from wherever it is to a value, as one user gesture. */
        void dragKnob (float to)
        {
            auto& slider = Access::amountKnob (*editor).getSlider();
            const juce::Slider::ScopedDragNotification drag (slider);
            slider.setValue (to, juce::sendNotificationSync);
        }

        /** A left click on one segment of a selector. */
        void clickSegment (SegmentedSelector& selector, int segment)
        {
            const auto centre = SegmentedSelector::computeSegmentBounds (selector.getRowArea(), segment, selector.getNumSegments())
                                    .getCentre().toFloat();
            EditorTestHelpers::click (selector, centre);
        }

        /** A click of a button as the button itself delivers it (disabled buttons ignore it). */
        void clickButton (juce::Button& button)
        {
            button.triggerClick();
            dispatchPendingMessages();
        }

        bool key (int keyCode, juce::ModifierKeys mods = juce::ModifierKeys::ctrlModifier)
        {
            return editor->keyPressed (juce::KeyPress (keyCode, mods, 0));
        }

        void expectSoundProtocol()
        {
            EXPECT_TRUE (host.protocolErrors().isEmpty()) << host.protocolErrors().joinIntoString ("; ");
        }

        VeskAudioProcessor processor;
        HostGestureRecorder host { processor };
        std::unique_ptr<EditorComponent> editor;
    };

    class EditorFixture : public ::testing::Test,
                          public EditorSession
    {
    };
}
