#pragma once

#include "../ui/UiTestHelpers.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>

/** Mouse events, message pumping, real windows and snapshots for the editor's tests. */
namespace EditorTestHelpers
{
    /** A mouse event at a position in the component, with modifiers (the buttons held) and the
        framework's dragged-since-press flag.
    */
    juce::MouseEvent mouseEvent (juce::Component& component, juce::Point<float> position,
                                 juce::ModifierKeys mods = {}, bool wasDragged = false);

    inline juce::ModifierKeys leftButton()      { return juce::ModifierKeys (juce::ModifierKeys::leftButtonModifier); }
    inline juce::ModifierKeys rightButton()     { return juce::ModifierKeys (juce::ModifierKeys::rightButtonModifier); }
    inline juce::ModifierKeys middleButton()    { return juce::ModifierKeys (juce::ModifierKeys::middleButtonModifier); }

    /** Press and release at one point through the component's own handlers, the way the
        framework delivers them (the release event still carries the buttons that were down).
    */
    void click (juce::Component& component, juce::Point<float> position, juce::ModifierKeys buttons = leftButton());

    /** Runs the message loop until the condition holds or the time is up; returns the condition. */
    bool runMessagesUntil (const std::function<bool()>& condition, int timeoutMs = 2000);

    /** Counts a component's own hide and show: tells the dialog rebuilt in place from reopened. */
    struct VisibilityCounter final : public juce::ComponentListener
    {
        explicit VisibilityCounter (juce::Component& c) : component (c)     { component.addComponentListener (this); }
        ~VisibilityCounter() override                                      { component.removeComponentListener (this); }

        void componentVisibilityChanged (juce::Component&) override        { ++changes; }

        juce::Component& component;
        int changes = 0;
    };

    /** A top-level window on the X display holding the given content, shown at once. */
    class DesktopWindow
    {
    public:
        DesktopWindow (juce::Component& content, int width, int height);
        ~DesktopWindow();

        void* getNativeHandle() const;

    private:
        juce::Component& content;

        JUCE_DECLARE_NON_COPYABLE (DesktopWindow)
    };

    /** Writes the image as a PNG into the build tree's snapshot folder; returns the file. */
    juce::File writeSnapshot (const juce::Image& image, const juce::String& name);
}

namespace juce
{
    // Readable failure messages.
    inline void PrintTo (const StringArray& a, std::ostream* os)        { *os << "[" << a.joinIntoString (" | ") << "]"; }
    template <typename T>
    inline void PrintTo (const Rectangle<T>& r, std::ostream* os)       { *os << r.toString(); }
    template <typename T>
    inline void PrintTo (const Point<T>& p, std::ostream* os)           { *os << p.toString(); }
}
