#include "ProcessorTestHelpers.h"
#include "support/AllocationCounter.h"

#include <gtest/gtest.h>

using namespace ProcessorTest;

TEST (ProcessorBuses, AcceptsMonoAndStereoAndMonoToStereoOnly)
{
    using Set = juce::AudioChannelSet;
    VeskAudioProcessor processor;

    const struct { Set in, out; bool accepted; } cases[] = {
        { Set::mono(), Set::mono(), true },
        { Set::stereo(), Set::stereo(), true },
        { Set::mono(), Set::stereo(), true },
        { Set::stereo(), Set::mono(), false },
        { Set::disabled(), Set::stereo(), false },
        { Set::disabled(), Set::mono(), false },
        { Set::stereo(), Set::disabled(), false },
        { Set::createLCR(), Set::createLCR(), false },
        { Set::quadraphonic(), Set::stereo(), false },
        { Set::mono(), Set::createLCR(), false },
    };

    for (const auto& c : cases)
    {
        juce::AudioProcessor::BusesLayout layout;
        layout.inputBuses.add (c.in);
        layout.outputBuses.add (c.out);
        EXPECT_EQ (processor.checkBusesLayoutSupported (layout), c.accepted)
            << c.in.getDescription() << " -> " << c.out.getDescription();
    }
}

TEST (ProcessorIdentity, ReportsWhatTheHostNeeds)
{
    VeskAudioProcessor processor;
    EXPECT_EQ (processor.getName(), juce::String ("Vesk1"));
    EXPECT_EQ (processor.getTailLengthSeconds(), 1.4);
    EXPECT_EQ (processor.getLatencySamples(), 0);
    EXPECT_FALSE (processor.acceptsMidi());
    EXPECT_FALSE (processor.producesMidi());
    EXPECT_FALSE (processor.isMidiEffect());
    EXPECT_EQ (processor.getNumPrograms(), 1);
    EXPECT_EQ (processor.getCurrentProgram(), 0);
    EXPECT_TRUE (processor.getProgramName (0).isNotEmpty());
    EXPECT_EQ (processor.getBypassParameter(), nullptr);
    EXPECT_TRUE (processor.hasEditor());
    EXPECT_EQ (processor.getBusCount (true), 1);
    EXPECT_EQ (processor.getBus (true, 0)->getName(), juce::String ("Input"));
    EXPECT_EQ (processor.getBus (false, 0)->getName(), juce::String ("Output"));
    EXPECT_EQ (processor.getMainBusNumInputChannels(), 2);
}

TEST (ProcessorAudio, AtRestThePassThroughIsBitExact)
{
    for (auto [ins, outs] : { std::pair { 1, 1 }, { 2, 2 }, { 1, 2 } })
    {
        SCOPED_TRACE (testing::Message() << ins << " -> " << outs);
        VeskAudioProcessor processor;
        prepare (processor, ins, outs);

        for (int block = 0; block < 4; ++block)
        {
            juce::AudioBuffer<float> buffer (outs, 512);
            buffer.clear();
            juce::AudioBuffer<float> in (buffer.getArrayOfWritePointers(), ins, 512);
            TestSignals::fillMusic (in, 48000.0, 3.0f, block * 512);
            buffer.setSample (0, 17, std::numeric_limits<float>::quiet_NaN());

            juce::AudioBuffer<float> expected (outs, 512);
            for (int ch = 0; ch < outs; ++ch)
                expected.copyFrom (ch, 0, buffer, 0, 0, 512);   // mono in: channel 0 doubled

            if (ins == outs)
                expected.makeCopyOf (buffer);

            juce::MidiBuffer midi;
            processor.processBlock (buffer, midi);
            ASSERT_TRUE (TestSignals::bitIdentical (buffer, expected));
        }
    }
}

TEST (ProcessorAudio, MonoToStereoProcessesTheDoubledMonoSignal)
{
    VeskAudioProcessor processor;
    prepare (processor, 1, 2);
    setParameter (processor, "amount", 1.0f);

    // A centred signal through a centred chain: both outputs carry the effect, differing only
    // by the two noise generators.
    for (int block = 0; block < 40; ++block)
    {
        const auto out = processMusic (processor, 512, block * 512);
        ASSERT_LE (TestSignals::peakOf (out), ceiling);
        ASSERT_TRUE (TestSignals::allFinite (out));

        if (block == 39)
        {
            auto difference = 0.0, energy = 0.0;

            for (int i = 0; i < 512; ++i)
            {
                difference += std::abs (out.getSample (0, i) - out.getSample (1, i));
                energy += std::abs (out.getSample (1, i));
            }

            EXPECT_GT (energy, 10.0);
            EXPECT_GT (difference, 0.0);
        }
    }
}

