// Only X11 here: its headers must not meet JUCE's.
#include "X11TestDisplay.h"

#include <X11/Xlib.h>
#include <X11/extensions/XTest.h>
#include <X11/keysym.h>

#include <cstdint>
#include <cstdlib>

namespace
{
    /** The atoms that JUCE looks up with "only if exists" and then uses unchecked. */
    constexpr const char* windowManagerAtoms[] =
    {
        "WM_PROTOCOLS", "WM_TAKE_FOCUS", "WM_DELETE_WINDOW", "_NET_WM_PING", "WM_CHANGE_STATE", "WM_STATE",
        "_NET_WM_WINDOW_TYPE", "_NET_WM_STATE", "_NET_WM_STATE_HIDDEN", "_NET_WM_WINDOW_TYPE_NORMAL",
        "_NET_WM_ALLOWED_ACTIONS", "_MOTIF_WM_HINTS", "_NET_FRAME_EXTENTS", "_NET_WORKAREA"
    };

    // Owns the process's own X connection. It is opened once by the global below and closed only
    // at exit, which keeps the atoms it created alive for JUCE.
    class Connection
    {
    public:
        Connection()
        {
            const auto* name = std::getenv ("DISPLAY");

            // With no DISPLAY, or an empty one, display stays null, so isAvailable() reports false
            // and window tests skip.
            if (name == nullptr || *name == 0)
                return;

            display = XOpenDisplay (name);

            if (display == nullptr)
                return;

            // Passing False as only_if_exists makes the server create each atom that does not
            // exist yet.
            for (const auto* atom : windowManagerAtoms)
                XInternAtom (display, atom, False);

            // Waits until the server has handled the atom requests, so the atoms exist before JUCE
            // connects.
            XSync (display, False);
        }

        ~Connection()
        {
            if (display != nullptr)
                XCloseDisplay (display);
        }

        // Not copyable: the destructor closes the display, so a copy would close it twice.
        Connection (const Connection&) = delete;
        Connection& operator= (const Connection&) = delete;

        Display* display = nullptr;
    };

    // Constructed before main, so before JUCE opens its own connection.
    Connection connection;

    XButtonEvent makeButtonEvent (Display* display, ::Window window, int x, int y, int type, unsigned int state, unsigned int button)
    {
        // x_root and y_root must describe the same point as x and y, so the window point is
        // translated into root coordinates.
        const auto root = XDefaultRootWindow (display);
        ::Window child = 0;
        int rootX = 0, rootY = 0;
        XTranslateCoordinates (display, window, root, x, y, &rootX, &rootY, &child);

        XButtonEvent event {};
        event.type = type;
        event.display = display;
        event.window = window;
        event.root = root;
        event.subwindow = 0;
        event.time = CurrentTime;
        event.x = x;
        event.y = y;
        event.x_root = rootX;
        event.y_root = rootY;
        // X reports in state the buttons held just before the event. That is nothing for the
        // press, and the button's mask for the release.
        event.state = state;
        event.button = button;
        event.same_screen = True;
        return event;
    }
}

