// The editor in a real window on the X display, with clicks and keys through the X server: the
// keyboard focus, which decides where a key goes, exists only there.

#include "EditorTestAccess.h"
#include "support/PointerSteps.h"
#include "support/X11TestDisplay.h"

#include "services/BrowserLauncher.h"
#include "ui/editor/ModalPages.h"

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

//==============================================================================
namespace
{
    /** An editor on the session's processor, in a window of its own, for a test that closes it
        as a host does: by destroying the editor while its window is up.
    */
    void openInWindow (EditorTest::EditorSession& session)
    {
        session.editor = std::make_unique<EditorComponent> (session.processor, ScriptedSite::offline());

        auto& editor = *session.editor;
        editor.setBounds (100, 100, EditorComponent::editorWidth, EditorComponent::editorHeight);
        editor.addToDesktop (juce::ComponentPeer::windowIsTemporary);
        editor.setVisible (true);
        ASSERT_TRUE (runMessagesUntil ([&editor] { return editor.isShowing(); }));
        runMessagesUntil ([] { return false; }, 200);
    }

    void* nativeWindowOf (juce::Component& c)
    {
        auto* peer = c.getPeer();
        return peer != nullptr ? peer->getNativeHandle() : nullptr;
    }

    void idleFor (int ms)
    {
        runMessagesUntil ([] { return false; }, ms);
    }

    juce::Point<int> dialCentreIn (EditorComponent& editor)
    {
        auto& dial = Access::amountKnob (editor).getSlider();
        return editor.getLocalPoint (&dial, dial.getLocalBounds().getCentre());
    }

    juce::Point<int> segmentCentreIn (EditorComponent& editor, SegmentedSelector& selector, int segment)
    {
        const auto bounds = SegmentedSelector::computeSegmentBounds (selector.getRowArea(), segment, selector.getNumSegments());
        return editor.getLocalPoint (&selector, bounds.getCentre());
    }

    /** A spot of the editor's own background, below every control. */
    juce::Point<int> backgroundIn (EditorComponent& editor)
    {
        const juce::Point<int> corner (2, editor.getHeight() - 3);
        EXPECT_EQ (editor.getComponentAt (corner), &editor);
        return corner;
    }

    /** Moves the pointer onto the editor's background and lets the window see it. Were the
        framework still to believe a button held, this move would start a drag on the background,
        and the press that follows would reach nothing.
    */
    void crossTheBackground (EditorComponent& editor)
    {
        const auto spot = backgroundIn (editor);
        ASSERT_TRUE (X11TestDisplay::movePointer (nativeWindowOf (editor), spot.x, spot.y));
        idleFor (100);
    }

    /** Opens a new editor where the last one was and clicks a segment after crossing its
        background: that first click must count.
    */
    void expectTheNextEditorsFirstClickCounts (EditorTest::EditorSession& session)
    {
        openInWindow (session);
        crossTheBackground (*session.editor);
        const auto stereo = segmentCentreIn (*session.editor, Access::fieldSelector (*session.editor), 2);
        ASSERT_TRUE (X11TestDisplay::click (nativeWindowOf (*session.editor), stereo.x, stereo.y, X11TestDisplay::Button::left));
        EXPECT_TRUE (runMessagesUntil ([&session] { return session.processor.getFieldIndex() == 2; }))
            << "the next editor's first click was lost";
    }

    /** Everything that happens to one component from now on: what a closing editor must not do. */
    class ChangeRecorder final : private juce::ComponentListener
    {
    public:
        explicit ChangeRecorder (juce::Component& c) : component (&c)     { c.addComponentListener (this); }

        ~ChangeRecorder() override
        {
            if (component != nullptr)
                component->removeComponentListener (this);
        }

        juce::String getChanges() const     { return changes.joinIntoString (", "); }

    private:
        void componentVisibilityChanged (juce::Component& c) override   { changes.add (c.isVisible() ? "shown" : "hidden"); }
        void componentEnablementChanged (juce::Component& c) override   { changes.add (c.isEnabled() ? "enabled" : "disabled"); }

        juce::Component::SafePointer<juce::Component> component;
        juce::StringArray changes;
    };
}

