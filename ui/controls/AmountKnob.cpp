#include "ui/controls/AmountKnob.h"

#include "processor/ParameterLayout.h"
#include "ui/lookandfeel/UiFont.h"

#include <utility>

namespace
{
    constexpr int bandHeight = 36;
    constexpr int bandGap = 8;
    constexpr int labelLineHeight = 14;

    const juce::Colour bandTextColour = juce::Colour (0xffffffff).withAlpha (0.9f);
}

AmountKnob::AmountKnob (juce::AudioProcessorValueTreeState& state)
    : labelFont (makeUiFont (13.0f)),
      valueFont (makeUiFont (10.0f))
{
    slider.setSliderStyle (juce::Slider::RotaryVerticalDrag);
    slider.setTextBoxStyle (juce::Slider::NoTextBox, false, 0, 0);
    slider.setRange (0.0, 1.0, 0.001);
    slider.setDoubleClickReturnValue (true, 0.0);
    slider.setMouseCursor (juce::MouseCursor::UpDownResizeCursor);
    slider.setMouseDragSensitivity (300);
    slider.setTooltip ("How much of the effect is applied.");
    addAndMakeVisible (slider);

    slider.onValueChange = [this] { sliderValueChanged(); };
    slider.onDragStart = [this] { sliderDragStarted(); };
    slider.onDragEnd = [this] { sliderDragEnded(); };

    parameter = state.getParameter (ParameterIds::amount);

    if (parameter != nullptr)
        attachment = std::make_unique<juce::SliderParameterAttachment> (*parameter, slider, state.undoManager);
}

AmountKnob::~AmountKnob()
{
    // A host may close the editor while the user still holds the dial. The slider ends such a
    // drag only in its own destructor, once the attachment and the owner are gone: so the owner
    // hears nothing more from here on, and the host's gesture ends now, while the attachment
    // that began it is still in place.
    onValueChange = nullptr;
    onGestureStart = nullptr;
    onGestureEnd = nullptr;
    slider.onValueChange = nullptr;
    slider.onDragStart = nullptr;
    slider.onDragEnd = nullptr;

    if (std::exchange (hostGestureOpen, false) && attachment != nullptr)
        parameter->endChangeGesture();

    // The attachment listens to the slider: it has to go first.
    attachment.reset();
}

void AmountKnob::sliderValueChanged()
{
    if (onValueChange)
        onValueChange ((float) slider.getValue());

    repaint();
}

void AmountKnob::sliderDragStarted()
{
    // The attachment, a listener of the slider, has begun the host's gesture by now.
    hostGestureOpen = attachment != nullptr;

    if (onGestureStart)
        onGestureStart();
}

void AmountKnob::sliderDragEnded()
{
    hostGestureOpen = false;

    if (onGestureEnd)
        onGestureEnd();
}

//==============================================================================
void AmountKnob::mouseDoubleClick (const juce::MouseEvent& e)
{
    if (! e.mods.isLeftButtonDown())
        return;

    // The drag notification gives the owner its gesture callbacks and, through the attachment,
    // gives the host a change gesture around the write of "amount".
    const juce::Slider::ScopedDragNotification gesture (slider);
    slider.setValue (0.0, juce::sendNotificationSync);
}

void AmountKnob::paint (juce::Graphics& g)
{
    const auto layout = computeLayout (getWidth(), getHeight());

    g.setColour (bandTextColour);

    g.setFont (labelFont);
    g.drawText ("Amount", layout.label.toFloat(), juce::Justification::centred, true);

    g.setFont (valueFont);
    g.drawText (valueText (slider.getValue()), layout.value.toFloat(), juce::Justification::centred, true);
}

void AmountKnob::resized()
{
    slider.setBounds (computeLayout (getWidth(), getHeight()).dial);
}

//==============================================================================
AmountKnob::Layout AmountKnob::computeLayout (int width, int height)
{
    const auto top = juce::jmax (height - bandHeight, 0);
    const auto side = juce::jmin (width, top);

    const auto band = juce::jmin (height, bandHeight);
    const auto gap = juce::jmin (band, bandGap);
    const auto labelTop = height - band + gap;
    const auto rest = band - gap;
    const auto labelHeight = juce::jmin (rest, labelLineHeight);

    return { { (width - side) / 2, (top - side) / 2, side, side },
             { 0, labelTop, width, labelHeight },
             { 0, labelTop + labelHeight, width, rest - labelHeight } };
}

juce::String AmountKnob::valueText (double value)
{
    return juce::String (juce::roundToInt (value * 100.0)) + "%";
}
