// The built plug-in's own editor inside a hosted instance, driven with real clicks and keys on
// the X display: what JUCE's VST3 wrapper sends the host (beginEdit, performEdit, endEdit) for
// the editor's history and preset actions, seen by the host side as gestures and values.

#include "HostedPlugin.h"

#include "support/HostGestureRecorder.h"
#include "support/MessagePump.h"
#include "support/NetworkIsolation.h"
#include "support/PointerSteps.h"
#include "support/X11TestDisplay.h"

#include <gtest/gtest.h>

namespace
{
    constexpr int editorWidth = 480, editorHeight = 270;

    /** Where the editor's controls are, in its own pixels. */
    const juce::Point<int> amountDial { 388, 143 };
    const juce::Point<int> nextPresetButton { 258, 34 };
    const juce::Point<int> initButton { 387, 34 };
    const juce::Point<int> emptyBackground { 304, 150 };

    // The host's message loop also runs the plug-in's window and timers (JUCE's VST3 hosting
    // hands the plug-in a run loop).
    using MessagePump::runUntil;

    juce::String allFive (const char* amount, const char* mode, const char* preset, const char* field, const char* range)
    {
        return juce::String ("begin amount, begin mode, begin preset, begin field, begin range, ")
             + "change amount " + amount + ", change mode " + mode + ", change preset " + preset
             + ", change field " + field + ", change range " + range
             + ", end amount, end mode, end preset, end field, end range";
    }

    class HostedEditor : public ::testing::Test
    {
    protected:
        void SetUp() override
        {
            if (! isIsolatedFromNetwork())
                GTEST_SKIP() << "opens the plug-in's editor, which may go online: run inside `unshare --net` "
                                "(CTest does wherever it can make a network namespace)";

            VESK_REQUIRE_DISPLAY();

            instance = HostedPlugin::create();
            ASSERT_NE (instance, nullptr);
            ASSERT_TRUE (instance->hasEditor());

            openEditor();
            recorder = std::make_unique<HostGestureRecorder> (*instance);

            // The user clicks into the plug-in's window first, which gives its editor the keys.
            ASSERT_TRUE (X11TestDisplay::focusWindow (native()));
            click (emptyBackground);
            settle();
        }

        void TearDown() override
        {
            recorder.reset();
            closeEditor();
            instance.reset();
        }

        void openEditor()
        {
            window.reset (instance->createEditorIfNeeded());
            ASSERT_NE (window, nullptr);
            window->setTopLeftPosition (100, 100);
            window->addToDesktop (juce::ComponentPeer::windowIsTemporary);
            window->setVisible (true);

            // The host's window holds an embedding window, which holds the plug-in's.
            pluginWindow = 0;
            ASSERT_TRUE (runUntil ([this]
            {
                if (auto* peer = window->getPeer())
                    pluginWindow = X11TestDisplay::findInnermostWindowOfSize ((unsigned long) (juce::pointer_sized_uint) peer->getNativeHandle(),
                                                                            editorWidth, editorHeight, 2);
                return pluginWindow != 0;
            }, 5000)) << "the plug-in's window never appeared inside the host's";
        }

        /** As a host closes the plug-in's window: the editor goes, the instance stays. */
        void closeEditor()
        {
            if (window != nullptr)
            {
                instance->editorBeingDeleted (window.get());
                window.reset();
            }

            pluginWindow = 0;
        }

        /** Presses at a point and moves the pointer up in steps, the button held; a real drag. */
        std::unique_ptr<X11TestDisplay::ScopedHeldButton> pressAndDragUp (juce::Point<int> at, int pixels)
        {
            X11TestDisplay::movePointer (native(), at.x, at.y);
            settle();
            auto held = std::make_unique<X11TestDisplay::ScopedHeldButton>();
            EXPECT_TRUE (movePointerInSteps (native(), at, at - juce::Point<int> (0, pixels)));
            settle();
            return held;
        }

        void* native() const        { return (void*) (juce::pointer_sized_uint) pluginWindow; }

        void click (juce::Point<int> at)
        {
            ASSERT_TRUE (X11TestDisplay::click (native(), at.x, at.y, X11TestDisplay::Button::left));
        }

        void press (unsigned long keysym, bool ctrl, bool shift = false)
        {
            ASSERT_TRUE (X11TestDisplay::pressKey (native(), keysym, ctrl, shift));
        }

        /** Lets everything sent so far arrive, on both sides. */
        void settle()
        {
            runUntil ([] { return false; }, 250);
        }

        /** What the host heard of one action, once its last gesture has ended. */
        juce::String hostViewOf (const std::function<void()>& action)
        {
            recorder->clear();
            action();
            runUntil ([this] { return recorder->hostView().endsWith ("end range"); }, 3000);
            settle();
            return recorder->hostView();
        }

