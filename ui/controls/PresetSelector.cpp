/*
 * Draws a row of two step buttons beside a preset name, and passes their clicks to the owner's
 * onPrevious and onNext without changing any preset itself. The owner pushes the name and
 * description through setPreset and the edited mark through setEdited, and each of these repaints.
 * paint draws getDisplayedName into nameArea, which resized takes from computeLayout, so the drawn
 * name and the description tooltip follow the current size.
 */
#include "ui/controls/PresetSelector.h"

#include "engine/PresetDefinition.h"
#include "ui/lookandfeel/ButtonProperties.h"
#include "ui/lookandfeel/UiFont.h"

namespace
{
    constexpr int buttonSize = 20;
    constexpr int buttonGap = 4;
    constexpr int nameGap = 8;

    const juce::Colour nameColour = juce::Colour (0xff5cdcff).withAlpha (0.8f);

    // Both text colours are the same near-opaque white and the fill is transparent, so the two
    // buttons look alike whether or not they are toggled.
    void setUpStepButton (juce::TextButton& button, const char* text, const char* icon, const char* tooltip)
    {
        button.setButtonText (text);
        setButtonIcon (button, icon);
        setButtonIconSize (button, 7.0f);
        button.setColour (juce::TextButton::buttonColourId, juce::Colours::transparentBlack);
        button.setColour (juce::TextButton::textColourOffId, juce::Colours::white.withAlpha ((juce::uint8) 0xe6));
        button.setColour (juce::TextButton::textColourOnId, juce::Colours::white.withAlpha ((juce::uint8) 0xe6));
        button.setMouseCursor (juce::MouseCursor::PointingHandCursor);
        button.setTooltip (tooltip);
    }
}

// Shows preset 0 until the owner's first setPreset call.
PresetSelector::PresetSelector()
    : nameFont (makeUiFont (10.0f)),
      presetName (getPresetDefinition (0).name),
      presetDescription (getPresetDefinition (0).description)
{
    setUpStepButton (previousButton, "<", "chevron-left", "Previous preset.");
    addAndMakeVisible (previousButton);

    setUpStepButton (nextButton, ">", "chevron-right", "Next preset.");
    addAndMakeVisible (nextButton);

    // The clicks go through member functions that test the callbacks at click time, so the owner
    // may set or clear onPrevious and onNext at any point after construction.
    previousButton.onClick = [this] { previousButtonClicked(); };
    nextButton.onClick = [this] { nextButtonClicked(); };
}

void PresetSelector::previousButtonClicked()
{
    // With no callback set, a click does nothing.
    if (onPrevious)
        onPrevious();
}

void PresetSelector::nextButtonClicked()
{
    if (onNext)
        onNext();
}

void PresetSelector::setPreset (const juce::String& name, const juce::String& description)
{
    presetName = name;
    presetDescription = description;
    repaint();
}

void PresetSelector::setEdited (bool isEdited)
{
    // Skipping an unchanged flag avoids a repaint when the owner sets the same state on every
    // refresh.
    if (isEdited == edited)
        return;

    edited = isEdited;
    repaint();
}

juce::String PresetSelector::getDisplayedName() const
{
    return edited ? presetName + " (edited)" : presetName;
}

//==============================================================================
void PresetSelector::mouseMove (const juce::MouseEvent& e)
{
    // The description is offered only while the pointer is over the name area; anywhere else the
    // tooltip is cleared.
    setTooltip (nameArea.contains (e.getPosition()) ? presetDescription : juce::String());
}

void PresetSelector::mouseExit (const juce::MouseEvent&)
{
    setTooltip ({});
}

void PresetSelector::paint (juce::Graphics& g)
{
    g.setFont (nameFont);
    g.setColour (nameColour);
    // One line of text, squeezed to as little as 80% of its width before it is cut short.
    g.drawFittedText (getDisplayedName(), nameArea, juce::Justification::centred, 1, 0.8f);
}

void PresetSelector::resized()
{
    const auto layout = computeLayout (getWidth(), getHeight());
    previousButton.setBounds (layout.previous);
    nextButton.setBounds (layout.next);
    nameArea = layout.name;
}

PresetSelector::Layout PresetSelector::computeLayout (int width, int height)
{
    // The buttons keep their 20-pixel height. When the height is under 20, y goes negative and the
    // buttons overhang: a height of 10 gives y = -5.
    const auto y = height / 2 - buttonSize / 2;

    // Each part takes what it can from the width left after the parts to its left. Width 100 gives
    // previous {0,5,20,20}, next {24,5,20,20} and name {52,0,48,30} at height 30. Width 30 gives a
    // next button 6 pixels wide and a name area 0 wide.
    const auto previousWidth = juce::jmin (width, buttonSize);
    auto remaining = width - previousWidth;

    const auto gap = juce::jmin (remaining, buttonGap);
    remaining -= gap;
    const auto nextWidth = juce::jmin (remaining, buttonSize);
    remaining -= nextWidth;

    const auto gap2 = juce::jmin (remaining, nameGap);
    remaining -= gap2;

    return { { 0, y, previousWidth, buttonSize },
             { previousWidth + gap, y, nextWidth, buttonSize },
             { previousWidth + gap + nextWidth + gap2, 0, remaining, height } };
}
