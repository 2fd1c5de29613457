#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>

/** The preset row: previous and next step buttons and the current preset's name, marked
    " (edited)" while the preset's choices have been changed. Hovering the name offers the
    preset's description as help text.

    It writes no parameter: the owner connects the buttons to its preset stepping and keeps the
    name and the mark current through setPreset and setEdited.
*/
class PresetSelector : public juce::Component,
                       public juce::SettableTooltipClient
{
public:
    PresetSelector();

    std::function<void()> onPrevious;
    std::function<void()> onNext;

    void setPreset (const juce::String& name, const juce::String& description);
    void setEdited (bool isEdited);

    const juce::String& getPresetName() const noexcept          { return presetName; }
    const juce::String& getPresetDescription() const noexcept   { return presetDescription; }
    bool isEdited() const noexcept                              { return edited; }

    /** The text drawn in the name area. */
    juce::String getDisplayedName() const;

    juce::Button& getPreviousButton() noexcept      { return previousButton; }
    juce::Button& getNextButton() noexcept          { return nextButton; }
    juce::Rectangle<int> getNameArea() const noexcept { return nameArea; }

    //==============================================================================
    struct Layout
    {
        juce::Rectangle<int> previous, next, name;
    };

    /** Two 20-pixel buttons 4 pixels apart, centred vertically, then after 8 pixels the name
        area over the full height; each part shrinks to what the width leaves.
    */
    static Layout computeLayout (int width, int height);

    //==============================================================================
    void mouseMove (const juce::MouseEvent&) override;
    void mouseExit (const juce::MouseEvent&) override;
    void paint (juce::Graphics&) override;
    void resized() override;

private:
    void previousButtonClicked();
    void nextButtonClicked();

    juce::TextButton previousButton;
    juce::TextButton nextButton;
    juce::Font nameFont;
    juce::String presetName;
    juce::String presetDescription;
    bool edited = false;
    juce::Rectangle<int> nameArea;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (PresetSelector)
};
