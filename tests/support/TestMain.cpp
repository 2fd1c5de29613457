#include <gtest/gtest.h>
#include <juce_core/juce_core.h>

#include <cstdio>
#include <cstdlib>
#include <string>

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

    /** Points $XDG_CONFIG_HOME at a fresh folder for the life of the test process, before any
        test runs, so that no test reads or writes the user's real settings folder. The folder
        and whatever the tests left in it are removed at exit.
    */
    class PrivateConfigurationFolder final
    {
    public:
        PrivateConfigurationFolder()
        {
            auto pattern = juce::File::getSpecialLocation (juce::File::tempDirectory)
                               .getChildFile ("vesk-test-config-XXXXXX")
                               .getFullPathName()
                               .toStdString();

            if (mkdtemp (pattern.data()) == nullptr || setenv ("XDG_CONFIG_HOME", pattern.c_str(), 1) != 0)
            {
                std::perror ("test: cannot make a private configuration folder");
                std::exit (EXIT_FAILURE);
            }

            folder = juce::File (juce::String (pattern));
        }

        ~PrivateConfigurationFolder()
        {
            folder.deleteRecursively();
        }

    private:
        juce::File folder;
    };
}

int main (int argc, char** argv)
{
    const PrivateConfigurationFolder configurationFolder;
    ::testing::InitGoogleTest (&argc, argv);
    ::testing::AddGlobalTestEnvironment (new JuceLoggingEnvironment());
    return RUN_ALL_TESTS();
}