TEST (ProcessorAudio, RaisingTheAmountFadesTheEngineIn)
{
    VeskAudioProcessor processor;
    prepare (processor, 2, 2);
    processMusic (processor, 512, 0);
    EXPECT_TRUE (processor.getEngine().isAtRest());

    setParameter (processor, "amount", 0.5f);
    processMusic (processor, 512, 512);
    const auto& engine = processor.getEngine();
    EXPECT_EQ (engine.getTargetAmount(), 0.5f);
    EXPECT_GT (engine.getSmoothedAmount(), 0.2f);   // 10 ms rise over ~10.7 ms
    EXPECT_LT (engine.getSmoothedAmount(), 0.5f);
}

// The amount dropping to 0 while the effect is wet fades the effect out: its tail plays on
// (cutting it would click) until the engine is at rest, and from then on the input passes bit
// for bit.
TEST (ProcessorAudio, AfterTheAmountDropsToZeroTheTailPlaysOutThenTheInputPassesUntouched)
{
    VeskAudioProcessor processor;
    runFullyWet (processor);
    setParameter (processor, "amount", 0.0f);

    int blocksUntilRest = -1;

    // The space stage's gate falls with a 1.2 s time constant: rest comes some 17 s later.
    for (int block = 0; block < 2000; ++block)   // a little over 21 s
    {
        const auto wasAtRest = processor.getEngine().isAtRest();

        juce::AudioBuffer<float> input (2, 512);
        TestSignals::fillMusic (input, 48000.0, 0.5f, 100000 + block * 512);
        auto output = input;
        juce::MidiBuffer midi;
        processor.processBlock (output, midi);

        if (wasAtRest)
        {
            if (blocksUntilRest < 0)
                blocksUntilRest = block;

            ASSERT_TRUE (TestSignals::bitIdentical (output, input)) << "block " << block;
        }
        else if (block < 10)
        {
            ASSERT_FALSE (TestSignals::bitIdentical (output, input)) << "the tail was cut in block " << block;
        }
    }

    EXPECT_GE (blocksUntilRest, 0) << "the engine never came to rest";
    EXPECT_GT (blocksUntilRest, 10) << "no tail";
}

TEST (ProcessorAudio, ChoiceGettersSanitiseRawValues)
{
    VeskAudioProcessor processor;
    auto& raw = *processor.parameters.getRawParameterValue ("preset");

    const struct { float raw; int index; } cases[] = {
        { 9.7f, 7 }, { -3.0f, 0 }, { std::numeric_limits<float>::quiet_NaN(), 0 },
        { std::numeric_limits<float>::infinity(), 0 }, { 3.99f, 3 }, { 0.5f, 0 },
    };

    for (const auto& c : cases)
    {
        raw = c.raw;
        EXPECT_EQ (processor.getPresetIndex(), c.index) << c.raw;
    }

    auto& amount = *processor.parameters.getRawParameterValue ("amount");

    for (auto [in, out] : { std::pair { 2.0f, 1.0f }, { -1.0f, 0.0f }, { std::numeric_limits<float>::quiet_NaN(), 0.0f }, { 0.3f, 0.3f } })
    {
        amount = in;
        EXPECT_EQ (processor.getAmount(), out) << in;
    }
}

