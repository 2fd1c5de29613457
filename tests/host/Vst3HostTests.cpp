/*
 * Loads the built VST3 bundle through HostedPlugin and checks it from a host's side: the scanned
 * description and the class IDs in moduleinfo, the parameters and their texts, the accepted bus
 * layouts, audio at rest and at full amount, the wrapper's bypass, and a saved-state round trip.
 * Each test creates its own instances through HostedPlugin::create. The audio tests call
 * prepareAsHost before processBlock and releaseResources at the end. The index-based loops rely on
 * the plug-in's five parameters coming first, in the order Amount, Mode, Preset, Field, Range.
 */
#include "HostedPlugin.h"

#include "support/PrepareAsHost.h"
#include "support/TestSignals.h"

#include <gtest/gtest.h>

namespace
{
    // Every full-amount block must peak at or below this limit, taken from TestSignals.
    constexpr float ceiling = TestSignals::limiterCeiling;
}

TEST (Vst3Host, TheModuleDescribesOneEffect)
{
    // ASSERT rather than EXPECT, because types[0] is read next and an empty list has no first
    // element.
    const auto types = HostedPlugin::scan();
    ASSERT_FALSE (types.isEmpty());

    // JUCE's factory also lists a compatibility class; the host finds the one effect.
    const auto& d = *types[0];
    EXPECT_EQ (d.name, juce::String ("Vesk1"));
    EXPECT_EQ (d.manufacturerName, juce::String ("Qirena"));
    EXPECT_EQ (d.version, juce::String ("1.0.60"));
    EXPECT_EQ (d.pluginFormatName, juce::String ("VST3"));
    // Only the Fx part is required, so other subcategories in the same string do not fail the
    // check.
    EXPECT_TRUE (d.category.contains ("Fx")) << d.category;
    EXPECT_FALSE (d.isInstrument);

    // The component's class ID, as the VST3 SDK lays it out: 0xABCDEF01 0x9182FAEB "Manu" "Vsk1".
    const auto moduleInfo = HostedPlugin::getBundle().getChildFile ("Contents/Resources/moduleinfo.json").loadFileAsString();
    // moduleinfo is read as plain text and searched for substrings, not parsed; streaming the
    // whole file makes a failure show what was listed.
    EXPECT_TRUE (moduleInfo.contains ("ABCDEF019182FAEB4D616E7556736B31")) << moduleInfo;
    EXPECT_TRUE (moduleInfo.contains ("ABCDEF011234ABCD4D616E7556736B31"));
    // This is a substring match, so the exact quoting and the space after the colon must match the
    // file.
    EXPECT_TRUE (moduleInfo.contains ("\"Vendor\": \"Qirena\""));
}

TEST (Vst3Host, TheHostSeesTheFiveParameters)
{
    auto instance = HostedPlugin::create();
    ASSERT_NE (instance, nullptr);

    // Each choice probe is index/(count-1): Preset's 6/7 is index 6 of eight choices and Range's
    // 2/3 is index 2 of four.
    const struct { const char* name; int steps; bool automatable; const char* defaultText; float probe; const char* probeText; } expected[] = {
        { "Amount", juce::AudioProcessor::getDefaultNumParameterSteps(), true, "0%", 0.5f, "50%" },
        { "Mode",   2, false, "Hard",      1.0f,        "Soft" },
        { "Preset", 8, false, "Signature", 6.0f / 7.0f, "Sub Rise" },
        { "Field",  3, false, "Full",      0.5f,        "Mono" },
        { "Range",  4, false, "Full",      2.0f / 3.0f, "Mid" },
    };

    const auto& params = instance->getParameters();
    ASSERT_GE (params.size(), 5);   // the wrapper adds its own bypass parameter

    for (int i = 0; i < 5; ++i)
    {
        const auto& e = expected[i];
        auto* p = params[i];
        SCOPED_TRACE (e.name);
        EXPECT_EQ (p->getName (100), juce::String (e.name));
        EXPECT_EQ (p->getNumSteps(), e.steps);
        EXPECT_EQ (p->isAutomatable(), e.automatable);
        // Every default is 0 normalised, so a fresh instance shows the first choice of each list,
        // and 0% for Amount.
        EXPECT_EQ (p->getDefaultValue(), 0.0f);
        EXPECT_EQ (p->getValue(), 0.0f);
        EXPECT_EQ (p->getCurrentValueAsText(), juce::String (e.defaultText));
        // getText takes a normalised value, so Amount's probe of 0.5 must come back as "50%".
        EXPECT_EQ (p->getText (e.probe, 100), juce::String (e.probeText));
    }

    // Text typed into the host goes back through the plug-in.
    auto* amount = params[0];
    // Both the percentage and the plain fraction must land on a quarter within float tolerance
    // after crossing the wrapper.
    EXPECT_NEAR (amount->getValueForText ("25%"), 0.25f, 1.0e-6f);
    EXPECT_NEAR (amount->getValueForText ("0.25"), 0.25f, 1.0e-6f);
    EXPECT_EQ (amount->getLabel(), juce::String ("%"));
}

