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
}