// An open editor follows the choices by watching this counter; it must see every change,
// whatever made it, and nothing of the amount (the knob follows that by itself).
TEST (ProcessorAudio, EveryChoiceChangeMovesTheChoiceCounterAndTheAmountNever)
{
    VeskAudioProcessor processor;
    const auto start = processor.getChoiceChangeCount();

    processor.parameters.getParameter ("amount")->setValueNotifyingHost (0.7f);
    EXPECT_EQ (processor.getChoiceChangeCount(), start);

    for (const auto* id : { "mode", "preset", "field", "range" })
        processor.parameters.getParameter (id)->setValueNotifyingHost (1.0f);

    EXPECT_EQ (processor.getChoiceChangeCount(), start + 4);

    // The same value again is no change.
    processor.parameters.getParameter ("mode")->setValueNotifyingHost (1.0f);
    EXPECT_EQ (processor.getChoiceChangeCount(), start + 4);

    // A loaded state moves it for each choice it changes.
    VeskAudioProcessor fresh;
    juce::MemoryBlock state;
    fresh.getStateInformation (state);
    processor.setStateInformation (state.getData(), (int) state.getSize());
    EXPECT_EQ (processor.getChoiceChangeCount(), start + 8);
    EXPECT_EQ (processor.getPresetIndex(), 0);
}

TEST (ProcessorAudio, ARestartStartsFromTheFirstBlocksAmount)
{
    // Running fully wet, then the host restarts the processor in one of the orders hosts use
    // (a transport stop, a reactivation, a new sample rate, a project load) while the amount
    // drops to 0: the very next block must be the untouched input, not a wet burst from
    // cleared filters replayed at the old amount.
    enum class Call { reset, release, prepare48k, prepare44k, loadAmountZero };
    using C = Call;

    const struct { const char* name; std::vector<Call> calls; } cases[] = {
        { "reset",                          { C::reset } },
        { "reactivation",                   { C::release, C::prepare48k } },
        { "wrapper's reset",                { C::reset, C::release, C::prepare48k } },
        { "new sample rate",                { C::release, C::prepare44k } },
        { "prepare only",                   { C::prepare48k } },
        { "prepare, then reset",            { C::prepare48k, C::reset } },
        { "state load",                     { C::loadAmountZero } },
        { "state load, then reactivation",  { C::loadAmountZero, C::reset, C::release, C::prepare48k } },
        { "reactivation, then state load",  { C::release, C::prepare48k, C::loadAmountZero } },
    };

    juce::MemoryBlock amountZeroState;
    VeskAudioProcessor().getStateInformation (amountZeroState);

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        VeskAudioProcessor processor;
        runFullyWet (processor);
        ASSERT_FALSE (processor.getEngine().isAtRest());

        const auto loadsState = std::find (c.calls.begin(), c.calls.end(), C::loadAmountZero) != c.calls.end();

        if (! loadsState)
            setParameter (processor, "amount", 0.0f);

        for (auto call : c.calls)
        {
            switch (call)
            {
                case C::reset:           processor.reset(); break;
                case C::release:         processor.releaseResources(); break;
                case C::prepare48k:      prepare (processor, 2, 2, 48000.0); break;
                case C::prepare44k:      prepare (processor, 2, 2, 44100.0); break;
                case C::loadAmountZero:  processor.setStateInformation (amountZeroState.getData(), (int) amountZeroState.getSize()); break;
            }
        }

        EXPECT_TRUE (nextBlockIsUntouched (processor));
        EXPECT_TRUE (processor.getEngine().isAtRest());
        EXPECT_FALSE (processor.isResetPending());
    }
}

TEST (ProcessorAudio, AResetBetweenBlocksClearsTheEngine)
{
    // After a reset or a reactivation, an instance that has been running sounds exactly like a
    // fresh one.
    for (auto reactivate : { false, true })
    {
        SCOPED_TRACE (reactivate ? "reactivation" : "reset");
        VeskAudioProcessor used, fresh;
        prepare (used, 2, 2);
        prepare (fresh, 2, 2);

        for (auto* p : { &used, &fresh })
        {
            setParameter (*p, "amount", 0.8f);
            setParameter (*p, "preset", 4.0f);
        }

        for (int block = 0; block < 30; ++block)
            processMusic (used, 512, block * 512, 0.7f);

        if (reactivate)
        {
            used.releaseResources();
            prepare (used, 2, 2);
        }
        else
        {
            used.reset();
        }

        fresh.reset();

        for (int block = 0; block < 10; ++block)
        {
            const auto a = processMusic (used, 512, 1000000 + block * 512);
            const auto b = processMusic (fresh, 512, 1000000 + block * 512);
            ASSERT_TRUE (TestSignals::bitIdentical (a, b)) << block;
        }
    }
}

