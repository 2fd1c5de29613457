#include "VeskAudioProcessor.h"

#include "ParameterLayout.h"
#include "SavedState.h"

namespace
{
    /** A choice's index from its raw value: 0 when missing or not finite, else clamped and truncated. */
    int indexFrom (const std::atomic<float>* raw, int numChoices) noexcept
    {
        if (raw == nullptr)
            return 0;

        const auto value = raw->load (std::memory_order_relaxed);

        if (! std::isfinite (value))
            return 0;

        return (int) juce::jlimit (0.0f, (float) (numChoices - 1), value);
    }

    float amountFrom (const std::atomic<float>* raw) noexcept
    {
        if (raw == nullptr)
            return 0.0f;

        const auto value = raw->load (std::memory_order_relaxed);
        return std::isfinite (value) ? juce::jlimit (0.0f, 1.0f, value) : 0.0f;
    }
}

//==============================================================================
VeskAudioProcessor::VeskAudioProcessor()
    : AudioProcessor (BusesProperties()
                          .withInput ("Input", juce::AudioChannelSet::stereo(), true)
                          .withOutput ("Output", juce::AudioChannelSet::stereo(), true)),
      parameters (*this, nullptr, "PARAMETERS", createParameterLayout())
{
    rawAmount = parameters.getRawParameterValue (ParameterIds::amount);
    rawMode   = parameters.getRawParameterValue (ParameterIds::mode);
    rawPreset = parameters.getRawParameterValue (ParameterIds::preset);
    rawField  = parameters.getRawParameterValue (ParameterIds::field);
    rawRange  = parameters.getRawParameterValue (ParameterIds::range);

    for (const auto* id : { ParameterIds::mode, ParameterIds::preset, ParameterIds::field, ParameterIds::range })
        parameters.addParameterListener (id, &choiceChangeCounter);
}

VeskAudioProcessor::~VeskAudioProcessor()
{
    for (const auto* id : { ParameterIds::mode, ParameterIds::preset, ParameterIds::field, ParameterIds::range })
        parameters.removeParameterListener (id, &choiceChangeCounter);
}

//==============================================================================
const juce::String VeskAudioProcessor::getName() const       { return "Vesk1"; }

void VeskAudioProcessor::prepareToPlay (double sampleRate, int samplesPerBlock)
{
    engine.prepare (sampleRate, samplesPerBlock, juce::jmax (getTotalNumInputChannels(), getTotalNumOutputChannels()));

    // The engine has only heard the amount of the last block before this preparation; the host
    // delivers the current one with the next block. Leave the reset to that block, so that the
    // restart takes its own amount and choices (see processBlock).
    resetRequested = true;
}

void VeskAudioProcessor::releaseResources()                  { resetRequested = true; }
void VeskAudioProcessor::reset()                             { resetRequested = true; }

void VeskAudioProcessor::routeInputs (juce::AudioBuffer<float>& buffer) const noexcept
{
    const auto numInputs = getTotalNumInputChannels();
    const auto numOutputs = getTotalNumOutputChannels();
    const auto numSamples = buffer.getNumSamples();

    // Outputs without an input never carry stale data.
    for (auto ch = numInputs; ch < numOutputs && ch < buffer.getNumChannels(); ++ch)
        buffer.clear (ch, 0, numSamples);

    // Mono in, stereo out: the stereo chain runs on the doubled mono signal.
    if (numInputs == 1 && numOutputs == 2 && buffer.getNumChannels() > 1 && numSamples > 0 && ! buffer.hasBeenCleared())
        buffer.copyFrom (1, 0, buffer, 0, 0, numSamples);
}