        std::unique_ptr<juce::AudioPluginInstance> instance;
        std::unique_ptr<juce::AudioProcessorEditor> window;
        std::unique_ptr<HostGestureRecorder> recorder;
        unsigned long pluginWindow = 0;
    };
}

//==============================================================================
TEST_F (HostedEditor, WindowPresetStepUndoRedoAndInitReachTheHostAsWholeGestures)
{
    EXPECT_EQ (hostViewOf ([this] { click (nextPresetButton); }),
               "begin preset, change preset 0.143, end preset, begin mode, change mode 1, end mode, "
               "begin field, change field 0, end field, begin range, change range 0, end range");

    EXPECT_EQ (hostViewOf ([this] { press ('z', true); }), allFive ("0", "0", "0", "0", "0"));
    EXPECT_EQ (hostViewOf ([this] { press ('y', true); }), allFive ("0", "1", "0.143", "0", "0"));
    EXPECT_EQ (hostViewOf ([this] { press ('Z', true); }), allFive ("0", "0", "0", "0", "0"));
    EXPECT_EQ (hostViewOf ([this] { press ('z', true, true); }), allFive ("0", "1", "0.143", "0", "0"));
    EXPECT_EQ (hostViewOf ([this] { click (initButton); }), allFive ("0", "0", "0", "0", "0"));

    EXPECT_TRUE (recorder->protocolErrors().isEmpty()) << recorder->protocolErrors().joinIntoString ("; ");

    // The host's own parameters agree with what it was told.
    EXPECT_EQ (HostedPlugin::findParameter (*instance, "Preset")->getCurrentValueAsText(), "Signature");
    EXPECT_EQ (HostedPlugin::findParameter (*instance, "Mode")->getCurrentValueAsText(), "Hard");
}

TEST_F (HostedEditor, WindowTheEditorFollowsTheHostsChoicesAndKeepsItsHistoryToItself)
{
    // The host changes the preset itself: no gesture comes back, and undo has nothing to undo.
    recorder->hostSetsValue ("preset", 3.0f / 7.0f);
    settle();
    ASSERT_EQ (HostedPlugin::findParameter (*instance, "Preset")->getCurrentValueAsText(), "Wide");

    EXPECT_EQ (hostViewOf ([this] { press ('z', true); }), "");

    // A step from the host's preset goes on from there: Wide to Tension.
    EXPECT_EQ (hostViewOf ([this] { click (nextPresetButton); }),
               "begin preset, change preset 0.571, end preset, begin mode, change mode 0, end mode, "
               "begin field, change field 0, end field, begin range, change range 0.667, end range");
}

// The host closes the plug-in's window while the user still holds the dial: the host hears the
// drag end, the plug-in survives it, and its next editor takes the first press as a press.
TEST_F (HostedEditor, WindowClosingWhileTheDialIsHeldEndsTheGestureAndTheNextPressCounts)
{
    auto* amount = HostedPlugin::findParameter (*instance, "Amount");
    ASSERT_NE (amount, nullptr);
    recorder->clear();

    {
        const auto held = pressAndDragUp (amountDial, 60);
        ASSERT_TRUE (held->isHeld());
        ASSERT_TRUE (runUntil ([amount] { return amount->getValue() > 0.0f; }, 3000)) << recorder->hostView();
        closeEditor();
        settle();
    }

    const auto dragged = amount->getValue();
    EXPECT_TRUE (recorder->hostView().startsWith ("begin amount, change amount")) << recorder->hostView();
    EXPECT_TRUE (recorder->hostView().endsWith ("end amount")) << recorder->hostView();
    EXPECT_TRUE (recorder->protocolErrors().isEmpty()) << recorder->protocolErrors().joinIntoString ("; ");

    openEditor();
    recorder->clear();

    // Across the background first: were the plug-in still to believe the button held, this move
    // would start a drag there, and the press on the dial would reach nothing.
    X11TestDisplay::movePointer (native(), emptyBackground.x, emptyBackground.y);
    settle();

    {
        const auto held = pressAndDragUp (amountDial, 60);
    }

    settle();
    EXPECT_GT (amount->getValue(), dragged) << "the new editor's first drag was lost";
    EXPECT_TRUE (recorder->hostView().startsWith ("begin amount, change amount")) << recorder->hostView();
    EXPECT_TRUE (recorder->hostView().endsWith ("end amount")) << recorder->hostView();
    EXPECT_TRUE (recorder->protocolErrors().isEmpty()) << recorder->protocolErrors().joinIntoString ("; ");
}
