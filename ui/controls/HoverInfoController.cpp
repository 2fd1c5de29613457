/*
 * Drives a HoverInfoPanel from mouse events on a watched component tree. Each move reads the
 * tooltip under the mouse, and a change of text hides the panel and restarts a one-shot 250 ms
 * timer. The timer's tick then shows the panel at the last position. Exits and drags cancel a
 * pending show and hide the panel, and so do switching the help off and suspending it. The
 * destructor detaches and hides.
 */
#include "ui/controls/HoverInfoController.h"

HoverInfoController::HoverInfoController (HoverInfoPanel& panelToDrive, juce::Component& componentToWatch)
    : panel (panelToDrive),
      target (componentToWatch)
{
}

HoverInfoController::~HoverInfoController()
{
    // Removes the listener and stops the timer before the members go; the panel outlives the
    // controller, so it is hidden as well.
    detach();
    panel.setVisible (false);
}

void HoverInfoController::attach()
{
    if (listenerAttached)
        return;

    // With true, events from every nested child also reach this listener, and eventComponent names
    // the child.
    target.addMouseListener (this, true);
    listenerAttached = true;
}

void HoverInfoController::detach()
{
    if (listenerAttached)
    {
        target.removeMouseListener (this);
        listenerAttached = false;
    }

    stopTimer();
    hideHoverInfo();
}

void HoverInfoController::setTooltipsEnabled (bool shouldBeEnabled)
{
    if (shouldBeEnabled == tooltipsEnabled)
        return;

    tooltipsEnabled = shouldBeEnabled;

    if (! tooltipsEnabled)
    {
        stopTimer();
        hideHoverInfo();
    }
}

void HoverInfoController::setSuspended (bool shouldBeSuspended)
{
    if (shouldBeSuspended == suspended)
        return;

    suspended = shouldBeSuspended;

    if (suspended)
    {
        stopTimer();
        hideHoverInfo();
    }
}

void HoverInfoController::hideHoverInfo()
{
    currentTooltip.clear();
    // Resetting the position makes the next move count as new, even one to the same point, and
    // makes a pending tick show nothing.
    lastScreenPosition.reset();
    panel.setVisible (false);
}

juce::String HoverInfoController::findTooltipFor (juce::Component* component)
{
    // An empty tooltip does not end the search, so a parent's text shows through.
    for (auto* c = component; c != nullptr; c = c->getParentComponent())
        if (auto* client = dynamic_cast<juce::SettableTooltipClient*> (c))
            if (auto tip = client->getTooltip(); tip.isNotEmpty())
                return tip;

    return {};
}

//==============================================================================
void HoverInfoController::mouseMove (const juce::MouseEvent& e)
{
    if (! tooltipsEnabled || suspended)
    {
        hideHoverInfo();
        return;
    }

    const auto position = e.getScreenPosition();

    // An event repeated at the same screen point neither restarts the delay nor moves the panel.
    if (lastScreenPosition == position)
        return;

    lastScreenPosition = position;

    // A control sets its own tooltip in its mouseMove, which runs before this listener's, so
    // the text read here is already the one for this position.
    const auto text = findTooltipFor (e.eventComponent);

    // Only a change of text, including to empty, restarts the delay. The panel therefore appears
    // 250 ms after the text last changed, even while the mouse keeps moving over one control, and
    // a visible panel just follows the mouse.
    if (text != currentTooltip)
    {
        currentTooltip = text;
        panel.setVisible (false);
        startTimer (showDelayMs);
    }
    else if (panel.isVisible())
    {
        panel.placeNear (position);
    }
}

void HoverInfoController::mouseExit (const juce::MouseEvent&)
{
    stopAndHide();
}

void HoverInfoController::mouseDrag (const juce::MouseEvent&)
{
    stopAndHide();
}

void HoverInfoController::stopAndHide()
{
    // setSuspended already stopped the timer and hid the panel when suspension began.
    if (suspended)
        return;

    stopTimer();
    hideHoverInfo();
}

//==============================================================================
void HoverInfoController::timerCallback()
{
    // One-shot: each change of text shows the panel at most once.
    stopTimer();

    // Checked again because the help may have been switched off or suspended while waiting; an
    // empty text never shows the panel.
    if (tooltipsEnabled && ! suspended && currentTooltip.isNotEmpty() && lastScreenPosition.has_value())
        panel.showHoverInfo (currentTooltip, *lastScreenPosition);
}