// A host closes the editor while the user still holds the dial (from a key, or by itself). The
// drag ends for the host where it was, nothing reaches the closed editor, and the framework does
// not go on believing the button is down: the next editor's first press is a press.
TEST (EditorClosedWhileHeld, WindowTheDialsDragEndsForTheHostAndTheNextEditorsFirstPressCounts)
{
    VESK_REQUIRE_DISPLAY();
    EditorTest::EditorSession session;
    openInWindow (session);
    auto* window = nativeWindowOf (*session.editor);
    const auto dial = dialCentreIn (*session.editor);

    {
        ASSERT_TRUE (X11TestDisplay::movePointer (window, dial.x, dial.y));
        idleFor (50);
        X11TestDisplay::ScopedHeldButton held;
        ASSERT_TRUE (held.isHeld());
        ASSERT_TRUE (movePointerInSteps (window, dial, dial - juce::Point<int> (0, 60)));
        ASSERT_TRUE (runMessagesUntil ([&session] { return session.values()[0] > 0.0f; }));

        const auto dragged = session.values()[0];
        const ChangeRecorder undoButton (Access::undoButton (*session.editor));
        session.editor.reset();

        // The drag's end reached the host, not the editor's history (its Undo stayed as it was).
        EXPECT_TRUE (undoButton.getChanges().isEmpty()) << undoButton.getChanges();

        EXPECT_TRUE (session.host.hostView().startsWith ("begin amount, change amount")) << session.host.hostView();
        EXPECT_TRUE (session.host.hostView().endsWith ("end amount")) << session.host.hostView();
        session.expectSoundProtocol();
        EXPECT_FLOAT_EQ (session.values()[0], dragged);

        held.release();
        idleFor (200);
    }

    openInWindow (session);
    window = nativeWindowOf (*session.editor);
    session.host.clear();
    const auto before = session.values()[0];
    crossTheBackground (*session.editor);

    {
        ASSERT_TRUE (X11TestDisplay::movePointer (window, dial.x, dial.y));
        idleFor (50);
        X11TestDisplay::ScopedHeldButton held;
        ASSERT_TRUE (movePointerInSteps (window, dial, dial - juce::Point<int> (0, 60)));
        held.release();
    }

    EXPECT_TRUE (runMessagesUntil ([&session] { return session.host.hostView().endsWith ("end amount"); }))
        << "the new editor's first drag was lost: " << session.host.hostView();
    EXPECT_GT (session.values()[0], before);
    EXPECT_EQ (Access::undoDepth (*session.editor), 1u);
    session.expectSoundProtocol();
}

// Closed while a segment is pressed, a selector chooses nothing, and the next press still counts.
TEST (EditorClosedWhileHeld, WindowAPressedSegmentChoosesNothing)
{
    VESK_REQUIRE_DISPLAY();
    EditorTest::EditorSession session;
    openInWindow (session);
    const auto stereo = segmentCentreIn (*session.editor, Access::fieldSelector (*session.editor), 2);

    {
        ASSERT_TRUE (X11TestDisplay::movePointer (nativeWindowOf (*session.editor), stereo.x, stereo.y));
        idleFor (50);
        X11TestDisplay::ScopedHeldButton held;
        ASSERT_TRUE (runMessagesUntil ([&session] { return Access::fieldSelector (*session.editor).getPressedIndex() == 2; }));

        session.editor.reset();
        held.release();
        idleFor (200);
    }

    EXPECT_EQ (session.processor.getFieldIndex(), 0);
    EXPECT_EQ (session.host.hostView(), "");

    expectTheNextEditorsFirstClickCounts (session);
}

// Closed while a button is held, the editor clicks nothing: Download opens no browser, Done
// does not close its page, Init does not click, and the next editor's first click counts.
TEST (EditorClosedWhileHeld, WindowAHeldButtonClicksNothing)
{
    VESK_REQUIRE_DISPLAY();
    juce::StringArray opened;
    const BrowserLauncher::ScopedOverride browser ([&opened] (const juce::String& address) { opened.add (address); return true; });

    /** Counts the clicks that reach a button's listeners. */
    struct ClickCounter final : juce::Button::Listener
    {
        void buttonClicked (juce::Button*) override     { ++clicks; }
        int clicks = 0;
    };

    for (const auto page : { ModalPage::Update, ModalPage::Settings, -1 })
    {
        SCOPED_TRACE (page == ModalPage::Update ? "Download on the Update page"
                                                : (page == ModalPage::Settings ? "Done on the Settings page" : "Init"));
        EditorTest::EditorSession session;
        openInWindow (session);
        auto& editor = *session.editor;
        Access::setUpdateFound (editor, true, "https://www.qirena-audio.com/downloads/Vesk1-1.0.61.zip");
        session.dragKnob (0.5f);    // something for Init to undo

        auto& modal = Access::modal (editor);
        juce::Button* button = &Access::initButton (editor);

        if (page >= 0)
        {
            editor.showModalPage (page);
            ASSERT_TRUE (modal.isVisible());
            ASSERT_EQ (modal.getButtons().size(), 1);
            button = modal.getButtons().getFirst();
        }

        const auto centre = editor.getLocalPoint (button, button->getLocalBounds().getCentre());
        const ChangeRecorder dialog (modal);
        ClickCounter counter;
        button->addListener (&counter);

        {
            ASSERT_TRUE (X11TestDisplay::movePointer (nativeWindowOf (editor), centre.x, centre.y));
            idleFor (50);
            X11TestDisplay::ScopedHeldButton held;
            ASSERT_TRUE (runMessagesUntil ([button] { return button->isDown(); }));

            session.editor.reset();
            held.release();
            idleFor (200);
        }

        EXPECT_EQ (counter.clicks, 0);
        EXPECT_TRUE (dialog.getChanges().isEmpty()) << "the dialog finished: " << dialog.getChanges();
        EXPECT_FLOAT_EQ (session.values()[0], 0.5f);

        expectTheNextEditorsFirstClickCounts (session);
    }

    EXPECT_TRUE (opened.isEmpty()) << opened.joinIntoString (" | ");
}
