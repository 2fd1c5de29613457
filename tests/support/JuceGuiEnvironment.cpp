#include <gtest/gtest.h>
#include <juce_events/juce_events.h>

namespace
{
    /** JUCE's message manager for the whole test process, with the test thread as the message
        thread (timers and parameter listeners need one).
    */
    class JuceGuiEnvironment final : public ::testing::Environment
    {
    public:
        void SetUp() override       { initialiser = std::make_unique<juce::ScopedJuceInitialiser_GUI>(); }
        void TearDown() override    { initialiser.reset(); }

    private:
        std::unique_ptr<juce::ScopedJuceInitialiser_GUI> initialiser;
    };

    [[maybe_unused]] auto* const registered = ::testing::AddGlobalTestEnvironment (new JuceGuiEnvironment());
}
