#pragma once

#include <juce_core/juce_core.h>

/** The local test site of tests/services/run_https_tests.sh, as the test programs it runs see
    it: whether they really are inside its private namespaces, the site's request log, and the
    switch for what the manifest's own address answers.
*/
namespace HttpsTestSite
{
    /** True when the program was started by run_https_tests.sh. */
    inline bool wasStartedBySandbox()
    {
        return juce::SystemStats::getEnvironmentVariable ("VESK_HTTPS_SANDBOX", {}).isNotEmpty();
    }

    /** Why the test site cannot be used here, or empty when it can: the network namespace has
        only "lo", and the hosts file sends the site's host to 127.0.0.1.
    */
    inline juce::String findSandboxProblem (const juce::String& siteHost)
    {
        juce::StringArray interfaces;
        interfaces.addLines (juce::File ("/proc/self/net/dev").loadFileAsString());
        interfaces.removeRange (0, 2);   // two header lines
        interfaces.removeEmptyStrings();

        for (const auto& line : interfaces)
        {
            const auto name = line.upToFirstOccurrenceOf (":", false, false).trim();

            if (name != "lo")
                return "the network has an interface other than lo (" + name + ")";
        }

        juce::StringArray hostLines;
        hostLines.addLines (juce::File ("/etc/hosts").loadFileAsString());

        for (const auto& line : hostLines)
        {
            auto fields = juce::StringArray::fromTokens (line, " \t", "");
            fields.removeEmptyStrings();

            if (fields.size() > 1 && fields[0] == "127.0.0.1" && fields.contains (siteHost))
                return {};
        }

        return "the hosts file does not send " + siteHost + " to 127.0.0.1";
    }

    /** What the manifest's own address answers from the next request on: "good" (version
        1.0.61 with "win", "mac" and "linux" links on the site), "linux-only" (1.0.61 with a
        "linux" link in "downloads" alone) or "stall" (a few bytes of the body, then nothing).
    */
    inline bool setManifestMode (const juce::String& mode)
    {
        const juce::File file (juce::SystemStats::getEnvironmentVariable ("VESK_HTTPS_MANIFEST_MODE", {}));
        return file != juce::File() && file.replaceWithText (mode);
    }

    /** The test site's request log: one line "<port> <Host> <path>" per request. */
    class RequestLog
    {
    public:
        RequestLog() : file (juce::SystemStats::getEnvironmentVariable ("VESK_HTTPS_SERVER_LOG", {})),
                       start (file.getSize()) {}

        /** The lines logged since this object was made. */
        juce::StringArray linesSince() const
        {
            juce::StringArray lines;
            juce::FileInputStream in (file);

            if (in.openedOk())
            {
                in.setPosition (start);
                lines.addLines (in.readEntireStreamAsString());
                lines.removeEmptyStrings();
            }

            return lines;
        }

        int count (const juce::String& port, const juce::String& pathStart) const
        {
            int n = 0;

            for (const auto& line : linesSince())
                if (line.startsWith (port + " ") && line.fromLastOccurrenceOf (" ", false, false).startsWith (pathStart))
                    ++n;

            return n;
        }

        /** True when no request reached the plain-HTTP port or a host other than siteHost. */
        bool stayedOnTheSite (const juce::String& siteHost) const
        {
            for (const auto& line : linesSince())
            {
                const auto host = line.fromFirstOccurrenceOf (" ", false, false).upToFirstOccurrenceOf (" ", false, false);

                if (line.startsWith ("80 ") || ! host.startsWith (siteHost))
                    return false;
            }

            return true;
        }

    private:
        juce::File file;
        juce::int64 start;
    };
}

/** Skips the running test unless run_https_tests.sh started it, and fails it when that
    sandbox does not hold (a network beyond loopback, or the site's host not sent to 127.0.0.1).
*/
#define VESK_REQUIRE_HTTPS_SANDBOX(siteHost) \
    do { \
        if (! HttpsTestSite::wasStartedBySandbox()) \
            GTEST_SKIP() << "run through run_https_tests.sh (needs private mount and network namespaces)"; \
        const auto sandboxProblem = HttpsTestSite::findSandboxProblem (siteHost); \
        ASSERT_TRUE (sandboxProblem.isEmpty()) << "not inside the test namespace: " << sandboxProblem; \
    } while (false)