namespace X11TestDisplay
{
bool isAvailable()
{
    return connection.display != nullptr;
}

bool click (void* nativeWindow, int x, int y, Button button)
{
    auto* display = connection.display;

    if (display == nullptr || nativeWindow == nullptr)
        return false;

    const auto window = (::Window) reinterpret_cast<std::uintptr_t> (nativeWindow);
    const auto number = (unsigned int) button;
    // Buttons 1, 2 and 3 map to Button1Mask, Button2Mask and Button3Mask; any other number falls
    // to Button3Mask.
    const auto buttonMask = (unsigned int) (number == 1 ? Button1Mask : (number == 2 ? Button2Mask : Button3Mask));

    // With no source window, the pointer moves to (x, y) relative to the target window, so the
    // pointer position and the click position agree.
    XWarpPointer (display, None, window, 0, 0, 0, 0, x, y);

    auto press = makeButtonEvent (display, window, x, y, ButtonPress, 0, number);
    auto release = makeButtonEvent (display, window, x, y, ButtonRelease, buttonMask, number);

    // Sent events go straight into the window's queue. XSync only pushes them to the server; the
    // application still has to read them.
    XSendEvent (display, window, True, ButtonPressMask, reinterpret_cast<XEvent*> (&press));
    XSendEvent (display, window, True, ButtonReleaseMask, reinterpret_cast<XEvent*> (&release));
    XSync (display, False);
    return true;
}

namespace
{
    bool hasTestExtension (Display* display)
    {
        int eventBase = 0, errorBase = 0, major = 0, minor = 0;
        // A null display is rejected before the query, so callers need no separate check.
        return display != nullptr && XTestQueryExtension (display, &eventBase, &errorBase, &major, &minor);
    }
}

bool movePointer (void* nativeWindow, int x, int y)
{
    auto* display = connection.display;

    if (! hasTestExtension (display) || nativeWindow == nullptr)
        return false;

    const auto window = (::Window) reinterpret_cast<std::uintptr_t> (nativeWindow);
    ::Window child = 0;
    int rootX = 0, rootY = 0;
    XTranslateCoordinates (display, window, XDefaultRootWindow (display), x, y, &rootX, &rootY, &child);

    // Screen -1 means the screen the pointer is on. Unlike click(), this goes through the server's
    // input handling, so a held button turns the motion into a drag.
    XTestFakeMotionEvent (display, -1, rootX, rootY, CurrentTime);
    XSync (display, False);
    return true;
}

bool setButtonDown (Button button, bool down)
{
    auto* display = connection.display;

    if (! hasTestExtension (display))
        return false;

    // No window is named: the server delivers the button to whatever window is under the pointer.
    XTestFakeButtonEvent (display, (unsigned int) button, down ? True : False, CurrentTime);
    XSync (display, False);
    return true;
}

bool focusWindow (void* nativeWindow)
{
    auto* display = connection.display;

    if (display == nullptr || nativeWindow == nullptr)
        return false;

    XSetInputFocus (display, (::Window) reinterpret_cast<std::uintptr_t> (nativeWindow), RevertToParent, CurrentTime);
    XSync (display, False);
    return true;
}

bool pressKey (void* nativeWindow, unsigned long keysym, bool ctrl, bool shift)
{
    auto* display = connection.display;

    if (! hasTestExtension (display) || nativeWindow == nullptr)
        return false;

    const auto window = (::Window) reinterpret_cast<std::uintptr_t> (nativeWindow);
    // Focus is set and synced first, so the key events reach this window and not whichever window
    // had focus before.
    XSetInputFocus (display, window, RevertToParent, CurrentTime);
    XSync (display, False);

    const auto send = [display] (KeySym sym, bool down)
    {
        XTestFakeKeyEvent (display, XKeysymToKeycode (display, sym), down ? True : False, CurrentTime);
    };

    // Modifiers go down before the key and come up after it, in reverse order, as on a real
    // keyboard.
    if (ctrl)   send (XK_Control_L, true);
    if (shift)  send (XK_Shift_L, true);

    send ((KeySym) keysym, true);
    send ((KeySym) keysym, false);

    if (shift)  send (XK_Shift_L, false);
    if (ctrl)   send (XK_Control_L, false);

    XSync (display, False);
    return true;
}

namespace
{
    /** While it lives, X errors are ignored instead of ending the process (Xlib's default).
        Other test programs open and close windows on the same display, so a window found in one
        query may be gone by the next request about it; such a window simply does not count.
    */
    class ScopedIgnoredXErrors
    {
    public:
        explicit ScopedIgnoredXErrors (Display* d) : display (d)
        {
            // Syncs first, so errors from earlier requests still reach the previous handler and
            // are not ignored.
            XSync (display, False);
            // A lambda without captures converts to the plain function pointer Xlib expects;
            // returning 0 discards the error.
            previous = XSetErrorHandler ([] (Display*, XErrorEvent*) { return 0; });
        }

        ~ScopedIgnoredXErrors()
        {
            // Syncs before restoring, so errors from requests made in this scope arrive while they
            // are still ignored.
            XSync (display, False);
            XSetErrorHandler (previous);
        }

        ScopedIgnoredXErrors (const ScopedIgnoredXErrors&) = delete;
        ScopedIgnoredXErrors& operator= (const ScopedIgnoredXErrors&) = delete;

    private:
        Display* display;
        XErrorHandler previous = nullptr;
    };

    unsigned long findInnermostWindowOfSizeUnder (Display* display, unsigned long parentWindow,
                                                  int width, int height, int minimumDepth);
}

unsigned long findInnermostWindowOfSize (unsigned long parentWindow, int width, int height, int minimumDepth)
{
    auto* display = connection.display;

    // Zero is never a real window, so it also gives 0.
    if (display == nullptr || parentWindow == 0)
        return 0;

    const ScopedIgnoredXErrors ignored (display);
    return findInnermostWindowOfSizeUnder (display, parentWindow, width, height, minimumDepth);
}

namespace
{
unsigned long findInnermostWindowOfSizeUnder (Display* display, unsigned long parentWindow,
                                              int width, int height, int minimumDepth)
{

    ::Window root = 0, parent = 0;
    ::Window* children = nullptr;
    unsigned int numChildren = 0;

    // This fails when the window has vanished; with errors ignored, that simply counts as no
    // match.
    if (XQueryTree (display, (::Window) parentWindow, &root, &parent, &children, &numChildren) == 0)
        return 0;

    unsigned long found = 0;

    // Stops at the first child that gives a match, so later siblings are not searched.
    for (unsigned int i = 0; i < numChildren && found == 0; ++i)
    {
        // Searches the child's subtree first, requiring one level less, so a deeper match of the
        // same size wins over the child itself. With minimumDepth 2, the children are only passed
        // through and their own children can match.
        const auto inner = findInnermostWindowOfSizeUnder (display, children[i], width, height, minimumDepth - 1);
        XWindowAttributes attributes {};

        // The child's attributes are fetched only when its subtree had no match and the child is
        // deep enough.
        if (inner != 0)
            found = inner;
        else if (minimumDepth <= 1 && XGetWindowAttributes (display, children[i], &attributes) != 0
                 && attributes.width == width && attributes.height == height && attributes.map_state == IsViewable)
            found = children[i];
    }

    // XQueryTree allocates the child list, and it is freed even when a match was found.
    if (children != nullptr)
        XFree (children);

    return found;
}
}
}
