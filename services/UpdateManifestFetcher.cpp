/*
 * Fetches the update manifest one hop at a time. fetchUpdateManifestFrom checks each address with
 * isTrustedDownloadUrl and then calls requestOnce, which opens a WebInputStream with curl's own
 * redirects off. A CancelWatchdog cancels that stream when the flag is raised or a deadline
 * passes. A 3xx answer is turned into the next address by resolveRedirectAddress and goes round
 * the loop again; any other answer below 400 is read by readResponseBody and parsed. One answer
 * deadline covers every hop, and reading the body gets a fresh deadline of its own.
 */
#include "UpdateManifestFetcher.h"

#include "CancelWatchdog.h"
#include "SiteAddress.h"

#include <curl/curl.h>
#include <dlfcn.h>

#include <system_error>

#if JUCE_LOAD_CURL_SYMBOLS_LAZILY
 // Lazy loading opens whichever "libcurl.so" the host's search path finds first.
 #error "The manifest request must use the libcurl the module is linked against"
#endif

namespace
{
    /** A request that ends during its name lookup leaves curl's resolver thread to finish the
        lookup, in libcurl's code, for as long as the name servers take (patches/juce). So
        libcurl is never unloaded once a request has been made, whatever happens to the module.
        The handle is deliberately never closed.
    */
    void keepLibcurlLoaded()
    {
        // The lambda runs once per process. dladdr finds the file that holds curl_easy_init;
        // RTLD_NOLOAD then only takes another reference to that loaded library, and RTLD_NODELETE
        // keeps it mapped for good. If either call fails, kept is false and the fetch goes ahead
        // anyway.
        static const bool kept = []
        {
            Dl_info info {};
            return dladdr (reinterpret_cast<void*> (&curl_easy_init), &info) != 0 && info.dli_fname != nullptr
                    && dlopen (info.dli_fname, RTLD_LAZY | RTLD_NOLOAD | RTLD_NODELETE) != nullptr;
        }();

        juce::ignoreUnused (kept);
    }

    bool isRedirectStatus (int status) noexcept
    {
        // Every 3xx status counts as a redirect. When Location is missing or blank, the resolved
        // target is empty and the hop fails.
        return status >= 300 && status < 400;
    }

    /** Where the scheme and authority of an absolute address end. */
    int findEndOfAuthority (const juce::String& address)
    {
        const auto schemeEnd = address.indexOf ("://");

        if (schemeEnd < 0)
            return address.length();

        const auto start = schemeEnd + 3;
        return start + address.substring (start).initialSectionNotContaining ("/?#").length();
    }

    bool startsWithScheme (const juce::String& text)
    {
        // True only for an ASCII letter followed by letters, digits, '+', '-' or '.' up to a ':'.
        // So "https:" passes, while "/a:b", ":x" and "1x:" do not, and neither does text with no
        // colon.
        auto p = text.getCharPointer();
        auto first = true;

        while (! p.isEmpty())
        {
            const auto c = p.getAndAdvance();

            if (c == ':')
                return ! first;

            const auto isAsciiLetter = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
            const auto isSchemeChar = isAsciiLetter || (c >= '0' && c <= '9') || c == '+' || c == '-' || c == '.';

            if (first ? ! isAsciiLetter : ! isSchemeChar)
                return false;

            first = false;
        }

        return false;
    }

    enum class HopResult { failed, redirected, answered };

    struct Hop
    {
        HopResult result = HopResult::failed;
        juce::String redirectTo;
        UpdateManifestInfo manifest;
    };

    /** One request without automatic redirects. The watchdog is declared after the stream, so
        it is gone before the stream is.
    */
    Hop requestOnce (const juce::String& address, const std::atomic<bool>& cancelFlag, juce::uint32 answerDeadline)
    {
        // The default hop is failed with an invalid manifest, so every early return reports
        // failure.
        Hop hop;

        juce::WebInputStream stream (juce::URL::createWithoutParsing (address), false);
        // With curl following no redirects, each new address comes back to fetchUpdateManifestFrom
        // to be checked before it is requested.
        stream.withConnectionTimeout (manifestConnectTimeoutMs)
              .withNumRedirectsToFollow (0);

        CancelWatchdog watchdog (cancelFlag, [&stream] { stream.cancel(); });
        // The same answerDeadline is passed to every hop, so redirects eat into one shared connect
        // budget rather than each getting its own.
        watchdog.setDeadline (answerDeadline);

        // A connect that succeeded but raced with a cancel or a watchdog interrupt is still
        // treated as a failure, because the stream may already be cancelled.
        if (! stream.connect (nullptr) || cancelFlag.load() || watchdog.hasInterrupted())
            return hop;

        const auto status = stream.getStatusCode();

        if (isRedirectStatus (status))
        {
            const auto location = stream.getResponseHeaders()["Location"];
            hop.redirectTo = resolveRedirectAddress (address, location);
            hop.result = hop.redirectTo.isNotEmpty() ? HopResult::redirected : HopResult::failed;
            return hop;
        }

        if (status >= 400)
            return hop;

        // The watchdog's deadline moves to the read limit, so it can break off a read that is
        // blocked. readResponseBody tests the same limit between reads.
        watchdog.setDeadline (juce::Time::getMillisecondCounter() + (juce::uint32) manifestReadLimitMs);
        const auto body = readResponseBody (stream, cancelFlag, manifestReadLimitMs);

        // The hop counts as answered even when the body is empty or not a manifest; in that case
        // the parsed manifest is invalid, and that is what the caller returns.
        hop.result = HopResult::answered;
        hop.manifest = parseUpdateManifest (body, manifestPlatform);
        return hop;
    }
}

