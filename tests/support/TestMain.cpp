#include <gtest/gtest.h>
#include <juce_core/juce_core.h>

namespace
{
    /** Turns every JUCE assertion (logged, since JUCE_LOG_ASSERTIONS is on) into a failure of
        the running test; other log lines are printed.
    */
    class FailingAssertionLogger final : public juce::Logger
    {
    public:
        void logMessage (const juce::String& message) override
        {
            if (message.startsWith ("JUCE Assertion failure"))
                ADD_FAILURE() << message;
            else
                std::cerr << message << std::endl;
        }
    };

    class JuceLoggingEnvironment final : public ::testing::Environment
    {
    public:
        void SetUp() override       { juce::Logger::setCurrentLogger (&logger); }
        void TearDown() override    { juce::Logger::setCurrentLogger (nullptr); }

    private:
        FailingAssertionLogger logger;
    };
}

int main (int argc, char** argv)
{
    ::testing::InitGoogleTest (&argc, argv);
    ::testing::AddGlobalTestEnvironment (new JuceLoggingEnvironment());
    return RUN_ALL_TESTS();
}