TEST (Vst3Host, BusLayouts)
{
    auto instance = HostedPlugin::create();
    ASSERT_NE (instance, nullptr);
    using Set = juce::AudioChannelSet;

    // Stereo in and out by default, no MIDI, no latency, a 1.4 s tail.
    EXPECT_EQ (instance->getTotalNumInputChannels(), 2);
    EXPECT_EQ (instance->getTotalNumOutputChannels(), 2);
    EXPECT_FALSE (instance->acceptsMidi());
    EXPECT_FALSE (instance->producesMidi());
    EXPECT_EQ (instance->getLatencySamples(), 0);
    EXPECT_NEAR (instance->getTailLengthSeconds(), 1.4, 1.0e-9);

    // Each row is one input bus and one output bus: mono into stereo is accepted, stereo into mono
    // is refused, and so is anything over two channels.
    const struct { Set in, out; bool accepted; } cases[] = {
        { Set::stereo(), Set::stereo(), true },
        { Set::mono(), Set::mono(), true },
        { Set::mono(), Set::stereo(), true },
        { Set::stereo(), Set::mono(), false },
        { Set::create5point1(), Set::create5point1(), false },
    };

    for (const auto& c : cases)
    {
        juce::AudioProcessor::BusesLayout layout;
        layout.inputBuses.add (c.in);
        layout.outputBuses.add (c.out);
        // The message names both channel sets, so a failing row can be identified.
        EXPECT_EQ (instance->checkBusesLayoutSupported (layout), c.accepted)
            << c.in.getDescription() << " -> " << c.out.getDescription();
    }
}

TEST (Vst3Host, AudioAtRestIsBitExactAndAtFullAmountUnderTheCeiling)
{
    auto instance = HostedPlugin::create();
    ASSERT_NE (instance, nullptr);
    // Two inputs, two outputs, 48 kHz, 512-sample blocks; the test stops here if preparation
    // fails, before any block is processed.
    ASSERT_TRUE (prepareAsHost (*instance, 2, 2, 48000.0, 512));

    juce::AudioBuffer<float> buffer (2, 512);
    juce::MidiBuffer midi;

    // With Amount at its default of 0 the effect is at rest, so eight blocks of music must come
    // back bit for bit.
    for (int block = 0; block < 8; ++block)
    {
        // The start position of block * 512 makes consecutive blocks one continuous signal rather
        // than eight restarts.
        TestSignals::fillMusic (buffer, 48000.0, 2.0f, block * 512);
        // The copy is taken before processing because processBlock overwrites buffer in place.
        const juce::AudioBuffer<float> input (buffer);
        instance->processBlock (buffer, midi);
        ASSERT_TRUE (TestSignals::bitIdentical (buffer, input)) << block;
    }

    HostedPlugin::setByName (*instance, "Amount", 1.0f);
    auto changed = false;

    // 200 × 512 samples at 48 kHz is about 2.1 s of input at level 2.0.
    for (int block = 0; block < 200; ++block)
    {
        TestSignals::fillMusic (buffer, 48000.0, 2.0f, block * 512);
        const juce::AudioBuffer<float> input (buffer);
        instance->processBlock (buffer, midi);
        ASSERT_TRUE (TestSignals::allFinite (buffer));
        // Each block is checked, not only the last, so an overshoot while the amount rises also
        // fails.
        ASSERT_LE (TestSignals::peakOf (buffer), ceiling) << block;
        // One differing block is enough; without this the loop would pass even if the effect never
        // engaged.
        changed = changed || ! TestSignals::bitIdentical (buffer, input);
    }

    EXPECT_TRUE (changed);
    instance->releaseResources();
}

