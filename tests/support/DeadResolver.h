#pragma once

#include "NetworkIsolation.h"

#include <gtest/gtest.h>
#include <juce_core/juce_core.h>

#include <chrono>
#include <functional>
#include <iostream>
#include <thread>

/** The dead name server of tests/services/run_https_tests.sh --dead-resolver, as the test
    programs it runs see it: whether they really are inside its private namespaces, the queries
    it has read, and the switch that makes it answer the lookups that are still waiting.
*/
namespace DeadResolver
{
    inline bool wasStartedBySandbox()
    {
        return juce::SystemStats::getEnvironmentVariable ("VESK_DEAD_RESOLVER_SANDBOX", {}).isNotEmpty();
    }

    /** Why the dead name server cannot be relied on here, or empty when it can: the network has
        only "lo", the hosts file does not name the host, and names are looked up at 127.0.0.1.
    */
    inline juce::String findSandboxProblem (const juce::String& host)
    {
        if (! isIsolatedFromNetwork())
            return "the network has an interface other than loopback";

        if (juce::File ("/etc/hosts").loadFileAsString().contains (host))
            return "the hosts file names " + host;

        if (! juce::File ("/etc/resolv.conf").loadFileAsString().contains ("nameserver 127.0.0.1"))
            return "names are not looked up at 127.0.0.1";

        return {};
    }

    /** The queries the name server has read: one line "<type> <name>" each. */
    inline int countQueriesFor (const juce::String& name)
    {
        juce::StringArray lines;
        lines.addLines (juce::File (juce::SystemStats::getEnvironmentVariable ("VESK_DEAD_RESOLVER_LOG", {})).loadFileAsString());

        int n = 0;

        for (const auto& line : lines)
            if (line.fromFirstOccurrenceOf (" ", false, false).equalsIgnoreCase (name))
                ++n;

        return n;
    }

    /** "answer": every lookup still waiting, and every later one, gets "no such name" at once;
        "silent": from now on nothing is answered again.
    */
    inline bool setMode (const juce::String& mode)
    {
        const juce::File file (juce::SystemStats::getEnvironmentVariable ("VESK_DEAD_RESOLVER_MODE", {}));
        return file != juce::File() && file.replaceWithText (mode);
    }

    /** Waits, without running any message loop, until the condition holds or the time is up. */
    inline bool waitFor (const std::function<bool()>& condition, int timeoutMs)
    {
        const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds (timeoutMs);

        while (! condition())
        {
            if (std::chrono::steady_clock::now() > end)
                return false;

            std::this_thread::sleep_for (std::chrono::milliseconds (2));
        }

        return true;
    }

    /** Records what JUCE's logger is given while it lives; a JUCE assertion among it still
        fails the running test, as with the test programs' own logger.
    */
    class ScopedLogCapture final : public juce::Logger
    {
    public:
        ScopedLogCapture()              { previous = juce::Logger::getCurrentLogger(); juce::Logger::setCurrentLogger (this); }
        ~ScopedLogCapture() override    { juce::Logger::setCurrentLogger (previous); }

        juce::StringArray getLines() const
        {
            const juce::ScopedLock lock (mutex);
            return lines;
        }

    private:
        void logMessage (const juce::String& message) override
        {
            {
                const juce::ScopedLock lock (mutex);
                lines.add (message);
            }

            if (message.startsWith ("JUCE Assertion failure"))
                ADD_FAILURE() << message;
            else
                std::cerr << message << std::endl;
        }

        juce::Logger* previous = nullptr;
        juce::CriticalSection mutex;
        juce::StringArray lines;
    };
}

/** Skips the running test unless run_https_tests.sh --dead-resolver started it, and fails it
    when that sandbox does not hold.
*/
#define VESK_REQUIRE_DEAD_RESOLVER_SANDBOX(host) \
    do { \
        if (! DeadResolver::wasStartedBySandbox()) \
            GTEST_SKIP() << "run through run_https_tests.sh --dead-resolver (needs private mount and network namespaces)"; \
        const auto sandboxProblem = DeadResolver::findSandboxProblem (host); \
        ASSERT_TRUE (sandboxProblem.isEmpty()) << "not inside the dead-resolver namespace: " << sandboxProblem; \
    } while (false)
