#pragma once

#include "ui/controls/HoverInfoPanel.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <optional>

/** Watches the mouse over a component and all its children and shows the nearest tooltip text
    in a HoverInfoPanel once the mouse has rested on it for 250 ms.

    The text comes from the component under the mouse or the nearest parent that is a
    juce::SettableTooltipClient with a non-empty tooltip. Leaving a component or dragging hides
    the panel; so does switching the help off or suspending it (while a dialog is open).
    Both the panel and the watched component must outlive the controller.
*/
class HoverInfoController : public juce::Timer,
                            public juce::MouseListener
{
public:
    HoverInfoController (HoverInfoPanel& panel, juce::Component& target);
    ~HoverInfoController() override;

    /** Starts watching the target and all its nested children; once only. */
    void attach();

    /** Stops watching the target and hides the help; does nothing more when not attached. */
    void detach();

    void setTooltipsEnabled (bool shouldBeEnabled);
    void setSuspended (bool shouldBeSuspended);

    /** Forgets the current text and position and hides the panel; a pending tick shows nothing. */
    void hideHoverInfo();

    bool isAttached() const noexcept             { return listenerAttached; }
    bool areTooltipsEnabled() const noexcept     { return tooltipsEnabled; }
    bool isSuspended() const noexcept            { return suspended; }
    const juce::String& getCurrentTooltip() const noexcept { return currentTooltip; }

    /** The text the hover help offers for a component: its own tooltip or the nearest parent's. */
    static juce::String findTooltipFor (juce::Component* component);

    /** How long the mouse rests before the panel is shown. */
    static constexpr int showDelayMs = 250;

    //==============================================================================
    void mouseMove (const juce::MouseEvent&) override;
    void mouseExit (const juce::MouseEvent&) override;
    void mouseDrag (const juce::MouseEvent&) override;

    //==============================================================================
    void timerCallback() override;

private:
    void stopAndHide();

    HoverInfoPanel& panel;
    juce::Component& target;
    juce::String currentTooltip;
    std::optional<juce::Point<int>> lastScreenPosition;
    bool tooltipsEnabled = true;
    bool listenerAttached = false;
    bool suspended = false;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (HoverInfoController)
};
