/*
 * Runs audio processing, state saving and state loading on one prepared processor from three
 * threads at once, counting failures on each. The loader cycles 400 times through eight saved
 * states, then raises stop, which ends the audio and saver loops. The main thread joins all three
 * and expects no bad output, no unreadable or mismatched save, and exactly 400 restores.
 */
#include "ProcessorTestHelpers.h"

#include <gtest/gtest.h>

#include <thread>

using namespace ProcessorTest;

// Saving, loading and audio on three threads at once, as hosts do when they autosave or recall
// a preset during playback. Built with ThreadSanitizer in CI; here it checks the invariants.
TEST (StateConcurrency, SaveLoadAndAudioOnThreeThreads)
{
    VeskAudioProcessor processor;
    prepare (processor, 2, 2, 48000.0, 256);

    std::vector<juce::MemoryBlock> states;

    // One state per preset index 0 to 7, with amount rising from 0 to 1 in sevenths and field
    // cycling 0, 1, 2, so successive loads differ.
    for (int preset = 0; preset < 8; ++preset)
    {
        VeskAudioProcessor source;
        setParameter (source, "preset", (float) preset);
        setParameter (source, "amount", (float) preset / 7.0f);
        setParameter (source, "field", (float) (preset % 3));
        states.emplace_back();
        source.getStateInformation (states.back());
    }

    std::atomic<bool> stop { false };
    std::atomic<int> mismatches { 0 }, unreadable { 0 }, notFinite { 0 };

    std::thread audio ([&]
    {
        juce::AudioBuffer<float> buffer (2, 256);
        juce::MidiBuffer midi;

        for (int64_t block = 0; ! stop; ++block)
        {
            TestSignals::fillMusic (buffer, 48000.0, 0.8f, block * 256);
            processor.processBlock (buffer, midi);

            // Output must stay finite and no louder than the limiter ceiling while loads land
            // alongside processing.
            if (! TestSignals::allFinite (buffer) || TestSignals::peakOf (buffer) > ceiling)
                ++notFinite;
        }
    });

    std::thread saver ([&]
    {
        while (! stop)
        {
            juce::MemoryBlock block;
            processor.getStateInformation (block);
            const auto xml = juce::AudioProcessor::getXmlFromBinary (block.getData(), (int) block.getSize());

            if (xml == nullptr)
            {
                ++unreadable;
                continue;
            }

            // The name always matches the index saved beside it.
            const auto* presetChild = xml->getChildByAttribute ("id", "preset");
            // -1 marks a save with no preset child.
            const auto index = presetChild != nullptr ? presetChild->getIntAttribute ("value") : -1;

            // A save taken during a load must never pair one state's preset name with another
            // state's index.
            if (xml->getStringAttribute ("presetId") != getPresetDefinition (index).name)
                ++mismatches;
        }
    });

    std::thread loader ([&]
    {
        for (int i = 0; i < 400; ++i)
        {
            const auto& block = states[(size_t) (i % 8)];
            processor.setStateInformation (block.getData(), (int) block.getSize());
        }

        // Raised only after the last load, so audio and saving keep running through all 400 loads.
        stop = true;
    });

    loader.join();
    saver.join();
    audio.join();

    EXPECT_EQ (mismatches.load(), 0);
    EXPECT_EQ (unreadable.load(), 0);
    EXPECT_EQ (notFinite.load(), 0);
    // Each of the 400 loads is a valid block and counts as a restore.
    EXPECT_EQ (processor.getStateRestoreCount(), 400u);
}
