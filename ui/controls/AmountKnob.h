#pragma once

#include <juce_audio_processors/juce_audio_processors.h>
#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>
#include <memory>

/** The editor's one continuous control: a rotary dial bound to "amount", with a band beneath it
    that names it and shows its value as a whole percentage.

    The dial is a juce::Slider child that the look-and-feel draws; the knob paints only the band.
    Every user action on the value (drag, wheel, double-click or Alt-click reset, a double-click
    on the band) reaches the owner as one onGestureStart / onGestureEnd pair and the host as one
    change gesture. Destroyed in the middle of a drag, the knob ends the host's gesture and
    calls the owner no more. The parameter state must outlive the knob.
*/
class AmountKnob : public juce::Component
{
public:
    explicit AmountKnob (juce::AudioProcessorValueTreeState& state);
    ~AmountKnob() override;

    /** Called with every new value, whether the user or the host moved it. */
    std::function<void (float)> onValueChange;

    /** Called around each user gesture on the value; not for changes made elsewhere. */
    std::function<void()> onGestureStart;
    std::function<void()> onGestureEnd;

    juce::Slider& getSlider() noexcept     { return slider; }

    //==============================================================================
    struct Layout
    {
        juce::Rectangle<int> dial;
        juce::Rectangle<int> label;     // "Amount"
        juce::Rectangle<int> value;     // the percentage
    };

    /** The dial is the largest square centred above the 36-pixel band; within the band, after
        an 8-pixel gap, the label takes up to 14 pixels and the value the rest.
    */
    static Layout computeLayout (int width, int height);

    /** The band's value text: the value as a whole percentage, halves to even ("12%" for 0.125). */
    static juce::String valueText (double value);

    //==============================================================================
    void mouseDoubleClick (const juce::MouseEvent&) override;
    void paint (juce::Graphics&) override;
    void resized() override;

private:
    void sliderValueChanged();
    void sliderDragStarted();
    void sliderDragEnded();

    juce::Slider slider;
    juce::Font labelFont;
    juce::Font valueFont;
    juce::RangedAudioParameter* parameter = nullptr;
    std::unique_ptr<juce::SliderParameterAttachment> attachment;
    bool hostGestureOpen = false;       // a drag is open, and with it the host's gesture on "amount"

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (AmountKnob)
};
