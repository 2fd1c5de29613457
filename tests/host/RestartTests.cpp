#include "HostedPlugin.h"

#include "support/PrepareAsHost.h"
#include "support/TestSignals.h"

#include <gtest/gtest.h>

namespace
{
    /** A 440 Hz sine at 0.5 on both channels, continuing from `startSample`. */
    void fillSine (juce::AudioBuffer<float>& buffer, double sampleRate, int64_t startSample)
    {
        for (int ch = 0; ch < buffer.getNumChannels(); ++ch)
            for (int i = 0; i < buffer.getNumSamples(); ++i)
                buffer.setSample (ch, i, (float) (0.5 * std::sin (2.0 * juce::MathConstants<double>::pi * 440.0
                                                                  * (double) (startSample + i) / sampleRate)));
    }

    void playFullyWet (juce::AudioPluginInstance& instance)
    {
        HostedPlugin::setByName (instance, "Amount", 1.0f);
        juce::AudioBuffer<float> buffer (2, 512);
        juce::MidiBuffer midi;

        for (int block = 0; block < 100; ++block)
        {
            fillSine (buffer, 48000.0, block * 512);
            instance.processBlock (buffer, midi);
        }
    }

    /** The blocks after a restart: each must be its input, bit for bit. The first one shows a
        wet burst, the later ones an activity tail that would follow it.
    */
    ::testing::AssertionResult restartsUntouched (juce::AudioPluginInstance& instance, double sampleRate)
    {
        juce::AudioBuffer<float> buffer (2, 512);
        juce::MidiBuffer midi;

        for (int block = 0; block < 20; ++block)
        {
            fillSine (buffer, sampleRate, 1000000 + block * 512);
            const juce::AudioBuffer<float> input (buffer);
            instance.processBlock (buffer, midi);

            if (! TestSignals::bitIdentical (buffer, input))
                return ::testing::AssertionFailure() << "block " << block << " after the restart differs from its input";
        }

        return ::testing::AssertionSuccess();
    }
}

/** A hosted instance prepared at 48 kHz that has played fully wet for a while. */
class Vst3HostRestart : public ::testing::Test
{
protected:
    void SetUp() override
    {
        instance = HostedPlugin::create();
        ASSERT_NE (instance, nullptr);
        ASSERT_TRUE (prepareAsHost (*instance, 2, 2, 48000.0, 512));
        playFullyWet (*instance);
    }

    void TearDown() override
    {
        if (instance != nullptr)
            instance->releaseResources();
    }

    std::unique_ptr<juce::AudioPluginInstance> instance;
};

TEST_F (Vst3HostRestart, AHostResetAtAmountZeroPlaysTheInput)
{
    // The new amount reaches the plug-in only with the next block, after the reactivation.
    HostedPlugin::setByName (*instance, "Amount", 0.0f);
    instance->reset();

    EXPECT_TRUE (restartsUntouched (*instance, 48000.0));
}

TEST_F (Vst3HostRestart, AStateLoadToAmountZeroThenReactivationPlaysTheInput)
{
    juce::MemoryBlock atZero;
    {
        auto fresh = HostedPlugin::create();
        ASSERT_NE (fresh, nullptr);
        fresh->getStateInformation (atZero);
    }

    instance->setStateInformation (atZero.getData(), (int) atZero.getSize());
    ASSERT_EQ (HostedPlugin::findParameter (*instance, "Amount")->getValue(), 0.0f);
    instance->reset();

    EXPECT_TRUE (restartsUntouched (*instance, 48000.0));
}

TEST_F (Vst3HostRestart, ANewSampleRateAtAmountZeroPlaysTheInput)
{
    HostedPlugin::setByName (*instance, "Amount", 0.0f);
    instance->releaseResources();
    ASSERT_TRUE (prepareAsHost (*instance, 2, 2, 44100.0, 512));

    EXPECT_TRUE (restartsUntouched (*instance, 44100.0));
}
