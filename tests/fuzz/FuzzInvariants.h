#pragma once

#include <juce_core/juce_core.h>

#include <cstdio>
#include <cstdlib>

/** What the fuzz targets share: a broken invariant aborts (libFuzzer then keeps the input), and
    so does any JUCE assertion, which is logged in every build here.
*/
namespace FuzzInvariants
{
    [[noreturn]] inline void fail (const char* what, const juce::String& detail = {})
    {
        std::fprintf (stderr, "invariant broken: %s: %s\n", what, detail.toRawUTF8());
        std::abort();
    }

    class AbortOnAssertion final : public juce::Logger
    {
    public:
        AbortOnAssertion()              { juce::Logger::setCurrentLogger (this); }
        ~AbortOnAssertion() override    { juce::Logger::setCurrentLogger (nullptr); }

    private:
        void logMessage (const juce::String& message) override
        {
            std::fprintf (stderr, "%s\n", message.toRawUTF8());

            if (message.startsWith ("JUCE Assertion failure"))
                fail ("JUCE assertion", message);
        }
    };
}
