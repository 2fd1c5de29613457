// The editor in a real window on the X display, with clicks and keys through the X server: the
// keyboard focus, which decides where a key goes, exists only there.

#include "EditorTestAccess.h"
#include "support/X11TestDisplay.h"

#include "services/BrowserLauncher.h"

using EditorTest::EditorFixture;
using EditorTestHelpers::runMessagesUntil;

namespace
{
    class EditorWindow : public EditorFixture
    {
    protected:
        void SetUp() override
        {
            VESK_REQUIRE_DISPLAY();
            window = std::make_unique<EditorTestHelpers::DesktopWindow> (*editor, EditorComponent::editorWidth,
                                                                         EditorComponent::editorHeight);
            ASSERT_NE (window->getNativeHandle(), nullptr);

            // The window is the active one, as when the user works in it.
            ASSERT_TRUE (X11TestDisplay::focusWindow (window->getNativeHandle()));
            ASSERT_TRUE (settle ([this] { return editor->hasKeyboardFocus (true); }));
        }

        void TearDown() override
        {
            window.reset();
        }

        void clickAt (juce::Point<int> point)
        {
            ASSERT_TRUE (X11TestDisplay::click (window->getNativeHandle(), point.x, point.y, X11TestDisplay::Button::left));
        }

        void clickOn (juce::Component& c)
        {
            clickAt (editor->getLocalPoint (&c, c.getLocalBounds().getCentre()));
        }

        void press (unsigned long keysym, bool ctrl = false, bool shift = false)
        {
            ASSERT_TRUE (X11TestDisplay::pressKey (window->getNativeHandle(), keysym, ctrl, shift));
        }

        /** Lets the window system deliver what was sent; true when the condition held in time. */
        bool settle (const std::function<bool()>& condition, int timeoutMs = 2000)
        {
            return runMessagesUntil (condition, timeoutMs);
        }

        /** Gives queued events time to arrive when nothing is expected to happen. */
        void idle (int ms = 300)
        {
            runMessagesUntil ([] { return false; }, ms);
        }

        std::unique_ptr<EditorTestHelpers::DesktopWindow> window;
    };
}

//==============================================================================
TEST_F (EditorWindow, WindowReturnAfterAClickOnUndoIsNoSecondUndo)
{
    dragKnob (0.4f);
    dragKnob (0.8f);
    ASSERT_EQ (Access::undoDepth (*editor), 2u);

    clickOn (Access::undoButton (*editor));
    ASSERT_TRUE (settle ([this] { return Access::undoDepth (*editor) == 1; }));
    EXPECT_FLOAT_EQ (values()[0], 0.4f);

    EXPECT_TRUE (editor->hasKeyboardFocus (false));

    press (X11TestDisplay::returnKey);
    press (' ');
    idle();
    EXPECT_EQ (Access::undoDepth (*editor), 1u);

    // The editor kept the focus its shortcuts need.
    press ('z', true);
    EXPECT_TRUE (settle ([this] { return Access::undoDepth (*editor) == 0; }));
    EXPECT_FLOAT_EQ (values()[0], 0.0f);

    press ('z', true, true);
    EXPECT_TRUE (settle ([this] { return Access::undoDepth (*editor) == 1; }));
    EXPECT_FLOAT_EQ (values()[0], 0.4f);
}

TEST_F (EditorWindow, WindowShortcutsWorkAfterClicksOnTheControlsAndAfterTheDialog)
{
    clickOn (Access::presetSelector (*editor).getNextButton());
    ASSERT_TRUE (settle ([this] { return processor.getPresetIndex() == 1; }));

    auto& field = Access::fieldSelector (*editor);
    const auto stereo = SegmentedSelector::computeSegmentBounds (field.getRowArea(), 2, 3).getCentre();
    clickAt (editor->getLocalPoint (&field, stereo));
    ASSERT_TRUE (settle ([this] { return processor.getFieldIndex() == 2; }));

    press ('Z', true);
    EXPECT_TRUE (settle ([this] { return processor.getFieldIndex() == 0; }));

    // The logo opens the dialog, Escape closes it, and the editor has the keys again.
    auto& header = Access::header (*editor);
    clickAt (editor->getLocalPoint (&header, header.getLogoArea().getCentre().toInt()));
    ASSERT_TRUE (settle ([this] { return Access::modal (*editor).isVisible(); }));

    press (X11TestDisplay::escapeKey);
    ASSERT_TRUE (settle ([this] { return ! Access::modal (*editor).isVisible(); }));

    press ('y', true);
    EXPECT_TRUE (settle ([this] { return processor.getFieldIndex() == 2; }));

    press ('i', true);
    EXPECT_TRUE (settle ([this] { return processor.getPresetIndex() == 0 && processor.getFieldIndex() == 0; }));
}

TEST_F (EditorWindow, WindowEscapeOnTheUpdatePageOpensNothingReturnDownloads)
{
    juce::StringArray opened;
    const BrowserLauncher::ScopedOverride browser ([&opened] (const juce::String& address) { opened.add (address); return true; });
    const juce::String address ("https://www.qirena-audio.com/downloads/Vesk1-1.0.61.zip");

    Access::setUpdateFound (*editor, true, address);

    for (const auto key : { X11TestDisplay::escapeKey, X11TestDisplay::returnKey })
    {
        Access::header (*editor).onUpdate();
        ASSERT_TRUE (Access::modal (*editor).isVisible());
        ASSERT_TRUE (settle ([this] { return Access::modal (*editor).hasKeyboardFocus (true); }));

        press (key);
        ASSERT_TRUE (settle ([this] { return ! Access::modal (*editor).isVisible(); }));
    }

    EXPECT_EQ (opened, juce::StringArray (address));
}
