#pragma once

#include "engine/BuildUpEngine.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <atomic>

/** The plug-in as the host sees it: buses, the five parameters, the audio callback around the
    engine, reset requests, and the saved state.
*/
class VeskAudioProcessor final : public juce::AudioProcessor
{
public:
    VeskAudioProcessor();
    ~VeskAudioProcessor() override;

    //==============================================================================
    const juce::String getName() const override;

    void prepareToPlay (double sampleRate, int samplesPerBlock) override;
    void releaseResources() override;

    void processBlock (juce::AudioBuffer<float>&, juce::MidiBuffer&) override;
    void processBlockBypassed (juce::AudioBuffer<float>&, juce::MidiBuffer&) override;
    using juce::AudioProcessor::processBlock;
    using juce::AudioProcessor::processBlockBypassed;

    double getTailLengthSeconds() const override;
    bool acceptsMidi() const override;
    bool producesMidi() const override;
    bool supportsMPE() const override;
    bool isMidiEffect() const override;

    void reset() override;

    juce::AudioProcessorEditor* createEditor() override;
    bool hasEditor() const override;

    int getNumPrograms() override;
    int getCurrentProgram() override;
    void setCurrentProgram (int index) override;
    const juce::String getProgramName (int index) override;
    void changeProgramName (int index, const juce::String& newName) override;

    void getStateInformation (juce::MemoryBlock& destData) override;
    void setStateInformation (const void* data, int sizeInBytes) override;

    bool isBusesLayoutSupported (const BusesLayout& layouts) const override;

    //==============================================================================
    /** Current choices and amount, sanitised; callable from any thread. */
    int getModeIndex() const noexcept;
    int getPresetIndex() const noexcept;
    int getFieldIndex() const noexcept;
    int getRangeIndex() const noexcept;
    float getAmount() const noexcept;

    /** Moves on by one with every accepted state load. */
    uint64_t getStateRestoreCount() const noexcept      { return stateRestoreCount.load(); }

    /** Moves on with every change of "mode", "preset", "field" or "range", from whatever thread
        made it; "amount" does not move it. An open editor polls it to follow the choices, since
        a change may arrive on the audio thread, where nothing may wait or post a message.
    */
    uint64_t getChoiceChangeCount() const noexcept      { return choiceChangeCounter.count.load(); }

    /** True while a reset waits for the next audio block. */
    bool isResetPending() const noexcept                { return resetRequested.load(); }

    const BuildUpEngine& getEngine() const noexcept     { return engine; }

    juce::AudioProcessorValueTreeState parameters;

private:
    /** Registered for the four choices for the processor's whole life, so that no editor ever
        adds or removes a listener while the audio thread may be calling it. Only counts.
    */
    struct ChoiceChangeCounter final : public juce::AudioProcessorValueTreeState::Listener
    {
        void parameterChanged (const juce::String&, float) override    { count.fetch_add (1); }

        std::atomic<uint64_t> count { 0 };
    };

    void routeInputs (juce::AudioBuffer<float>& buffer) const noexcept;

    BuildUpEngine engine;

    std::atomic<float>* rawAmount = nullptr;
    std::atomic<float>* rawMode = nullptr;
    std::atomic<float>* rawPreset = nullptr;
    std::atomic<float>* rawField = nullptr;
    std::atomic<float>* rawRange = nullptr;

    std::atomic<bool> resetRequested { false };
    std::atomic<uint64_t> stateRestoreCount { 0 };

    ChoiceChangeCounter choiceChangeCounter;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (VeskAudioProcessor)
};