TEST (Vst3Host, BypassedMonoToStereoCarriesTheInputOnBothChannels)
{
    auto instance = HostedPlugin::create();
    ASSERT_NE (instance, nullptr);

    // One input channel and two output channels: the mono-to-stereo layout accepted in BusLayouts.
    ASSERT_TRUE (prepareAsHost (*instance, 1, 2, 48000.0, 512));

    HostedPlugin::setByName (*instance, "Amount", 1.0f);
    // Amount at 1 means a passing result comes from the bypass, not from the effect being at rest.
    HostedPlugin::setByName (*instance, "Bypass", 1.0f);

    juce::AudioBuffer<float> buffer (2, 512);
    juce::MidiBuffer midi;

    for (int block = 0; block < 4; ++block)
    {
        // Clearing first leaves channel 1 at zero, so any copy of the input found there was
        // written by the plug-in.
        buffer.clear();
        // mono aliases channel 0 of buffer, so filling it writes the input directly into the block
        // the plug-in processes.
        juce::AudioBuffer<float> mono (buffer.getArrayOfWritePointers(), 1, 512);
        TestSignals::fillMusic (mono, 48000.0, 0.5f, block * 512);
        const juce::AudioBuffer<float> input (mono);

        instance->processBlock (buffer, midi);

        // memcmp compares raw bytes, so both output channels must equal the mono input exactly,
        // without even a rounding difference.
        for (int ch = 0; ch < 2; ++ch)
            ASSERT_EQ (std::memcmp (buffer.getReadPointer (ch), input.getReadPointer (0), 512 * sizeof (float)), 0) << ch;
    }

    instance->releaseResources();
}