TEST (ProcessorAudio, BypassRoutesTheInputLikeTheRestingPath)
{
    for (auto [ins, outs] : { std::pair { 1, 1 }, { 2, 2 }, { 1, 2 } })
    {
        SCOPED_TRACE (testing::Message() << ins << " -> " << outs);
        VeskAudioProcessor bypassed, resting;
        prepare (bypassed, ins, outs);
        prepare (resting, ins, outs);
        setParameter (bypassed, "amount", 1.0f);

        const auto a = processMusic (bypassed, 512, 0, 0.5f, true);
        const auto b = processMusic (resting, 512, 0, 0.5f, false);
        EXPECT_TRUE (TestSignals::bitIdentical (a, b));
    }
}

// Hosts bypass through the wrapper's own parameter and un-bypass whenever the user likes. What
// the effect held before (its delay, filters and levels) must not play after: loud and wet, then
// three seconds bypassed on silence, then silence processed again stays silent. With the amount
// at 0 by then, material passes bit for bit from the first processed block.
TEST (ProcessorAudio, NothingHeldFromBeforeABypassPlaysAfterIt)
{
    constexpr int block = 480;                          // 10 ms at 48 kHz
    constexpr float minus60dB = 0.001f;

    for (int preset = 0; preset < (int) presetDefinitions.size(); ++preset)
    {
        for (const auto amountAfter : { 0.8f, 0.0f })
        {
            SCOPED_TRACE (testing::Message() << getPresetDefinition (preset).name << ", amount after " << amountAfter);
            VeskAudioProcessor processor;
            prepare (processor, 2, 2, 48000.0, block);
            setParameter (processor, "preset", (float) preset);
            setParameter (processor, "amount", 0.8f);

            int64_t position = 0;

            for (int i = 0; i < 100; ++i, position += block)
                processMusic (processor, block, position, 1.0f);

            ASSERT_FALSE (processor.getEngine().isAtRest());

            for (int i = 0; i < 300; ++i, position += block)
                processMusic (processor, block, position, 0.0f, true);

            setParameter (processor, "amount", amountAfter);

            if (amountAfter > 0.0f)
            {
                float peak = 0.0f;

                for (int i = 0; i < 30; ++i, position += block)
                    peak = juce::jmax (peak, TestSignals::peakOf (processMusic (processor, block, position, 0.0f)));

                EXPECT_LE (peak, minus60dB);
            }
            else
            {
                EXPECT_TRUE (nextBlockIsUntouched (processor));
                EXPECT_TRUE (processor.getEngine().isAtRest());
            }
        }
    }
}

TEST (ProcessorAudio, OutputsWithoutAnInputCarryNoStaleData)
{
    VeskAudioProcessor processor;
    prepare (processor, 1, 2);

    juce::AudioBuffer<float> buffer (2, 64);
    buffer.clear();
    buffer.setSample (0, 3, 0.5f);
    buffer.setSample (1, 10, 0.9f);   // left over from the host
    juce::MidiBuffer midi;
    processor.processBlock (buffer, midi);

    EXPECT_EQ (buffer.getSample (1, 3), 0.5f);
    EXPECT_EQ (buffer.getSample (1, 10), 0.0f);
}

TEST (ProcessorAudio, ProcessBlockNeverAllocates)
{
    VeskAudioProcessor processor;
    prepare (processor, 2, 2, 44100.0, 256);

    juce::AudioBuffer<float> storage (2, 2048);
    juce::MidiBuffer midi;
    std::size_t allocations = 0;

    for (int block = 0; block < 300; ++block)
    {
        // Parameter changes happen outside the audio callback, as a host's would.
        setParameter (processor, "amount", (float) (block % 40) / 30.0f);
        setParameter (processor, "preset", (float) (block % 8));
        setParameter (processor, "mode", (float) (block % 2));
        setParameter (processor, "field", (float) (block % 3));
        setParameter (processor, "range", (float) (block % 4));

        if (block % 50 == 0)
            processor.reset();

        const auto length = 1 + (block * 131) % 2048;   // up to eight times the prepared size
        juce::AudioBuffer<float> buffer (storage.getArrayOfWritePointers(), 2, length);
        TestSignals::fillMusic (buffer, 44100.0, 0.9f, block * 2048);

        ScopedAllocationCounter counter;
        processor.processBlock (buffer, midi);
        allocations += counter.getCount();
    }

    EXPECT_EQ (allocations, 0u);
}
