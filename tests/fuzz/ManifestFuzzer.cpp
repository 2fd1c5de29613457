// Feeds arbitrary bytes, decoded as the response reader decodes a body, to the manifest parser,
// the download-link rules and the version comparison. Nothing may crash or assert (a missing
// depth limit shows as a stack overflow), an accepted link must be one whose host juce::URL
// itself reads as the site's, accepting is idempotent, and the comparison is antisymmetric.

#include "services/SiteAddress.h"
#include "services/UpdateManifest.h"
#include "services/UpdateManifestFetcher.h"

#include <pthread.h>

#include <cstdio>
#include <cstdlib>

namespace
{
    [[noreturn]] void fail (const char* what, const juce::String& detail)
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

    /** Checked against juce::URL's own reading of the host, which agrees with ours whenever
        the address has no user information.
    */
    void checkAccepted (const juce::String& address)
    {
        if (! isTrustedDownloadUrl (juce::URL (address)))
            fail ("a returned link is not trusted", address);

        const auto authority = juce::URL (address).toString (false).fromFirstOccurrenceOf ("://", false, false)
                                                                   .upToFirstOccurrenceOf ("/", false, false);

        if (authority.containsChar ('@'))
            fail ("user information accepted", address);

        const auto host = juce::URL (address).getDomain().toLowerCase();

        if (host != SiteAddress::getHost() && host != "www." + SiteAddress::getHost())
            fail ("accepted another host", address);

        if (normaliseDownloadUrl (address) != address)
            fail ("accepting is not idempotent", address);
    }

    void checkInput (const juce::String& text)
    {
        for (int platform = 0; platform <= 3; ++platform)
        {
            const auto info = parseUpdateManifest (text, platform);

            if (! info.valid && (info.latestVersion.isNotEmpty() || info.downloadUrl.isNotEmpty()))
                fail ("an invalid record carries text", text);

            if (info.valid && (info.latestVersion.isEmpty() || info.latestVersion != info.latestVersion.trim()))
                fail ("version empty or untrimmed", info.latestVersion);

            if (info.downloadUrl.isNotEmpty())
                checkAccepted (info.downloadUrl);
        }

        const auto link = normaliseDownloadUrl (text);

        if (link.isNotEmpty())
            checkAccepted (link);

        const auto redirect = resolveRedirectAddress (SiteAddress::getBaseAddress() + "/content/a.json", text);

        if (isTrustedDownloadUrl (juce::URL::createWithoutParsing (redirect)))
        {
            const auto host = juce::URL (redirect).getDomain().toLowerCase();

            if (host != SiteAddress::getHost() && host != "www." + SiteAddress::getHost())
                fail ("a redirect to another host is accepted", redirect);
        }

        const auto a = text.upToFirstOccurrenceOf ("\n", false, false);
        const auto b = text.fromFirstOccurrenceOf ("\n", false, false);
        const auto order = compareVersions (a, b);

        if (order < -1 || order > 1 || compareVersions (b, a) != -order || compareVersions (a, a) != 0)
            fail ("version order", a + " | " + b);
    }

    /** A worker thread's stack is smaller than the fuzzer's main thread's (a host on Windows
        gives 1 MiB), so deep nesting that a small stack cannot take shows here as an overflow.
    */
    void runOnSmallStack (const juce::String& text)
    {
        pthread_attr_t attributes;
        pthread_attr_init (&attributes);
        pthread_attr_setstacksize (&attributes, 512 * 1024);

        pthread_t thread;
        auto body = [] (void* input) -> void* { checkInput (*static_cast<const juce::String*> (input)); return nullptr; };

        if (pthread_create (&thread, &attributes, body, const_cast<juce::String*> (&text)) != 0)
            fail ("no thread", {});

        pthread_join (thread, nullptr);
        pthread_attr_destroy (&attributes);
    }
}

extern "C" int LLVMFuzzerTestOneInput (const uint8_t* data, size_t size)
{
    static AbortOnAssertion logger;

    runOnSmallStack (juce::String::createStringFromData (data, (int) juce::jmin (size, (size_t) responseMaxBytes)));
    return 0;
}

