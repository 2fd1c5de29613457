#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

/** A text button that only the left mouse button presses and clicks: right and middle presses
    neither show it down nor fire it. The dialog's buttons are these, so that a context click
    never dismisses it.
*/
class LeftOnlyTextButton : public juce::TextButton
{
public:
    /** The caption is also the component's name. */
    explicit LeftOnlyTextButton (const juce::String& caption);
    ~LeftOnlyTextButton() override;

    //==============================================================================
    void mouseDown (const juce::MouseEvent&) override;
    void mouseDrag (const juce::MouseEvent&) override;
    void mouseUp (const juce::MouseEvent&) override;

private:
    bool leftPressed = false;   // the current press began with the left button

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (LeftOnlyTextButton)
};