void VeskAudioProcessor::processBlock (juce::AudioBuffer<float>& buffer, juce::MidiBuffer&)
{
    const juce::ScopedNoDenormals noDenormals;

    const auto amount = amountFrom (rawAmount);
    const auto modeIndex = indexFrom (rawMode, 2);
    const auto presetIndex = indexFrom (rawPreset, 8);
    const auto fieldIndex = indexFrom (rawField, 3);
    const auto rangeIndex = indexFrom (rawRange, 4);

    if (resetRequested.exchange (false))
    {
        // The reset starts from this block's amount, not the one the engine last heard: after a
        // transport jump or a state load the fresh filters and delay must not play at the old
        // amount.
        engine.setParameters (amount, modeIndex, presetIndex, fieldIndex, rangeIndex);
        engine.reset();
    }

    routeInputs (buffer);

    if (amount <= BuildUpEngine::restAmount && engine.isAtRest())
        return;

    engine.setParameters (amount, modeIndex, presetIndex, fieldIndex, rangeIndex);
    engine.process (buffer);
}

void VeskAudioProcessor::processBlockBypassed (juce::AudioBuffer<float>& buffer, juce::MidiBuffer&)
{
    // Bypassed output is the input routed as at rest (JUCE's default would leave the right
    // channel of a mono-to-stereo layout silent).
    routeInputs (buffer);

    // What the engine held before the bypass (its delay lines, filters and levels) belongs to
    // audio long gone: the first processed block after it starts from a fresh engine, with its
    // own amount and choices, as after a host's reset.
    resetRequested = true;
}

//==============================================================================
double VeskAudioProcessor::getTailLengthSeconds() const      { return 1.4; }
bool VeskAudioProcessor::acceptsMidi() const                 { return false; }
bool VeskAudioProcessor::producesMidi() const                { return false; }
bool VeskAudioProcessor::supportsMPE() const                 { return false; }
bool VeskAudioProcessor::isMidiEffect() const                { return false; }

// createEditor is defined in CreateEditor.cpp, so that these sources never see the editor.

bool VeskAudioProcessor::hasEditor() const                   { return true; }

// One program, named after the product: hosts and validators expect every program to have a name.
int VeskAudioProcessor::getNumPrograms()                     { return 1; }
int VeskAudioProcessor::getCurrentProgram()                  { return 0; }
void VeskAudioProcessor::setCurrentProgram (int)             {}
const juce::String VeskAudioProcessor::getProgramName (int)  { return "Vesk1"; }
void VeskAudioProcessor::changeProgramName (int, const juce::String&) {}

//==============================================================================
void VeskAudioProcessor::getStateInformation (juce::MemoryBlock& destData)
{
    SavedState::write (parameters.copyState(), destData);
}

void VeskAudioProcessor::setStateInformation (const void* data, int sizeInBytes)
{
    auto state = SavedState::read (data, sizeInBytes, parameters.state.getType());

    if (! state.isValid())
        return;

    SavedState::repair (state, parameters);
    parameters.replaceState (state);

    resetRequested = true;
    ++stateRestoreCount;
    updateHostDisplay (ChangeDetails().withNonParameterStateChanged (true));
}

//==============================================================================
bool VeskAudioProcessor::isBusesLayoutSupported (const BusesLayout& layouts) const
{
    const auto in = layouts.getMainInputChannelSet();
    const auto out = layouts.getMainOutputChannelSet();

    if (out != juce::AudioChannelSet::mono() && out != juce::AudioChannelSet::stereo())
        return false;

    if (in == out)
        return true;

    return in == juce::AudioChannelSet::mono() && out == juce::AudioChannelSet::stereo();
}

//==============================================================================
int VeskAudioProcessor::getModeIndex() const noexcept        { return indexFrom (rawMode, 2); }
int VeskAudioProcessor::getPresetIndex() const noexcept      { return indexFrom (rawPreset, 8); }
int VeskAudioProcessor::getFieldIndex() const noexcept       { return indexFrom (rawField, 3); }
int VeskAudioProcessor::getRangeIndex() const noexcept       { return indexFrom (rawRange, 4); }
float VeskAudioProcessor::getAmount() const noexcept         { return amountFrom (rawAmount); }

//==============================================================================
juce::AudioProcessor* JUCE_CALLTYPE createPluginFilter()
{
    return new VeskAudioProcessor();
}
