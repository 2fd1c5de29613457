// Feeds arbitrary bytes to the processor as saved state. Whatever the bytes, the processor
// must not crash or assert, every parameter must end finite and inside its range, and a block
// processed afterwards must be finite and under the limiter's ceiling.

#include "FuzzInvariants.h"
#include "processor/VeskAudioProcessor.h"
#include "support/TestSignals.h"

#include <juce_events/juce_events.h>

#include <cstdio>
#include <cstdlib>

namespace
{
    using FuzzInvariants::fail;
    using FuzzInvariants::AbortOnAssertion;

    struct Fixture
    {
        Fixture()
        {
            processor = std::make_unique<VeskAudioProcessor>();
            processor->setRateAndBufferSizeDetails (48000.0, 256);
            processor->prepareToPlay (48000.0, 256);
        }

        AbortOnAssertion logger;   // outlives everything below
        juce::ScopedJuceInitialiser_GUI initialiser;
        std::unique_ptr<VeskAudioProcessor> processor;
        juce::AudioBuffer<float> buffer { 2, 256 };
        juce::MidiBuffer midi;
    };

    Fixture& fixture()
    {
        static Fixture f;
        return f;
    }
}

extern "C" int LLVMFuzzerTestOneInput (const uint8_t* data, size_t size)
{
    auto& f = fixture();
    auto& processor = *f.processor;

    processor.setStateInformation (data, (int) juce::jmin (size, (size_t) std::numeric_limits<int>::max()));

    for (auto* p : processor.getParameters())
    {
        const auto v = p->getValue();

        if (! std::isfinite (v) || v < 0.0f || v > 1.0f)
            fail ("parameter outside 0..1");
    }

    const auto amount = processor.getAmount();

    if (! std::isfinite (amount) || amount < 0.0f || amount > 1.0f)
        fail ("amount");

    for (int i = 0; i < 256; ++i)
        for (int ch = 0; ch < 2; ++ch)
            f.buffer.setSample (ch, i, 0.9f * std::sin (0.05f * (float) i + (float) ch));

    processor.processBlock (f.buffer, f.midi);

    for (int ch = 0; ch < 2; ++ch)
        for (int i = 0; i < 256; ++i)
        {
            const auto y = f.buffer.getSample (ch, i);

            if (! std::isfinite (y) || std::abs (y) > TestSignals::limiterCeiling)
                fail ("audio");
        }

    // A saved state always reads back.
    juce::MemoryBlock saved;
    processor.getStateInformation (saved);

    if (juce::AudioProcessor::getXmlFromBinary (saved.getData(), (int) saved.getSize()) == nullptr)
        fail ("saved state does not read back");

    return 0;
}
