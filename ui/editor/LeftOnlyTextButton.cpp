#include "ui/editor/LeftOnlyTextButton.h"

#include <utility>

LeftOnlyTextButton::LeftOnlyTextButton (const juce::String& caption)
    : juce::TextButton (caption)
{
}

LeftOnlyTextButton::~LeftOnlyTextButton() = default;

//==============================================================================
void LeftOnlyTextButton::mouseDown (const juce::MouseEvent& e)
{
    leftPressed = e.mods.isLeftButtonDown();

    if (leftPressed)
        juce::TextButton::mouseDown (e);
}

void LeftOnlyTextButton::mouseDrag (const juce::MouseEvent& e)
{
    if (leftPressed && e.mods.isLeftButtonDown())
        juce::TextButton::mouseDrag (e);
}

void LeftOnlyTextButton::mouseUp (const juce::MouseEvent& e)
{
    // The click may delete this button (the dialog rebuilds or clears its buttons when it
    // finishes), so the state is settled first and nothing is touched afterwards.
    const auto wasLeftPress = std::exchange (leftPressed, false);

    if (wasLeftPress)
        juce::TextButton::mouseUp (e);
}
