#include "UpdateManifest.h"

#include "BrowserLauncher.h"
#include "JsonText.h"
#include "SiteAddress.h"

#include <vector>

namespace
{
    constexpr const char* httpsPrefix = "https://";
    constexpr const char* httpPrefix  = "http://";
    constexpr int httpsPrefixLength   = 8;

    bool isAsciiDigit (juce::juce_wchar c) noexcept
    {
        return c >= '0' && c <= '9';
    }

    /** Strings and numbers as their text; anything else (object, array, boolean, null) is no
        text at all. A version or a link never reads as "Object 0x...", "[Array]" or "1".
    */
    juce::String scalarText (const juce::var& value)
    {
        if (value.isString() || value.isInt() || value.isInt64() || value.isDouble())
            return value.toString();

        return {};
    }

    /** Browsers drop tabs and line breaks inside an address and some stop at spaces, so an
        address holding any of them may not mean what the text seems to say.
    */
    bool hasWhiteSpaceOrControl (const juce::String& text)
    {
        for (auto p = text.getCharPointer(); ! p.isEmpty();)
        {
            const auto c = p.getAndAdvance();

            if (c <= 0x20 || c == 0x7f || (c >= 0x80 && c < 0xa0) || juce::CharacterFunctions::isWhitespace (c))
                return true;
        }

        return false;
    }

    bool isValidPort (const juce::String& port)
    {
        if (port.isEmpty() || port.length() > 5 || ! port.containsOnly ("0123456789"))
            return false;

        const auto number = port.getIntValue();
        return number >= 1 && number <= 65535;
    }

    /** The address text is read here rather than through juce::URL::getDomain, which stops at
        the first ':' and so would take "https://<site>:@elsewhere/" for the site.
    */
    bool isTrustedAddressText (const juce::String& address)
    {
        if (address.isEmpty() || ! isStrictUtf8 (address) || hasWhiteSpaceOrControl (address)
             || ! address.startsWithIgnoreCase (httpsPrefix))
            return false;

        const auto authority = address.substring (httpsPrefixLength).initialSectionNotContaining ("/?#");

        // Only ASCII is compared, so no case mapping can turn another name into the site's.
        for (const auto c : authority)
            if (c >= 0x80 || c == '@')
                return false;

        auto host = authority;
        const auto colon = authority.indexOfChar (':');

        if (colon >= 0)
        {
            if (! isValidPort (authority.substring (colon + 1)))
                return false;

            host = authority.substring (0, colon);
        }

        host = host.toLowerCase();
        const auto siteHost = SiteAddress::getHost();

        return siteHost.isNotEmpty() && (host == siteHost || host == "www." + siteHost);
    }

    /** The first run of decimal digits in a version part, without leading zeros ("" for 0). */
    std::string versionNumberDigits (const juce::String& part)
    {
        std::string digits;
        bool inRun = false;

        for (auto p = part.getCharPointer(); ! p.isEmpty();)
        {
            const auto c = p.getAndAdvance();

            if (isAsciiDigit (c))
            {
                inRun = true;

                if (! digits.empty() || c != '0')
                    digits += (char) c;
            }
            else if (inRun)
            {
                break;
            }
        }

        return digits;
    }

    /** Compares two runs of digits as numbers of any length. */
    int compareDigitRuns (const std::string& a, const std::string& b)
    {
        if (a.size() != b.size())
            return a.size() < b.size() ? -1 : 1;

        const auto order = a.compare (b);
        return order < 0 ? -1 : (order > 0 ? 1 : 0);
    }
}

juce::String getManifestPlatformKey (int platform)
{
    switch (platform)
    {
        case 0:  return "mac";
        case 1:  return "win";
        case 2:  return "linux";
        default: return {};
    }
}

UpdateManifestInfo parseUpdateManifest (const juce::String& text, int platform)
{
    const auto manifest = parseUntrustedJson (text, manifestMaxNestingDepth);

    if (! manifest.isObject())
        return {};

    const auto version = scalarText (manifest.getProperty ("latestVersion", {})).trim();

    if (version.isEmpty())
        return {};

    auto picked = pickPlatformArtifact (manifest.getProperty ("artifacts", {}), platform);

    if (! picked.valid)
        picked = pickPlatformArtifact (manifest.getProperty ("downloads", {}), platform);

    UpdateManifestInfo info;
    info.valid = true;
    info.latestVersion = version;
    info.downloadUrl = picked.downloadUrl;
    return info;
}

UpdateManifestInfo pickPlatformArtifact (const juce::var& entries, int platform)
{
    const auto key = getManifestPlatformKey (platform);

    if (key.isEmpty() || ! entries.isObject() || ! entries.hasProperty (key))
        return {};

    const auto entry = entries.getProperty (key, {});
    juce::String candidate;

    if (entry.isString())
        candidate = entry.toString();
    else if (entry.isObject())
        candidate = scalarText (entry.getProperty ("url", {}));
    else
        return {};

    UpdateManifestInfo info;
    info.downloadUrl = normaliseDownloadUrl (candidate);
    info.valid = info.downloadUrl.isNotEmpty();
    return info;
}

juce::String normaliseDownloadUrl (const juce::String& link)
{
    if (! isStrictUtf8 (link))
        return {};

    auto text = link.trim();

    if (text.isEmpty())
        return {};

    if (! text.startsWithIgnoreCase (httpsPrefix) && ! text.startsWithIgnoreCase (httpPrefix))
        text = SiteAddress::getBaseAddress() + (text.startsWithChar ('/') ? "" : "/") + text;

    // Not parsed by juce::URL, which decodes the query's escapes and asserts when they are
    // no UTF-8 ("?v=%ff"); the authority is read from the whole text. A link is only worth
    // having when Download can open it, so whatever the launcher would refuse is refused here,
    // and the next table of links gets its turn.
    const auto accepted = isTrustedDownloadUrl (juce::URL::createWithoutParsing (text))
                           && BrowserLauncher::isAcceptedAddress (text);

    return accepted ? text : juce::String();
}

bool isTrustedDownloadUrl (const juce::URL& address)
{
    return isTrustedAddressText (address.toString (false));
}

int compareVersions (const juce::String& a, const juce::String& b)
{
    const auto partsA = juce::StringArray::fromTokens (withValidUtf8 (a).trim(), ".", "");
    const auto partsB = juce::StringArray::fromTokens (withValidUtf8 (b).trim(), ".", "");
    const auto count = juce::jmax (partsA.size(), partsB.size());

    for (int i = 0; i < count; ++i)
    {
        // A missing part reads as 0, which is the empty run of digits.
        const auto order = compareDigitRuns (versionNumberDigits (partsA[i]), versionNumberDigits (partsB[i]));

        if (order != 0)
            return order;
    }

    return 0;
}
