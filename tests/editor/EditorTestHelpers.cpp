/*
 * Builds the synthetic mouse events and clicks the editor tests feed straight into component
 * handlers, pumps the message loop, puts a component on the desktop as a real window, and writes
 * PNG snapshots. It also registers a global gtest environment that, for the whole run, turns any
 * browser launch into a test failure.
 */
#include "EditorTestHelpers.h"

#include "services/BrowserLauncher.h"
#include "support/MessagePump.h"

namespace EditorTestHelpers
{
// The press and this event share one time and one position, the click count is 1, and the
// component is both the event component and the originator.
juce::MouseEvent mouseEvent (juce::Component& component, juce::Point<float> position,
                             juce::ModifierKeys mods, bool wasDragged)
{
    const auto now = juce::Time::getCurrentTime();
    return { juce::Desktop::getInstance().getMainMouseSource(), position, mods,
             juce::MouseInputSource::defaultPressure, juce::MouseInputSource::defaultOrientation,
             juce::MouseInputSource::defaultRotation, juce::MouseInputSource::defaultTiltX,
             juce::MouseInputSource::defaultTiltY, &component, &component, now, position, now, 1, wasDragged };
}

void click (juce::Component& component, juce::Point<float> position, juce::ModifierKeys buttons)
{
    // Through Component, where the handlers are public. The release may delete the component.
    auto& target = component;
    target.mouseDown (mouseEvent (component, position, buttons));
    target.mouseUp (mouseEvent (component, position, buttons));
}

bool runMessagesUntil (const std::function<bool()>& condition, int timeoutMs)
{
    return MessagePump::runUntil (condition, timeoutMs);
}

DesktopWindow::DesktopWindow (juce::Component& c, int width, int height)
    : content (c)
{
    content.setBounds (100, 100, width, height);
    content.addToDesktop (juce::ComponentPeer::windowIsTemporary);
    content.setVisible (true);
    // Waits, for up to the default 2000 ms, for the window to show; the result is not checked
    // here, so callers check the native handle or showing state themselves.
    runMessagesUntil ([this] { return content.isShowing(); });
}

DesktopWindow::~DesktopWindow()
{
    // Only takes the window away: content is a reference, so the component itself stays alive and
    // is owned by the caller.
    content.removeFromDesktop();
}

void* DesktopWindow::getNativeHandle() const
{
    auto* peer = content.getPeer();
    // Null when the component has no peer, as when it is not on the desktop.
    return peer != nullptr ? peer->getNativeHandle() : nullptr;
}

juce::File writeSnapshot (const juce::Image& image, const juce::String& name)
{
    // The folder comes from the build through VESK_EDITOR_SNAPSHOT_DIR; createDirectory does
    // nothing if it already exists.
    const juce::File folder (VESK_EDITOR_SNAPSHOT_DIR);
    folder.createDirectory();

    const auto file = folder.getChildFile (name + ".png");
    // Deleting first means a failed write leaves no earlier image under this name.
    file.deleteFile();

    juce::FileOutputStream stream (file);
    juce::PNGImageFormat png;
    // A failure is reported but does not stop the test; the file is returned either way.
    EXPECT_TRUE (stream.openedOk() && png.writeImageToStream (image, stream)) << file.getFullPathName();
    return file;
}
}

namespace
{
    /** No test may start a real browser: a test that reaches the launcher without a recorder of
        its own fails here instead.
    */
    class NoBrowserEnvironment final : public ::testing::Environment
    {
    public:
        void SetUp() override
        {
            guard = std::make_unique<BrowserLauncher::ScopedOverride> ([] (const juce::String& address)
            {
                ADD_FAILURE() << "a test tried to open " << address << " in a browser";
                // Returning false reports the browser as not opened, as a failed launch would.
                return false;
            });
        }

        void TearDown() override    { guard.reset(); }

    private:
        std::unique_ptr<BrowserLauncher::ScopedOverride> guard;
    };

    // Runs during static initialisation, so the guard covers every test in the binary; gtest owns
    // the environment once it is added.
    [[maybe_unused]] auto* const registered = ::testing::AddGlobalTestEnvironment (new NoBrowserEnvironment());
}
