// Feeds arbitrary bytes, decoded as the response reader decodes a body, to the manifest parser,
// the download-link rules and the version comparison. Nothing may crash or assert (a missing
// depth limit shows as a stack overflow), an accepted link must be one whose host juce::URL
// itself reads as the site's, accepting is idempotent, and the comparison is antisymmetric.

#include "FuzzInvariants.h"
#include "services/BrowserLauncher.h"
#include "services/SiteAddress.h"
#include "services/UpdateManifest.h"
#include "services/UpdateManifestFetcher.h"

#include <pthread.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace
{
    using FuzzInvariants::fail;
    using FuzzInvariants::AbortOnAssertion;

    /** juce::URL's own reading of the host, which agrees with ours whenever the address has
        no user information. The query and fragment are cut off first: juce::URL's parsing
        constructor would decode their escapes (and assert on ones that are no UTF-8).
    */
    juce::String domainAsJuceReadsIt (const juce::String& address)
    {
        auto end = address.length();

        for (auto terminator : { '?', '#' })
            if (const auto index = address.indexOfChar (terminator); index >= 0)
                end = juce::jmin (end, index);

        return juce::URL::createWithoutParsing (address.substring (0, end)).getDomain().toLowerCase();
    }

    bool isSiteHost (const juce::String& host)
    {
        return host == SiteAddress::getHost() || host == "www." + SiteAddress::getHost();
    }

    void checkAccepted (const juce::String& address)
    {
        if (! isTrustedDownloadUrl (juce::URL::createWithoutParsing (address)))
            fail ("a returned link is not trusted", address);

        const auto authority = address.fromFirstOccurrenceOf ("://", false, false)
                                      .upToFirstOccurrenceOf ("/", false, false)
                                      .upToFirstOccurrenceOf ("?", false, false)
                                      .upToFirstOccurrenceOf ("#", false, false);

        if (authority.containsChar ('@'))
            fail ("user information accepted", address);

        if (! isSiteHost (domainAsJuceReadsIt (address)))
            fail ("accepted another host", address);

        if (normaliseDownloadUrl (address) != address)
            fail ("accepting is not idempotent", address);

        if (! BrowserLauncher::isAcceptedAddress (address))
            fail ("an accepted link cannot be opened", address);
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

        if (isTrustedDownloadUrl (juce::URL::createWithoutParsing (redirect)) && ! isSiteHost (domainAsJuceReadsIt (redirect)))
            fail ("a redirect to another host is accepted", redirect);

    }

    void checkVersions (const juce::String& a, const juce::String& b)
    {
        const auto order = compareVersions (a, b);

        if (order < -1 || order > 1 || compareVersions (b, a) != -order || compareVersions (a, a) != 0)
            fail ("version order", {});
    }

    /** The text as the response reader makes it from a body: juce::String keeps broken UTF-8
        as it is, and every function under test must cope with that.
    */
    juce::String asBodyText (const uint8_t* data, size_t size)
    {
        // The reader's bytes sit at the start of a heap block; JUCE reads UTF-16 text there
        // as 16-bit units, which a slice of the fuzzer's input would misalign.
        const juce::MemoryBlock body (data, juce::jmin (size, (size_t) responseMaxBytes));
        return juce::String::createStringFromData (body.getData(), (int) body.getSize());
    }

    struct Input
    {
        juce::String text, versionA, versionB;
    };

    /** A worker thread's stack is smaller than the fuzzer's main thread's (a host on Windows
        gives 1 MiB), so deep nesting that a small stack cannot take shows here as an overflow.
    */
    void runOnSmallStack (const Input& input)
    {
        pthread_attr_t attributes;
        pthread_attr_init (&attributes);
        pthread_attr_setstacksize (&attributes, 512 * 1024);

        pthread_t thread;
        auto body = [] (void* arg) -> void*
        {
            const auto& in = *static_cast<const Input*> (arg);
            checkInput (in.text);
            checkVersions (in.versionA, in.versionB);
            return nullptr;
        };

        if (pthread_create (&thread, &attributes, body, const_cast<Input*> (&input)) != 0)
            fail ("no thread", {});

        pthread_join (thread, nullptr);
        pthread_attr_destroy (&attributes);
    }
}

extern "C" int LLVMFuzzerTestOneInput (const uint8_t* data, size_t size)
{
    static AbortOnAssertion logger;

    // The versions are the bytes before and after the first line break.
    const auto* newline = static_cast<const uint8_t*> (std::memchr (data, '\n', size));
    const auto split = newline != nullptr ? (size_t) (newline - data) : size;

    Input input;
    input.text = asBodyText (data, size);
    input.versionA = asBodyText (data, split);
    input.versionB = split < size ? asBodyText (data + split + 1, size - split - 1) : juce::String();

    runOnSmallStack (input);
    return 0;
}