// Hosts' bypass buttons drive the wrapper's bypass parameter. Un-bypassing must not play what
// the effect held from before: loud and wet, then three seconds bypassed on silence, then
// silence again stays below -60 dBFS; and with the amount at 0 by then, material passes bit for
// bit from the first block after the bypass.
TEST (Vst3Host, UnbypassingPlaysNothingHeldFromBeforeTheBypass)
{
    constexpr int block = 480;              // 10 ms
    constexpr float minus60dB = 0.001f;

    // Presets are chosen by display text through getValueForText, so these names must match the
    // plug-in's choice list.
    for (const auto* preset : { "Signature", "Clean", "Wide", "Tension" })
    {
        for (const auto amountAfter : { 0.8f, 0.0f })
        {
            SCOPED_TRACE (testing::Message() << preset << ", amount after " << amountAfter);
            auto instance = HostedPlugin::create (48000.0, block);
            ASSERT_NE (instance, nullptr);
            ASSERT_TRUE (prepareAsHost (*instance, 2, 2, 48000.0, block));

            auto* presetParameter = HostedPlugin::findParameter (*instance, "Preset");
            ASSERT_NE (presetParameter, nullptr);
            presetParameter->setValueNotifyingHost (presetParameter->getValueForText (preset));
            HostedPlugin::setByName (*instance, "Amount", 0.8f);

            juce::AudioBuffer<float> buffer (2, block);
            juce::MidiBuffer midi;
            // position is shared by every phase, so the music stays continuous from the wet phase
            // through the bypass and after it.
            int64_t position = 0;

            // play clears the buffer, fills it at the given level from position, advances position
            // by one block and processes in place, leaving the output in buffer.
            const auto play = [&] (float level)
            {
                buffer.clear();
                TestSignals::fillMusic (buffer, 48000.0, level, position);
                position += block;
                instance->processBlock (buffer, midi);
            };

            // 100 blocks of 480 samples is one second of full-level input at an amount of 0.8.
            for (int i = 0; i < 100; ++i)
                play (1.0f);

            // Without evidence of loud output here, the silence checks after the bypass would pass
            // trivially.
            ASSERT_GT (TestSignals::peakOf (buffer), 0.1f);

            HostedPlugin::setByName (*instance, "Bypass", 1.0f);

            // 300 blocks of 10 ms each is the three seconds of bypassed silence.
            for (int i = 0; i < 300; ++i)
                play (0.0f);

            // The amount is set before the bypass is lifted, so the first un-bypassed block
            // already sees it.
            HostedPlugin::setByName (*instance, "Amount", amountAfter);
            HostedPlugin::setByName (*instance, "Bypass", 0.0f);

            if (amountAfter > 0.0f)
            {
                float peak = 0.0f;

                // 30 blocks is 300 ms of silence after un-bypassing.
                for (int i = 0; i < 30; ++i)
                {
                    play (0.0f);
                    peak = juce::jmax (peak, TestSignals::peakOf (buffer));
                }

                EXPECT_LE (peak, minus60dB);
            }
            else
            {
                for (int i = 0; i < 10; ++i)
                {
                    juce::AudioBuffer<float> input (2, block);
                    // The expected block is generated at the position play is about to use, before
                    // play advances it.
                    TestSignals::fillMusic (input, 48000.0, 0.5f, position);
                    play (0.5f);
                    // This holds from the first block after the bypass, i = 0, with no settling
                    // time.
                    ASSERT_TRUE (TestSignals::bitIdentical (buffer, input)) << "block " << i;
                }
            }

            instance->releaseResources();
        }
    }
}

TEST (Vst3Host, StateSavedLoadedAndSavedAgainIsByteForByte)
{
    auto first = HostedPlugin::create();
    ASSERT_NE (first, nullptr);
    HostedPlugin::setByName (*first, "Amount", 0.42f);
    HostedPlugin::setByName (*first, "Mode", 1.0f);
    // 5/7 is index 5 of eight choices, which the choice list names Impulse; Range's 1/3 is index 1
    // of four, and Mode and Field at 1 are their last choices.
    HostedPlugin::setByName (*first, "Preset", 5.0f / 7.0f);
    HostedPlugin::setByName (*first, "Field", 1.0f);
    HostedPlugin::setByName (*first, "Range", 1.0f / 3.0f);

    juce::MemoryBlock saved;
    first->getStateInformation (saved);

    auto second = HostedPlugin::create();
    ASSERT_NE (second, nullptr);
    second->setStateInformation (saved.getData(), (int) saved.getSize());

    for (int i = 0; i < 5; ++i)
        EXPECT_EQ (second->getParameters()[i]->getCurrentValueAsText(), first->getParameters()[i]->getCurrentValueAsText()) << i;

    EXPECT_EQ (HostedPlugin::findParameter (*second, "Preset")->getCurrentValueAsText(), juce::String ("Impulse"));

    juce::MemoryBlock again;
    second->getStateInformation (again);
    // Saving the restored instance must reproduce the same bytes, so a load followed by a save
    // neither drops nor reorders anything.
    EXPECT_EQ (again, saved);

    // The component's own block is the processor's saved state with the wrapper's trailer.
    const auto component = HostedPlugin::componentStateOf (*second);
    // More than 8 bytes guarantees there are bytes to read before the first four are checked.
    ASSERT_GT (component.getSize(), 8u);
    // The first four bytes, read little-endian, must equal this value exactly.
    EXPECT_EQ (juce::ByteOrder::littleEndianInt (component.getData()), 0x21324356u);
}
