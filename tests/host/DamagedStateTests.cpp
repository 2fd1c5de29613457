// Damaged and hostile component states through the real VST3 path: the host hands the bytes
// to the plug-in's component, whose JUCE wrapper strips its private trailer and passes the
// rest to the processor. Whatever the bytes, the module must survive, keep every parameter
// finite and in range, and keep its audio finite and under the ceiling.

#include "HostedPlugin.h"

#include "support/PrepareAsHost.h"
#include "support/TestSignals.h"

#include <gtest/gtest.h>

namespace
{
    constexpr float ceiling = TestSignals::limiterCeiling;
    constexpr size_t identifierSize = 15;   // "JUCEPrivateData"

    class DamagedState : public ::testing::Test
    {
    protected:
        void SetUp() override
        {
            instance = HostedPlugin::create (48000.0, 256);
            ASSERT_NE (instance, nullptr);

            ASSERT_TRUE (prepareAsHost (*instance, 2, 2, 48000.0, 256));

            // A state away from the defaults, so that a load that changes nothing shows.
            for (auto [index, value] : { std::pair { 0, 0.6f }, { 1, 1.0f }, { 2, 3.0f / 7.0f }, { 3, 0.5f }, { 4, 1.0f } })
                instance->getParameters()[index]->setValueNotifyingHost (value);

            saved = HostedPlugin::componentStateOf (*instance);
            ASSERT_GT (saved.getSize(), identifierSize + 16);
            ASSERT_EQ (juce::String (static_cast<const char*> (saved.getData()) + saved.getSize() - identifierSize, identifierSize),
                       juce::String ("JUCEPrivateData"));
        }

        void TearDown() override
        {
            if (instance != nullptr)
                instance->releaseResources();
        }

        /** Loads a component state, then checks the parameters and one processed block. */
        void loadAndCheck (const juce::MemoryBlock& state, const std::string& what)
        {
            HostedPlugin::loadComponentState (*instance, state);

            for (auto* p : instance->getParameters())
            {
                const auto v = p->getValue();
                ASSERT_TRUE (std::isfinite (v) && v >= 0.0f && v <= 1.0f) << what << ": " << p->getName (100) << " = " << v;
            }

            TestSignals::fillMusic (buffer, 48000.0, 1.5f, position);
            position += buffer.getNumSamples();
            instance->processBlock (buffer, midi);

            ASSERT_TRUE (TestSignals::allFinite (buffer)) << what;

            // Above rest the limiter holds the ceiling; at rest the input passes untouched.
            if (instance->getParameters()[0]->getValue() > 0.0f)
                ASSERT_LE (TestSignals::peakOf (buffer), ceiling) << what;
        }

        juce::MemoryBlock withTrailerSize (uint64_t size) const
        {
            auto copy = saved;
            const auto le = juce::ByteOrder::swapIfBigEndian (size);
            std::memcpy (static_cast<char*> (copy.getData()) + copy.getSize() - identifierSize - sizeof (uint64_t), &le, sizeof le);
            return copy;
        }

        uint64_t savedTrailerSize() const
        {
            uint64_t size;
            std::memcpy (&size, static_cast<const char*> (saved.getData()) + saved.getSize() - identifierSize - sizeof size, sizeof size);
            return juce::ByteOrder::swapIfBigEndian (size);
        }

        std::unique_ptr<juce::AudioPluginInstance> instance;
        juce::MemoryBlock saved;
        juce::AudioBuffer<float> buffer { 2, 256 };
        juce::MidiBuffer midi;
        int64_t position = 0;
    };
}

TEST_F (DamagedState, TrailerSizesInAndOutOfTheBlock)
{
    const auto exact = savedTrailerSize();
    ASSERT_LT (exact, saved.getSize());

    const struct { const char* name; uint64_t size; } cases[] = {
        { "0", 0 },
        { "exact", exact },
        { "one too large", exact + 1 },
        { "whole block", (uint64_t) saved.getSize() },
        { "block minus the fixed part", (uint64_t) saved.getSize() - 31 },
        { "2^31", 1ull << 31 },
        { "2^63", 1ull << 63 },
        { "2^64 - 1", ~0ull },
        { "2^64 - 23", ~0ull - 22 },
    };

    for (const auto& c : cases)
        loadAndCheck (withTrailerSize (c.size), c.name);

    // The intact trailer still restores exactly what was saved.
    for (int i = 0; i < 5; ++i)
        instance->getParameters()[i]->setValueNotifyingHost (0.0f);

    loadAndCheck (saved, "intact");
    EXPECT_EQ (HostedPlugin::componentStateOf (*instance), saved);
}

TEST_F (DamagedState, EveryTruncation)
{
    for (size_t length = 0; length <= saved.getSize(); ++length)
        loadAndCheck (juce::MemoryBlock (saved.getData(), length), "first " + std::to_string (length) + " bytes");
}

TEST_F (DamagedState, RandomMutations)
{
    TestSignals::Lcg rng { 20261216 };
    const auto next = [&rng] (size_t n) { return (size_t) ((rng.nextBipolar() * 0.5f + 0.5f) * (float) n) % juce::jmax ((size_t) 1, n); };
    const char* insertions[] = { "<", ">", "\"", "&#xffffff;", "<PARAM id=\"amount\" value=\"nan\"/>", "\xff", "JUCEPrivateData", "\0\0\0\0" };

    for (int round = 0; round < 3000; ++round)
    {
        std::string bytes (static_cast<const char*> (saved.getData()), saved.getSize());

        for (int edits = 1 + (int) next (4); edits > 0; --edits)
        {
            switch (next (3))
            {
                case 0:   // flip bytes
                    for (int k = 0, n = 1 + (int) next (8); k < n; ++k)
                        bytes[next (bytes.size())] ^= (char) (1 + next (255));
                    break;

                case 1:   // delete a run
                    if (! bytes.empty())
                    {
                        const auto at = next (bytes.size());
                        bytes.erase (at, 1 + next (juce::jmin ((size_t) 64, bytes.size() - at)));
                    }
                    break;

                default:  // insert text
                {
                    const auto* text = insertions[next (std::size (insertions))];
                    bytes.insert (next (bytes.size() + 1), text, juce::jmax ((size_t) 1, std::strlen (text)));
                    break;
                }
            }
        }

        loadAndCheck (juce::MemoryBlock (bytes.data(), bytes.size()), "round " + std::to_string (round));

        if (HasFatalFailure())
            return;
    }
}
