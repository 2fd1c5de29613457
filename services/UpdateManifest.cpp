#include "UpdateManifest.h"

#include "SiteAddress.h"

namespace
{
    const juce::String httpsPrefix { "https://" };
    const juce::String httpPrefix  { "http://" };

    /** Strings and numbers as their text; anything else (object, array, boolean, null) is no
        text at all. A version or a link never reads as "Object 0x...", "[Array]" or "1".
    */
    juce::String scalarText (const juce::var& value)
    {
        if (value.isString() || value.isInt() || value.isInt64() || value.isDouble())
            return value.toString();

        return {};
    }

    bool isAsciiDigit (juce::juce_wchar c) noexcept
    {
        return c >= '0' && c <= '9';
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
        if (address.isEmpty() || hasWhiteSpaceOrControl (address) || ! address.startsWithIgnoreCase (httpsPrefix))
            return false;

        const auto rest = address.substring (httpsPrefix.length());
        auto authorityEnd = rest.length();

        for (auto terminator : { '/', '?', '#' })
        {
            const auto index = rest.indexOfChar (terminator);

            if (index >= 0)
                authorityEnd = juce::jmin (authorityEnd, index);
        }

        const auto authority = rest.substring (0, authorityEnd);

        if (authority.containsChar ('@'))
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
        auto p = part.getCharPointer();

        while (! p.isEmpty() && ! isAsciiDigit (*p))
            ++p;

        while (*p == '0')
            ++p;

        std::string digits;

        while (isAsciiDigit (*p))
            digits += (char) p.getAndAdvance();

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

bool isJsonNestedDeeperThan (const juce::String& jsonText, int maxDepth)
{
    int depth = 0;
    juce::juce_wchar quote = 0;

    for (auto p = jsonText.getCharPointer(); ! p.isEmpty();)
    {
        const auto c = p.getAndAdvance();

        if (quote != 0)
        {
            if (c == '\\')
            {
                if (p.isEmpty())
                    break;

                ++p;
            }
            else if (c == quote)
            {
                quote = 0;
            }
        }
        else if (c == '"' || c == '\'')
        {
            quote = c;
        }
        else if (c == '[' || c == '{')
        {
            if (++depth > maxDepth)
                return true;
        }
        else if (c == ']' || c == '}')
        {
            depth = juce::jmax (0, depth - 1);
        }
    }

    return false;
}

UpdateManifestInfo parseUpdateManifest (const juce::String& text, int platform)
{
    if (isJsonNestedDeeperThan (text, manifestMaxNestingDepth))
        return {};

    const auto manifest = juce::JSON::parse (text);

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
    auto text = link.trim();

    if (text.isEmpty())
        return {};

    if (! text.startsWithIgnoreCase (httpsPrefix) && ! text.startsWithIgnoreCase (httpPrefix))
        text = SiteAddress::getBaseAddress() + (text.startsWithChar ('/') ? "" : "/") + text;

    // The query and fragment are set apart by juce::URL; they must be clean too.
    if (hasWhiteSpaceOrControl (text))
        return {};

    return isTrustedDownloadUrl (juce::URL (text)) ? text : juce::String();
}

bool isTrustedDownloadUrl (const juce::URL& address)
{
    return isTrustedAddressText (address.toString (false));
}

int compareVersions (const juce::String& a, const juce::String& b)
{
    const auto partsA = juce::StringArray::fromTokens (a.trim(), ".", "");
    const auto partsB = juce::StringArray::fromTokens (b.trim(), ".", "");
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
