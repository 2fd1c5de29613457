#pragma once

/** The X display that window tests use (Xvfb under scripts/test.sh), seen without X11's
    headers: they define Time, KeyPress and other names that clash with JUCE's.

    Linking X11TestDisplay.cpp into a test binary opens a connection before main (so before
    JUCE starts) when DISPLAY names a display, and creates the window-manager atoms that JUCE
    8.0.6 reads but does not create: on a bare X server without a window manager it otherwise
    dies of a BadAtom error on the first window. The connection stays open until the process
    ends, since the server forgets atoms when its last client leaves.
*/
namespace X11TestDisplay
{
    /** True when a display was opened: window tests can run. */
    bool isAvailable();

    /** Mouse buttons as the X server numbers them. */
    enum class Button { left = 1, middle = 2, right = 3 };

    /** Sends a press and a release of the button at (x, y) in the native window (a
        ComponentPeer's getNativeHandle()) through the X server, as a real click would arrive;
        moves the pointer there first. The events are queued: let the message loop run to
        deliver them. False without a display.
    */
    bool click (void* nativeWindow, int x, int y, Button button);

    /** Moves the pointer to (x, y) in the native window through the X server's test extension
        (XTest), as a real mouse would: with a button held, the window sees a drag. False
        without a display or the extension.
    */
    bool movePointer (void* nativeWindow, int x, int y);

    /** Presses or releases a button where the pointer is, through XTest: the server's own
        button state changes, and the window under the pointer holds the pointer while the
        button is down, as with a real mouse. False without a display or the extension.
    */
    bool setButtonDown (Button button, bool down);

    /** Gives the native window the X input focus, as a window manager does when the user
        activates the window. False without a display.
    */
    bool focusWindow (void* nativeWindow);

    /** Keys by their X keysym: a letter is its lower-case character. */
    constexpr unsigned long returnKey = 0xff0d;
    constexpr unsigned long escapeKey = 0xff1b;

    /** Gives the native window the input focus, then presses and releases the key through the
        X server's test extension (XTest), with Ctrl and Shift held around it as asked, exactly
        as a keyboard would: the server's own keyboard state changes too. The events are queued:
        let the message loop run. False without a display or the extension.
    */
    bool pressKey (void* nativeWindow, unsigned long keysym, bool ctrl = false, bool shift = false);

    /** The innermost mapped window below the given one whose size is width x height (the first
        such chain, depth first), at least minimumDepth levels down (1 for a child); 0 when there
        is none. Finds the window that a plug-in put inside its host's window, below the host's
        own containers of the same size.
    */
    unsigned long findInnermostWindowOfSize (unsigned long parentWindow, int width, int height, int minimumDepth = 1);
}

namespace X11TestDisplay
{
    /** Holds a button down from construction to release() or the end of the object's life,
        wherever the pointer is: a test that fails in the middle leaves no button held.
    */
    class ScopedHeldButton
    {
    public:
        explicit ScopedHeldButton (Button b = Button::left) : button (b)    { held = setButtonDown (button, true); }
        ~ScopedHeldButton()                                                 { release(); }

        bool isHeld() const noexcept                                        { return held; }

        void release()
        {
            if (held)
                setButtonDown (button, false);

            held = false;
        }

        ScopedHeldButton (const ScopedHeldButton&) = delete;
        ScopedHeldButton& operator= (const ScopedHeldButton&) = delete;

    private:
        Button button;
        bool held = false;
    };
}

/** Skips the running test when there is no X display (it needs real windows). */
#define VESK_REQUIRE_DISPLAY() \
    if (! X11TestDisplay::isAvailable()) \
        GTEST_SKIP() << "needs an X display for real windows: run under xvfb-run (scripts/test.sh does)"
