#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

/** The built Vesk1.vst3, loaded through JUCE's VST3 hosting. */
namespace HostedPlugin
{
    juce::File getBundle();

    /** The descriptions the VST3 format finds in the bundle. */
    juce::OwnedArray<juce::PluginDescription> scan();

    /** A new instance of the bundle's effect; fails the running test if it cannot be made. */
    std::unique_ptr<juce::AudioPluginInstance> create (double sampleRate = 48000.0, int blockSize = 512);

    /** The hosted parameter whose name is `name`, or nullptr. */
    juce::AudioProcessorParameter* findParameter (juce::AudioPluginInstance&, const juce::String& name);

    /** Sets the named parameter as a host's automation would, inside a change gesture; fails the
        running test when there is no such parameter.
    */
    void setByName (juce::AudioPluginInstance&, const juce::String& name, float normalised);

    /** The plug-in component's own state bytes inside a host state block, and the reverse:
        a host state block that hands `componentState` to the component (and its controller).
    */
    juce::MemoryBlock componentStateOf (juce::AudioPluginInstance&);
    void loadComponentState (juce::AudioPluginInstance&, const juce::MemoryBlock& componentState);
}
