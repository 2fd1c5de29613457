/*
 * Finds, creates and drives the built VST3 plug-in through JUCE's VST3 hosting for the tests.
 * create scans the bundle and instantiates the first description found, failing the running test
 * instead of throwing when either step yields nothing. findParameter matches names exactly, and
 * setByName wraps one value in a begin and end gesture. componentStateOf and loadComponentState
 * unwrap and wrap the component's bytes in the host's XML container, so a test can alter those
 * bytes between the two calls.
 */
#include "HostedPlugin.h"

#include <gtest/gtest.h>

namespace HostedPlugin
{
juce::File getBundle()
{
    return juce::File (VESK_PLUGIN_BUNDLE);
}

juce::OwnedArray<juce::PluginDescription> scan()
{
    juce::VST3PluginFormat format;
    juce::OwnedArray<juce::PluginDescription> types;
    format.findAllTypesForFile (types, getBundle().getFullPathName());
    return types;
}

std::unique_ptr<juce::AudioPluginInstance> create (double sampleRate, int blockSize)
{
    const auto types = scan();

    if (types.isEmpty())
    {
        ADD_FAILURE() << "no plug-in found in " << getBundle().getFullPathName();
        return {};
    }

    juce::VST3PluginFormat format;
    juce::String error;
    // Only the first description found is instantiated.
    auto instance = format.createInstanceFromDescription (*types[0], sampleRate, blockSize, error);

    if (instance == nullptr)
        ADD_FAILURE() << "cannot instantiate: " << error;

    return instance;
}

juce::AudioProcessorParameter* findParameter (juce::AudioPluginInstance& instance, const juce::String& name)
{
    // Names are compared as cut to 100 characters, so a longer name passed in never matches.
    for (auto* p : instance.getParameters())
        if (p->getName (100) == name)
            return p;

    return nullptr;
}

void setByName (juce::AudioPluginInstance& instance, const juce::String& name, float normalised)
{
    auto* param = findParameter (instance, name);
    ASSERT_NE (param, nullptr) << name;
    param->beginChangeGesture();
    param->setValueNotifyingHost (normalised);
    param->endChangeGesture();
}

juce::MemoryBlock componentStateOf (juce::AudioPluginInstance& instance)
{
    juce::MemoryBlock hostState;
    instance.getStateInformation (hostState);

    juce::MemoryBlock component;

    // A host block that does not parse, or has no IComponent child, gives an empty block rather
    // than a failure.
    if (auto xml = juce::AudioProcessor::getXmlFromBinary (hostState.getData(), (int) hostState.getSize()))
        if (auto* element = xml->getChildByName ("IComponent"))
            component.fromBase64Encoding (element->getAllSubText());

    return component;
}

void loadComponentState (juce::AudioPluginInstance& instance, const juce::MemoryBlock& componentState)
{
    // The same container JUCE's VST3 host writes: the component's bytes, base64 encoded.
    juce::XmlElement state ("VST3PluginState");
    state.createNewChildElement ("IComponent")->addTextElement (componentState.toBase64Encoding());

    juce::MemoryBlock hostState;
    juce::AudioProcessor::copyXmlToBinary (state, hostState);
    instance.setStateInformation (hostState.getData(), (int) hostState.getSize());
}
}