juce::String getUpdateManifestAddress()
{
    return SiteAddress::getBaseAddress() + "/content/plugins/Vesk1/manifest.json";
}

UpdateManifestInfo fetchUpdateManifest (const std::atomic<bool>& cancelFlag)
{
    return fetchUpdateManifestFrom (getUpdateManifestAddress(), cancelFlag);
}

UpdateManifestInfo fetchUpdateManifestFrom (const juce::String& addressOnSite, const std::atomic<bool>& cancelFlag)
{
    keepLibcurlLoaded();

    // The deadline is computed once, before the loop, for all hops together.
    const auto answerDeadline = juce::Time::getMillisecondCounter() + (juce::uint32) manifestConnectTimeoutMs;
    auto address = addressOnSite;

    // With redirects running from 0 to manifestMaxRedirects inclusive, at most six requests are
    // made: the first plus five redirects. A further redirect falls through to the invalid result
    // below.
    for (int redirects = 0; redirects <= manifestMaxRedirects; ++redirects)
    {
        // Redirect targets pass the same https-and-site-host rule as the first address before any
        // request is made.
        if (cancelFlag.load() || ! isTrustedDownloadUrl (juce::URL::createWithoutParsing (address)))
            return {};

        try
        {
            const auto hop = requestOnce (address, cancelFlag, answerDeadline);

            // Both a failed hop and an answered one end the fetch; a failed hop carries the
            // default invalid manifest.
            if (hop.result != HopResult::redirected)
                return hop.manifest;

            address = hop.redirectTo;
        }
        catch (const std::system_error&)
        {
            return {};   // no watchdog thread, so no request
        }
    }

    return {};
}

juce::String readResponseBody (juce::InputStream& stream, const std::atomic<bool>& cancelFlag, int limitMs)
{
    const auto deadline = juce::Time::getMillisecondCounter() + (juce::uint32) juce::jmax (1, limitMs);

    juce::MemoryOutputStream collected (256);
    char chunk[responseChunkBytes];

    for (;;)
    {
        if (cancelFlag.load())
            break;

        // The signed difference survives the 32-bit wrap of the millisecond counter. For example,
        // now 10 against a deadline of 0xFFFFFFF0 gives 26, so the deadline counts as passed.
        if ((juce::int32) (juce::Time::getMillisecondCounter() - deadline) >= 0)
            break;

        const auto bytesRead = stream.read (chunk, (int) sizeof (chunk));

        // A result of 0 is the end of the stream; a negative result is an error. Either stops the
        // read and keeps what was collected.
        if (bytesRead <= 0)
            break;

        collected.write (chunk, (size_t) bytesRead);

        // The size is tested after each write, so a body can grow to one chunk short of a byte
        // past the limit: 1048575 bytes plus 4096 gives 1052671.
        if (collected.getDataSize() >= (size_t) responseMaxBytes)
            break;
    }

    return juce::String::createStringFromData (collected.getData(), (int) collected.getDataSize());
}

juce::String resolveRedirectAddress (const juce::String& currentAddress, const juce::String& location)
{
    // Broken UTF-8 from the network is no address (and JUCE's string operations may read past it).
    if (! isStrictUtf8 (location))
        return {};

    const auto target = location.trim();

    if (target.isEmpty())
        return {};

    if (startsWithScheme (target))
        return target;

    // A scheme-relative target keeps the current scheme and replaces everything after it.
    if (target.startsWith ("//"))
        return currentAddress.upToFirstOccurrenceOf ("://", false, false) + ":" + target;

    const auto authorityEnd = findEndOfAuthority (currentAddress);
    const auto origin = currentAddress.substring (0, authorityEnd);

    if (target.startsWithChar ('/'))
        return origin + target;

    auto path = currentAddress.substring (authorityEnd);
    // The fragment is always dropped from the current path; the query is kept only for a target
    // that is a fragment alone.
    path = path.upToFirstOccurrenceOf ("#", false, false);

    if (target.startsWithChar ('#'))
        return origin + path + target;

    path = path.upToFirstOccurrenceOf ("?", false, false);

    if (target.startsWithChar ('?'))
        return origin + path + target;

    return origin + path.upToLastOccurrenceOf ("/", true, false) + (path.containsChar ('/') ? "" : "/") + target;
}
